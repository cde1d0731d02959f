#!/usr/bin/env bash
# tools/web.sh — the three programs for a web browser, as a static site:
#
#   tools/web.sh           builds build-web/site/
#   tools/web.sh --test    the same, then plays each program in headless Chromium
#   tools/web.sh --serve   the same, then serves the site on 127.0.0.1 to try it
#
# The programs are built with Debian 13's emscripten against Qt for the web,
# which is built once from Debian 13's qt6-base source package and kept as a
# tarball under the cache folder. On Debian 13 that happens on the machine; on
# Debian 12, whose emscripten and Qt are too old, in a Debian 13 root unpacked
# from the pristine tarball tools/pristine-root.sh keeps, with this tree and
# the cache folder mounted in it at the same paths. The tests run on the
# machine, in its own Chromium.
#
# The cache folder is ${SMALLGAMES_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/smallgames}.
# WEB_ROOT=DIR keeps the Debian 13 root in DIR from one run to the next, to
# work on the web build without setting the root up each time.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
test=no
serve=no
inside=no
while (( $# )); do
    case $1 in
        --test) test=yes; shift ;;
        --serve) serve=yes; shift ;;
        # The build alone, where emscripten and Qt 6.8 are Debian's (a Debian
        # 13 machine or root); the rest of this script calls it so.
        --build-here) inside=yes; shift ;;
        *) echo "web: unknown option '$1'" >&2; exit 2 ;;
    esac
done

jobs=$(nproc)
(( jobs > 8 )) && jobs=8
cache=${SMALLGAMES_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/smallgames}
cache=$(mkdir -p "$cache" && cd "$cache" && pwd)
build=$root/build-web
site=$build/site
release=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release 2>/dev/null | tr -d '"')
[[ -n ${SETUP_AS_RELEASE:-} ]] && release=$SETUP_AS_RELEASE
began=$SECONDS

step() { echo "== web: $* ($((SECONDS - began)) s)"; }

# --- the build, on Debian 13 ---------------------------------------------------

