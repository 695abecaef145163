// The blocks of a show as a table, or as JSON: type, number, where each
// lies, its size stored and inflated, and the fields that matter for its
// type. On a damaged file, where the chain breaks and why.
#pragma once

#include <ostream>
#include <string>

// 0 when the player plays the show, 1 when it does not (the reason on
// `err`, or in the JSON).
int RunInfo(const std::string& path, bool json, std::ostream& out, std::ostream& err);
