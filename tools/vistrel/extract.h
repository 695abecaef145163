// Taking a show apart: every picture (as the Windows bitmap the show holds,
// and as PNG), sound (WAV or MIDI), animation frame, applet script and
// applet object, and a manifest, show.toml, that builds the same show again.
#pragma once

#include <ostream>
#include <string>

// 0, or 1 with a message on `err` when the file holds no show the player
// plays or a file cannot be written.
int RunExtract(const std::string& path, const std::string& dir, std::ostream& err);
