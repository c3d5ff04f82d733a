// The board page on the screens players hold, and opened straight from a file: at desktop,
// phone-portrait and phone-landscape sizes the whole board is in view with legible labels, a
// closed edge and the panel reachable; a mouse previews its stone, a finger's tap shows a stone
// that a second tap or the confirm button plays. The page built into one file, and the one in
// the unpacked release archive, play whole games from file://; the page of modules, which a
// browser does not load from a file, says how to serve it. The screenshots of docs/ come from
// these runs.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { before, describe, test } from "node:test";
import { fileURLToPath, pathToFileURL } from "node:url";
import { Mirror, expectedResultLine, stopNatives } from "./mirror.mjs";
import {
    DESKTOP,
    PHONE,
    PHONE_LANDSCAPE,
    cellSelector,
    readPage,
    servedBoard,
    waitIdle,
} from "./page_session.mjs";

const root = fileURLToPath(new URL("../..", import.meta.url));
const screenshotDir = `${root}build/wasm`;
const onePage = `${root}build/wasm/page/index.html`;
const archive = `${root}build/quintet-1.0.zip`;
let unpacked;

const served = servedBoard(() => {
    stopNatives();
    if (unpacked) rmSync(unpacked, { recursive: true });
});

before(() => {
    mkdirSync(screenshotDir, { recursive: true });
});

// Where the board and the panel are, how large the labels are, and what scrolls.
function measure(page) {
    return page.evaluate(() => {
        const box = (element) => {
            const r = element.getBoundingClientRect();
            return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
        };
        const labels = [...document.querySelectorAll(".label:not(.corner)")];
        const cell = document.querySelector(".cell");
        const edge = getComputedStyle(document.querySelector('.cell[data-x="0"][data-y="5"]'), "::before");
        const top = getComputedStyle(document.querySelector('.cell[data-x="5"][data-y="0"]'), "::after");
        // Two neighbouring column labels overlap when the text of one runs into the next.
        const widths = labels.slice(0, 20).map((label) => {
            const range = document.createRange();
            range.selectNodeContents(label);
            return { text: range.getBoundingClientRect(), box: label.getBoundingClientRect() };
        });
        const overlaps = widths.slice(1).filter((w, i) => w.text.left < widths[i].text.right).length;
        return {
            viewport: { width: innerWidth, height: innerHeight },
            board: box(document.getElementById("board")),
            cell: box(cell),
            status: box(document.getElementById("status")),
            steps: box(document.querySelector(".steps")),
            panel: box(document.querySelector(".panel")),
            moves: document.getElementById("moves").getBoundingClientRect().top - document.querySelector(".panel").getBoundingClientRect().top,
            labelSize: Math.min(...labels.map((label) => parseFloat(getComputedStyle(label).fontSize))),
            overlaps,
            edgeLeft: parseFloat(edge.left),
            edgeTop: parseFloat(top.top),
            pageScroll: { width: document.documentElement.scrollWidth, height: document.documentElement.scrollHeight },
            panelScrolls: getComputedStyle(document.querySelector(".panel")).overflowY === "auto",
        };
    });
}

const screens = [
    { name: "desktop", viewport: DESKTOP, touch: false, shot: "board-page.png" },
    { name: "phone portrait", viewport: PHONE, touch: true, shot: "board-page-phone.png" },
    { name: "phone landscape", viewport: PHONE_LANDSCAPE, touch: true, shot: "board-page-landscape.png" },
];

