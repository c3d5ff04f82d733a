// The page's controller: a game against the brain in its worker, which the player can step
// through and play on from any of its moves. It lets the player move only on an empty cell, in
// turn, while the game goes on and the brain is not thinking, and keeps the brain's game the
// page's own: START and TURN as a game goes, a BOARD block after anything else (an undo, a step
// back, a loaded game, a hint). The game and the settings are kept in the browser's storage.
import { BoardView } from "./board-view.js";
import { Brain, parseMove, startWorker } from "./brain.js";
import { BRAIN, Game, PLAYER, gameOf, gameOfFragment, linkFragment, parseMoves } from "./game.js";

window.quintetPage = true;
const STORAGE_KEY = "quintet-board";
const $ = (id) => document.getElementById(id);
const status = $("status");
const view = new BoardView($("board"), (x, y, touched) => cellChosen(x, y, touched));

let game = new Game(false);
let shown = 0; // the moves on the board: game.moves.length unless the player stepped back
let thinking = false; // the brain has a request in flight
let synced = false; // the brain's game holds exactly the page's moves
let failed = null; // what stopped the brain, in words
let loaded = false;
let preview = null; // the cell a finger tapped, waiting for a second tap
let hint = null; // the cell the brain would play for the player, at `shown` moves

const live = () => shown === game.moves.length;
const shownGame = () => (live() ? game : game.prefix(shown));
const depth = () => Number($("depth").value);
const colourOf = (by) => ((by === BRAIN) === game.brainStarts ? "black" : "white");

function starterChoice() {
    return document.querySelector('input[name="starter"]:checked').value === BRAIN;
}

function formatMs(ms) {
    return ms < 10 ? ms.toFixed(1) : Math.round(ms).toString();
}

function describeResult(result) {
    if (result.draw) return "Draw: the board is full.";
    const who = result.winner === PLAYER ? "You win" : "Quintet wins";
    const cells = result.five.map(([x, y]) => `${x},${y}`).join(" ");
    return `${who} with five in a row: ${cells}.`;
}

// The status line: the player's colour, then whose move it is or how the game ended.
function describeState(state, board) {
    if (state === "failed") return failed;
    if (state === "loading") return "Loading the brain…";
    const you = `You are ${colourOf(PLAYER)}.`;
    if (state === "over") return `${you} ${describeResult(board.result)}`;
    if (state === "thinking") return `${you} Quintet (${colourOf(BRAIN)}) is thinking…`;
    if (!live()) {
        const turn = board.toMove === PLAYER ? "yours" : `Quintet's (${colourOf(BRAIN)})`;
        return `${you} Move ${shown} of ${game.moves.length}; the next is ${turn}. A stone here, or Play on, drops the later moves.`;
    }
    if (board.toMove === BRAIN) return `${you} Quintet (${colourOf(BRAIN)}) to move: press Play on.`;
    return `${you} Your move.`;
}

function describeAnalysis(board) {
    const reply = board.moves.findLast((move) => move.by === BRAIN && move.thinking);
    if (!reply) return "";
    const seen = reply.thinking;
    const strength = reply.depth ? `, searching ${reply.depth} moves deep` : "";
    if (seen.line) {
        const cells = seen.line.map(([x, y]) => `${x},${y}`).join(" ");
        return `Quintet's ${reply.x},${reply.y} forces a win by fours: ${cells}.`;
    }
    if (seen.value === null) return `Quintet's ${reply.x},${reply.y}: no search needed, ${formatMs(reply.ms)} ms.`;
    const nodes = `${seen.nodes.toLocaleString("en")} node${seen.nodes === 1 ? "" : "s"}`;
    return `Quintet's ${reply.x},${reply.y}${strength}: root value ${seen.value}, ${nodes}, ${formatMs(reply.ms)} ms.`;
}

