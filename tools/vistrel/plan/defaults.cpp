/*
 * Builds a block of one type filled with the builder's starting values, which a manifest or a
 * folder show then overrides key by key.
 */
#include "plan/defaults.h"

#include <cstring>

BLOCKPLAN DefaultBlock(uint32_t tag)
{
    BLOCKPLAN block;
    block.tag = tag;
    switch (tag) {
    case TAG_IMAG:
        block.imag.speed = 60;
        block.imag.holdTime = DEFAULT_HOLD_SECONDS;
        block.imag.displayTime = 1;
        block.imag.effectIn = block.imag.effectOut = EFFECT_RANDOM;
        // Transitions in seconds, whatever the screen.
        block.imag.flags |= IMAG_TIMED;
        block.imag.transitionMs = DEFAULT_TRANSITION_MS;
        break;
    case TAG_TEXT:
        block.text.fontHeight = -32;
        block.text.textColour = RGB(255, 255, 255);
        block.text.speed = 60;
        block.text.displayTime = 3;
        std::strcpy(block.text.faceName, "Arial");
        // Texts and sounds are stored uncompressed; pictures keep whatever BLOCKPLAN itself sets.
        block.compress = false;
        break;
    case TAG_SOND:
        block.compress = false;
        break;
    // Applets, animations and unknown tags get only their tag here.
    default:
        break;
    }
    return block;
}
