/*
 * Turns picture names into resource paths for the registered drawing functions; without them,
 * sizes are empty and pixmaps null.
 */
#include "picturesource.h"

#include "svgdrawing.h"

namespace form {

namespace {
// Constant-initialised, so a registration made before main is not overwritten.
SvgDrawing g_drawing{};

QString svgOf(const QString &name) { return QStringLiteral(":/pictures/%1.svg").arg(name); }
} // namespace

void useSvgDrawing(const SvgDrawing &drawing) { g_drawing = drawing; }

QSize pictureSize(const QString &name) { return g_drawing.size ? g_drawing.size(svgOf(name)) : QSize(); }

QPixmap drawPicture(const QString &name, qreal devicePixelRatio)
{
    return g_drawing.draw ? g_drawing.draw(svgOf(name), devicePixelRatio) : QPixmap();
}

} // namespace form
