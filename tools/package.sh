#!/usr/bin/env bash
# tools/package.sh — installs what making the Debian package needs, builds the
# programs into build/ and makes the package there. Stops with an error, and
# leaves no package, where the package could not be made right.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh" --for package
cd "$root/build"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! cpack -G DEB | tee "$log"; then
    echo >&2
    echo "package: the Debian package could not be made; see the error above." >&2
    exit 1
fi
package=$(sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$log")
[[ -f $package ]] || { echo "package: cpack reported no package" >&2; exit 1; }
echo
echo "package: made $package"
echo "Install it, as root, with: apt-get install $package"
