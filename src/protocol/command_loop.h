// The protocol's command loop: reads command words, checks their arguments, writes replies.
#pragma once

#include "protocol/engine.h"
#include "protocol/input.h"

namespace quintet {

// Runs the protocol until END, the end of input or a fatal reply; returns the exit status, 0.
int commandLoop(Engine& engine, Input& input, Output& output);

}  // namespace quintet
