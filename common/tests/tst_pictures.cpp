#include "qt/picturesource.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

// The pictures the programs draw come from PNGs made at build time; on
// Linux they must be what Qt Svg draws from the SVG on a screen of that
// ratio, pixel for pixel, as the programs drew them before.
class PicturesTest : public QObject
{
    Q_OBJECT

private slots:
    void pictureIsTheSvgDrawnAtTheRatio_data();
    void pictureIsTheSvgDrawnAtTheRatio();
};

namespace {
QImage svgDrawn(const QString &name, qreal ratio)
{
    QSvgRenderer renderer(QStringLiteral(GAME_ASSETS_DIR "/%1.svg").arg(name));
    const QSize size = renderer.defaultSize();
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return image;
}
} // namespace

void PicturesTest::pictureIsTheSvgDrawnAtTheRatio_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qreal>("ratio");
    // The spray can has text in it, drawn in the installed Japanese face.
    for (const char *name : {"room", "spraycan", "cockroach", "diamond"})
        for (qreal ratio : {1.0, 1.5, 2.0})
            QTest::addRow("%s at %g", name, ratio) << QString::fromLatin1(name) << ratio;
}

void PicturesTest::pictureIsTheSvgDrawnAtTheRatio()
{
    QFETCH(QString, name);
    QFETCH(qreal, ratio);
    const QPixmap drawn = form::drawPicture(name, ratio);
    QCOMPARE(drawn.devicePixelRatio(), ratio);
    QCOMPARE(form::pictureSize(name),
             QSvgRenderer(QStringLiteral(GAME_ASSETS_DIR "/%1.svg").arg(name)).defaultSize());
    const QImage expected = svgDrawn(name, ratio);
    const QImage image = drawn.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(image.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            differing += image.pixel(x, y) != expected.pixel(x, y);
    QCOMPARE(differing, 0);
}

QTEST_MAIN(PicturesTest)
#include "tst_pictures.moc"
