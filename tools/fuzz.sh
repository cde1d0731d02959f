#!/usr/bin/env bash
# tools/fuzz.sh [SECONDS] [LIBFUZZER-OPTION...] — builds the fuzzer of
# form::textToDouble (the fuzz preset, build-fuzz/) and runs it for SECONDS
# (default 60) from a copy of fuzz/corpus, so that the repository is never
# written to. Fails on any crash, sanitizer report or disagreement with the
# reference; the input that caused it is kept in build-fuzz/artifacts/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds=${1:-60}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: SECONDS must be a whole number above 0, not '$seconds'" >&2; exit 2; }
(( $# )) && shift

"$root/tools/setup.sh" --for fuzz --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/fuzz/corpus" "$work/corpus"
artifacts=$root/build-fuzz/artifacts
mkdir -p "$artifacts"

echo "fuzz: running textToDouble's fuzzer for $seconds s"
status=0
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$root/build-fuzz/fuzz/texttodouble-fuzzer" \
    -max_total_time="$seconds" -print_final_stats=1 \
    -dict="$root/fuzz/texttodouble.dict" \
    -artifact_prefix="$artifacts/" \
    "$@" "$work/corpus" >"$work/log" 2>&1 || status=$?

# libFuzzer's progress lines are many; the first and the last few tell enough.
grep -E '^INFO: (textToDouble|seed|Loaded|-max_len)' "$work/log" || true
grep -E '^#[0-9]+' "$work/log" | tail -n 3
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
if (( status != 0 )); then
    # Everything from the first report on: the input, both answers, the stack.
    sed -n '/disagrees with the reference\|ERROR: \|runtime error: /,$p' "$work/log" >&2
    echo "fuzz: FAILED after ${runs:-an unknown number of} executions (status $status); the input is in $artifacts/" >&2
    exit 1
fi
echo "fuzz: passed, $runs executions in $seconds s, no crash and no disagreement"
