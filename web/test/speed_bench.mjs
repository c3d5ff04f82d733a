// The brain's speed in WebAssembly against the native brain, in one run: every position of the
// bench suite (bench/bench_suite.h) is sent as a BOARD block to the module in node and to the
// native executable, and each reply is timed; per-position and total times and their ratio are
// printed. Each pass starts a fresh module and a fresh process; a position's figure is its
// fastest pass. The native time includes one pipe round trip, measured and printed apart.
// Usage: node speed_bench.mjs [passes]   (QUINTET_BRAIN names the native executable and
// QUINTET_MODULE the module's folder)
import { NativeBrain } from "./native_brain.mjs";
import { benchSuite, boardBlock, loadModule } from "./module.mjs";

const passes = Number(process.argv[2] ?? 3);

async function timeNative(brain, text) {
    const start = process.hrtime.bigint();
    const reply = await brain.ask(text);
    return { reply, ms: Number(process.hrtime.bigint() - start) / 1e6 };
}

function timeModule(send, text) {
    const start = process.hrtime.bigint();
    const reply = send(text);
    return { reply, ms: Number(process.hrtime.bigint() - start) / 1e6 };
}

const suite = benchSuite();
const best = suite.map(() => ({ wasm: Infinity, native: Infinity }));
let roundTrip = Infinity;
for (let pass = 0; pass < passes; ++pass) {
    const { send } = await loadModule();
    const native = new NativeBrain();
    for (let i = 0; i < 20; ++i) {
        roundTrip = Math.min(roundTrip, (await timeNative(native, "ABOUT\n")).ms);
    }
    for (const [i, position] of suite.entries()) {
        const text = boardBlock(position.moves);
        const wasm = timeModule(send, text);
        const nativeRun = await timeNative(native, text);
        if (wasm.reply !== nativeRun.reply) {
            throw new Error(`${position.name}: module ${wasm.reply} but native ${nativeRun.reply}`);
        }
        best[i].wasm = Math.min(best[i].wasm, wasm.ms);
        best[i].native = Math.min(best[i].native, nativeRun.ms);
    }
    await native.close();
}

const pad = (text, width) => String(text).padEnd(width);
const ms = (value) => value.toFixed(2).padStart(9);
console.log(`${pad("position", 22)} ${"wasm ms".padStart(9)} ${"native ms".padStart(9)}  ratio`);
let wasmTotal = 0;
let nativeTotal = 0;
for (const [i, position] of suite.entries()) {
    const { wasm, native } = best[i];
    wasmTotal += wasm;
    nativeTotal += native;
    console.log(`${pad(position.name, 22)} ${ms(wasm)} ${ms(native)}  ${(wasm / native).toFixed(2)}`);
}
console.log(`${pad("total", 22)} ${ms(wasmTotal)} ${ms(nativeTotal)}  ${(wasmTotal / nativeTotal).toFixed(2)}`);
const slowest = Math.max(...best.map((figure) => figure.wasm));
console.log(`slowest wasm think ${slowest.toFixed(2)} ms; native pipe round trip ${roundTrip.toFixed(3)} ms`);
console.log(`${suite.length} positions, fastest of ${passes} passes, node ${process.version}`);
