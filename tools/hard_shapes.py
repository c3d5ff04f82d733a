"""Boards built from line shapes: twos, threes and fours of both colours.

A shape is written from its owner's side: 'x' an owner's stone, 'o' a stone
of the other colour (the end that closes it), '.' a cell that must be empty
when the shape is laid.  Boards are laid out in rows (each shape on its own
cells, rows two apart) or scattered at random, spaced out or crowded.
"""

from __future__ import annotations

import random

from hard_board import DIRECTIONS, SIZE, Board

SHAPES = {
    "open two": (".xx..", ".x.x.", "..xx.."),
    "open three": (".xxx.", ".xx.x.", ".x.xx."),
    "closed three": ("oxxx..", "oxx.x.", "ox.xx.", "..xxxo"),
    "closed four": ("oxxxx.", "oxxx.x", "oxx.xx", "xx.xxo"),
}
KINDS = tuple(SHAPES)
MAX_PER_COLOUR = 20


def shape_cells(pattern: str, x: int, y: int, dx: int, dy: int, owner: int):
    """(x, y, colour or 0) for each cell of the pattern laid from (x, y) along (dx, dy)."""
    colours = {"x": owner, "o": 3 - owner, ".": 0}
    return [(x + i * dx, y + i * dy, colours[mark]) for i, mark in enumerate(pattern)]


def try_lay(board: Board, cells, spaced: bool) -> bool:
    """Lay the shape's stones if its cells are free (and, spaced out, their neighbours too)
    and no five appears; the board is unchanged when it returns False."""
    for x, y, _ in cells:
        if not (0 <= x < SIZE and 0 <= y < SIZE) or board.get(x, y):
            return False
        if spaced and board.near[x + SIZE * y] and _stone_next_to(board, x, y):
            return False
    laid = []
    for x, y, colour in cells:
        if not colour:
            continue
        if board.makes_five(x, y, colour):
            for lx, ly in laid:
                board.remove(lx, ly)
            return False
        board.place(x, y, colour)
        laid.append((x, y))
    return True


def _stone_next_to(board: Board, x: int, y: int) -> bool:
    return any(board.get(x + dx, y + dy)
               for dx in (-1, 0, 1) for dy in (-1, 0, 1)
               if 0 <= x + dx < SIZE and 0 <= y + dy < SIZE)


def rows_board(rng: random.Random) -> Board:
    """Shapes of one kind side by side along rows (or columns), rows two apart."""
    board = Board()
    kind = rng.choice(KINDS)
    width = max(len(p) for p in SHAPES[kind])
    gap = rng.choice((1, 2, 3))
    first = rng.randrange(gap)
    colour_rule = rng.choice(("alternate", "by row", "random"))
    transpose = rng.random() < 0.5
    per_colour = rng.randint(4, MAX_PER_COLOUR)
    laid = {1: 0, 2: 0}
    for row_index, row in enumerate(range(first, SIZE, gap)):
        for slot, start in enumerate(range(rng.randrange(2), SIZE - width + 1, width)):
            if colour_rule == "alternate":
                owner = 1 + (slot + row_index) % 2
            elif colour_rule == "by row":
                owner = 1 + row_index % 2
            else:
                owner = rng.choice((1, 2))
            if laid[owner] >= per_colour:
                continue
            pattern = rng.choice(SHAPES[kind]).ljust(width, ".")
            x, y, dx, dy = (row, start, 0, 1) if transpose else (start, row, 1, 0)
            if try_lay(board, shape_cells(pattern, x, y, dx, dy, owner), spaced=False):
                laid[owner] += 1
    return board


def scattered_board(rng: random.Random) -> Board:
    """Shapes of mixed kinds at random places and directions, spaced out or crowded."""
    board = Board()
    spaced = rng.random() < 0.5
    kinds = rng.sample(KINDS, rng.randint(1, len(KINDS)))
    wanted = {1: rng.randint(2, MAX_PER_COLOUR), 2: rng.randint(2, MAX_PER_COLOUR)}
    laid = {1: 0, 2: 0}
    for _ in range(2000):
        owners = [c for c in (1, 2) if laid[c] < wanted[c]]
        if not owners:
            break
        owner = rng.choice(owners)
        pattern = rng.choice(SHAPES[rng.choice(kinds)])
        dx, dy = rng.choice(DIRECTIONS)
        if rng.random() < 0.5:
            pattern = pattern[::-1]
        x, y = rng.randrange(SIZE), rng.randrange(SIZE)
        if try_lay(board, shape_cells(pattern, x, y, dx, dy, owner), spaced):
            laid[owner] += 1
    return board


def shape_board(rng: random.Random) -> Board:
    return rows_board(rng) if rng.random() < 0.5 else scattered_board(rng)
