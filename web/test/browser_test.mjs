// The board page in a real browser: whole games played by clicks and keys, each of the brain's
// replies checked against the native brain fed the same commands, the five, the result line,
// undo, the thinking shown, the refused clicks and a silent console.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { BRAIN, PLAYER } from "../js/game.js";
import { Mirror, expectedResultLine, stopNatives } from "./mirror.mjs";
import { cellSelector, readPage, servedBoard, waitIdle } from "./page_session.mjs";

const root = fileURLToPath(new URL("../..", import.meta.url));
// Beside the module the test plays with.
const screenshotDir = `${root}build/wasm`;
const served = servedBoard(stopNatives);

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
    const { page, problems } = await served.open();
    const mirror = new Mirror(page, false);
    await mirror.start();
    // The brain thinks in a worker, off the page's thread.
    assert.equal(page.workers().length, 1);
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
        // The analysis of a searched reply gives the root's value, nodes and time.
        if (!tagged) assert.match(shown.analysis, new RegExp(`^Quintet's ${last.x},${last.y}: (root value -?\\d+, [\\d,]+ nodes?|no search needed).* ms\\.$`));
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
    const { page, problems } = await served.open();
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
    const { page, problems } = await served.open();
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
    const { page, problems } = await served.open();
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
