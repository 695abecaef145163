/*
 * Reshapes decoded pixel buffers into the layouts the builder takes. Orientation builds a new
 * buffer by asking, for each upright pixel, which stored pixel shows there. Flattening blends
 * straight alpha over one colour into caller-owned bottom-up 24-bit rows, and cropping reads a
 * bottom-up 24-bit DIB back out top-down as RGB. GIF composition keeps a single canvas that every
 * frame draws onto, and it appends a full snapshot of that canvas after each frame before applying
 * the frame's disposal.
 */
#include "decode/pixels.h"

#include <cctype>
#include <cstring>

#include "imaging/dib.h"
#include "imaging/orient.h"

PIXELS OrientBgra(std::vector<uint8_t> bgra, int width, int height, int orientation)
{
    PIXELS out;
    // Orientations 5 to 8 turn the picture across, so a 4x3 picture comes out 3x4.
    const bool across = orientation >= 5 && orientation <= 8;
    out.width = across ? height : width;
    out.height = across ? width : height;
    // Anything outside 2 to 8, including 1, 0 or a negative, hands the buffer back unmoved; this
    // is why `bgra` is taken by value.
    if (orientation < 2 || orientation > 8) {
        out.bytes = std::move(bgra);
        return out;
    }
    out.bytes.resize(bgra.size());
    // Precondition: `bgra` holds width*height*4 bytes. A transpose keeps the pixel count, so the
    // output is the same size, and each pixel moves as one 4-byte unit.
    const auto* in = reinterpret_cast<const uint32_t*>(bgra.data());
    auto* to = reinterpret_cast<uint32_t*>(out.bytes.data());
    const size_t W = static_cast<size_t>(width), H = static_cast<size_t>(height);
    for (size_t Y = 0; Y < static_cast<size_t>(out.height); ++Y)
        for (size_t X = 0; X < static_cast<size_t>(out.width); ++X) {
            // The stored pixel that shows at (X, Y).
            size_t x = X, y = Y;
            // OrientedSource gives the stored (x, y) in the W x H source for the upright (X, Y).
            OrientedSource(orientation, X, Y, W, H, &x, &y);
            std::memcpy(&to[Y * static_cast<size_t>(out.width) + X], &in[y * W + x], 4);
        }
    return out;
}

void FlattenBgra(const PIXELS& bgra, COLORREF background, uint8_t* rows, size_t stride)
{
    // COLORREF keeps red in its low byte, so the background is reordered to blue, green, red to
    // match the input channels.
    const unsigned back[3] = {GetBValue(background), GetGValue(background), GetRValue(background)};
    for (int y = 0; y < bgra.height; ++y) {
        const uint8_t* in = bgra.bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(bgra.width) * 4;
        // DIB rows run bottom-up, so source row 0 lands in the last row. Only width*3 bytes of
        // each row are written.
        uint8_t* out = rows + static_cast<size_t>(bgra.height - 1 - y) * stride;
        for (int x = 0; x < bgra.width; ++x, in += 4, out += 3) {
            // Straight-alpha blend, rounded: (c*a + back*(255-a) + 127)/255. For example, c=200
            // over black with a=128 gives 25727/255 = 100.
            const unsigned a = in[3];
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>((in[c] * a + back[c] * (255 - a) + 127) / 255);
        }
    }
}

PIXELS CropDibRows(const BITMAPINFOHEADER* dib, RECT crop)
{
    PIXELS out;
    const int width = dib->biWidth, height = dib->biHeight;
    // The crop is clamped to the picture. An empty or inverted rectangle comes out 0 wide or 0
    // high, because of the max at the size lines.
    crop.left = std::max<LONG>(crop.left, 0);
    crop.top = std::max<LONG>(crop.top, 0);
    crop.right = std::min<LONG>(crop.right, width);
    crop.bottom = std::min<LONG>(crop.bottom, height);
    out.width = std::max<int>(0, crop.right - crop.left);
    out.height = std::max<int>(0, crop.bottom - crop.top);
    out.bytes.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3);
    // Expects a 24-bit DIB with a positive, bottom-up height.
    const size_t stride = static_cast<size_t>(DibStride(width, 24));
    const uint8_t* pixels = DibPixels(dib);
    for (int y = 0; y < out.height; ++y) {
        // Row crop.top+y, counted from the top, is stored at row height-1-(crop.top+y).
        const uint8_t* in =
            pixels + static_cast<size_t>(height - 1 - (crop.top + y)) * stride + static_cast<size_t>(crop.left) * 3;
        uint8_t* to = out.bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(out.width) * 3;
        for (int x = 0; x < out.width; ++x) {
            // The DIB gives blue, green, red; the output is red, green, blue.
            to[3 * x] = in[3 * x + 2];
            to[3 * x + 1] = in[3 * x + 1];
            to[3 * x + 2] = in[3 * x];
        }
    }
    return out;
}

