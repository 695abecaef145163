// Text the tool writes: strings quoted for JSON and for TOML, colours as
// #RRGGBB.
#pragma once

#include <string>

#include "platform/kernel.h"

std::string JsonString(const std::string& text);
std::string TomlString(const std::string& text);
std::string HexColour(COLORREF colour);
