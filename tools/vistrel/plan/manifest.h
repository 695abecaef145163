// The show manifest (TOML): the HEAD fields, defaults that blocks inherit,
// and the blocks in playing order. See docs/manifest.md.
#pragma once

#include <cstddef>
#include <string>

#include "plan/plan.h"
#include "show/writer.h"

// The most mistakes of a manifest reported in one run; the rest are
// counted.
constexpr size_t MANIFEST_MAX_ERRORS = 20;

// Reads the manifest at `path`; files it names are relative to its folder
// and must exist. Texts are converted to the show's code page. Throws
// ToolError with every mistake found (a part of the manifest with a
// mistake is passed over after its first, the rest is read on).
SHOWPLAN ReadManifest(const std::string& path);

// True for a file name that says MIDI (.mid, .midi).
bool IsMidiName(const std::string& path);

// A text of the manifest or of a script file in the show's code page;
// throws ToolError at `place` (a script file's line and column when the
// place names no line) when it holds a character the code page lacks.
std::string ShowText(const std::string& utf8, const PLACE& place);
