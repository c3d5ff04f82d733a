// The fuzz targets' structure-aware mutation: a session is edited as a list of command lines
// (TURN, BOARD stones, INFO, START), games are spliced at line boundaries and grown by legal
// moves, and some mutations stay libFuzzer's own byte edits, for the reading rules.
#pragma once

#include <string_view>

#include "protocol/engine.h"

namespace sessionmutator {

// The depth at which the brain's replies are worked out to grow a game: the target's own, so a
// grown game is one the target plays move for move.
extern int gGrowDepth;

// Keeps the state in which a session left the target's Engine (started as the mutator starts
// its own) and whether a reply was an ERROR: libFuzzer often mutates the input it has just run,
// and growing it again from this state spares replaying every think of it.
void rememberSession(std::string_view bytes, const quintet::Engine& engine, bool refused);

}  // namespace sessionmutator
