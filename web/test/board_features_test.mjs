// The board page's features as a player uses them, in chromium with clicks and keys: who
// starts, stepping through a game and playing on from any move, move numbers, loading a game
// from the move field and from a link, the game kept over a reload, a hint, the forced-win line
// and an easier opponent. Every reply of the page's brain is checked against the native brain
// (or the reference search at the easier depth) fed the same commands.
import assert from "node:assert/strict";
import { test } from "node:test";
import { BRAIN } from "../js/game.js";
import { Mirror, expectedResultLine, stopNatives } from "./mirror.mjs";
import { referenceBrain } from "./native_brain.mjs";
import { cellSelector, readPage, servedBoard, waitIdle } from "./page_session.mjs";

const served = servedBoard(stopNatives);

const cells = (text) => text.split(" ").map((cell) => cell.split(",").map(Number));

// A page of the served board with the player's first three moves and the brain's replies played,
// each reply checked by its mirror.
async function openAfterThreeMoves() {
    const { page, problems } = await served.open();
    const mirror = new Mirror(page, false);
    await mirror.start();
    for (let i = 0; i < 3; ++i) await mirror.playerMove(...mirror.pickMove());
    return { page, problems, mirror };
}

async function typeMoves(page, text) {
    await page.$eval("#export-text", (field) => {
        field.value = "";
    });
    await page.type("#export-text", text);
}

test("who starts: at once on an empty board, else for the next game, and the status says the colours", async () => {
    const { page, problems } = await served.open();
    assert.equal((await readPage(page)).status, "You are black. Your move.");
    await page.click('input[name="starter"][value="brain"]');
    await waitIdle(page);
    const mirror = new Mirror(page, true);
    await mirror.start();
    assert.equal((await readPage(page)).status, "You are white. Your move.");
    await mirror.playerMove(...mirror.pickMove());

    // With stones on the board the choice waits for the next game, and the page says so.
    await page.click('input[name="starter"][value="player"]');
    const waiting = await readPage(page);
    assert.equal(waiting.status, "You are white. Your move.");
    assert.equal(waiting.stones.length, 3);
    const note = await page.$eval("#starter-note", (p) => (p.hidden ? "" : p.textContent));
    assert.match(note, /next game: you will play black/);
    await page.click("#new-game");
    await waitIdle(page);
    const fresh = new Mirror(page, false, mirror.native);
    await fresh.start();
    assert.equal((await readPage(page)).status, "You are black. Your move.");
    await fresh.close();
    assert.deepEqual(problems, []);
});

