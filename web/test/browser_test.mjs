// The board page in a real browser: whole games played by clicks and keys, each of the brain's
// replies checked against the native brain fed the same commands, the five, the result line,
// undo, the thinking shown, the refused clicks, a phone-sized screen and a silent console.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { BRAIN, Game, PLAYER, SIZE } from "../js/game.js";
import { NativeBrain } from "./native_brain.mjs";
import {
    cellSelector,
    launchBrowser,
    openBoard,
    readPage,
    startServer,
    waitIdle,
} from "./page_session.mjs";

const root = fileURLToPath(new URL("../..", import.meta.url));
// Beside the module the test plays with.
const screenshotDir = `${root}build/wasm`;
let server;
let browser;
let url;
// Every native brain started, so that a failed test does not leave one running.
const natives = [];

before(async () => {
    ({ url, server } = await startServer());
    browser = await launchBrowser();
});

after(async () => {
    for (const native of natives) native.child.kill();
    await browser?.close();
    server?.kill();
});

// The page's game as the test expects it, with the native brain answering what the page's brain
// should: TURN while the brain holds the game, a BOARD block of the whole game after an undo.
class Mirror {
    constructor(page, brainStarts) {
        this.page = page;
        this.game = new Game(brainStarts);
        this.native = new NativeBrain();
        natives.push(this.native);
        this.synced = false;
        this.seed = 12345;
    }

    async start() {
        assert.equal(await this.native.ask("START 20\n"), "OK\n");
        this.synced = true;
        if (this.game.brainStarts) await this.brainReplies("BEGIN\n");
        await this.expectBoard();
    }

    async brainReplies(commands) {
        const reply = await this.native.ask(commands);
        const [x, y] = reply.trim().split(",").map(Number);
        assert.ok(this.game.play(x, y, BRAIN), `the native brain's reply ${reply} is not legal`);
        this.synced = true;
    }

    // The player's move, as the page should take it after `act` (a click by default); then the
    // brain's reply, unless the move ended the game.
    async playerMove(x, y, act = () => this.page.click(cellSelector(x, y))) {
        assert.ok(this.game.play(x, y, PLAYER), `the test chose an illegal move ${x},${y}`);
        await act();
        await waitIdle(this.page);
        if (!this.game.over) {
            await this.brainReplies(this.synced ? `TURN ${x},${y}\n` : this.game.boardBlock());
        }
        return this.expectBoard();
    }

    async undo() {
        assert.ok(this.game.undoPair());
        this.synced = false;
        await this.page.click("#undo");
        return this.expectBoard();
    }

    // A cell next to the stones, picked by a fixed-seed generator: a weak but lively opponent.
    pickMove() {
        const near = [];
        for (let x = 0; x < SIZE; ++x) {
            for (let y = 0; y < SIZE; ++y) {
                if (this.game.at(x, y)) continue;
                let touches = false;
                for (let dx = -1; dx <= 1; ++dx) {
                    for (let dy = -1; dy <= 1; ++dy) touches ||= Boolean(this.game.at(x + dx, y + dy));
                }
                if (touches) near.push([x, y]);
            }
        }
        if (near.length === 0) return [9, 9];
        this.seed = (this.seed * 1103515245 + 12345) % 2147483648;
        return near[this.seed % near.length];
    }

    async playToEnd(limit = 150) {
        let shown;
        for (let i = 0; i < limit && !this.game.over; ++i) shown = await this.playerMove(...this.pickMove());
        assert.ok(this.game.over, `no end after ${limit} moves`);
        return shown;
    }

    // The page shows exactly the expected stones, the last move, the status and the move list.
    async expectBoard() {
        const shown = await readPage(this.page);
        const blackBy = this.game.brainStarts ? BRAIN : PLAYER;
        const expected = this.game.moves
            .map((m) => ({ x: m.x, y: m.y, stone: m.by === blackBy ? "black" : "white" }))
            .sort((a, b) => a.x - b.x || a.y - b.y);
        const stones = shown.stones.map(({ x, y, stone }) => ({ x, y, stone }));
        assert.deepEqual(stones, expected);
        const last = this.game.lastMove;
        assert.deepEqual(shown.marked("last"), last ? [[last.x, last.y]] : []);
        assert.equal(shown.moves.length, this.game.moves.length);
        shown.moves.forEach((text, i) => {
            const move = this.game.moves[i];
            assert.ok(text.startsWith(`${move.by === PLAYER ? "You" : "Quintet"} ${move.x},${move.y}`), text);
            if (move.by === BRAIN) assert.match(text, / · [\d.]+ ms/);
        });
        assert.equal(shown.state, this.game.over ? "over" : "ready");
        assert.deepEqual(shown.marked("five"), this.game.result?.five ?? []);
        return shown;
    }

