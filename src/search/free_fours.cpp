// The free-fours proof. Why its "no" is the VCF solver's "no" (row F1 of docs/lemmas.md):
//
// A threat window of a colour is a window holding three of its stones and two empty cells. A
// Threat record is one: its two squares and the three stones of its pattern fill five
// consecutive cells (a property of the catalogue, tested), and while both squares are still
// empty the window is unchanged, since trial stones only fill cells. So every try of the
// solver plays a threat window of the attacker, one empty cell to each side, and every win it
// finds is a record with one square of the attacker and one empty: a window of four attacker
// stones and an empty cell. The solver abandons a try when some defender record has one square
// of the defender and the other empty, and the start-up records stay in its list throughout.
// A winning line of the solver is therefore a winning sequence of the free-fours game: any
// threat window may be played either way round, in any order; a move is refused only when its
// block lands on a square of a start-up defender record whose other square is empty; the
// attacker wins when it has four stones and an empty cell in a window. If that game has no
// win, the solver finds none. (Rows V1, V2 and V4 of docs/lemmas.md are the solver's facts used
// here.)
//
// The free game is searched with three cuts, each exact for it (row F2):
// - Which windows can ever matter (findWindowsThatMatter). A window with a defender stone never
//   does. A trial stone of the attacker lands on an empty cell of a threat window, and that
//   window's other empty cell gets the defender's stone, so it fills a cell of window X only
//   through a window M other than X that has an empty cell outside X. The windows that may
//   become threats (three stones with fills) or fours (four), and the cells that may be filled,
//   are the least fixpoint of these rules from the threat windows on the board; every window of
//   every sequence is among them, by induction over the sequence.
// - Moves that cannot help (mayBeUsed, in searchComponent). A stone of a move is used when it
//   lies in the final four or in a later used move's window, or when it fills the other square
//   of a start-up defender record on which a later used move blocks. In a shortest winning
//   sequence every move is used: the used moves alone still have their windows' stones and empty
//   cells, and none of their blocks is refused (a square the sequence filled with a dropped
//   move's attacker stone would make that move used; one filled with a dropped block would have
//   refused that block). So a move on A with its block on B is tried only when A lies in a
//   window other than its own that may matter, holds no defender stone and not B, or A is a
//   square of a defender record whose other square is empty, not B, and a cell that a block may
//   reach.
// - Independent parts (joinComponents, searchComponents). The windows that may matter are joined
//   when they share an empty cell, and when a defender record has a square in each. The windows
//   of a shortest winning sequence are joined through the stones they use, so they lie in one
//   part, and a move of another part fills no cell of them and no square of a record that
//   refuses their blocks. So the game has a win if one part, searched alone, has one.
// A search that passes its node budget answers "may win", and the solver searches as before.
#include "search/free_fours.h"

#include <cstring>

#include "eval/checks.h"
#include "eval/position.h"

namespace quintet {
namespace {

struct WindowTables {
    int16_t cell[kFiveWindowCount][5];
    int8_t direction[kFiveWindowCount];
    int8_t start[kFiveWindowCount];  // the position of its first cell along its line
    int16_t through[kCellCount][kFiveWindowsThroughCell];
    int8_t throughCount[kCellCount];
};

constexpr WindowTables makeWindowTables() {
    WindowTables tables{};
    const int steps[kDirectionCount][2] = {{0, 1}, {1, 0}, {1, 1}, {-1, 1}};
    int count = 0;
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            for (int d = 0; d < kDirectionCount; ++d) {
                const int* step = steps[d];
                int endX = x + 4 * step[0], endY = y + 4 * step[1];
                if (endX < 0 || endX >= kBoardSize || endY >= kBoardSize) continue;
                tables.direction[count] = static_cast<int8_t>(d);
                tables.start[count] = static_cast<int8_t>(kLines.position[cellIndex(x, y)][d]);
                for (int k = 0; k < 5; ++k) {
                    int cell = cellIndex(x + k * step[0], y + k * step[1]);
                    tables.cell[count][k] = static_cast<int16_t>(cell);
                    tables.through[cell][tables.throughCount[cell]++] = static_cast<int16_t>(count);
                }
                ++count;
            }
        }
    }
    return tables;
}