describe("every screen", () => {
    for (const { name, viewport, touch, shot } of screens) {
        test(`${name}: the board in view, legible and closed, the panel reachable, and a game played`, async () => {
            const { page, problems } = await served.open(served.url, viewport);
            const m = await measure(page);
            const { board, cell, status, steps, panel } = m;
            // The whole board in the window, as large as the window's smaller side allows.
            assert.ok(board.left >= 0 && board.top >= 0, JSON.stringify(board));
            assert.ok(board.right <= m.viewport.width && board.bottom <= m.viewport.height, JSON.stringify(m));
            const side = Math.min(m.viewport.width, m.viewport.height);
            assert.ok(board.width >= side * 0.9, `board ${board.width} px of ${side}`);
            assert.ok(m.pageScroll.width <= m.viewport.width && m.pageScroll.height <= m.viewport.height, JSON.stringify(m.pageScroll));
            assert.ok(m.labelSize >= 10, `labels of ${m.labelSize} px`);
            assert.equal(m.overlaps, 0, "column labels run together");
            // The lines of the outermost cells start at their centres: the board's edge is closed.
            assert.equal(m.edgeLeft, cell.width / 2);
            assert.equal(m.edgeTop, cell.height / 2);
            // The status and the step buttons are in view beside or under the board, and the
            // panel scrolls on its own to the rest.
            for (const part of [status, steps]) {
                assert.ok(part.bottom <= m.viewport.height && part.right <= m.viewport.width, JSON.stringify(part));
                assert.ok(part.top >= board.bottom || part.left >= board.right, JSON.stringify({ part, board }));
            }
            assert.ok(m.panelScrolls && panel.bottom <= m.viewport.height, JSON.stringify(panel));

            const mirror = new Mirror(page, false);
            await mirror.start();
            if (touch) {
                // A first tap shows the stone and the confirm button, and plays nothing.
                const [x, y] = mirror.pickMove();
                await page.tap(cellSelector(x, y));
                const waiting = await readPage(page);
                assert.deepEqual([waiting.stones, waiting.marked("preview"), waiting.confirm], [[], [[x, y]], `Play ${x},${y}`]);
                // A tap elsewhere moves the preview; the button plays it.
                const [ox, oy] = [x + 1, y];
                await page.tap(cellSelector(ox, oy));
                assert.deepEqual((await readPage(page)).marked("preview"), [[ox, oy]]);
                await mirror.playerMove(ox, oy, () => page.tap("#confirm"));
                // A second tap on the same cell plays it too.
                await mirror.playToEnd(150, async (px, py) => {
                    await page.tap(cellSelector(px, py));
                    await page.tap(cellSelector(px, py));
                });
            } else {
                // The mouse's cell shows the player's stone before the click.
                const [x, y] = mirror.pickMove();
                await page.hover(cellSelector(x, y));
                const hovered = await page.$eval(`${cellSelector(x, y)} .stone`, (stone) => getComputedStyle(stone).backgroundColor);
                assert.equal(hovered, "rgb(17, 17, 17)");
                await mirror.playerMove(x, y);
                await mirror.playToEnd();
            }
            assert.equal((await readPage(page)).status, expectedResultLine(mirror.game));
            // The finished game with its move numbers, for the screenshot.
            await (touch ? page.tap("#numbers") : page.click("#numbers"));
            assert.equal(Object.keys((await readPage(page)).texts).length, mirror.game.moves.length);
            await page.$eval(".panel", (panel) => panel.scrollTo(0, 0));
            await page.screenshot({ path: `${screenshotDir}/${shot}` });
            await mirror.close();
            assert.deepEqual(problems, []);
        });
    }
});

describe("from a file", () => {
    test("the page of modules says how to serve it instead of loading for ever", async () => {
        const { page } = await served.open(pathToFileURL(`${root}web/index.html`).href);
        const shown = await readPage(page);
        assert.equal(shown.state, "failed");
        assert.match(shown.status, /python3 -m http\.server -d web 8000/);
        assert.ok(await page.$eval("#new-game", (button) => button.disabled));
    });

    test("the page built into one file plays a game, with the link and a reload", async () => {
        const folder = mkdtempSync(`${tmpdir()}/quintet-page-`);
        try {
            copyFileSync(onePage, `${folder}/index.html`);
            const { page, problems } = await served.open(pathToFileURL(`${folder}/index.html`).href);
            const mirror = new Mirror(page, false);
            await mirror.start();
            for (let i = 0; i < 3; ++i) await mirror.playerMove(...mirror.pickMove());
            await page.reload();
            await waitIdle(page);
            await mirror.close();
            const reloaded = new Mirror(page, false);
            assert.equal(await reloaded.native.ask("START 20\n"), "OK\n");
            reloaded.game = mirror.game;
            reloaded.shown = mirror.game.moves.length;
            await reloaded.expectBoard();
            await reloaded.playToEnd();
            await reloaded.close();
            assert.deepEqual(problems, []);
        } finally {
            rmSync(folder, { recursive: true });
        }
    });

    test("the unpacked release archive's web/index.html plays a whole game", async () => {
        assert.ok(existsSync(archive), `${archive} is missing: tools/package.sh makes it`);
        unpacked = mkdtempSync(`${tmpdir()}/quintet-archive-`);
        const unzip = spawnSync("cmake", ["-E", "tar", "xf", archive], { cwd: unpacked, encoding: "utf8" });
        assert.equal(unzip.status, 0, unzip.stderr);
        const { page, problems } = await served.open(pathToFileURL(`${unpacked}/quintet-1.0/web/index.html`).href, PHONE);
        await page.tap('input[name="starter"][value="brain"]');
        await waitIdle(page);
        const mirror = new Mirror(page, true);
        await mirror.start();
        await mirror.playToEnd(150, async (x, y) => {
            await page.tap(cellSelector(x, y));
            await page.tap("#confirm");
        });
        assert.equal((await readPage(page)).status, expectedResultLine(mirror.game));
        await mirror.close();
        assert.deepEqual(problems, []);
    });
});
