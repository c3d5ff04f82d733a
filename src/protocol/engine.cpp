// The game commands: BEGIN, TURN (and PLAY) and BOARD.
#include "protocol/engine.h"

#include "eval/checks.h"
#include "protocol/reading.h"

namespace quintet {
namespace {

constexpr std::string_view kBoardError = "ERROR Error while updating board!";
constexpr int kClosingLineLimit = 7;

bool readClosingLineIsDone(Input& input) {
    char line[kClosingLineLimit];
    int length = 0;
    while (length < kClosingLineLimit) {
        int c = takeChar(input);
        if (c == kEndOfInput || c == '\n') break;
        line[length++] = static_cast<char>(c);
    }
    return std::string_view(line, static_cast<std::size_t>(length)) == "DONE";
}

}  // namespace

Engine::Engine()
    : lineCache_(std::make_unique<LineEvaluationCache>()), search_(std::make_unique<Search>()) {
    clearPosition(position, lineCache_.get());
    boardSize = 20;
    ownColour = 1;
    search_->position = &position;
    search_->random = &random;
    clearSearch(*search_);
}

void Engine::resetGame() {
    clearPosition(position, lineCache_.get());
    ownColour = 1;
    startGame(*search_);
}

bool Engine::think(Move& move) {
    if (hooks && hooks->thinker.think) {
        return hooks->thinker.think(hooks->thinker.context, move, searchDepth);
    }
    search_->vcf.hooks = hooks;
    return quintet::think(*search_, move, searchDepth);
}

SearchCounters Engine::work() const {
    SearchCounters counters = search_->vcf.counters;
    counters.negamaxNodes = search_->counters.negamaxNodes;
    return counters;
}

Reply Engine::placeOwnMove() {
    QUINTET_ASSERT(ownColour == 1 || ownColour == 2);
    Reply reply;
    reply.move = {0, 0, ownColour};
    const uint64_t keys[2] = {position.hash, position.check};
    reply.moved = think(reply.move);
    // Thinking leaves the board as it found it, and the reply is one of its empty cells.
    QUINTET_ASSERT(position.hash == keys[0] && position.check == keys[1]);
    QUINTET_ASSERT(!reply.moved || (reply.move.x >= 0 && reply.move.x < boardSize &&
                                    reply.move.y >= 0 && reply.move.y < boardSize &&
                                    position.cells[cellIndex(reply.move.x, reply.move.y)] == 0));
    if (reply.moved) setCell(position, reply.move);
    return reply;
}

// BEGIN asks for the first move of a game, so it starts one: its stone always lands on an
// empty centre, even when the manager sends it after other moves.
Reply Engine::playBegin() {
    resetGame();
    int centre = boardSize / 2 - 1;
    Move move{centre, centre, 2};
    setCell(position, move);
    ownColour = 2;
    return {true, move};
}

Reply Engine::playTurn(int x, int y) {
    setCell(position, {x, y, opponent(ownColour)});
    return placeOwnMove();
}

bool Engine::readStone(Input& input, Move& stone) {
    return readNumberInRange(input, 0, boardSize - 1, stone.x) && readComma(input) &&
           readNumberInRange(input, 0, boardSize - 1, stone.y) && readComma(input) &&
           readNumberInRange(input, 0, 2, stone.colour);
}

BoardReply Engine::playBoard(Input& input, Output& output) {
    // A block describes the whole position, so it starts a new game.
    resetGame();
    if (isDigit(peekChar(input))) {
        do {
            Move stone;
            if (!readStone(input, stone)) {
                writeLine(output, kBoardError);
                return {};
            }
            // An emptied cell says nothing about whose stones are whose.
            if (stone.colour != 0) ownColour = stone.colour;
            setCell(position, stone);
            skipWhiteSpace(input);
        } while (isDigit(peekChar(input)));
    }
    BoardReply result;
    result.done = readClosingLineIsDone(input);
    ownColour = opponent(ownColour);
    // Without DONE the fatal reply ends the brain, so a move would never be written: the search
    // is not started (on some boards it runs for many seconds).
    if (result.done) result.reply = placeOwnMove();
    return result;
}

}  // namespace quintet
