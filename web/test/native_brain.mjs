// The native brain as a child process, asked one command at a time: each command the page
// sends (START, BEGIN, TURN, a BOARD block) is answered by one line; any other commands are
// followed by one whose reply is known, and read up to it.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { dirname } from "node:path";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("../..", import.meta.url));

// QUINTET_BRAIN names the executable; the release build's is the default.
export function nativeBrainPath() {
    const path = process.env.QUINTET_BRAIN || `${root}build/release/pbrain-quintet`;
    if (!existsSync(path)) {
        throw new Error(`${path} is missing: build the brain first, or set QUINTET_BRAIN`);
    }
    return path;
}

// The reference search's command loop at a chosen depth (bench/reference_brain.cpp), built
// beside the native brain's bench programs; QUINTET_REFERENCE_BRAIN names it elsewhere.
export function referenceBrainPath() {
    const path = process.env.QUINTET_REFERENCE_BRAIN || `${dirname(nativeBrainPath())}/bench/quintet_reference_brain`;
    if (!existsSync(path)) throw new Error(`${path} is missing: build the release preset first`);
    return path;
}

// The reference brain answering at `depth` plies, as the page's easier opponent should.
export function referenceBrain(depth) {
    return new NativeBrain(referenceBrainPath(), [String(depth)]);
}

export class NativeBrain {
    constructor(path = nativeBrainPath(), args = []) {
        this.child = spawn(path, args, { stdio: ["pipe", "pipe", "inherit"] });
        this.buffered = "";
        this.waiting = [];
        this.lines = [];
        this.child.stdout.setEncoding("utf8");
        this.child.stdout.on("data", (chunk) => {
            this.buffered += chunk;
            let end;
            while ((end = this.buffered.indexOf("\n")) >= 0) {
                const line = this.buffered.slice(0, end + 1);
                this.buffered = this.buffered.slice(end + 1);
                const waiter = this.waiting.shift();
                if (waiter) waiter(line);
                else this.lines.push(line);
            }
        });
    }

    // The next line the brain writes, LF included.
    nextLine() {
        return new Promise((resolve) => {
            if (this.lines.length) resolve(this.lines.shift());
            else this.waiting.push(resolve);
        });
    }

    // The next reply line, LF included, to `commands`.
    ask(commands) {
        this.child.stdin.write(commands);
        return this.nextLine();
    }

    // Every line written after `commands` up to and including `lastLine`.
    async askThrough(commands, lastLine) {
        this.child.stdin.write(commands);
        let text = "";
        let line;
        do {
            line = await this.nextLine();
            text += line;
        } while (line !== lastLine);
        return text;
    }

    close() {
        this.child.stdin.end("END\n");
        return new Promise((resolve) => this.child.once("exit", resolve));
    }
}
