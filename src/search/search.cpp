// Alpha-beta over the reference tree. The reference node value is: the total seen from the mover
// when a candidate makes a five; else the value of the first candidate worth more than 5000;
// else the largest value, never below -99999. A bounded search gives that value exactly inside
// its window (alpha, beta) and a bound outside it, as long as
// - a child is searched with a lower bound of at most 5000, so that "worth more than 5000" is
//   always decided, and the first such candidate ends the node as it does in the reference;
// - a cut-off at beta is taken only where the node's value is at least the largest value seen
//   so far. A later winning candidate is worth more than every earlier one, but a later five
//   test can end the node with a low value: a stone can undo a five of its own colour (the run
//   is then counted from another cell, with another pattern), so the cut-off first makes sure
//   that the next candidate to pass the five test, if any, is not worth less than beta.
// The generator is the catch: a node without candidates draws a fallback cell, so a subtree
// that may hold one is walked in full and in order, and only subtrees that provably draw
// nothing are cut and kept in the table (their value depends on the cells, depth and colour
// alone).
#include "search/search.h"

#include <cmath>
#include <cstring>

#include "search/fallback.h"

namespace quintet {
namespace {

constexpr int kInfinity = 1 << 30;

uint64_t slotKey(const Position& position, int depth, int colour) {
    return position.hash ^ (static_cast<uint64_t>(depth * 2 + colour) * 0x9E3779B97F4A7C15ull);
}

// A node without candidates has no line with a marking pattern. A stone lies on one line of
// each direction, so clearing every marking line takes at least as many stones as the most
// marking lines of any one direction; a subtree of depth k places at most k - 1 stones above
// its last candidate list.
int stonesToClearEveryLine(const Position& position) {
    int most = 0;
    for (int lines : position.markingLines) most = lines > most ? lines : most;
    return most;
}

bool mayDraw(Search& search, int depth, int colour) {
    Position& position = *search.position;
    int stones = stonesToClearEveryLine(position);
    if (stones == 0) return true;
    if (stones > depth - 1) return false;
    DrawEntry& entry = search.drawTable[slotKey(position, depth, colour) >> (64 - kDrawTableBits)];
    if (entry.depth == depth && entry.colour == colour && entry.hash == position.hash &&
        entry.check == position.check) {
        return entry.mayDraw != 0;
    }
    MoveList& list = search.lists[depth];
    int count = collectCandidates(position, colour, list, kMinimumLevel);
    bool draws = false;
    for (int i = 0; i < count && !draws; ++i) {
        const Move move = list.moves[i];
        setCell(position, move);
        // A five ends the node before its reply is searched.
        if (std::fabs(position.totalScore) <= kFiveThreshold)
            draws = mayDraw(search, depth - 1, opponent(colour));
        takeBack(position, move);
    }
    entry = {position.hash, position.check, static_cast<int8_t>(depth), static_cast<int8_t>(colour),
             static_cast<int8_t>(draws)};
    return draws;
}

TableEntry& entryFor(Search& search, int depth, int colour) {
    return search.table[slotKey(*search.position, depth, colour) >> (64 - kTableBits)];
}

bool entryMatches(const TableEntry& entry, const Position& position, int depth, int colour) {
    return entry.depth == depth && entry.colour == colour && entry.hash == position.hash &&
           entry.check == position.check;
}

void store(Search& search, int depth, int colour, int value, int alpha, int beta) {
    const Position& position = *search.position;
    TableEntry& entry = entryFor(search, depth, colour);
    if (!entryMatches(entry, position, depth, colour)) {
        entry = {position.hash,
                 position.check,
                 -kInfinity,
                 kInfinity,
                 static_cast<int8_t>(depth),
                 static_cast<int8_t>(colour)};
    }
    // Above alpha the value is exact or a lower bound; below beta, exact or an upper bound.
    if (value > alpha && entry.lower < value) entry.lower = value;
    if (value < beta && entry.upper > value) entry.upper = value;
}

// The last ply before the leaves: a candidate's value is the total after it, which the line
// scores give without placing the stone. Every candidate is valued, since a cut-off would have
// to value the rest anyway to rule out a five test below beta.
int searchLastPly(Search& search, const MoveList& list, int count, int colour) {
    const Position& position = *search.position;
    int bestValue = kStartingBest;
    for (int i = 0; i < count; ++i) {
        const Move& move = list.moves[i];
        int total = totalAfterStone(position, move.x, move.y, colour);
        int value = colour == 1 ? total : -total;
        if (std::abs(total) > kFiveThreshold) return value;
        if (value > bestValue) bestValue = value;
    }
    return bestValue;
}

// Whether the first candidate from `from` on whose stone takes the total beyond 5000 (and so
// ends the node with its own value) is worth less than beta.
bool nextFiveTestFallsBelow(const Position& position, const MoveList& list, int from, int count,
                            int colour, int beta) {
    for (int i = from; i < count; ++i) {
        int total = totalAfterStone(position, list.moves[i].x, list.moves[i].y, colour);
        if (std::abs(total) > kFiveThreshold) return (colour == 1 ? total : -total) < beta;
    }
    return false;
}

int searchNode(Search& search, int depth, int colour, int alpha, int beta, Move* best);

// The value of one placed candidate, or a bound of it outside (low, high). Where the reply's
// subtree draws nothing, it is searched before the opponent's VCF is asked: a reply that fails
// low fails low with a VCF as well (its value would be -10000), and the solver, whose answer
// is "no" far more often than "yes", is then not needed.
int candidateValue(Search& search, int depth, int colour, Move* best, int low, int high) {
    Position& position = *search.position;
    int other = opponent(colour);
    if (!best && depth < kVcfCheckDepth)
        return -searchNode(search, depth - 1, other, -high, -low, nullptr);
    if (!mayDraw(search, depth - 1, other)) {
        int value = -searchNode(search, depth - 1, other, -high, -low, nullptr);
        if (value <= low && kVcfLossValue <= low)
            return value > kVcfLossValue ? value : kVcfLossValue;
        return findVcf(search.vcf, position, other, nullptr) ? kVcfLossValue : value;
    }
    if (findVcf(search.vcf, position, other, nullptr)) return kVcfLossValue;
    return -searchNode(search, depth - 1, other, -high, -low, nullptr);
}

int searchNode(Search& search, int depth, int colour, int alpha, int beta, Move* best) {
    ++search.counters.negamaxNodes;
    Position& position = *search.position;
    if (depth == 0) return static_cast<int>(sideValue(position, colour));

    bool bounded = !mayDraw(search, depth, colour);
    bool tabled = bounded && !best && depth > 1;
    if (tabled) {
        const TableEntry& entry = entryFor(search, depth, colour);
        if (entryMatches(entry, position, depth, colour)) {
            if (entry.lower == entry.upper || entry.lower >= beta) return entry.lower;
            if (entry.upper <= alpha) return entry.upper;
        }
    }

    MoveList& list = search.lists[depth];
    int count = collectCandidates(position, colour, list, kMinimumLevel);
    Move bestMove{};
    bool haveBest = false;
    if (count == 0) {
        if (!fallbackMove(position, colour, *search.random, list.moves[0])) {
            return static_cast<int>(sideValue(position, colour));
        }
        count = 1;
        bestMove = list.moves[0];
        haveBest = true;
    }
    if (depth == 1 && !best && kVcfCheckDepth > 1) {
        return searchLastPly(search, list, count, colour);
    }

    int bestValue = kStartingBest;
    for (int i = 0; i < count; ++i) {
        const Move move = list.moves[i];
        setCell(position, move);
        if (std::fabs(position.totalScore) > kFiveThreshold) {
            int value = static_cast<int>(sideValue(position, colour));
            takeBack(position, move);
            if (best) *best = move;
            if (tabled) store(search, depth, colour, value, -kInfinity, kInfinity);
            return value;
        }
        // A subtree that may draw is walked in full, and so is a node that could not be cut at
        // beta: past beta only "more than 5000" matters.
        int low = bestValue > alpha ? bestValue : alpha;
        int high = beta;
        if (!bounded || bestValue >= beta) {
            if (bestValue >= beta) low = kWinThreshold;
            if (high <= kWinThreshold) high = kWinThreshold + 1;
        }
        if (low > kWinThreshold) low = kWinThreshold;
        int value = candidateValue(search, depth, colour, best, low, high);
        takeBack(position, move);
        if (value > kWinThreshold) {
            if (best) *best = move;
            if (tabled) {
                bool exact = value < high;
                store(search, depth, colour, value, exact ? -kInfinity : alpha,
                      exact ? kInfinity : beta);
            }
            return value;
        }
        if (value > bestValue) {
            bestValue = value;
            bestMove = move;
            haveBest = true;
        }
        if (bounded && !best && bestValue >= beta &&
            !nextFiveTestFallsBelow(position, list, i + 1, count, colour, beta)) {
            if (tabled) store(search, depth, colour, bestValue, alpha, beta);
            return bestValue;
        }
    }
    if (best) *best = haveBest ? bestMove : list.moves[0];
    if (tabled) store(search, depth, colour, bestValue, alpha, beta);
    return bestValue;
}

}  // namespace

void clearSearch(Search& search) {
    std::memset(search.table, 0, sizeof search.table);
    std::memset(search.drawTable, 0, sizeof search.drawTable);
    clearVcfSolver(search.vcf);
    search.counters = {};
}

int negamax(Search& search, int depth, int colour, Move* best) {
    return searchNode(search, depth, colour, -kInfinity, kInfinity, best);
}

bool think(Search& search, Move& move, int rootDepth) {
    if (findVcf(search.vcf, *search.position, move.colour, &move)) return true;
    Move chosen{-1, -1, move.colour};
    negamax(search, rootDepth, move.colour, &chosen);
    if (chosen.x < 0) return false;
    move = chosen;
    return true;
}

}  // namespace quintet
