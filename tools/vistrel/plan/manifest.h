// The show manifest (TOML): the HEAD fields, defaults that blocks inherit,
// and the blocks in playing order. See docs/manifest.md.
#pragma once

#include <string>

#include "plan/plan.h"
#include "show/writer.h"

// Reads the manifest at `path`; files it names are relative to its folder
// and must exist. Texts are converted to the show's code page. Throws
// ToolError.
SHOWPLAN ReadManifest(const std::string& path);

// True for a file name that says MIDI (.mid, .midi).
bool IsMidiName(const std::string& path);

// A text of the manifest or of a script file in the show's code page;
// throws ToolError at `place` (a script file's line and column when the
// place names no line) when it holds a character the code page lacks.
std::string ShowText(const std::string& utf8, const PLACE& place);
