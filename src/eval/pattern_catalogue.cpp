// The catalogue's constant definitions and their conversion into Patterns.
#include "eval/pattern_catalogue.h"

namespace quintet {
namespace {

// One definition per pattern: length, stride, score, then the cells, attack marks and defend
// marks, each `length` values long; room for patterns of up to 9 cells.
struct PatternDefinition {
    int values[30];
};

// Cells: 0 empty, 1 the owner's stone, 2 the other colour. Ends at the first length of 0.
constexpr PatternDefinition kDefinitions[] = {
    {{5, 5, 10000, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {{6, 5, 1000, 0, 1, 1, 1, 1, 0, 9, 0, 0, 0, 0, 9, 8, 0, 0, 0, 0, 8}},
    {{6, 5, 12, 2, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 8}},
    {{6, 6, 12, 0, 1, 1, 1, 1, 2, 9, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0}},
    {{5, 5, 13, 1, 0, 1, 1, 1, 0, 9, 0, 0, 0, 0, 8, 0, 0, 0}},
    {{5, 5, 13, 1, 1, 1, 0, 1, 0, 0, 0, 9, 0, 0, 0, 0, 8, 0}},
    {{5, 5, 13, 1, 1, 0, 1, 1, 0, 0, 9, 0, 0, 0, 0, 8, 0, 0}},
    {{7, 5, 9, 0, 0, 1, 1, 1, 0, 0, 7, 7, 0, 0, 0, 7, 7, 0, 6, 0, 0, 0, 6, 0}},
    {{6, 4, 8, 0, 1, 1, 1, 0, 0, 7, 0, 0, 0, 7, 7, 6, 0, 0, 0, 6, 0}},
    {{6, 2, 8, 0, 0, 1, 1, 1, 0, 7, 7, 0, 0, 0, 7, 0, 6, 0, 0, 0, 6}},
    {{6, 4, 3, 0, 0, 1, 1, 1, 2, 3, 3, 0, 0, 0, 0, 4, 4, 0, 0, 0, 0}},
    {{6, 4, 3, 2, 1, 1, 1, 0, 0, 0, 0, 0, 0, 3, 3, 0, 0, 0, 0, 4, 4}},
    {{6, 4, 3, 2, 1, 1, 0, 1, 0, 0, 0, 0, 3, 0, 3, 0, 0, 0, 4, 0, 4}},
    {{6, 4, 3, 2, 1, 0, 1, 1, 0, 0, 0, 3, 0, 0, 3, 0, 0, 4, 0, 0, 4}},
    {{6, 4, 3, 0, 1, 0, 1, 1, 2, 3, 0, 3, 0, 0, 0, 4, 0, 4, 0, 0, 0}},
    {{6, 4, 3, 0, 1, 1, 0, 1, 2, 3, 0, 0, 3, 0, 0, 4, 0, 0, 4, 0, 0}},
    {{5, 2, 3, 1, 1, 0, 0, 1, 0, 0, 3, 3, 0, 0, 0, 4, 4, 0}},
    {{5, 2, 3, 1, 0, 0, 1, 1, 0, 3, 3, 0, 0, 0, 4, 4, 0, 0}},
    {{5, 2, 3, 1, 0, 1, 0, 1, 0, 3, 0, 3, 0, 0, 4, 0, 4, 0}},
    {{6, 3, 8, 0, 1, 0, 1, 1, 0, 7, 0, 7, 0, 0, 7, 6, 0, 6, 0, 0, 6}},
    {{6, 3, 8, 0, 1, 1, 0, 1, 0, 7, 0, 0, 7, 0, 7, 6, 0, 0, 6, 0, 6}},
    {{6, 4, 2, 0, 0, 1, 1, 0, 2, 5, 5, 0, 0, 4, 0, 4, 4, 0, 0, 4, 0}},
    {{5, 3, 2, 0, 1, 1, 0, 0, 5, 0, 0, 5, 5, 4, 0, 0, 4, 4}},
    {{4, 1, 2, 0, 1, 1, 0, 5, 0, 0, 5, 4, 0, 0, 4}},
    {{5, 1, 2, 0, 1, 0, 1, 0, 5, 0, 5, 0, 5, 4, 0, 4, 0, 4}},
    {{0}},
};

Pattern patternFromDefinition(const PatternDefinition& definition) {
    Pattern pattern{};
    const int* v = definition.values;
    pattern.length = v[0];
    pattern.stride = v[1];
    pattern.score = v[2];
    for (int i = 0; i < pattern.length; ++i) {
        int cell = v[3 + i];
        pattern.cells[i] = static_cast<int8_t>(cell);
        pattern.attackMarks[i] = static_cast<int8_t>(v[3 + pattern.length + i]);
        pattern.defendMarks[i] = static_cast<int8_t>(v[3 + 2 * pattern.length + i]);
        pattern.swappedCells[i] = static_cast<int8_t>(cell == 0 ? 0 : 3 - cell);
    }
    return pattern;
}

}  // namespace

void buildPatternCatalogue(PatternCatalogue& catalogue) {
    catalogue.count = 0;
    for (const PatternDefinition& definition : kDefinitions) {
        if (definition.values[0] <= 0) break;
        catalogue.patterns[catalogue.count++] = patternFromDefinition(definition);
    }
}

}  // namespace quintet
