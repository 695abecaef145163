/*
 * Turns a show file back into a folder the builder can build it from again. The show's blocks are
 * loaded into a hidden native list control, then walked in order. Each block's payloads are
 * written as files named by block index, and its settings go as TOML into the Extractor's
 * manifest, which becomes show.toml only after every block succeeded. Pictures go out as a
 * byte-exact BMP plus a PNG, wave sounds as WAV through libsndfile, and MIDI unchanged. A separate
 * path gathers applet scripts, either from a show's applet blocks or from a whole text file.
 */
#include "extract.h"

#include <sndfile.h>
#include <vips/vips8>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "applet/objects.h"
#include "applet/sound.h"
#include "imaging/dib.h"
#include "imaging/palette.h"
#include "platform/guards.h"
#include "platform/kernel_native.h"
#include "text.h"
#include "show/blockstore.h"
#include "show/loader.h"

namespace fs = std::filesystem;

namespace {



std::string TomlColour(COLORREF colour) { return TomlString(HexColour(colour)); }

// The header's fixed arrays need not end in NUL; strnlen stops at N, so a full array yields all N
// characters.
template <size_t N>
std::string Field(const char (&text)[N])
{
    return std::string(text, strnlen(text, N));
}

class Extractor {
public:
    Extractor(fs::path dir, std::ostream& err) : dir_(std::move(dir)), err_(err) {}

    // Creates the parent folders and truncates any existing file. A failure throws with errno's
    // text.
    void Write(const fs::path& name, const void* data, size_t size)
    {
        const fs::path path = dir_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
    }

    // The DIB as a Windows bitmap (what the manifest names, byte for byte)
    // and as a PNG to look at.
    std::string Picture(HGLOBAL dib, const std::string& stem)
    {
        GlobalLockGuard<BITMAPINFOHEADER> header(dib);
        if (!header)
            throw std::runtime_error("a picture of the show cannot be read");
        // DibBytes counts the DIB from its header on.
        const uint64_t bytes = DibBytes(header.get());
        const uint32_t colours = DibColourCount(header->biBitCount);
        // A 14-byte file header built by hand: "BM", the total size at byte 2, the pixel offset at
        // byte 10, and zeros between.
        std::vector<uint8_t> file(14);
        file[0] = 'B';
        file[1] = 'M';
        const uint32_t total = static_cast<uint32_t>(14 + bytes);
        // Pixels follow the file header, the info header and the palette; a 40-byte header with
        // 256 colours gives 14 + 40 + 1024 = 1078.
        const uint32_t bits = 14 + header->biSize + colours * 4;
        std::memcpy(file.data() + 2, &total, 4);
        std::memcpy(file.data() + 10, &bits, 4);
        const auto* p = reinterpret_cast<const uint8_t*>(header.get());
        file.insert(file.end(), p, p + bytes);
        Write(stem + ".bmp", file.data(), file.size());
        // The BMP is written first. A PNG that cannot be written only warns.
        SavePng(header.get(), dir_ / (stem + ".png"));
        return stem + ".bmp";
    }

    void SavePng(const BITMAPINFOHEADER* dib, const fs::path& path)
    {
        const int w = dib->biWidth, h = dib->biHeight;
        std::vector<uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                long v = GetDibPixel(dib, x, y);
                // At 8 bits or fewer the value is a palette index, whose colour sits as red,
                // green, blue at index*3.
                if (dib->biBitCount <= 8) {
                    uint8_t palette[PALETTE_BYTES];
                    GetDibPalette(dib, palette);
                    const size_t i = static_cast<size_t>(v) * 3;
                    v = RGB(palette[i], palette[i + 1], palette[i + 2]);
                }
                uint8_t* out = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
                out[0] = GetRValue(v), out[1] = GetGValue(v), out[2] = GetBValue(v);
            }
        try {
            // The image reads from `rgb`, which lives until after pngsave.
            vips::VImage::new_from_memory(rgb.data(), rgb.size(), w, h, 3, VIPS_FORMAT_UCHAR)
                .pngsave(path.string().c_str());
        } catch (const vips::VError&) {
            // Clears libvips' error text so it does not carry into later errors.
            vips_error_clear();
            err_ << "vistrel: warning: " << path.string() << " could not be written\n";
        }
    }

