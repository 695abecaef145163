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
#include "show/payload.h"

std::string PictureProblem(const uint8_t* dib, size_t bytes);
std::string AnimationProblem(const uint8_t* payload, size_t bytes);
std::string SoundProblem(uint32_t kind, const uint8_t* data, size_t bytes);
// The applet's start: its script (in the show's code page) with the stack
// it asks for, its pictures each checked as a picture.
std::string AppletProblem(const std::string& script, int32_t stackSize);
// Any block the loader has read, with its payload (and an applet's
// pictures) in memory.
std::string BlockProblem(const BLOCK& block);

// A block of a loaded show with what its block start reads from the show
// file (a picture's or an animation's payload, an applet's pictures) read
// as the player reads it, freed when this goes. `damaged` when a payload
// could not be read: the player would not start the block.
class STARTEDBLOCK {
public:
    STARTEDBLOCK(const BLOCKSET* set, const BLOCK& block);
    ~STARTEDBLOCK();
    STARTEDBLOCK(const STARTEDBLOCK&) = delete;
    STARTEDBLOCK& operator=(const STARTEDBLOCK&) = delete;

    const BLOCK& block() const { return block_; }
    bool damaged() const { return damaged_; }
    // The reason the player would not play it, or empty.
    std::string Problem() const;

private:
    BLOCK block_;
    bool damaged_ = false;
    bool read_ = false;
};
