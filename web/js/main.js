// The page's controller: a game against the brain in its worker. It lets the player move only
// on an empty cell, in turn, while the game goes on and the brain is not thinking, and keeps the
// brain's game the page's own: START and TURN as a game goes, a BOARD block after an undo.
import { BoardView } from "./board-view.js";
import { Brain, parseMove } from "./brain.js";
import { BRAIN, Game, PLAYER } from "./game.js";

const $ = (id) => document.getElementById(id);
const status = $("status");
const brain = new Brain(new URL("./brain-worker.js", import.meta.url));
const view = new BoardView($("board"), (x, y) => playerMove(x, y));

let game = new Game(false);
let thinking = false; // the brain has a request in flight
let synced = false; // the brain's game holds exactly the page's moves
let failed = false;
let loaded = false;

function starterChoice() {
    return document.querySelector('input[name="starter"]:checked').value === BRAIN;
}

function formatMs(ms) {
    return ms < 10 ? ms.toFixed(1) : Math.round(ms).toString();
}

function describeResult() {
    const result = game.result;
    if (result.draw) return "Draw: the board is full.";
    const who = result.winner === PLAYER ? "You win" : "Quintet wins";
    const cells = result.five.map(([x, y]) => `${x},${y}`).join(" ");
    return `${who} with five in a row: ${cells}.`;
}

function render() {
    const latest = game.lastMove;
    const showThinking = $("show-thinking").checked;
    view.render(game, showThinking && latest?.by === BRAIN ? latest.thinking : null);
    $("thinking-note").hidden = !showThinking;

    let state = "ready";
    if (failed) state = "failed";
    else if (!loaded) state = "loading";
    else if (game.over) state = "over";
    else if (thinking) state = "thinking";
    status.textContent = {
        failed: "The brain stopped: see the browser's console.",
        loading: "Loading the brain…",
        over: game.over ? describeResult() : "",
        thinking: "Quintet is thinking…",
        ready: "Your move.",
    }[state];
    status.dataset.state = state;
    status.classList.toggle("over", game.over);

    const busy = thinking || failed || !loaded;
    $("new-game").disabled = busy;
    $("undo").disabled = busy || !game.moves.some((move) => move.by === PLAYER);
    $("export").disabled = game.moves.length === 0;

    const list = $("moves");
    list.replaceChildren(
        ...game.moves.map((move) => {
            const item = document.createElement("li");
            const who = move.by === PLAYER ? "You" : "Quintet";
            item.textContent = `${who} ${move.x},${move.y}`;
            if (move.by === BRAIN && move.ms !== undefined) {
                item.textContent += ` · ${formatMs(move.ms)} ms`;
            }
            if (move.vcf) {
                const tag = document.createElement("span");
                tag.className = "tag";
                tag.textContent = "VCF";
                tag.title = "found by the forced-win (VCF) solver";
                item.append(tag);
            }
            return item;
        }),
    );
    // Only the list scrolls to its latest move: the page stays where the player put it.
    list.scrollTop = list.scrollHeight;
}

// Sends command lines and places the brain's reply; false when the reply is no move.
async function askBrain(commands) {
    thinking = true;
    render();
    try {
        const { text, ms } = await brain.send(commands);
        const cell = parseMove(text);
        if (!cell) throw new Error(`the brain answered ${JSON.stringify(text)}`);
        const seen = await brain.thinking(...cell);
        const vcf = seen.vcf !== null && seen.vcf[0] === cell[0] && seen.vcf[1] === cell[1];
        if (!game.play(...cell, BRAIN, { ms, vcf, thinking: seen })) {
            throw new Error(`the brain played ${cell.join(",")}, which is not a legal move`);
        }
        synced = true;
    } catch (error) {
        failed = true;
        console.error(error);
    } finally {
        thinking = false;
        render();
    }
}

async function newGame() {
    if (thinking || failed || !loaded) return;
    game = new Game(starterChoice());
    $("export-text").value = "";
    thinking = true;
    render();
    const { text } = await brain.send("START 20\n");
    thinking = false;
    if (text !== "OK\n") {
        failed = true;
        render();
        return;
    }
    synced = true;
    if (game.brainStarts) await askBrain("BEGIN\n");
    else render();
}

async function playerMove(x, y) {
    if (thinking || failed || !loaded || game.toMove !== PLAYER || !game.play(x, y, PLAYER)) return;
    if (game.over) {
        render();
        return;
    }
    await askBrain(synced ? `TURN ${x},${y}\n` : game.boardBlock());
}

function undo() {
    if (thinking || failed || !loaded || !game.undoPair()) return;
    // The brain still holds the moves taken back; the next move resends the whole game.
    synced = false;
    render();
}

function exportMoves() {
    const field = $("export-text");
    field.value = game.exportText();
    field.select();
    navigator.clipboard?.writeText(field.value).catch(() => {});
}

$("new-game").addEventListener("click", newGame);
$("undo").addEventListener("click", undo);
$("export").addEventListener("click", exportMoves);
$("show-thinking").addEventListener("change", render);

brain.ready.then(
    () => {
        loaded = true;
        newGame();
    },
    (error) => {
        failed = true;
        console.error(error);
        render();
    },
);
render();
