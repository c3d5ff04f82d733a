#!/bin/sh
# Fuzzes the command loop for SECONDS (default 60) with one worker: builds the fuzz preset when
# needed, works on a copy of the seed corpus under build/fuzz/run, and exits non-zero when the
# fuzzer reports a crash, a slow input or a memory blow-up (the input is saved under
# build/fuzz/run/artifacts).
set -eu

seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
work=$build/run

cd "$root"
[ -f "$build/build.ninja" ] || cmake --preset fuzz >/dev/null
cmake --build "$build" --target protocol_fuzz -j2

# The seeds stay untouched; inputs found by earlier runs are kept and fuzzed again.
mkdir -p "$work/corpus" "$work/artifacts"
cp "$root"/fuzz/corpus/* "$work/corpus/"

log=$work/fuzz.log
status=0
# A full BOARD block with CR LF line ends takes about 3.6 KB; 8 KB leaves room to grow around it.
# One process in the foreground is the one worker.
(cd "$work" && "$build/fuzz/protocol_fuzz" corpus \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -print_coverage=1 -artifact_prefix="$work/artifacts/") >"$log" 2>&1 || status=$?

grep -E '^#[0-9]+' "$log" | tail -n 1
grep -E '^stat::' "$log" || true
if [ "$status" -ne 0 ] || grep -qE '^==[0-9]+==ERROR|^SUMMARY|protocol_fuzz: ' "$log"; then
    grep -E 'ERROR|SUMMARY|protocol_fuzz: |Test unit written' "$log" | head -n 20
    echo "run_fuzz: the fuzzer failed (status $status); log in $log" >&2
    exit 1
fi
# The brain's functions that no input reached: the table builders run once, in the fuzzer's
# first call, which it leaves out of its coverage, and some functions only have inlined copies.
echo "functions of src/ reached: $(grep -c '^COVERED_FUNC:.*/src/' "$log" || true), not reached:"
grep '^UNCOVERED_FUNC:.*/src/' "$log" | sed 's/^UNCOVERED_FUNC: hits: [0-9]* edges: [0-9/]* /  /' || true
echo "run_fuzz: no crash in $seconds s; log in $log"
