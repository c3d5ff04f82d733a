// The board on the page: 20 x 20 cell buttons under their coordinates, with the stones, the last
// move, the winning five and the shaded thinking drawn from the game; arrow keys move the focus
// from cell to cell and Enter or Space plays the focused cell, as a click does.
import { SIZE } from "./game.js";

const ARROWS = {
    ArrowLeft: [-1, 0],
    ArrowRight: [1, 0],
    ArrowUp: [0, -1],
    ArrowDown: [0, 1],
};

function element(tag, className, attributes = {}) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
    return node;
}

export class BoardView {
    // onPlay(x, y) is called for a click, Enter or Space on a cell; it decides whether to play.
    constructor(container, onPlay) {
        this.cells = [];
        this.focused = [SIZE / 2 - 1, SIZE / 2 - 1];
        const header = element("div", "", { role: "row", style: "display: contents" });
        header.append(element("span", "label"));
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
                cell.addEventListener("click", () => {
                    this.focused = [x, y];
                    this.updateTabStop();
                    onPlay(x, y);
                });
                row.append(cell);
                this.cells[x * SIZE + y] = cell;
            }
            container.append(row);
        }
        container.addEventListener("keydown", (event) => this.onKey(event));
        this.updateTabStop();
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

    // Draws the game; `thinking` ({vcf, candidates} of the latest reply) is shaded when given.
    render(game, thinking) {
        const blackBy = game.brainStarts ? "brain" : "player";
        const five = new Set((game.result?.five ?? []).map(([x, y]) => x * SIZE + y));
        const candidates = new Set((thinking?.candidates ?? []).map(([x, y]) => x * SIZE + y));
        const last = game.lastMove;
        for (let x = 0; x < SIZE; ++x) {
            for (let y = 0; y < SIZE; ++y) {
                const index = x * SIZE + y;
                const cell = this.cells[index];
                const move = game.at(x, y);
                const colour = move ? (move.by === blackBy ? "black" : "white") : "";
                if (cell.dataset.stone !== colour) {
                    cell.dataset.stone = colour;
                    cell.replaceChildren();
                    if (colour) cell.append(element("span", `stone ${colour}`));
                }
                const isLast = last !== null && last.x === x && last.y === y;
                cell.classList.toggle("last", isLast);
                cell.classList.toggle("five", five.has(index));
                cell.classList.toggle("candidate", candidates.has(index));
                cell.classList.toggle("vcf", isLast && Boolean(thinking?.vcf) && move.vcf === true);
                const words = [`${x},${y}`, colour || "empty"];
                if (isLast) words.push("last move");
                if (five.has(index)) words.push("in the five");
                cell.setAttribute("aria-label", words.join(", "));
            }
        }
    }
}
