// The hard suite: positions that once made the brain think slowly, read from a text file of
// lines "name<TAB>colour to move<TAB>x,y,c x,y,c ...[<TAB>reference]" (# starts a comment line),
// and laid on a Position with the colours they give. The optional last field is the reference
// search's time on the position in milliseconds in an optimised build, or "-" where it did not
// finish within the limit the suite was made with.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eval/position.h"

namespace quintet {

// The reference time of a position the reference search cannot finish.
constexpr int kReferenceNeverFinishes = -1;
// The reference time of a position whose line gives none.
constexpr int kReferenceUnknown = 0;

struct HardPosition {
    std::string name;
    Colour colour;  // the colour to move
    std::string stones;
    int referenceMs;  // kReferenceNeverFinishes, kReferenceUnknown or the measured milliseconds
};

inline bool referenceFinishes(const HardPosition& position) {
    return position.referenceMs != kReferenceNeverFinishes;
}

// The reference field: "-", or a whole number of milliseconds; false when it is neither.
inline bool readReferenceField(const std::string& field, int& referenceMs) {
    if (field == "-") {
        referenceMs = kReferenceNeverFinishes;
        return true;
    }
    if (field.empty() || field.size() > 9) return false;
    referenceMs = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
        referenceMs = referenceMs * 10 + (c - '0');
    }
    return true;
}

// The positions of the file in order; false when it cannot be read or a line is malformed,
// with the reason on stderr.
inline bool readHardSuite(const std::string& path, std::vector<HardPosition>& suite) {
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        for (std::size_t start = 0;;) {
            std::size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        HardPosition position{"", 0, "", kReferenceUnknown};
        bool valid = (fields.size() == 3 || fields.size() == 4) &&
                     (fields[1] == "1" || fields[1] == "2") &&
                     (fields.size() == 3 || readReferenceField(fields[3], position.referenceMs));
        if (!valid) {
            std::fprintf(stderr,
                         "%s:%d: expected name, colour 1 or 2, stones and an optional reference "
                         "time (ms or -)\n",
                         path.c_str(), number);
            return false;
        }
        position.name = fields[0];
        position.colour = fields[1][0] - '0';
        position.stones = fields[2];
        suite.push_back(position);
    }
    return true;
}

// Lays the stones "x,y,c ..." on a cleared board that remembers line scans in `cache` (none
// when null); false if one is malformed, off the board, of another colour than 1 or 2, or on an
// occupied cell.
inline bool layHardPosition(Position& position, const std::string& stones,
                            LineEvaluationCache* cache = nullptr) {
    clearPosition(position, cache);
    std::istringstream words(stones);
    for (std::string word; words >> word;) {
        int x, y, colour, length = 0;
        if (std::sscanf(word.c_str(), "%d,%d,%d%n", &x, &y, &colour, &length) != 3 ||
            length != static_cast<int>(word.size())) {
            return false;
        }
        if (x < 0 || x >= kBoardSize || y < 0 || y >= kBoardSize || colour < 1 || colour > 2 ||
            position.cells[cellIndex(x, y)] != 0) {
            return false;
        }
        setCell(position, {x, y, colour});
    }
    return true;
}

}  // namespace quintet
