#pragma once

#include <QFont>
#include <QString>

namespace form {

enum FontStyle { Regular = 0, Bold = 1, Italic = 2 };

// Maps the faces the layouts name ("Comic Sans MS", "ＭＳ Ｐゴシック", ...) to
// the installed look-alikes. Call once, before the first window is built.
void installFontSubstitutes();

// A font by its layout name and size in points; Japanese text in it falls
// back to a face that has Japanese glyphs.
QFont layoutFont(const QString &family, double points, int style = Regular);

// The font of every control whose layout names none: the Japanese desktop's
// 9-pt gothic the layouts were drawn with, whatever font the desktop sets.
QFont defaultLayoutFont();

// The face that covers Japanese text wherever a layout face does not.
QString japaneseFace();

// The desktop's font configuration read on a thread of its own while the
// window system opens, and waited for once it is open (if it was begun):
// text laid out before the window maps then finds it read. Windows keeps its
// fonts itself, and there neither does anything.
void beginReadingFontConfiguration();
void endReadingFontConfiguration();

} // namespace form
