#!/bin/sh
# Builds and runs every test: the format check, the optimised build and the sanitizer build with
# warnings as errors (unit, protocol, search and differential tests), the bench program's
# signatures on the bench suite and the hard suite, the match tool's and the hard-position
# tools' own tests and a short self-play soak, the Windows builds under wine, the board page's
# module and browser tests, and a short fuzz run where those tools are present. Every step runs
# even when an earlier one failed; the last line gives the totals, each ctest row and each other
# step counting one: a ctest row that GoogleTest skipped, and a step (or one of the Windows
# builds' steps) left out for a missing tool, count as skipped, not passed. A line of its own
# totals the thinks that the fuzz replay compared with the reference search.
set -u
cd "$(dirname "$0")/.."

passed=0
failed=0
skipped=0
failures=""

# Runs a step that counts as one test: step NAME COMMAND... A step that exits 0 after a line
# "WHO: skipped: WHY" ran nothing; the Windows builds' script counts its own skipped steps.
step() {
    name=$1
    shift
    out=$(mktemp)
    "$@" >"$out" 2>&1
    status=$?
    cat "$out"
    inner=$(sed -n 's/^check_windows: finished, \([0-9]*\) step(s) skipped$/\1/p' "$out")
    skipped=$((skipped + ${inner:-0}))
    whole=$(grep -cE '^[a-z_]+: skipped: ' "$out")
    rm -f "$out"
    if [ "$status" -eq 0 ] && [ "$whole" -ne 0 ]; then
        skipped=$((skipped + 1))
    elif [ "$status" -eq 0 ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        failures="$failures
  $name"
        echo "check: FAILED: $name"
    fi
}

# Runs ctest, one row per core, and adds its own counts; a run that prints no summary counts as
# one failure. The log keeps every row's output, for the fuzz replay's line of each finding.
ctest_counts() {
    log=build/$1/ctest.log
    ctest --preset "$1" -j"$(nproc)" -V >"$log" 2>&1
    summary=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$log" | tail -n 1)
    if [ -z "$summary" ]; then
        cat "$log"
        failed=$((failed + 1))
        failures="$failures
  ctest $1: no summary"
        return
    fi
    total=$(echo "$summary" | sed -E 's/.*out of ([0-9]+).*/\1/')
    bad=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests? failed.*/\1/')
    # ctest lists its skipped rows, which its summary counts as passed, after the summary.
    skips=$(sed -n '/^The following tests did not run:/,$p' "$log" | grep -cE ' \(Skipped\)$')
    passed=$((passed + total - bad - skips))
    failed=$((failed + bad))
    skipped=$((skipped + skips))
    if [ "$bad" -ne 0 ]; then
        grep -E "\(Failed\)|\(Timeout\)|\*\*\*" "$log"
        failures="$failures
  ctest $1: $bad of $total"
    fi
    echo "check: ctest $1: $((total - bad - skips)) of $total passed, $skips skipped"
    replay_totals "$log" "$1"
}

# The fuzz replay's line for each finding ends "compared N thinks with the reference ...":
# the total of the thinks compared, and of the findings.
replay_totals() {
    sed -n 's/^[0-9]*: replay: .*compared \([0-9]*\) thinks with the reference.*/\1/p' "$1" |
        awk -v preset="$2" '{ thinks += $1; findings += 1; if ($1 > 0) compared += 1 }
            END { printf "check: fuzz replay %s: %d thinks compared with the reference search, in %d of %d findings\n",
                  preset, thinks, compared, findings }'
}

format_check() {
    git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
}

# Runs a bench command that prints a "fast: ... signature X" line and compares X with the one
# recorded in a file: compare_signature RECORDED OUTPUT COMMAND...
compare_signature() {
    recorded=$1
    output=$2
    shift 2
    "$@" >"$output" || {
        tail -n 5 "$output"
        return 1
    }
    actual=$(sed -n 's/^fast: .* signature \([0-9a-f]*\)$/\1/p' "$output")
    expected=$(cat "$recorded")
    [ "$actual" = "$expected" ] || {
        echo "check: signature $actual, recorded $expected ($recorded)"
        return 1
    }
}

# The brain's moves and node counts on the bench suite, and its agreement with the reference.
bench_signature() {
    compare_signature bench/signature.txt build/release/bench.txt \
        build/release/bench/quintet_bench both
}

# Both searches on the positions of the hard suite that the reference search finishes (a time in
# the suite's last field; "-" marks one it does not finish in 30 s, and those are left out here,
# some of them still take the brain minutes), compared and signed.
hard_signature() {
    awk -F'\t' '!/^#/ && NF >= 4 && $4 != "-"' bench/hard_suite.txt >build/release/hard_comparable.txt
    compare_signature bench/hard_signature.txt build/release/hard.txt \
        build/release/bench/quintet_bench hard build/release/hard_comparable.txt both
}

if command -v clang-format >/dev/null 2>&1; then
    step "format check" format_check
else
    echo "check: skipped the format check: clang-format is missing (package clang-format)"
    skipped=$((skipped + 1))
fi

for preset in release sanitize; do
    if cmake --preset "$preset" -DQUINTET_WERROR=ON >/dev/null && cmake --build --preset "$preset"; then
        passed=$((passed + 1))
        ctest_counts "$preset"
    else
        failed=$((failed + 1))
        failures="$failures
  build $preset"
    fi
done

step "bench signature" bench_signature
step "hard-suite signature" hard_signature
step "match tool tests" python3 tools/test_match.py
step "hard-position tools tests" python3 tools/test_hard_positions.py
step "self-play soak" python3 tools/match.py --engine1 build/release/pbrain-quintet \
    --engine2 build/release/pbrain-quintet --games 4 --openings random --seed 1 --turn-ms 5000 --quiet
step "Windows builds" tools/check_windows.sh build/release/tests/process_test
step "board page" tools/web_test.sh build/release/pbrain-quintet

if command -v clang++ >/dev/null 2>&1 && ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
    step "fuzz run" fuzz/run_fuzz.sh 60
else
    echo "check: skipped the fuzz run: clang's libFuzzer is missing (packages clang, libclang-rt-14-dev)"
    skipped=$((skipped + 1))
fi

if [ "$failed" -ne 0 ]; then echo "check: failed:$failures"; fi
echo "check: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
