"""The suite mode: keep the slowest finds of the runs as bench/hard_suite.txt.

The candidates are each run's slowest positions and its first --timeouts timeouts.  In a
game the brain had its tables from the moves before, so every candidate is
timed again on its own, as a BOARD block to a brain that has seen no other
position, and ranked by that time.  The suite takes every timeout (up to
--timeouts of them), the slowest --per-generator of each generator, then the
slowest of the rest up to --size; with --comparable N, more of the next slowest
are added until N of the suite's positions are ones the reference search finishes.

With --bench, each kept position is also handed alone to the bench program's
reference search (`quintet_bench hard FILE reference`); its time goes in the
line's fourth field, or "-" when it does not finish within --reference-s, so
that the bench and the differential test know which ones they can compare.
"""

from __future__ import annotations

import datetime
import multiprocessing
import os
import re
import subprocess
import tempfile

from hard_board import NEVER_FINISHES, board_command, format_position, parse_stones
from hard_brain import OK, TIMEOUT, Brain
from hard_runs import DEFAULT_BRAIN, DEFAULT_OUT
from hard_tally import read_slow

_limit = {}


def generator_of(name: str) -> str:
    return name.split("-s", 1)[0]


def candidates(run_dir: str, per_run: int, timeouts_per_run: int) -> list[tuple[str, int, str]]:
    """(name, colour, stones) of each run's first `timeouts_per_run` timeouts and its
    `per_run` slowest others."""
    found = {}
    for entry in sorted(os.listdir(run_dir)):
        if not entry.endswith(".slow.tsv"):
            continue
        records = read_slow(os.path.join(run_dir, entry))
        timeouts = [r for r in records if r[1] == TIMEOUT][:timeouts_per_run]
        slow = [r for r in records if r[1] == OK][:per_run]
        for _, _, name, colour, stones in timeouts + slow:
            found.setdefault(frozenset(stones.split()), (name, colour, stones))
    return list(found.values())


def _retime(candidate):
    """Time one candidate in a fresh brain: the search tables hold nothing of it."""
    name, colour, stones = candidate
    brain = Brain(_limit["command"])
    try:
        answer = brain.ask(board_command(colour, parse_stones(stones)), _limit["s"])
    finally:
        brain.close()
    ms = max(answer.ms, _limit["s"] * 1000) if answer.status == TIMEOUT else answer.ms
    return ms, answer.status, name, colour, stones


def _reference_time(candidate):
    """The reference search's ms on one position as text, or NEVER_FINISHES past the limit."""
    name, colour, stones = candidate
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(format_position(name, colour, parse_stones(stones)) + "\n")
    try:
        done = subprocess.run([_limit["bench"], "hard", f.name, "reference"], capture_output=True,
                              text=True, timeout=_limit["reference_s"])
    except subprocess.TimeoutExpired:
        return NEVER_FINISHES
    finally:
        os.unlink(f.name)
    found = re.search(r"^reference: ([0-9.]+) s,", done.stdout, re.M)
    if done.returncode != 0 or not found:
        raise RuntimeError(f"{_limit['bench']} on {name}: {done.stderr.strip() or done.stdout}")
    return str(max(1, round(float(found.group(1)) * 1000)))


def add_comparable(chosen, reference, ranked, want: int, time_batch, batch: int):
    """Extends the suite until `want` of its positions are ones the reference search finishes:
    the next of `ranked` (slowest first, not yet chosen) whose reference time `time_batch`
    gives as a number, taken `batch` at a time."""
    chosen, reference = list(chosen), list(reference)
    have = sum(1 for ms in reference if ms != NEVER_FINISHES)
    ranked = [r for r in ranked if r not in chosen]
    while have < want and ranked:
        tried, ranked = ranked[:batch], ranked[batch:]
        for record, ms in zip(tried, time_batch(tried)):
            if ms != NEVER_FINISHES and have < want:
                chosen.append(record)
                reference.append(ms)
                have += 1
    return chosen, reference


def select(timed, size: int, per_generator: int, max_timeouts: int):
    timed = sorted(timed, reverse=True)
    chosen = [r for r in timed if r[1] == TIMEOUT][:max_timeouts]
    rest = [r for r in timed if r[1] == OK]
    for generator in sorted({generator_of(r[2]) for r in rest}):
        chosen += [r for r in rest if generator_of(r[2]) == generator][:per_generator]
    for r in rest:
        if len(chosen) >= size:
            break
        if r not in chosen:
            chosen.append(r)
    return sorted(chosen, reverse=True)


def brain_source(command: str) -> str:
    """What the brain was built from: the note in BRAIN.source beside a frozen copy, or the
    checkout's commit when there is none."""
    try:
        with open(command.split()[0] + ".source", encoding="utf-8") as f:
            return f.read().strip()
    except OSError:
        described = subprocess.run(["git", "describe", "--always", "--dirty"],
                                   capture_output=True, text=True).stdout.strip()
        return f"built from {described or 'an unknown commit'}"