    // A wave payload as a WAV file; a MIDI file as it is.
    std::string Sound(HGLOBAL data, uint32_t kind, const std::string& stem)
    {
        GlobalLockGuard<uint8_t> bytes(data);
        // A null handle gives size 0.
        const size_t size = data ? GlobalSize(data) : 0;
        if (kind == TAG_MIDI) {
            Write(stem + ".mid", bytes.get(), size);
            return stem + ".mid";
        }
        SOUNDFORMAT f{};
        // A wave payload is a SOUNDFORMAT header followed directly by the samples.
        if (!bytes || size < sizeof f)
            throw std::runtime_error("a sound of the show cannot be read");
        std::memcpy(&f, bytes.get(), sizeof f);
        SF_INFO info{};
        info.samplerate = static_cast<int>(f.samplesPerSecond);
        info.channels = f.channels;
        // 8-bit sound stays unsigned 8-bit in the file; anything else is written as 16-bit.
        info.format = SF_FORMAT_WAV | (f.bitsPerSample == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
        const fs::path path = dir_ / (stem + ".wav");
        fs::create_directories(path.parent_path());
        SNDFILE* out = sf_open(path.string().c_str(), SFM_WRITE, &info);
        if (out == nullptr)
            throw std::runtime_error("cannot write " + path.string() + ": " + sf_strerror(nullptr));
        const uint8_t* samples = bytes.get() + sizeof f;
        const size_t sampleBytes = size - sizeof f;
        if (f.bitsPerSample == 8) {
            std::vector<short> wide(sampleBytes);
            for (size_t i = 0; i < sampleBytes; ++i)
                wide[i] = static_cast<short>((samples[i] - 128) * 256);
            sf_write_short(out, wide.data(), static_cast<sf_count_t>(wide.size()));
        } else {
            // An odd trailing byte is dropped. The count given to libsndfile counts samples over
            // all channels.
            std::vector<short> pcm(sampleBytes / 2);
            std::memcpy(pcm.data(), samples, pcm.size() * 2);
            sf_write_short(out, pcm.data(), static_cast<sf_count_t>(pcm.size()));
        }
        sf_close(out);
        return stem + ".wav";
    }

    // Filled by RunExtract and written out as show.toml at the end.
    std::ostringstream manifest;

private:
    fs::path dir_;
    std::ostream& err_;
};

}  // namespace

// A file ending in an ENDB trailer is loaded as a show, and its applet blocks become one script
// each, named by block. Any other file is taken whole as one script.
bool ReadScripts(const std::string& path, std::vector<std::pair<std::string, std::string>>* scripts,
                 std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCRENDB trailer{};
    // A file shorter than the trailer keeps the zeroed trailer.
    if (text.size() >= sizeof trailer)
        std::memcpy(&trailer, text.data() + text.size() - sizeof trailer, sizeof trailer);
    if (trailer.tag == TAG_ENDB) {
        // A hidden window and list control that LoadScrFile fills with the show's blocks.
        HWND window = NativeCreateWindow(nullptr, 0);
        HWND list = NativeCreateWindow(window, BLOCKLIST_ID);
        BLOCKSET set{};
        const bool loaded = LoadScrFile(list, &set, path.c_str());
        const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        // A failed load collects nothing but still reaches the cleanup below.
        for (int i = 0; loaded && i < count; ++i) {
            BLOCK b;
            if (GetBlock(list, i, &b) && b.tag == TAG_APPL)
                if (GlobalLockGuard<const char> p{b.payload})
                    scripts->push_back({path + "[block " + std::to_string(i) + "]",
                                        std::string(p.get(), strnlen(p.get(), GlobalSize(b.payload)))});
        }
        // Freed before the load check, so both outcomes release the window and blocks.
        FreeBlocks(window, &set);
        NativeDestroyWindow(window);
        if (!loaded) {
            *error = path + ": no show the player plays (vistrel info says why)";
            return false;
        }
        return true;
    }
    scripts->push_back({path, text});
    return true;
}

