#!/usr/bin/env python3
"""Find positions where the brain thinks slowly, keep the slowest as a suite, time a suite.

Generators (each reproducible from --seed; every think of the brain is timed
as the wall time from sending the command to reading the reply):
  games     the brain against a random near-stone opponent, played to a five
            or a full board, opened by BEGIN, TURN or a BOARD block in turn
  crowded   random boards of 30 to 350 stones, balanced, no five
  shapes    boards of twos, threes and fours of both colours, in rows or
            scattered, spaced out or crowded
  selfplay  the brain against itself from small random openings
  climb     a hill-climber that moves, adds or removes one stone of the
            slowest boards found and keeps the changes that think slower
Each run writes to --out DIR: NAME.slow.tsv (the slowest positions and all
that timed out, "ms status name colour stones"), NAME.times (every think, in
ms) and NAME.summary.json (counts and percentiles).

Other modes:
  suite     re-time the slowest finds of the runs in a fresh search and write
            the kept suite (bench/hard_suite.txt)
  time      time a brain command on a suite file: per-position times and
            max/percentiles
  summary   print the figures of the runs in a directory

Examples, in order (the generators write to build/gen/hard-runs; without
--brain they run build/gen/pbrain-frozen, a copy of the brain kept fixed for
the length of a search, made with
cp build/release/pbrain-quintet build/gen/pbrain-frozen):
  tools/hard_positions.py games --brain build/release/pbrain-quintet \\
      --games 20000 --workers 12 --seed 1
  tools/hard_positions.py climb --brain build/release/pbrain-quintet \\
      --from build/gen/hard-runs --chains 48 --minutes 10
  tools/hard_positions.py suite --brain build/release/pbrain-quintet \\
      --runs build/gen/hard-runs --out build/gen/hard_suite.txt \\
      --bench build/release/bench/quintet_bench
  tools/hard_positions.py time --brain build/release/pbrain-quintet bench/hard_suite.txt
"""

from __future__ import annotations

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from hard_runs import add_run_commands  # noqa: E402
from hard_timing import add_time_command  # noqa: E402
from hard_suite import add_suite_command  # noqa: E402


def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(prog="hard_positions.py", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="mode", required=True)
    add_run_commands(commands)
    add_suite_command(commands)
    add_time_command(commands)
    args = parser.parse_args(argv)
    try:
        return args.run(args)
    except (OSError, ValueError, RuntimeError) as e:
        print(f"hard_positions.py: {e}", file=sys.stderr)
        return 2
    except KeyboardInterrupt:
        print("hard_positions.py: interrupted", file=sys.stderr)
        return 130


if __name__ == "__main__":
    sys.exit(main())
