// The page's game as a browser test expects it, with a native brain answering what the page's
// brain should be asked: TURN while the brain holds the game, a BOARD block of the whole game
// after an undo, a step back, a loaded game or a hint, BEGIN for an empty board. Every command
// the page sends is sent to the native brain in the same order, so that their generators
// agree and every reply must be equal.
import assert from "node:assert/strict";
import { BRAIN, Game, PLAYER, SIZE, gameOf } from "../js/game.js";
import { NativeBrain } from "./native_brain.mjs";
import { cellSelector, readPage, waitIdle } from "./page_session.mjs";

// Every native brain started, so that a failed test does not leave one running.
const natives = [];
export function stopNatives() {
    for (const native of natives) native.child.kill();
}

export class Mirror {
    // `native` answers for the page's brain: the native brain at its default, or the reference
    // brain at the depth the page was set to.
    constructor(page, brainStarts, native = new NativeBrain()) {
        this.page = page;
        this.game = new Game(brainStarts);
        this.shown = 0;
        this.native = native;
        natives.push(native);
        this.synced = false;
        this.seed = 12345;
    }

    get board() {
        return this.game.prefix(this.shown);
    }

    // The page's START (on load or for a new game), and BEGIN when the brain starts.
    async start() {
        assert.equal(await this.native.ask("START 20\n"), "OK\n");
        this.synced = true;
        await this.brainMovesIfItsTurn();
        return this.expectBoard();
    }

    async brainReplies(commands) {
        const reply = await this.native.ask(commands);
        const [x, y] = reply.trim().split(",").map(Number);
        assert.ok(this.game.play(x, y, BRAIN), `the native brain's reply ${reply} is not legal`);
        this.shown = this.game.moves.length;
        this.synced = true;
    }

    async brainMovesIfItsTurn() {
        if (this.game.over || this.game.toMove !== BRAIN) return;
        if (this.game.moves.length === 0) return this.brainReplies("BEGIN\n");
        const last = this.game.lastMove;
        return this.brainReplies(this.synced ? `TURN ${last.x},${last.y}\n` : this.game.boardBlock());
    }

    dropLaterMoves() {
        if (this.shown === this.game.moves.length) return;
        this.game = this.game.prefix(this.shown);
        this.synced = false;
    }

    // The player's move, as the page should take it after `act` (a click by default); then the
    // brain's reply, unless the move ended the game.
    async playerMove(x, y, act = () => this.page.click(cellSelector(x, y))) {
        this.dropLaterMoves();
        assert.ok(this.game.play(x, y, PLAYER), `the test chose an illegal move ${x},${y}`);
        this.shown = this.game.moves.length;
        await act();
        await waitIdle(this.page);
        await this.brainMovesIfItsTurn();
        return this.expectBoard();
    }

    async undo() {
        this.dropLaterMoves();
        assert.ok(this.game.undoPair());
        this.shown = this.game.moves.length;
        this.synced = false;
        await this.page.click("#undo");
        return this.expectBoard();
    }

    async stepTo(count, act) {
        this.shown = count;
        await act();
        return this.expectBoard();
    }

    // "Play on from here": the later moves dropped, and the brain's move if it is its turn.
    async playOn() {
        this.dropLaterMoves();
        await this.page.click("#play-on");
        await waitIdle(this.page);
        await this.brainMovesIfItsTurn();
        return this.expectBoard();
    }

    // A game loaded from the move field or a link, shown at its end; the brain moves if it is its
    // turn. `act` makes the page load it.
    async load(cells, brainStarts, act) {
        this.game = gameOf(cells, brainStarts);
        assert.ok(this.game instanceof Game, String(this.game));
        this.shown = this.game.moves.length;
        this.synced = false;
        await act();
        await waitIdle(this.page);
        await this.brainMovesIfItsTurn();
        return this.expectBoard();
    }

    // The native brain's move for the player at the point shown, as the page asks for a hint.
    async hint() {
        const reply = await this.native.ask(this.board.boardBlock(PLAYER));
        this.synced = false;
        return reply.trim().split(",").map(Number);
    }

    // A cell next to the stones, picked by a fixed-seed generator: a weak but lively opponent.
    pickMove() {
        const board = this.board;
        const near = [];
        for (let x = 0; x < SIZE; ++x) {
            for (let y = 0; y < SIZE; ++y) {
                if (board.at(x, y)) continue;
                let touches = false;
                for (let dx = -1; dx <= 1; ++dx) {
                    for (let dy = -1; dy <= 1; ++dy) touches ||= Boolean(board.at(x + dx, y + dy));
                }
                if (touches) near.push([x, y]);
            }
        }
        if (near.length === 0) return [9, 9];
        this.seed = (this.seed * 1103515245 + 12345) % 2147483648;
        return near[this.seed % near.length];
    }

    async playToEnd(limit = 150, act) {
        let shown;
        for (let i = 0; i < limit && !this.game.over; ++i) {
            const [x, y] = this.pickMove();
            shown = await this.playerMove(x, y, act && (() => act(x, y)));
        }
        assert.ok(this.game.over, `no end after ${limit} moves`);
        return shown;
    }

    // The page shows exactly the expected stones at the point shown, the last move, the status's
    // state, the move list of the whole game and the five.
    async expectBoard() {
        const shown = await readPage(this.page);
        const board = this.board;
        const blackBy = this.game.brainStarts ? BRAIN : PLAYER;
        const expected = board.moves
            .map((m) => ({ x: m.x, y: m.y, stone: m.by === blackBy ? "black" : "white" }))
            .sort((a, b) => a.x - b.x || a.y - b.y);
        const stones = shown.stones.map(({ x, y, stone }) => ({ x, y, stone }));
        assert.deepEqual(stones, expected);
        const last = board.lastMove;
        assert.deepEqual(shown.marked("last"), last ? [[last.x, last.y]] : []);
        assert.equal(shown.moves.length, this.game.moves.length);
        shown.moves.forEach((text, i) => {
            const move = this.game.moves[i];
            assert.ok(text.startsWith(`${move.by === PLAYER ? "You" : "Quintet"} ${move.x},${move.y}`), text);
        });
        assert.equal(shown.state, board.over ? "over" : "ready");
        assert.deepEqual(shown.marked("five"), board.result?.five ?? []);
        assert.equal(shown.stepCount, `${this.shown} / ${this.game.moves.length}`);
        const colour = blackBy === PLAYER ? "black" : "white";
        assert.ok(shown.status.startsWith(`You are ${colour}. `), shown.status);
        return shown;
    }

    close() {
        return this.native.close();
    }
}

export function expectedResultLine(game) {
    const colour = game.brainStarts ? "white" : "black";
    if (game.result.draw) return `You are ${colour}. Draw: the board is full.`;
    const who = game.result.winner === PLAYER ? "You win" : "Quintet wins";
    return `You are ${colour}. ${who} with five in a row: ${game.result.five.map((c) => c.join(",")).join(" ")}.`;
}
