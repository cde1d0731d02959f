#!/usr/bin/env bash
# tools/desktops.sh — the desktop tests on the desktops people run: each
# program played to its endings on GNOME Shell (Wayland, with Xwayland, and
# Xorg) and on KWin (Wayland), the sound settings of GNOME obeyed against a
# recorded null sink, the message box kept over its window, and the bell's
# sound lookup held to libcanberra's. Installs what it needs (the list
# tools/packages/desktops.txt beside the tests'), builds the default preset
# and runs the tests labelled shells, every session private and stopped by
# its process id.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh" --for tests --for desktops
cd "$root"
DESKTOP_SHELLS=1 ctest --preset default -L shells -j "$(nproc)"
