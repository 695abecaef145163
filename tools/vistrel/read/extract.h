// Taking a show apart: every picture (as the Windows bitmap the show holds,
// and as PNG), sound (WAV or MIDI), animation frame, applet script and
// applet object, and a manifest, show.toml, that builds the same show again.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

// 0, or 1 with a message on `err` when the file holds no show the player
// plays or a file cannot be written.
int RunExtract(const std::string& path, const std::string& dir, std::ostream& err);

// One script to lint: its name, its bytes, and whether they come from a show
// (in the show's code page) or from a text file (UTF-8).
struct SCRIPTTEXT {
    std::string name, text;
    bool fromShow;
};

// The applet scripts of a file: the scripts of the applet blocks, named
// "FILE[block N]", when it carries a show the player plays; else the file
// itself as one script. False with a message when it cannot be read.
bool ReadScripts(const std::string& path, std::vector<SCRIPTTEXT>* scripts, std::string* error);
