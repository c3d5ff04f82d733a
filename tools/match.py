#!/usr/bin/env python3
"""Play freestyle gomoku games between two brains and report the results.

The driver acts as the game manager: it starts each brain as a child process
and talks to it over its stdin/stdout with the usual manager commands
(START, INFO, BEGIN, TURN, BOARD, ABOUT, END) on a 20x20 board, where five or
more stones in a row win.

Examples:
  python3 tools/match.py \\
      --engine1 build/release/pbrain-quintet --engine2 random-near \\
      --games 200 --workers 4 --quiet
  python3 tools/match.py \\
      --engine1 build/release/pbrain-quintet \\
      --engine2 "/usr/lib/wine/wine64 build/mingw64/pbrain-quintet64.exe" \\
      --games 4 --openings random --opening-stones 4 --seed 7 --show-board
  (Debian 12's wine64 package puts its loader in /usr/lib/wine, not on the PATH.)

Each engine command is split like a shell command line (no shell is run).
The command "random-near" is a player built into the driver instead: it
plays a random empty cell within distance 2 (in x and in y) of a stone, the
centre on an empty board, drawn by a generator seeded from --seed and the
game number, so the same arguments give the same games.  It is judged like
any brain, and has no memory figure.

Games
  Game i (counting from 0) is started by engine1 when i is even and by
  engine2 when i is odd: "started" means asked for the first move of the
  game.  Without an opening the starter gets BEGIN and the other engine gets
  TURN.  With an opening, the stones are laid so that the starter is the side
  to move (the last opening stone is the other engine's), and each engine
  receives the whole position as a BOARD block the first time it must move,
  then TURN with the opponent's last move.  Games 2k and 2k+1 use the same
  opening, so each opening is played once from either side.

  --openings random  makes opening k from --seed and k: --opening-stones
                     stones of alternating colours on x,y in 5..14, never a
                     five.  Same arguments, same openings.
  --openings FILE    reads one opening per line, "x,y x,y ..." in move order;
                     blank lines and text after '#' are ignored.  Opening k
                     is line k modulo the number of lines.

A game ends with:
  five        the mover made five or more in a row and wins
  full board  draw
  illegal     the reply is not "x,y", off the board, on an occupied cell, or
              an engine printed a line nobody asked for; that engine loses
  error       the reply starts with ERROR; that engine loses
  crash       the engine closed its output or exited; it loses
  timeout     no reply within --turn-ms (+ --grace-ms) wall clock, measured
              from sending the command to reading the reply; the engine is
              killed and loses
  match-time  the engine's total thinking time in this game went over
              --match-ms (+ --grace-ms); it is killed and loses
  start       no OK to START (or no reply to ABOUT) within --start-ms
Lines starting with MESSAGE or DEBUG are shown with --verbose and otherwise
skipped; they are not replies.  Trailing CR LF is accepted.

After every game each engine gets END and has --end-ms to exit; one that
does not is killed.  The exit status is shown per game (engine1/engine2; "-"
for a process kept for the next game with --reuse, "killed" for one stopped
by the driver).  An exit status other than 0 after END counts as a fault.

Output
  A table with one row per game (number, starter, result, reason, engine
  moves, slowest move in ms, exit status) and totals: wins, draws and losses
  by reason per engine, the count of each kind of fault, games and moves
  and games per second, the slowest, 99.9th and 99th percentile and median
  move time, and each engine's peak memory (VmHWM read from /proc after
  each move; "n/a" where it cannot be read, e.g. under wine or for the
  built-in player).  --quiet prints the totals and what went wrong in games
  with a fault.  --show-board draws each final board (X = engine1,
  O = engine2, x across, y down, the winning five in parentheses) with its
  move list.  --show-game draws it with each move's think time and each
  engine's time per move, and prints nothing else.  --moves-out FILE writes
  one line per game: every stone in order, then "# result"; runs that
  played the same games give the same file.
  --record-stream FILE writes every byte sent to engine1, in order (gzip-
  compressed when FILE ends in .gz): with --reuse, the input of one brain
  process over the whole run, which the brain's stream bench replays.

Workers
  --workers N plays the games in N worker processes, each with its own pair
  of engines: worker w plays the w-th of N consecutive blocks of games.
  Results are shown in game order, so the output (apart from the times and
  the memory figures) does not depend on N; with --reuse it does, since a
  process then carries its history from game to game within its block.  A
  fault is also reported on stderr as soon as its game ends.

Exit status: 0 when no game had an illegal move, ERROR reply, crash, timeout,
start failure or bad exit; 1 otherwise (0 anyway with --allow-losses);
2 for bad arguments or an engine command that cannot be run.
"""

from __future__ import annotations

import argparse
import gzip
import math
import multiprocessing
import os
import queue
import random
import re
import shlex
import statistics
import subprocess
import sys
import threading
import time
from dataclasses import dataclass, field

SIZE = 20
EMPTY = 0
DIRECTIONS = ((1, 0), (0, 1), (1, 1), (1, -1))
OPENING_LOW, OPENING_HIGH = 5, 14
MARKS = {EMPTY: ".", 1: "X", 2: "O"}
NAMES = ("engine1", "engine2")

# Reasons a game can end.  The ones in FAULTS are the loser's fault.
FIVE, FULL = "five", "full board"
ILLEGAL, ERROR, CRASH, TIMEOUT, MATCH_TIME, START = (
    "illegal", "error", "crash", "timeout", "match-time", "start")
FAULTS = (ILLEGAL, ERROR, CRASH, TIMEOUT, MATCH_TIME, START)