build_here() {
    "$root/tools/setup.sh" --for web --no-build
    local scratch
    scratch=$(mktemp -d)
    # shellcheck disable=SC2064
    trap "rm -rf '$scratch'" EXIT

    # Qt's wasm toolchain files look for an emsdk: a stand-in names Debian's
    # emscripten as its upstream one. It stays, as Qt's installed toolchain
    # file names the path it was built with.
    local emscripten_version emsdk=$cache/web/emsdk
    emscripten_version=$(dpkg-query -W -f='${Version}' emscripten)
    mkdir -p "$emsdk/upstream"
    ln -sfn /usr/share/emscripten "$emsdk/upstream/emscripten"
    # Qt reads the quoted part as the path under the emsdk.
    printf "EMSCRIPTEN_ROOT = emsdk_path + '/upstream/emscripten'\n" >"$emsdk/.emscripten"
    export EMSDK=$emsdk

    # Core, Gui and Widgets for one thread, and nothing the programs do not
    # use; smaller code before speed. Qt's web platform needs OpenGL (WebGL)
    # and drag and drop, and so the XPM images of its drag cursors. A unity
    # build compiles a few sources as one: 536 compilations instead of 916,
    # each paying emcc's start-up, the build in about half the time.
    local qt_configure=(
        -release -static -platform wasm-emscripten -qt-host-path /usr -optimize-size -unity-build
        -nomake tests -nomake examples
        -no-dbus -no-icu -no-feature-thread -no-feature-testlib
        -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-concurrent
        -no-feature-xml -no-zstd -no-libjpeg -no-feature-gif
        -qt-zlib -qt-libpng -qt-pcre -qt-harfbuzz -qt-freetype
        -no-feature-graphicsview -no-feature-mdiarea -no-feature-calendarwidget
        -no-feature-datetimeedit -no-feature-filedialog -no-feature-fontdialog
        -no-feature-colordialog -no-feature-wizard -no-feature-undoview
        -no-feature-columnview -no-feature-textodfwriter -no-feature-sessionmanager
        -no-feature-textmarkdownreader -no-feature-textmarkdownwriter -no-feature-textbrowser
        -no-feature-printdialog -no-feature-printpreviewdialog
    )

    # The source package's version in this release's archive, through a
    # private deb-src list and apt state: the machine's apt set-up is untouched.
    local apt_state=$scratch/apt sources
    mkdir -p "$apt_state/sources" "$apt_state/lists/partial" "$apt_state/cache/archives/partial"
    for sources in /etc/apt/sources.list.d/*.sources; do
        [[ -r $sources ]] || continue
        sed 's/^Types:.*/Types: deb-src/' "$sources" >"$apt_state/sources/$(basename "$sources")"
    done
    # A root made by debootstrap has the one-line form.
    if [[ -r /etc/apt/sources.list ]]; then
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$apt_state/sources/one-line.list"
    fi
    local private_apt=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_state/sources"
                       -o "Dir::State::Lists=$apt_state/lists" -o "Dir::Cache=$apt_state/cache"
                       -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
    apt-get "${private_apt[@]}" -qq update
    local qt_version
    qt_version=$(apt-cache "${private_apt[@]}" showsrc qt6-base | sed -n 's/^Version: //p' | sort -V | tail -n 1)
    [[ -n $qt_version ]] || { echo "web: the archive offers no qt6-base source package" >&2; exit 1; }
    local flags_hash qt_key
    flags_hash=$(printf '%s\n' "${qt_configure[@]}" | sha256sum | cut -c1-12)
    qt_key="qt6-base-${qt_version//[:+~]/_}-emscripten-${emscripten_version//[:+~]/_}-$flags_hash"
    # The installed tree names its own path, so it lives, and is unpacked, at
    # one place under the cache.
    qt_prefix=$cache/web/$qt_key
    local qt_tarball=$cache/web/$qt_key.tar.xz

    if [[ ! -e $qt_prefix/.complete ]]; then
        if [[ -r $qt_tarball ]] && rm -rf "$qt_prefix" && tar -C "$cache/web" -xJf "$qt_tarball" \
                && [[ -e $qt_prefix/.complete ]]; then
            step "Qt for the web from $qt_tarball"
        else
            step "building Qt $qt_version for the web (cached as $qt_tarball)"
            local source=$scratch/qt-source qt_build=$scratch/qt-build tree
            mkdir -p "$source" "$qt_build"
            (cd "$source" && apt-get "${private_apt[@]}" -qq source "qt6-base=$qt_version" >/dev/null)
            tree=$(find "$source" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*')
            rm -rf "$qt_prefix"
            if ! (cd "$qt_build" && "$tree/configure" -prefix "$qt_prefix" "${qt_configure[@]}" \
                      -- -G Ninja -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
                      >configure.log 2>&1); then
                tail -n 60 "$qt_build/configure.log" >&2
                exit 1
            fi
            step "Qt configured"
            if ! cmake --build "$qt_build" --parallel "$jobs" >"$qt_build/build.log" 2>&1; then
                grep -B2 -A20 'FAILED' "$qt_build/build.log" | head -n 80 >&2
                exit 1
            fi
            cmake --install "$qt_build" >/dev/null
            touch "$qt_prefix/.complete"
            tar -C "$cache/web" -cf - "$qt_key" | xz -T"$jobs" -6 >"$qt_tarball.part"
            mv "$qt_tarball.part" "$qt_tarball"
            rm -rf "$source" "$qt_build"
            step "Qt for the web built and cached"
        fi
    fi
    step "Qt for the web in $qt_prefix"
    [[ ${WEB_QT_ONLY:-} == yes ]] && return 0

    step "the programs and the site"
    cd "$root"
    "$qt_prefix/bin/qt-cmake" --preset web -DWEB_QT_SOURCE_VERSION="$qt_version" >/dev/null
    cmake --build --preset web --parallel "$jobs"
}

# --- on Debian 12: the build in a Debian 13 root --------------------------------

build_in_root() {
    [[ $(id -u) -eq 0 ]] || { echo "web: on Debian 12 the build needs a Debian 13 root: run as root" >&2; exit 2; }
    "$root/tools/setup.sh" --for fresh-root --no-build
    mkdir -p "$cache/packages/trixie/partial"
    local pristine
    pristine=$(SMALLGAMES_CACHE=$cache "$root/tools/pristine-root.sh" trixie)
    if [[ -n ${WEB_ROOT:-} ]]; then
        work=$(mkdir -p "$WEB_ROOT" && cd "$WEB_ROOT" && pwd)
        keep_root=yes
    else
        work=$(mktemp -d /var/tmp/web-root.XXXXXX)
    fi
    trap cleanup_root EXIT
    trap 'exit 130' INT TERM
    local chroot=$work/root
    if [[ ! -e $chroot/.unpacked ]]; then
        step "a Debian 13 root from $pristine"
        rm -rf "$chroot"
        mkdir -p "$chroot"
        tar -C "$chroot" -xzf "$pristine"
        touch "$chroot/.unpacked"
    else
        step "the Debian 13 root kept in $work"
    fi
    mount_in "$chroot" -t proc proc /proc
    mount_in "$chroot" -t sysfs sys /sys
    mount_in "$chroot" --bind /dev /dev
    mount_in "$chroot" --bind /dev/pts /dev/pts
    mount_in "$chroot" -t tmpfs -o mode=1777 shm /dev/shm
    mount_in "$chroot" --bind "$root" "$root"
    mount_in "$chroot" --bind "$cache" "$cache"
    cp /etc/resolv.conf "$chroot/etc/resolv.conf"
    # The packages tools/fresh-root.sh's roots and this one fetched before,
    # linked in rather than mounted: apt locks the folder it downloads into,
    # and another root installing at the same time must not find it locked.
    local archives=$chroot/var/cache/apt/archives shared=$cache/packages/trixie
    mkdir -p "$archives/partial"
    find "$shared" -maxdepth 1 -name '*.deb' -exec cp -l -n -t "$archives" {} + 2>/dev/null \
        || find "$shared" -maxdepth 1 -name '*.deb' -exec cp -n -t "$archives" {} +
    chroot "$chroot" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        SMALLGAMES_CACHE="$cache" ${WEB_QT_ONLY:+WEB_QT_ONLY=$WEB_QT_ONLY} \
        "$root/tools/web.sh" --build-here
    find "$archives" -maxdepth 1 -name '*.deb' -exec cp -l -n -t "$shared" {} + 2>/dev/null \
        || find "$archives" -maxdepth 1 -name '*.deb' -exec cp -n -t "$shared" {} +
}

work=
keep_root=no
mounted=()
# mount_in ROOT OPTIONS... SOURCE PLACE: mounts SOURCE at PLACE inside ROOT.
mount_in() {
    local chroot=$1 place=${*: -1}
    mkdir -p "$chroot$place"
    mount "${@:2:$#-2}" "$chroot$place"
    mounted+=("$chroot$place")
}
cleanup_root() {
    local status=$? i
    for (( i = ${#mounted[@]} - 1; i >= 0; i-- )); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
    done
    # Only once nothing is mounted below it: the tree and the cache are.
    if [[ -n $work && $keep_root == no ]] && ! grep -q " $work/" /proc/mounts; then rm -rf "$work"; fi
    exit "$status"
}

if [[ $inside == yes ]]; then
    build_here
    exit 0
fi
case $release in
    trixie) build_here ;;
    bookworm) (build_in_root) ;;
    *) echo "web: builds on Debian 13, or in a Debian 13 root on Debian 12, not on '$release'" >&2; exit 2 ;;
esac
[[ ${WEB_QT_ONLY:-} == yes ]] && exit 0
step "made $site"

if [[ $test == yes ]]; then
    # The browser is the machine's own; the Linux programs are what each web
    # window is held to, as the Windows ones are.
    "$root/tools/setup.sh" --for webtests --no-build
    cmake --preset default >/dev/null
    cmake --build --preset default --parallel "$jobs" --target Scurrix Reelora Tallyo bench_beepcount
    cmake -S "$root/tests/web" -B "$build/tests" -DSITE="$site" -DLINUX_BUILD="$root/build" >/dev/null
    step "the site in Chromium"
    ctest --test-dir "$build/tests" --output-on-failure --parallel "${WEB_TEST_JOBS:-4}"
fi
if [[ $serve == yes ]]; then
    exec python3 "$root/web/serve.py" "$site" "${WEB_PORT:-8026}"
fi
