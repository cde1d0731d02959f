#!/usr/bin/env bash
# tools/stress.sh N [CTEST-ARGUMENT...] — the suite and the sanitizer suite,
# N times each, with the machine loaded twice over: CPU burners at twice the
# cores this process may use, and beside them the memory and disk load of a
# parallel build (stress-ng's vm and hdd workers). Every run's log is kept;
# each failure is printed with the tests that failed and where its log is.
# Exits 1 if any run failed. Extra arguments go to ctest (-R sound, say).
#
# Pinned, the burners share the suite's cores: taskset -c 0,1 tools/stress.sh 5
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=${1:?usage: tools/stress.sh N [CTEST-ARGUMENT...]}
shift
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "stress: N is a count of runs, not '$runs'" >&2; exit 2; }

"$root/tools/setup.sh" --for tests --for stress --preset default
"$root/tools/setup.sh" --for tests --preset sanitize

cores=$(nproc)
logs=$(mktemp -d "${TMPDIR:-/tmp}/stress.XXXXXX")
# stress-ng's hdd workers write here, on the disk the builds use.
scratch=$root/build-stress
mkdir -p "$scratch"

load=
stop_load() {
    [[ -n $load ]] || return 0
    kill -TERM "$load" 2>/dev/null || true
    wait "$load" 2>/dev/null || true
    load=
}
trap 'stop_load; rm -rf "$scratch"' EXIT
trap 'exit 130' INT TERM

# --vm: two workers that touch 512 MB each, as linkers and compilers do;
# --hdd: two that write and read files, as object files are.
stress-ng --quiet --cpu $((2 * cores)) --vm 2 --vm-bytes 512M --hdd 2 --hdd-bytes 256M \
    --temp-path "$scratch" --timeout 0 >"$logs/stress-ng.log" 2>&1 &
load=$!
echo "stress: $((2 * cores)) CPU burners on $cores cores, 2 vm and 2 hdd workers (stress-ng, pid $load); logs in $logs"

failures=0
began=$SECONDS
for (( run = 1; run <= runs; run++ )); do
    for preset in default sanitize; do
        log=$logs/$preset-$run.log
        kill -0 "$load" 2>/dev/null || { cat "$logs/stress-ng.log" >&2; echo "stress: the load ended" >&2; exit 1; }
        started=$SECONDS
        if (cd "$root" && ctest --preset "$preset" -j "$cores" "$@") >"$log" 2>&1; then
            echo "stress: $preset run $run passed ($((SECONDS - started)) s)"
        else
            failures=$((failures + 1))
            echo "stress: $preset run $run FAILED ($((SECONDS - started)) s), log $log:"
            sed -n '/^The following tests FAILED:/,$p' "$log" | grep -v '^Errors while running' || true
            grep -E '^(FAIL!|   Loc:|   Actual|   Expected)' "$log" | head -n 20 || true
        fi
    done
done
stop_load
echo "stress: $failures of $((2 * runs)) runs failed, in $((SECONDS - began)) s; logs in $logs"
(( failures == 0 ))