ANIMATEDPIXELS ComposeGifFrames(const GIFFRAMES& gif)
{
    ANIMATEDPIXELS out;
    out.width = gif.width;
    out.pageHeight = gif.height;
    out.pages = static_cast<int>(gif.frames.size());
    out.loops = gif.loops;
    // A negative screen size counts as 0, so the canvas is never sized from a negative number.
    const size_t W = static_cast<size_t>(std::max(gif.width, 0)), H = static_cast<size_t>(std::max(gif.height, 0));
    // The canvas starts fully transparent (all zeros). `before` holds a copy only while a
    // disposal-3 frame is drawn.
    std::vector<uint8_t> canvas(W * H * 4, 0), before;
    out.rgba.reserve(canvas.size() * gif.frames.size());
    for (const GIFFRAME& f : gif.frames) {
        if (f.disposal == 3)
            before = canvas;
        // The part of the frame on the screen; its transparent pixels leave
        // what is there.
        for (int y = 0; y < f.height; ++y) {
            // 64-bit sums keep frame offsets plus indices from overflowing int.
            const int64_t cy = static_cast<int64_t>(f.top) + y;
            if (cy < 0 || cy >= static_cast<int64_t>(H))
                continue;
            for (int x = 0; x < f.width; ++x) {
                const int64_t cx = static_cast<int64_t>(f.left) + x;
                const size_t from = (static_cast<size_t>(y) * static_cast<size_t>(f.width) + static_cast<size_t>(x)) * 4;
                // Skips pixels that fall off the screen, lie past the frame's own data, or have
                // alpha 0. Any other alpha is drawn fully opaque.
                if (cx < 0 || cx >= static_cast<int64_t>(W) || from + 3 >= f.bgra.size() || f.bgra[from + 3] == 0)
                    continue;
                uint8_t* to = &canvas[(static_cast<size_t>(cy) * W + static_cast<size_t>(cx)) * 4];
                // Converts BGRA to RGBA.
                to[0] = f.bgra[from + 2];
                to[1] = f.bgra[from + 1];
                to[2] = f.bgra[from];
                to[3] = 255;
            }
        }
        // The snapshot is taken after drawing and before disposal, so a frame's disposal only
        // shows in later frames.
        out.rgba.insert(out.rgba.end(), canvas.begin(), canvas.end());
        out.delays.push_back(f.delayMs);
        // Disposal 2 clears the frame's rectangle, clipped to the screen, back to transparent.
        if (f.disposal == 2) {
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < f.width; ++x) {
                    const int64_t cy = static_cast<int64_t>(f.top) + y, cx = static_cast<int64_t>(f.left) + x;
                    if (cy >= 0 && cx >= 0 && cy < static_cast<int64_t>(H) && cx < static_cast<int64_t>(W))
                        std::memset(&canvas[(static_cast<size_t>(cy) * W + static_cast<size_t>(cx)) * 4], 0, 4);
                }
        } else if (f.disposal == 3) {
            // Nothing else has touched the canvas since the save, so restoring it whole equals
            // restoring the frame's area.
            canvas = before;
        }
    }
    return out;
}

std::string ExifDate(const std::string& value)
{
    // Needs at least "YYYY:MM:DD", with colons at 4 and 7 and a year other than "0000";
    // "0000:00:00 00:00:00" gives empty text.
    bool date = value.size() >= 10 && value[4] == ':' && value[7] == ':' && value.compare(0, 4, "0000") != 0;
    // Because `date` is checked first, a value under 10 characters is never indexed.
    for (const int i : {0, 1, 2, 3, 5, 6, 8, 9})
        date = date && std::isdigit(static_cast<unsigned char>(value[static_cast<size_t>(i)]));
    // Month and day are copied as digits without range checks, so "2019:13:40" gives "2019-13-40".
    return date ? value.substr(0, 4) + "-" + value.substr(5, 2) + "-" + value.substr(8, 2) : std::string();
}