constexpr WindowTables kWindows = makeWindowTables();
static_assert(kWindows.cell[kFiveWindowCount - 1][4] != 0, "the window count is stated above");

bool inWindow(int window, int cell) {
    for (int cell2 : kWindows.cell[window]) {
        if (cell2 == cell) return true;
    }
    return false;
}

int root(FreeFours& p, int window) {
    while (p.parent[window] != window) {
        p.parent[window] = p.parent[p.parent[window]];
        window = p.parent[window];
    }
    return window;
}

void join(FreeFours& p, int a, int b) {
    int ra = root(p, a), rb = root(p, b);
    if (ra != rb) p.parent[ra < rb ? rb : ra] = static_cast<int16_t>(ra < rb ? ra : rb);
}

// Whether a window on the board already holds four attacker stones and an empty cell; counts
// every window's stones and lists the threat windows as the fixpoint's start.
bool countWindows(FreeFours& p, Colour attacker, int& pendingCount) {
    pendingCount = 0;
    for (int w = 0; w < kFiveWindowCount; ++w) {
        int own = 0, other = 0;
        for (int cell : kWindows.cell[w]) {
            int stone = p.cells[cell];
            own += stone == attacker;
            other += stone != attacker && stone != 0;
        }
        p.own[w] = static_cast<int8_t>(own);
        p.other[w] = static_cast<int8_t>(other);
        p.fillable[w] = 0;
        p.mayBeFour[w] = 0;
        p.mayBeThreat[w] = other == 0 && own == 3;
        if (other == 0 && own == 4) return true;
        QUINTET_ASSERT(pendingCount < kFiveWindowCount);
        if (p.mayBeThreat[w]) p.pending[pendingCount++] = static_cast<int16_t>(w);
    }
    return false;
}

// Marks cell k of window x as one that may be filled; true when x may now become a four.
bool markFill(FreeFours& p, int x, int k, int& pendingCount) {
    if (p.fillable[x] & (1 << k)) return false;
    p.fillable[x] |= static_cast<uint8_t>(1 << k);
    int reach = p.own[x] + __builtin_popcount(p.fillable[x]);
    if (reach >= 4) p.mayBeFour[x] = 1;
    if (!p.mayBeThreat[x] && p.own[x] <= 3 && reach >= 3) {
        p.mayBeThreat[x] = 1;
        QUINTET_ASSERT(pendingCount < kFiveWindowCount);
        p.pending[pendingCount++] = static_cast<int16_t>(x);
    }
    return reach >= 4;
}

// Whether window m has an empty cell outside window x, which holds one of m's empty cells:
// the cell for the defender's stone when the attacker's goes into x. Windows of two directions
// share one cell at most; windows of one direction through a cell lie on one line.
bool emptyOutside(const FreeFours& p, int m, int x) {
    if (kWindows.direction[m] != kWindows.direction[x]) return true;
    int offset =
        kWindows.start[x] - kWindows.start[m];  // m's cells k in [offset, offset + 4] are in x
    for (int k = 0; k < 5; ++k) {
        if ((k < offset || k > offset + 4) && p.cells[kWindows.cell[m][k]] == 0) return true;
    }
    return false;
}

enum class Reach { NoFour, MayBeFour, TooFar };

// The fixpoint of the windows that may matter: whether one of them may become a four, or
// TooFar when more than kMostThreatWindows may become threats.
Reach findWindowsThatMatter(FreeFours& p, int pendingCount) {
    bool mayBeFour = false;
    for (int next = 0; next < pendingCount; ++next) {
        if (pendingCount > kMostThreatWindows) return Reach::TooFar;
        int m = p.pending[next];
        for (int cell : kWindows.cell[m]) {
            if (p.cells[cell] != 0) continue;
            for (int t = 0; t < kWindows.throughCount[cell]; ++t) {
                int x = kWindows.through[cell][t];
                if (x == m || p.other[x] != 0 || !emptyOutside(p, m, x)) continue;
                int k = kLines.position[cell][kWindows.direction[x]] - kWindows.start[x];
                mayBeFour |= markFill(p, x, k, pendingCount);
            }
        }
    }
    return mayBeFour ? Reach::MayBeFour : Reach::NoFour;
}

