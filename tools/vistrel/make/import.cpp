/*
 * Reads a show's input files and turns them into payloads the player takes: pictures as DIBs or
 * JPEG streams, sounds as wave or MIDI data, and GIFs or frames as animation payloads. Each input
 * is bounded before it is decoded: its file size by CheckFileSize, its probed dimensions by
 * InputPictureProblem, and the payload it would make by PictureSizeProblem or GifProblem. A
 * picture goes from a probe, through SizeForTarget, to a decode at the target size and crop. It
 * then becomes a 24-bit DIB that may be reduced to the standard palette or encoded as JPEG. A
 * failure to read or accept an input throws ImportError naming its path.
 */
#include "make/import.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "animation/payload.h"
#include "applet/sound.h"
#include "decode/decode.h"
#include "imaging/dib.h"
#include "imaging/jpeg.h"
#include "imaging/palette.h"
#include "imaging/reduce.h"
#include "platform/guards.h"
#include "platform/limits.h"

namespace fs = std::filesystem;

namespace {

// The size comes from the file system alone, before any byte is read, so a missing file fails
// here.
void CheckFileSize(const std::string& path)
{
    std::error_code error;
    const uintmax_t size = fs::file_size(fs::u8path(path), error);
    if (error)
        throw ImportError(path, "cannot read: " + error.message());
    if (size > INPUT_FILE_MAX_BYTES)
        throw ImportError(path, "larger than " + MiB(INPUT_FILE_MAX_BYTES) + ", the most the builder reads");
}


// A Windows bitmap whose DIB the player reads as it is (1, 4, 8 or 24
// bits, uncompressed): its bytes after the 14-byte file header, unchanged.
bool VerbatimBitmap(const ShowBytes& file, ShowBytes* dib)
{
    // A file too short for both headers, or without the BM signature, is not kept, and KeptBitmap
    // then lets it be decoded instead.
    if (file.size() < 14 + sizeof(BITMAPINFOHEADER) || file[0] != 'B' || file[1] != 'M')
        return false;
    BITMAPINFOHEADER header;
    std::memcpy(&header, file.data() + 14, sizeof header);
    const unsigned bits = header.biBitCount;
    // Only the depths the player reads raw, with a header DibIsValid accepts for the bytes after
    // the file header, are kept.
    if ((bits != 1 && bits != 4 && bits != 8 && bits != 24) || !DibIsValid(&header, file.size() - 14))
        return false;
    // Only DibBytes of the header's bytes are copied, so anything after them in the file is
    // dropped.
    dib->assign(file.begin() + 14, file.begin() + 14 + static_cast<ptrdiff_t>(DibBytes(&header)));
    return true;
}

void CheckInputSize(const std::string& path, const PICTUREINFO& info)
{
    const std::string problem = InputPictureProblem(info.width, info.height);
    if (!problem.empty())
        throw ImportError(path, problem);
}

}  // namespace

ShowBytes ReadInputFile(const std::string& path)
{
    // Bounded first, so a huge file is refused before it is read into memory.
    CheckFileSize(path);
    std::ifstream in(fs::u8path(path), std::ios::binary);
    if (!in)
        throw ImportError(path, "cannot read: " + ErrnoText());
    // The whole stream is read in one pass; in.bad then tells a read error from the plain end of
    // the file.
    ShowBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw ImportError(path, "cannot read: " + ErrnoText());
    return bytes;
}

bool HasExtension(const std::string& path, const char* ext)
{
    // The extension includes its dot and is compared ignoring case, so "photo.BMP" matches ".bmp".
    return strcasecmp(fs::u8path(path).extension().string().c_str(), ext) == 0;
}

