// The Engine: the game's one Position, the brain's colour, and the game commands that place
// stones and ask the search for the brain's move.
#pragma once

#include <cstddef>
#include <memory>

#include "eval/position.h"
#include "protocol/input.h"
#include "search/random_source.h"
#include "search/search.h"
#include "search/search_hooks.h"

namespace quintet {

// The brain's reply to a game command: its move, or none when the board has no empty cell.
struct Reply {
    bool moved = false;
    Move move;
};

struct BoardReply {
    Reply reply;        // no move is chosen, nor placed, unless done
    bool done = false;  // the block closed with a DONE line
};

class Engine {
  public:
    Engine();

    Reply playBegin();
    Reply playTurn(int x, int y);
    BoardReply playBoard(Input& input, Output& output);

    // A new game: an empty board and colour 1, as after construction, and search tables that
    // hold nothing of the games before.
    void resetGame();

    // Chooses the move of move.colour without changing the board; false on a full board.
    bool think(Move& move);

    // The search's state after the latest think, read by the board page's analysis.
    const Search& search() const { return *search_; }
    // The search's work so far (nodes, and the solver's calls and records), for the tests and
    // the bench programs; the brain never reads it.
    SearchCounters work() const;

    Position position;
    Colour ownColour = 1;
    int boardSize = 20;
    RandomSource random;
    int searchDepth = kRootDepth;  // lowered by the board page's easier opponents
    // Null in the brain; the thinks and the search's solver read them (see search_hooks.h).
    SearchHooks* hooks = nullptr;

  private:
    // The Position's remembered line scans (3.5 MiB) and the search's tables (several MiB),
    // allocated once, with the Engine, and shared with no other Engine.
    std::unique_ptr<LineEvaluationCache> lineCache_;
    std::unique_ptr<Search> search_;
    bool readStone(Input& input, Move& stone);
    Reply placeOwnMove();
};

// What making an Engine allocates: the Engine itself, its line cache and its search's tables.
constexpr std::size_t kEngineBytes = sizeof(Engine) + sizeof(LineEvaluationCache) + sizeof(Search);

}  // namespace quintet