MOVE_RE = re.compile(r"^\s*(-?\d+)\s*,\s*(-?\d+)\s*$")


# --------------------------------------------------------------------------
# Board and judge


class Board:
    """A square board; cells hold EMPTY, 1 (engine1) or 2 (engine2)."""

    def __init__(self, size: int = SIZE):
        self.size = size
        self.cells = [[EMPTY] * size for _ in range(size)]  # cells[y][x]
        self.stones = 0

    def inside(self, x: int, y: int) -> bool:
        return 0 <= x < self.size and 0 <= y < self.size

    def get(self, x: int, y: int) -> int:
        return self.cells[y][x]

    def place(self, x: int, y: int, colour: int) -> None:
        assert self.cells[y][x] == EMPTY
        self.cells[y][x] = colour
        self.stones += 1

    def remove(self, x: int, y: int) -> None:
        assert self.cells[y][x] != EMPTY
        self.cells[y][x] = EMPTY
        self.stones -= 1

    def is_full(self) -> bool:
        return self.stones == self.size * self.size

    def line_length(self, x: int, y: int) -> int:
        """Longest unbroken line of the stone at (x, y) through (x, y)."""
        colour = self.get(x, y)
        if colour == EMPTY:
            return 0
        best = 0
        for dx, dy in DIRECTIONS:
            length = 1
            for sign in (1, -1):
                cx, cy = x + sign * dx, y + sign * dy
                while self.inside(cx, cy) and self.get(cx, cy) == colour:
                    length += 1
                    cx, cy = cx + sign * dx, cy + sign * dy
            best = max(best, length)
        return best

    def five_through(self, x: int, y: int) -> list[tuple[int, int]]:
        """The cells of a line of five or more through the stone at (x, y); [] if none."""
        colour = self.get(x, y)
        if colour == EMPTY:
            return []
        for dx, dy in DIRECTIONS:
            line = [(x, y)]
            for sign in (1, -1):
                cx, cy = x + sign * dx, y + sign * dy
                while self.inside(cx, cy) and self.get(cx, cy) == colour:
                    line.append((cx, cy))
                    cx, cy = cx + sign * dx, cy + sign * dy
            if len(line) >= 5:
                return sorted(line)
        return []

    def is_five(self, x: int, y: int) -> bool:
        """True when the stone at (x, y) is part of five or more in a row."""
        return self.line_length(x, y) >= 5

    def would_be_five(self, x: int, y: int, colour: int) -> bool:
        self.place(x, y, colour)
        try:
            return self.is_five(x, y)
        finally:
            self.remove(x, y)


def parse_move(text: str) -> tuple[int, int] | None:
    m = MOVE_RE.match(text)
    return (int(m.group(1)), int(m.group(2))) if m else None


# --------------------------------------------------------------------------
# Openings


def random_opening(seed: int, index: int, stones: int) -> list[tuple[int, int]]:
    """Opening number `index` for `seed`: alternating stones in the centre."""
    rng = random.Random(f"opening:{seed}:{index}")
    board = Board()
    area = [(x, y) for y in range(OPENING_LOW, OPENING_HIGH + 1)
            for x in range(OPENING_LOW, OPENING_HIGH + 1)]
    moves = []
    for i in range(stones):
        colour = 1 + i % 2
        free = [(x, y) for x, y in area
                if board.get(x, y) == EMPTY and not board.would_be_five(x, y, colour)]
        if not free:
            raise ValueError(f"cannot place {stones} opening stones in the centre")
        x, y = rng.choice(free)
        board.place(x, y, colour)
        moves.append((x, y))
    return moves


def check_opening(moves: list[tuple[int, int]]) -> str | None:
    """Why `moves` is not a usable opening, or None when it is."""
    board = Board()
    for i, (x, y) in enumerate(moves):
        if not board.inside(x, y):
            return f"stone {i + 1} ({x},{y}) is off the board"
        if board.get(x, y) != EMPTY:
            return f"stone {i + 1} ({x},{y}) is on an occupied cell"
        board.place(x, y, 1 + i % 2)
        if board.is_five(x, y):
            return f"stone {i + 1} ({x},{y}) makes five"
    if board.is_full():
        return "the opening fills the board"
    return None


def parse_opening_line(line: str) -> list[tuple[int, int]] | None:
    """Moves on one line of an openings file; None for a blank line."""
    text = line.split("#", 1)[0].strip()
    if not text:
        return None
    moves = []
    for token in text.split():
        move = parse_move(token)
        if move is None:
            raise ValueError(f"bad move {token!r}")
        moves.append(move)
    return moves


def load_openings(path: str) -> list[list[tuple[int, int]]]:
    openings = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            try:
                moves = parse_opening_line(line)
            except ValueError as e:
                raise ValueError(f"{path}:{number}: {e}") from None
            if moves is None:
                continue
            problem = check_opening(moves)
            if problem:
                raise ValueError(f"{path}:{number}: {problem}")
            openings.append(moves)
    if not openings:
        raise ValueError(f"{path}: no openings")
    return openings


# --------------------------------------------------------------------------
# Engine processes


