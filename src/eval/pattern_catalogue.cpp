// The catalogue's properties that other code relies on, checked when it is compiled.
#include "eval/pattern_catalogue.h"

#include "eval/pattern_checks.h"

namespace quintet {
namespace {

// Applies the single-pattern tests to the whole catalogue during compilation, so an edited entry
// that breaks a rule stops the build.
constexpr bool allTextsWellFormed() {
    for (const PatternText& text : kPatternTexts) {
        if (!isWellFormed(text)) return false;
    }
    return true;
}

constexpr bool allPatterns(bool (*test)(const Pattern&), int first = 0) {
    for (int k = first; k < kPatternCount; ++k) {
        if (!test(kCatalogue.patterns[k])) return false;
    }
    return true;
}

// Tested on the text, since the conversion to numbers would silently read an unknown cell sign as
// an empty cell.
static_assert(allTextsWellFormed(),
              "a written pattern has rows of unequal length or an unknown sign");
static_assert(isTheFive(kCatalogue.patterns[0]), "patternId 1 must be the five");
static_assert(allPatterns(marksOnlyEmptyCells), "a pattern marks one of its stones");
// Starts at index 1 because the five marks nothing and would fail.
static_assert(allPatterns(marksForBothColours, 1),
              "a pattern other than the five leaves a colour without a mark");
// In --XXX-- the neighbouring marks 0 and 1, 1 and 5, 5 and 6 fill cells 0-4, 1-5 and 2-6.
static_assert(allPatterns(fourMarksPairIntoFives),
              "two four-making cells of a pattern do not complete one five");

}  // namespace
}  // namespace quintet