std::string InputPictureProblem(int width, int height)
{
    const uint64_t w = static_cast<uint64_t>(width), h = static_cast<uint64_t>(height);
    // Tested before the products are used, so a negative side, which wraps when cast to uint64_t,
    // never reaches them.
    if (width < 1 || height < 1)
        return "a picture of no pixels";
    // Sides and area are multiplied in 64 bits, so two large sides cannot overflow the area test.
    if (w > INPUT_PICTURE_MAX_SIDE || h > INPUT_PICTURE_MAX_SIDE || w * h > INPUT_PICTURE_MAX_PIXELS)
        return "picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is larger than " +
               std::to_string(INPUT_PICTURE_MAX_SIDE) + " on a side or " +
               std::to_string(INPUT_PICTURE_MAX_PIXELS / 1000000) + " million pixels, the most the builder reads";
    return "";
}

std::string PictureSizeProblem(int width, int height, int bits)
{
    const uint64_t bytes = DibBytesFor(width, height, bits);
    if (bytes <= MAX_INFLATED_SIZE)
        return "";
    return "the picture of " + std::to_string(width) + " x " + std::to_string(height) + " at " + std::to_string(bits) +
           " bits takes " + MiB(bytes) + ", more than the " + MiB(MAX_INFLATED_SIZE) +
           " the player unpacks; fit it to a screen (fit = \"fit\"), make it smaller, or take 8 bits";
}

std::string GifProblem(int width, int height, int frames)
{
    // The side bound comes first, so a GIF that is too wide is named for its size and not for its
    // payload.
    if (width > ANIMATION_MAX_SIDE || height > ANIMATION_MAX_SIDE)
        return "frames of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels: the player plays animations of at most " + std::to_string(ANIMATION_MAX_SIDE) + " on a side";
    if (frames > INPUT_GIF_MAX_FRAMES)
        return std::to_string(frames) + " frames, more than the " + std::to_string(INPUT_GIF_MAX_FRAMES) +
               " the builder reads";
    // The unpacked payload: its header, then a record and a 24-bit frame
    // for each frame, each frame at a 4-byte boundary.
    const uint64_t frameBytes = sizeof(ANIMFRAME) + DibBytesFor(width, height, 24) + 3;
    const uint64_t payloadBytes = sizeof(ANIMPAYLOAD) + frameBytes * static_cast<uint64_t>(frames);
    if (payloadBytes <= MAX_INFLATED_SIZE)
        return "";
    // The count of frames that would fit, for the message: the bound less the header, divided by
    // one frame's bytes, rounded down.
    const uint64_t fit = (MAX_INFLATED_SIZE - sizeof(ANIMPAYLOAD)) / frameBytes;
    return std::to_string(frames) + " frames of " + std::to_string(width) + " x " + std::to_string(height) +
           " unpack to " + MiB(payloadBytes) + ", more than the " + MiB(MAX_INFLATED_SIZE) + " the player unpacks: " +
           std::to_string(fit) + " frames of this size fit; use fewer frames or smaller ones";
}

uint64_t DibBytesFor(int width, int height, int bits)
{
    // The header, then 4 bytes for each palette entry, then height rows of the padded stride,
    // summed in 64 bits.
    return sizeof(BITMAPINFOHEADER) + 4ull * DibColourCount(static_cast<unsigned>(bits)) +
           DibStride(width, static_cast<unsigned>(bits)) * static_cast<uint64_t>(height);
}

