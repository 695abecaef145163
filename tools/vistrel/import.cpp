/*
 * Reads picture, sound and animation files into the byte payloads a show stores. Pictures become
 * device-independent bitmaps, and sounds become a SOUNDFORMAT header followed by PCM samples. MIDI
 * files are kept unchanged once they pass a check, and animated GIFs become animation payloads
 * made of whole frames. Pictures and GIFs are decoded with libvips and sounds with libsndfile.
 * Each failure ends as an ImportError whose text starts with the path. DibFromRgb is the shared
 * step that turns packed RGB rows into a 24-bit DIB, and ReduceToStandardPalette can then bring
 * that DIB down to the standard palette.
 */
#include "import.h"

#include <sndfile.h>
#include <vips/vips8>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "applet/sound.h"
#include "imaging/dib.h"
#include "imaging/palette.h"
#include "imaging/reduce.h"
#include "platform/guards.h"

namespace fs = std::filesystem;
using vips::VImage;

// The message reads "path: error: message".
ImportError::ImportError(const std::string& path, const std::string& message)
    : std::runtime_error(path + ": error: " + message)
{
}

namespace {

ShowBytes ReadWhole(const std::string& path)
{
    std::error_code error;
    // The size is checked before anything is read, so a file over the limit is refused without
    // being loaded.
    const uintmax_t size = fs::file_size(path, error);
    if (error)
        throw ImportError(path, "cannot read: " + error.message());
    if (size > INPUT_MAX_BYTES)
        throw ImportError(path, "larger than " + std::to_string(INPUT_MAX_BYTES >> 20) + " MiB");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ImportError(path, "cannot read: " + std::string(std::strerror(errno)));
    // The extra parentheses make this a variable holding the whole stream, not a function
    // declaration.
    ShowBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes;
}

bool HasExtension(const std::string& path, const char* ext)
{
    // Compared without regard to case, so "X.BMP" matches ".bmp".
    return strcasecmp(fs::path(path).extension().string().c_str(), ext) == 0;
}

// A Windows bitmap whose DIB the player reads as it is (1, 4, 8 or 24
// bits, uncompressed): its bytes after the 14-byte file header, unchanged.
bool VerbatimBitmap(const ShowBytes& file, ShowBytes* dib)
{
    // The file needs a 14-byte file header and a full info header, and it must start with "BM".
    if (file.size() < 14 + sizeof(BITMAPINFOHEADER) || file[0] != 'B' || file[1] != 'M')
        return false;
    BITMAPINFOHEADER header;
    // Copying the header out avoids reading a struct from an unaligned address.
    std::memcpy(&header, file.data() + 14, sizeof header);
    const unsigned bits = header.biBitCount;
    // Only the bytes after the file header are given to DibIsValid, so it judges the DIB alone.
    if ((bits != 1 && bits != 4 && bits != 8 && bits != 24) || !DibIsValid(&header, file.size() - 14))
        return false;
    // Exactly DibBytes(&header) bytes are kept, so anything after the image in the file is
    // dropped.
    dib->assign(file.begin() + 14, file.begin() + 14 + static_cast<ptrdiff_t>(DibBytes(&header)));
    return true;
}

void CheckSize(const std::string& path, const VImage& image)
{
    const int64_t w = image.width(), h = image.height();
    // The pixel count is computed in 64 bits, so a wide and tall picture cannot overflow it.
    if (w > PICTURE_MAX_SIDE || h > PICTURE_MAX_SIDE || static_cast<uint64_t>(w * h) > PICTURE_MAX_PIXELS)
        throw ImportError(path, "picture of " + std::to_string(w) + " x " + std::to_string(h) +
                                    " pixels is larger than " + std::to_string(PICTURE_MAX_SIDE) + " on a side or " +
                                    std::to_string(PICTURE_MAX_PIXELS / 1000000) + " million pixels");
}

// Three 8-bit bands of sRGB, any alpha put over black.
VImage ToRgb(VImage image)
{
    // Pictures in other colour spaces, such as greyscale or CMYK, are first brought to sRGB.
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.has_alpha())
        image = image.flatten();
    // Any band beyond red, green and blue is dropped, so each pixel is exactly three bytes.
    if (image.bands() > 3)
        image = image.extract_band(0, VImage::option()->set("n", 3));
    if (image.format() != VIPS_FORMAT_UCHAR)
        image = image.cast(VIPS_FORMAT_UCHAR);
    return image;
}

