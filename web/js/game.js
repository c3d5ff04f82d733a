// The game as the page keeps it: the moves in order, whose turn it is, the five or the full
// board that ends it, the game up to any of its moves, and the texts sent to the brain,
// exported, imported and carried by a link. No DOM here.
export const SIZE = 20;
export const PLAYER = "player";
export const BRAIN = "brain";

const DIRECTIONS = [
    [1, 0],
    [0, 1],
    [1, 1],
    [1, -1],
];

const inside = (x, y) => x >= 0 && y >= 0 && x < SIZE && y < SIZE;

export class Game {
    constructor(brainStarts) {
        this.brainStarts = brainStarts;
        this.moves = []; // {x, y, by, ms, thinking}
        this.cells = new Array(SIZE * SIZE).fill(null);
        this.result = null; // {winner, five} or {draw: true}
    }

    at(x, y) {
        return this.cells[x * SIZE + y];
    }

    get toMove() {
        const brainsTurn = (this.moves.length % 2 === 0) === this.brainStarts;
        return brainsTurn ? BRAIN : PLAYER;
    }

    get over() {
        return this.result !== null;
    }

    get lastMove() {
        return this.moves.length ? this.moves[this.moves.length - 1] : null;
    }

    // Places a stone for `by` when it is that side's turn, the cell is on the board and empty and
    // the game goes on; returns whether it did.
    play(x, y, by, details = {}) {
        if (this.over || by !== this.toMove || !inside(x, y) || this.at(x, y) !== null) {
            return false;
        }
        const move = { x, y, by, ...details };
        this.moves.push(move);
        this.cells[x * SIZE + y] = move;
        const five = this.fiveThrough(x, y);
        if (five) this.result = { winner: by, five };
        else if (this.moves.length === SIZE * SIZE) this.result = { draw: true };
        return true;
    }

    // The whole run of five or more through (x, y) in the colour of its stone, or null.
    fiveThrough(x, y) {
        const by = this.at(x, y)?.by;
        if (!by) return null;
        for (const [dx, dy] of DIRECTIONS) {
            const run = [[x, y]];
            for (const sign of [1, -1]) {
                let cx = x + sign * dx;
                let cy = y + sign * dy;
                while (inside(cx, cy) && this.at(cx, cy)?.by === by) {
                    run.push([cx, cy]);
                    cx += sign * dx;
                    cy += sign * dy;
                }
            }
            if (run.length >= 5) return run.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
        }
        return null;
    }

    // Takes back the player's last move and the brain's reply to it, if any, so that it is the
    // player's turn again; false when the player has no move to take back.
    undoPair() {
        const last = this.moves.findLastIndex((move) => move.by === PLAYER);
        if (last < 0) return false;
        for (const move of this.moves.splice(last)) this.cells[move.x * SIZE + move.y] = null;
        this.result = null;
        return true;
    }

    // The game up to its first `count` moves, the later ones dropped; each move keeps what the
    // page noted on it.
    prefix(count) {
        const game = new Game(this.brainStarts);
        for (const move of this.moves.slice(0, count)) game.play(move.x, move.y, move.by, move);
        return game;
    }

    // The game as a manager resends it: every stone in move order, 1 for the stones of `own` (the
    // brain's by default; the player's when the brain is asked for the player's move) and 2 for
    // the others. The brain then plays the colour to move.
    boardBlock(own = BRAIN) {
        const lines = this.moves.map((m) => `${m.x},${m.y},${m.by === own ? 1 : 2}\n`);
        return `BOARD\n${lines.join("")}DONE\n`;
    }

    // The move list in the form the match tool reads as an opening: "x,y x,y ..." on one line.
    exportText() {
        return this.moves.map((m) => `${m.x},${m.y}`).join(" ");
    }
}

// The game of `cells` ([x, y] in move order, black first), or an Error that names the first
// cell that cannot be played: off the board, taken, or after the game's end.
export function gameOf(cells, brainStarts) {
    const game = new Game(brainStarts);
    for (const [i, [x, y]] of cells.entries()) {
        if (!game.play(x, y, game.toMove)) {
            const why = !inside(x, y) ? "is off the board" : game.over ? "comes after the end" : "is taken";
            return new Error(`move ${i + 1}, ${x},${y}, ${why}`);
        }
    }
    return game;
}

// The cells of a move text: the export line ("x,y x,y ..."), or any list of x,y pairs split by
// spaces, new lines, commas or semicolons, with brackets or parentheses around the pairs if
// they like. An Error for any other text.
export function parseMoves(text) {
    const cells = [];
    const rest = text.replace(/[[(]?\s*(\d+)\s*,\s*(\d+)\s*[\])]?/g, (_, x, y) => {
        cells.push([Number(x), Number(y)]);
        return " ";
    });
    const stray = /[^\s,;[\]]/.exec(rest);
    if (stray) return new Error(`"${stray[0]}" is not part of a move: write moves as x,y`);
    return cells;
}

// The link's part after "#": the moves as "moves=x,y;x,y;...", and "first=brain" when the
// brain has black.
export function linkFragment(game) {
    const moves = game.moves.map((m) => `${m.x},${m.y}`).join(";");
    return `moves=${moves}${game.brainStarts ? "&first=brain" : ""}`;
}

// The game a link's fragment carries, null when it carries none, or an Error.
export function gameOfFragment(fragment) {
    const fields = new URLSearchParams(fragment.replace(/^#/, ""));
    if (!fields.has("moves")) return null;
    const cells = parseMoves(fields.get("moves"));
    if (cells instanceof Error) return cells;
    return gameOf(cells, fields.get("first") === "brain");
}