PICTURESIZE SizeForTarget(int width, int height, const PICTURESOURCE& picture, int playedMaxSide)
{
    const int64_t w = width, h = height, W = picture.width, H = picture.height;
    // Keep never scales or crops.
    if (picture.fit == Fit::Keep)
        return PICTURESIZE{width, height, RECT{0, 0, width, height}};
    if (FittedWhenPlayed(picture)) {
        // Its own size, no longer than the bound on its long side.
        const int64_t side = playedMaxSide;
        // A fitted picture within the bound keeps its size; only a larger one is scaled.
        if (w <= side && h <= side)
            return PICTURESIZE{width, height, RECT{0, 0, width, height}};
        // The long side becomes the bound and the other is scaled to match, rounded to nearest and
        // never below 1: 4000 x 3000 with a bound of 2000 gives 2000 x (3000*2000 + 2000) / 4000 =
        // 1500.
        const int64_t sw = w >= h ? side : std::max<int64_t>(1, (w * side + h / 2) / h);
        const int64_t sh = w >= h ? std::max<int64_t>(1, (h * side + w / 2) / w) : side;
        return PICTURESIZE{static_cast<int>(sw), static_cast<int>(sh),
                           RECT{0, 0, static_cast<LONG>(sw), static_cast<LONG>(sh)}};
    }
    // Which side meets the screen's: the one whose scale is the smaller
    // (fit) or the larger (fill).
    const bool byWidth = picture.fit == Fit::Fit ? W * h <= H * w : W * h >= H * w;
    int64_t sw = byWidth ? W : std::max<int64_t>(1, (w * H + h / 2) / h);
    int64_t sh = byWidth ? std::max<int64_t>(1, (h * W + w / 2) / w) : H;
    if (picture.fit == Fit::Fit)
        return PICTURESIZE{static_cast<int>(sw), static_cast<int>(sh), RECT{0, 0, static_cast<LONG>(sw), static_cast<LONG>(sh)}};
    // Fill keeps both sides at least the screen's, and the crop centres a screen-sized rectangle:
    // for 1920 x 1440 on 1920 x 1080 it runs from top 180 to bottom 1260.
    sw = std::max(sw, W);
    sh = std::max(sh, H);
    const LONG left = static_cast<LONG>((sw - W) / 2), top = static_cast<LONG>((sh - H) / 2);
    return PICTURESIZE{static_cast<int>(sw), static_cast<int>(sh),
                       RECT{left, top, left + static_cast<LONG>(W), top + static_cast<LONG>(H)}};
}

