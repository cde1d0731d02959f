#!/usr/bin/env bash
# tools/fresh-root.sh RELEASE|other [--keep] — what a newcomer sees on another
# Debian release, end to end, as root on a Debian machine:
#   1. a fresh root of RELEASE (debootstrap minbase) gets git and a clone of
#      this repository's commit, and runs the README's commands there as
#      written: ./play Scurrix, which must show its window on a private Xvfb,
#      ./run-tests, then tools/package.sh, and lintian on the package; what
#      apt downloaded for each is printed;
#   2. another fresh root installs the package with apt-get install ./….deb,
#      and each program, started from its menu entry's Exec line on that
#      Xvfb, must map a window of the class its entry names.
# "other" is Debian 13 on a Debian 12 machine and Debian 12 on a Debian 13
# one, as CI runs it; any release debootstrap knows can be tried by hand
# (Debian testing: tools/fresh-root.sh testing, with SETUP_AS_RELEASE=trixie
# passed on to take it for the newest release the set-up knows).
#
# The pristine root is cached as a tarball, one a day per release, and the
# packages apt fetches in the roots are kept, both under
# ${SMALLGAMES_CACHE:-$XDG_CACHE_HOME/smallgames}: a second run on the same
# day downloads nothing but what changed. Mounts are undone and the roots
# removed whatever happens (--keep keeps the roots, for a look). The Debian
# mirror is the one this machine's apt sources name.
set -euo pipefail
root_of_tree="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
usage="usage: tools/fresh-root.sh RELEASE|other [--keep]"
release=${1:?$usage}
keep=no
[[ ${2:-} == --keep ]] && keep=yes
[[ $(id -u) -eq 0 ]] || { echo "fresh-root: run as root (debootstrap, chroot and mounts need it)" >&2; exit 2; }

"$root_of_tree/tools/setup.sh" --for fresh-root --no-build

cache=${SMALLGAMES_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/smallgames}
# The rest runs in a private X11 session of the desktop tests' launcher,
# whose display the roots reach by its abstract socket, which a chroot
# shares; the cache is named before the session gives the script its HOME.
launcher=$root_of_tree/tests/desktop/session.py
if [[ -z ${FRESH_ROOT_SESSION:-} ]]; then
    exec "$launcher" run --display x11 --sound none --no-accessibility -- \
        env FRESH_ROOT_SESSION=1 SMALLGAMES_CACHE="$cache" "$0" "$@"
fi

this=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release | tr -d '"')
if [[ $release == other ]]; then
    case $this in
        bookworm) release=trixie ;;
        trixie) release=bookworm ;;
        *) echo "fresh-root: 'other' is known on Debian 12 and 13, not on '$this'" >&2; exit 2 ;;
    esac
fi
mkdir -p "$cache/packages/$release/partial"
work=$(mktemp -d /var/tmp/fresh-root.XXXXXX)
commit=$(git -C "$root_of_tree" rev-parse HEAD)
began=$SECONDS