int RunExtract(const std::string& path, const std::string& dir, std::ostream& err)
{
    HWND window = NativeCreateWindow(nullptr, 0);
    HWND list = NativeCreateWindow(window, BLOCKLIST_ID);
    BLOCKSET set{};
    // Frees the blocks and the window on every return from here on, including after a caught
    // exception.
    struct Release {
        HWND window;
        BLOCKSET* set;
        ~Release()
        {
            FreeBlocks(window, set);
            NativeDestroyWindow(window);
        }
    } release{window, &set};
    if (!LoadScrFile(list, &set, path.c_str())) {
        err << "vistrel: " << path << ": error: no show the player plays (vistrel info says why)\n";
        return 1;
    }
    // Any exception from writing or reading a payload ends with exit code 1; files already written
    // stay.
    try {
        Extractor x(dir, err);
        std::ostringstream& m = x.manifest;
        m << "# Extracted from " << fs::path(path).filename().string() << "; builds the same show again.\n\n";
        const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        // Every file takes its block's index, so names from different blocks never collide.
        for (int i = 0; i < count; ++i) {
            BLOCK b;
            // Blocks that cannot be read are skipped, and tags not handled below write nothing.
            if (!GetBlock(list, i, &b))
                continue;
            const std::string n = std::to_string(i);
            switch (b.tag) {
            case TAG_HEAD:
                m << "[show]\ntitle = " << TomlString(Field(b.head.title)) << "\nnotice = " << TomlString(Field(b.head.notice))
                  << "\nowner = " << TomlString(Field(b.head.ownerName))
                  << "\norganisation = " << TomlString(Field(b.head.organisation))
                  << "\nbackground = " << TomlColour(b.head.backgroundColour) << "\ncreated = " << b.head.created
                  << "\nscreen_size = [" << b.head.screenWidth << ", " << b.head.screenHeight << "]\n";
                // A preview is written only when the header says so and a payload exists.
                if (b.head.hasPreview && b.payload)
                    m << "preview = { file = " << TomlString(x.Picture(b.payload, "preview")) << ", fit = \"keep\" }\n";
                m << "\n";
                break;
            case TAG_IMAG: {
                const SCRIMAG& h = b.imag;
                m << "[[block]]\ntype = \"picture\"\nfile = " << TomlString(x.Picture(b.payload, "pictures/" + n))
                  << "\nfit = \"keep\"\neffect_in = " << h.effectIn << "\neffect_out = " << h.effectOut
                  << "\nspeed = " << h.speed << "\nhold = " << h.holdTime << "\ndisplay = " << h.displayTime
                  << "\nposition = " << h.position << "\nx = " << h.x << "\ny = " << h.y
                  << "\nremap = " << ((h.flags & IMAG_REMAP) ? "true" : "false")
                  << "\ncompress = " << ((h.flags & BLOCK_COMPRESSED) ? "true" : "false") << "\n\n";
                break;
            }
            case TAG_TEXT: {
                const SCRTEXT& h = b.text;
                std::string text;
                if (GlobalLockGuard<const char> p{b.payload})
                    text.assign(p.get(), strnlen(p.get(), GlobalSize(b.payload)));
                m << "[[block]]\ntype = \"text\"\ntext = " << TomlString(text) << "\nfont = " << TomlString(Field(h.faceName))
                  << "\nheight = " << h.fontHeight << "\ncolour = " << TomlColour(h.textColour)
                  << "\nbackground = " << TomlColour(h.backColour) << "\nspeed = " << h.speed
                  << "\ndisplay = " << h.displayTime << "\nposition = " << h.position << "\nx = " << h.x
                  << "\ny = " << h.y << "\nbox = [" << h.boxWidth << ", " << h.boxHeight << "]\nmargin = " << h.margin
                  << "\nmode = " << h.mode << "\nalign = \""
                  << (h.alignment == ALIGN_CENTRE ? "centre" : h.alignment == ALIGN_RIGHT ? "right" : "left") << "\"";
                // Each text flag becomes its own true/false key.
                const std::pair<const char*, uint32_t> flags[] = {{"bold", TEXT_BOLD},
                                                                  {"italic", TEXT_ITALIC},
                                                                  {"underline", TEXT_UNDERLINE},
                                                                  {"transparent", TEXT_TRANSPARENT},
                                                                  {"erase", TEXT_ERASE}};
                for (const auto& [key, bit] : flags)
                    m << "\n" << key << " = " << ((h.flags & bit) ? "true" : "false");
                m << "\n\n";
                break;
            }
            case TAG_SOND:
                m << "[[block]]\ntype = \"sound\"\nfile = " << TomlString(x.Sound(b.payload, b.sond.kind, "sounds/" + n))
                  << "\nhold = " << ((b.sond.flags & SOND_HOLD) ? "true" : "false") << "\n\n";
                break;
            case TAG_APPL: {
                std::string script;
                if (GlobalLockGuard<const char> p{b.payload})
                    script.assign(p.get(), strnlen(p.get(), GlobalSize(b.payload)));
                x.Write("applets/" + n + ".txt", script.data(), script.size());
                m << "[[block]]\ntype = \"applet\"\nscript = \"applets/" << n << ".txt\"\nstack = " << b.appl.stackSize
                  << "\ncompress = " << ((b.appl.flags & BLOCK_COMPRESSED) ? "true" : "false");
                // Pass 0 lists pictures and pass 1 lists sounds; an empty list is left out.
                for (int list = 0; list < 2; ++list) {
                    const bool pictures = list == 0;
                    const int32_t objects = pictures ? b.pictureCount : b.soundCount;
                    if (objects == 0)
                        continue;
                    m << "\n" << (pictures ? "pictures" : "sounds") << " = [\n";
                    for (int32_t k = 0; k < objects; ++k) {
                        APPLETOBJECT object;
                        // The object's file is named by its own number, not its position in the
                        // list.
                        HGLOBAL data = GetAppletObject(pictures ? b.pictures : b.sounds, k, &object);
                        const std::string stem = "applets/" + n + "-" + std::to_string(object.number);
                        const std::string file =
                            pictures ? x.Picture(data, stem) : x.Sound(data, object.tag, stem);
                        m << "  { number = " << object.number << ", file = " << TomlString(file)
                          << (pictures ? ", fit = \"keep\"" : "") << " },\n";
                    }
                    m << "]";
                }
                m << "\n\n";
                break;
            }
            case TAG_ANIM: {
                // The payload holds an ANIMPAYLOAD header, then frameCount ANIMFRAME records, then
                // each frame's DIB at its imageOffset.
                GlobalLockGuard<const uint8_t> payload(b.payload);
                if (!payload)
                    throw std::runtime_error("an animation of the show cannot be read");
                ANIMPAYLOAD a;
                std::memcpy(&a, payload.get(), sizeof a);
                // Both end flags give "both", one gives "slide" or "show", and neither gives
                // "never".
                m << "[[block]]\ntype = \"animation\"\nsize = [" << a.width << ", " << a.height
                  << "]\nloops = " << a.loopCount << "\nposition = " << b.anim.position << "\nx = " << b.anim.x
                  << "\ny = " << b.anim.y << "\nends_with = \""
                  << ((b.anim.flags & ANIM_ENDS_WITH_SLIDE) && (b.anim.flags & ANIM_ENDS_WITH_SHOW) ? "both"
                      : (b.anim.flags & ANIM_ENDS_WITH_SLIDE)                                      ? "slide"
                      : (b.anim.flags & ANIM_ENDS_WITH_SHOW)                                       ? "show"
                                                                                                   : "never")
                  << "\"\ncompress = " << ((b.anim.flags & BLOCK_COMPRESSED) ? "true" : "false") << "\nframes = [\n";
                for (uint32_t f = 0; f < a.frameCount; ++f) {
                    ANIMFRAME record;
                    // Record f lies at sizeof a + f * sizeof record.
                    std::memcpy(&record, payload.get() + sizeof a + f * sizeof record, sizeof record);
                    BITMAPINFOHEADER header;
                    std::memcpy(&header, payload.get() + record.imageOffset, sizeof header);
                    // Each frame is copied into a movable block of its own so Picture can lock it
                    // like any other DIB; the guard frees it afterwards.
                    GlobalBlockGuard frame(MovableAlloc(GMEM_MOVEABLE, DibBytes(&header)));
                    // The temporary lock lasts until the end of the statement, so the copy
                    // completes while the block is locked.
                    std::memcpy(GlobalLockGuard<uint8_t>(frame.get()).get(), payload.get() + record.imageOffset,
                                DibBytes(&header));
                    const std::string file = x.Picture(frame.get(), "animations/" + n + "-" + std::to_string(f));
                    m << "  { file = " << TomlString(file) << ", delay = " << record.delay << ", x = " << record.frameX
                      << ", y = " << record.frameY;
                    // The transparent colour is a palette index for frames of 8 bits or fewer, and
                    // a colour otherwise.
                    if (record.frameFlags & ANIMFRAME_TRANSPARENT)
                        m << ", transparent = "
                          << (header.biBitCount <= 8 ? std::to_string(record.transparentColour)
                                                     : TomlColour(record.transparentColour));
                    m << ", restore = " << ((record.frameFlags & ANIMFRAME_RESTORE) ? "true" : "false") << " },\n";
                }
                m << "]\n\n";
                break;
            }
            }
        }
        // Written last, so show.toml exists only when every block was extracted.
        const std::string text = m.str();
        x.Write("show.toml", text.data(), text.size());
    } catch (const std::exception& e) {
        err << "vistrel: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
