#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for building and running the
# three programs, then configures and builds them into build/ (or $BUILD_DIR).
# With --tests it also prepares what the test suite needs.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"
for_tests=no
[[ "${1:-}" == "--tests" ]] && for_tests=yes

packages=(
    cmake g++ make pkgconf
    qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins
    libcanberra-dev libcanberra0 sound-theme-freedesktop
    fonts-ipafont-gothic fonts-comic-neue fonts-urw-base35
)
[[ $for_tests == yes ]] && packages+=(locales desktop-file-utils)

as_root() {
    if [[ $(id -u) -eq 0 ]]; then "$@"
    elif command -v sudo >/dev/null; then sudo "$@"
    else echo "setup: '$*' needs root, and sudo is not installed" >&2; exit 1
    fi
}

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
        || missing+=("$package")
done
if (( ${#missing[@]} )); then
    echo "setup: installing ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The conversion tests run under a decimal-comma locale.
if [[ $for_tests == yes ]] && ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    echo "setup: generating the de_DE.UTF-8 locale"
    as_root localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi

cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CMAKE_EXTRA_ARGS:-} >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
