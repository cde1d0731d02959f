#!/usr/bin/env bash
# Makes the README's pictures of the three windows from the real programs on a
# private Xvfb display: tools/screenshots.sh [OUTDIR] (default docs/).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/docs}"
build="$root/build"
"$root/tools/setup.sh" --for bench
for tool in Xvfb xdotool import xdpyinfo; do
    command -v $tool >/dev/null || { echo "screenshots: needs xvfb xdotool imagemagick x11-utils" >&2; exit 2; }
done
mkdir -p "$out"

display=
for n in $(seq 120 160); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { display=$n; break; }
done
Xvfb :$display -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
export DISPLAY=:$display
unset QT_QPA_PLATFORM
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# shoot PROGRAM PICTURE [xdotool commands...]: the window after the commands.
shoot() {
    local program=$1 picture=$2 pid window
    shift 2
    "$build/$program" 2>/dev/null &
    pid=$!
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | tail -n 1) && [[ -n $window ]] && break
        sleep 0.1
    done
    sleep 0.5
    for command in "$@"; do
        eval "xdotool $command"
    done
    sleep 0.3
    import -window "$window" "$out/$picture"
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    echo "screenshots: $out/$picture"
}

W='$window'
shoot race/Scurrix scurrix.png \
    "mousemove --window $W 64 228 click 1" \
    "mousemove --window $W 188 252 click --repeat 24 --delay 60 1"
shoot slot/Reelora reelora.png \
    "mousemove --window $W 150 132 click 1" "sleep 0.6" \
    "mousemove --window $W 105 103 click 1" "sleep 0.3" \
    "mousemove --window $W 153 103 click 1"
shoot counter/Tallyo tallyo.png \
    "type --window $W 10" \
    "mousemove --window $W 88 120 click --repeat 4 --delay 100 1"
