// The WebAssembly module in node against the native brain: the same replies to the bench
// suite's positions and to a game's command lines, errors included, and a look at the thinking
// that agrees with each reply. Run on the release module and on a sanitizer build of it.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { NativeBrain } from "./native_brain.mjs";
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
