#include "sound/desktopbeep.h"

#include <emscripten.h>

// The bell is the page's (bell.js): Web Audio is a browser's JavaScript
// interface, and the page alone sees the first gesture, which a browser
// wants before any sound.
namespace form {

namespace {

EM_JS(void, ringPageBell, (), {
    if (globalThis.smallgamesBell)
        globalThis.smallgamesBell.ring();
});

} // namespace

class DesktopBeep::Bell
{};

DesktopBeep::DesktopBeep() = default;
DesktopBeep::~DesktopBeep() = default;

void DesktopBeep::play() { ringPageBell(); }

} // namespace form