function renderMoves() {
    const list = $("moves");
    list.replaceChildren(
        ...game.moves.map((move, i) => {
            const item = document.createElement("li");
            const who = move.by === PLAYER ? "You" : "Quintet";
            item.textContent = `${who} ${move.x},${move.y}`;
            if (move.by === BRAIN && move.ms !== undefined) item.textContent += ` · ${formatMs(move.ms)} ms`;
            if (move.vcf) {
                const tag = document.createElement("span");
                tag.className = "tag";
                tag.textContent = "VCF";
                tag.title = "found by the forced-win (VCF) solver";
                item.append(tag);
            }
            item.classList.toggle("later", i >= shown);
            item.classList.toggle("current", i === shown - 1);
            item.addEventListener("click", () => stepTo(i + 1));
            return item;
        }),
    );
    // Only the list scrolls to the move shown: the panel and the page stay where the player put
    // them. The list is the items' offset parent.
    const current = list.querySelector(".current");
    if (!current) return;
    const top = current.offsetTop;
    if (top < list.scrollTop) list.scrollTop = top;
    else if (top + current.offsetHeight > list.scrollTop + list.clientHeight) {
        list.scrollTop = top + current.offsetHeight - list.clientHeight;
    }
}

function render() {
    const board = shownGame();
    const showThinking = $("show-thinking").checked;
    const latest = board.lastMove;
    let state = "ready";
    if (failed) state = "failed";
    else if (!loaded) state = "loading";
    else if (thinking) state = "thinking";
    else if (board.over) state = "over";
    const playable = state === "ready" && board.toMove === PLAYER;
    view.render(board, {
        thinking: showThinking && latest?.by === BRAIN ? latest.thinking : null,
        numbers: $("numbers").checked,
        hint,
        preview,
        turn: playable ? colourOf(PLAYER) : "",
    });
    $("thinking-note").hidden = !showThinking;
    status.textContent = describeState(state, board);
    status.dataset.state = state;
    status.classList.toggle("over", state === "over");
    $("analysis").textContent = describeAnalysis(board);

    const busy = thinking || Boolean(failed) || !loaded;
    $("new-game").disabled = busy;
    $("undo").disabled = busy || !board.moves.some((move) => move.by === PLAYER);
    $("hint").disabled = !playable;
    $("play-on").disabled = busy || board.over || (live() && board.toMove === PLAYER);
    $("export").disabled = game.moves.length === 0;
    $("import").disabled = busy;
    for (const id of ["first", "back"]) $(id).disabled = busy || shown === 0;
    for (const id of ["forward", "last"]) $(id).disabled = busy || live();
    $("step-count").textContent = `${shown} / ${game.moves.length}`;
    const confirm = $("confirm");
    confirm.hidden = preview === null || !playable;
    if (preview) confirm.textContent = `Play ${preview[0]},${preview[1]}`;
    renderMoves();
}

// The game, the point shown and the settings, as the next visit finds them.
function save() {
    const kept = {
        moves: game.moves.map((m) => [m.x, m.y]),
        brainStarts: game.brainStarts,
        shown,
        starter: starterChoice() ? BRAIN : PLAYER,
        depth: depth(),
        numbers: $("numbers").checked,
        thinking: $("show-thinking").checked,
    };
    try {
        localStorage.setItem(STORAGE_KEY, JSON.stringify(kept));
    } catch {
        // A browser that keeps nothing (a private window, storage turned off) still plays.
    }
}

function restore() {
    let kept;
    try {
        kept = JSON.parse(localStorage.getItem(STORAGE_KEY) ?? "null");
    } catch {
        return;
    }
    if (!kept) return;
    document.querySelector(`input[name="starter"][value="${kept.starter === BRAIN ? BRAIN : PLAYER}"]`).checked = true;
    if ([0, 2, 4].includes(kept.depth)) $("depth").value = String(kept.depth);
    $("numbers").checked = Boolean(kept.numbers);
    $("show-thinking").checked = Boolean(kept.thinking);
    const restored = Array.isArray(kept.moves) ? gameOf(kept.moves, Boolean(kept.brainStarts)) : null;
    if (restored instanceof Game) {
        game = restored;
        shown = Number.isInteger(kept.shown) ? Math.min(Math.max(kept.shown, 0), game.moves.length) : game.moves.length;
    }
}

