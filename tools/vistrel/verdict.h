// Whether the player plays a block, by the player's own rules: what its
// loader checks, and what the block checks when it starts (a picture's
// DIB, an animation's payload, a sound's format, an applet's start). The
// builder asks before it writes a block; info and extract ask before they
// touch a payload. Each gives the reason in words, empty when it plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "show/block.h"

std::string PictureProblem(const uint8_t* dib, size_t bytes);
std::string AnimationProblem(const uint8_t* payload, size_t bytes);
std::string SoundProblem(uint32_t kind, const uint8_t* data, size_t bytes);
// The applet's start: its script (in the show's code page) with the stack
// it asks for, its pictures each checked as a picture.
std::string AppletProblem(const std::string& script, int32_t stackSize);
// Any block the loader has read, with its payload.
std::string BlockProblem(const BLOCK& block);
