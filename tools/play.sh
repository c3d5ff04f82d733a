#!/bin/sh
# Builds the brain and shows it playing a whole game against itself through the match tool:
# both sides are real brain processes driven over pipes, as a tournament manager drives them.
# It ends with the final board (the winning five marked), the moves with their think times
# and the result.
set -eu
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target pbrain-quintet
python3 tools/match.py --engine1 build/release/pbrain-quintet --engine2 build/release/pbrain-quintet \
    --games 1 --openings random --opening-stones 4 --seed 3 --turn-ms 5000 --show-game
