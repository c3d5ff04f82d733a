#!/bin/sh
# Builds the brain and shows it answering a short scripted game.
set -eu
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target pbrain-quintet
printf 'START 20\nABOUT\nBEGIN\nTURN 10,10\nTURN 11,11\nTURN 8,8\nEND\n' | tee /dev/stderr | build/release/pbrain-quintet
