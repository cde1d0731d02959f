#include "picturesource.h"

#include <QImageReader>

#include <cmath>
#include <iterator>

// Where there is no Qt Svg (the Windows build): each picture was drawn when
// the program was built, once per pixel ratio Windows offers its displays.
namespace form {

namespace {

// Keep in step with PICTURE_RATIO_PERCENTS in cmake/Pictures.cmake.
constexpr int kRatioPercents[] = {100, 125, 150, 175, 200, 250, 300};

QString pngOf(const QString &name, int percent)
{
    return QStringLiteral(":/pictures/%1-%2.png").arg(name).arg(percent);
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

QSize pictureSize(const QString &name) { return QImageReader(pngOf(name, 100)).size(); }

QPixmap drawPicture(const QString &name, qreal devicePixelRatio)
{
    const int percent = percentFor(devicePixelRatio);
    QImage drawn(pngOf(name, percent));
    const QSize device = pictureSize(name) * devicePixelRatio;
    if (percent != std::lround(devicePixelRatio * 100) && !drawn.isNull())
        drawn = drawn.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(std::move(drawn));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace form
