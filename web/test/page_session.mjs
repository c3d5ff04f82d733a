// The board page in Debian's chromium, driven by puppeteer-core: the page served by python's
// http.server from web/ or opened from a file, the browser found on PATH (or in CHROMIUM), and
// helpers that read the board and play on it the way a person does, with clicks, keys and taps.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { delimiter } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before } from "node:test";
import puppeteer from "puppeteer-core";

export const webRoot = fileURLToPath(new URL("..", import.meta.url));

export function findChromium() {
    if (process.env.CHROMIUM) return process.env.CHROMIUM;
    const names = ["chromium", "chromium-browser", "google-chrome"];
    for (const folder of (process.env.PATH ?? "").split(delimiter)) {
        for (const name of names) {
            if (existsSync(`${folder}/${name}`)) return `${folder}/${name}`;
        }
    }
    throw new Error("no chromium on PATH: install Debian's chromium, or set CHROMIUM");
}

// Serves web/ on a free loopback port; resolves to the server's address and its process.
export function startServer() {
    if (!existsSync(`${webRoot}module/quintet.wasm`)) {
        throw new Error("web/module/ has no module: run tools/web.sh --build-only first");
    }
    const server = spawn(
        "python3",
        ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", webRoot],
        { stdio: ["ignore", "pipe", "ignore"] },
    );
    return new Promise((resolve, reject) => {
        let text = "";
        server.stdout.setEncoding("utf8");
        server.stdout.on("data", (chunk) => {
            text += chunk;
            const match = /port (\d+)/.exec(text);
            if (match) resolve({ url: `http://127.0.0.1:${match[1]}/`, server });
        });
        server.once("exit", (code) => reject(new Error(`http.server exited with ${code}`)));
    });
}

export function launchBrowser() {
    const args = [
        "--headless",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
    ];
    // Chromium will not start as root with its sandbox; a user's run keeps it.
    if (process.getuid?.() === 0) args.push("--no-sandbox");
    return puppeteer.launch({ executablePath: findChromium(), headless: true, args });
}

// The served page and one browser for a test file: started before its first test, stopped after
// its last, when `stop` (the file's own clean-up) runs first. `url` and `browser` are set once
// the tests run; `open` opens a page as openBoard does, of the served page by default.
export function servedBoard(stop = () => {}) {
    const board = { url: undefined, browser: undefined };
    let server;
    before(async () => {
        ({ url: board.url, server } = await startServer());
        board.browser = await launchBrowser();
    });
    after(async () => {
        stop();
        await board.browser?.close();
        server?.kill();
    });
    board.open = (address = board.url, viewport = DESKTOP) => openBoard(board.browser, address, viewport);
    return board;
}

export const DESKTOP = { width: 1280, height: 800 };
export const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
export const PHONE_LANDSCAPE = { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

// A page of the board in a browser context of its own (so its storage starts empty), with every
// console error, page error and failed request recorded.
export async function openBoard(browser, url, viewport = DESKTOP) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(viewport);
    const problems = [];
    const watch = (source) => {
        source.on("console", (message) => {
            if (message.type() === "error") problems.push(`console: ${message.text()}`);
        });
    };
    watch(page);
    page.on("workercreated", watch);
    page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
    page.on("requestfailed", (request) => problems.push(`request failed: ${request.url()}`));
    page.on("response", (response) => {
        if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
    });
    await page.goto(url);
    await waitIdle(page);
    return { page, problems };
}

export const cellSelector = (x, y) => `.cell[data-x="${x}"][data-y="${y}"]`;

// Waits until the page neither loads nor thinks; returns its state ("ready", "over", ...).
export async function waitIdle(page) {
    await page.waitForFunction(() => {
        const state = document.getElementById("status").dataset.state;
        return state && state !== "loading" && state !== "thinking";
    });
    return page.$eval("#status", (status) => status.dataset.state);
}

// What the page shows: each stone and marked cell in x then y order, the status line and the
// move list.
export function readPage(page) {
    return page.evaluate(() => {
        const cells = [...document.querySelectorAll(".cell")].map((cell) => ({
            x: Number(cell.dataset.x),
            y: Number(cell.dataset.y),
            stone: cell.dataset.stone || "",
            classes: [...cell.classList].filter((name) => name !== "cell"),
        }));
        cells.sort((a, b) => a.x - b.x || a.y - b.y);
        return {
            stones: cells.filter((cell) => cell.stone),
            cells,
            // The text on each stone and ghost stone (move numbers, steps of a forced win).
            texts: Object.fromEntries(
                [...document.querySelectorAll(".cell")]
                    .filter((cell) => cell.firstChild.textContent)
                    .map((cell) => [`${cell.dataset.x},${cell.dataset.y}`, cell.firstChild.textContent]),
            ),
            stepCount: document.getElementById("step-count").textContent,
            analysis: document.getElementById("analysis").textContent,
            confirm: document.getElementById("confirm").hidden ? null : document.getElementById("confirm").textContent,
            importError: document.getElementById("import-error").hidden ? null : document.getElementById("import-error").textContent,
            status: document.getElementById("status").textContent,
            state: document.getElementById("status").dataset.state,
            moves: [...document.querySelectorAll("#moves li")].map((item) => item.textContent),
            undoDisabled: document.getElementById("undo").disabled,
        };
    }).then((shown) => ({
        ...shown,
        // The cells that carry a class, such as "five" or "candidate", in x then y order.
        marked: (name) => shown.cells.filter((cell) => cell.classes.includes(name)).map((cell) => [cell.x, cell.y]),
    }));
}
