// The bytes of one block as the show stores it, made from its plan: one
// maker per block type, each checking what it made by the player's own
// rules (read/verdict.h) before it is written. Called by the build's
// workers side by side.
#pragma once

#include "plan/plan.h"
#include "show/writer.h"

// The zlib level of every compressed payload, set before the workers start.
void SetCompressionLevel(int level);

// Throws ImportError for an input that cannot be read (a folder build may
// leave such a picture out), ToolError for anything else the player would
// not play.
ShowBytes BlockBytes(const BLOCKPLAN& block);
