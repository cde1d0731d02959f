#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// How the Linux picture source draws its SVG pictures: with Qt Svg, linked
// only into the programs that have SVG pictures (add_pictures with PICTURES),
// where it registers itself before main. A program without, such as Tallyo,
// links no Qt Svg at all; there every picture is empty.
namespace form {

struct SvgDrawing {
    QSize (*size)(const QString &file);
    QPixmap (*draw)(const QString &file, qreal devicePixelRatio);
};

void useSvgDrawing(const SvgDrawing &drawing);

} // namespace form
