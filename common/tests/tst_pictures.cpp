#include "qt/picturesource.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The pictures the programs draw come from PNGs made at build time, one for
// each ratio desktops offer: at each such ratio a picture must be the SVG as
// rsvg-convert draws it at that size, pixel for pixel, not a neighbour's
// drawing scaled.
class PicturesTest : public QObject
{
    Q_OBJECT

private slots:
    void pictureIsTheSvgDrawnAtTheRatio_data();
    void pictureIsTheSvgDrawnAtTheRatio();
};

namespace {
QImage svgDrawn(const QString &name, QSize size)
{
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("drawn.png"));
    QProcess rsvg;
    rsvg.start(QStringLiteral(RSVG_CONVERT),
               {QStringLiteral("--width"), QString::number(size.width()), QStringLiteral("--height"),
                QString::number(size.height()), QStringLiteral("--output"), png,
                QStringLiteral(GAME_ASSETS_DIR "/%1.svg").arg(name)});
    if (!rsvg.waitForFinished(30000) || rsvg.exitCode() != 0)
        return {};
    return QImage(png).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
} // namespace

void PicturesTest::pictureIsTheSvgDrawnAtTheRatio_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("size"); // as the SVG gives it
    const std::pair<const char *, QSize> pictures[] = {{"room", {358, 200}},
                                                       {"spraycan", {32, 32}},
                                                       {"cockroach", {32, 32}},
                                                       {"diamond", {300, 200}}};
    for (const auto &[name, size] : pictures)
        for (qreal ratio : {1.0, 1.5, 2.0})
            QTest::addRow("%s at %g", name, ratio) << QString::fromLatin1(name) << ratio << size;
}

void PicturesTest::pictureIsTheSvgDrawnAtTheRatio()
{
    QFETCH(QString, name);
    QFETCH(qreal, ratio);
    QFETCH(QSize, size);
    QCOMPARE(form::pictureSize(name), size);
    const QPixmap drawn = form::drawPicture(name, ratio);
    QCOMPARE(drawn.devicePixelRatio(), ratio);
    const QImage expected = svgDrawn(name, size * ratio);
    QVERIFY(!expected.isNull());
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