bool matters(const FreeFours& p, int w) {
    return p.mayBeThreat[w] || p.mayBeFour[w];
}

void place(FreeFours& p, int cell, Colour colour, Colour attacker, int delta) {
    p.cells[cell] = static_cast<int8_t>(delta > 0 ? colour : 0);
    for (int t = 0; t < kWindows.throughCount[cell]; ++t) {
        int w = kWindows.through[cell][t];
        if (colour == attacker) {
            p.own[w] = static_cast<int8_t>(p.own[w] + delta);
        } else {
            p.other[w] = static_cast<int8_t>(p.other[w] + delta);
        }
    }
}

// A stone on `a` may be used later: a window that may matter holds it, is still clean and does
// not hold `b`, where the defender's stone goes.
bool mayBeUsed(const FreeFours& p, int window, int a, int b) {
    for (int t = 0; t < kWindows.throughCount[a]; ++t) {
        int x = kWindows.through[a][t];
        if (x != window && matters(p, x) && p.other[x] == 0 && !inWindow(x, b)) return true;
    }
    for (int i = 0; i < p.partnerCount[a]; ++i) {
        int e = p.partner[a][i];
        if (e != b && p.cells[e] == 0 && p.mayBeBlock[e]) return true;
    }
    return false;
}

// The defender's block on `b` completes a four of a start-up defender record.
bool blockMakesFour(const FreeFours& p, int b) {
    for (int i = 0; i < p.partnerCount[b]; ++i) {
        if (p.cells[p.partner[b][i]] == 0) return true;
    }
    return false;
}

FreeFoursMemoEntry& memoSlot(FreeFours& p, const uint64_t key[2]) {
    return p.memo[key[0] >> (64 - kFreeFoursMemoBits)];
}

// Whether the attacker wins within the component's windows; "may win" past the node budget.
bool searchComponent(FreeFours& p, Colour attacker, const uint64_t key[2]) {
    FreeFoursMemoEntry& entry = memoSlot(p, key);
    if (entry.generation == p.generation && entry.key[0] == key[0] && entry.key[1] == key[1])
        return false;
    p.work += p.memberCount;
    if (p.work > kFreeFoursWorkBudget) return true;
    Colour defender = opponent(attacker);
    for (int i = 0; i < p.memberCount; ++i) {
        int w = p.members[i];
        if (p.other[w] == 0 && p.own[w] == 4) return true;
    }
    for (int i = 0; i < p.memberCount; ++i) {
        int w = p.members[i];
        if (p.other[w] != 0 || p.own[w] != 3) continue;
        int empty[2], n = 0;
        for (int cell : kWindows.cell[w]) {
            if (p.cells[cell] == 0) empty[n++] = cell;
        }
        for (int side = 0; side < 2; ++side) {
            int a = empty[side], b = empty[1 - side];
            if (!mayBeUsed(p, w, a, b)) continue;
            place(p, a, attacker, attacker, +1);
            place(p, b, defender, attacker, +1);
            const uint64_t next[2] = {
                key[0] ^ cellHashKey(attacker, a) ^ cellHashKey(defender, b),
                key[1] ^ cellCheckKey(attacker, a) ^ cellCheckKey(defender, b)};
            bool won = !blockMakesFour(p, b) && searchComponent(p, attacker, next);
            place(p, b, defender, attacker, -1);
            place(p, a, attacker, attacker, -1);
            if (won) return true;
        }
    }
    entry = {{key[0], key[1]}, p.generation};
    return false;
}

void addPartner(FreeFours& p, int cell, int other) {
    for (int i = 0; i < p.partnerCount[cell]; ++i) {
        if (p.partner[cell][i] == other) return;
    }
    QUINTET_ASSERT(p.partnerCount[cell] < kMostPartnersOfCell);
    p.partner[cell][p.partnerCount[cell]++] = static_cast<int16_t>(other);
}

