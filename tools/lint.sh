#!/usr/bin/env bash
# tools/lint.sh shell|python — shellcheck on the project's shell scripts, or
# flake8 on its Python, each found by its name or its first line; any
# finding fails. The suite runs both.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
kind=${1:?usage: tools/lint.sh shell|python}

files=()
while IFS= read -r -d '' file; do
    first=$(head -c 64 "$file" | head -n 1)
    case $kind in
        shell) [[ $file == *.sh || $first =~ ^#!.*(bash|/sh) ]] && files+=("$file") ;;
        python) [[ $file == *.py || $first =~ ^#!.*python ]] && files+=("$file") ;;
    esac
done < <(find . \( -path ./.git -o -path './build*' -o -path ./fuzz/corpus \) -prune \
              -o -type f \( -perm -u+x -o -name '*.sh' -o -name '*.py' \) -print0 | sort -z)
(( ${#files[@]} )) || { echo "lint: no $kind files found" >&2; exit 1; }

case $kind in
    shell) tool=shellcheck; package=shellcheck; command=(shellcheck --external-sources) ;;
    python) tool=flake8; package=flake8; command=(flake8) ;;
    *) echo "lint: shell or python, not '$kind'" >&2; exit 2 ;;
esac
if ! command -v "$tool" >/dev/null; then
    echo "lint: $tool is not installed (Debian package $package): skipped"
    exit 77
fi
"${command[@]}" "${files[@]}"
echo "lint: $tool found nothing in ${#files[@]} files"
