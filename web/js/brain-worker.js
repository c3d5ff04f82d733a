// The brain's Web Worker: loads the WebAssembly module once and answers the page's messages,
// so that the page stays responsive while the brain thinks. A classic worker, because the
// module's loader is a classic script.
/* global importScripts, createQuintet */
importScripts("../module/quintet.js");

const ready = createQuintet({
    locateFile: (path) => new URL(`../module/${path}`, self.location.href).href,
}).then((module) => {
    module._quintet_start();
    return {
        send: module.cwrap("quintet_send", "string", ["string"]),
        thinking: module.cwrap("quintet_thinking", "string", ["number", "number"]),
    };
});

self.onmessage = async ({ data }) => {
    const brain = await ready;
    if (data.kind === "send") {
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
