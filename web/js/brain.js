// The page's side of the brain: one worker, one request at a time, each answered by a promise.
export class Brain {
    constructor(workerUrl) {
        this.worker = new Worker(workerUrl);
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
            this.worker.addEventListener("error", (event) => reject(new Error(event.message)));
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

    // The reply lines to whole command lines, and the brain's time for them in milliseconds.
    send(text) {
        return this.request({ kind: "send", text });
    }

    // What the root weighed before the brain's reply on (x, y): the forced-win move, if any, and
    // the candidate cells.
    async thinking(x, y) {
        const { text } = await this.request({ kind: "thinking", x, y });
        const cells = (words) => words.map((word) => word.split(",").map(Number));
        const [vcfLine = "", candidateLine = ""] = text.split("\n");
        const vcf = vcfLine.split(" ").slice(1);
        return {
            vcf: vcf[0] === "none" || vcf.length === 0 ? null : cells(vcf)[0],
            candidates: cells(candidateLine.split(" ").slice(1)),
        };
    }
}

// The cell of a move reply "x,y", or null for any other line (an ERROR line).
export function parseMove(line) {
    const match = /^(\d+),(\d+)$/.exec(line.trim());
    return match ? [Number(match[1]), Number(match[2])] : null;
}
