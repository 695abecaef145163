// The show manifest (TOML): the HEAD fields, defaults that blocks inherit,
// and the blocks in playing order. See docs/manifest.md.
#pragma once

#include <stdexcept>
#include <string>

#include "plan.h"
#include "show/writer.h"

// An error in a manifest, with its place: "show.toml:12:5: error: ...".
class ManifestError : public std::runtime_error {
public:
    ManifestError(const PLACE& place, const std::string& message);
};

// Reads the manifest at `path`; files it names are relative to its folder
// and must exist. Texts are converted to the show's code page. Throws
// ManifestError.
SHOWPLAN ReadManifest(const std::string& path);

// True for a file name that says MIDI (.mid, .midi).
bool IsMidiName(const std::string& path);

// A text of the manifest or of a script file in the show's code page;
// throws ManifestError at `place` (a script file's line and column when the
// place names no line) when it holds a character the code page lacks.
std::string ShowText(const std::string& utf8, const PLACE& place);
