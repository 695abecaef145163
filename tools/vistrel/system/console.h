// The terminal the tool writes to, and the command line it was given. On Windows it takes UTF-8, and a console
// that belongs to the tool alone (it was started from Explorer, by a drop
// on it) stays open at the end until a key is pressed, so that what the
// tool said can be read.
#pragma once

#include <string>
#include <vector>

// The arguments, as UTF-8 (Windows gives them in UTF-16).
std::vector<std::string> CommandLine(int argc, char** argv);

void StartConsole();
void EndConsole();