mounted=()
cleanup() {
    local status=$? i
    for (( i = ${#mounted[@]} - 1; i >= 0; i-- )); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
    done
    if [[ $keep == yes ]]; then
        echo "fresh-root: kept $work"
    else
        # Only once nothing is mounted below it.
        if ! grep -q " $work/" /proc/mounts; then rm -rf "$work"; fi
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

step() { echo "== fresh-root $release: $* ($((SECONDS - began)) s)"; }

step "the pristine root"
pristine=$("$root_of_tree/tools/pristine-root.sh" "$release")

# A root unpacked from the tarball, with the system's file systems and this
# release's package cache mounted in it.
fresh_root() {
    local root=$1
    mkdir -p "$root"
    tar -C "$root" -xzf "$pristine"
    mount -t proc proc "$root/proc" && mounted+=("$root/proc")
    mount -t sysfs sys "$root/sys" && mounted+=("$root/sys")
    mount --bind /dev "$root/dev" && mounted+=("$root/dev")
    mount --bind /dev/pts "$root/dev/pts" && mounted+=("$root/dev/pts")
    mount -t tmpfs -o mode=1777 shm "$root/dev/shm" && mounted+=("$root/dev/shm")
    mount --bind "$cache/packages/$release" "$root/var/cache/apt/archives" \
        && mounted+=("$root/var/cache/apt/archives")
    cp /etc/resolv.conf "$root/etc/resolv.conf"
}

# Runs a command in a root as a login shell of a fresh machine would: root's
# HOME, Debian's PATH, and nothing else of this machine's environment.
in_root() {
    local root=$1
    shift
    chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/local/games:/usr/games \
        ${SETUP_AS_RELEASE:+SETUP_AS_RELEASE=$SETUP_AS_RELEASE} "$@"
}

display=$DISPLAY

# Waits for a window of WM_CLASS CLASS while PID runs, for up to SECONDS (20
# by default), and prints its id.
wait_for_window() {
    "$launcher" window --class "$1" --alive "$2" --timeout "${3:-20}"
}

builder=$work/builder
fresh_root "$builder"
step "apt-get install git, and a clone of $commit"
in_root "$builder" apt-get update >"$work/apt.log" 2>&1 || { tail -n 20 "$work/apt.log" >&2; exit 1; }
in_root "$builder" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends git ca-certificates \
    >>"$work/apt.log" 2>&1 || { tail -n 20 "$work/apt.log" >&2; exit 1; }
git clone --quiet --no-local "$root_of_tree" "$builder/root/smallgames"
git -C "$builder/root/smallgames" checkout --quiet "$commit"

run_logged() { # NAME COMMAND: runs in the builder root, its output in NAME.log
    local name=$1 status=0
    shift
    step "$*"
    in_root "$builder" /bin/bash -c "cd /root/smallgames && $*" >"$work/$name.log" 2>&1 || status=$?
    if (( status != 0 )); then
        tail -n 60 "$work/$name.log" >&2
        echo "fresh-root $release: '$*' failed with status $status (log: $work/$name.log)" >&2
        keep=yes
        exit 1
    fi
}
step "./play Scurrix"
in_root "$builder" /bin/bash -c "cd /root/smallgames && mkdir -p -m 700 /tmp/run-play \
    && XDG_RUNTIME_DIR=/tmp/run-play DISPLAY=$display LANG=C.UTF-8 exec ./play Scurrix" >"$work/play.log" 2>&1 &
play=$!
# It installs and builds first.
if window=$(wait_for_window Scurrix "$play" 3600); then
    echo "./play Scurrix: window $window mapped"
    kill "$play" 2>/dev/null || true
    wait "$play" 2>/dev/null || true
else
    cat "$work/play.log" >&2
    echo "fresh-root $release: ./play Scurrix showed no window" >&2
    exit 1
fi

run_logged run-tests ./run-tests
grep -E 'tests passed|Total Test time' "$work/run-tests.log"
run_logged package tools/package.sh
# The build is warning-free there too: the compilers' warnings are errors
# already, CMake's are caught here.
if grep -h -A3 '^CMake Warning' "$work/play.log" "$work/run-tests.log" "$work/package.log"; then
    echo "fresh-root $release: CMake warned while configuring" >&2
    exit 1
fi
deb=$(ls "$builder"/root/smallgames/build/*.deb)
step "lintian $(basename "$deb")"
in_root "$builder" lintian --fail-on error,warning --display-info --tag-display-limit 0 \
    "/root/smallgames/build/$(basename "$deb")" 2>&1 | grep -v '^running with root privileges' || true
in_root "$builder" lintian --fail-on error,warning "/root/smallgames/build/$(basename "$deb")" >/dev/null 2>&1 \
    || { echo "fresh-root $release: lintian found an error or a warning" >&2; exit 1; }

user=$work/user
fresh_root "$user"
cp "$deb" "$user/root/"
step "apt-get install ./$(basename "$deb") in another fresh root"
in_root "$user" apt-get update >"$work/install.log" 2>&1 || { tail -n 20 "$work/install.log" >&2; exit 1; }
in_root "$user" env DEBIAN_FRONTEND=noninteractive apt-get install -y "/root/$(basename "$deb")" \
    >>"$work/install.log" 2>&1 || { tail -n 40 "$work/install.log" >&2; exit 1; }
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$work/install.log"

failed=0
for entry in "$user"/usr/share/applications/io.github.smallgames.*.desktop; do
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    class=$(sed -n 's/^StartupWMClass=//p' "$entry")
    home=/tmp/home-$class
    mkdir -p "$user$home/run"
    chmod 700 "$user$home/run"
    in_root "$user" /usr/bin/env HOME="$home" XDG_RUNTIME_DIR="$home/run" DISPLAY="$display" LANG=C.UTF-8 \
        /bin/sh -c "exec $exec_line" >"$work/$class.log" 2>&1 &
    pid=$!
    if window=$(wait_for_window "$class" "$pid"); then
        echo "$exec_line: window $window mapped, $(xprop -display "$display" -id "$window" WM_CLASS)"
    else
        echo "$exec_line: no window of class $class"
        cat "$work/$class.log"
        failed=1
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
(( failed == 0 )) || { echo "fresh-root $release: a program showed no window" >&2; exit 1; }
for log in play run-tests package; do
    echo "$log: $(grep -m 1 '^Need to get' "$work/$log.log" || echo "nothing to download")"
done
step "passed"
