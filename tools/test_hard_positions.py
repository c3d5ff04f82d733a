#!/usr/bin/env python3
"""Self-test of the hard-position tools: position lines, BOARD blocks, the generators'
promises (reproducible, no five, balanced) and the timed brain against a fake brain.
Run: python3 tools/test_hard_positions.py"""

import os
import random
import sys
import tempfile
import textwrap
import unittest
from collections import Counter

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import hard_generators as gen  # noqa: E402
import hard_runs  # noqa: E402
import hard_suite  # noqa: E402
from hard_board import Board, board_command, parse_position, read_suite  # noqa: E402
from hard_brain import OK, TIMEOUT, Answer, Brain  # noqa: E402
from hard_suite import select  # noqa: E402
from hard_tally import figures  # noqa: E402
from hard_timing import time_suite  # noqa: E402

# Answers START, replies 1,1 to a BOARD block and 2,2 to TURN; a block holding a stone
# on 0,0 makes it sleep, so that one position is slow.
FAKE_BRAIN = textwrap.dedent(r'''
    import sys, time
    block = None
    for line in sys.stdin:
        word = line.strip()
        if block is not None:
            if word == "DONE":
                if any(s.startswith("0,0,") for s in block):
                    time.sleep(5)
                print("1,1", flush=True)
                block = None
            else:
                block.append(word)
        elif word == "START 20":
            print("OK", flush=True)
        elif word == "BOARD":
            block = []
        elif word.startswith("TURN"):
            print("2,2", flush=True)
        elif word == "END":
            break
''')


class PositionLines(unittest.TestCase):
    def test_bad_lines_are_refused(self):
        cases = {
            "colour to move 3": "p\t3\t1,1,1",
            "stone off the board": "p\t1\t20,1,1",
            "stone of colour 0": "p\t1\t1,1,0",
            "two stones on one cell": "p\t1\t1,1,1 1,1,2",
            "missing field": "p\t1",
            "reference time not a number": "p\t1\t1,1,1\tslow",
            "a fifth field": "p\t1\t1,1,1\t12\tx",
        }
        for case, line in cases.items():
            with self.subTest(case), self.assertRaises(ValueError):
                parse_position(line)

    def test_suite_file_skips_comments_and_names_the_bad_line(self):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write("# header\n\np\t2\t3,4,1 5,6,2\nq\t1\n")
        try:
            with self.assertRaisesRegex(ValueError, r":4:"):
                read_suite(f.name)
            with open(f.name, "w") as g:
                g.write("# header\n\np\t2\t3,4,1 5,6,2\nq\t1\t1,1,2\t-\nr\t1\t1,1,2\t35\n")
            self.assertEqual(read_suite(f.name), [("p", 2, [(3, 4, 1), (5, 6, 2)]),
                                                  ("q", 1, [(1, 1, 2)]), ("r", 1, [(1, 1, 2)])])
        finally:
            os.unlink(f.name)


class BoardBlocks(unittest.TestCase):
    def test_a_stone_of_the_side_not_to_move_goes_last(self):
        stones = [(1, 1, 2), (2, 2, 1), (3, 3, 1)]
        for colour in (1, 2):
            with self.subTest(colour=colour):
                block = board_command(colour, stones)
                self.assertEqual((block[0], block[-1]), ("BOARD", "DONE"))
                self.assertEqual(sorted(block[1:-1]), sorted(f"{x},{y},{c}" for x, y, c in stones))
                self.assertTrue(block[-2].endswith(f",{3 - colour}"))

    def test_positions_a_block_cannot_hand_over(self):
        with self.assertRaises(ValueError):
            board_command(1, [(1, 1, 1)])
        with self.assertRaises(ValueError):
            board_command(1, [])
        self.assertEqual(board_command(2, []), ["BOARD", "DONE"])


class Generators(unittest.TestCase):
    def check_position(self, colour, stones):
        board = Board(stones)
        self.assertFalse(board.has_five())
        self.assertIn(board.count(3 - colour) - board.count(colour), (0, 1))

    def test_boards_are_reproducible_and_fair(self):
        for make in (gen.crowded_board, gen.shapes_board):
            for index in range(40):
                with self.subTest(make=make.__name__, index=index):
                    colour, stones = make(3, index)
                    self.assertEqual(make(3, index), (colour, stones))
                    self.assertFalse(Board(stones).has_five())
                    self.assertTrue(Board(stones).count(3 - colour))
                    if make is gen.crowded_board:
                        self.check_position(colour, stones)
                        self.assertTrue(30 <= len(stones) <= 350)

    def test_mutations_keep_the_position_fair(self):
        rng = random.Random(5)
        colour, stones = gen.crowded_board(5, 0)
        kept = 0
        for _ in range(300):
            changed = gen.mutate(colour, stones, rng)
            if changed is not None:
                self.check_position(colour, changed)
                self.assertNotEqual(sorted(changed), sorted(stones))
                stones, kept = changed, kept + 1
        self.assertGreater(kept, 100)

    def test_random_opponent_finishes_and_stops_fives(self):
        board = Board([(5, 5, 1), (6, 5, 1), (7, 5, 1), (8, 5, 1), (0, 0, 2)])
        self.assertIn(gen.random_cell(board, random.Random(1), 2, skill=1.0), [(4, 5), (9, 5)])
        board.place(9, 5, 2)
        self.assertEqual(gen.random_cell(board, random.Random(1), 1, skill=1.0), (4, 5))


class FakeBrainCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        path = os.path.join(cls.dir.name, "fake_brain.py")
        with open(path, "w") as f:
            f.write(FAKE_BRAIN)
        cls.command = f"{sys.executable} {path}"

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()


