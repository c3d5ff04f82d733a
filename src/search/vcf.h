// Victory by continuous fours: the Threat records read off the lines and the solver that plays
// them, in the literal form and in a faster form that gives the same answers.
#pragma once

#include <cstdint>

#include "eval/position.h"

namespace quintet {

// Two empty cells of one line that, with three stones of `owner`, fill five consecutive cells.
struct Threat {
    int8_t firstX, firstY;  // the square that comes first along the line
    int8_t secondX, secondY;
    int8_t used;  // 1 while the solver is playing this Threat
    int8_t owner;
};

// A line walk appends at most 16 records (a counted match never yields more Threats than its
// stride, and the last one at most three), so a stone's four lines give at most 64. Every
// stone on the board at the start and every trial stone of the tries under way is walked once,
// all on distinct cells, so the list never holds more than 64 x 400 records.
constexpr int kThreatsPerLineWalk = 16;
constexpr int kThreatListCapacity = kThreatsPerLineWalk * kDirectionCount * kCellCount;

struct ThreatList {
    Threat threats[kThreatListCapacity];
    int count;
};

void collectLineThreats(const int8_t* cells, int x0, int y0, int dx, int dy, int lineLength,
                        ThreatList& list);
void placeAndCollect(int8_t* cells, const Move& move, ThreatList& list);
int searchVcf(int8_t* cells, int attacker, Move* move, ThreatList& list, int lastThreat);

// The literal solver: 1 when `attacker` wins by continuous fours, with its first move in `move`
// when one is passed. The cells are as before on return; the evaluation is never touched.
int findVcf(Position& position, int attacker, Move* move);

// The same answers, with less work: identical Threat copies are tried once per level, the
// counter-four test looks only where the defender's answer can have made a four, and answers
// are remembered per position and attacker.
int findVcfFast(Position& position, int attacker, Move* move);

}  // namespace quintet
