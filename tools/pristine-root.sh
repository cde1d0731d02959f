#!/usr/bin/env bash
# tools/pristine-root.sh RELEASE — prints the path of today's pristine root of
# RELEASE (debootstrap --variant=minbase, its downloaded packages dropped), a
# tarball under ${SMALLGAMES_CACHE:-$XDG_CACHE_HOME/smallgames}/roots/, made
# first where there is none. Runs made at the same time wait for one another,
# so one root is made once. The Debian mirror is the one this machine's apt
# sources name. tools/fresh-root.sh and tools/web.sh unpack their roots from it.
set -euo pipefail
release=${1:?usage: tools/pristine-root.sh RELEASE}
[[ $(id -u) -eq 0 ]] || { echo "pristine-root: run as root (debootstrap needs it)" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "pristine-root: needs debootstrap" >&2; exit 2; }

cache=${SMALLGAMES_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/smallgames}
mkdir -p "$cache/roots"
pristine=$cache/roots/$release-$(date -u +%Y%m%d).tar.gz

exec 9>"$cache/roots/.$release.lock"
flock 9
if [[ ! -s $pristine ]]; then
    mirror=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
    [[ -n $mirror ]] || mirror=$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list 2>/dev/null || true)
    [[ -n $mirror ]] || { echo "pristine-root: no Debian mirror in this machine's apt sources" >&2; exit 1; }
    made=$(mktemp -d /var/tmp/pristine-root.XXXXXX)
    trap 'rm -rf "$made"' EXIT
    echo "pristine-root: debootstrap --variant=minbase $release" >&2
    if ! debootstrap --variant=minbase "$release" "$made/root" "$mirror" >"$made/debootstrap.log" 2>&1; then
        tail -n 20 "$made/debootstrap.log" >&2
        echo "pristine-root: debootstrap failed" >&2
        exit 1
    fi
    rm -f "$made"/root/var/cache/apt/archives/*.deb
    tar -C "$made/root" -czf "$pristine.part" . && mv "$pristine.part" "$pristine"
    find "$cache/roots" -name "$release-*.tar.gz" ! -path "$pristine" -delete
fi
echo "$pristine"
