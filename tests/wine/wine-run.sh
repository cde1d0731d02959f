#!/bin/sh
# wine-run.sh PROGRAM.exe [ARGUMENT...]: runs a Windows program under Wine, as
# CTest's emulator for the Windows build and as the harness's launcher.
# wine-run.sh --prefix-only: makes the prefix, and runs nothing.
#
# Wine's state is private to the build tree, never the runner's: the prefix
# (made on first use), HOME and XDG_CACHE_HOME under WINE_RUN_ROOT (default:
# the wine/ folder of the current build). Qt's variables (QT_QPA_PLATFORM,
# QT_SCALE_FACTOR, ...) reach the program as Wine hands them over, as WINEQT_*:
# Wine hides QT_* from Windows programs. Every run has a time limit
# (WINE_RUN_TIMEOUT seconds, default 600): a Windows program that finds no
# display spins rather than ends. The limit is for a program that hangs, far
# beyond what a loaded machine takes: a test under Wine takes 5 to 40 s on
# this machine idle, and several times that with every core busy. "wineserver -k" with the same WINEPREFIX
# ends what is left.
set -eu

root=${WINE_RUN_ROOT:-$PWD/wine}
wine=${WINE64:-/usr/lib/wine/wine64}
wineserver=${WINESERVER:-/usr/lib/wine/wineserver}
[ -x "$wine" ] || { echo "wine-run: $wine is missing: install the Debian package wine64" >&2; exit 1; }
mkdir -p "$root/home" "$root/cache"
export WINEPREFIX="$root/prefix" HOME="$root/home" XDG_CACHE_HOME="$root/cache"
export WINELOADER="$wine" WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:-fixme-all}"
# No Mono or Gecko to offer, no menu entries written for the runner's desktop.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
for name in $(env | sed -n 's/^\(QT_[A-Z0-9_]*\)=.*/\1/p'); do
    eval "export WINE$name=\"\$$name\""
done
# Qt on Windows writes its messages to the debugger unless told otherwise.
export WINEQT_FORCE_STDERR_LOGGING=1

# The prefix is made once, by whichever run comes first.
if [ ! -e "$WINEPREFIX/.made" ]; then
    (
        flock 9
        if [ ! -e "$WINEPREFIX/.made" ]; then
            timeout 600 "$wine" wineboot --init >"$root/wineboot.log" 2>&1 \
                || { echo "wine-run: making the prefix failed; see $root/wineboot.log" >&2; exit 1; }
            timeout 300 "$wineserver" --wait
            touch "$WINEPREFIX/.made"
        fi
    ) 9>"$root/prefix.lock"
fi
[ "${1:-}" = --prefix-only ] && exit 0

# A server that outlives its last program by 30 s, so that the next run finds
# Wine's own services running rather than starting them again (some 5 s); it
# ends by itself, and answers 2 where one runs already. Every message of a
# Windows program passes through it, as through the kernel on Windows: on a
# busy machine, at an ordinary priority, a program waits for it so long that
# a 49-ms timer ticks between two clicks. So it runs ahead of the rest,
# where the account may raise a priority.
nice -n -10 "$wineserver" -p30 2>/dev/null || [ $? -eq 2 ] || "$wineserver" -p30 2>/dev/null || [ $? -eq 2 ]

exec timeout --kill-after=5 "${WINE_RUN_TIMEOUT:-600}" "$wine" "$@"
