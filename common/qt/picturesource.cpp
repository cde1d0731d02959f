#include "picturesource.h"

#include <QImageReader>

#include <cmath>
#include <iterator>

// Each picture was drawn when the program was built, once per pixel ratio
// desktops offer their screens (cmake/Pictures.cmake): nothing is drawn from
// SVG at start.
namespace form {

namespace {

constexpr int kRatioPercents[] = {PICTURE_RATIO_PERCENTS};

// Read as PNG by Qt's own reader: one that may guess the format asks every
// image format plugin first.
void openPng(QImageReader &png, const QString &name, int percent)
{
    png.setFileName(QStringLiteral(":/pictures/%1-%2.png").arg(name).arg(percent));
    png.setFormat("png");
    png.setAutoDetectImageFormat(false);
}

// The drawing for a ratio: the nearest at or above it, so that a picture is
// only ever scaled down; past the largest, the largest.
int percentFor(qreal devicePixelRatio)
{
    for (int percent : kRatioPercents)
        if (percent >= std::lround(devicePixelRatio * 100))
            return percent;
    return *std::prev(std::end(kRatioPercents));
}

} // namespace

QSize pictureSize(const QString &name)
{
    QImageReader png;
    openPng(png, name, 100);
    return png.size();
}

QPixmap drawPicture(const QString &name, qreal devicePixelRatio)
{
    const int percent = percentFor(devicePixelRatio);
    QImageReader png;
    openPng(png, name, percent);
    QImage drawn = png.read();
    const QSize device = pictureSize(name) * devicePixelRatio;
    if (percent != std::lround(devicePixelRatio * 100) && !drawn.isNull())
        drawn = drawn.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(std::move(drawn));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace form