def header(args, chosen, counts) -> list[str]:
    source = brain_source(args.brain)
    lines = [
        "# The hard suite: positions where the brain thinks slowest, found by",
        "# tools/hard_positions.py (random-opponent games, crowded random boards, boards of",
        "# twos/threes/fours, self-play, and a hill-climber on the slowest boards).",
        "# One position a line: name<TAB>colour that moves next<TAB>stones as x,y,colour",
        "# with absolute colours 1 and 2 (not the BOARD convention where the brain is 1).",
        "# To hand one to a brain, list its stones in a BOARD block with a stone of the",
        "# colour that does not move last; tools/hard_positions.py time does so:",
        "#   tools/hard_positions.py time --brain build/release/pbrain-quintet bench/hard_suite.txt",
        f"# Made {datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC with",
        f"#   tools/hard_positions.py suite --runs {args.runs} --size {args.size} "
        f"--per-generator {args.per_generator} --timeouts {args.timeouts}"
        + (f" --bench {args.bench} --reference-s {args.reference_s:g} --comparable {args.comparable}"
           if args.bench else ""),
        f"# from the runs in {args.runs}; each candidate was re-timed alone in a fresh brain",
        f"# ({args.brain}, {source}; think limit {args.timeout:g} s)",
        "# on a shared 15-core machine; the ms below are those times.",
        *([f"# The last field: the reference search's ms ({args.bench} hard FILE reference),",
           f"# or - when it did not finish in {args.reference_s:g} s."] if args.bench else []),
        "# Candidates re-timed: " + ", ".join(f"{g} {n}" for g, n in sorted(counts.items())),
        "#",
        f"# {'name':<38} {'ms':>9}  status",
    ]
    lines += [f"# {name:<38} {ms:>9.1f}  {status}" for ms, status, name, _, _ in chosen]
    return lines + ["#"]


def run_suite(args) -> int:
    found = candidates(args.runs, args.per_run, args.timeouts)
    if not found:
        raise ValueError(f"{args.runs}: no positions found")
    _limit.update(command=args.brain, s=args.timeout)
    with multiprocessing.Pool(args.workers) as pool:
        timed = pool.map(_retime, found, chunksize=1)
    counts = {}
    for r in timed:
        counts[generator_of(r[2])] = counts.get(generator_of(r[2]), 0) + 1
    chosen = select(timed, args.size, args.per_generator, args.timeouts)
    reference = [None] * len(chosen)
    if args.bench:
        _limit.update(bench=args.bench, reference_s=args.reference_s)
        with multiprocessing.Pool(args.workers) as pool:
            def time_batch(records):
                return pool.map(_reference_time, [r[2:] for r in records], chunksize=1)
            reference = time_batch(chosen)
            chosen, reference = add_comparable(chosen, reference, sorted(timed, reverse=True),
                                             args.comparable, time_batch, 2 * args.workers)
    lines = header(args, chosen, counts)
    lines += [format_position(name, colour, parse_stones(stones), ms)
              for (_, _, name, colour, stones), ms in zip(chosen, reference)]
    with open(args.out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    for (ms, status, name, _, _), reference_ms in zip(chosen, reference):
        print(f"{name:<40} {ms:>10.1f}  {status:<8} reference {reference_ms or '?'}")
    print(f"{len(chosen)} positions written to {args.out}")
    return 0


def add_suite_command(commands) -> None:
    p = commands.add_parser("suite", help="keep the slowest finds as the hard suite")
    p.add_argument("--runs", default=DEFAULT_OUT, metavar="DIR", help=f"({DEFAULT_OUT})")
    p.add_argument("--out", default="bench/hard_suite.txt", metavar="FILE")
    p.add_argument("--brain", default=DEFAULT_BRAIN, metavar="CMD")
    p.add_argument("--timeout", type=float, default=10.0, metavar="S")
    p.add_argument("--workers", type=int, default=max(1, (os.cpu_count() or 4) - 3))
    p.add_argument("--per-run", type=int, default=40,
                   help="slowest positions of each run to re-time, besides its timeouts (40)")
    p.add_argument("--size", type=int, default=40, help="positions in the suite (40)")
    p.add_argument("--per-generator", type=int, default=4,
                   help="at least this many from each generator (4)")
    p.add_argument("--timeouts", type=int, default=15, help="at most this many timeouts (15)")
    p.add_argument("--bench", metavar="PROGRAM",
                   help="quintet_bench, to time the reference search on each kept position")
    p.add_argument("--reference-s", type=float, default=60.0, metavar="S",
                   help="longest reference search; past it the position is marked - (60)")
    p.add_argument("--comparable", type=int, default=0, metavar="N",
                   help="with --bench: add the next slowest positions that the reference search "
                        "finishes until N of the suite's do (0)")
    p.set_defaults(run=run_suite)
