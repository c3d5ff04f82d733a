"""The generators of positions for the brain to think on.

Each is reproducible from its seed and index alone.  The games call
`note(name, colour, stones, answer)` for every think of the brain; the board
makers return a position (colour to move, stones) for the caller to time.
"""

from __future__ import annotations

import random

from hard_board import SIZE, Board, board_command
from hard_brain import OK, Answer, Brain
from hard_shapes import shape_board

# How often the random opponent of a game looks for a five to make or to stop
# before it falls back to a random cell; most games keep it weak.
OPPONENT_SKILLS = (0.0, 0.0, 0.25, 0.5, 0.9)
OPENINGS = ("BEGIN", "TURN", "BOARD")
MAX_BOARD_OPENING = 12
CENTRE = range(5, 15)


def random_cell(board: Board, rng: random.Random, colour: int, skill: float = 0.0):
    """A random empty cell near a stone (anywhere on an empty board); with probability
    `skill` a cell that makes five for `colour`, or else stops one of the other colour."""
    cells = board.near_empty_cells() or board.empty_cells()
    if skill and rng.random() < skill:
        for who in (colour, 3 - colour):
            fives = [c for c in cells if board.makes_five(c[0], c[1], who)]
            if fives:
                return rng.choice(fives)
    return rng.choice(cells)


def lay_random_stones(board: Board, rng: random.Random, colours, area=None) -> None:
    """Lay one stone per colour in `colours`, near the others, never making five."""
    for colour in colours:
        if area is not None:
            cells = [(x, y) for x in area for y in area if not board.get(x, y)]
        else:
            cells = board.near_empty_cells() or board.empty_cells()
        cells = [c for c in cells if not board.makes_five(c[0], c[1], colour)]
        x, y = rng.choice(cells)
        board.place(x, y, colour)


def brain_moved(board: Board, answer: Answer, colour: int) -> bool | None:
    """Place the brain's reply; None when the game goes on, else whether it was legal."""
    move = answer.move()
    if move is None or not (0 <= move[0] < SIZE and 0 <= move[1] < SIZE) or board.get(*move):
        return False
    board.place(move[0], move[1], colour)
    return True if board.makes_five(move[0], move[1], colour) or board.is_full() else None


def random_game(command: str, seed: int, index: int, limit_s: float, note) -> None:
    """The brain against a random near-stone opponent, to a five or a full board.

    Game `index` is opened by BEGIN, TURN or a BOARD block in turn; BEGIN gives
    the brain colour 2, TURN colour 1, a BOARD block either.  The brain is a
    fresh process each game, as in a tournament.
    """
    rng = random.Random(f"games:{seed}:{index}")
    opening = OPENINGS[index % len(OPENINGS)]
    skill = rng.choice(OPPONENT_SKILLS)
    board = Board()
    brain = Brain(command)
    try:
        command_lines = None
        if opening == "BEGIN":
            mine = 2
            if brain_moved(board, brain.ask(["BEGIN"], limit_s), mine) is not None:
                return
        elif opening == "TURN":
            mine = 1
        else:
            mine = rng.choice((1, 2))
            k = rng.randint(1, MAX_BOARD_OPENING)
            lay_random_stones(board, rng, [3 - mine if (k - j) % 2 else mine for j in range(k)])
            command_lines = board_command(mine, board.stones)
        other = 3 - mine
        for think in range(1, SIZE * SIZE + 1):
            if command_lines is None:
                x, y = random_cell(board, rng, other, skill)
                board.place(x, y, other)
                if board.makes_five(x, y, other) or board.is_full():
                    return
                command_lines = [f"TURN {x},{y}"]
            stones = list(board.stones)
            answer = brain.ask(command_lines, limit_s)
            note(f"games-s{seed}-g{index}-t{think}", mine, stones, answer)
            command_lines = None
            if answer.status != OK or brain_moved(board, answer, mine) is not None:
                return
    finally:
        brain.close()


def self_play_game(command: str, seed: int, index: int, limit_s: float, note) -> None:
    """The brain against itself (two processes) from a small random opening in the centre,
    to a five or a full board.  Each side gets the position as a BOARD block first."""
    rng = random.Random(f"selfplay:{seed}:{index}")
    board = Board()
    k = rng.randint(1, 6)
    lay_random_stones(board, rng, [1 + j % 2 for j in range(k)], CENTRE)
    brains = {1: Brain(command), 2: Brain(command)}
    told = {1: False, 2: False}
    mover = 3 - board.stones[-1][2]
    try:
        for think in range(1, SIZE * SIZE + 1):
            if told[mover]:
                x, y, _ = board.stones[-1]
                command_lines = [f"TURN {x},{y}"]
            else:
                command_lines = board_command(mover, board.stones)
                told[mover] = True
            stones = list(board.stones)
            answer = brains[mover].ask(command_lines, limit_s)
            note(f"selfplay-s{seed}-g{index}-t{think}", mover, stones, answer)
            if answer.status != OK or brain_moved(board, answer, mover) is not None:
                return
            mover = 3 - mover
    finally:
        for brain in brains.values():
            brain.close()


def crowded_board(seed: int, index: int) -> tuple[int, list]:
    """30 to 350 random stones in a random square, no five, the mover chosen at random;
    the side that does not move has as many stones as the mover, or one more."""
    rng = random.Random(f"crowded:{seed}:{index}")
    total = rng.randint(30, 350)
    mover = rng.choice((1, 2))
    colours = [3 - mover if i % 2 == 0 else mover for i in range(total)]
    side = rng.randint(min(SIZE, int(total ** 0.5) + 1), SIZE)
    # A square packed nearly full may leave no cell that makes no five: widen it and retry.
    for attempt in range(4 * SIZE):
        side = min(SIZE, side + attempt % 2)
        ox, oy = rng.randint(0, SIZE - side), rng.randint(0, SIZE - side)
        free = [(ox + i, oy + j) for i in range(side) for j in range(side)]
        rng.shuffle(free)
        board = Board()
        for colour in colours:
            cell = next((c for c in free if not board.makes_five(c[0], c[1], colour)), None)
            if cell is None:
                break
            free.remove(cell)
            board.place(cell[0], cell[1], colour)
        else:
            return mover, board.stones
    raise RuntimeError(f"crowded board {seed}:{index}: no way to lay the stones")


def shapes_board(seed: int, index: int) -> tuple[int, list]:
    """Twos, threes and fours of both colours in rows or scattered; random mover."""
    rng = random.Random(f"shapes:{seed}:{index}")
    while True:
        board = shape_board(rng)
        if board.count(1) and board.count(2):
            return rng.choice((1, 2)), board.stones


def mutate(colour: int, stones: list, rng: random.Random) -> list | None:
    """The stones after moving, adding or removing one stone; None when the change would
    make a five or break the balance (the mover has as many stones as the other side, or
    one fewer)."""
    board = Board(stones)
    roll = rng.random()
    if roll < 0.6 and board.stones:
        x, y, c = rng.choice(board.stones)
        board.remove(x, y)
        nx, ny = random_cell(board, rng, c)
        if board.makes_five(nx, ny, c):
            return None
        board.place(nx, ny, c)
    elif roll < 0.8:
        c = rng.choice((1, 2))
        x, y = random_cell(board, rng, c)
        if board.makes_five(x, y, c):
            return None
        board.place(x, y, c)
    elif board.stones:
        x, y, _ = rng.choice(board.stones)
        board.remove(x, y)
    lead = board.count(3 - colour) - board.count(colour)
    return board.stones if lead in (0, 1) and board.count(3 - colour) else None
