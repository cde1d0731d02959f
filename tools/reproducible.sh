#!/usr/bin/env bash
# tools/reproducible.sh — the Debian package builds the same twice: two clones
# of this commit in two folders, the second's files an hour newer, each built
# (programs only, the default preset's flags) and packaged by cpack; the two
# .deb files must be equal byte for byte. On a difference it names the
# package members that differ.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh" --for package --no-build

work=$(mktemp -d /var/tmp/reproducible.XXXXXX)
trap '[[ -n ${KEEP:-} ]] || rm -rf "$work"' EXIT
commit=$(git -C "$root" rev-parse HEAD)
jobs=$(nproc)

for copy in first second; do
    git clone --quiet --no-local "$root" "$work/$copy"
    git -C "$work/$copy" checkout --quiet "$commit"
    # As if checked out an hour later: times the package must not record.
    [[ $copy == second ]] && find "$work/$copy" -exec touch -h --date='+1 hour' {} +
    echo "reproducible: building the $copy copy in $work/$copy"
    (cd "$work/$copy" && cmake --preset default -DBUILD_TESTING=OFF >"$work/$copy.log" 2>&1 \
        && cmake --build --preset default -j "$jobs" >>"$work/$copy.log" 2>&1 \
        && cd build && cpack -G DEB -B "$work/$copy-deb" >>"$work/$copy.log" 2>&1) \
        || { tail -n 30 "$work/$copy.log" >&2; echo "reproducible: the $copy build failed" >&2; exit 1; }
done

first=("$work"/first-deb/*.deb)
second=("$work"/second-deb/*.deb)
if cmp --quiet "${first[0]}" "${second[0]}"; then
    echo "reproducible: $(basename "${first[0]}") is the same byte for byte from both folders" \
         "($(stat --format=%s "${first[0]}") bytes)"
    exit 0
fi
echo "reproducible: the two packages differ" >&2
for copy in first second; do
    mkdir -p "$work/$copy-tree"
    dpkg-deb --raw-extract "$work/$copy-deb"/*.deb "$work/$copy-tree"
done
diff -r "$work/first-tree" "$work/second-tree" >&2 || true
diff <(ar tv "${first[0]}") <(ar tv "${second[0]}") >&2 || true
exit 1
