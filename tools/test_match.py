#!/usr/bin/env python3
"""Self-test of tools/match.py: the judge, the openings and whole matches
against small fake brains.  Run: python3 tools/test_match.py"""

import gzip
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import match  # noqa: E402

# A fake brain.  argv[1] picks its behaviour, argv[2] (optional) is a file
# that gets every line it receives.  It checks what the driver tells it and
# answers "ERROR inconsistent ..." when the driver gets the protocol wrong.
FAKE_BRAIN = textwrap.dedent(r'''
    import sys, time
    mode = sys.argv[1]
    log = open(sys.argv[2], "a") if len(sys.argv) > 2 else None
    board = {}
    mine = None
    moves = 0

    def out(*lines):
        end = "\r\n" if mode == "crlf" else "\n"
        sys.stdout.write("".join(line + end for line in lines))
        sys.stdout.flush()

    def pattern(x, y):
        return ((x // 2) + y) % 2   # fills the board without five

    def choose():
        if mode == "cols":
            cells = [(x, y) for x in range(20) for y in range(20)]
        else:
            cells = [(x, y) for y in range(20) for x in range(20)]
        for x, y in cells:
            if (x, y) not in board and (mode != "pattern" or pattern(x, y) == mine):
                return x, y

    def reply(last):
        global moves
        moves += 1
        if mode == "hang":
            time.sleep(60)
        if mode == "crash":
            sys.exit(3)
        if mode == "error":
            return out("ERROR cannot move")
        if mode == "garbage":
            return out("hello there")
        if mode == "offboard":
            return out("20,5")
        if mode == "echo":
            return out("%d,%d" % last if last else "9,9")
        if mode == "slow" and moves <= 4:
            time.sleep(0.1)
        x, y = choose()
        board[(x, y)] = 1
        if mode == "chatty":
            out("MESSAGE thinking", "DEBUG depth 1")
        if mode == "noisy":
            out("thinking...")
        if mode == "late-extra" and moves == 2:
            return out("%d,%d" % (x, y), "0,0")
        out("%d,%d" % (x, y))

    started = False
    for line in sys.stdin:
        if log:
            log.write(line.rstrip("\n") + "\n")
            log.flush()
        words = line.split()
        if not words:
            continue
        word = words[0].upper()
        if word == "ABOUT":
            out('name="fake", version="1.0"')
        elif word == "START":
            if mode == "no-start":
                time.sleep(60)
            board.clear()
            mine, started = None, True
            out("ERROR unsupported size" if mode == "start-error" else "OK")
        elif word == "INFO":
            pass
        elif word == "END":
            if mode == "linger":
                time.sleep(60)
            sys.exit(4 if mode == "exit-code" else 0)
        elif not started:
            out("ERROR inconsistent: %s before START" % word)
        elif word == "BEGIN":
            if board:
                out("ERROR inconsistent: BEGIN on a non-empty board")
                continue
            mine = 0
            reply(None)
        elif word == "TURN":
            x, y = map(int, words[1].split(","))
            if (x, y) in board or mine is None and len(board) > 0:
                out("ERROR inconsistent: TURN %d,%d" % (x, y))
                continue
            if mine is None:
                mine = 1
            board[(x, y)] = 2
            reply((x, y))
        elif word == "BOARD":
            stones = []
            for row in sys.stdin:
                if log:
                    log.write(row.rstrip("\n") + "\n")
                if row.strip().upper() == "DONE":
                    break
                x, y, c = map(int, row.split(","))
                stones.append((x, y, c))
            colours = [c for _, _, c in stones]
            wanted = [2 - (len(stones) - 1 - i) % 2 for i in range(len(stones))]
            if board or colours != wanted or len(set(s[:2] for s in stones)) != len(stones):
                out("ERROR inconsistent BOARD")
                continue
            for x, y, c in stones:
                board[(x, y)] = c
            mine = len(stones) % 2
            reply(stones[-1][:2])
        else:
            out("UNKNOWN " + word)
''')


def line(x0, y0, dx, dy, n):
    return [(x0 + i * dx, y0 + i * dy) for i in range(n)]


