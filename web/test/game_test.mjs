// The page's game rules without a browser: which runs end a game, which moves are refused, what
// undo takes back, a game cut short, the texts sent to the brain and exported, and the move
// texts and links read back.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { BRAIN, Game, PLAYER, SIZE, gameOf, gameOfFragment, linkFragment, parseMoves } from "../js/game.js";

// Plays "x,y" cells in turn from the starter; returns the game.
function played(cells, brainStarts = false) {
    const game = new Game(brainStarts);
    for (const cell of cells.split(" ").filter(Boolean)) {
        const [x, y] = cell.split(",").map(Number);
        assert.ok(game.play(x, y, game.toMove), `${cell} is refused`);
    }
    return game;
}

describe("the end of a game", () => {
    const cases = [
        { name: "a row of five", moves: "0,0 0,5 1,0 1,5 2,0 2,5 3,0 3,5 4,0", five: "0,0 1,0 2,0 3,0 4,0" },
        { name: "a column of five", moves: "7,3 9,9 7,4 9,10 7,5 9,11 7,6 9,13 7,7", five: "7,3 7,4 7,5 7,6 7,7" },
        { name: "a diagonal closed by its middle stone", moves: "1,1 0,9 2,2 1,9 4,4 2,9 5,5 3,8 3,3", five: "1,1 2,2 3,3 4,4 5,5" },
        { name: "an anti-diagonal at the board's corner", moves: "19,0 0,0 18,1 0,2 17,2 0,4 16,3 0,6 15,4", five: "15,4 16,3 17,2 18,1 19,0" },
        { name: "six in a row wins too", moves: "0,3 9,9 1,3 9,10 2,3 9,12 4,3 9,13 5,3 10,19 3,3", five: "0,3 1,3 2,3 3,3 4,3 5,3" },
        { name: "the second side's five", moves: "0,0 5,5 0,2 5,6 0,4 5,7 0,6 5,8 0,8 5,9", five: "5,5 5,6 5,7 5,8 5,9", winner: PLAYER, brainStarts: true },
        { name: "four is not five", moves: "0,0 0,5 1,0 1,5 2,0 2,5 3,0", five: null },
        { name: "a run broken by the other colour", moves: "0,0 2,0 1,0 9,9 3,0 9,10 4,0 9,12 5,0", five: null },
    ];
    for (const { name, moves, five, winner = PLAYER, brainStarts = false } of cases) {
        test(name, () => {
            const game = played(moves, brainStarts);
            if (five === null) {
                assert.equal(game.result, null);
                return;
            }
            assert.equal(game.result.winner, winner);
            assert.deepEqual(game.result.five, five.split(" ").map((c) => c.split(",").map(Number)));
        });
    }

    test("a full board without five is a draw", () => {
        // Cells coloured by ((x >> 1) + y) % 2 hold no five in any direction.
        const first = [];
        const second = [];
        for (let x = 0; x < SIZE; ++x) {
            for (let y = 0; y < SIZE; ++y) (((x >> 1) + y) % 2 ? second : first).push(`${x},${y}`);
        }
        const game = played(first.flatMap((cell, i) => [cell, second[i]]).join(" "));
        assert.deepEqual(game.result, { draw: true });
        assert.equal(game.play(0, 0, game.toMove), false);
    });
});

describe("moves that are refused", () => {
    const cases = [
        { name: "an occupied cell", setup: "9,9", move: [9, 9, BRAIN] },
        { name: "the side not to move", setup: "9,9", move: [3, 3, PLAYER] },
        { name: "the brain before the player's first move", setup: "", move: [3, 3, BRAIN] },
        { name: "off the board", setup: "", move: [20, 0, PLAYER] },
        { name: "after a five", setup: "0,0 0,5 1,0 1,5 2,0 2,5 3,0 3,5 4,0", move: [9, 9, BRAIN] },
    ];
    for (const { name, setup, move } of cases) {
        test(name, () => {
            const game = played(setup);
            const before = game.moves.length;
            assert.equal(game.play(...move), false);
            assert.equal(game.moves.length, before);
        });
    }
});

describe("undo", () => {
    const cases = [
        { name: "takes back the player's move and the reply", moves: "9,9 9,10 10,10 8,8", left: "9,9 9,10" },
        { name: "takes back the player's winning move alone", moves: "0,0 0,5 1,0 1,5 2,0 2,5 3,0 3,5 4,0", left: "0,0 0,5 1,0 1,5 2,0 2,5 3,0 3,5" },
        { name: "takes back the pair after the brain's opening", moves: "9,9 10,10 8,8", brainStarts: true, left: "9,9" },
    ];
    for (const { name, moves, left, brainStarts = false } of cases) {
        test(name, () => {
            const game = played(moves, brainStarts);
            assert.equal(game.undoPair(), true);
            assert.equal(game.exportText(), left);
            assert.equal(game.result, null);
            assert.equal(game.toMove, PLAYER);
            const [x, y] = moves.split(" ").at(-1).split(",").map(Number);
            assert.equal(game.at(x, y), null);
        });
    }

    test("has nothing to take back before the player's first move", () => {
        assert.equal(played("9,9", true).undoPair(), false);
        assert.equal(played("").undoPair(), false);
    });
});

