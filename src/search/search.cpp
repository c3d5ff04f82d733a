// Alpha-beta over the reference tree. The reference node value is: the total seen from the mover
// when a candidate's stone takes the total beyond 5000 in magnitude (the five test); else the
// value of the first candidate worth more than 5000; else the largest value, never below
// -99999. A bounded search (searchNode) gives that value exactly inside its window (alpha,
// beta) and a bound outside it, as long as a child is searched with a lower bound of at most
// 5000, so that "worth more than 5000" is always decided (row S1 of docs/lemmas.md, where the
// rows named below are). searchOrdered says why the candidates of such a node may then be
// searched best first (row S2).
// The generator is the catch: a node without candidates draws a fallback cell, so a subtree
// that may hold one is walked in full and in order (walkInOrder), and only subtrees that
// provably draw nothing (mayDraw, rows S5 and S6) are cut, reordered and kept in the table
// (searchOrdered and store; their value depends on the cells, depth and colour alone, row S7).
#include "search/search.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>

#include "eval/checks.h"
#include "eval/window_table.h"
#include "search/fallback.h"

namespace quintet {
namespace {

constexpr int kInfinity = 1 << 30;
constexpr int kLeastWin = kWinThreshold + 1;  // every winning value is at least this
constexpr int kNoMove = -1;
// How many of a node's first candidates may be tried for a solver that answers within its
// limit (one: climb-s3-c7-k79 0.50 s; four or sixteen: 0.06 s).
constexpr int kAnsweredProbes = 4;

uint64_t slotKey(uint64_t hash, int depth, Colour colour) {
    return hash ^ (static_cast<uint64_t>(depth * 2 + colour) * 0x9E3779B97F4A7C15ull);
}

int64_t recordsBeforeReply(const Search& search) {
    const SearchHooks* hooks = search.vcf.hooks;
    return hooks ? hooks->vcfRecordsBeforeReply : kVcfRecordsBeforeReply;
}

// A node without candidates has no line with a marking pattern (every pattern but the five
// marks cells for both colours), and only such a node draws a fallback cell (row S5). To show
// that a subtree cannot reach one, stonesToClearEveryWindow counts the stones needed to clear
// every marking window, whose spans collectSpans finds (row S6).
//
// A marking window is a position `pos` of a line whose window of cells gives a pattern other
// than a five that fits on the line. It keeps the line marking for as long as the cells of its
// span stay as they are:
// - the window itself: its pattern's cells, or the whole rest of the line when the window
//   reaches past the line's end (there a change behind the pattern can bring in a longer
//   pattern that no longer fits). Inside the line, a change behind the pattern can only bring
//   in another pattern that fits, and never a five, whose first five cells would have to be
//   stones of one colour (the span takes them in when the pattern is shorter than five);
// - the four cells before it when its first cell is a stone: the scan passes `pos` only by
//   counting a pattern that covers it, and a counted pattern other than a five leaves the line
//   marking anyway; a five that covers `pos` lies inside the span and so would already be
//   there, and windows under a five are not counted.
// So every marking window needs a stone in its span before the node can run out of candidates,
// and windows whose spans share no empty cell need a stone each. Greedily packing spans with
// the fewest empty cells first gives such a set; its size is a lower bound on the stones a
// subtree must place before a node without candidates, counting every line of every direction
// and every window along a line.

// A span reaches four cells before its window and at most to the window's last cell.
constexpr int kSpanCells = 4 + kWindowCells;

// The empty cells of a marking window's span, in 32 bits so that every window of the board fits
// a small stack array: the line (7 bits), the span's first position (5 bits) and a bit per
// cell of the span that is empty.
struct Span {
    uint32_t bits;
};

constexpr Span makeSpan(int line, int lo, int emptyMask) {
    return {static_cast<uint32_t>(line) | static_cast<uint32_t>(lo) << 7 |
            static_cast<uint32_t>(emptyMask) << 12};
}
constexpr int spanLine(Span span) {
    return static_cast<int>(span.bits & 127);
}
constexpr int spanStart(Span span) {
    return static_cast<int>(span.bits >> 7 & 31);
}
constexpr int spanEmpties(Span span) {
    return static_cast<int>(span.bits >> 12);
}

static_assert(kLineCount <= 128 && kBoardSize <= 32 && 12 + kSpanCells <= 32,
              "a Span's fields fit its 32 bits");

// Marking windows of one line, appended to `spans`; a window under a five is left out.
int collectSpans(const Position& position, int line, Span* spans, int count) {
    int length = kLines.length[line];
    uint64_t code = position.lineCodes[line];
    auto at = [&](int i) { return i < length ? static_cast<int>((code >> (2 * i)) & 3) : 0; };
    int window = 0;
    for (int i = 0; i < kWindowCells; ++i) window = window * 4 + at(i);
    for (int pos = 0; pos < length;
         window = ((window & kWindowKeepMask) << 2) | at(pos + kWindowCells), ++pos) {
        int id = kWindowTable.patternIds[window];
        if (id == 0 || id == 1 || id == -1) continue;
        int patternLength = kCatalogue.patterns[(id > 0 ? id : -id) - 1].length;
        if (pos + patternLength > length) continue;
        int lo = pos;
        int first = at(pos);
        if (first != 0) {
            bool underFive = false;
            for (int q = pos - 4 > 0 ? pos - 4 : 0; q < pos; ++q) {
                bool five = true;
                for (int i = q; i < q + 5; ++i) five = five && at(i) == first;
                underFive = underFive || five;
            }
            if (underFive) continue;
            lo = pos - 4 > 0 ? pos - 4 : 0;
        }
        int hi = pos + patternLength - 1;
        if (pos + kWindowCells > length) hi = length - 1;
        if (hi < pos + 4 && pos + 4 < length) hi = pos + 4;
        int empties = 0;
        for (int i = lo; i <= hi; ++i) {
            if (at(i) == 0) empties |= 1 << (i - lo);
        }
        QUINTET_ASSERT(count < kLineCount * kBoardSize);
        spans[count++] = makeSpan(line, lo, empties);
    }
    return count;
}

}  // namespace

int stonesToClearEveryWindow(const Position& position, int enough) {
    // A window starts at each position of each line at most.
    Span spans[kLineCount * kBoardSize];
    int count = 0;
    for (int line = 0; line < kLineSlots; ++line) {
        if (position.lineMarks[line]) count = collectSpans(position, line, spans, count);
    }
    uint64_t taken[kCellWords] = {};
    auto forEachCell = [&](Span span, auto visit) {
        for (int empties = spanEmpties(span); empties != 0; empties &= empties - 1) {
            visit(kLineCells.cells[spanLine(
                span)][spanStart(span) + std::countr_zero(static_cast<unsigned>(empties))]);
        }
    };
    int stones = 0;
    for (int size = 1; size <= kSpanCells && stones < enough; ++size) {
        for (int i = 0; i < count && stones < enough; ++i) {
            int empties = std::popcount(static_cast<unsigned>(spanEmpties(spans[i])));
            if (empties == 0) return enough;  // a window that no stone can clear
            if (empties != size) continue;
            bool free = true;
            forEachCell(spans[i],
                        [&](int cell) { free = free && !(taken[cell >> 6] >> (cell & 63) & 1); });
            if (!free) continue;
            forEachCell(spans[i],
                        [&](int cell) { taken[cell >> 6] |= uint64_t{1} << (cell & 63); });
            ++stones;
        }
    }
    return stones;
}

namespace {

// Whether the subtree of a node may hold a node without candidates: a subtree of depth k
// places at most k - 1 stones above its last candidate list (row S6). The answer depends on the
// cells, depth and colour alone, so it is kept in the draw table (row S7).
bool mayDraw(Search& search, int depth, Colour colour) {
    QUINTET_ASSERT(depth >= 0 && depth <= kRootDepth);
    Position& position = *search.position;
    int mostLines = 0;
    for (int lines : position.markingLines) mostLines = lines > mostLines ? lines : mostLines;
    if (mostLines == 0) return true;
    // Lines of one direction share no cell, so each needs a stone of its own: a quick first
    // bound before the windows are counted.
    if (mostLines >= depth) return false;
    uint64_t drawSlot = slotKey(position.hash, depth, colour) >> (64 - kDrawTableBits);
    QUINTET_ASSERT(drawSlot < std::size(search.drawTable));
    DrawEntry& entry = search.drawTable[drawSlot];
    if (entry.depth == depth && entry.colour == colour && entry.hash == position.hash &&
        entry.check == position.check && entry.game == search.game) {
        return entry.mayDraw;
    }
    bool draws = false;
    if (stonesToClearEveryWindow(position, depth) < depth) {
        MoveList& list = search.lists[depth];
        int count = collectCandidates(position, colour, list, kMinimumLevel);
        for (int i = 0; i < count && !draws; ++i) {
            const Move move = list.moves[i];
            setCell(position, move, search.changes[depth]);
            // A total beyond 5000 ends the node (the five test) before its reply is searched.
            if (std::fabs(position.totalScore) <= kFiveThreshold)
                draws = mayDraw(search, depth - 1, opponent(colour));
            restoreCell(position, move, search.changes[depth]);
        }
    }
    entry.hash = position.hash;
    entry.check = position.check;
    entry.depth = static_cast<int8_t>(depth);
    entry.colour = static_cast<int8_t>(colour);
    entry.mayDraw = draws;
    entry.game = search.game;
    return draws;
}

int cellOfMove(const Move& move) {
    return cellIndex(move.x, move.y);
}

TableEntry& entryFor(Search& search, int depth, Colour colour) {
    uint64_t slot = slotKey(search.position->hash, depth, colour) >> (64 - kTableBits);
    QUINTET_ASSERT(slot < std::size(search.table));
    return search.table[slot];
}

// Starts reading the entry of the node that a stone on `cell` leads to, so that the read
// overlaps the stone's setCell (shapes-s1-b2007: a fifth of the node's own time waited on it).
void prefetchEntry(const Search& search, int cell, int depth, Colour colour) {
    uint64_t hash = search.position->hash ^ cellHashKey(opponent(colour), cell);
    __builtin_prefetch(&search.table[slotKey(hash, depth, colour) >> (64 - kTableBits)]);
}

bool entryMatches(const Search& search, const TableEntry& entry, int depth, Colour colour) {
    const Position& position = *search.position;
    return entry.depth == depth && entry.colour == colour && entry.hash == position.hash &&
           entry.check == position.check && entry.game == search.game;
}

void store(Search& search, int depth, Colour colour, int value, int alpha, int beta) {
    const Position& position = *search.position;
    TableEntry& entry = entryFor(search, depth, colour);
    if (!entryMatches(search, entry, depth, colour)) {
        entry = {position.hash,
                 position.check,
                 -kInfinity,
                 kInfinity,
                 static_cast<int8_t>(depth),
                 static_cast<int8_t>(colour),
                 search.game};
    }
    // Above alpha the value is exact or a lower bound; below beta, exact or an upper bound (rows
    // S1 and S8).
    if (value > alpha && entry.lower < value) entry.lower = value;
    if (value < beta && entry.upper > value) entry.upper = value;
}

bool shareALine(int a, int b) {
    int ax = a / kBoardSize, ay = a % kBoardSize, bx = b / kBoardSize, by = b % kBoardSize;
    return ax == bx || ay == by || ax - ay == bx - by || ax + ay == bx + by;
}

// The total after the mover's stone on `cell` at a node of `depth`. The sibling nodes under
// one parent differ by the parent's move alone, so for a cell on no line of that move the
// change its stone makes to the total is the same in all of them: it is looked up once and
// reused (row S12). Most of a crowded board's candidates are such cells.
int totalAfterCandidate(Search& search, int depth, int cell, Colour colour) {
    QUINTET_ASSERT(depth >= 0 && depth <= kRootDepth && cell >= 0 && cell < kCellCount);
    const Position& position = *search.position;
    int from = search.deltaFrom[depth];
    if (from == kNoMove || shareALine(cell, from))
        return totalAfterStone(position, cell / kBoardSize, cell % kBoardSize, colour);
    int total = static_cast<int>(position.totalScore);
    if (search.deltaStamps[depth][cell] == search.deltaStamp[depth])
        return total + search.deltas[depth][cell];
    int after = totalAfterStone(position, cell / kBoardSize, cell % kBoardSize, colour);
    search.deltas[depth][cell] = after - total;
    search.deltaStamps[depth][cell] = search.deltaStamp[depth];
    return after;
}

// A node starts a new family of children at `depth`, whose reused changes are its own.
void startSiblings(Search& search, int depth) {
    if (++search.deltaStamp[depth] == 0) {
        std::memset(search.deltaStamps[depth], 0, sizeof search.deltaStamps[depth]);
        search.deltaStamp[depth] = 1;
    }
}

// The last ply before the leaves: a candidate's value is the total after it, which the line
// scores give without placing the stone, so the candidates are valued as they are visited.
// A value at or above beta ends the walk only when no later stone can take the total beyond
// 5000 against the mover (the five test would then end the node below beta): that holds when
// no line holds a five or an open four and the four lines of a stone cannot lower the total
// that far (stopsAtBeta; rows S9 and S10). Most nodes end at their first candidate, so the list
// is never made. Where the walk ends at beta, any candidate that reaches beta with a total
// within 5000 ends the node with a bound that holds (an earlier stone beyond 5000 is worth
// more), so the cell that ended the last such node, often a good reply to the siblings too, is
// tried first when it is surely a candidate (surelyCandidate, row S11).
template <typename ForEachCandidate>
int searchLastPly(Search& search, Colour colour, int beta, ForEachCandidate&& forEachCandidate) {
    const Position& position = *search.position;
    int total = static_cast<int>(position.totalScore);
    int moverTotal = colour == 1 ? total : -total;
    bool stopsAtBeta = position.linesWithFiveOrOpenFour == 0 &&
                       moverTotal - kDirectionCount * kMostLineDrop >= -kFiveThreshold;
    int& lastCut = search.lastPlyCut;
    if (stopsAtBeta && lastCut != kNoMove && position.cells[lastCut] == 0 &&
        surelyCandidate(position.cellLevels[colour][lastCut], largestLevel(position, colour),
                        kMinimumLevel)) {
        int after = totalAfterCandidate(search, 1, lastCut, colour);
        int value = colour == 1 ? after : -after;
        if (std::abs(after) <= kFiveThreshold && value >= beta) return value;
    }
    int bestValue = kStartingBest;
    forEachCandidate([&](int cell) {
        int after = totalAfterCandidate(search, 1, cell, colour);
        int value = colour == 1 ? after : -after;
        // A total beyond 5000 (the five test) ends the node with its own value.
        if (std::abs(after) > kFiveThreshold) {
            bestValue = value;
            return false;
        }
        if (value > bestValue) bestValue = value;
        if (!stopsAtBeta || bestValue < beta) return true;
        lastCut = cell;
        return false;
    });
    return bestValue;
}

int searchNode(Search& search, int depth, Colour colour, int alpha, int beta);

// The last-ply reply to a candidate `move` of the other colour, ended at beta without placing
// the candidate, where a cell that is surely one of the reply's candidates reaches beta. The
// candidate's four line scans tell whether its lines would hold a five or an open four, and
// the largest level they would give a cell; no other cell's level changes. Where that level is
// above every level before, the cells that reach it are the reply's first candidates, and the
// first of them in cell order (where the level is 6 or more, the reply's own first) is valued
// with both stones. Otherwise the cell of the last cut-off (searchLastPly) is tried: where it
// lies on none of the candidate's lines, its stone changes the total as it does before the
// candidate, and its level stays; where it shares one of them, its level along that line and
// the total are read with both stones (that spared shapes-s1-b2007 31,461 of its 41,752 replies
// placed on the board, x0.917). `afterMove` is the total after the candidate; true, with the
// reply's value in `value`, when the tried cell ends the reply. Rows S10 and S11 make it exact.
bool lastPlyCutWithoutStone(Search& search, int move, Colour colour, int afterMove, int beta,
                            int& value) {
    const Position& position = *search.position;
    int moverTotal = colour == 1 ? afterMove : -afterMove;
    if (moverTotal - kDirectionCount * kMostLineDrop < -kFiveThreshold) return false;
    StoneOutlook outlook = outlookAfterStone(position, move, opponent(colour));
    if (outlook.linesWithFiveOrOpenFour != 0) return false;
    int largest = largestLevel(position, colour);
    int lineLargest = outlook.largestLineLevel[colour];
    int after;
    if (lineLargest > largest) {
        int reply =
            firstCellAtLevelAfterStone(position, move, opponent(colour), colour, lineLargest);
        QUINTET_ASSERT(reply >= 0);
        after = totalAfterStones(position, move, opponent(colour), reply, colour);
    } else {
        int cut = search.lastPlyCut;
        if (cut == kNoMove || cut == move || position.cells[cut] != 0) return false;
        bool shared = shareALine(cut, move);
        int level = shared ? cellLevelAfterStone(position, move, opponent(colour), cut, colour)
                           : position.cellLevels[colour][cut];
        if (!surelyCandidate(level, largest, kMinimumLevel)) return false;
        if (shared) {
            after = totalAfterStones(position, move, opponent(colour), cut, colour);
        } else {
            search.deltaFrom[1] = move;
            after = totalAfterCandidate(search, 1, cut, colour) -
                    static_cast<int>(position.totalScore) + afterMove;
            search.deltaFrom[1] = kNoMove;
        }
    }
    value = colour == 1 ? after : -after;
    return std::abs(after) <= kFiveThreshold && value >= beta;
}

// Drops the candidates that stand in the list a second time (the level-3 cells that both passes
// take). A repeat leaves the same position as its first entry, later in scan order, so it can
// neither end the node first nor beat it (row S4); only where the subtree may draw must it be
// searched again, for the draws it makes.
int dropRepeats(MoveList& list, int count) {
    uint64_t seen[kCellWords] = {};
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        int cell = cellOfMove(list.moves[i]);
        uint64_t bit = uint64_t{1} << (cell & 63);
        if (seen[cell >> 6] & bit) continue;
        seen[cell >> 6] |= bit;
        list.moves[kept++] = list.moves[i];
    }
    return kept;
}

// The value of one placed candidate, or a bound of it outside (low, high): kVcfLossValue when
// the opponent wins by continuous fours, else the reply's value. The reference asks the solver
// first. Where low is kVcfLossValue or more and the reply provably draws no fallback cell, the
// solver's answer matters only when the reply does not fail low: if the reply's value v is low
// or less, the candidate's value (kVcfLossValue, or at most v) is at most max(v, kVcfLossValue),
// itself at most low, and searching the reply before or without the solver changes no draw. A
// solver that wins needs the reply not at all, though, and searching it first wasted whole
// replies where it did (a root whose every candidate lost to a VCF took 860 ms, against the
// reference's 144 ms); so the solver is asked first with a small limit, and the reply is
// searched first only when the solver has not answered within it (row S13).
int candidateValue(Search& search, int depth, Colour colour, bool root, int low, int high) {
    int other = opponent(colour);
    if (!root && depth < kVcfCheckDepth) return -searchNode(search, depth - 1, other, -high, -low);
    bool replyFirst = low >= kVcfLossValue && !mayDraw(search, depth - 1, other);
    VcfAnswer answer = findVcfWithin(search.vcf, *search.position, other, nullptr,
                                     replyFirst ? recordsBeforeReply(search) : kNoRecordLimit);
    if (answer == VcfAnswer::Wins) return kVcfLossValue;
    int value = -searchNode(search, depth - 1, other, -high, -low);
    if (answer == VcfAnswer::None) return value;
    if (value <= low) return value > kVcfLossValue ? value : kVcfLossValue;
    return findVcf(search.vcf, *search.position, other, nullptr) ? kVcfLossValue : value;
}

// The candidates of a node in the order they are searched: by the total their stone leaves,
// seen from the mover (stable, so that equal totals keep the scan order). Neither the move that
// decided a transposed node before nor the last move to cut a node of the same depth off did
// better on crowded boards.
void orderCandidates(Search& search, int depth, int count) {
    const int* keys = search.keys[depth];
    int16_t* order = search.order[depth];
    for (int i = 0; i < count; ++i) {
        int j = i;
        for (; j > 0 && keys[order[j - 1]] < keys[i]; --j) order[j] = order[j - 1];
        order[j] = static_cast<int16_t>(i);
    }
}

// The candidate that orderCandidates puts first: the first of those with the largest key.
int firstOfLargest(const int* keys, int count) {
    int first = 0;
    for (int i = 1; i < count; ++i) first = keys[i] > keys[first] ? i : first;
    return first;
}

// The order of a depth-2 node, just above the last ply, whose first candidate did not cut it
// off: that one, then the others in scan order. Such a node nearly always searches every candidate
// (shapes-s1-b2007: 43 of 6,010 were cut off later), and sorting them took 7 % of that
// position's time; above depth 2 the order still pays (shapes-s1-b706 took 3 times as long).
void orderAfterFirst(Search& search, int depth, int count) {
    int16_t* order = search.order[depth];
    int first = order[0];
    for (int i = 0, k = 1; i < count; ++i) {
        if (i != first) order[k++] = static_cast<int16_t>(i);
    }
}

// The first candidate of a node is searched with nothing yet known of the node's value, so the
// opponent's solver must answer it in full (see candidateValue), and at a node that the first
// candidate cuts off, that answer is often a long failing search. Where the solver is asked, the
// node starts instead with the first of its first kAnsweredProbes candidates whose solver
// answers within the limit, if any: a cut-off by that one spares the long search, and once the
// node's value is known to be kVcfLossValue or more, the later candidates, the first one among
// them, may have their replies searched first. The order is free here, as searchOrdered says.
void startWithAnsweredSolver(Search& search, int depth, Colour colour, const MoveList& list,
                             int count) {
    Position& position = *search.position;
    int16_t* order = search.order[depth];
    for (int k = 0; k < count && k < kAnsweredProbes; ++k) {
        const Move& move = list.moves[order[k]];
        setCell(position, move, search.changes[depth]);
        VcfAnswer answer = findVcfWithin(search.vcf, position, opponent(colour), nullptr,
                                         recordsBeforeReply(search));
        restoreCell(position, move, search.changes[depth]);
        if (answer == VcfAnswer::Unknown) continue;
        int16_t answered = order[k];
        for (int j = k; j > 0; --j) order[j] = order[j - 1];
        order[0] = answered;
        return;
    }
}

// A node whose subtree draws nothing. Its reference value is the value of the first candidate
// in scan order that is worth more than 5000, or else the largest value; a candidate whose
// stone takes the total beyond 5000 ends the scan with its own value. So (row S2):
// - the candidates after the first such stone (`stop`) never count, and when there is one, the
//   value is the first winning candidate before it or else that stone's value: only "more
//   than 5000" needs deciding, in scan order;
// - otherwise the candidates may be searched in any order (orderCandidates, orderAfterFirst,
//   startWithAnsweredSolver): a value at or above beta that is no win makes the node fail high
//   whatever comes later, and a win found out of scan order is the value only once every
//   candidate before it in scan order is known not to win (the `searched` walk back).
// Either way, once a win is known (a winning candidate, or a winning stone beyond 5000), the
// value is a win, whichever candidate gives it, so it is at least 5001: where beta is 5001 or
// less, the node fails high with that bound and the earlier candidates need no search.
// (Searching them for wins made crowded-s4-b14127 take 41 ms, and fuzz-board-145-stones 63.)
// The root also needs its move, the first in scan order of those with the largest value: a
// candidate before the best so far takes its place when it equals it (`takesTies`), one after
// only when it beats it (row S3).
int searchOrdered(Search& search, int depth, Colour colour, int alpha, int beta,
                  const MoveList& list, int count, bool root, int& chosen) {
    QUINTET_ASSERT(depth >= 1 && depth <= kRootDepth && count > 0 && count <= kMoveListCapacity);
    Position& position = *search.position;
    int* keys = search.keys[depth];
    int stop = count;
    for (int i = 0; i < count && stop == count; ++i) {
        int total = totalAfterCandidate(search, depth, cellOfMove(list.moves[i]), colour);
        keys[i] = colour == 1 ? total : -total;
        if (std::abs(total) > kFiveThreshold) stop = i;
    }
    startSiblings(search, depth - 1);
    auto valueOf = [&](int i, int low, int high) {
        int reply;
        // Below the solver's depths a candidate's value is its reply's alone.
        if (depth == 2 && !root && depth < kVcfCheckDepth &&
            lastPlyCutWithoutStone(search, cellOfMove(list.moves[i]), opponent(colour),
                                   colour == 1 ? keys[i] : -keys[i], -low, reply)) {
            ++search.counters.negamaxNodes;
            return -reply;
        }
        if (depth > 2)
            prefetchEntry(search, cellOfMove(list.moves[i]), depth - 1, opponent(colour));
        setCell(position, list.moves[i], search.changes[depth]);
        search.deltaFrom[depth - 1] = cellOfMove(list.moves[i]);
        int value = candidateValue(search, depth, colour, root, low, high);
        search.deltaFrom[depth - 1] = kNoMove;
        restoreCell(position, list.moves[i], search.changes[depth]);
        return value;
    };
    auto finish = [&](int value, int i) {
        chosen = i;
        if (!root) store(search, depth, colour, value, alpha, beta);
        return value;
    };
    int winHigh = beta > kWinThreshold ? beta : kLeastWin;
    // Only a win before the first stone beyond 5000 counts.
    if (stop < count) {
        if (keys[stop] > kWinThreshold && beta <= kLeastWin) return finish(kLeastWin, stop);
        for (int i = 0; i < stop; ++i) {
            int value = valueOf(i, kWinThreshold, winHigh);
            if (value > kWinThreshold) return finish(value, i);
        }
        return finish(keys[stop], stop);
    }
    // Most nodes below the solver's depths are cut off by their first candidate, so those are
    // sorted only once a second one is needed.
    bool sorted = depth >= kVcfCheckDepth;
    if (sorted) {
        orderCandidates(search, depth, count);
    } else {
        search.order[depth][0] = static_cast<int16_t>(firstOfLargest(keys, count));
    }
    if (!root && depth >= kVcfCheckDepth && alpha < kVcfLossValue) {
        startWithAnsweredSolver(search, depth, colour, list, count);
    }
    const int16_t* order = search.order[depth];
    uint64_t* searched = search.searched[depth];
    std::memset(searched, 0, sizeof search.searched[depth]);
    int bestValue = kStartingBest;
    int best = 0;
    bool haveBest = false;
    for (int k = 0; k < count; ++k) {
        if (k == 1 && !sorted) {
            if (depth == 2) {
                orderAfterFirst(search, depth, count);
            } else {
                orderCandidates(search, depth, count);
            }
            sorted = true;
        }
        int i = order[k];
        bool takesTies = root && haveBest && i < best;
        int low = bestValue > alpha ? bestValue : alpha;
        if (low > kWinThreshold) low = kWinThreshold;
        if (takesTies) --low;
        int value = valueOf(i, low, beta);
        searched[i >> 6] |= uint64_t{1} << (i & 63);
        if (value > kWinThreshold) {
            if (beta <= kLeastWin) return finish(kLeastWin, i);
            for (int j = 0; j < i; ++j) {
                if (searched[j >> 6] >> (j & 63) & 1) continue;
                int earlier = valueOf(j, kWinThreshold, winHigh);
                if (earlier > kWinThreshold) return finish(earlier, j);
            }
            return finish(value, i);
        }
        if (value > bestValue || (takesTies && value == bestValue)) {
            bestValue = value;
            best = i;
            haveBest = true;
        }
        if (bestValue >= beta) break;
    }
    return finish(bestValue, best);
}

// Every candidate in scan order, as the reference does: at the root, and wherever the subtree
// may draw a fallback cell, so that the draws come in the reference's order. Only the win
// shortcut and the five test end the walk; past beta only "more than 5000" still matters.
int walkInOrder(Search& search, int depth, Colour colour, int alpha, int beta, const MoveList& list,
                int count, bool root, Move& chosen) {
    QUINTET_ASSERT(depth >= 1 && depth <= kRootDepth && count > 0 && count <= kMoveListCapacity);
    Position& position = *search.position;
    int bestValue = kStartingBest;
    bool haveBest = false;
    for (int i = 0; i < count; ++i) {
        const Move move = list.moves[i];
        setCell(position, move, search.changes[depth]);
        if (std::fabs(position.totalScore) > kFiveThreshold) {
            int value = static_cast<int>(sideValue(position, colour));
            restoreCell(position, move, search.changes[depth]);
            chosen = move;
            return value;
        }
        int low = bestValue > alpha ? bestValue : alpha;
        if (low > kWinThreshold) low = kWinThreshold;
        int high = beta > kWinThreshold ? beta : kWinThreshold + 1;
        int value = candidateValue(search, depth, colour, root, low, high);
        restoreCell(position, move, search.changes[depth]);
        if (value > kWinThreshold) {
            chosen = move;
            return value;
        }
        if (value > bestValue) {
            bestValue = value;
            chosen = move;
            haveBest = true;
        }
    }
    // No candidate beat the starting value: the root answers its first candidate.
    if (!haveBest) chosen = list.moves[0];
    return bestValue;
}

// The node's candidates, or the fallback cell when it has none; 0 on a full board.
int candidatesOrFallback(Search& search, int depth, Colour colour) {
    MoveList& list = search.lists[depth];
    int count = collectCandidates(*search.position, colour, list, kMinimumLevel);
    if (count > 0) return count;
    return fallbackMove(*search.position, colour, *search.random, list.moves[0]) ? 1 : 0;
}

int searchNode(Search& search, int depth, Colour colour, int alpha, int beta) {
    QUINTET_ASSERT(depth >= 0 && depth <= kRootDepth && (colour == 1 || colour == 2));
    QUINTET_ASSERT(alpha < beta);
    ++search.counters.negamaxNodes;
    Position& position = *search.position;
    if (depth == 0) return static_cast<int>(sideValue(position, colour));

    bool bounded = !mayDraw(search, depth, colour);
    bool tabled = bounded && depth > 1;
    if (tabled) {
        const TableEntry& entry = entryFor(search, depth, colour);
        if (entryMatches(search, entry, depth, colour)) {
            if (entry.lower == entry.upper || entry.lower >= beta) return entry.lower;
            if (entry.upper <= alpha) return entry.upper;
        }
    }
    bool lastPly = depth == 1 && kVcfCheckDepth > 1;
    // A last-ply node with candidates draws nothing, its children being leaves, so it may stop
    // at beta whether or not its subtree was found free of draws (row S14).
    if (lastPly && largestLevel(position, colour) > 0) {
        return searchLastPly(search, colour, beta, [&](auto&& visit) {
            visitCandidates(position, colour, kMinimumLevel, false, visit);
        });
    }
    MoveList& list = search.lists[depth];
    int count = candidatesOrFallback(search, depth, colour);
    // A full board leaves the node without a move: it is valued as a leaf.
    if (count == 0) return static_cast<int>(sideValue(position, colour));
    // Without candidates the last ply values its fallback cell.
    if (lastPly) {
        return searchLastPly(search, colour, beta,
                             [&](auto&& visit) { visit(cellOfMove(list.moves[0])); });
    }
    if (bounded) count = dropRepeats(list, count);
    if (tabled) {
        int chosen;
        return searchOrdered(search, depth, colour, alpha, beta, list, count, false, chosen);
    }
    Move chosen;
    return walkInOrder(search, depth, colour, alpha, beta, list, count, false, chosen);
}

}  // namespace

