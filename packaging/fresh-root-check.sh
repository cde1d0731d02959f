#!/usr/bin/env bash
# packaging/fresh-root-check.sh WORKDIR — what a newcomer sees, end to end, as
# root on a Debian 12 machine with debootstrap, Xvfb and x11-utils:
#   1. a fresh Debian 12 root gets git and a clone of this repository, and
#      makes the package with the README's command (tools/package.sh);
#   2. another fresh root installs it with apt-get install ./….deb;
#   3. each program there is started from its menu entry's Exec line, on a
#      private Xvfb, and must map a window of the class its entry names.
# The Debian mirror is the one this machine's apt sources name.
set -euo pipefail
[[ $(id -u) -eq 0 ]] || { echo "fresh-root-check: run as root" >&2; exit 2; }
work=$(realpath -m "${1:?usage: fresh-root-check.sh WORKDIR}")
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

mirror=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
[[ -n $mirror ]] || mirror=$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list 2>/dev/null || true)
[[ -n $mirror ]] || { echo "fresh-root-check: no Debian mirror in this machine's apt sources" >&2; exit 1; }

mounted=()
xvfb_pid=
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    local i
    for (( i = ${#mounted[@]} - 1; i >= 0; i-- )); do umount "${mounted[i]}" || umount -l "${mounted[i]}" || true; done
}
trap cleanup EXIT

bind_system() {
    local root=$1
    mount -t proc proc "$root/proc" && mounted+=("$root/proc")
    mount -t sysfs sys "$root/sys" && mounted+=("$root/sys")
    mount --bind /dev "$root/dev" && mounted+=("$root/dev")
    mount --bind /dev/pts "$root/dev/pts" && mounted+=("$root/dev/pts")
    cp /etc/resolv.conf "$root/etc/resolv.conf"
}

fresh_root() {
    local root=$1
    rm -rf "$root"
    echo "== debootstrap $root"
    debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 \
        || { tail -20 "$root.debootstrap.log"; exit 1; }
    bind_system "$root"
}

mkdir -p "$work"
builder=$work/builder
user=$work/user

fresh_root "$builder"
chroot "$builder" apt-get install -y --no-install-recommends git ca-certificates >/dev/null
git clone --quiet "$repo" "$builder/root/smallgames"
echo "== tools/package.sh in the fresh root"
chroot "$builder" /bin/bash -c 'cd /root/smallgames && tools/package.sh' >"$work/package.log" 2>&1 \
    || { tail -40 "$work/package.log"; echo "fresh-root-check: tools/package.sh failed" >&2; exit 1; }
tail -3 "$work/package.log"
deb=$(ls "$builder"/root/smallgames/build/*.deb)
cp "$deb" "$work/"
deb=$work/$(basename "$deb")
echo "== lintian"
lintian --display-info --tag-display-limit 0 "$deb" 2>&1 | grep -v '^running with root privileges' || true
dpkg-deb --field "$deb" Depends

fresh_root "$user"
cp "$deb" "$user/root/"
echo "== apt-get install ./$(basename "$deb") in another fresh root"
chroot "$user" /bin/bash -c "cd /root && apt-get install -y ./$(basename "$deb")" >"$work/install.log" 2>&1 \
    || { tail -40 "$work/install.log"; exit 1; }
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$work/install.log"

echo "== each program from its menu entry, on a private Xvfb"
# Xvfb picks a free display and names it once it accepts clients.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { cat "$work/xvfb.log"; echo "fresh-root-check: Xvfb did not start" >&2; exit 1; }
display=:$(<"$work/display")
mkdir -p "$user/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$user/tmp/.X11-unix" && mounted+=("$user/tmp/.X11-unix")
failed=0
for entry in "$user"/usr/share/applications/io.github.smallgames.*.desktop; do
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    class=$(sed -n 's/^StartupWMClass=//p' "$entry")
    home=/tmp/home-$class
    mkdir -p "$user$home/run"
    chmod 700 "$user$home/run"
    # A login's PATH on Debian, /usr/games included.
    chroot "$user" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games \
        HOME="$home" XDG_RUNTIME_DIR="$home/run" DISPLAY="$display" LANG=C.UTF-8 \
        /bin/sh -c "exec $exec_line" >"$work/$class.log" 2>&1 &
    pid=$!
    window=
    for _ in $(seq 100); do
        window=$(xwininfo -display "$display" -root -tree 2>/dev/null \
            | awk -v c="\"$class\"" 'index($0, c ")") { print $1; exit }')
        [[ -n $window ]] && xwininfo -display "$display" -id "$window" | grep -q 'Map State: IsViewable' && break
        window=
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [[ -n $window ]]; then
        echo "$exec_line: window $window mapped, $(xprop -display "$display" -id "$window" WM_CLASS)"
    else
        echo "$exec_line: no window of class $class"; cat "$work/$class.log"; failed=1
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
exit $failed
