// The board on the page: 20 x 20 cell buttons under their coordinates, with the stones, their
// numbers, the last move, the winning five, the shaded thinking, the forced-win line, a hint and
// a tapped stone waiting for its confirmation drawn from the game; arrow keys move the focus
// from cell to cell and Enter or Space plays the focused cell, as a click does.
import { SIZE } from "./game.js";

const ARROWS = {
    ArrowLeft: [-1, 0],
    ArrowRight: [1, 0],
    ArrowUp: [0, -1],
    ArrowDown: [0, 1],
};

// A click that follows a touch by this long at most came from that touch, in a browser whose
// clicks do not say what made them.
const TOUCH_CLICK_MS = 1000;

function element(tag, className, attributes = {}) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
    return node;
}

const key = ([x, y]) => x * SIZE + y;

export class BoardView {
    // onPlay(x, y, touched) is called for a click, a tap, Enter or Space on a cell; `touched`
    // says a finger made it. The caller decides whether to play.
    constructor(container, onPlay) {
        this.container = container;
        this.cells = [];
        this.stones = [];
        this.focused = [SIZE / 2 - 1, SIZE / 2 - 1];
        this.lastPointer = { type: "", time: -Infinity };
        const header = element("div", "", { role: "row", style: "display: contents" });
        header.append(element("span", "label corner"));
        for (let x = 0; x < SIZE; ++x) {
            const label = element("span", "label", { role: "columnheader" });
            label.textContent = x;
            header.append(label);
        }
        container.append(header);
        for (let y = 0; y < SIZE; ++y) {
            const row = element("div", "", { role: "row", style: "display: contents" });
            const label = element("span", "label", { role: "rowheader" });
            label.textContent = y;
            row.append(label);
            for (let x = 0; x < SIZE; ++x) {
                const cell = element("button", "cell", {
                    type: "button",
                    role: "gridcell",
                    "data-x": x,
                    "data-y": y,
                    tabindex: "-1",
                });
                const stone = element("span", "stone");
                cell.append(stone);
                cell.addEventListener("click", (event) => {
                    this.focused = [x, y];
                    this.updateTabStop();
                    onPlay(x, y, this.touched(event));
                });
                row.append(cell);
                this.cells[x * SIZE + y] = cell;
                this.stones[x * SIZE + y] = stone;
            }
            container.append(row);
        }
        container.addEventListener("pointerdown", (event) => {
            this.lastPointer = { type: event.pointerType, time: event.timeStamp };
        });
        // A mouse over a cell previews the stone a click plays; a finger's touch does not, as
        // its tap shows the stone until a second tap.
        container.addEventListener("pointerover", (event) => {
            const cell = event.target.closest(".cell");
            if (cell && event.pointerType === "mouse") cell.classList.add("hover");
        });
        container.addEventListener("pointerout", (event) => event.target.closest(".cell")?.classList.remove("hover"));
        container.addEventListener("keydown", (event) => this.onKey(event));
        this.updateTabStop();
    }

    touched(event) {
        if (typeof event.pointerType === "string" && event.pointerType !== "") {
            return event.pointerType === "touch";
        }
        // A click from the keyboard has no pointer; one from a finger in an older browser comes
        // right after the finger's pointerdown.
        if (event.detail === 0) return false;
        const recent = event.timeStamp - this.lastPointer.time <= TOUCH_CLICK_MS;
        return recent && this.lastPointer.type === "touch";
    }

    onKey(event) {
        const step = ARROWS[event.key];
        if (!step) return;
        event.preventDefault();
        const [x, y] = this.focused;
        this.focused = [
            Math.min(SIZE - 1, Math.max(0, x + step[0])),
            Math.min(SIZE - 1, Math.max(0, y + step[1])),
        ];
        this.updateTabStop();
        this.cellAt(...this.focused).focus();
    }

    cellAt(x, y) {
        return this.cells[x * SIZE + y];
    }

    // One cell of the board is in the tab order: the one the arrows last reached.
    updateTabStop() {
        for (const cell of this.cells) cell.tabIndex = -1;
        this.cellAt(...this.focused).tabIndex = 0;
    }

    // Draws `game` (the moves shown). `marks` says what else to draw: thinking ({candidates,
    // line} of the latest reply, shaded when given), numbers (bool), hint and preview (a cell or
    // null, drawn in `turn`'s colour), and turn: the colour a hovering mouse previews, or "".
    render(game, marks) {
        const { thinking = null, numbers = false, hint = null, preview = null, turn = "" } = marks;
        const blackBy = game.brainStarts ? "brain" : "player";
        const colourOf = (move) => (move.by === blackBy ? "black" : "white");
        const five = new Set((game.result?.five ?? []).map(key));
        const candidates = new Set((thinking?.candidates ?? []).map(key));
        // The forced-win line after the reply, step 2 on: its stones alternate from the reply's
        // opponent's block.
        const line = new Map();
        const last = game.lastMove;
        if (thinking?.line && last) {
            const attacker = colourOf(last);
            const defender = attacker === "black" ? "white" : "black";
            thinking.line.slice(1).forEach((cell, i) => {
                line.set(key(cell), { step: i + 2, colour: i % 2 === 0 ? defender : attacker });
            });
        }
        const numberOf = new Map(game.moves.map((move, i) => [key([move.x, move.y]), i + 1]));
        this.container.dataset.turn = turn;
        this.container.classList.toggle("numbers", numbers);
        for (let x = 0; x < SIZE; ++x) {
            for (let y = 0; y < SIZE; ++y) {
                const index = x * SIZE + y;
                const cell = this.cells[index];
                const stone = this.stones[index];
                const move = game.at(x, y);
                const colour = move ? colourOf(move) : "";
                const isLast = last !== null && last.x === x && last.y === y;
                const isHint = hint !== null && key(hint) === index && !move;
                const isPreview = preview !== null && key(preview) === index && !move;
                const step = move ? undefined : line.get(index);
                cell.dataset.stone = colour;
                let look = colour;
                if (step) look = `${step.colour} ghost`;
                else if (isPreview || isHint) look = `${turn} ghost`;
                stone.className = `stone ${look}`.trim();
                let text = "";
                if (move && numbers) text = String(numberOf.get(index));
                else if (step) text = String(step.step);
                if (stone.textContent !== text) stone.textContent = text;
                cell.classList.toggle("last", isLast);
                cell.classList.toggle("five", five.has(index));
                cell.classList.toggle("candidate", candidates.has(index));
                cell.classList.toggle("vcf", isLast && Boolean(thinking?.line) && move.vcf === true);
                cell.classList.toggle("line", Boolean(step));
                cell.classList.toggle("hint", isHint);
                cell.classList.toggle("preview", isPreview);
                const words = [`${x},${y}`, colour || "empty"];
                if (move) words.push(`move ${numberOf.get(index)}`);
                if (isLast) words.push("last move");
                if (five.has(index)) words.push("in the five");
                if (step) words.push(`step ${step.step} of the forced win`);
                if (isHint) words.push("hint");
                if (isPreview) words.push("tap again to play");
                cell.setAttribute("aria-label", words.join(", "));
            }
        }
    }
}
