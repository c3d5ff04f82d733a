// The WebAssembly module in node against the native brain: the same replies to the bench
// suite's positions and to a game's command lines, errors included, a look at the thinking
// that agrees with each reply, and the easier opponents' replies against the reference search
// at their depth. Run on the release module and on a sanitizer build of it.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { Game, gameOf } from "../js/game.js";
import { NativeBrain, referenceBrain } from "./native_brain.mjs";
import { benchSuite, boardBlock, loadModule, moduleDir } from "./module.mjs";

let brain;
let native;

before(async () => {
    brain = await loadModule();
    native = new NativeBrain();
});

after(() => native?.close());

// The thinking the page reads after a reply, as {vcf, candidates} of "x,y" words.
function thinkingAt(cell) {
    const [x, y] = cell.split(",").map(Number);
    const [vcfLine, candidateLine = "candidates"] = brain.thinking(x, y).trimEnd().split("\n");
    return { vcf: vcfLine.split(" ")[1], candidates: candidateLine.split(" ").slice(1) };
}

test(`every bench position: the native brain's reply, and thinking that agrees (${moduleDir})`, async () => {
    for (const position of benchSuite()) {
        const commands = boardBlock(position.moves);
        const reply = brain.send(commands);
        assert.equal(reply, await native.ask(commands), position.name);
        const cell = reply.trim();
        const { vcf, candidates } = thinkingAt(cell);
        // The forced-win solver's reply is its first move, found without a search; any other
        // reply is one of the root's cells, unless it has none and the brain fell back.
        if (vcf === "none") {
            assert.ok(candidates.length === 0 || candidates.includes(cell), `${position.name}: ${cell}`);
        } else {
            assert.deepEqual([vcf, candidates], [cell, []], position.name);
        }
    }
});

// Each step's lines end with an ABOUT, whose reply tells the native brain's last line.
const steps = [
    { name: "a new game", commands: "START 20\n" },
    { name: "the first move", commands: "BEGIN\n" },
    { name: "limits, which have no reply", commands: "INFO timeout_turn 1000\nINFO max_memory 0\n" },
    { name: "a move and the reply", commands: "TURN 10,10\n" },
    { name: "a TURN on the cell of the one before", commands: "TURN 10,10\n" },
    { name: "PLAY, read like TURN", commands: "PLAY 11,11\n" },
    { name: "an unknown command and an unsupported size", commands: "UNDO\nSTART 19\n" },
    { name: "a position as a BOARD block", commands: "BOARD\n10,10,1\n11,11,2\n9,9,2\nDONE\n" },
    { name: "CR LF line ends", commands: "START 20\r\nTURN 5,5\r\n" },
    { name: "two games on one line", commands: "START 20 BEGIN START 20\n" },
];

describe("a game's command lines answer as the native brain's", () => {
    let about;
    before(async () => {
        about = await native.ask("ABOUT\n");
        assert.equal(brain.send("ABOUT\n"), about);
    });
    for (const { name, commands } of steps) {
        test(name, async () => {
            const lines = `${commands}ABOUT\n`;
            assert.equal(brain.send(lines), await native.askThrough(lines, about));
        });
    }
});

test("thinking is empty where the brain has no stone", () => {
    brain.send("START 20\nBOARD\n10,10,1\n11,11,2\nDONE\n");
    for (const [x, y] of [[11, 11], [0, 0], [-1, 3], [3, 20]]) {
        assert.equal(brain.thinking(x, y), "", `${x},${y}`);
    }
});

// A game of TURNs from START: the module's and the brain's replies, each move after the first
// on a cell beside the reply before, so the game stays lively and never lands on a stone.
async function playTurns(module, other, turns) {
    const lines = ["START 20\n", "TURN 9,9\n"];
    for (const line of lines) assert.equal(module.send(line), await other.ask(line), line);
    for (let i = 0, last = "9,9"; i < turns; ++i) {
        const reply = module.send(`TURN ${last}\n`);
        assert.equal(reply, await other.ask(`TURN ${last}\n`), `turn ${i}`);
        const [x, y] = reply.trim().split(",").map(Number);
        last = `${Math.min(19, x + 1)},${y === 0 ? 1 : y - 1}`;
    }
}

describe("an easier opponent replies as the reference search at its depth", () => {
    for (const depth of [2, 4]) {
        test(`depth ${depth}: every bench position and a game`, async () => {
            const easier = await loadModule();
            assert.equal(easier.setDepth(depth), depth);
            const reference = referenceBrain(depth);
            try {
                for (const position of benchSuite()) {
                    const commands = boardBlock(position.moves);
                    assert.equal(easier.send(commands), await reference.ask(commands), position.name);
                }
                await playTurns(easier, reference, 12);
            } finally {
                await reference.close();
            }
        });
    }

    // The full depth's reference is slow on crowded boards, which the native brain's own test
    // covers; a game is enough to show that depth 0 restores it after an easier one.
    test("depth 0 after an easier depth is the brain's own: a game as the reference at 6", async () => {
        const module = await loadModule();
        module.setDepth(2);
        assert.equal(module.setDepth(0), 6);
        const reference = referenceBrain(6);
        try {
            await playTurns(module, reference, 8);
        } finally {
            await reference.close();
        }
    });

    test("a depth out of range is refused and the depth kept", async () => {
        const module = await loadModule();
        assert.equal(module.setDepth(4), 4);
        for (const depth of [-1, 7, 100]) assert.equal(module.setDepth(depth), 4, String(depth));
    });
});

describe("the forced-win line, played out, is legal and ends in the brain's five", () => {
    const crowded = benchSuite().find((position) => position.name === "crowded 100 stones");
    const cases = [
        { name: "a double four at once", moves: "5,5 4,5 6,5 8,9 7,5 15,15 8,6 15,17 8,7 17,15 8,8 17,17" },
        { name: "fours on three lines", moves: "5,5 4,5 6,5 9,9 7,5 15,15 9,7 15,17 10,7 17,15 11,7 12,7 6,6 17,17" },
        { name: "a crowded bench position", moves: crowded.moves.join(" ") },
    ];
    for (const { name, moves } of cases) {
        test(name, () => {
            const cells = moves.split(" ");
            const reply = brain.send(boardBlock(cells)).trim();
            const { vcf } = thinkingAt(reply);
            assert.equal(vcf, reply);
            const [x, y] = reply.split(",").map(Number);
            const line = brain.thinking(x, y).trim().split(" ").slice(1);
            assert.ok(line.length >= 3 && line.length % 2 === 1, line.join(" "));
            // Replayed from the position, black first, every step is legal and only the last
            // makes five, for the side of the line's first move.
            const game = gameOf([...cells, ...line].map((cell) => cell.split(",").map(Number)), false);
            assert.ok(game instanceof Game, String(game));
            assert.equal(game.result?.winner, game.moves[cells.length].by);
            assert.equal(gameOf([...cells, ...line.slice(0, -1)].map((c) => c.split(",").map(Number)), false).result, null);
        });
    }
});

test("a searched reply tells the root's value and nodes; one without a search does not", () => {
    brain.send("START 20\n");
    const begin = brain.send("BEGIN\n").trim();
    assert.doesNotMatch(brain.thinking(...begin.split(",").map(Number)), /search/);
    const reply = brain.send(boardBlock(["9,9", "9,10", "10,10", "8,8", "11,11"])).trim();
    assert.match(brain.thinking(...reply.split(",").map(Number)), /\nsearch value -?\d+ nodes [1-9]\d*\n$/);
});