test("the board block lists the brain's stones as 1 and the player's as 2, in move order", () => {
    const game = played("9,9 9,10 10,10", true);
    assert.equal(game.boardBlock(), "BOARD\n9,9,1\n9,10,2\n10,10,1\nDONE\n");
    assert.equal(game.exportText(), "9,9 9,10 10,10");
});

test("a game cut to its first moves drops the later ones, the end included", () => {
    const won = played("0,0 0,5 1,0 1,5 2,0 2,5 3,0 3,5 4,0", true);
    const cut = won.prefix(4);
    assert.equal(cut.exportText(), "0,0 0,5 1,0 1,5");
    assert.equal(cut.result, null);
    assert.equal(cut.toMove, BRAIN);
    assert.equal(cut.at(2, 0), null);
    assert.equal(won.prefix(9).result.winner, BRAIN);
    assert.equal(won.moves.length, 9, "the game cut from is kept whole");
});

test("a hint's board block lists the player's stones as 1", () => {
    assert.equal(played("9,9 9,10").boardBlock(PLAYER), "BOARD\n9,9,1\n9,10,2\nDONE\n");
});

describe("move texts read back", () => {
    const cases = [
        { name: "the export line", text: "9,9 10,10 11,9", cells: [[9, 9], [10, 10], [11, 9]] },
        { name: "one move a line, with spaces and CR LF", text: " 9, 9\r\n10 ,10\n", cells: [[9, 9], [10, 10]] },
        { name: "pairs in brackets, split by commas", text: "[9,9], [10,10], (11,9)", cells: [[9, 9], [10, 10], [11, 9]] },
        { name: "a link's semicolons", text: "9,9;10,10", cells: [[9, 9], [10, 10]] },
        { name: "nothing at all", text: "  ", cells: [] },
        { name: "a word", text: "9,9 pass", error: /"p" is not part of a move/ },
        { name: "a lone number", text: "9,9 10", error: /"1" is not part of a move/ },
        { name: "a negative cell", text: "-1,3", error: /"-"/ },
    ];
    for (const { name, text, cells, error } of cases) {
        test(name, () => {
            const read = parseMoves(text);
            if (error) assert.match(read.message, error);
            else assert.deepEqual(read, cells);
        });
    }
});

describe("a game of cells", () => {
    const cases = [
        { name: "off the board", cells: [[9, 9], [20, 3]], error: "move 2, 20,3, is off the board" },
        { name: "on a stone", cells: [[9, 9], [9, 9]], error: "move 2, 9,9, is taken" },
        { name: "after a five", cells: "0,0 0,5 1,0 1,5 2,0 2,5 3,0 3,5 4,0 9,9", error: "move 10, 9,9, comes after the end" },
    ];
    for (const { name, cells, error } of cases) {
        test(`is refused with the move that is ${name}`, () => {
            const list = typeof cells === "string" ? cells.split(" ").map((c) => c.split(",").map(Number)) : cells;
            assert.equal(gameOf(list, false).message, error);
        });
    }

    test("gives black to the starter and the turn to the side to move", () => {
        const game = gameOf([[9, 9], [9, 10], [10, 10]], true);
        assert.deepEqual(game.moves.map((m) => m.by), [BRAIN, PLAYER, BRAIN]);
        assert.equal(game.toMove, PLAYER);
    });
});

describe("a link", () => {
    test("carries the moves and who has black, and reads back as the same game", () => {
        for (const brainStarts of [false, true]) {
            const game = played("9,9 10,10 8,8", brainStarts);
            const fragment = linkFragment(game);
            const back = gameOfFragment(`#${fragment}`);
            assert.equal(back.exportText(), game.exportText());
            assert.equal(back.brainStarts, brainStarts, fragment);
        }
        assert.equal(linkFragment(played("9,9 10,10")), "moves=9,9;10,10");
    });

    const cases = [
        { name: "without moves carries no game", fragment: "#other=1", result: null },
        { name: "with an empty list carries an empty game", fragment: "#moves=", moves: "" },
        { name: "with a bad move is an error", fragment: "#moves=9,9;x", error: /"x"/ },
        { name: "with a taken cell is an error", fragment: "#moves=9,9;9,9", error: /is taken/ },
    ];
    for (const { name, fragment, result, moves, error } of cases) {
        test(name, () => {
            const read = gameOfFragment(fragment);
            if (error) assert.match(read.message, error);
            else if (moves !== undefined) assert.equal(read.exportText(), moves);
            else assert.equal(read, result);
        });
    }
});
