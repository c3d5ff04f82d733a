// The brain's WebAssembly module in node, and the bench suite's positions as the commands that
// the module and the native brain are both given.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("../..", import.meta.url));

// QUINTET_MODULE names the folder of quintet.js and quintet.wasm; the wasm preset's by default.
export const moduleDir = process.env.QUINTET_MODULE || `${root}build/wasm`;

// A fresh module: its replies to command lines, its look at what weighed before a reply, and
// the depth of its search (0 for the brain's own).
export async function loadModule(dir = moduleDir) {
    const require = createRequire(import.meta.url);
    const createQuintet = require(`${dir}/quintet.js`);
    // Node has a fetch that cannot read files, so the module is handed its bytes.
    const module = await createQuintet({ wasmBinary: readFileSync(`${dir}/quintet.wasm`) });
    module._quintet_start();
    return {
        send: module.cwrap("quintet_send", "string", ["string"]),
        thinking: module.cwrap("quintet_thinking", "string", ["number", "number"]),
        setDepth: module._quintet_set_depth,
    };
}

// The suite's entries {"name", "x,y x,y " "x,y ..."}, read from the header the bench program
// compiles, so both measure the same positions.
export function benchSuite() {
    const header = readFileSync(`${root}bench/bench_suite.h`, "utf8");
    const body = header.slice(header.indexOf("kBenchSuite[]"));
    const entries = [];
    for (const match of body.matchAll(/\{"([^"]+)",((?:\s*"[^"]*")+)\}/g)) {
        const moves = [...match[2].matchAll(/"([^"]*)"/g)].map((part) => part[1]).join("");
        entries.push({ name: match[1], moves: moves.trim().split(/\s+/).filter(Boolean) });
    }
    if (entries.length === 0) throw new Error("no position found in bench/bench_suite.h");
    return entries;
}

// The position as a BOARD block in its own colours, alternating from 1: the brain plays the
// colour to move, as the bench program does.
export function boardBlock(moves) {
    const lines = moves.map((move, i) => `${move},${(i % 2) + 1}\n`);
    return `BOARD\n${lines.join("")}DONE\n`;
}
