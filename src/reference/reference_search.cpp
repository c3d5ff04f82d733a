// The reference negamax: every candidate of every node, with only the five test and the win
// shortcut ending a node early.
#include "reference/reference_search.h"

#include <cmath>

#include "reference/reference_candidates.h"
#include "reference/reference_vcf.h"
#include "search/fallback.h"

namespace quintet {

float referenceNegamax(ReferenceSearch& search, int depth, Colour colour, Move* best,
                       int minimumLevel) {
    ++search.counters.negamaxNodes;
    Position& position = *search.position;
    if (depth == 0) return sideValue(position, colour);

    MoveList& list = search.lists[depth];
    int count = collectCandidatesReference(position, colour, list, minimumLevel);
    Move bestMove{};
    bool haveBest = false;
    if (count == 0) {
        // A full board leaves the node without a move: it is valued as a leaf.
        if (!fallbackMove(position, colour, *search.random, list.moves[0])) {
            return sideValue(position, colour);
        }
        count = 1;
        bestMove = list.moves[0];
        haveBest = true;
    }

    int bestValue = kStartingBest;
    for (int i = 0; i < count; ++i) {
        const Move move = list.moves[i];
        setCell(position, move);
        if (std::fabs(position.totalScore) > kFiveThreshold) {
            int value = static_cast<int>(sideValue(position, colour));
            takeBack(position, move);
            if (best) *best = move;
            return value;
        }
        int value;
        if ((best || depth >= kVcfCheckDepth) &&
            findVcfReference(search, opponent(colour), nullptr)) {
            value = kVcfLossValue;
        } else {
            value = static_cast<int>(
                -referenceNegamax(search, depth - 1, opponent(colour), nullptr, minimumLevel));
            if (value > kWinThreshold) {
                takeBack(position, move);
                if (best) *best = move;
                return value;
            }
        }
        if (value > bestValue) {
            bestValue = value;
            bestMove = move;
            haveBest = true;
        }
        takeBack(position, move);
    }
    // No candidate beat the starting value: the root answers its first candidate.
    if (best) *best = haveBest ? bestMove : list.moves[0];
    return static_cast<float>(bestValue);
}

bool thinkReference(ReferenceSearch& search, Move& move, int rootDepth) {
    if (findVcfReference(search, move.colour, &move)) return true;
    Move chosen{-1, -1, move.colour};
    referenceNegamax(search, rootDepth, move.colour, &chosen, kMinimumLevel);
    if (chosen.x < 0) return false;
    move = chosen;
    return true;
}

}  // namespace quintet