class Engine:
    """One brain: its command line and, while running, its process."""

    def __init__(self, index: int, command: str, log=None, show_stderr=False, record=None):
        self.index = index
        self.name = NAMES[index]
        self.command = command
        self.record = record  # a binary file that gets every byte sent, or None
        self.argv = shlex.split(command)
        if not self.argv:
            raise ValueError(f"empty command for {self.name}")
        self.log = log
        self.show_stderr = show_stderr
        self.proc: subprocess.Popen | None = None
        self.lines: queue.Queue = queue.Queue()
        self.eof = False
        self.about: str | None = None
        self.peak_kb: int | None = None
        # Under wine the process we see is wine itself, not the brain.
        self.memory_readable = (os.path.exists("/proc/self/status") and not any(
            os.path.basename(word).lower().startswith("wine") for word in self.argv))

    # -- process life

    def new_game(self, number: int) -> None:
        """A brain process learns of a new game from START alone."""

    def running(self) -> bool:
        return self.proc is not None

    def spawn(self) -> None:
        self.proc = subprocess.Popen(
            self.argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=None if self.show_stderr else subprocess.DEVNULL)
        self.lines = queue.Queue()
        self.eof = False
        self.about = None
        self.sample_memory()
        threading.Thread(target=self._read_output, args=(self.proc.stdout, self.lines),
                         daemon=True).start()

    @staticmethod
    def _read_output(stream, lines: queue.Queue) -> None:
        try:
            for raw in iter(stream.readline, b""):
                lines.put(raw.decode("utf-8", "replace").rstrip("\r\n"))
        except (OSError, ValueError):
            pass
        finally:
            lines.put(None)

    def kill(self) -> str:
        """Stop the process at once; returns its exit description."""
        if self.proc is None:
            return "-"
        if self.proc.poll() is None:
            try:
                self.proc.kill()
            except OSError:
                pass
        self._wait(5.0)
        self._close()
        return "killed"

    def send_end(self) -> None:
        self.sample_memory()
        self.send("END")
        try:
            self.proc.stdin.close()
        except OSError:
            pass

    def wait_end(self, grace_s: float) -> tuple[str, bool]:
        """Wait for the exit after END: (description, exited cleanly)."""
        code = self._wait(grace_s)
        if code is None:
            self.kill()
            return "hung after END", False
        self._close()
        return describe_exit(code), code == 0

    def reap(self, grace_s: float = 1.0) -> str:
        """Wait for a process that closed its output; its exit description."""
        code = self._wait(grace_s)
        if code is None:
            return self.kill()
        self._close()
        return describe_exit(code)

    def _wait(self, timeout: float) -> int | None:
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def _close(self) -> None:
        for stream in (self.proc.stdin, self.proc.stdout):
            try:
                stream.close()
            except OSError:
                pass
        self.proc = None

    # -- talking

    def send(self, *lines: str) -> bool:
        if self.log:
            for line in lines:
                self.log(f"{self.name} < {line}")
        data = "".join(line + "\n" for line in lines).encode()
        if self.record:
            self.record.write(data)
        try:
            self.proc.stdin.write(data)
            self.proc.stdin.flush()
            return True
        except (OSError, ValueError):
            return False

    def _note(self, line: str) -> bool:
        """Log a line; True when it is information rather than a reply."""
        if self.log:
            self.log(f"{self.name} > {line}")
        return line.lstrip().upper().startswith(("MESSAGE", "DEBUG"))

    def read(self, deadline: float) -> tuple[str, str | None]:
        """Next reply line: ("line", text), ("eof", None) or ("timeout", None)."""
        while not self.eof:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.perf_counter()))
            except queue.Empty:
                return "timeout", None
            if line is None:
                self.eof = True
            elif not self._note(line):
                return "line", line.strip()
        return "eof", None

    def unasked(self) -> list[str]:
        """Reply lines that arrived without a command asking for them."""
        found = []
        while not self.eof:
            try:
                line = self.lines.get_nowait()
            except queue.Empty:
                break
            if line is None:
                self.eof = True
            elif not self._note(line):
                found.append(line.strip())
        return found

    def sample_memory(self) -> None:
        if not self.memory_readable or self.proc is None:
            return
        try:
            with open(f"/proc/{self.proc.pid}/status", encoding="ascii",
                      errors="replace") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        kb = int(line.split()[1])
                        self.peak_kb = max(self.peak_kb or 0, kb)
                        return
        except (OSError, ValueError, IndexError):
            pass


def describe_exit(code: int) -> str:
    return f"signal {-code}" if code < 0 else str(code)


RANDOM_NEAR = "random-near"
NEAR = 2  # how far (in x and in y) from a stone the built-in player may play


