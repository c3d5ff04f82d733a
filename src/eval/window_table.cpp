// Compiles the pattern catalogue into the window table.
#include "eval/window_table.h"

namespace quintet {

PatternCatalogue gCatalogue;
WindowTable gWindowTable;

namespace {

bool startsWith(const int8_t* codes, const int8_t* pattern, int length) {
    for (int i = 0; i < length; ++i) {
        if (codes[i] != pattern[i]) return false;
    }
    return true;
}

int patternIdOfWindow(int window, const PatternCatalogue& catalogue) {
    int8_t codes[kWindowCells];
    for (int i = 0; i < kWindowCells; ++i) {
        codes[i] = static_cast<int8_t>((window >> (2 * (kWindowCells - 1 - i))) & 3);
    }
    for (int k = 0; k < catalogue.count; ++k) {
        const Pattern& pattern = catalogue.patterns[k];
        if (startsWith(codes, pattern.cells, pattern.length)) return k + 1;
        if (startsWith(codes, pattern.swappedCells, pattern.length)) return -(k + 1);
    }
    return 0;
}

}  // namespace

void buildWindowTable(WindowTable& table, const PatternCatalogue& catalogue) {
    for (int window = 0; window < kWindowCount; ++window) {
        table.patternIds[window] = static_cast<int8_t>(patternIdOfWindow(window, catalogue));
    }
}

void buildEvaluationTables() {
    static bool built = false;
    if (built) return;
    buildPatternCatalogue(gCatalogue);
    buildWindowTable(gWindowTable, gCatalogue);
    built = true;
}

}  // namespace quintet
