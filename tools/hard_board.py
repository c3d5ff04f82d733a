"""The board and the position lines of the hard-position tools.

A position is the colour that moves next and its stones as (x, y, colour)
with absolute colours 1 and 2; a suite line writes it as
"name<TAB>colour<TAB>x,y,c x,y,c ...", with an optional fourth field: the
reference search's time on it in ms, or "-" where it does not finish (the bench
and the differential test then run the fast search alone on it).
"""

from __future__ import annotations

SIZE = 20
CELLS = SIZE * SIZE
DIRECTIONS = ((1, 0), (0, 1), (1, 1), (1, -1))
NEAR = 2  # how far from a stone the random players look for an empty cell


class Board:
    """A 20x20 board that also counts, for each cell, the stones within NEAR of it."""

    def __init__(self, stones=()):
        self.cells = [0] * CELLS          # cells[x + SIZE * y]: 0, 1 or 2
        self.near = [0] * CELLS
        self.stones: list[tuple[int, int, int]] = []  # in the order they were laid
        for x, y, colour in stones:
            self.place(x, y, colour)

    def get(self, x: int, y: int) -> int:
        return self.cells[x + SIZE * y]

    def count(self, colour: int) -> int:
        return sum(1 for _, _, c in self.stones if c == colour)

    def is_full(self) -> bool:
        return len(self.stones) == CELLS

    def place(self, x: int, y: int, colour: int) -> None:
        assert self.cells[x + SIZE * y] == 0 and colour in (1, 2)
        self.cells[x + SIZE * y] = colour
        self.stones.append((x, y, colour))
        self._touch(x, y, 1)

    def remove(self, x: int, y: int) -> int:
        colour = self.cells[x + SIZE * y]
        assert colour
        self.cells[x + SIZE * y] = 0
        self.stones.remove((x, y, colour))
        self._touch(x, y, -1)
        return colour

    def _touch(self, x: int, y: int, step: int) -> None:
        for cy in range(max(0, y - NEAR), min(SIZE, y + NEAR + 1)):
            row = SIZE * cy
            for cx in range(max(0, x - NEAR), min(SIZE, x + NEAR + 1)):
                self.near[cx + row] += step

    def empty_cells(self) -> list[tuple[int, int]]:
        return [(i % SIZE, i // SIZE) for i in range(CELLS) if not self.cells[i]]

    def near_empty_cells(self) -> list[tuple[int, int]]:
        """Empty cells with a stone within NEAR of them (king's distance)."""
        return [(i % SIZE, i // SIZE) for i in range(CELLS)
                if not self.cells[i] and self.near[i]]

    def line_through(self, x: int, y: int, colour: int) -> int:
        """The longest line of `colour` through (x, y), counting (x, y) as that colour."""
        best = 0
        for dx, dy in DIRECTIONS:
            length = 1
            for sign in (1, -1):
                cx, cy = x + sign * dx, y + sign * dy
                while 0 <= cx < SIZE and 0 <= cy < SIZE and self.get(cx, cy) == colour:
                    length += 1
                    cx, cy = cx + sign * dx, cy + sign * dy
            best = max(best, length)
        return best

    def makes_five(self, x: int, y: int, colour: int) -> bool:
        return self.line_through(x, y, colour) >= 5

    def has_five(self) -> bool:
        return any(self.makes_five(x, y, c) for x, y, c in self.stones)


def board_command(colour: int, stones) -> list[str]:
    """The BOARD block that hands this position to a brain playing `colour`.

    The brain takes the colour other than the block's last stone, so one of
    the opponent's stones goes last; the empty board can only be handed to
    colour 2.
    """
    stones = list(stones)
    other = 3 - colour
    last = next((i for i in range(len(stones) - 1, -1, -1) if stones[i][2] == other), None)
    if last is None:
        if stones or colour != 2:
            raise ValueError("a BOARD block needs a stone of the side that does not move")
    else:
        stones.append(stones.pop(last))
    return ["BOARD", *(f"{x},{y},{c}" for x, y, c in stones), "DONE"]


def format_stones(stones) -> str:
    return " ".join(f"{x},{y},{c}" for x, y, c in stones)


def parse_stones(text: str) -> list[tuple[int, int, int]]:
    stones = []
    for token in text.split():
        x, y, c = (int(part) for part in token.split(","))
        if not (0 <= x < SIZE and 0 <= y < SIZE and c in (1, 2)):
            raise ValueError(f"bad stone {token!r}")
        stones.append((x, y, c))
    return stones


NEVER_FINISHES = "-"


def format_position(name: str, colour: int, stones, reference: str | None = None) -> str:
    """A suite line; `reference` is the reference search's ms as text, or NEVER_FINISHES."""
    line = f"{name}\t{colour}\t{format_stones(stones)}"
    return line if reference is None else f"{line}\t{reference}"


def parse_position(line: str) -> tuple[str, int, list[tuple[int, int, int]]]:
    """One suite line: (name, colour to move, stones); ValueError when it is not one."""
    fields = line.rstrip("\r\n").split("\t")
    if len(fields) not in (3, 4) or fields[1] not in ("1", "2") or (
            len(fields) == 4 and fields[3] != NEVER_FINISHES and not fields[3].isdigit()):
        raise ValueError("expected name, colour to move (1 or 2), stones and an optional "
                         "reference time (ms or -), tab-separated")
    stones = parse_stones(fields[2])
    if len({(x, y) for x, y, _ in stones}) != len(stones):
        raise ValueError("two stones on one cell")
    return fields[0], int(fields[1]), stones


def read_suite(path: str) -> list[tuple[str, int, list[tuple[int, int, int]]]]:
    """The positions of a suite file; '#' lines and blank lines are skipped."""
    positions = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if not line.strip() or line.startswith("#"):
                continue
            try:
                positions.append(parse_position(line))
            except ValueError as e:
                raise ValueError(f"{path}:{number}: {e}") from None
    return positions


def picture(stones, mark_colour: int | None = None) -> str:
    """The board as text, x across and y down; X for colour 1, O for colour 2."""
    board = Board(stones)
    marks = {0: ".", 1: "X", 2: "O"}
    rows = ["   " + "".join(f"{x % 10:>2}" for x in range(SIZE))]
    for y in range(SIZE):
        rows.append(f"{y:>2} " + "".join(f"{marks[board.get(x, y)]:>2}" for x in range(SIZE)))
    if mark_colour:
        rows.append(f"{marks[mark_colour]} ({mark_colour}) to move")
    return "\n".join(rows)
