// Draws an SVG picture into a PNG at a pixel ratio, as the programs would
// draw it with Qt Svg at start; the build runs it for each picture and ratio.
//
//   svgtopng SVG PERCENT PNG
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: svgtopng SVG PERCENT PNG\n");
        return 2;
    }
    // The pictures' text is drawn in installed faces; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    const int percent = std::atoi(argv[2]);
    if (!renderer.isValid() || percent <= 0) {
        std::fprintf(stderr, "svgtopng: cannot draw %s at %s %%\n", argv[1], argv[2]);
        return 1;
    }
    const qreal ratio = percent / 100.0;
    const QSize size = renderer.defaultSize();
    // The raster engine a pixmap on X11 or Wayland paints with, and its format.
    QImage picture(size * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    painter.end();
    if (!picture.save(QString::fromLocal8Bit(argv[3]), "png")) {
        std::fprintf(stderr, "svgtopng: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