    close() {
        return this.native.close();
    }
}

function expectedResultLine(game) {
    if (game.result.draw) return "Draw: the board is full.";
    const who = game.result.winner === PLAYER ? "You win" : "Quintet wins";
    return `${who} with five in a row: ${game.result.five.map((c) => c.join(",")).join(" ")}.`;
}

async function exportedMoves(page) {
    return page.$eval("#export-text", (field) => field.value);
}

// The moves that the match tool reads from `line` as the one line of an openings file.
function matchToolOpening(line) {
    const folder = mkdtempSync(`${tmpdir()}/quintet-web-`);
    writeFileSync(`${folder}/openings.txt`, `${line}\n`);
    const script = "import json, sys, match; print(json.dumps(match.load_openings(sys.argv[1])))";
    const run = spawnSync("python3", ["-c", script, `${folder}/openings.txt`], { cwd: `${root}tools`, encoding: "utf8" });
    rmSync(folder, { recursive: true });
    assert.equal(run.status, 0, run.stderr);
    return JSON.parse(run.stdout)[0];
}

async function newGame(page, brainStarts) {
    await page.click(`input[name="starter"][value="${brainStarts ? BRAIN : PLAYER}"]`);
    await page.click("#new-game");
    await waitIdle(page);
}

test("a whole game the player starts: the native brain's replies, the five and the result", async () => {
    const { page, problems } = await openBoard(browser, url);
    const mirror = new Mirror(page, false);
    await mirror.start();
    await page.click("#show-thinking");
    let shaded = 0;
    for (let i = 0; i < 150 && !mirror.game.over; ++i) {
        const shown = await mirror.playerMove(...mirror.pickMove());
        const last = mirror.game.lastMove;
        if (last.by !== BRAIN) continue;
        // A reply of the forced-win solver is tagged and weighs no cell; any other reply is one of
        // the root's shaded cells, unless none is shaded and the brain fell back on a cell.
        const candidates = shown.marked("candidate");
        const tagged = shown.moves.at(-1).includes("VCF");
        assert.deepEqual(shown.marked("vcf"), tagged ? [[last.x, last.y]] : []);
        if (tagged) assert.deepEqual(candidates, []);
        if (candidates.length) {
            ++shaded;
            assert.ok(candidates.some(([x, y]) => x === last.x && y === last.y), `${last.x},${last.y} not shaded`);
        }
    }
    assert.ok(mirror.game.over);
    assert.ok(shaded > 0, "no reply shaded any candidate");
    const shown = await readPage(page);
    assert.equal(shown.status, expectedResultLine(mirror.game));

    // A finished game takes no more moves.
    const [x, y] = mirror.pickMove();
    await page.click(cellSelector(x, y));
    assert.equal((await readPage(page)).stones.length, mirror.game.moves.length);

    await page.click("#export");
    assert.equal(await exportedMoves(page), mirror.game.exportText());
    await page.$eval("#export-text", (field) => {
        field.setSelectionRange(0, 0);
        field.blur();
    });
    mkdirSync(screenshotDir, { recursive: true });
    await page.screenshot({ path: `${screenshotDir}/finished-game.png` });

    // Without the thinking shown, nothing is shaded.
    await page.click("#show-thinking");
    const plain = await readPage(page);
    assert.deepEqual([plain.marked("candidate"), plain.marked("vcf")], [[], []]);

    await mirror.close();
    assert.deepEqual(problems, []);
});

test("Quintet starts; undo takes back pairs and the game goes on from a BOARD block", async () => {
    const { page, problems } = await openBoard(browser, url);
    await newGame(page, true);
    const mirror = new Mirror(page, true);
    await mirror.start();
    assert.equal((await readPage(page)).undoDisabled, true);
    for (let i = 0; i < 4; ++i) await mirror.playerMove(...mirror.pickMove());
    await mirror.undo();
    await mirror.undo();
    await mirror.playerMove(...mirror.pickMove());

    // A game in progress exports as an opening the match tool accepts.
    await page.click("#export");
    const exported = await exportedMoves(page);
    assert.equal(exported, mirror.game.exportText());
    assert.deepEqual(matchToolOpening(exported), mirror.game.moves.map((m) => [m.x, m.y]));
    await mirror.playToEnd();

    // Undo after the end: the game goes on, and the next move resends it.
    await mirror.undo();
    await mirror.playerMove(...mirror.pickMove());
    await mirror.playToEnd();
    assert.equal((await readPage(page)).status, expectedResultLine(mirror.game));
    await mirror.close();
    assert.deepEqual(problems, []);
});

