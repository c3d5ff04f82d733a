// The brain's speed in WebAssembly against the native brain, in one run: every position of the
// bench suite (bench/bench_suite.h) is sent as a BOARD block to the module in node and to the
// native executable, and each reply is timed; per-position and total times and their ratio are
// printed. Each pass starts a fresh module and a fresh process; a position's figure is its
// fastest pass. The native time includes one pipe round trip, measured and printed apart.
// With --browser the module in web/module/ (tools/web.sh --build-only puts it there) is timed
// in chromium as well, on a page's main thread, where the timer counts in steps of 0.1 ms; its
// first pass, which runs partly before the browser has optimised the code, is summed apart.
// Every reply must be the native brain's.
// Usage: node speed_bench.mjs [passes] [--browser]   (QUINTET_BRAIN names the native executable
// and QUINTET_MODULE the module's folder)
import { NativeBrain } from "./native_brain.mjs";
import { benchSuite, boardBlock, loadModule } from "./module.mjs";
import { launchBrowser, startServer } from "./page_session.mjs";

const inBrowser = process.argv.includes("--browser");
const passes = Number(process.argv.slice(2).find((word) => /^\d+$/.test(word)) ?? 3);

function timed(think) {
    const start = process.hrtime.bigint();
    const reply = think();
    return { reply, ms: Number(process.hrtime.bigint() - start) / 1e6 };
}

async function timeNative(brain, text) {
    const start = process.hrtime.bigint();
    const reply = await brain.ask(text);
    return { reply, ms: Number(process.hrtime.bigint() - start) / 1e6 };
}

// A fresh instance of the page's module, and its reply and time for each of `texts`. The module
// is compiled once and its instances share the code, which the browser optimises as it runs:
// a board page keeps its code from move to move, while every pass starts with empty tables.
function timeInPage(page, texts) {
    return page.evaluate(async (texts) => {
        window.quintetCode ??= await WebAssembly.compileStreaming(fetch("quintet.wasm"));
        // The module's loader, added to the page as a script, defines createQuintet.
        const module = await createQuintet({
            instantiateWasm(imports, receive) {
                WebAssembly.instantiate(window.quintetCode, imports).then((instance) => receive(instance));
                return {};
            },
        });
        module._quintet_start();
        const send = module.cwrap("quintet_send", "string", ["string"]);
        return texts.map((text) => {
            const start = performance.now();
            const reply = send(text);
            return { reply, ms: performance.now() - start };
        });
    }, texts);
}

const suite = benchSuite();
const texts = suite.map((position) => boardBlock(position.moves));
const best = suite.map(() => ({ wasm: Infinity, native: Infinity, browser: Infinity }));
const replies = [];
let roundTrip = Infinity;

function record(i, kind, run) {
    replies[i] ??= run.reply;
    if (run.reply !== replies[i]) {
        throw new Error(`${suite[i].name}: ${kind} ${JSON.stringify(run.reply)}, not ${JSON.stringify(replies[i])}`);
    }
    best[i][kind] = Math.min(best[i][kind], run.ms);
}

let firstBrowserPass = [];
let page;
let server;
let browser;
if (inBrowser) {
    let url;
    ({ url, server } = await startServer());
    browser = await launchBrowser();
    page = await browser.newPage();
    await page.goto(`${url}module/`);
    await page.addScriptTag({ url: "quintet.js" });
}
try {
    for (let pass = 0; pass < passes; ++pass) {
        const native = new NativeBrain();
        for (let i = 0; i < 20; ++i) {
            roundTrip = Math.min(roundTrip, (await timeNative(native, "ABOUT\n")).ms);
        }
        for (const [i, text] of texts.entries()) record(i, "native", await timeNative(native, text));
        await native.close();
        const { send } = await loadModule();
        for (const [i, text] of texts.entries()) record(i, "wasm", timed(() => send(text)));
        if (inBrowser) {
            const runs = await timeInPage(page, texts);
            for (const [i, run] of runs.entries()) record(i, "browser", run);
            if (pass === 0) firstBrowserPass = runs.map((run) => run.ms);
        }
    }
} finally {
    await browser?.close();
    server?.kill();
}

const columns = inBrowser ? ["wasm", "browser", "native"] : ["wasm", "native"];
const heads = { wasm: "node ms", browser: "chromium ms", native: "native ms" };
const pad = (text, width) => String(text).padEnd(width);
const ms = (value) => value.toFixed(2).padStart(11);
const ratios = (figures) => columns.slice(0, -1).map((kind) => (figures[kind] / figures.native).toFixed(2).padStart(6));
console.log(`${pad("position", 22)} ${columns.map((kind) => heads[kind].padStart(11)).join(" ")}  ratios to native`);
const total = { wasm: 0, native: 0, browser: 0 };
for (const [i, position] of suite.entries()) {
    for (const kind of columns) total[kind] += best[i][kind];
    console.log(`${pad(position.name, 22)} ${columns.map((kind) => ms(best[i][kind])).join(" ")}  ${ratios(best[i]).join(" ")}`);
}
console.log(`${pad("total", 22)} ${columns.map((kind) => ms(total[kind])).join(" ")}  ${ratios(total).join(" ")}`);
for (const kind of columns.slice(0, -1)) {
    const slowest = Math.max(...best.map((figures) => figures[kind]));
    console.log(`slowest ${heads[kind].split(" ")[0]} think ${slowest.toFixed(2)} ms`);
}
if (inBrowser) {
    const sum = firstBrowserPass.reduce((a, b) => a + b, 0);
    const slowest = Math.max(...firstBrowserPass).toFixed(2);
    console.log(`chromium's first pass, before its code is optimised: total ${sum.toFixed(2)} ms, slowest think ${slowest} ms`);
}
console.log(`native pipe round trip ${roundTrip.toFixed(3)} ms`);
console.log(`${suite.length} positions, fastest of ${passes} passes, node ${process.version}`);