class RandomNear:
    """The built-in player: a random empty cell near the stones.

    It answers the same commands as a brain process, in the driver's own
    process, so the driver plays and judges it exactly as any engine."""

    def __init__(self, index: int, seed: int):
        self.index = index
        self.name = NAMES[index]
        self.command = RANDOM_NEAR
        self.seed = seed
        self.about: str | None = None
        self.peak_kb: int | None = None
        self.eof = False
        self.alive = False
        self.replies: list[str] = []
        self.rng = random.Random()
        self.board = Board()
        self.near: set[tuple[int, int]] = set()  # empty cells within NEAR of a stone

    def new_game(self, number: int) -> None:
        self.rng = random.Random(f"{RANDOM_NEAR}:{self.seed}:{number}")

    def running(self) -> bool:
        return self.alive

    def spawn(self) -> None:
        self.alive, self.eof, self.about, self.replies = True, False, None, []

    def kill(self) -> str:
        if not self.alive:
            return "-"
        self.alive = False
        return "killed"

    def send_end(self) -> None:
        self.send("END")

    def wait_end(self, grace_s: float) -> tuple[str, bool]:
        self.alive = False
        return "0", True

    def reap(self, grace_s: float = 1.0) -> str:
        self.alive = False
        return "0"

    def sample_memory(self) -> None:
        pass

    def send(self, *lines: str) -> bool:
        words = [line.split() for line in lines]
        command = words[0][0].upper() if words and words[0] else ""
        if command == "ABOUT":
            self.replies.append(f'name="{RANDOM_NEAR}", version="1"')
        elif command == "START":
            self.board, self.near = Board(), set()
            self.replies.append("OK")
        elif command == "BEGIN":
            self.replies.append(self._move())
        elif command == "TURN":
            x, y = parse_move(words[0][1])
            self._place(x, y, 2)
            self.replies.append(self._move())
        elif command == "BOARD":
            for line in lines[1:-1]:
                x, y, colour = (int(v) for v in line.split(","))
                self._place(x, y, colour)
            self.replies.append(self._move())
        elif command == "END":
            self.eof = True
        return True

    def _place(self, x: int, y: int, colour: int) -> None:
        self.board.place(x, y, colour)
        self.near.discard((x, y))
        for cy in range(max(0, y - NEAR), min(SIZE, y + NEAR + 1)):
            for cx in range(max(0, x - NEAR), min(SIZE, x + NEAR + 1)):
                if self.board.get(cx, cy) == EMPTY:
                    self.near.add((cx, cy))

    def _move(self) -> str:
        if self.near:
            x, y = self.rng.choice(sorted(self.near))
        else:
            x = y = SIZE // 2
        self._place(x, y, 1)
        return f"{x},{y}"

    def read(self, deadline: float) -> tuple[str, str | None]:
        if self.replies:
            return "line", self.replies.pop(0)
        return ("eof", None) if self.eof else ("timeout", None)

    def unasked(self) -> list[str]:
        found, self.replies = self.replies, []
        return found


def make_engine(index: int, command: str, seed: int, log=None, show_stderr=False, record=None):
    if command.strip() == RANDOM_NEAR:
        return RandomNear(index, seed)
    return Engine(index, command, log, show_stderr, record)


# --------------------------------------------------------------------------
# Games


@dataclass
class Settings:
    turn_ms: int = 5000
    match_ms: int = 180000
    memory: int = 83886080
    grace_ms: int = 0
    start_ms: int = 15000
    end_ms: int = 2000
    reuse: bool = False


@dataclass
class Game:
    number: int                       # counting from 1
    starter: int                      # 0 = engine1, 1 = engine2
    opening: list[tuple[int, int]]
    stones: list[tuple[int, int, int]] = field(default_factory=list)  # x, y, engine
    winner: int | None = None         # None: draw, or nobody (both failed)
    reason: str = ""
    detail: str = ""
    times: list[tuple[int, float]] = field(default_factory=list)      # engine, ms
    exits: list[str] = field(default_factory=lambda: ["-", "-"])
    bad_exit: list[bool] = field(default_factory=lambda: [False, False])

    @property
    def loser(self) -> int | None:
        return None if self.winner is None else 1 - self.winner

    @property
    def result(self) -> str:
        if self.winner is not None:
            return f"win {NAMES[self.winner]}"
        return "draw" if self.reason == FULL else "no result"

    @property
    def faulty(self) -> list[int]:
        """Engines that broke the rules or the protocol in this game."""
        engines = [i for i in (0, 1) if self.bad_exit[i]]
        if self.reason in FAULTS:
            engines += [self.loser] if self.loser is not None else [0, 1]
        return sorted(set(engines))

    @property
    def slowest(self) -> float | None:
        return max((ms for _, ms in self.times), default=None)


def start_engine(engine: Engine, settings: Settings) -> str | None:
    """Make sure the (spawned) engine has started a game; else why not."""
    if engine.about is None:
        reply, problem = ask(engine, settings.start_ms, "ABOUT")
        if problem:
            return f"{problem} to ABOUT"
        engine.about = reply
    stray = engine.unasked()
    if stray:
        return f"unexpected output {stray[0]!r} before START"
    reply, problem = ask(engine, settings.start_ms, f"START {SIZE}")
    if problem:
        return f"{problem} to START"
    if reply != "OK":
        return f"replied {reply!r} to START"
    engine.send(f"INFO timeout_turn {settings.turn_ms}",
                f"INFO timeout_match {settings.match_ms}",
                f"INFO max_memory {settings.memory}")
    return None


def ask(engine: Engine, limit_ms: int, command: str) -> tuple[str | None, str | None]:
    """Send one command and read one reply line: (reply, problem)."""
    engine.send(command)
    kind, line = engine.read(time.perf_counter() + limit_ms / 1000)
    if kind == "timeout":
        return None, f"no reply within {limit_ms} ms"
    if kind == "eof":
        return None, "output closed"
    return line, None