ShowBytes DibFromRgb(const uint8_t* rgb, int width, int height)
{
    // The header goes into the first bytes, then the buffer grows to hold every padded row.
    ShowBytes dib(sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    const size_t stride = static_cast<size_t>(DibStride(width, 24));
    header.biSizeImage = static_cast<DWORD>(stride * static_cast<size_t>(height));
    std::memcpy(dib.data(), &header, sizeof header);
    dib.resize(sizeof header + stride * static_cast<size_t>(height));
    // Rows bottom-up, blue, green, red.
    for (int y = 0; y < height; ++y) {
        // Source row 0 lands in the last stored row, and in each pixel the first and third bytes
        // trade places.
        uint8_t* out = dib.data() + sizeof header + stride * static_cast<size_t>(height - 1 - y);
        const uint8_t* in = rgb + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
        for (int x = 0; x < width; ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    return dib;
}

ShowBytes ReduceToStandardPalette(const ShowBytes& dib, bool remap)
{
    // The palette routines take a movable global block, so the DIB is copied into one; the lock
    // ends with the inner scope, before the block is handed on.
    GlobalBlockGuard source(MovableAlloc(GMEM_MOVEABLE, dib.size()));
    {
        GlobalLockGuard<uint8_t> p(source.get());
        // A failed lock gives an empty result, which Dib reports as out of memory.
        if (!p)
            return {};
        std::memcpy(p.get(), dib.data(), dib.size());
    }
    uint8_t palette[PALETTE_BYTES];
    int bits = 8;
    GetDefaultPalette(palette, &bits, PALETTE_STANDARD);
    // remap picks RemapDib, otherwise the picture is dithered; ShowTakeDib turns the returned
    // block into bytes.
    return ShowTakeDib(remap ? RemapDib(source.get(), palette, bits, 0) : DitherDib(source.get(), palette, bits, 0));
}

namespace {

// The picture decoded and sized for its target, as RGB, with what its file
// says of itself; bounded before it is decoded.
struct SIZEDPICTURE {
    PIXELS rgb;
    PICTUREINFO info;
};

SIZEDPICTURE Sized(const PICTURESOURCE& picture, int bits)
{
    const std::string& path = picture.path;
    // File size, header dimensions and the payload at its target size are all checked before
    // DecodePicture runs, so an oversized picture is never decoded.
    CheckFileSize(path);
    SIZEDPICTURE sized;
    sized.info = ProbePicture(path);
    CheckInputSize(path, sized.info);
    // What the picture will take in the show, before it is decoded.
    const PICTURESIZE size = SizeForTarget(sized.info.width, sized.info.height, picture);
    const std::string problem =
        PictureSizeProblem(size.crop.right - size.crop.left, size.crop.bottom - size.crop.top, bits);
    if (!problem.empty())
        throw ImportError(path, problem);
    sized.rgb = DecodePicture(path, size.scaledWidth, size.scaledHeight, size.crop, picture.background);
    return sized;
}

ShowBytes Dib(const PIXELS& rgb, int bits, const std::string& path)
{
    ShowBytes dib = DibFromRgb(rgb.bytes.data(), rgb.width, rgb.height);
    // Only 8 bits is reduced; any other depth stays the 24-bit DIB.
    if (bits == 8) {
        dib = ReduceToStandardPalette(dib, false);
        if (dib.empty())
            throw ImportError(path, "out of memory reducing the picture to 256 colours");
    }
    return dib;
}

// A Windows bitmap kept at its size, byte for byte: its DIB, or none.
bool KeptBitmap(const PICTURESOURCE& picture, ShowBytes* dib)
{
    // Only a .bmp kept at its own size is a candidate; any other picture is decoded.
    if (!HasExtension(picture.path, ".bmp") || picture.fit != Fit::Keep)
        return false;
    // A bitmap deeper than 8 bits is kept only when the plan asks for 24 bits, so a 24-bit file
    // asked for at 8 bits is decoded and reduced. A bitmap of 8 or fewer bits is kept at any depth
    // asked.
    if (!VerbatimBitmap(ReadInputFile(picture.path), dib) ||
        (picture.bits != 24 && reinterpret_cast<const BITMAPINFOHEADER*>(dib->data())->biBitCount > 8))
        return false;
    // A kept bitmap bypasses the bound that Sized applies, so it is bounded here.
    if (dib->size() > MAX_INFLATED_SIZE)
        throw ImportError(picture.path, "the bitmap takes " + MiB(dib->size()) + ", more than the " +
                                            MiB(MAX_INFLATED_SIZE) + " the player unpacks");
    return true;
}

// A JPEG payload read as the player reads it: its frame found among its
// markers, then decoded whole, strictly.
void CheckJpeg(const ShowBytes& jpeg, const std::string& path)
{
    int width = 0, height = 0;
    // The frame header gives the size at which the whole stream is then decoded; both steps must
    // pass.
    if (!GetJpegFrameSize(jpeg.data(), jpeg.size(), &width, &height))
        throw ImportError(path, "not a picture this builder reads: no JPEG frame header the player finds");
    if (!CheckJpegStream(jpeg.data(), jpeg.size(), width, height))
        throw ImportError(path, "not a picture this builder reads: " + JpegDecodeProblem());
}

}  // namespace

ShowBytes ImportPicture(const PICTURESOURCE& picture)
{
    ShowBytes dib;
    if (KeptBitmap(picture, &dib))
        return dib;
    return Dib(Sized(picture, picture.bits).rgb, picture.bits, picture.path);
}

PICTUREPAYLOAD ImportPictureBlock(const PICTURESOURCE& picture, const std::function<size_t(const ShowBytes&)>& stored)
{
    PICTUREPAYLOAD payload;
    // A kept bitmap is used before any other path is tried.
    if (KeptBitmap(picture, &payload.bytes))
        return payload;
    // An 8-bit picture or a Dib encoding never becomes a JPEG.
    const bool dibOnly = picture.bits == 8 || picture.encoding == Encoding::Dib;
    if (!dibOnly) {
        // A JPEG the show takes as it is (at its own size, upright, in
        // plain colour) is stored byte for byte: made again it would only
        // lose. The player fits it where it plays, so it may be larger than
        // a picture the builder makes.
        CheckFileSize(picture.path);
        const PICTUREINFO info = ProbePicture(picture.path);
        // One turned by its EXIF orientation is kept too: the player turns it.
        const bool plainJpeg = info.jpeg && info.plain && info.orientation >= 1 && info.orientation <= 8;
        const PICTURESIZE size =
            SizeForTarget(info.width, info.height, picture, plainJpeg ? KEPT_JPEG_MAX_SIDE : PLAYED_PICTURE_MAX_SIDE);
        // Kept only when sizing changes nothing. That means at Keep, a fitted picture within its
        // bound, or a fit or fill picture already exactly the screen's size, such as 1920 x 1080
        // on 1920 x 1080.
        if (plainJpeg && size.scaledWidth == info.width &&
            size.scaledHeight == info.height && size.crop.left == 0 && size.crop.top == 0 &&
            size.crop.right == info.width && size.crop.bottom == info.height) {
            CheckInputSize(picture.path, info);
            // Bounded as a 24-bit picture of its full size.
            const std::string problem = PictureSizeProblem(info.width, info.height, 24);
            if (!problem.empty())
                throw ImportError(picture.path, problem);
            payload.bytes = ReadInputFile(picture.path);
            payload.jpeg = true;
            payload.orientation = info.orientation;
            // The file's own bytes are decoded strictly, so a stream the player's decoder would
            // refuse fails here.
            CheckJpeg(payload.bytes, picture.path);
            return payload;
        }
    }
    // A picture that may become a JPEG is decoded at 24 bits.
    const SIZEDPICTURE sized = Sized(picture, dibOnly ? picture.bits : 24);
    if (dibOnly) {
        payload.bytes = Dib(sized.rgb, picture.bits, picture.path);
        return payload;
    }
    // The JPEG is made even for an Auto picture, since its size is what the DIB is weighed
    // against.
    ShowBytes jpeg = EncodeJpeg(sized.rgb, picture.quality);
    if (jpeg.empty())
        throw ImportError(picture.path, "the picture could not be made a JPEG");
    // A photograph is a JPEG; anything else takes what stores smaller.
    if (picture.encoding == Encoding::Auto && !sized.info.jpeg) {
        ShowBytes dib = Dib(sized.rgb, 24, picture.path);
        // The DIB wins ties, and it is weighed at the size stored gives it, compressed or not.
        if (stored(dib) <= jpeg.size()) {
            payload.bytes = std::move(dib);
            return payload;
        }
    }
    // An encoded JPEG is checked like a kept one.
    CheckJpeg(jpeg, picture.path);
    payload.bytes = std::move(jpeg);
    payload.jpeg = true;
    return payload;
}

ShowBytes ImportWave(const std::string& path)
{
    CheckFileSize(path);
    const PCMSOUND sound = DecodeSound(path);
    // Channels and rate are bounded before they are narrowed into the format's fields.
    if (sound.channels < 1 || sound.channels > 8 || sound.rate < 1 || sound.rate > 768000)
        throw ImportError(path, std::to_string(sound.channels) + " channels at " + std::to_string(sound.rate) +
                                    " Hz: the player takes 1 to 8 channels at up to 768000 Hz");
    SOUNDFORMAT format{};
    format.formatTag = WAVE_FORMAT_PCM_TAG;
    format.channels = static_cast<uint16_t>(sound.channels);
    format.samplesPerSecond = static_cast<uint32_t>(sound.rate);
    // Bytes per sample frame: 2 channels of 16 bits give 4, which at 44100 Hz is 176400 bytes a
    // second.
    format.blockAlign = static_cast<uint16_t>(sound.channels * sound.bits / 8);
    format.averageBytesPerSecond = format.samplesPerSecond * format.blockAlign;
    format.bitsPerSample = static_cast<uint16_t>(sound.bits);
    // The payload is the format record followed directly by the samples.
    ShowBytes payload(sizeof format + sound.samples.size());
    std::memcpy(payload.data(), &format, sizeof format);
    // Skipped when there are no samples, so memcpy is never handed an empty buffer's pointer.
    if (!sound.samples.empty())
        std::memcpy(payload.data() + sizeof format, sound.samples.data(), sound.samples.size());
    if (!WaveIsPlayable(payload.data(), payload.size()))
        throw ImportError(path, "holds no sound the player can play");
    return payload;
}

ShowBytes ImportMidi(const std::string& path)
{
    ShowBytes bytes = ReadInputFile(path);
    // The MIDI file is kept byte for byte; only its structure is checked.
    if (!MidiIsPlayable(bytes.data(), bytes.size()))
        throw ImportError(path, "not a standard MIDI file (a header chunk, then track chunks within the file)");
    return bytes;
}

ShowBytes ImportSound(const std::string& path, uint32_t kind)
{
    // Any kind other than TAG_MIDI is read as a wave.
    return kind == TAG_MIDI ? ImportMidi(path) : ImportWave(path);
}

ShowBytes ImportGif(const std::string& path, int32_t* width, int32_t* height, uint32_t* loops)
{
    CheckFileSize(path);
    const PICTUREINFO info = ProbePicture(path);
    if (!info.gif)
        throw ImportError(path, "not a GIF: an animation takes an animated GIF, or frames = [...]");
    CheckInputSize(path, info);
    // Size and frame count come from the header, so GifProblem bounds the payload before the
    // animation is decoded.
    const std::string problem = GifProblem(info.width, info.height, info.pages);
    if (!problem.empty())
        throw ImportError(path, problem);
    const ANIMATEDPIXELS all = DecodeAnimation(path);
    const int w = all.width, pageHeight = all.pageHeight;
    // The decode must match the header that was bounded, or the bound would not cover what was
    // decoded.
    if (w != info.width || pageHeight != info.height || all.pages != info.pages)
        throw ImportError(path, "the frames decode to another size than the GIF's header gives");
    std::vector<SHOWFRAME> frames;
    // One RGB buffer, reused for every page.
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(pageHeight) * 3);
    constexpr COLORREF TRANSPARENT_COLOUR = RGB(255, 0, 255);
    for (int page = 0; page < all.pages; ++page) {
        bool anyTransparent = false;
        // Pages lie one after another in the RGBA buffer, each pageHeight rows of w pixels.
        const uint8_t* in = all.rgba.data() + static_cast<size_t>(page) * static_cast<size_t>(pageHeight) *
                                                  static_cast<size_t>(w) * 4;
        for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(pageHeight); ++i) {
            uint8_t r = in[4 * i], g = in[4 * i + 1], b = in[4 * i + 2];
            // Alpha below 128 counts as transparent, and the pixel becomes the magenta key.
            if (in[4 * i + 3] < 128) {
                r = 255, g = 0, b = 255;
                anyTransparent = true;
            } else if (r == 255 && g == 0 && b == 255) {
                b = 254;  // keeps an opaque magenta from vanishing
            }
            rgb[3 * i] = r, rgb[3 * i + 1] = g, rgb[3 * i + 2] = b;
        }
        SHOWFRAME frame{};
        // A page without a delay of its own gets 100.
        const int delay = page < static_cast<int>(all.delays.size()) ? all.delays[static_cast<size_t>(page)] : 100;
        // Browsers show frames of 10 ms or less for 100 ms.
        frame.record.delay = static_cast<uint32_t>(delay <= 10 ? 100 : delay);
        // Each frame is the whole picture as shown at that moment: the
        // one before goes first, so that its pixels do not show through.
        frame.record.frameFlags = ANIMFRAME_RESTORE;
        // Only frames with a transparent pixel carry the key colour.
        if (anyTransparent) {
            frame.record.frameFlags |= ANIMFRAME_TRANSPARENT;
            frame.record.transparentColour = TRANSPARENT_COLOUR;
        }
        frame.dib = DibFromRgb(rgb.data(), w, pageHeight);
        frames.push_back(std::move(frame));
    }
    *width = w;
    *height = pageHeight;
    *loops = all.loops;
    // The payload takes the decoded size and the GIF's loop count, the same values given back
    // through the pointers.
    return ShowAnimationPayload(w, pageHeight, *loops, frames);
}
