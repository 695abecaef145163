// A picture's caption, drawn over the picture as the slide shows it: one
// line at the bottom of the picture, white with a black outline so that it
// reads on light and dark photographs alike, in a font sized to the screen
// (not to the picture), cut short with an ellipsis when it is wider than
// the picture. It is part of the slide's picture, so it comes and goes
// with it, whatever the effect.
#pragma once

#include <cstdint>

#include "platform/kernel.h"

// The height in pixels of a caption's letters on a screen of that height.
int CaptionHeight(int screenHeight);

// A caption's stored text: in the show's code page, or UTF-8 where the
// block says so (IMAG_CAPTION_UTF8).
struct CAPTIONTEXT {
    const char* bytes;
    bool utf8;
};

// The picture (a packed DIB) with `text` drawn over it, as a new packed
// DIB; none when it cannot be made (the picture is then shown without).
HGLOBAL DrawCaption(HGLOBAL picture, const CAPTIONTEXT& text, int screenHeight);

// The caption as it lies over a picture that moves, drawn once for all its
// frames: premultiplied pixels (imaging/blend.h OverlayPixels) of the band
// at the bottom of a screen of width x height that the line takes, and the
// band's place in `where`. None without a caption or the memory; ordinary
// heap, which the caller releases.
uint32_t* MakeCaptionOverlay(const CAPTIONTEXT& text, int width, int height, RECT* where);
