// The fuzz targets' structure-aware mutation: a session is edited as a list of command lines
// (TURN, BOARD stones, INFO, START), games are spliced at line boundaries and grown by legal
// moves, and some mutations stay libFuzzer's own byte edits, for the reading rules.
#pragma once

namespace sessionmutator {

// The depth at which the brain's replies are worked out to grow a game: the target's own, so a
// grown game is one the target plays move for move.
extern int gGrowDepth;

}  // namespace sessionmutator
