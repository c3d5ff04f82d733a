"""Running the generators at scale: a pool of worker processes, each with its own brain.

Work goes out in small tasks (a game, or a few boards, or a climbing chain);
each task sends back the time of every think and the positions worth keeping
(its slowest few and every think that did not end in a move).  The parent
tallies them and rewrites the run's files every --save-s seconds, so a run
cut short still leaves its finds; past --minutes no new task starts.
"""

from __future__ import annotations

import multiprocessing
import os
import random
import time
from collections import Counter

import hard_generators as gen
from hard_board import SIZE, board_command, format_stones, parse_stones
from hard_brain import OK, TIMEOUT, Answer, Brain
from hard_tally import Tally, figures, figures_line, read_slow, read_summaries

DEFAULT_BRAIN = "build/gen/pbrain-frozen"
DEFAULT_OUT = "build/gen/hard-runs"
ILLEGAL = "illegal"
KEPT_PER_TASK = 4
BOARDS_PER_TASK = 10

_worker: dict = {}  # this worker process's brain command, limit and long-lived brain


def _init_worker(command: str, limit_s: float) -> None:
    _worker.update(command=command, limit_s=limit_s, brain=None)


def _long_lived_brain() -> Brain:
    if _worker["brain"] is None:
        _worker["brain"] = Brain(_worker["command"])
    return _worker["brain"]


class Notes:
    """The thinks of one task."""

    def __init__(self):
        self.times: list[tuple[float, str]] = []
        self.records: list = []

    def __call__(self, name: str, colour: int, stones, answer: Answer) -> str:
        status = answer.status
        move = answer.move()
        if status == OK and (move is None or not all(0 <= v < SIZE for v in move)
                             or any((x, y) == move for x, y, _ in stones)):
            status = ILLEGAL
        ms = max(answer.ms, _worker["limit_s"] * 1000) if status == TIMEOUT else answer.ms
        self.times.append((ms, status))
        self.records.append((ms, status, name, colour, format_stones(stones)))
        return status

    def result(self):
        failed = [r for r in self.records if r[1] != OK]
        ok = sorted((r for r in self.records if r[1] == OK), reverse=True)[:KEPT_PER_TASK]
        return self.times, failed + ok


def _game_task(task):
    kind, seed, index, deadline = task
    notes = Notes()
    if time.time() < deadline:
        play = gen.random_game if kind == "games" else gen.self_play_game
        play(_worker["command"], seed, index, _worker["limit_s"], notes)
    return notes.result()


def _board_task(task):
    kind, seed, start, stop, deadline = task
    make = gen.crowded_board if kind == "crowded" else gen.shapes_board
    notes = Notes()
    for index in range(start, stop):
        if time.time() >= deadline:
            break
        colour, stones = make(seed, index)
        answer = _long_lived_brain().ask(board_command(colour, stones), _worker["limit_s"])
        notes(f"{kind}-s{seed}-b{index}", colour, stones, answer)
    return notes.result()


def _climb_task(task):
    """One chain: a start board and `steps` mutations; a change is kept when its think
    is slower by more than the margin, which keeps timing noise from steering the climb."""
    seed, chain, colour, stones, steps, margin, deadline = task
    rng = random.Random(f"climb:{seed}:{chain}")
    brain = _long_lived_brain()
    notes = Notes()
    # The search keeps its tables from one think to the next, so no board is timed twice.
    seen = {frozenset(stones)}
    best = brain.ask(board_command(colour, stones), _worker["limit_s"])
    if notes(f"climb-s{seed}-c{chain}-k0", colour, stones, best) != OK:
        return notes.result()
    for step in range(1, steps + 1):
        if time.time() >= deadline:
            break
        candidate = gen.mutate(colour, stones, rng)
        if candidate is None or frozenset(candidate) in seen:
            continue
        seen.add(frozenset(candidate))
        answer = brain.ask(board_command(colour, candidate), _worker["limit_s"])
        status = notes(f"climb-s{seed}-c{chain}-k{step}", colour, candidate, answer)
        if status != OK:
            break
        if answer.ms > best.ms * (1 + margin):
            stones, best = candidate, answer
    return notes.result()


def run_pool(args, name: str, task_fn, tasks, extra: dict) -> int:
    tally = Tally(name, args.keep)
    extra = {"generator": name, "brain": args.brain, "seed": args.seed,
             "limit_s": args.timeout, **extra}
    started = time.time()
    saved = started
    done = 0
    with multiprocessing.Pool(args.workers, initializer=_init_worker,
                              initargs=(args.brain, args.timeout)) as pool:
        for times, records in pool.imap_unordered(task_fn, tasks):
            tally.add(times, records)
            done += 1
            if time.time() - saved >= args.save_s:
                tally.write(args.out, {**extra, "tasks_done": done})
                saved = time.time()
                print(f"[{time.time() - started:7.0f} s] {done} tasks  "
                      f"{figures_line(name, tally.figures())}", flush=True)
    tally.write(args.out, {**extra, "tasks_done": done, "wall_s": time.time() - started})
    print(figures_line(name, tally.figures()))
    return 0