def play_game(number: int, engines: list[Engine], starter: int,
              opening: list[tuple[int, int]], settings: Settings, last: bool) -> Game:
    game = Game(number=number, starter=starter, opening=list(opening))
    killed = [False, False]
    crashed = [False, False]

    def end(winner, reason, detail=""):
        game.winner, game.reason, game.detail = winner, reason, detail

    # Start both engines; one that cannot start loses.
    for engine in engines:
        engine.new_game(number)
        if not engine.running():
            try:
                engine.spawn()
            except OSError as e:
                raise SystemExit(f"match.py: cannot run {engine.name} "
                                 f"{engine.command!r}: {e}") from None
    failed = []
    for engine in engines:
        problem = start_engine(engine, settings)
        if problem:
            failed.append((engine.index, problem))
    if failed:
        detail = "; ".join(f"{NAMES[i]}: {p}" for i, p in failed)
        end(None if len(failed) == 2 else 1 - failed[0][0], START, detail)
        for i, _ in failed:
            game.exits[i] = engines[i].kill()
            killed[i] = True
    else:
        run_moves(game, engines, settings, killed, crashed, end)

    # Stop (or keep) the processes.
    ending = []
    for i, engine in enumerate(engines):
        if killed[i] or not engine.running():
            continue
        if crashed[i]:
            game.exits[i] = engine.reap()
        elif settings.reuse and not last and i not in game.faulty:
            engine.sample_memory()
            game.exits[i] = "-"
        else:
            engine.send_end()
            ending.append(i)
    for i in ending:
        game.exits[i], clean = engines[i].wait_end(settings.end_ms / 1000)
        game.bad_exit[i] = not clean
    return game


def run_moves(game: Game, engines: list[Engine], settings: Settings,
              killed: list[bool], crashed: list[bool], end) -> None:
    board = Board()
    k = len(game.opening)
    for j, (x, y) in enumerate(game.opening):
        # The last opening stone belongs to the engine that does not start.
        owner = game.starter if (k - j) % 2 == 0 else 1 - game.starter
        board.place(x, y, owner + 1)
        game.stones.append((x, y, owner))
    told = [False, False]
    spent = [0.0, 0.0]
    mover = game.starter
    while True:
        engine = engines[mover]
        other = 1 - mover
        stray = engine.unasked()
        if stray:
            return end(other, ILLEGAL, f"{engine.name} printed {stray[0]!r} unasked")
        if engine.eof:
            crashed[mover] = True
            return end(other, CRASH, f"{engine.name} closed its output")

        if told[mover]:
            lx, ly, _ = game.stones[-1]
            command = [f"TURN {lx},{ly}"]
        elif not game.stones:
            command = ["BEGIN"]
        elif k == 0:
            lx, ly, _ = game.stones[-1]
            command = [f"TURN {lx},{ly}"]
        else:
            command = (["BOARD"]
                       + [f"{x},{y},{1 if who == mover else 2}" for x, y, who in game.stones]
                       + ["DONE"])
        told[mover] = True

        turn_left = settings.turn_ms
        match_left = settings.match_ms - spent[mover] if settings.match_ms > 0 else math.inf
        budget = min(turn_left, match_left) + settings.grace_ms
        started = time.perf_counter()
        engine.send(*command)
        kind, reply = engine.read(started + budget / 1000)
        elapsed = (time.perf_counter() - started) * 1000
        engine.sample_memory()

        if kind == "eof":
            crashed[mover] = True
            return end(other, CRASH, f"{engine.name} closed its output")
        if kind == "timeout" or elapsed > budget:
            game.exits[mover] = engine.kill()
            killed[mover] = True
            reason = TIMEOUT if turn_left <= match_left else MATCH_TIME
            return end(other, reason, f"{engine.name} gave no move within {budget:.0f} ms")
        game.times.append((mover, elapsed))
        spent[mover] += elapsed

        if reply.upper().startswith("ERROR"):
            return end(other, ERROR, f"{engine.name} replied {reply!r}")
        move = parse_move(reply)
        if move is None:
            return end(other, ILLEGAL, f"{engine.name} replied {reply!r}")
        x, y = move
        if not board.inside(x, y):
            return end(other, ILLEGAL, f"{engine.name} played {x},{y} off the board")
        if board.get(x, y) != EMPTY:
            return end(other, ILLEGAL, f"{engine.name} played {x},{y} on an occupied cell")
        board.place(x, y, mover + 1)
        game.stones.append((x, y, mover))
        if board.is_five(x, y):
            return end(mover, FIVE)
        if board.is_full():
            return end(None, FULL)
        mover = other


