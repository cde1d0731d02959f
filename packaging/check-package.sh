#!/usr/bin/env bash
# check-package.sh CPACK BUILD_DIR: makes the Debian package from the build
# tree into a temporary folder, runs lintian on it (any error or warning
# fails), checks its AppStream metadata against the desktop entries it
# installs, and that no program or library in it carries a library search
# path. Skipped (exit 77) only when lintian or appstreamcli is missing.
set -euo pipefail
cpack=$1
build=$2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

for tool in lintian:lintian appstreamcli:appstream; do
    if ! command -v "${tool%%:*}" >/dev/null; then
        echo "${tool%%:*} is not installed (Debian package ${tool#*:}): the package goes unchecked"
        exit 77
    fi
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out"
packages=("$out"/*.deb)
dpkg-deb --field "${packages[0]}" Package Version Section Depends

# Root is how CI runs; lintian's warning about it is no finding on the package.
lintian --fail-on error,warning --display-info --tag-display-limit 0 "${packages[@]}" \
    2> >(grep -v '^running with root privileges is not recommended!$' >&2)
echo "lintian: no error, no warning"

# Each metainfo file's launchable must name a desktop entry the package installs.
dpkg-deb --extract "${packages[0]}" "$out/tree"
appstreamcli validate-tree --no-net "$out/tree"

# The loader searches nothing but the system's folders for what they link.
elves=()
while IFS= read -r -d '' file; do
    case $(file --brief --mime-type "$file") in
        application/x-pie-executable | application/x-sharedlib | application/x-executable) elves+=("$file") ;;
    esac
done < <(find "$out/tree" -type f -print0)
(( ${#elves[@]} )) || { echo "the package holds no program" >&2; exit 1; }
"$(dirname "$cpack")/cmake" "-DFILES=$(IFS=';'; echo "${elves[*]}")" -P "$here/../cmake/SearchPaths.cmake"
