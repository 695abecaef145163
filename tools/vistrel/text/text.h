// Text the tool writes: UTF-8 strings quoted for JSON and for TOML (always
// valid UTF-8: a byte that is not becomes U+FFFD), colours as #RRGGBB.
#pragma once

#include <string>

#include "platform/kernel.h"

std::string JsonString(const std::string& text);
std::string TomlString(const std::string& text);
std::string HexColour(COLORREF colour);