test("clicks out of turn, on a stone or while the brain thinks play nothing", async () => {
    const { page, problems } = await openBoard(browser, url);
    // A click that lands while a new game starts: with the player to move, while the brain
    // answers START; with the brain to move, while it makes its first move.
    const clickDuringNewGame = async (starter) => {
        await page.click(`input[name="starter"][value="${starter}"]`);
        await page.evaluate((cell) => {
            document.getElementById("new-game").click();
            document.querySelector(cell).click();
        }, cellSelector(3, 3));
        await waitIdle(page);
    };
    await clickDuringNewGame(PLAYER);
    const empty = await readPage(page);
    assert.deepEqual([empty.stones, empty.moves], [[], []]);
    await clickDuringNewGame(BRAIN);
    const mirror = new Mirror(page, true);
    await mirror.start();

    const [bx, by] = [mirror.game.lastMove.x, mirror.game.lastMove.y];
    await page.click(cellSelector(bx, by));
    await mirror.expectBoard();

    // Two clicks in one task: the second comes while the brain thinks about the first.
    const [x, y] = mirror.pickMove();
    const second = [x === 0 ? 1 : x - 1, y];
    await mirror.playerMove(x, y, () =>
        page.evaluate(
            (first, other) => {
                document.querySelector(first).click();
                document.querySelector(other).click();
            },
            cellSelector(x, y),
            cellSelector(...second),
        ),
    );
    assert.notEqual(mirror.game.at(...second)?.by, PLAYER);
    await mirror.close();
    assert.deepEqual(problems, []);
});

test("the keyboard plays: Tab reaches the board, arrows move a visible focus, Enter and Space play", async () => {
    const { page, problems } = await openBoard(browser, url);
    const mirror = new Mirror(page, false);
    await mirror.start();
    await page.keyboard.press("Tab");
    const focus = () =>
        page.evaluate(() => {
            const cell = document.activeElement;
            return { at: [Number(cell.dataset.x), Number(cell.dataset.y)], outline: getComputedStyle(cell).outlineStyle };
        });
    assert.deepEqual(await focus(), { at: [9, 9], outline: "solid" });
    for (const key of ["ArrowRight", "ArrowRight", "ArrowDown"]) await page.keyboard.press(key);
    assert.deepEqual((await focus()).at, [11, 10]);
    await mirror.playerMove(11, 10, () => page.keyboard.press("Enter"));

    // The focus stays on the board after the reply; the arrows stop at its edge.
    for (let i = 0; i < 12; ++i) await page.keyboard.press("ArrowUp");
    assert.deepEqual(await focus(), { at: [11, 0], outline: "solid" });
    await mirror.playerMove(11, 0, () => page.keyboard.press("Space"));
    await mirror.close();
    assert.deepEqual(problems, []);
});

test("on a phone-sized screen the board fits, takes taps and stays in view", async () => {
    const phone = { width: 360, height: 740, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
    const { page, problems } = await openBoard(browser, url, phone);
    const size = await page.evaluate(() => ({
        board: document.getElementById("board").getBoundingClientRect().right,
        page: document.documentElement.scrollWidth,
    }));
    assert.ok(size.board <= phone.width && size.page <= phone.width, JSON.stringify(size));
    const mirror = new Mirror(page, false);
    await mirror.start();
    // The taps land on the board in view, and the move list, below it, grows without taking
    // the page away from the board.
    for (let i = 0; i < 6 && !mirror.game.over; ++i) {
        const [x, y] = mirror.pickMove();
        await mirror.playerMove(x, y, () => page.tap(cellSelector(x, y)));
    }
    assert.equal(await page.evaluate(() => window.scrollY), 0);
    mkdirSync(screenshotDir, { recursive: true });
    await page.screenshot({ path: `${screenshotDir}/phone.png` });
    await mirror.close();
    assert.deepEqual(problems, []);
});