test("stepping back and forward by buttons and keys, and playing on from a move, also after the end", async () => {
    const { page, problems } = await served.open();
    const mirror = new Mirror(page, false);
    await mirror.start();
    for (let i = 0; i < 4; ++i) await mirror.playerMove(...mirror.pickMove());
    const length = mirror.game.moves.length;
    await mirror.stepTo(length - 1, () => page.click("#back"));
    await mirror.stepTo(0, () => page.click("#first"));
    await mirror.stepTo(1, () => page.click("#forward"));
    await mirror.stepTo(length, () => page.click("#last"));
    await page.focus("#new-game");
    await mirror.stepTo(length - 1, () => page.keyboard.press("PageUp"));
    await mirror.stepTo(length - 2, () => page.keyboard.press("PageUp"));
    await mirror.stepTo(length - 1, () => page.keyboard.press("PageDown"));
    await mirror.stepTo(0, () => page.keyboard.press("Home"));
    await mirror.stepTo(length, () => page.keyboard.press("End"));
    // A move in the list jumps there.
    await mirror.stepTo(3, () => page.click("#moves li:nth-child(3)"));
    const viewing = await readPage(page);
    assert.match(viewing.status, /^You are black\. Move 3 of 8; the next is Quintet's \(white\)\./);

    // The brain's turn at the point shown: Play on drops the later moves and the brain
    // answers the game up to there.
    await mirror.playOn();
    assert.equal(mirror.game.moves.length, 4);

    // A stone at a point where it is the player's turn drops the later moves too.
    for (let i = 0; i < 3; ++i) await mirror.playerMove(...mirror.pickMove());
    await mirror.stepTo(2, () => page.click("#moves li:nth-child(2)"));
    await mirror.playerMove(...mirror.pickMove());
    assert.equal(mirror.game.moves.length, 4);

    // After the end the game can be stepped through and played on from any move.
    await mirror.playToEnd();
    const end = mirror.game.moves.length;
    assert.equal((await readPage(page)).status, expectedResultLine(mirror.game));
    await mirror.stepTo(end - 3, () => page.click("#back").then(() => page.click("#back")).then(() => page.click("#back")));
    if (mirror.board.toMove === BRAIN) await mirror.stepTo(end - 4, () => page.click("#back"));
    await mirror.playerMove(...mirror.pickMove());
    assert.equal((await readPage(page)).state, mirror.game.over ? "over" : "ready");
    await mirror.close();
    assert.deepEqual(problems, []);
});

test("move numbers: every stone shows its number while the toggle is on", async () => {
    const { page, problems, mirror } = await openAfterThreeMoves();
    await page.click("#numbers");
    const numbered = await readPage(page);
    const expected = Object.fromEntries(mirror.game.moves.map((m, i) => [`${m.x},${m.y}`, String(i + 1)]));
    assert.deepEqual(numbered.texts, expected);
    // Stepping back hides the later stones' numbers with the stones.
    await mirror.stepTo(2, () => page.click("#moves li:nth-child(2)"));
    assert.deepEqual(Object.keys((await readPage(page)).texts).length, 2);
    await page.click("#numbers");
    assert.deepEqual((await readPage(page)).texts, {});
    await mirror.close();
    assert.deepEqual(problems, []);
});

test("loading moves from the field: the export line and pasted x,y lists; a bad text loads nothing", async () => {
    const { page, problems } = await served.open();
    const mirror = new Mirror(page, false);
    await mirror.start();
    const loads = [
        { text: "9,9 10,10 11,9", moves: "9,9 10,10 11,9" },
        { text: "[9,9], [10,9]\n(8,8)\n7,7", moves: "9,9 10,9 8,8 7,7" },
    ];
    for (const { text, moves } of loads) {
        await mirror.load(cells(moves), false, async () => {
            await typeMoves(page, text);
            await page.click("#import");
        });
        // The game goes on from the loaded position, and its export is the line read.
        await mirror.playerMove(...mirror.pickMove());
        await page.click("#export");
        assert.equal(await page.$eval("#export-text", (field) => field.value), mirror.game.exportText());
    }
    const before = await readPage(page);
    for (const [text, why] of [
        ["9,9 9,9", "Not loaded: move 2, 9,9, is taken."],
        ["9,9 next", 'Not loaded: "n" is not part of a move: write moves as x,y.'],
    ]) {
        await typeMoves(page, text);
        await page.click("#import");
        const shown = await readPage(page);
        assert.equal(shown.importError, why);
        assert.deepEqual(shown.stones, before.stones);
    }
    await mirror.close();
    assert.deepEqual(problems, []);
});

test("a link carries the game: copied from one page, it opens the same game in another", async () => {
    const { mirror, ...first } = await openAfterThreeMoves();
    await first.page.click("#share");
    const link = await first.page.$eval("#export-text", (field) => field.value);
    assert.ok(link.startsWith(`${served.url}#moves=`), link);
    await mirror.close();

    // The other page, in a fresh browser context, shows the game and plays on from it.
    const second = await served.open(link);
    const other = new Mirror(second.page, false);
    assert.equal(await other.native.ask("START 20\n"), "OK\n");
    await other.load(mirror.game.moves.map((m) => [m.x, m.y]), false, () => {});
    await other.playerMove(...other.pickMove());

    // A link with Quintet as black, to move: it answers the position at once.
    const third = await served.open(`${served.url}#moves=9,9;10,10&first=brain`);
    const brainFirst = new Mirror(third.page, true);
    assert.equal(await brainFirst.native.ask("START 20\n"), "OK\n");
    await brainFirst.load(cells("9,9 10,10"), true, () => {});
    assert.equal(brainFirst.game.moves.length, 3);
    await other.close();
    await brainFirst.close();
    assert.deepEqual([...first.problems, ...second.problems, ...third.problems], []);
});

test("a reload keeps the game, the point shown and the settings; the game goes on from a BOARD block", async () => {
    const { page, problems, mirror } = await openAfterThreeMoves();
    await page.click("#numbers");
    await page.select("#depth", "2");
    await mirror.stepTo(4, () => page.click("#moves li:nth-child(4)"));
    await page.reload();
    await waitIdle(page);
    assert.equal(await page.$eval("#depth", (select) => select.value), "2");
    await page.select("#depth", "0");
    // The reloaded page has a fresh brain, as a fresh native brain is.
    await mirror.close();
    const reloaded = new Mirror(page, false);
    assert.equal(await reloaded.native.ask("START 20\n"), "OK\n");
    reloaded.game = mirror.game;
    reloaded.shown = 4;
    const shown = await reloaded.expectBoard();
    assert.equal(Object.keys(shown.texts).length, 4, "the move numbers are still on");
    await reloaded.stepTo(mirror.game.moves.length, () => page.click("#last"));
    await reloaded.playerMove(...reloaded.pickMove());
    await reloaded.close();
    assert.deepEqual(problems, []);
});

test("a hint shows the brain's move for the player and plays nothing", async () => {
    const { page, problems, mirror } = await openAfterThreeMoves();
    await page.click("#hint");
    await waitIdle(page);
    const hint = await mirror.hint();
    const shown = await mirror.expectBoard();
    assert.deepEqual(shown.marked("hint"), [hint]);
    // The player takes the hint; the brain, which was asked for the player's move, is sent the
    // whole game.
    await mirror.playerMove(...hint);
    assert.deepEqual((await readPage(page)).marked("hint"), []);
    await mirror.close();
    assert.deepEqual(problems, []);
});

test("a forced win: the analysis gives its line and the board numbers its steps", async () => {
    const { page, problems } = await served.open();
    await page.click("#show-thinking");
    await page.click('input[name="starter"][value="brain"]');
    await waitIdle(page);
    const mirror = new Mirror(page, true);
    await mirror.start();
    // Quintet (black) to move, with fours to make on three lines.
    const position = "5,5 4,5 6,5 9,9 7,5 15,15 9,7 15,17 10,7 17,15 11,7 12,7 6,6 17,17";
    await mirror.load(cells(position), true, async () => {
        await typeMoves(page, position);
        await page.click("#import");
    });
    const shown = await readPage(page);
    const reply = mirror.game.lastMove;
    const match = /^Quintet's (\d+,\d+) forces a win by fours: ([\d, ]+)\.$/.exec(shown.analysis);
    assert.ok(match, shown.analysis);
    const line = match[2].split(" ");
    assert.equal(line[0], `${reply.x},${reply.y}`);
    assert.ok(shown.moves.at(-1).includes("VCF"));
    assert.deepEqual(shown.marked("vcf"), [[reply.x, reply.y]]);
    // Each step after the reply is drawn on its cell with its number.
    const steps = Object.fromEntries(line.slice(1).map((cell, i) => [cell, String(i + 2)]));
    assert.deepEqual(shown.texts, steps);
    await page.click("#show-thinking");
    assert.deepEqual((await readPage(page)).texts, {});
    await mirror.close();
    assert.deepEqual(problems, []);
});

test("an easier opponent plays the reference search's moves at its depth, labelled; full strength is the default", async () => {
    for (const depth of [2, 4]) {
        // A fresh page for each depth, so that its brain's generator starts where the reference
        // brain's does.
        const { page, problems } = await served.open();
        const options = await page.$$eval("#depth option", (all) => all.map((o) => [o.value, o.textContent, o.selected]));
        assert.deepEqual(options.map(([value, , selected]) => [value, selected]), [["0", true], ["4", false], ["2", false]]);
        assert.match(options.find(([value]) => value === String(depth))[1], new RegExp(`${depth} moves deep`));
        await page.select("#depth", String(depth));
        const mirror = new Mirror(page, false, referenceBrain(depth));
        await mirror.start();
        let searched = 0;
        for (let i = 0; i < 10 && !mirror.game.over; ++i) {
            const { analysis } = await mirror.playerMove(...mirror.pickMove());
            if (analysis.includes(`searching ${depth} moves deep`)) ++searched;
        }
        assert.ok(searched > 0, "no reply labelled with its depth");
        await mirror.close();
        assert.deepEqual(problems, []);
    }
});

test("clicks at a point of the past where Quintet is to move play nothing", async () => {
    const { page, problems } = await served.open();
    const mirror = new Mirror(page, false);
    await mirror.start();
    for (let i = 0; i < 2; ++i) await mirror.playerMove(...mirror.pickMove());
    await mirror.stepTo(1, () => page.click("#moves li:nth-child(1)"));
    const [x, y] = mirror.pickMove();
    await page.click(cellSelector(x, y));
    await mirror.expectBoard();
    assert.equal((await readPage(page)).state, "ready");
    await mirror.close();
    assert.deepEqual(problems, []);
});
