#pragma once

#include <QString>

// What each platform's fonts file gives fonts.cpp.
namespace form::fontfaces {

// The face the layouts' controls use where they name none.
inline constexpr const char kLayoutGothic[] = "ＭＳ Ｐゴシック";

// A layout family and the face that serves for it on the platform.
struct Substitute {
    const char *layoutName;
    const char *face;
};

// The face a layout family is drawn in, named directly and alone.
QString faceFor(const QString &family);

// Qt's substitutes for the layouts' families, for the glyphs a face lacks.
void insertSubstitutes();

} // namespace form::fontfaces
