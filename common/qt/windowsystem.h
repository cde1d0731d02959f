#pragma once

// What a program settles with the window system before it opens it: one
// implementation per platform, chosen by CMake.
namespace form {

// Called once, before the QApplication is made.
void prepareWindowSystem();

} // namespace form
