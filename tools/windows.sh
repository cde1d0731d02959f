#!/usr/bin/env bash
# tools/windows.sh — the three programs for 64-bit Windows, cross-built here:
#
#   tools/windows.sh           builds them and makes the zip and the installer
#   tools/windows.sh --test    the same, and runs the tests under Wine first
#
# Installs the cross tools through tools/setup.sh (--for windows), builds Qt
# for Windows from Debian's qt6-base source package once and keeps it as a
# tarball under the cache folder, then builds the programs and their tests
# into build-windows/ and the packages into build-windows/packages/.
#
# The cache folder is ${SMALLGAMES_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/smallgames};
# a machine without it builds Qt first (about 70 CPU-minutes).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
test=no
while (( $# )); do
    case $1 in
        --test) test=yes; shift ;;
        *) echo "windows: unknown option '$1'" >&2; exit 2 ;;
    esac
done

jobs=$(nproc)
(( jobs > 8 )) && jobs=8
cache=${SMALLGAMES_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/smallgames}
build=$root/build-windows
toolchain=$root/cmake/windows/toolchain.cmake
mkdir -p "$cache"

"$root/tools/setup.sh" --for windows --no-build

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# --- Qt for Windows ----------------------------------------------------------

# What the programs and their tests need of Qt, and nothing more: Core, Gui,
# Widgets and Test, the windows and offscreen platforms, PNG pictures, the
# bundled third-party libraries (there are no MinGW builds of them in Debian).
# Debian's +dfsg tarball lacks wintab, hence no tablet events.
qt_configure=(
    -release -shared -xplatform win32-g++ -qt-host-path /usr
    -nomake tests -nomake examples
    -no-opengl -no-dbus -no-icu -no-feature-vulkan -no-feature-tabletevent
    -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-concurrent
    -no-feature-xml -no-zstd -no-libjpeg -no-feature-gif
    -qt-zlib -qt-libpng -qt-pcre -qt-harfbuzz -qt-freetype
    -no-feature-graphicsview -no-feature-mdiarea -no-feature-calendarwidget
    -no-feature-datetimeedit -no-feature-filedialog -no-feature-fontdialog
    -no-feature-colordialog -no-feature-wizard -no-feature-undoview
    -no-feature-columnview -no-feature-textodfwriter -no-feature-sessionmanager
)

# The source package's version in the machine's own archive, through a
# private deb-src list and apt state: the machine's apt set-up is untouched.
apt_state=$scratch/apt
mkdir -p "$apt_state/sources" "$apt_state/lists/partial" "$apt_state/cache/archives/partial"
for sources in /etc/apt/sources.list.d/*.sources; do
    [[ -r $sources ]] || continue
    sed 's/^Types:.*/Types: deb-src/' "$sources" >"$apt_state/sources/$(basename "$sources")"
done
private_apt=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_state/sources"
             -o "Dir::State::Lists=$apt_state/lists" -o "Dir::Cache=$apt_state/cache"
             -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
apt-get "${private_apt[@]}" -qq update
qt_version=$(apt-cache "${private_apt[@]}" showsrc qt6-base | sed -n 's/^Version: //p' | sort -V | tail -n 1)
[[ -n $qt_version ]] || { echo "windows: the archive offers no qt6-base source package" >&2; exit 1; }
compiler=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
flags_hash=$( { printf '%s\n' "${qt_configure[@]}"; cat "$toolchain"; } | sha256sum | cut -c1-12)
qt_key="qt6-base-${qt_version//[:+~]/_}-mingw-${compiler//[:+~]/_}-$flags_hash"
# The installed tree names its own path, so it lives, and is unpacked, at one
# place under the cache.
qt_prefix=$cache/windows/$qt_key
qt_tarball=$cache/windows/$qt_key.tar.xz

build_qt() {
    echo "windows: building Qt $qt_version for Windows (cached as $qt_tarball)"
    local began=$SECONDS
    local source=$scratch/qt-source
    mkdir -p "$source"
    (cd "$source" && apt-get "${private_apt[@]}" -qq source "qt6-base=$qt_version" >/dev/null)
    local tree
    tree=$(find "$source" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*')
    rm -rf "$qt_prefix"
    mkdir -p "$scratch/qt-build"
    local host_cmake logs=$scratch/qt-build
    host_cmake=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake
    if ! (cd "$scratch/qt-build" && "$tree/configure" -prefix "$qt_prefix" "${qt_configure[@]}" \
              -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
              -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" >configure.log 2>&1); then
        tail -n 40 "$logs/configure.log" >&2
        exit 1
    fi
    if ! cmake --build "$scratch/qt-build" --parallel "$jobs" >"$logs/build.log" 2>&1; then
        grep -B2 -A20 'FAILED' "$logs/build.log" | head -n 60 >&2
        exit 1
    fi
    cmake --install "$scratch/qt-build" >/dev/null
    touch "$qt_prefix/.complete"
    tar -C "$cache/windows" -cf - "$qt_key" | xz -T"$jobs" -6 >"$qt_tarball.part"
    mv "$qt_tarball.part" "$qt_tarball"
    rm -rf "$scratch/qt-source" "$scratch/qt-build"
    local took=$((SECONDS - began))
    echo "windows: Qt for Windows built and cached in $((took / 60)) min $((took % 60)) s"
}

if [[ ! -e $qt_prefix/.complete ]]; then
    if [[ -r $qt_tarball ]] && rm -rf "$qt_prefix" && tar -C "$cache/windows" -xJf "$qt_tarball" \
            && [[ -e $qt_prefix/.complete ]]; then
        echo "windows: Qt for Windows from $qt_tarball"
    else
        build_qt
    fi
fi
echo "windows: Qt for Windows in $qt_prefix"
[[ ${WINDOWS_QT_ONLY:-} == yes ]] && exit 0

# --- the programs, their tests and the packages --------------------------------
cmake --preset windows -DWINDOWS_QT_PREFIX="$qt_prefix" -DCMAKE_PREFIX_PATH="$qt_prefix" >/dev/null
cmake --build --preset windows --parallel "$jobs"
cmake --build --preset windows --target windows_packages

if [[ $test == yes ]]; then
    # The Linux programs, for the screenshots' comparison: what a Linux window
    # shows is what the Windows one is held to; and the beep counter, which
    # finds the beeps in the recordings of the Wine tests.
    "$root/tools/setup.sh" --no-build
    cmake --preset default >/dev/null
    cmake --build --preset default --parallel "$jobs" --target Scurrix Reelora Tallyo bench_beepcount
    # The tests' Wine server outlives them by 30 s; it is ended with them.
    trap 'WINEPREFIX="$build/wine/prefix" timeout 30 /usr/lib/wine/wineserver --kill 2>/dev/null || true; rm -rf "$scratch"' EXIT
    # The window tests click and tick in tens of milliseconds; under Wine every
    # message passes through its server, and more than two at once on a busy
    # machine make a 49-ms reel tick where none is due. The programs' own
    # tests, each with its own display and Wine server, run after them.
    ctest --preset windows --label-exclude wine --parallel 2
    ctest --preset windows --label-regex wine --parallel "$jobs"
fi
echo
made=("$build"/packages/*.zip "$build"/packages/*-setup.exe)
echo "windows: made ${made[*]}"
