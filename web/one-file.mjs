// Builds the board page as one file that a browser plays from a file:// address, where it
// loads no module script and starts no worker from a file: the style sheet and the page's
// modules inline, as one classic script run once the page is read, and the worker's source
// (the module's loader, the module's bytes in base64 and the worker) as a string that the page
// starts as a Blob. The page served from web/ is the same page, module by module.
// Usage: node web/one-file.mjs MODULE_DIR OUTPUT   (MODULE_DIR holds quintet.js and quintet.wasm)
import { readFileSync, writeFileSync } from "node:fs";

const [moduleDir, output] = process.argv.slice(2);
if (!moduleDir || !output) {
    console.error("usage: node web/one-file.mjs MODULE_DIR OUTPUT");
    process.exit(2);
}
const web = new URL(".", import.meta.url);
const read = (path) => readFileSync(new URL(path, web), "utf8");

// Dependencies first; each module's imports are the names the ones before it declared.
const modules = ["js/game.js", "js/board-view.js", "js/brain.js", "js/main.js"];

function classic(path) {
    const source = read(path);
    const body = source
        .replace(/^import [^;]+ from "[^"]+";\n/gm, "")
        .replace(/^export /gm, "")
        .replaceAll("import.meta.url", "location.href");
    if (/^\s*(import|export)\b|import\.meta/m.test(body)) {
        throw new Error(`${path}: an import or export this build does not rewrite`);
    }
    return `// ${path}\n${body}`;
}

// A script's text must not close its own element.
const inScript = (text) => text.replaceAll("</script", "<\\/script");

const wasm = readFileSync(`${moduleDir}/quintet.wasm`).toString("base64");
const workerSource = [
    `var quintetModuleBase64 = "${wasm}";`,
    readFileSync(`${moduleDir}/quintet.js`, "utf8"),
    read("js/brain-worker.js"),
].join("\n");
const script = [
    `globalThis.quintetWorkerSource = ${JSON.stringify(workerSource)};`,
    'addEventListener("DOMContentLoaded", () => {',
    '"use strict";',
    ...modules.map(classic),
    "});",
].join("\n");

let page = read("index.html");
const replace = (from, to) => {
    if (!page.includes(from)) throw new Error(`index.html has no ${from}`);
    page = page.replace(from, () => to);
};
replace('<link rel="stylesheet" href="style.css" />', `<style>\n${read("style.css")}</style>`);
replace('<script type="module" src="js/main.js"></script>', `<script>\n${inScript(script)}\n</script>`);
writeFileSync(output, page);
console.log(`one-file: ${output}, ${Math.round(page.length / 1024)} KiB`);
