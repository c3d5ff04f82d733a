// The brain's Web Worker: loads the WebAssembly module once and answers the page's messages,
// so that the page stays responsive while the brain thinks. A classic worker, because the
// module's loader is a classic script. In the page built into one file, the loader and the
// module's bytes (base64 in quintetModuleBase64) come before this source in the worker's Blob.
/* global importScripts, createQuintet, quintetModuleBase64 */
if (typeof createQuintet === "undefined") importScripts("../module/quintet.js");

function moduleOptions() {
    if (typeof quintetModuleBase64 === "string") {
        const bytes = Uint8Array.from(atob(quintetModuleBase64), (c) => c.charCodeAt(0));
        return { wasmBinary: bytes };
    }
    return { locateFile: (path) => new URL(`../module/${path}`, self.location.href).href };
}

const ready = createQuintet(moduleOptions()).then((module) => {
    module._quintet_start();
    return {
        send: module.cwrap("quintet_send", "string", ["string"]),
        thinking: module.cwrap("quintet_thinking", "string", ["number", "number"]),
        setDepth: module._quintet_set_depth,
    };
});

self.onmessage = async ({ data }) => {
    const brain = await ready;
    if (data.kind === "send") {
        // Depth 0 is the brain's own.
        brain.setDepth(data.depth);
        const start = performance.now();
        const text = brain.send(data.text);
        self.postMessage({ id: data.id, text, ms: performance.now() - start });
    } else if (data.kind === "thinking") {
        self.postMessage({ id: data.id, text: brain.thinking(data.x, data.y) });
    }
};

ready.then(
    () => self.postMessage({ kind: "ready" }),
    (error) => self.postMessage({ kind: "failed", message: String(error) }),
);