function update() {
    save();
    render();
}

// Sends command lines and places the brain's reply; the reply's thinking is read after it.
async function askBrain(commands) {
    thinking = true;
    render();
    try {
        const strength = depth();
        const { text, ms } = await brain.send(commands, strength);
        const cell = parseMove(text);
        if (!cell) throw new Error(`the brain answered ${JSON.stringify(text)}`);
        const seen = await brain.thinking(...cell);
        const vcf = seen.line !== null && seen.line[0][0] === cell[0] && seen.line[0][1] === cell[1];
        if (!game.play(...cell, BRAIN, { ms, vcf, thinking: seen, depth: strength })) {
            throw new Error(`the brain played ${cell.join(",")}, which is not a legal move`);
        }
        shown = game.moves.length;
        synced = true;
    } catch (error) {
        failed = "The brain stopped: see the browser's console.";
        console.error(error);
    } finally {
        thinking = false;
        update();
    }
}

// The brain's move at the end of the game, when it is the brain's turn.
function brainMoves() {
    if (game.over || game.toMove !== BRAIN) return update();
    if (game.moves.length === 0) return askBrain("BEGIN\n");
    const last = game.lastMove;
    return askBrain(synced ? `TURN ${last.x},${last.y}\n` : game.boardBlock());
}

// Drops the moves after the point shown, so that play goes on from there.
function dropLaterMoves() {
    if (live()) return;
    game = game.prefix(shown);
    synced = false;
}

async function newGame() {
    if (thinking || failed || !loaded) return;
    game = new Game(starterChoice());
    shown = 0;
    preview = hint = null;
    $("export-text").value = "";
    $("starter-note").hidden = true;
    thinking = true;
    render();
    const { text } = await brain.send("START 20\n");
    thinking = false;
    if (text !== "OK\n") {
        failed = "The brain stopped: see the browser's console.";
        console.error(new Error(`the brain answered ${JSON.stringify(text)} to START`));
        return update();
    }
    synced = true;
    return brainMoves();
}

function cellChosen(x, y, touched) {
    if (thinking || failed || !loaded) return;
    const board = shownGame();
    if (board.over || board.toMove !== PLAYER || board.at(x, y) !== null) return;
    // A finger's first tap shows the stone; a second tap on it, or the button, plays it.
    const confirmed = preview !== null && preview[0] === x && preview[1] === y;
    if (touched && !confirmed) {
        preview = [x, y];
        return render();
    }
    playerMove(x, y);
}

async function playerMove(x, y) {
    preview = hint = null;
    dropLaterMoves();
    if (!game.play(x, y, PLAYER)) return render();
    shown = game.moves.length;
    if (game.over) return update();
    const commands = synced ? `TURN ${x},${y}\n` : game.boardBlock();
    await askBrain(commands);
}

function undo() {
    if (thinking || failed || !loaded) return;
    dropLaterMoves();
    if (!game.undoPair()) return render();
    shown = game.moves.length;
    preview = hint = null;
    // The brain still holds the moves taken back; the next move resends the whole game.
    synced = false;
    update();
}

function stepTo(count) {
    if (thinking || failed || !loaded) return;
    shown = Math.min(Math.max(count, 0), game.moves.length);
    preview = hint = null;
    update();
}

function playOn() {
    if (thinking || failed || !loaded) return;
    dropLaterMoves();
    preview = hint = null;
    brainMoves();
}

// The move the brain would play for the player, at the point shown, drawn and not played. The
// brain is asked at full strength with the player's stones as its own.
async function showHint() {
    const board = shownGame();
    if (thinking || failed || !loaded || board.over || board.toMove !== PLAYER) return;
    thinking = true;
    preview = null;
    render();
    try {
        const { text } = await brain.send(board.boardBlock(PLAYER));
        hint = parseMove(text);
        if (!hint) throw new Error(`the brain answered ${JSON.stringify(text)} to a hint`);
        synced = false;
    } catch (error) {
        failed = "The brain stopped: see the browser's console.";
        console.error(error);
    } finally {
        thinking = false;
        render();
    }
}

