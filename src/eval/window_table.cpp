// The window table, made from the pattern catalogue when this file is compiled.
#include "eval/window_table.h"

namespace quintet {
namespace {

// Each pattern fills every window that begins with its cells, the last pattern first, so that
// where several patterns begin a window the earliest in the catalogue is the one left; a
// pattern comes after its twin for the same reason, though no window begins with both.
constexpr WindowTable makeWindowTable() {
    WindowTable table{};
    for (int k = kPatternCount - 1; k >= 0; --k) {
        const Pattern& pattern = kCatalogue.patterns[k];
        int restBits = 2 * (kWindowCells - pattern.length);
        for (int sign = -1; sign <= 1; sign += 2) {
            const int8_t* cells = sign > 0 ? pattern.cells : pattern.swappedCells;
            int prefix = 0;
            for (int i = 0; i < pattern.length; ++i) prefix = prefix * 4 + cells[i];
            for (int rest = 0; rest < (1 << restBits); ++rest) {
                table.patternIds[(prefix << restBits) | rest] = static_cast<int8_t>(sign * (k + 1));
            }
        }
    }
    return table;
}

}  // namespace

constexpr WindowTable kWindowTable = makeWindowTable();

}  // namespace quintet
