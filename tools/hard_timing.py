"""The time mode: how long a brain command thinks on each position of a suite file.

Each pass starts the brain once and hands it the positions in file order,
each as a BOARD block; with --repeat N there are N passes, each with a fresh
process, and a position's figure is its median over the passes.  The move
column lets two brains that should agree be compared move for move.
"""

from __future__ import annotations

import statistics

from hard_board import board_command, read_suite
from hard_brain import OK, Brain
from hard_tally import THRESHOLDS_MS, percentile


def time_suite(command: str, positions, limit_s: float, repeat: int):
    """For each position: (name, median ms, statuses of the passes, replies of the passes)."""
    runs = [[] for _ in positions]
    for _ in range(repeat):
        brain = Brain(command)
        try:
            for i, (name, colour, stones) in enumerate(positions):
                runs[i].append(brain.ask(board_command(colour, stones), limit_s))
        finally:
            brain.close()
    return [(name, statistics.median(a.ms for a in answers),
             [a.status for a in answers], [a.reply for a in answers])
            for (name, _, _), answers in zip(positions, runs)]


def report(results, limit_s: float) -> str:
    lines = [f"{'position':<40} {'ms':>10}  move"]
    for name, ms, statuses, replies in results:
        failed = sorted({s for s in statuses if s != OK})
        move = ",".join(failed) if failed else "/".join(sorted(set(replies)))
        lines.append(f"{name:<40} {ms:>10.1f}  {move}")
    times = sorted(max(ms, limit_s * 1000) if any(s != OK for s in st) else ms
                   for _, ms, st, _ in results)
    if times:
        lines.append(f"positions {len(times)}, total {sum(times) / 1000:.2f} s, "
                     f"median {percentile(times, 50):.1f}, p90 {percentile(times, 90):.1f}, "
                     f"max {times[-1]:.1f} ms; "
                     + ", ".join(f"over {limit} ms: {sum(1 for t in times if t > limit)}"
                                 for limit in THRESHOLDS_MS)
                     + f"; timeouts {sum(1 for _, _, st, _ in results if 'timeout' in st)}")
    return "\n".join(lines)


def run_time(args) -> int:
    positions = read_suite(args.suite)
    if not positions:
        raise ValueError(f"{args.suite}: no positions")
    results = time_suite(args.brain, positions, args.timeout, args.repeat)
    print(report(results, args.timeout))
    return 0


def add_time_command(commands) -> None:
    p = commands.add_parser("time", help="time a brain command on a suite file")
    p.add_argument("suite", help="suite file (name, colour to move, stones a line)")
    p.add_argument("--brain", required=True, metavar="CMD",
                   help="brain command, split like a shell line")
    p.add_argument("--timeout", type=float, default=10.0, metavar="S",
                   help="longest think; the brain is killed and restarted (10)")
    p.add_argument("--repeat", type=int, default=1, help="passes, each a fresh process (1)")
    p.set_defaults(run=run_time)
