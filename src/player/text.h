// Text slides: one line, a line across the screen, a line scrolling right to
// left, or word-wrapped text in a box, in the block's font and colours.
#pragma once

#include "effects/effect.h"
#include "platform/kernel.h"
#include "show/block.h"

constexpr int TEXT_SCROLL_STEP = 4;

// Prepares and measures the text of a slide for the screen of `window`
// (its client area); 0 when the text cannot be locked or its copy not
// allocated. A UTF-8 text (TEXT_UTF8) is kept in wide characters, which
// the drawing then takes by the block's flag.
int16_t InitTextStatus(STATUS* status, HFONT font, HBRUSH brush, HGLOBAL text, HWND window, unsigned long mode,
                       unsigned long alignment, unsigned long boxWidth, unsigned long boxHeight, unsigned long margin,
                       bool utf8 = false);
// Where the text goes on a screen of screenWidth x screenHeight; 0 (and 0,
// 0) for a block that is not a text.
int GetTextOrigin(int* x, int* y, const BLOCK* block, const STATUS* status, int32_t screenWidth,
                  int32_t screenHeight);
// The status box moved to (x, y) and grown by mx and my pixels, within the
// screen coordinate limit: the area a text slide covers.
RECT TextArea(const STATUS& status, int64_t x, int64_t y, int64_t mx, int64_t my);
// Draws one tick, with the status font selected into the DC.
void HandleOnceTextCell(HWND window, HDC dc, STATUS* status, const SCRTEXT* header, HGLOBAL text);
