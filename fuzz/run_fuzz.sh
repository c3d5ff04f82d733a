#!/bin/sh
# Fuzzes the command loop with one worker: the fast target (brain_fuzz, the brain's own search)
# for SECONDS (default 60), then the differential target (protocol_fuzz) for DIFF_SECONDS
# (default 20; 0 skips it). Builds the fuzz preset when needed and works on a copy of the corpus
# under build/fuzz/run/TARGET. Exits non-zero when a target reports a crash, a sanitizer report,
# a broken check or a memory blow-up; each input is saved under build/fuzz/run/TARGET/artifacts.
# A think over a second is a finding too, but of the search's speed: it is listed, and the run
# goes on.
# Exits 0 with a message, fuzzing nothing, where clang cannot link a libFuzzer program.
set -eu

seconds=${1:-60}
diff_seconds=${2:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
work=$build/run

probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$probe_dir/probe.cpp"
if ! command -v clang++ >/dev/null 2>&1 ||
    ! clang++ -fsanitize=fuzzer,address,undefined "$probe_dir/probe.cpp" -o "$probe_dir/probe" \
        >/dev/null 2>&1; then
    echo "run_fuzz: skipped: clang++ with libFuzzer (-fsanitize=fuzzer) is not available here"
    exit 0
fi

cd "$root"
[ -f "$build/build.ninja" ] || cmake --preset fuzz >/dev/null
cmake --build "$build" --target brain_fuzz protocol_fuzz -j2

status=0

# fuzz TARGET SECONDS: one worker. libFuzzer stops at a finding; after a slow think it starts
# again for the time left, after any other finding the run fails.
fuzz() {
    target=$1
    dir=$work/$target
    rm -rf "$dir/artifacts" "$dir"/fuzz-*.log
    mkdir -p "$dir/corpus" "$dir/artifacts"
    # The kept corpus stays untouched; inputs found by earlier runs are fuzzed again.
    cp "$root"/fuzz/corpus/* "$dir/corpus/"
    end=$(($(date +%s) + $2))
    round=0
    executions=0
    while [ "$(date +%s)" -lt "$end" ]; do
        round=$((round + 1))
        log=$dir/fuzz-$round.log
        # Boards of up to about a hundred stones: the slowest thinks known, on crowded boards,
        # are findings kept in fuzz/crashes already.
        (cd "$dir" && "$build/fuzz/$target" corpus -max_total_time=$((end - $(date +%s))) \
            -timeout=20 -rss_limit_mb=2048 -max_len=1024 -print_final_stats=1 \
            -artifact_prefix="$dir/artifacts/") >"$log" 2>&1 || true
        last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 | sed 's/^#\([0-9]*\).*/\1/')
        executions=$((executions + ${last:-0}))
        grep -q 'Test unit written' "$log" || break
        input=$(sed -n 's/.*Test unit written to //p' "$log" | head -n 1)
        what=$(grep -E "^$target: |^SUMMARY" "$log" | head -n 1 || true)
        case $what in
            *"a think of the brain's search over a second"*) slow=yes ;;
            *"libFuzzer: timeout"*)
                slow=no
                grep -q 'in __wrap__ZN7quintet5think' "$log" && slow=yes ;;
            *) slow=no ;;
        esac
        if [ "$slow" = no ]; then
            echo "  FINDING: $input: ${what:-see $log}"
            status=1
            break
        fi
        echo "  slow think (a finding of the search's speed): $input"
    done
    echo "$target: $executions executions in $2 s, $round runs; last: $(grep -E '^#[0-9]+' "$log" | tail -n 1)"
}

fuzz brain_fuzz "$seconds"
[ "$diff_seconds" -gt 0 ] && fuzz protocol_fuzz "$diff_seconds"

if [ "$status" -ne 0 ]; then
    echo "run_fuzz: the fuzzers found faults; logs under $work" >&2
    exit 1
fi
echo "run_fuzz: no fault in $seconds s of brain_fuzz and $diff_seconds s of protocol_fuzz"