function exportMoves() {
    const field = $("export-text");
    field.value = game.exportText();
    field.select();
    navigator.clipboard?.writeText(field.value).catch(() => {});
}

// Shows a loaded game (from the text field or a link) at its end; the brain moves when the game
// goes on with its turn. Returns whether the game could be loaded.
function loadGame(loadedGame) {
    const error = $("import-error");
    error.hidden = !(loadedGame instanceof Error);
    if (loadedGame instanceof Error) {
        error.textContent = `Not loaded: ${loadedGame.message}.`;
        render();
        return false;
    }
    game = loadedGame;
    shown = game.moves.length;
    synced = false;
    preview = hint = null;
    document.querySelector(`input[name="starter"][value="${game.brainStarts ? BRAIN : PLAYER}"]`).checked = true;
    brainMoves();
    return true;
}

function importMoves() {
    if (thinking || failed || !loaded) return;
    const cells = parseMoves($("export-text").value);
    loadGame(cells instanceof Error ? cells : gameOf(cells, starterChoice()));
}

function shareLink() {
    const url = new URL(location.href);
    url.hash = linkFragment(game);
    history.replaceState(null, "", url);
    const field = $("export-text");
    field.value = url.href;
    field.select();
    navigator.clipboard?.writeText(url.href).catch(() => {});
}

function loadLink() {
    const linked = gameOfFragment(location.hash);
    if (linked === null) return false;
    return loadGame(linked);
}

// Who starts: on an empty board at once; otherwise for the next game, and the page says so.
function starterChanged() {
    if (game.moves.length === 0 && !thinking && loaded && !failed) {
        $("starter-note").hidden = true;
        newGame();
        return;
    }
    showStarterNote();
    save();
}

function showStarterNote() {
    const note = $("starter-note");
    note.hidden = starterChoice() === game.brainStarts;
    note.textContent = `For the next game: ${starterChoice() ? "Quintet" : "you"} will play black. New game starts it.`;
}

function onKey(event) {
    if (event.target.closest("textarea, input, select") || event.altKey || event.ctrlKey || event.metaKey) return;
    const steps = { Home: 0, End: game.moves.length, PageUp: shown - 1, PageDown: shown + 1 };
    if (!(event.key in steps)) return;
    event.preventDefault();
    stepTo(steps[event.key]);
}

$("new-game").addEventListener("click", newGame);
$("undo").addEventListener("click", undo);
$("hint").addEventListener("click", showHint);
$("play-on").addEventListener("click", playOn);
$("confirm").addEventListener("click", () => preview && cellChosen(...preview, false));
$("first").addEventListener("click", () => stepTo(0));
$("back").addEventListener("click", () => stepTo(shown - 1));
$("forward").addEventListener("click", () => stepTo(shown + 1));
$("last").addEventListener("click", () => stepTo(game.moves.length));
$("export").addEventListener("click", exportMoves);
$("import").addEventListener("click", importMoves);
$("share").addEventListener("click", shareLink);
$("depth").addEventListener("change", update);
$("numbers").addEventListener("change", update);
$("show-thinking").addEventListener("change", update);
for (const radio of document.querySelectorAll('input[name="starter"]')) radio.addEventListener("change", starterChanged);
document.addEventListener("keydown", onKey);
addEventListener("hashchange", () => loaded && !thinking && !failed && loadLink());

restore();
showStarterNote();
const brain = new Brain(startWorker(import.meta.url));
brain.ready.then(
    async () => {
        loaded = true;
        const { text } = await brain.send("START 20\n");
        if (text !== "OK\n") throw new Error(`the brain answered ${JSON.stringify(text)} to START`);
        // A link's game comes first, then the game kept from the last visit, which goes on
        // where it was; the brain's game is sent whole with the next move.
        if (loadLink()) return;
        synced = game.moves.length === 0;
        if (live()) brainMoves();
        else update();
    },
    (error) => {
        failed = location.protocol === "file:" ? $("serve-note").textContent.trim() : "The brain did not start: see the browser's console.";
        console.error(error);
        render();
    },
);
render();
