#!/bin/sh
# Builds and runs every test: the format check, the optimised build and the sanitizer build with
# warnings as errors (unit, protocol, search and differential tests), the bench program's
# signatures on the bench suite and the hard suite, the match tool's own tests and a short
# self-play soak, the Windows builds under wine, the board page's module and browser tests, and
# a short fuzz run where those tools are present. Every step runs even when an earlier one
# failed; the last line gives the totals, each ctest test and each other step counting one.
set -u
cd "$(dirname "$0")/.."

passed=0
failed=0
failures=""

# Runs a step that counts as one test: step NAME COMMAND...
step() {
    name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        failures="$failures
  $name"
        echo "check: FAILED: $name"
    fi
}

# Runs ctest, one test per core (the replay's many short tests are most of its time), and adds
# its own counts; a run that prints no summary counts as one failure.
ctest_counts() {
    log=build/$1/ctest.log
    ctest --preset "$1" -j"$(nproc)" >"$log" 2>&1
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
    passed=$((passed + total - bad))
    failed=$((failed + bad))
    if [ "$bad" -ne 0 ]; then
        grep -E "\(Failed\)|\(Timeout\)|\*\*\*" "$log"
        failures="$failures
  ctest $1: $bad of $total"
    fi
    echo "check: ctest $1: $((total - bad)) of $total passed"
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

# Both searches on the positions of the hard suite that the literal search finishes (a time in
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
step "self-play soak" python3 tools/match.py --engine1 build/release/pbrain-quintet \
    --engine2 build/release/pbrain-quintet --games 4 --openings random --seed 1 --turn-ms 5000 --quiet
step "Windows builds" tools/check_windows.sh build/release/tests/process_test
step "board page" tools/web_test.sh build/release/pbrain-quintet

if command -v clang++ >/dev/null 2>&1 && ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
    step "fuzz run" fuzz/run_fuzz.sh 60
else
    echo "check: skipped the fuzz run: clang's libFuzzer is missing (packages clang, libclang-rt-14-dev)"
fi

if [ "$failed" -ne 0 ]; then echo "check: failed:$failures"; fi
echo "check: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