def run_match(engines: list, games: int, openings, settings: Settings,
              on_game=None, first: int = 0) -> list[Game]:
    """Play games first .. first + games - 1 (counting from 0); `openings(k)`
    gives opening k."""
    results = []
    try:
        for i in range(first, first + games):
            game = play_game(i + 1, engines, i % 2, openings(i // 2), settings,
                             last=(i == first + games - 1))
            results.append(game)
            if on_game:
                on_game(game)
    finally:
        for engine in engines:
            if engine.running():
                engine.kill()
    return results


@dataclass
class Pool:
    """What the engines of all workers add up to, for the totals."""
    names: list[str]
    commands: list[str]
    about: list[str | None]
    peak_kb: list[int | None]
    builtin: list[bool]

    @staticmethod
    def of(engines: list) -> "Pool":
        return Pool([e.name for e in engines], [e.command for e in engines],
                    [e.about for e in engines], [e.peak_kb for e in engines],
                    [isinstance(e, RandomNear) for e in engines])

    def merge(self, other: "Pool") -> None:
        for i in range(len(self.names)):
            self.about[i] = self.about[i] or other.about[i]
            if other.peak_kb[i] is not None:
                self.peak_kb[i] = max(self.peak_kb[i] or 0, other.peak_kb[i])


def blocks(games: int, workers: int) -> list[tuple[int, int]]:
    """(first game, number of games) of each worker's block."""
    bounds = [games * w // workers for w in range(workers + 1)]
    return [(bounds[w], bounds[w + 1] - bounds[w]) for w in range(workers)
            if bounds[w + 1] > bounds[w]]


def _worker(make_engines, first: int, games: int, openings, settings: Settings,
            out) -> None:
    try:
        engines = make_engines()
        run_match(engines, games, openings, settings,
                  lambda game: out.put(("game", game)), first)
        out.put(("done", Pool.of(engines)))
    except SystemExit as e:
        out.put(("fail", str(e)))
    except KeyboardInterrupt:
        out.put(("fail", "match.py: interrupted"))
    except Exception as e:  # noqa: BLE001 - the parent must hear of it, not wait
        out.put(("fail", f"match.py: worker failed: {e!r}"))


def run_parallel(make_engines, games: int, openings, settings: Settings, workers: int,
                 on_game=None, on_fault=None) -> tuple[list[Game], Pool]:
    """Play the games in worker processes; results come back in game order.
    on_fault(game) hears of a faulty game as soon as it ends."""
    if workers == 1:
        def report(game: Game) -> None:
            if game.faulty and on_fault:
                on_fault(game)
            if on_game:
                on_game(game)
        engines = make_engines()
        results = run_match(engines, games, openings, settings, report)
        return results, Pool.of(engines)
    context = multiprocessing.get_context("fork")
    out = context.Queue()
    procs = [context.Process(target=_worker, daemon=True,
                             args=(make_engines, first, count, openings, settings, out))
             for first, count in blocks(games, workers)]
    for proc in procs:
        proc.start()
    waiting: dict[int, Game] = {}
    results: list[Game] = []
    pool = None
    finished = 0
    try:
        while finished < len(procs):
            try:
                kind, value = out.get(timeout=1.0)
            except queue.Empty:
                if any(p.exitcode not in (None, 0) for p in procs):
                    raise SystemExit("match.py: a worker died") from None
                continue
            if kind == "fail":
                raise SystemExit(value)
            if kind == "done":
                finished += 1
                if pool is None:
                    pool = value
                else:
                    pool.merge(value)
                continue
            if value.faulty and on_fault:
                on_fault(value)
            waiting[value.number] = value
            while len(results) + 1 in waiting:
                game = waiting.pop(len(results) + 1)
                results.append(game)
                if on_game:
                    on_game(game)
    finally:
        for proc in procs:
            if proc.is_alive():
                proc.terminate()
            proc.join()
    return results, pool


# --------------------------------------------------------------------------
# Reports


def percentile(values: list[float], p: float) -> float:
    """Nearest-rank percentile of a non-empty list."""
    ordered = sorted(values)
    # Rounded first, since 99.9 / 100 * 1000 is a little over 999 in floating point.
    rank = math.ceil(round(p * len(ordered) / 100, 9))
    return ordered[max(0, rank - 1)]


def fmt_ms(ms: float | None) -> str:
    return "-" if ms is None else f"{ms:.1f}"


def board_picture(game: Game, times: bool = False) -> str:
    """The final board, the winning five in ( ), the last stone in [ ], and the moves; with
    `times`, each move's think time too."""
    board = Board()
    for x, y, who in game.stones:
        board.place(x, y, who + 1)
    last = game.stones[-1][:2] if game.stones else None
    five = set(board.five_through(*last)) if last and game.reason == FIVE else set()
    lines = [f"game {game.number}: x across, y down; X = engine1, O = engine2, "
             f"[ ] = last stone" + (", ( ) = the winning five" if five else ""),
             "    " + "".join(f"{x:>3}" for x in range(SIZE))]
    for y in range(SIZE):
        row = ""
        for x in range(SIZE):
            mark = MARKS[board.get(x, y)]
            if (x, y) == last:
                row += f"[{mark}]"
            elif (x, y) in five:
                row += f"({mark})"
            else:
                row += f" {mark} "
        lines.append(f"{y:>4} {row}".rstrip())
    k = len(game.opening)
    if k:
        lines.append("opening: " + " ".join(
            f"{MARKS[who + 1]} {x},{y}" for x, y, who in game.stones[:k]))
    # game.times holds one entry per move played after the opening, in order.
    played = [f"{n}.{MARKS[who + 1]} {x},{y}"
              + (f" {game.times[n - 1][1]:.1f} ms" if times and n <= len(game.times) else "")
              for n, (x, y, who) in enumerate(game.stones[k:], 1)]
    per_line = 5 if times else 10
    if times:
        played = [f"{entry:<19}" for entry in played]
    lines.append("moves" + (" and think times" if times else "") + ":"
                 + ("" if played else " none"))
    for start in range(0, len(played), per_line):
        lines.append(("  " + "  ".join(played[start:start + per_line])).rstrip())
    lines.append(f"result: {game.result} ({game.reason})"
                 + (f": {game.detail}" if game.detail else ""))
    if five:
        lines.append("five: " + " ".join(f"{x},{y}" for x, y in sorted(five)))
    return "\n".join(lines)


def game_times(game: Game) -> str:
    """Each engine's moves of one game, with their median and slowest think time."""
    parts = []
    for i, name in enumerate(NAMES):
        mine = [ms for who, ms in game.times if who == i]
        if mine:
            parts.append(f"{name} {len(mine)} moves, median {statistics.median(mine):.1f} ms, "
                         f"slowest {max(mine):.1f} ms")
    return "time per move: " + ("; ".join(parts) if parts else "no move")


def moves_line(game: Game) -> str:
    moves = " ".join(f"{x},{y}" for x, y, _ in game.stones)
    return f"{moves}  # game {game.number}: {game.result} ({game.reason})"


def game_row(game: Game) -> str:
    return (f"{game.number:>5}  {NAMES[game.starter]:<8} {game.result:<12} "
            f"{game.reason:<11} {len(game.stones) - len(game.opening):>6} "
            f"{fmt_ms(game.slowest):>11}  {game.exits[0]}/{game.exits[1]}")


def game_table(results: list[Game]) -> str:
    lines = ["game   started  result       reason       moves  slowest ms  exit",
             *map(game_row, results)]
    notes = [f"  game {g.number}: {g.detail}" for g in results if g.detail]
    if notes:
        lines += ["notes:", *notes]
    return "\n".join(lines)


def fault_counts(results: list[Game]) -> str:
    """How many games ended in each kind of fault, and how many bad exits."""
    counts = [sum(1 for g in results if g.reason == reason) for reason in FAULTS]
    bad_exits = sum(sum(g.bad_exit) for g in results)
    return ("faults: " + ", ".join(f"{reason} {n}" for reason, n in zip(FAULTS, counts))
            + f", bad exit {bad_exits}")


def time_figures(times: list[float]) -> str:
    return (f"slowest {max(times):.1f}, 99.9th percentile {percentile(times, 99.9):.1f}, "
            f"99th percentile {percentile(times, 99):.1f}, "
            f"median {statistics.median(times):.1f} ms")


def totals(results: list[Game], pool: Pool, settings: Settings,
           seconds: float | None = None) -> str:
    lines = []
    draws = sum(1 for g in results if g.winner is None and g.reason == FULL)
    for i, name in enumerate(pool.names):
        wins = sum(1 for g in results if g.winner == i)
        losses: dict[str, int] = {}
        for g in results:
            if g.loser == i or (g.winner is None and g.reason in FAULTS):
                losses[g.reason] = losses.get(g.reason, 0) + 1
        lost = sum(losses.values())
        by_reason = ", ".join(f"{r} {n}" for r, n in sorted(losses.items()))
        bad_exits = sum(1 for g in results if g.bad_exit[i])
        lines.append(f"{name}: {wins} won, {draws} drawn, {lost} lost"
                     + (f" ({by_reason})" if by_reason else "")
                     + (f", {bad_exits} bad exit(s)" if bad_exits else ""))
    lines.append(fault_counts(results))
    rate = (f", {seconds:.1f} s, {len(results) / seconds:.2f} games/s"
            if seconds else "")
    lines.append(f"games: {len(results)}, moves: {sum(len(g.times) for g in results)}{rate}")
    # The built-in player's times say nothing about a brain.
    timed = [i for i in (0, 1) if not pool.builtin[i]] or [0, 1]
    times = [ms for g in results for who, ms in g.times if who in timed]
    if times:
        slow = max(((ms, g.number, who) for g in results for who, ms in g.times
                    if who in timed))
        lines.append(f"{'brain ' if len(timed) < 2 else ''}move times: {time_figures(times)} "
                     f"(slowest: game {slow[1]}, {NAMES[slow[2]]})")
        for i, name in enumerate(pool.names):
            mine = [ms for g in results for who, ms in g.times if who == i]
            if mine:
                lines.append(f"  {name}: {len(mine)} moves, {time_figures(mine)}")
    memory = []
    for i, name in enumerate(pool.names):
        kb = pool.peak_kb[i]
        if kb is None:
            memory.append(f"{name} n/a" + (" (built in)" if pool.builtin[i] else ""))
        else:
            over = " (over max_memory!)" if kb * 1024 > settings.memory else ""
            memory.append(f"{name} {kb / 1024:.1f} MiB{over}")
    lines.append("peak memory: " + ", ".join(memory))
    return "\n".join(lines)


# --------------------------------------------------------------------------
# Command line


def positive(text: str) -> int:
    value = int(text)
    if value <= 0:
        raise argparse.ArgumentTypeError("must be greater than 0")
    return value


def non_negative(text: str) -> int:
    value = int(text)
    if value < 0:
        raise argparse.ArgumentTypeError("must not be negative")
    return value


def parse_args(argv: list[str] | None) -> argparse.Namespace:
    p = argparse.ArgumentParser(
        prog="match.py", description=__doc__,
        formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--engine1", required=True, metavar="CMD",
                   help=f"first brain's command, or {RANDOM_NEAR}")
    p.add_argument("--engine2", required=True, metavar="CMD",
                   help=f"second brain's command, or {RANDOM_NEAR}")
    p.add_argument("--games", type=positive, default=2, help="number of games (2)")
    p.add_argument("--workers", type=positive, default=1,
                   help="worker processes, each playing its own block of games (1)")
    p.add_argument("--turn-ms", type=positive, default=5000,
                   help="time per move, sent as timeout_turn and enforced (5000)")
    p.add_argument("--match-ms", type=non_negative, default=180000,
                   help="thinking time per engine per game, sent as timeout_match "
                        "and enforced; 0 = no limit (180000)")
    p.add_argument("--memory", type=non_negative, default=83886080,
                   help="bytes, sent as max_memory (83886080)")
    p.add_argument("--grace-ms", type=non_negative, default=0,
                   help="extra time allowed before a move counts as late (0)")
    p.add_argument("--start-ms", type=positive, default=15000,
                   help="time to answer ABOUT and START (15000)")
    p.add_argument("--end-ms", type=positive, default=2000,
                   help="time to exit after END (2000)")
    p.add_argument("--openings", default="none", metavar="none|random|FILE",
                   help="where openings come from (none)")
    p.add_argument("--opening-stones", type=non_negative, default=4, metavar="K",
                   help="stones in a random opening (4)")
    p.add_argument("--seed", type=int, default=1,
                   help=f"seed for random openings and for {RANDOM_NEAR} (1)")
    p.add_argument("--reuse", action="store_true",
                   help="keep the processes from game to game (START each game)")
    p.add_argument("--show-board", action="store_true", help="draw each final board")
    p.add_argument("--show-game", action="store_true",
                   help="draw each final board with each move's think time and each "
                        "engine's time per move, instead of the tables")
    p.add_argument("--moves-out", metavar="FILE", help="write each game's stones")
    p.add_argument("--record-stream", metavar="FILE",
                   help="write every byte sent to engine1 (gzip-compressed when FILE "
                        "ends in .gz); needs one worker")
    p.add_argument("--quiet", action="store_true", help="print the totals only")
    p.add_argument("--verbose", action="store_true",
                   help="log every line sent and received to stderr")
    p.add_argument("--engine-stderr", action="store_true",
                   help="let the engines' stderr through (discarded by default)")
    p.add_argument("--allow-losses", action="store_true",
                   help="exit 0 even when an engine broke the rules or the protocol")
    return p.parse_args(argv)


def opening_source(args: argparse.Namespace):
    if args.openings == "none":
        return lambda k: []
    if args.openings == "random":
        if args.opening_stones > 100:
            raise ValueError("--opening-stones must be at most 100")
        made: dict[int, list] = {}

        def pick(k):
            if k not in made:
                made[k] = random_opening(args.seed, k, args.opening_stones)
            return made[k]
        pick(0)  # fail early when the count cannot be placed
        return pick
    openings = load_openings(args.openings)
    return lambda k: openings[k % len(openings)]


def main(argv: list[str] | None = None) -> int:
    args = parse_args(argv)
    log = (lambda line: print(line, file=sys.stderr, flush=True)) if args.verbose else None

    if args.record_stream and args.workers > 1:
        print("match.py: --record-stream needs one worker", file=sys.stderr)
        return 2
    record = None

    def make_engines() -> list:
        return [make_engine(0, args.engine1, args.seed, log, args.engine_stderr, record),
                make_engine(1, args.engine2, args.seed, log, args.engine_stderr)]
    try:
        openings = opening_source(args)
        make_engines()
        if args.record_stream:
            # No time stamp in the gzip header, so that the same run gives the same file.
            record = (gzip.GzipFile(args.record_stream, "wb", mtime=0)
                      if args.record_stream.endswith(".gz") else open(args.record_stream, "wb"))
    except (OSError, ValueError) as e:
        print(f"match.py: {e}", file=sys.stderr)
        return 2
    settings = Settings(turn_ms=args.turn_ms, match_ms=args.match_ms, memory=args.memory,
                        grace_ms=args.grace_ms, start_ms=args.start_ms, end_ms=args.end_ms,
                        reuse=args.reuse)
    moves_out = open(args.moves_out, "w", encoding="utf-8") if args.moves_out else None

    def on_game(game: Game) -> None:
        if moves_out:
            moves_out.write(moves_line(game) + "\n")
            moves_out.flush()
        if args.show_game:
            print(board_picture(game, times=True), flush=True)
            print(game_times(game) + "\n", flush=True)
            return
        if not args.quiet:
            print(f"game {game.number}/{args.games}: {NAMES[game.starter]} started, "
                  f"{game.result} ({game.reason}) after "
                  f"{len(game.stones) - len(game.opening)} moves", flush=True)
        if args.show_board:
            print(board_picture(game) + "\n", flush=True)

    def on_fault(game: Game) -> None:
        print(f"match.py: fault in game {game.number}: {game.result} ({game.reason})"
              + (f": {game.detail}" if game.detail else "")
              + f" [exit {game.exits[0]}/{game.exits[1]}]\n  moves: {moves_line(game)}",
              file=sys.stderr, flush=True)

    started = time.perf_counter()
    try:
        results, pool = run_parallel(make_engines, args.games, openings, settings,
                                     args.workers, on_game, on_fault)
    except SystemExit as e:
        print(e, file=sys.stderr)
        return 2
    except KeyboardInterrupt:
        print("match.py: interrupted", file=sys.stderr)
        return 130
    finally:
        if moves_out:
            moves_out.close()
        if record:
            record.close()
    seconds = time.perf_counter() - started

    if args.show_game:
        return 1 if any(g.faulty for g in results) and not args.allow_losses else 0
    if not args.quiet:
        for i, command in enumerate(pool.commands):
            about = f"  [{pool.about[i]}]" if pool.about[i] else ""
            print(f"{pool.names[i]} ({MARKS[i + 1]}): {command}{about}")
        opening = args.openings if args.openings != "random" else (
            f"random, {args.opening_stones} stones, seed {args.seed}")
        print(f"turn {settings.turn_ms} ms, match {settings.match_ms} ms, "
              f"memory {settings.memory} bytes, openings: {opening}"
              + (", processes reused" if settings.reuse else "")
              + (f", {args.workers} workers" if args.workers > 1 else ""))
        print(game_table(results))
    print(totals(results, pool, settings, seconds))
    faulty = [g.number for g in results if g.faulty]
    if faulty:
        print(f"faults in game(s) {', '.join(map(str, faulty))}")
        if args.quiet:
            for g in results:
                if g.faulty:
                    exits = "" if g.exits == ["0", "0"] else f" [exit {g.exits[0]}/{g.exits[1]}]"
                    print(f"  game {g.number}: {g.result} ({g.reason})"
                          + (f": {g.detail}" if g.detail else "") + exits)
        return 0 if args.allow_losses else 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