class JudgeTest(unittest.TestCase):
    def test_five(self):
        cases = [
            # name, X stones, O stones, expected
            ("horizontal from a corner", line(0, 0, 1, 0, 5), [], True),
            ("vertical to a corner", line(19, 15, 0, 1, 5), [], True),
            ("diagonal", line(3, 3, 1, 1, 5), [], True),
            ("anti-diagonal on the edge", line(15, 4, 1, -1, 5), [], True),
            ("anti-diagonal to the bottom edge", line(0, 19, 1, -1, 5)[::-1], [], True),
            ("six in a row", line(7, 2, 0, 1, 6), [], True),
            ("seven on a diagonal", line(13, 0, -1, 1, 7), [], True),
            ("four", line(2, 9, 1, 0, 4), [], False),
            ("four and a gap and one", line(2, 9, 1, 0, 4) + [(7, 9)], [], False),
            ("four blocked by the opponent", line(2, 9, 1, 1, 4), [(6, 13)], False),
            ("does not wrap round the edge", [(17, 0), (18, 0), (19, 0), (0, 1), (1, 1)],
             [], False),
            ("does not wrap on the diagonal", [(17, 3), (18, 4), (19, 5), (0, 6), (1, 7)],
             [], False),
            ("opponent's five is not ours", line(0, 5, 1, 0, 4), line(4, 5, 1, 0, 5), False),
        ]
        for name, xs, os_, expected in cases:
            with self.subTest(name):
                board = match.Board()
                for x, y in os_:
                    board.place(x, y, 2)
                for x, y in xs:
                    board.place(x, y, 1)
                # Every X stone is asked, so the line is found from its ends
                # and from the middle.
                self.assertEqual(any(board.is_five(x, y) for x, y in xs), expected)
                self.assertEqual(all(board.is_five(x, y) for x, y in xs), expected)
                # The cells that the board picture marks as the winning line.
                for x, y in xs:
                    self.assertEqual(board.five_through(x, y), sorted(xs) if expected else [])

    def test_full_board(self):
        board = match.Board()
        cells = [(x, y) for y in range(20) for x in range(20)]
        for x, y in cells[:-1]:
            board.place(x, y, 1 + ((x // 2) + y) % 2)
        self.assertFalse(board.is_full())
        board.place(19, 19, 1)
        self.assertTrue(board.is_full())
        self.assertFalse(any(board.is_five(x, y) for x, y in cells))

    def test_parse_move(self):
        cases = [("3,4", (3, 4)), (" 19 , 0 ", (19, 0)), ("-1,5", (-1, 5)),
                 ("3,4,1", None), ("3 4", None), ("", None), ("a,b", None),
                 ("OK", None)]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(match.parse_move(text), expected)


class OpeningTest(unittest.TestCase):
    def test_random_openings(self):
        for stones in (0, 1, 4, 9, 40):
            with self.subTest(stones=stones):
                made = [match.random_opening(3, k, stones) for k in range(6)]
                self.assertEqual(made, [match.random_opening(3, k, stones) for k in range(6)])
                for moves in made:
                    self.assertEqual(len(moves), stones)
                    self.assertIsNone(match.check_opening(moves))
                    for x, y in moves:
                        self.assertTrue(5 <= x <= 14 and 5 <= y <= 14, (x, y))
                if stones >= 4:
                    self.assertEqual(len({tuple(m) for m in made}), len(made))
                    self.assertNotEqual(made[0], match.random_opening(4, 0, stones))

    def test_opening_lines(self):
        cases = [
            ("9,9 10,10 8,8", [(9, 9), (10, 10), (8, 8)], None),
            ("  9,9\t10,10  # a comment", [(9, 9), (10, 10)], None),
            ("# only a comment", None, None),
            ("", None, None),
            ("9,9 10", "error", None),
            ("9,9 20,3", [(9, 9), (20, 3)], "off the board"),
            ("9,9 10,10 9,9", [(9, 9), (10, 10), (9, 9)], "occupied"),
            ("0,0 0,1 1,0 1,1 2,0 2,1 3,0 3,1 4,0",
             [(0, 0), (0, 1), (1, 0), (1, 1), (2, 0), (2, 1), (3, 0), (3, 1), (4, 0)],
             "makes five"),
        ]
        for text, moves, problem in cases:
            with self.subTest(text=text):
                if moves == "error":
                    with self.assertRaises(ValueError):
                        match.parse_opening_line(text)
                    continue
                self.assertEqual(match.parse_opening_line(text), moves)
                if moves is not None:
                    found = match.check_opening(moves)
                    if problem is None:
                        self.assertIsNone(found)
                    else:
                        self.assertIn(problem, found)

    def test_percentile(self):
        cases = [([5.0], 99, 5.0), (list(range(1, 101)), 99, 99),
                 (list(range(1, 101)), 50, 50), ([3.0, 1.0, 2.0], 99, 3.0),
                 ([1.0, 2.0], 50, 1.0), (list(range(1, 1001)), 99.9, 999),
                 (list(range(1, 101)), 99.9, 100)]
        for values, p, expected in cases:
            with self.subTest(values=values[:5], p=p):
                self.assertEqual(match.percentile(values, p), expected)


def near_cells(stones, x, y):
    """Empty cells within distance 2 of (x, y)."""
    return {(cx, cy) for cx in range(x - 2, x + 3) for cy in range(y - 2, y + 3)
            if 0 <= cx < 20 and 0 <= cy < 20 and (cx, cy) not in stones}


class RandomNearTest(unittest.TestCase):
    def reply(self, player, *lines):
        player.send(*lines)
        kind, text = player.read(0)
        self.assertEqual(kind, "line")
        return match.parse_move(text)

    def test_cells_it_plays(self):
        corner = ["BOARD", "0,0,2", "DONE"]
        apart = ["BOARD", "3,17,2", "16,2,1", "DONE"]
        cases = [
            # name, command after START, cells it may play
            ("centre on an empty board", ["BEGIN"], {(10, 10)}),
            ("next to a stone in the corner", ["TURN 0,0"], near_cells({(0, 0)}, 0, 0)),
            ("from a BOARD block", corner, near_cells({(0, 0)}, 0, 0)),
            ("near either of two stones far apart", apart,
             near_cells({(3, 17)}, 3, 17) | near_cells({(16, 2)}, 16, 2)),
        ]
        for name, command, allowed in cases:
            with self.subTest(name):
                played = set()
                for game in range(200):
                    player = match.RandomNear(1, seed=3)
                    player.spawn()
                    player.new_game(game)
                    player.send("START 20")
                    self.assertEqual(player.read(0), ("line", "OK"))
                    played.add(self.reply(player, *command))
                # Every allowed cell is drawn at some time, and nothing else.
                self.assertEqual(played, allowed)

    def test_same_seed_and_game_same_moves(self):
        def moves(seed, game):
            player = match.RandomNear(0, seed)
            player.spawn()
            player.new_game(game)
            player.send("START 20")
            player.read(0)
            stones = {(10, 10)}
            played = [self.reply(player, "TURN 10,10")]
            for _ in range(60):
                stones.add(played[-1])
                x, y = next((x, y) for y in range(20) for x in range(20)
                            if (x, y) not in stones)
                stones.add((x, y))
                played.append(self.reply(player, f"TURN {x},{y}"))
                self.assertNotIn(played[-1], stones)
            return played
        self.assertEqual(moves(1, 5), moves(1, 5))
        self.assertNotEqual(moves(1, 5), moves(1, 6))
        self.assertNotEqual(moves(1, 5), moves(2, 5))


class DriverTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.brain = os.path.join(cls.tmp.name, "fake_brain.py")
        with open(cls.brain, "w") as f:
            f.write(FAKE_BRAIN)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def command(self, mode, log=None):
        return " ".join([sys.executable, "-S", self.brain, mode] + ([log] if log else []))

    def engine(self, index, mode, log=None):
        if mode == match.RANDOM_NEAR:
            return match.RandomNear(index, seed=1)
        return match.Engine(index, self.command(mode, log))

    @staticmethod
    def settings(**settings):
        base = dict(turn_ms=2000, match_ms=0, start_ms=3000, end_ms=500)
        base.update(settings)
        return match.Settings(**base)

    def play(self, mode1, mode2, games=1, opening=(), logs=(None, None), **settings):
        engines = [self.engine(0, mode1, logs[0]), self.engine(1, mode2, logs[1])]
        results = match.run_match(engines, games, lambda k: list(opening),
                                  self.settings(**settings))
        return results, engines

    def test_games(self):
        five_81 = [("win engine1", "five", 81), ("win engine2", "five", 81)]
        cases = [
            # engine1, engine2, settings, [(result, reason, moves)] per game
            ("rows", "rows", {}, five_81),
            ("cols", "cols", {}, five_81),
            ("crlf", "rows", {}, five_81),
            ("chatty", "rows", {}, five_81),
            ("rows", "rows", {"reuse": True}, five_81),
            ("pattern", "pattern", {}, [("draw", "full board", 400)]),
            ("echo", "rows", {}, [("win engine2", "illegal", 2), ("win engine2", "illegal", 1)]),
            ("rows", "offboard", {}, [("win engine1", "illegal", 1)]),
            ("garbage", "rows", {}, [("win engine2", "illegal", 0)]),
            ("noisy", "rows", {}, [("win engine2", "illegal", 0)]),
            ("late-extra", "rows", {}, [("win engine2", "illegal", 4)]),
            ("rows", "error", {}, [("win engine1", "error", 1), ("win engine1", "error", 0)]),
            ("rows", "error", {"reuse": True},
             [("win engine1", "error", 1), ("win engine1", "error", 0)]),
            ("hang", "rows", {"turn_ms": 300}, [("win engine2", "timeout", 0)]),
            ("rows", "slow", {"match_ms": 350},
             [("win engine1", "match-time", 7), ("win engine1", "match-time", 6)]),
            ("crash", "rows", {}, [("win engine2", "crash", 0), ("win engine2", "crash", 1)]),
            ("rows", "start-error", {}, [("win engine1", "start", 0)]),
            ("no-start", "rows", {"start_ms": 300}, [("win engine2", "start", 0)]),
            ("no-start", "no-start", {"start_ms": 300}, [("no result", "start", 0)]),
        ]
        for mode1, mode2, settings, expected in cases:
            with self.subTest(engine1=mode1, engine2=mode2, **settings):
                results, _ = self.play(mode1, mode2, games=len(expected), **settings)
                got = [(g.result, g.reason, len(g.stones)) for g in results]
                self.assertEqual(got, expected, [g.detail for g in results])
                for game in results:
                    self.assertEqual(game.starter, (game.number - 1) % 2)
                    self.assertEqual(bool(game.faulty), game.reason in match.FAULTS)
                    if game.reason in ("five", "full board"):
                        self.assertEqual(game.exits, ["-", "-"] if settings.get("reuse")
                                         and game.number < len(results) else ["0", "0"])

    def test_random_near_opponent(self):
        opening = match.random_opening(2, 0, 4)
        cases = [("rows", match.RANDOM_NEAR, ()), (match.RANDOM_NEAR, "rows", ()),
                 ("rows", match.RANDOM_NEAR, opening)]
        for mode1, mode2, moves in cases:
            with self.subTest(engine1=mode1, engine2=mode2, opening=moves):
                results, _ = self.play(mode1, mode2, games=4, opening=moves)
                for game in results:
                    self.assertIn(game.reason, ("five", "full board"), game.detail)
                    self.assertEqual(game.faulty, [])
                    near = 0 if mode1 == match.RANDOM_NEAR else 1
                    stones = set()
                    for x, y, who in game.stones:
                        if who == near and len(stones) >= len(moves):
                            allowed = (set().union(*(near_cells(stones, *s) for s in stones))
                                       if stones else {(10, 10)})
                            self.assertIn((x, y), allowed)
                        stones.add((x, y))

    def test_blocks(self):
        cases = [(7, 3, [(0, 2), (2, 2), (4, 3)]), (5, 1, [(0, 5)]),
                 (2, 4, [(0, 1), (1, 1)]), (8, 4, [(0, 2), (2, 2), (4, 2), (6, 2)])]
        for games, workers, expected in cases:
            with self.subTest(games=games, workers=workers):
                self.assertEqual(match.blocks(games, workers), expected)

    def test_workers(self):
        """Any number of workers plays the same games and reports them in order."""
        def make():
            return [self.engine(0, "rows"), self.engine(1, match.RANDOM_NEAR)]

        def openings(k):
            return match.random_opening(5, k, 4)

        def run(workers, **settings):
            order, faults = [], []
            results, pool = match.run_parallel(
                make, 7, openings, self.settings(**settings), workers,
                lambda g: order.append(g.number), lambda g: faults.append(g.number))
            self.assertEqual(order, list(range(1, 8)))
            self.assertEqual(faults, [])
            self.assertEqual(pool.builtin, [False, True])
            self.assertEqual(pool.about[1], 'name="random-near", version="1"')
            if os.path.exists("/proc/self/status"):
                self.assertGreater(pool.peak_kb[0], 1000)
            return results

        played = [(g.number, g.stones, g.result, g.reason) for g in run(1)]
        for workers in (3, 7, 12):
            with self.subTest(workers=workers):
                again = [(g.number, g.stones, g.result, g.reason) for g in run(workers)]
                self.assertEqual(again, played)
        with self.subTest("each worker ends its own reused processes"):
            exits = [g.exits for g in run(3, reuse=True)]
            done, kept = ["0", "0"], ["-", "-"]
            self.assertEqual(exits, [kept, done, kept, done, kept, kept, done])

    def test_workers_report_faults_at_once(self):
        faults = []
        results, _ = match.run_parallel(
            lambda: [self.engine(0, "rows"), self.engine(1, "error")], 4, lambda k: [],
            self.settings(), 2, None, lambda g: faults.append(g.number))
        self.assertEqual(sorted(faults), [1, 2, 3, 4])
        self.assertEqual([g.reason for g in results], ["error"] * 4)

    def test_exit_after_end(self):
        cases = [("linger", "hung after END"), ("exit-code", "4")]
        for mode, exit_text in cases:
            with self.subTest(mode):
                (game,), _ = self.play(mode, "rows", end_ms=300)
                self.assertEqual((game.result, game.reason), ("win engine1", "five"))
                self.assertEqual(game.exits, [exit_text, "0"])
                self.assertEqual(game.faulty, [0])

    def test_transcript(self):
        """What each engine is sent, with and without an opening."""
        opening = [(9, 9), (10, 10), (11, 9)]
        header = ["ABOUT", "START 20", "INFO timeout_turn 2000", "INFO timeout_match 0",
                  "INFO max_memory 1000"]
        cases = [
            ((), header + ["BEGIN", "TURN 1,0", "TURN 3,0"],
             header + ["TURN 0,0", "TURN 2,0"]),
            (opening,
             header + ["BOARD", "9,9,2", "10,10,1", "11,9,2", "DONE", "TURN 1,0"],
             header + ["BOARD", "9,9,1", "10,10,2", "11,9,1", "0,0,2", "DONE", "TURN 2,0"]),
        ]
        for moves, sent1, sent2 in cases:
            with self.subTest(opening=moves):
                logs = [os.path.join(self.tmp.name, f"log{i}-{len(moves)}") for i in (1, 2)]
                (game,), _ = self.play("rows", "rows", opening=moves, logs=logs, memory=1000)
                self.assertEqual(game.reason, "five")
                self.assertEqual(game.stones[:len(moves)],
                                 [(9, 9, 1), (10, 10, 0), (11, 9, 1)][:len(moves)])
                for path, sent in zip(logs, (sent1, sent2)):
                    with open(path) as f:
                        received = f.read().splitlines()
                    self.assertEqual(received[:len(sent)], sent)
                    self.assertEqual(received[-1], "END")

    def test_reuse_keeps_processes(self):
        log = os.path.join(self.tmp.name, "reuse-log")
        results, engines = self.play("rows", "rows", games=3, logs=(log, None), reuse=True)
        with open(log) as f:
            received = f.read().splitlines()
        self.assertEqual(received.count("ABOUT"), 1)
        self.assertEqual(received.count("START 20"), 3)
        self.assertEqual(received.count("END"), 1)
        self.assertEqual([g.exits for g in results], [["-", "-"], ["-", "-"], ["0", "0"]])
        self.assertFalse(any(e.running() for e in engines))

    def test_timings_and_memory(self):
        results, engines = self.play("rows", "slow", games=1)
        game = results[0]
        self.assertEqual(len(game.times), len(game.stones))
        slow = [ms for who, ms in game.times if who == 1]
        self.assertTrue(all(ms >= 100 for ms in slow[:4]), slow)
        self.assertGreaterEqual(game.slowest, 100)
        if os.path.exists("/proc/self/status"):
            self.assertTrue(all(e.peak_kb and e.peak_kb > 1000 for e in engines))

    def run_cli(self, *args):
        return subprocess.run([sys.executable, os.path.join(HERE, "match.py"), *args],
                              capture_output=True, text=True, timeout=60)

    def test_command_line(self):
        rows, error = self.command("rows"), self.command("error")
        common = ["--turn-ms", "2000", "--end-ms", "500"]
        missing = os.path.join(self.tmp.name, "no-such-brain")
        cases = [
            # arguments, exit status, text in the output
            (["--engine1", rows, "--engine2", rows, "--show-board"], 0,
             "game 1: x across, y down"),
            (["--engine1", rows, "--engine2", error], 1, "faults in game(s) 1, 2"),
            (["--engine1", rows, "--engine2", error, "--allow-losses"], 0, "engine2: 0 won"),
            (["--engine1", rows, "--engine2", rows, "--quiet"], 0, "peak memory"),
            (["--engine1", error, "--engine2", rows, "--quiet"], 1,
             "game 2: win engine2 (error): engine1 replied 'ERROR cannot move'"),
            (["--engine1", rows, "--engine2", error, "--workers", "2"], 1,
             "match.py: fault in game 2: win engine1 (error)"),
            (["--engine1", rows, "--engine2", error, "--quiet"], 1,
             "faults: illegal 0, error 2, crash 0, timeout 0"),
            (["--engine1", rows, "--engine2", "random-near", "--games", "6", "--workers", "3",
              "--quiet"], 0, "brain move times: slowest"),
            (["--engine1", missing, "--engine2", rows], 2, "cannot run engine1"),
            (["--engine1", missing, "--engine2", rows, "--workers", "2"], 2,
             "cannot run engine1"),
            (["--engine1", rows, "--engine2", rows, "--openings", missing], 2, "match.py:"),
        ]
        for args, status, text in cases:
            with self.subTest(args=args[4:]):
                done = self.run_cli(*args, *common)
                self.assertEqual(done.returncode, status, done.stdout + done.stderr)
                self.assertIn(text, done.stdout + done.stderr)

    def test_record_stream(self):
        """The recording holds every byte that engine1's process read, plain or gzipped."""
        log = os.path.join(self.tmp.name, "recorded-log")
        rows = self.command("rows")
        for name in ("stream.txt", "stream.gz"):
            with self.subTest(name=name):
                if os.path.exists(log):
                    os.remove(log)
                path = os.path.join(self.tmp.name, name)
                done = self.run_cli("--engine1", self.command("rows", log), "--engine2", rows,
                                    "--games", "3", "--openings", "random", "--reuse",
                                    "--record-stream", path, "--quiet")
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                opener = gzip.open if name.endswith(".gz") else open
                with opener(path, "rb") as f:
                    recorded = f.read().decode()
                with open(log) as f:
                    received = f.read()
                self.assertEqual(recorded, received)
                self.assertEqual(recorded.count("START 20\n"), 3)
        done = self.run_cli("--engine1", rows, "--engine2", rows, "--workers", "2",
                            "--record-stream", os.path.join(self.tmp.name, "x"))
        self.assertEqual(done.returncode, 2)
        self.assertIn("--record-stream needs one worker", done.stderr)

    def test_same_arguments_same_games(self):
        rows = self.command("rows")
        outs = [os.path.join(self.tmp.name, f"moves{i}") for i in range(3)]
        for path, seed in zip(outs, (5, 5, 6)):
            done = self.run_cli("--engine1", rows, "--engine2", rows, "--games", "4",
                                "--openings", "random", "--opening-stones", "4",
                                "--seed", str(seed), "--moves-out", path, "--quiet")
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        texts = []
        for path in outs:
            with open(path) as f:
                texts.append(f.read())
        self.assertEqual(texts[0], texts[1])
        self.assertNotEqual(texts[0], texts[2])
        games = [match.parse_opening_line(t) for t in texts[0].splitlines()]
        self.assertEqual(len(games), 4)
        # Games 1 and 2 share an opening, as do games 3 and 4.
        self.assertEqual(games[0][:4], games[1][:4])
        self.assertEqual(games[2][:4], games[3][:4])
        self.assertNotEqual(games[0][:4], games[2][:4])

        # The same openings from a file give the same games.
        openings = os.path.join(self.tmp.name, "openings")
        with open(openings, "w") as f:
            f.write("# two openings\n\n%s\n%s\n" % (
                " ".join("%d,%d" % m for m in games[0][:4]),
                " ".join("%d,%d" % m for m in games[2][:4])))
        done = self.run_cli("--engine1", rows, "--engine2", rows, "--games", "4",
                            "--openings", openings, "--moves-out", outs[2], "--quiet")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        with open(outs[2]) as f:
            self.assertEqual(f.read(), texts[0])


if __name__ == "__main__":
    unittest.main()
