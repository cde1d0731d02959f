#pragma once

// The faces each face a layout names may resolve to on this platform, as
// test rows: "layoutFace" (QString) and "installedFaces" (QStringList). Each
// platform has its own, chosen by CMake.
namespace form::testing {

void addLayoutFaceRows();

} // namespace form::testing
