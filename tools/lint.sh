#!/usr/bin/env bash
# tools/lint.sh shell|python|format — shellcheck on the project's shell
# scripts, flake8 on its Python, each found by its name or its first line, or
# clang-format on its C++ (.clang-format; what sits between "clang-format off"
# and "on" is left as written); any finding fails. The suite runs all three.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
kind=${1:?usage: tools/lint.sh shell|python|format}

files=()
while IFS= read -r -d '' file; do
    first=$(head -c 64 "$file" | head -n 1)
    case $kind in
        shell) [[ $file == *.sh || $first =~ ^#!.*(bash|/sh) ]] && files+=("$file") ;;
        python) [[ $file == *.py || $first =~ ^#!.*python ]] && files+=("$file") ;;
        format) [[ $file == *.cpp || $file == *.h ]] && files+=("$file") ;;
    esac
done < <(find . \( -path ./.git -o -path './build*' -o -path ./fuzz/corpus \) -prune \
              -o -type f \( -perm -u+x -o -name '*.sh' -o -name '*.py' -o -name '*.cpp' -o -name '*.h' \) \
              -print0 | sort -z)
(( ${#files[@]} )) || { echo "lint: no $kind files found" >&2; exit 1; }

case $kind in
    shell) tool=shellcheck; package=shellcheck; command=(shellcheck --external-sources) ;;
    python) tool=flake8; package=flake8; command=(flake8) ;;
    format) tool=clang-format; package=clang-format; command=(clang-format --dry-run -Werror) ;;
    *) echo "lint: shell, python or format, not '$kind'" >&2; exit 2 ;;
esac
if ! command -v "$tool" >/dev/null; then
    echo "lint: $tool is not installed (Debian package $package): skipped"
    exit 77
fi
if ! "${command[@]}" "${files[@]}"; then
    [[ $kind == format ]] && echo "lint: clang-format -i FILE (or git clang-format) formats them" >&2
    exit 1
fi
echo "lint: $tool found nothing in ${#files[@]} files"
