#!/bin/sh
# Builds and runs every test: the optimised build and the sanitizer build (unit, protocol,
# search and differential tests), the match tool's own tests and a short self-play soak, the
# Windows builds under wine and a short fuzz run where those tools are present.
set -eu
cd "$(dirname "$0")/.."
for preset in release sanitize; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset" -j2
done

python3 tools/test_match.py
python3 tools/match.py --engine1 build/release/pbrain-quintet --engine2 build/release/pbrain-quintet \
    --games 4 --openings random --seed 1 --turn-ms 5000 --quiet

tools/check_windows.sh build/release/tests/process_test

if command -v clang++ >/dev/null 2>&1 && ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
    fuzz/run_fuzz.sh 60
else
    echo "check: skipped the fuzz run: clang's libFuzzer is missing (packages clang, libclang-rt-14-dev)"
fi
echo "check: all tests passed"
