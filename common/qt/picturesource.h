#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// Where the layouts' pictures come from, by name ("room", "diamond"): the
// pictures a program's CMakeLists adds with add_pictures(), compiled in as
// resources. Each platform has its own source, chosen by CMake: on Linux the
// SVG files drawn by Qt Svg at the screen's own resolution.
namespace form {

// The picture's own size, in layout pixels; empty for an unknown name.
QSize pictureSize(const QString &name);

// The picture at its own size, drawn for a screen of this pixel ratio, with a
// transparent surround.
QPixmap drawPicture(const QString &name, qreal devicePixelRatio);

// A window icon of the picture, at the sizes desktops ask for, from PNGs drawn
// when the program was built: nothing is rendered at start.
QIcon pictureIcon(const QString &name);

} // namespace form
