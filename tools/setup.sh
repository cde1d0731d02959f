#!/usr/bin/env bash
# The one set-up path behind ./play, ./run-tests, bench/run and the packaging:
# installs the Debian packages a fresh Debian 12 or 13 machine lacks, then
# configures and builds one preset of CMakePresets.json.
#
#   tools/setup.sh [--for LIST]... [--preset NAME] [--no-build]
#
# LIST names package lists in tools/packages/ beside build.txt, which is
# always read: LIST.txt and every LIST-*.txt (tests, bench, package, fuzz).
# NAME defaults to "default". The release is read from /etc/os-release; a
# package whose name differs between releases is named in the lists by its
# alias in tools/packages/releases.txt. SETUP_AS_RELEASE=trixie (say) takes
# an unknown release, such as Debian testing, for a known one, to try it.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
lists=(build)
preset=default
build=yes
while (( $# )); do
    case $1 in
        --for) lists+=("$2"); shift 2 ;;
        --preset) preset=$2; shift 2 ;;
        --no-build) build=no; shift ;;
        *) echo "setup: unknown option '$1'" >&2; exit 2 ;;
    esac
done

# The release this is, and the package names of its column in releases.txt.
releases=$root/tools/packages/releases.txt
read -r -a known < <(awk '$1 == "@release" { $1 = ""; print }' "$releases")
read -r -a versions < <(awk '$1 == "@version" { $1 = ""; print }' "$releases")
release=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release 2>/dev/null | tr -d '"')
[[ -n ${SETUP_AS_RELEASE:-} ]] && release=$SETUP_AS_RELEASE
column=0
for i in "${!known[@]}"; do [[ ${known[i]} == "$release" ]] && column=$((i + 2)); done
if (( column == 0 )); then
    this=$(sed -n 's/^PRETTY_NAME=//p' /etc/os-release 2>/dev/null | tr -d '"')
    names=
    for i in "${!known[@]}"; do names+="${names:+ and }Debian ${versions[i]} (${known[i]})"; done
    echo "setup: this machine runs ${this:-an unknown system} (release '${release:-unknown}'), and the" \
         "set-up knows $names. Nothing was installed." >&2
    echo "setup: to try it as one of those anyway, set SETUP_AS_RELEASE to that release's name." >&2
    exit 2
fi
declare -A named
while read -r alias name; do named[$alias]=$name; done < <(awk -v c="$column" \
    '!/^#/ && NF && $1 != "@release" { print $1, $c }' "$releases")

packages=()
for list in "${lists[@]}"; do
    [[ -r $root/tools/packages/$list.txt ]] || { echo "setup: there is no package list tools/packages/$list.txt" >&2; exit 2; }
    for file in "$root/tools/packages/$list.txt" "$root"/tools/packages/"$list"-*.txt; do
        [[ -r $file ]] || continue
        while IFS= read -r line; do
            line=${line%%#*}
            for package in $line; do packages+=("${named[$package]:-$package}"); done
        done <"$file"
    done
done

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
        || missing+=("$package")
done

# Runs a command as root: directly, or through sudo where it may be used.
as_root() {
    if [[ $(id -u) -eq 0 ]]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        return 127
    fi
}

if (( ${#missing[@]} )); then
    echo "setup: installing ${missing[*]}"
    # Another install under way (a second build, the desktop's updater) is
    # waited for rather than taken for a failure.
    wait_for_lock=(-o DPkg::Lock::Timeout=600)
    install=(env DEBIAN_FRONTEND=noninteractive apt-get "${wait_for_lock[@]}" install -y --no-install-recommends
             "${missing[@]}")
    if ! { as_root apt-get "${wait_for_lock[@]}" update && as_root "${install[@]}"; }; then
        echo >&2
        echo "setup: the packages could not be installed from this account. As root, run:" >&2
        echo "    apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
        echo "then run this command again." >&2
        exit 1
    fi
fi

# The conversion tests also run under a decimal-comma locale.
if [[ " ${lists[*]} " == *" tests "* ]] && ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    echo "setup: generating the de_DE.UTF-8 locale"
    as_root localedef -i de_DE -c -f UTF-8 de_DE.UTF-8 || {
        echo "setup: as root, run: localedef -i de_DE -c -f UTF-8 de_DE.UTF-8" >&2
        exit 1
    }
fi

[[ $build == yes ]] || exit 0
cd "$root"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
