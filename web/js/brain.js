// The page's side of the brain: one worker, one request at a time, each answered by a promise.
// The worker is the file beside this one, or, in the page built into one file, a Blob of the
// source that page carries, since a browser starts no worker from a file:// address.
export function startWorker(pageUrl) {
    const source = globalThis.quintetWorkerSource;
    if (source) return new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
    return new Worker(new URL("brain-worker.js", pageUrl));
}

export class Brain {
    constructor(worker) {
        this.worker = worker;
        this.pending = new Map();
        this.nextId = 1;
        this.ready = new Promise((resolve, reject) => {
            this.worker.addEventListener("message", ({ data }) => {
                if (data.kind === "ready") resolve();
                else if (data.kind === "failed") reject(new Error(data.message));
                else {
                    this.pending.get(data.id)?.(data);
                    this.pending.delete(data.id);
                }
            });
            this.worker.addEventListener("error", (event) => {
                event.preventDefault();
                reject(new Error(event.message || "the brain's worker did not start"));
            });
        });
    }

    request(message) {
        const id = this.nextId++;
        return this.ready.then(
            () =>
                new Promise((resolve) => {
                    this.pending.set(id, resolve);
                    this.worker.postMessage({ id, ...message });
                }),
        );
    }

    // The reply lines to whole command lines, searched at `depth` plies (the brain's own depth
    // when left out), and the brain's time for them in milliseconds.
    send(text, depth = 0) {
        return this.request({ kind: "send", text, depth });
    }

    // What the root weighed before the brain's reply on (x, y): the forced-win line, if any (the
    // reply first), else the candidate cells, and the root's value and nodes when it searched.
    async thinking(x, y) {
        const { text } = await this.request({ kind: "thinking", x, y });
        return parseThinking(text);
    }
}

// The module's look at a reply: "vcf x,y ..." or "vcf none", "candidates x,y ...", "search
// value V nodes N".
export function parseThinking(text) {
    const cells = (words) => words.map((word) => word.split(",").map(Number));
    const seen = { line: null, candidates: [], value: null, nodes: null };
    for (const row of text.split("\n")) {
        const [head, ...words] = row.split(" ");
        if (head === "vcf" && words[0] !== "none" && words.length) seen.line = cells(words);
        else if (head === "candidates") seen.candidates = cells(words);
        else if (head === "search") {
            seen.value = Number(words[1]);
            seen.nodes = Number(words[3]);
        }
    }
    return seen;
}

// The cell of a move reply "x,y", or null for any other line (an ERROR line).
export function parseMove(line) {
    const match = /^(\d+),(\d+)$/.exec(line.trim());
    return match ? [Number(match[1]), Number(match[2])] : null;
}
