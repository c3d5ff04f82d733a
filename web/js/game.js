// The game as the page keeps it: the moves in order, whose turn it is, the five or the full
// board that ends it, and the texts sent to the brain or exported from it. No DOM here.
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

    // The game as a manager resends it: every stone in move order, 1 for the brain's own and 2
    // for its opponent's.
    boardBlock() {
        const lines = this.moves.map((m) => `${m.x},${m.y},${m.by === BRAIN ? 1 : 2}\n`);
        return `BOARD\n${lines.join("")}DONE\n`;
    }

    // The move list in the form the match tool reads as an opening: "x,y x,y ..." on one line.
    exportText() {
        return this.moves.map((m) => `${m.x},${m.y}`).join(" ");
    }
}
