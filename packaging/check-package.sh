#!/usr/bin/env bash
# check-package.sh CPACK BUILD_DIR: makes the Debian package from the build
# tree into a temporary folder and runs lintian on it; any error or warning
# fails. Skipped (exit 77) only when lintian is not installed.
set -euo pipefail
cpack=$1
build=$2

if ! command -v lintian >/dev/null; then
    echo "lintian is not installed (Debian package lintian): the package goes unchecked"
    exit 77
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out"
packages=("$out"/*.deb)
dpkg-deb --field "${packages[0]}" Package Version Section Depends
# Root is how CI runs; lintian's warning about it is no finding on the package.
lintian --fail-on error,warning --display-info --tag-display-limit 0 "${packages[@]}" \
    2> >(grep -v '^running with root privileges is not recommended!$' >&2)
echo "lintian: no error, no warning"