void clearSearch(Search& search) {
    std::memset(search.table, 0, sizeof search.table);
    std::memset(search.drawTable, 0, sizeof search.drawTable);
    std::memset(search.deltaStamps, 0, sizeof search.deltaStamps);
    for (int depth = 0; depth <= kRootDepth; ++depth) {
        search.deltaStamp[depth] = 0;
        search.deltaFrom[depth] = kNoMove;
    }
    search.lastPlyCut = kNoMove;
    clearVcfSolver(search.vcf);
    search.counters = {};
    search.rootValue = 0;
    search.game = 0;
}

void startGame(Search& search) {
    ++search.game;
    // Once the number has come round, an entry of a game 2^32 games back would be read again.
    if (search.game == 0) {
        std::memset(search.table, 0, sizeof search.table);
        std::memset(search.drawTable, 0, sizeof search.drawTable);
    }
    startVcfGame(search.vcf);
}

int negamax(Search& search, int depth, Colour colour, Move* best) {
    QUINTET_ASSERT(depth >= 0 && depth <= kRootDepth && (colour == 1 || colour == 2));
    ++search.counters.negamaxNodes;
    Position& position = *search.position;
    if (depth == 0) return static_cast<int>(sideValue(position, colour));
    int count = candidatesOrFallback(search, depth, colour);
    if (count == 0) return static_cast<int>(sideValue(position, colour));
    const MoveList& list = search.lists[depth];
    Move chosen;
    int value;
    if (mayDraw(search, depth, colour)) {
        value =
            walkInOrder(search, depth, colour, -kInfinity, kInfinity, list, count, true, chosen);
    } else {
        int i;
        value = searchOrdered(search, depth, colour, -kInfinity, kInfinity, list, count, true, i);
        chosen = list.moves[i];
    }
    if (best) *best = chosen;
    return value;
}

bool think(Search& search, Move& move, int rootDepth) {
    QUINTET_ASSERT(rootDepth >= 0 && rootDepth <= kRootDepth);
    QUINTET_ASSERT(positionMismatch(*search.position) == nullptr);
    if (findVcf(search.vcf, *search.position, move.colour, &move)) return true;
    Move chosen{-1, -1, move.colour};
    search.rootValue = negamax(search, rootDepth, move.colour, &chosen);
    // Every trial stone of the search has been taken back.
    QUINTET_ASSERT(positionMismatch(*search.position) == nullptr);
    if (chosen.x < 0) return false;
    QUINTET_ASSERT(search.position->cells[cellIndex(chosen.x, chosen.y)] == 0);
    move = chosen;
    return true;
}

}  // namespace quintet