def _deadline(args) -> float:
    return time.time() + args.minutes * 60 if args.minutes else float("inf")


def run_games(args) -> int:
    deadline = _deadline(args)
    tasks = [(args.mode, args.seed, i, deadline) for i in range(args.first, args.first + args.games)]
    return run_pool(args, args.name or args.mode, _game_task, tasks,
                    {"games": args.games, "first": args.first})


def run_boards(args) -> int:
    deadline = _deadline(args)
    end = args.first + args.boards
    tasks = [(args.mode, args.seed, i, min(i + BOARDS_PER_TASK, end), deadline)
             for i in range(args.first, end, BOARDS_PER_TASK)]
    return run_pool(args, args.name or args.mode, _board_task, tasks,
                    {"boards": args.boards, "first": args.first})


def climb_starts(paths: list[str], count: int) -> list[tuple[int, str]]:
    """The `count` slowest boards that ended in a move, from run directories or .slow.tsv
    files; timeouts cannot get slower, so they do not start a climb."""
    records = []
    for path in paths:
        files = [os.path.join(path, e) for e in sorted(os.listdir(path))
                 if e.endswith(".slow.tsv") and not e.startswith("climb")] \
            if os.path.isdir(path) else [path]
        for file in files:
            records += [r for r in read_slow(file) if r[1] == OK]
    records.sort(reverse=True)
    return [(colour, stones) for _, _, _, colour, stones in records[:count]]


def run_climb(args) -> int:
    starts = climb_starts(args.starts, args.start_boards)
    if not starts:
        raise ValueError("no boards to climb from")
    deadline = _deadline(args)
    tasks = []
    for chain in range(args.chains):
        colour, stones = starts[chain % len(starts)]
        tasks.append((args.seed, chain, colour, parse_stones(stones), args.steps,
                      args.margin, deadline))
    return run_pool(args, args.name or "climb", _climb_task, tasks,
                    {"chains": args.chains, "steps": args.steps, "margin": args.margin,
                     "starts": args.starts})


def run_summary(args) -> int:
    """The figures of each run, counted again from its .times file where there is one."""
    for name, summary in read_summaries(args.runs).items():
        path = os.path.join(args.runs, name + ".times")
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                summary = figures([float(line) for line in f], Counter(summary["statuses"]))
        print(figures_line(name, summary))
    return 0


def _common(p, default_count: int | None = None, count_name: str | None = None) -> None:
    p.add_argument("--brain", default=DEFAULT_BRAIN, metavar="CMD",
                   help=f"brain command, split like a shell line ({DEFAULT_BRAIN})")
    p.add_argument("--seed", type=int, default=1, help="seed (1)")
    p.add_argument("--workers", type=int, default=max(1, (os.cpu_count() or 4) - 3),
                   help="worker processes, each with its own brain (cores - 3)")
    p.add_argument("--out", default=DEFAULT_OUT, metavar="DIR",
                   help=f"where the run's files go ({DEFAULT_OUT})")
    p.add_argument("--name", help="the run's name in DIR (the generator's)")
    p.add_argument("--timeout", type=float, default=10.0, metavar="S",
                   help="longest think; the brain is killed and the board kept as "
                        "'timeout' (10)")
    p.add_argument("--minutes", type=float, default=0,
                   help="start no new task after this many minutes; 0 = no limit")
    p.add_argument("--keep", type=int, default=400,
                   help="slowest positions kept besides the failures (400)")
    p.add_argument("--save-s", type=float, default=60, help="seconds between saves (60)")
    if count_name:
        p.add_argument(f"--{count_name}", type=int, default=default_count,
                       help=f"how many ({default_count})")
        p.add_argument("--first", type=int, default=0, help="index of the first one (0)")


def add_run_commands(commands) -> None:
    for mode, count_name, count, fn, text in (
            ("games", "games", 20000, run_games, "games against a random near-stone opponent"),
            ("selfplay", "games", 500, run_games, "the brain against itself"),
            ("crowded", "boards", 5000, run_boards, "random crowded boards"),
            ("shapes", "boards", 5000, run_boards, "boards of twos, threes and fours")):
        p = commands.add_parser(mode, help=text)
        _common(p, count, count_name)
        p.set_defaults(run=fn)
    p = commands.add_parser("climb", help="hill-climb from the slowest boards found")
    _common(p)
    p.add_argument("--from", dest="starts", nargs="+", default=[DEFAULT_OUT],
                   metavar="PATH", help="run directories or .slow.tsv files to start from")
    p.add_argument("--start-boards", type=int, default=24,
                   help="how many of the slowest boards start chains (24)")
    p.add_argument("--chains", type=int, default=48, help="climbing chains (48)")
    p.add_argument("--steps", type=int, default=300, help="mutations per chain (300)")
    p.add_argument("--margin", type=float, default=0.03,
                   help="how much slower a change must be to be kept (0.03)")
    p.set_defaults(run=run_climb)
    p = commands.add_parser("summary", help="print the figures of the runs in a directory")
    p.add_argument("--runs", default=DEFAULT_OUT, metavar="DIR")
    p.set_defaults(run=run_summary)