class TimedBrain(FakeBrainCase):
    def test_a_think_past_the_limit_is_a_timeout_and_the_next_ask_restarts(self):
        brain = Brain(self.command)
        try:
            slow = brain.ask(board_command(1, [(0, 0, 2)]), 0.3)
            self.assertEqual(slow.status, TIMEOUT)
            self.assertGreaterEqual(slow.ms, 300)
            self.assertIsNone(brain.proc)
            quick = brain.ask(["TURN 3,3"], 5)
            self.assertEqual((quick.status, quick.move()), (OK, (2, 2)))
            self.assertEqual(brain.spawned, 2)
        finally:
            brain.close()

    def test_time_mode_goes_on_after_a_timeout(self):
        positions = [("slow", 1, [(0, 0, 2)]), ("quick", 1, [(5, 5, 2)])]
        results = time_suite(self.command, positions, 0.3, repeat=1)
        self.assertEqual([(name, statuses) for name, _, statuses, _ in results],
                         [("slow", [TIMEOUT]), ("quick", [OK])])
        self.assertEqual(results[1][3], ["1,1"])

    def test_replies_on_a_stone_or_off_the_board_are_illegal(self):
        hard_runs._init_worker(self.command, 1.0)
        notes = hard_runs.Notes()
        stones = [(1, 1, 2)]
        for reply, status in (("1,1", "illegal"), ("20,3", "illegal"), ("hello", "illegal"),
                              ("4,4", OK)):
            with self.subTest(reply=reply):
                self.assertEqual(notes("p", 1, stones, Answer(OK, 1.0, reply)), status)
        self.assertEqual(notes("p", 1, stones, Answer(TIMEOUT, 20.0)), TIMEOUT)
        self.assertEqual(notes.times[-1], (1000.0, TIMEOUT))


# A stand-in for `quintet_bench hard FILE reference`: a position named "slow" never finishes.
FAKE_BENCH = textwrap.dedent(r'''
    import sys, time
    name = open(sys.argv[2]).read().split("\t")[0]
    if name == "slow":
        time.sleep(5)
    if name == "broken":
        sys.exit("bad stones")
    print(f"{name} 1,1 5 0 0 42.10\nreference: 0.0421 s, 5 nodes, 0 VCF calls")
''')


class ReferenceTimes(unittest.TestCase):
    def test_the_reference_time_or_a_mark_when_it_does_not_finish(self):
        with tempfile.TemporaryDirectory() as d:
            bench = os.path.join(d, "bench")
            with open(bench, "w") as f:
                f.write(f"#!{sys.executable}\n{FAKE_BENCH}")
            os.chmod(bench, 0o755)
            hard_suite._limit.update(bench=bench, reference_s=1.0)
            self.assertEqual(hard_suite._reference_time(("quick", 1, "1,1,2")), "42")
            self.assertEqual(hard_suite._reference_time(("slow", 1, "1,1,2")), "-")
            with self.assertRaisesRegex(RuntimeError, "bad stones"):
                hard_suite._reference_time(("broken", 1, "1,1,2"))


class Comparable(unittest.TestCase):
    def test_the_next_slowest_that_the_reference_search_finishes_are_added(self):
        ranked = [(900.0 - i, OK, f"p{i}", 1, "") for i in range(8)]
        finishes = {"p1": "40", "p3": "7", "p4": "-", "p5": "12", "p6": "3"}
        batches = []

        def time_batch(records):
            batches.append([r[2] for r in records])
            return [finishes.get(r[2], "-") for r in records]

        chosen, reference = hard_suite.add_comparable(ranked[:2], ["-", "40"], ranked, 3,
                                                    time_batch, batch=2)
        self.assertEqual([r[2] for r in chosen], ["p0", "p1", "p3", "p5"])
        self.assertEqual(reference, ["-", "40", "7", "12"])
        self.assertEqual(batches, [["p2", "p3"], ["p4", "p5"]])
        chosen, reference = hard_suite.add_comparable(ranked[:2], ["-", "40"], ranked, 1,
                                                    time_batch, batch=2)
        self.assertEqual(len(chosen), 2, "enough already: nothing is timed or added")


class Figures(unittest.TestCase):
    def test_percentiles_and_counts_over_the_thresholds(self):
        times = [1.0] * 997 + [50.0, 999.0, 10000.0]
        f = figures(times, Counter(ok=1000))
        self.assertEqual((f["median_ms"], f["p99_ms"], f["p99.9_ms"], f["max_ms"]),
                         (1.0, 1.0, 999.0, 10000.0))
        self.assertEqual((f["over_50ms"], f["over_1000ms"], f["over_10000ms"]), (3, 1, 1))

    def test_suite_takes_timeouts_then_each_generator_then_the_slowest(self):
        timed = ([(10000.0, TIMEOUT, f"shapes-s1-b{i}", 1, "") for i in range(3)]
                 + [(900.0 - i, OK, f"shapes-s1-b{10 + i}", 1, "") for i in range(10)]
                 + [(5.0 - i, OK, f"games-s1-g{i}-t1", 1, "") for i in range(3)])
        chosen = select(timed, size=8, per_generator=2, max_timeouts=2)
        names = [r[2] for r in chosen]
        self.assertEqual(len(chosen), 8)
        self.assertEqual(sum(1 for r in chosen if r[1] == TIMEOUT), 2)
        self.assertEqual(sum(1 for n in names if n.startswith("games")), 2)
        self.assertEqual(names[2:6], ["shapes-s1-b10", "shapes-s1-b11", "shapes-s1-b12",
                                      "shapes-s1-b13"])


if __name__ == "__main__":
    unittest.main()
