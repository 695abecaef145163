// Where the tool finds its players: beside itself (vistrel64.scr and
// vistrel32.scr, as a release carries them), or in the build tree it was
// built in (build/win64/src/vistrel.scr and build/win32/src/vistrel.scr).
#pragma once

#include <string>

// The folder of the running program; empty when the system does not say.
std::string ProgramFolder();

// The 64-bit (or 32-bit) player; false with what to do when there is none.
bool FindPlayer(bool thirtyTwo, std::string* path, std::string* error);
