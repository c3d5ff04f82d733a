#!/usr/bin/env python3
"""Write the fuzz targets' game seeds: whole games to their end, and crowded boards.

  games      the brain against the random near-stone player of tools/match.py, from random
             openings: the session the brain saw, its opening BOARD block and every TURN to the
             end of the game, then END
  crowded    two random near-stone players to a five: the board just before the five, and at
             half and three quarters of the game, as BOARD blocks
  positions  the positions of bench/hard_suite.txt (name, colour to move, stones as x,y,colour,
             then other fields)
             as BOARD blocks, the stones of the colour to move first, so that the brain plays it

The sessions depend only on the arguments: match.py's games are seeded.
Example:
  fuzz/make_seeds.py --brain build/release/pbrain-quintet --out build/seeds \\
      --positions bench/hard_suite.txt
"""

from __future__ import annotations

import argparse
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MATCH = os.path.join(ROOT, "tools", "match.py")
OPENING_STONES = 4


def play(engine1: str, engine2: str, games: int, seed: int) -> list[list[tuple[int, int]]]:
    """The moves of each game in order, opening stones first."""
    if games == 0:
        return []
    with tempfile.TemporaryDirectory() as work:
        moves_file = os.path.join(work, "moves.txt")
        subprocess.run([sys.executable, MATCH, "--engine1", engine1, "--engine2", engine2,
                        "--games", str(games), "--openings", "random",
                        "--opening-stones", str(OPENING_STONES), "--seed", str(seed),
                        "--allow-losses", "--quiet", "--moves-out", moves_file],
                       check=True, stdout=subprocess.DEVNULL)
        with open(moves_file) as handle:
            lines = handle.read().splitlines()
    result = []
    for line in lines:
        text = line.split("#")[0].split()
        result.append([tuple(int(v) for v in move.split(",")) for move in text])
    return result


def board_block(stones: list[tuple[int, int]], own_parity: int) -> list[str]:
    """The stones in move order, 1 on the brain's own, 2 on the opponent's."""
    lines = ["BOARD"]
    for index, (x, y) in enumerate(stones):
        lines.append(f"{x},{y},{1 if index % 2 == own_parity else 2}")
    lines.append("DONE")
    return lines


def game_session(index: int, moves: list[tuple[int, int]]) -> str:
    # Game i is started by engine1, the brain, when i is even: the brain then plays the move
    # after the opening and gets the opening as its BOARD block; otherwise it gets the opening
    # and the opponent's first move.
    first = OPENING_STONES if index % 2 == 0 else OPENING_STONES + 1
    lines = ["START 20", "INFO timeout_turn 5000"] + board_block(moves[:first], first % 2)
    lines += [f"TURN {x},{y}" for (x, y) in moves[first + 1::2]]
    lines.append("END")
    return "\n".join(lines) + "\n"


def crowded_sessions(moves: list[tuple[int, int]]) -> list[str]:
    sessions = []
    for length in (len(moves) // 2, 3 * len(moves) // 4, len(moves) - 1):
        stones = moves[:length]
        # The brain moves next: its stones are those of the other parity than the last one.
        block = board_block(stones, length % 2)
        sessions.append("\n".join(["START 20"] + block + ["END"]) + "\n")
    return sessions


def write(out: str, name: str, text: str) -> None:
    with open(os.path.join(out, name), "w") as handle:
        handle.write(text)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--brain", required=True, help="the brain's executable")
    parser.add_argument("--out", required=True, help="the corpus directory")
    parser.add_argument("--games", type=int, default=40)
    parser.add_argument("--crowded", type=int, default=40)
    parser.add_argument("--positions", help="a suite of positions: bench/hard_suite.txt")
    parser.add_argument("--seed", type=int, default=2026)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    for index, moves in enumerate(play(args.brain, "random-near", args.games, args.seed)):
        write(args.out, f"game_{args.seed}_{index:03d}", game_session(index, moves))
    for index, moves in enumerate(play("random-near", "random-near", args.crowded, args.seed)):
        for part, text in enumerate(crowded_sessions(moves)):
            write(args.out, f"crowded_{args.seed}_{index:03d}_{part}", text)
    if args.positions:
        with open(args.positions) as handle:
            rows = [line.rstrip("\n").split("\t") for line in handle if not line.startswith("#")]
        for name, mover, stones in (row[:3] for row in rows if len(row) >= 3):
            cells = [stone.split(",") for stone in stones.split()]
            ordered = sorted(cells, key=lambda cell: cell[2] != mover)
            block = ["BOARD"] + [",".join(cell) for cell in ordered] + ["DONE"]
            write(args.out, f"hard_{name}", "\n".join(["START 20"] + block + ["END"]) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