// The defender's start-up records, each square with the other squares it pairs with.
void collectDefenderSquares(FreeFours& p, const Threat* records, int recordCount, Colour defender) {
    std::memset(p.partnerCount, 0, sizeof p.partnerCount);
    for (int t = 0; t < recordCount; ++t) {
        const Threat& r = records[t];
        if (r.owner != defender) continue;
        int first = cellIndex(r.firstX, r.firstY), second = cellIndex(r.secondX, r.secondY);
        addPartner(p, first, second);
        addPartner(p, second, first);
    }
}

// The empty cells of the windows that may become threats: where a block may land.
void markBlockCells(FreeFours& p) {
    std::memset(p.mayBeBlock, 0, sizeof p.mayBeBlock);
    for (int w = 0; w < kFiveWindowCount; ++w) {
        if (!p.mayBeThreat[w]) continue;
        for (int cell : kWindows.cell[w]) {
            if (p.cells[cell] == 0) p.mayBeBlock[cell] = 1;
        }
    }
}

// Joins the windows that may matter and share an empty cell.
void joinComponents(FreeFours& p) {
    int16_t firstThrough[kCellCount];  // the first window seen through each cell, or -1
    std::memset(firstThrough, 0xFF, sizeof firstThrough);
    for (int w = 0; w < kFiveWindowCount; ++w) {
        p.parent[w] = static_cast<int16_t>(w);
        if (!matters(p, w)) continue;
        for (int cell : kWindows.cell[w]) {
            if (p.cells[cell] != 0) continue;
            if (firstThrough[cell] < 0) {
                firstThrough[cell] = static_cast<int16_t>(w);
            } else {
                join(p, w, firstThrough[cell]);
            }
        }
    }
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (firstThrough[cell] < 0) continue;
        for (int i = 0; i < p.partnerCount[cell]; ++i) {
            int e = p.partner[cell][i];
            if (firstThrough[e] >= 0) join(p, firstThrough[cell], firstThrough[e]);
        }
    }
}

// Searches each component that may make a four, in the order of its least window.
bool searchComponents(FreeFours& p, Colour attacker) {
    // Each component's windows chained in rising order from its root, its least window.
    for (int w = 0; w < kFiveWindowCount; ++w) {
        p.parent[w] = static_cast<int16_t>(root(p, w));
        p.nextMember[w] = -1;
    }
    for (int w = kFiveWindowCount - 1; w >= 0; --w) {
        int r = p.parent[w];
        if (!matters(p, w) || r == w) continue;
        p.nextMember[w] = p.nextMember[r];
        p.nextMember[r] = static_cast<int16_t>(w);
    }
    for (int r = 0; r < kFiveWindowCount; ++r) {
        if (!matters(p, r) || p.parent[r] != r) continue;
        p.memberCount = 0;
        bool mayBeFour = false;
        for (int w = r; w >= 0; w = p.nextMember[w]) {
            QUINTET_ASSERT(p.memberCount < kFiveWindowCount);
            p.members[p.memberCount++] = static_cast<int16_t>(w);
            mayBeFour |= p.mayBeFour[w] != 0;
        }
        if (!mayBeFour) continue;
        if (++p.generation == 0) clearFreeFours(p);
        const uint64_t none[2] = {0, 0};
        if (searchComponent(p, attacker, none)) return true;
    }
    return false;
}

}  // namespace

void clearFreeFours(FreeFours& p) {
    std::memset(p.memo, 0, sizeof p.memo);
    p.generation = 1;
}

bool freeFoursMayWin(FreeFours& p, const int8_t* cells, Colour attacker, const Threat* records,
                     int recordCount) {
    QUINTET_ASSERT((attacker == 1 || attacker == 2) && recordCount <= kThreatListCapacity);
    std::memcpy(p.cells, cells, sizeof p.cells);
    int pendingCount = 0;
    if (countWindows(p, attacker, pendingCount)) return true;
    if (pendingCount == 0) return false;
    Reach reach = findWindowsThatMatter(p, pendingCount);
    if (reach != Reach::MayBeFour) return reach == Reach::TooFar;
    collectDefenderSquares(p, records, recordCount, opponent(attacker));
    markBlockCells(p);
    joinComponents(p);
    p.work = 0;
    return searchComponents(p, attacker);
}

}  // namespace quintet
