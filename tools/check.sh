#!/bin/sh
# Builds and runs every test, in the optimised build and in the sanitizer build.
set -eu
cd "$(dirname "$0")/.."
for preset in release sanitize; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset" -j2
done
echo "check: all tests passed"