// This is the text of the libvips failures so far; callers clear the buffer after reading it, so
// the next error starts fresh.
std::string VipsText() { return std::string(vips_error_buffer()); }

}  // namespace

ShowBytes DibFromRgb(const uint8_t* rgb, int width, int height)
{
    // The vector starts at header size so the header can be copied in, and it grows to hold the
    // pixels afterwards.
    ShowBytes dib(sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    // DIB rows are padded to a multiple of four bytes. A width of 5 gives 15 bytes of pixels in a
    // stride of 16. The padding stays zero because resize fills new bytes with zero.
    const size_t stride = static_cast<size_t>(DibStride(width, 24));
    header.biSizeImage = static_cast<DWORD>(stride * static_cast<size_t>(height));
    std::memcpy(dib.data(), &header, sizeof header);
    dib.resize(sizeof header + stride * static_cast<size_t>(height));
    // Rows bottom-up, blue, green, red.
    for (int y = 0; y < height; ++y) {
        // A positive biHeight means bottom-up rows, so input row y lands in output row height - 1
        // - y.
        uint8_t* out = dib.data() + sizeof header + stride * static_cast<size_t>(height - 1 - y);
        const uint8_t* in = rgb + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
        for (int x = 0; x < width; ++x) {
            // Red and blue change places here, while green stays where it is.
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    return dib;
}

ShowBytes ReduceToStandardPalette(const ShowBytes& dib, bool remap)
{
    // The palette functions work on a movable global memory block, so the DIB is copied into one.
    // The lock is scoped so that it is released before they run.
    GlobalBlockGuard source(MovableAlloc(GMEM_MOVEABLE, dib.size()));
    {
        GlobalLockGuard<uint8_t> p(source.get());
        // An empty result is how a failed lock is reported; ImportPicture treats it as running out
        // of memory.
        if (!p)
            return {};
        std::memcpy(p.get(), dib.data(), dib.size());
    }
    uint8_t palette[PALETTE_BYTES];
    int bits = 8;
    // `bits` starts at 8 and may be changed by GetDefaultPalette to the palette's depth.
    GetDefaultPalette(palette, &bits, PALETTE_STANDARD);
    // Dithering spreads the colour error over neighbouring pixels, while remapping takes each
    // pixel's nearest palette colour. The resulting block is turned into bytes.
    return ShowTakeDib(remap ? RemapDib(source.get(), palette, bits, 0) : DitherDib(source.get(), palette, bits, 0));
}

ShowBytes ImportPicture(const PICTURESOURCE& picture)
{
    const std::string& path = picture.path;
    // A bitmap is kept as stored only when its size is kept. If 24 bits are asked for, any bitmap
    // the player reads as it is goes through. Otherwise only one of 8 bits or fewer goes through.
    // For example, a 24-bit BMP asked for at 8 bits falls through, to be decoded and reduced.
    if (HasExtension(path, ".bmp") && picture.fit == Fit::Keep) {
        ShowBytes dib;
        if (VerbatimBitmap(ReadWhole(path), &dib) &&
            (picture.bits == 24 || reinterpret_cast<const BITMAPINFOHEADER*>(dib.data())->biBitCount <= 8))
            return dib;
    }
    VImage image;
    try {
        // Only the header is needed to check the size, so an oversized picture is refused before
        // its pixels are decoded.
        const VImage header = VImage::new_from_file(path.c_str(), VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        CheckSize(path, header);
        // Kept at full size, the picture is still turned upright by its orientation.
        if (picture.fit == Fit::Keep || picture.width <= 0) {
            image = header.autorot();
        } else {
            // The thumbnail path shrinks while it decodes and turns the
            // picture upright by its EXIF orientation.
            auto options = VImage::option()->set("height", picture.height)->set("size", VIPS_SIZE_BOTH);
            if (picture.fit == Fit::Fill)
                options->set("crop", VIPS_INTERESTING_CENTRE);
            image = VImage::thumbnail(path.c_str(), picture.width, options);
        }
        image = ToRgb(image);
        size_t size = 0;
        // The packed pixels come from libvips and are released with g_free once the DIB holds a
        // copy.
        void* pixels = image.write_to_memory(&size);
        ShowBytes dib = DibFromRgb(static_cast<const uint8_t*>(pixels), image.width(), image.height());
        g_free(pixels);
        // At 8 bits the picture is dithered to the standard palette, not remapped.
        if (picture.bits == 8) {
            dib = ReduceToStandardPalette(dib, false);
            if (dib.empty())
                throw ImportError(path, "out of memory reducing the picture to 256 colours");
        }
        return dib;
    } catch (const vips::VError&) {
        // Only the first line of libvips's error text goes into the message. The buffer is cleared
        // so that the text is not repeated in a later error.
        const std::string text = VipsText();
        vips_error_clear();
        throw ImportError(path, "not a picture this builder reads: " + text.substr(0, text.find('\n')));
    }
}

ShowBytes ImportWave(const std::string& path)
{
    SF_INFO info{};
    // When the open fails, sf_strerror(nullptr) gives the reason for the last failed open.
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        throw ImportError(path, std::string("not a sound this builder reads: ") + sf_strerror(nullptr));
    // The closer runs on every way out, thrown errors included.
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{file};
    const int sub = info.format & SF_FORMAT_SUBMASK;
    // An 8-bit source, signed or unsigned, stays 8 bits. Any other sample kind, such as 24-bit or
    // float, is stored as 16 bits.
    const bool eight = sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_S8;
    const uint16_t bits = eight ? 8 : 16;
    if (info.channels < 1 || info.channels > 8 || info.samplerate < 1 || info.samplerate > 768000)
        throw ImportError(path, std::to_string(info.channels) + " channels at " + std::to_string(info.samplerate) +
                                    " Hz: the player takes 1 to 8 channels at up to 768000 Hz");
    // The size is checked before the buffer is allocated. One second of 44100 Hz stereo is 88200
    // samples, which is 176400 bytes at 16 bits.
    const uint64_t samples = static_cast<uint64_t>(info.frames) * static_cast<uint64_t>(info.channels);
    if (samples * (bits / 8) > INPUT_MAX_BYTES)
        throw ImportError(path, "more sound than " + std::to_string(INPUT_MAX_BYTES >> 20) + " MiB");
    std::vector<short> pcm(samples);
    // Frames are read converted to short, whatever the source format. The buffer is then trimmed
    // to the frames actually read, and a negative count counts as none.
    const sf_count_t read = sf_readf_short(file, pcm.data(), info.frames);
    pcm.resize(static_cast<size_t>(std::max<sf_count_t>(read, 0)) * static_cast<size_t>(info.channels));

    SOUNDFORMAT format{};
    format.formatTag = WAVE_FORMAT_PCM_TAG;
    format.channels = static_cast<uint16_t>(info.channels);
    format.samplesPerSecond = static_cast<uint32_t>(info.samplerate);
    // Two channels at 16 bits give a block of 4 bytes, which at 44100 Hz makes 176400 bytes a
    // second.
    format.blockAlign = static_cast<uint16_t>(info.channels * bits / 8);
    format.averageBytesPerSecond = format.samplesPerSecond * format.blockAlign;
    format.bitsPerSample = bits;
    ShowBytes payload(sizeof format);
    std::memcpy(payload.data(), &format, sizeof format);
    if (eight) {
        for (short s : pcm)
            payload.push_back(static_cast<uint8_t>((s + 32768) >> 8));
    } else {
        const size_t at = payload.size();
        payload.resize(at + pcm.size() * 2);
        std::memcpy(payload.data() + at, pcm.data(), pcm.size() * 2);
    }
    // The assembled payload goes through the same check the player makes.
    if (!WaveIsPlayable(payload.data(), payload.size()))
        throw ImportError(path, "holds no sound the player can play");
    return payload;
}

ShowBytes ImportMidi(const std::string& path)
{
    ShowBytes bytes = ReadWhole(path);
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
    try {
        // A first open reads only the first frame, so the size and the frame count are checked
        // before every frame is loaded.
        const VImage first = VImage::new_from_file(path.c_str());
        CheckSize(path, first);
        int pages = first.get_typeof("n-pages") ? first.get_int("n-pages") : 1;
        if (pages > ANIMATION_MAX_GIF_FRAMES)
            throw ImportError(path, std::to_string(pages) + " frames, more than " +
                                        std::to_string(ANIMATION_MAX_GIF_FRAMES));
        // Every frame as a viewer shows it: libvips composes each frame over
        // the ones before by their disposal.
        VImage all = VImage::new_from_file(path.c_str(), VImage::option()->set("n", -1));
        const int pageHeight = all.get_typeof("page-height") ? all.get_int("page-height") : all.height();
        pages = all.height() / pageHeight;
        std::vector<int> delays;
        // The delays are in milliseconds, one per frame. A frame with no delay gets 100 below, and
        // a missing loop count is 0.
        if (all.get_typeof("delay"))
            delays = all.get_array_int("delay");
        *loops = all.get_typeof("loop") ? static_cast<uint32_t>(all.get_int("loop")) : 0;
        // An RGB picture gets an opaque fourth band, so the loop below can step four bytes per
        // pixel.
        if (all.bands() < 4)
            all = all.bandjoin_const({255});
        if (all.format() != VIPS_FORMAT_UCHAR)
            all = all.cast(VIPS_FORMAT_UCHAR);
        size_t size = 0;
        auto* rgba = static_cast<uint8_t*>(all.write_to_memory(&size));
        const int w = all.width();
        std::vector<SHOWFRAME> frames;
        // One RGB buffer is reused for each frame.
        std::vector<uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(pageHeight) * 3);
        constexpr COLORREF TRANSPARENT_COLOUR = RGB(255, 0, 255);
        for (int page = 0; page < pages; ++page) {
            bool anyTransparent = false;
            const uint8_t* in = rgba + static_cast<size_t>(page) * static_cast<size_t>(pageHeight) * static_cast<size_t>(w) * 4;
            for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(pageHeight); ++i) {
                uint8_t r = in[4 * i], g = in[4 * i + 1], b = in[4 * i + 2];
                // Pixels under half opacity become the key colour magenta, and the frame is marked
                // as transparent.
                if (in[4 * i + 3] < 128) {
                    r = 255, g = 0, b = 255;
                    anyTransparent = true;
                } else if (r == 255 && g == 0 && b == 255) {
                    b = 254;  // keeps an opaque magenta from vanishing
                }
                rgb[3 * i] = r, rgb[3 * i + 1] = g, rgb[3 * i + 2] = b;
            }
            SHOWFRAME frame{};
            const int delay = page < static_cast<int>(delays.size()) ? delays[static_cast<size_t>(page)] : 100;
            // Browsers show frames of 10 ms or less for 100 ms.
            frame.record.delay = static_cast<uint32_t>(delay <= 10 ? 100 : delay);
            // Each frame is the whole picture as shown at that moment: the
            // one before goes first, so that its pixels do not show through.
            frame.record.frameFlags = ANIMFRAME_RESTORE;
            if (anyTransparent) {
                frame.record.frameFlags |= ANIMFRAME_TRANSPARENT;
                frame.record.transparentColour = TRANSPARENT_COLOUR;
            }
            // Each frame is stored as a whole-picture DIB the size of one page.
            frame.dib = DibFromRgb(rgb.data(), w, pageHeight);
            frames.push_back(std::move(frame));
        }
        g_free(rgba);
        *width = w;
        *height = pageHeight;
        return ShowAnimationPayload(w, pageHeight, *loops, frames);
    } catch (const vips::VError&) {
        const std::string text = VipsText();
        vips_error_clear();
        throw ImportError(path, "not an animated picture this builder reads: " + text.substr(0, text.find('\n')));
    }
}
