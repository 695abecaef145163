/*
 * Turns a built show back into a folder that builds the same show again: a show.toml manifest and
 * the files it names. RunExtract loads the show and runs the player's start checks on every block
 * first, so nothing is written unless all of them pass. It then walks the blocks in order and
 * dispatches on each tag to a writer (Picture, Text, Sound, Applet, Animation); the HEAD block
 * writes the [show] keys, the preview and the music. Every writer appends to the one manifest
 * stream that Extractor holds and saves its payload files through Extractor, which writes stored
 * DIBs as .bmp files with a .png beside them and waves as WAV files. ReadScripts stands apart: it
 * collects script texts from a plain text file or from a show's applet blocks.
 */
#include "read/extract.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "applet/sound.h"
#include "decode/decode.h"
#include "imaging/dib.h"
#include "imaging/palette.h"
#include "plan/keys.h"
#include "plan/plan.h"
#include "platform/bytereader.h"
#include "platform/guards.h"
#include "read/loaded.h"
#include "read/verdict.h"
#include "show/blockstore.h"
#include "show/loader.h"
#include "show/music.h"
#include "show/objects.h"
#include "show/payload.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/text.h"

namespace fs = std::filesystem;

namespace {

// A payload seen through a checked view while it is locked.
class PayloadView {
public:
    // lock_ is declared before view_, so it is locked first and view_ can use its pointer. When
    // mem is null or the lock fails, the view has size 0, so every read through it fails instead
    // of touching memory.
    explicit PayloadView(HGLOBAL mem) : lock_(mem), view_(lock_.get(), mem && lock_ ? GlobalSize(mem) : 0) {}
    BYTEREADER& view() { return view_; }

private:
    GlobalLockGuard<const uint8_t> lock_;
    BYTEREADER view_;
};

class Extractor {
public:
    Extractor(fs::path dir, std::ostream& err) : dir_(std::move(dir)), err_(err) {}

    // Creates any missing folders under the output folder first. A folder error is not reported on
    // its own; it shows up as the stream's failure, which is checked after close() so that a
    // failed final flush counts too.
    void Write(const fs::path& name, const void* data, size_t size)
    {
        const fs::path path = dir_ / name;
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        out.close();
        if (!out)
            throw ToolError(PLACE{path.u8string()}, "cannot write: " + ErrnoText());
    }

    // A packed DIB of the show (its checks passed: it lies within `dib`) as a
    // Windows bitmap (what the manifest names, byte for byte) and as a PNG
    // to look at.
    std::string Picture(BYTEREADER dib, const std::string& stem)
    {
        // Checked throws before any file is written when the DIB overruns its payload.
        const uint8_t* data = Checked(dib);
        const BITMAPINFOHEADER header = dib.Read<BITMAPINFOHEADER>(0);
        const uint64_t bytes = DibBytes(&header);
        const uint32_t colours = DibColourCount(header.biBitCount);
        // The 14-byte BITMAPFILEHEADER: "BM", the file size at offset 2 and the offset of the
        // pixel bits at offset 10. The reserved words stay zero from the vector's initialisation.
        // For a 40-byte header with 256 colours, the bits start at 14 + 40 + 1024 = 1078.
        std::vector<uint8_t> file(14);
        file[0] = 'B';
        file[1] = 'M';
        const uint32_t total = static_cast<uint32_t>(14 + bytes);
        const uint32_t bits = 14 + header.biSize + colours * 4;
        std::memcpy(file.data() + 2, &total, 4);
        std::memcpy(file.data() + 10, &bits, 4);
        file.insert(file.end(), data, data + bytes);
        Write(stem + ".bmp", file.data(), file.size());
        SaveLook(data, bytes, dir_ / (stem + ".png"));
        return stem + ".bmp";
    }

    // Only the PNG of a packed DIB of the show.
    void Look(BYTEREADER dib, const std::string& stem)
    {
        const uint8_t* data = Checked(dib);
        const BITMAPINFOHEADER header = dib.Read<BITMAPINFOHEADER>(0);
        SaveLook(data, DibBytes(&header), dir_ / (stem + ".png"));
    }

    // A wave payload as a WAV file, its format record as it is; a MIDI file
    // as it is.
    std::string Sound(BYTEREADER data, uint32_t kind, const std::string& stem)
    {
        // The whole view. A MIDI payload is already a complete file.
        const uint8_t* bytes = data.Span(0, data.size());
        if (kind == TAG_MIDI) {
            Write(stem + ".mid", bytes, data.size());
            return stem + ".mid";
        }
        // A wave payload is its format record followed directly by its samples, with no RIFF
        // framing.
        if (data.size() < WAVE_FORMAT_BYTES)
            throw ToolError(PLACE{}, "a sound of the show is shorter than its format");
        const uint32_t samples = static_cast<uint32_t>(data.size() - WAVE_FORMAT_BYTES);
        std::vector<uint8_t> file;
        auto put = [&file](const void* p, size_t n) {
            file.insert(file.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        };
        // The RIFF size counts "WAVE" (4), the fmt chunk header (8) and its body, the data chunk
        // header (8), and the samples rounded up to even. With 1001 sample bytes the data chunk
        // still says 1001, but one pad byte follows and is counted in the RIFF size.
        const uint32_t riff = 4 + 8 + WAVE_FORMAT_BYTES + 8 + samples + (samples & 1), format = WAVE_FORMAT_BYTES;
        put("RIFF", 4), put(&riff, 4), put("WAVEfmt ", 8), put(&format, 4), put(bytes, WAVE_FORMAT_BYTES);
        put("data", 4), put(&samples, 4), put(bytes + WAVE_FORMAT_BYTES, samples);
        if (samples & 1)
            file.push_back(0);
        Write(stem + ".wav", file.data(), file.size());
        return stem + ".wav";
    }

    // The manifest text that every block writer appends to in block order. RunExtract saves it as
    // show.toml only after every block has been written.
    std::ostringstream manifest;

private:
    // The DIB's bytes, which lie within `dib`.
    static const uint8_t* Checked(BYTEREADER& dib)
    {
        // Span returns null when DibBytes reaches past the view. DibIsValid then checks the header
        // itself against the payload size.
        const BITMAPINFOHEADER header = dib.Read<BITMAPINFOHEADER>(0);
        const uint8_t* data = dib.Span(0, DibBytes(&header));
        if (data == nullptr || !DibIsValid(&header, dib.size()))
            throw ToolError(PLACE{}, "a picture of the show lies outside its payload");
        return data;
    }

    // Copies the DIB into a movable global block, because GetDibPalette and GetDibPixel work on a
    // locked DIB. If the allocation or the lock fails, no PNG is made and no warning is given.
    void SaveLook(const uint8_t* data, uint64_t bytes, const fs::path& path)
    {
        GlobalBlockGuard copy(MovableAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(bytes)));
        GlobalLockGuard<BITMAPINFOHEADER> dib(copy.get());
        if (!dib)
            return;
        std::memcpy(dib.get(), data, static_cast<size_t>(bytes));
        PIXELS rgb;
        rgb.width = dib->biWidth;
        rgb.height = dib->biHeight;
        rgb.bytes.resize(static_cast<size_t>(rgb.width) * static_cast<size_t>(rgb.height) * 3);
        uint8_t palette[PALETTE_BYTES];
        GetDibPalette(dib.get(), palette);
        for (int y = 0; y < rgb.height; ++y)
            for (int x = 0; x < rgb.width; ++x) {
                long v = GetDibPixel(dib.get(), x, y);
                // At 8 bits or fewer a pixel is a palette index. Each palette entry is three
                // bytes, so index 5 reads bytes 15 to 17.
                if (dib->biBitCount <= 8) {
                    const size_t i = static_cast<size_t>(v & 255) * 3;
                    v = RGB(palette[i], palette[i + 1], palette[i + 2]);
                }
                uint8_t* out = &rgb.bytes[(static_cast<size_t>(y) * static_cast<size_t>(rgb.width) + static_cast<size_t>(x)) * 3];
                out[0] = GetRValue(v), out[1] = GetGValue(v), out[2] = GetBValue(v);
            }
        // A PNG that cannot be saved is only a warning, because the .bmp is what the manifest
        // names.
        if (!SavePng(path.string(), rgb))
            err_ << Message(PLACE{path.u8string()}, Severity::Warning, "could not be written") << "\n";
    }

    fs::path dir_;
    std::ostream& err_;
};

// The text ends at the first NUL or at the end of the view, whichever comes first. A view whose
// span cannot be read gives an empty text.
std::string ShowTextOf(BYTEREADER view, bool utf8 = false)
{
    const char* text = reinterpret_cast<const char*>(view.Span(0, view.size()));
    return text ? Utf8FromStoredText(std::string(text, strnlen(text, view.size())), utf8) : "";
}

std::string Flag(bool on) { return on ? "true" : "false"; }

// The JPEG stream of a picture block as the show stores it (inflated when
// it is compressed); none when it cannot be read.
HGLOBAL StoredJpeg(const BLOCKSET* set, const BLOCK& b)
{
    PAYLOADPLACE place = BlockPayloadPlace(b);
    // Clears every need except PAYLOAD_COMPRESSED, so the reader at most inflates the stream and
    // returns the JPEG bytes as stored rather than a decoded picture.
    place.needs &= PAYLOAD_COMPRESSED;
    return FinishPayloadReader(set, StartPayloadReader(set, place, b.number));
}

void Picture(Extractor& x, const BLOCKSET* set, const BLOCK& b, const std::string& n)
{
    std::ostringstream& m = x.manifest;
    PayloadView payload(b.payload);
    m << "[[block]]\ntype = \"picture\"\nfile = ";
    if (b.imag.flags & IMAG_JPEG) {
        // The stream itself, which builds the same block again; a PNG of
        // what it decodes to beside it.
        GlobalBlockGuard stored(StoredJpeg(set, b));
        // b.payload holds the decoded DIB, which is used only for the PNG. The .jpg comes from the
        // stored stream, so rebuilding it gives the same block.
        PayloadView jpeg(stored.get());
        const uint8_t* bytes = jpeg.view().Span(0, jpeg.view().size());
        if (bytes == nullptr)
            throw ToolError(PLACE{}, "a JPEG picture of the show could not be read");
        x.Write("pictures/" + n + ".jpg", bytes, jpeg.view().size());
        x.Look(payload.view(), "pictures/" + n);
        m << TomlString("pictures/" + n + ".jpg") << "\nencoding = \"jpeg\"";
    } else {
        m << TomlString(x.Picture(payload.view(), "pictures/" + n));
    }
    // A picture the player fits to its screen is stored at its own size.
    const Fit fit = (b.imag.flags & IMAG_FILL) ? Fit::Fill : (b.imag.flags & IMAG_FIT) ? Fit::Fit : Fit::Keep;
    // The fit's name comes from the same key table the manifest reader uses, so the spelling
    // always round-trips. FILL is tested before FIT, so a block with both flags comes out as fill.
    m << "\nfit = " << TomlString(KeyName(*FindKey(BlockKeys(TAG_IMAG), "fit"), static_cast<int32_t>(fit)))
      << "\ncompress = " << Flag(b.imag.flags & BLOCK_COMPRESSED) << "\n";
    if (b.caption) {
        // The caption's length is imag.captionBytes, not a terminating NUL. Its code page is
        // chosen by IMAG_CAPTION_UTF8.
        GlobalLockGuard<const char> caption(b.caption);
        if (caption)
            m << "caption = "
              << TomlString(Utf8FromStoredText(std::string(caption.get(), b.imag.captionBytes),
                                               (b.imag.flags & IMAG_CAPTION_UTF8) != 0))
              << "\n";
    }
    // WriteKeys writes the rest of the header's fields through the same table.
    WriteKeys(m, BlockKeys(TAG_IMAG), &b.imag);
}

void Text(Extractor& x, const BLOCK& b)
{
    PayloadView payload(b.payload);
    x.manifest << "[[block]]\ntype = \"text\"\ntext = "
               << TomlString(ShowTextOf(payload.view(), (b.text.flags & TEXT_UTF8) != 0)) << "\n";
    WriteKeys(x.manifest, BlockKeys(TAG_TEXT), &b.text);
}

void Sound(Extractor& x, const BLOCK& b, const std::string& n)
{
    PayloadView payload(b.payload);
    x.manifest << "[[block]]\ntype = \"sound\"\nfile = "
               << TomlString(x.Sound(payload.view(), b.sond.kind, "sounds/" + n)) << "\n";
    WriteKeys(x.manifest, BlockKeys(TAG_SOND), &b.sond);
}

void Applet(Extractor& x, const BLOCK& b, const std::string& n)
{
    std::ostringstream& m = x.manifest;
    PayloadView payload(b.payload);
    const std::string script = ShowTextOf(payload.view());
    x.Write("applets/" + n + ".txt", script.data(), script.size());
    m << "[[block]]\ntype = \"applet\"\nscript = \"applets/" << n << ".txt\"\ncompress = "
      << Flag(b.appl.flags & BLOCK_COMPRESSED) << "\n";
    WriteKeys(m, BlockKeys(TAG_APPL), &b.appl);
    // Pass 0 writes the picture objects and pass 1 the sound objects. An empty list writes no key
    // at all.
    for (int list = 0; list < 2; ++list) {
        const bool pictures = list == 0;
        const int32_t objects = pictures ? b.pictureCount : b.soundCount;
        if (objects == 0)
            continue;
        m << (pictures ? "pictures" : "sounds") << " = [\n";
        for (int32_t k = 0; k < objects; ++k) {
            APPLETOBJECT object;
            HGLOBAL data = GetAppletObject(pictures ? b.pictures : b.sounds, k, &object);
            PayloadView view(data);
            // The stem uses the object's own number, not its position k, so each file sits next to
            // the number the script uses.
            const std::string stem = "applets/" + n + "-" + std::to_string(object.number);
            const std::string file = pictures ? x.Picture(view.view(), stem) : x.Sound(view.view(), object.tag, stem);
            // The stored object pictures are already at their final size, so "keep" rebuilds them
            // unchanged.
            m << "  { number = " << object.number << ", file = " << TomlString(file)
              << (pictures ? ", fit = \"keep\"" : "") << " },\n";
        }
        m << "]\n";
    }
}

void Animation(Extractor& x, const BLOCK& b, const std::string& n)
{
    std::ostringstream& m = x.manifest;
    PayloadView payload(b.payload);
    BYTEREADER& view = payload.view();
    const ANIMPAYLOAD a = view.Read<ANIMPAYLOAD>(0);
    m << "[[block]]\ntype = \"animation\"\nsize = [" << a.width << ", " << a.height << "]\nloops = " << a.loopCount
      << "\ncompress = " << Flag(b.anim.flags & BLOCK_COMPRESSED) << "\n";
    WriteKeys(m, BlockKeys(TAG_ANIM), &b.anim);
    m << "frames = [\n";
    for (uint32_t f = 0; f < a.frameCount; ++f) {
        // The frame records follow the ANIMPAYLOAD record directly. Frame 2's record starts at
        // sizeof a + 2 * sizeof(ANIMFRAME).
        const ANIMFRAME record = view.Read<ANIMFRAME>(sizeof a + static_cast<uint64_t>(f) * sizeof(ANIMFRAME));
        // The length is clamped with min so that an offset past the end cannot wrap. The bad
        // offset then shows up through view.failed() instead.
        BYTEREADER frame = view.Part(record.imageOffset, view.size() - std::min<uint64_t>(record.imageOffset, view.size()));
        if (view.failed())
            throw ToolError(PLACE{}, "an animation frame lies outside its payload");
        const BITMAPINFOHEADER header = frame.Read<BITMAPINFOHEADER>(0);
        const std::string file = x.Picture(frame, "animations/" + n + "-" + std::to_string(f));
        m << "  { file = " << TomlString(file) << ", " << InlineKeys(FrameKeys(), &record);
        // For pictures of 8 bits or fewer, the transparent colour is written as a palette index.
        // For deeper pictures it is written as a hex colour string.
        if (record.frameFlags & ANIMFRAME_TRANSPARENT)
            m << ", transparent = "
              << (header.biBitCount <= 8 ? std::to_string(record.transparentColour)
                                         : TomlString(HexColour(record.transparentColour)));
        m << " },\n";
    }
    m << "]\n";
}

}  // namespace

// A file counts as a show only when its last bytes form an SCRENDB record tagged TAG_ENDB. Any
// other file, including one shorter than that record, is taken whole as one script, flagged false.
bool ReadScripts(const std::string& path, std::vector<SCRIPTTEXT>* scripts, std::string* error)
{
    std::ifstream in(fs::u8path(path), std::ios::binary);
    if (!in) {
        *error = Message(PLACE{path}, Severity::Error, "cannot read: " + ErrnoText());
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    BYTEREADER view(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (text.size() < sizeof(SCRENDB) || view.Read<SCRENDB>(text.size() - sizeof(SCRENDB)).tag != TAG_ENDB) {
        scripts->push_back({path, text, false});
        return true;
    }
    // The file is loaded as a show. Each applet block becomes one script named "path[block i]" and
    // flagged true; blocks that cannot be fetched are passed over. A failed load returns false,
    // with the loader's problem text in *error.
    LOADEDSHOW show(path);
    if (!show.loaded()) {
        *error = show.Problem();
        return false;
    }
    for (int i = 0; i < show.count(); ++i) {
        BLOCK b;
        if (show.Get(i, &b) && b.tag == TAG_APPL) {
            PayloadView payload(b.payload);
            const char* text = reinterpret_cast<const char*>(payload.view().Span(0, payload.view().size()));
            scripts->push_back({path + "[block " + std::to_string(i) + "]",
                                text ? std::string(text, strnlen(text, payload.view().size())) : "", true});
        }
    }
    return true;
}

// The show's music: each track as stored (an MP3 byte for byte, a wave as a
// WAV file), and the [show] keys that play them again.
void Music(Extractor& x, const BLOCKSET* set, const MUSICLIST& music)
{
    std::ostringstream& m = x.manifest;
    m << "music = [";
    for (uint32_t i = 0; i < music.count; ++i) {
        const MUSCTRACK& t = music.tracks[i];
        std::vector<uint8_t> bytes(t.bytes);
        if (!ReadShowBytes(set, TrackAt(music, t), bytes.data(), t.bytes))
            throw ToolError(PLACE{}, "track " + std::to_string(i + 1) + " of the music could not be read");
        char stem[32];
        // The track number is zero-padded to two digits, so music/01 to music/99 sort in playing
        // order.
        std::snprintf(stem, sizeof stem, "music/%02u", i + 1);
        std::string name;
        if (t.kind == TAG_MP3) {
            name = std::string(stem) + ".mp3";
            x.Write(name, bytes.data(), bytes.size());
        } else {
            // A wave track is stored as a bare format record and samples, the same layout as a
            // sound payload, so it goes through the same WAV framing.
            name = x.Sound(BYTEREADER(bytes.data(), bytes.size()), TAG_WAVE, stem);
        }
        m << (i ? ", " : "") << TomlString(name);
    }
    // These keys land in the [show] table because Music runs straight after the HEAD keys, before
    // any [[block]].
    m << "]\nmusic_shuffle = " << Flag(music.flags & MUSC_SHUFFLE) << "\nmusic_volume = " << music.volume << "\n";
}

int RunExtract(const std::string& path, const std::string& dir, std::ostream& err)
{
    LOADEDSHOW show(path);
    if (!show.loaded()) {
        err << show.Problem() << "\n";
        return 1;
    }
    // Nothing of a payload is read before the player's own checks pass.
    for (int i = 0; i < show.count(); ++i) {
        BLOCK b;
        if (!show.Get(i, &b))
            continue;
        const std::string problem = STARTEDBLOCK(show.set(), b).Problem();
        if (!problem.empty()) {
            err << Message(PLACE{path}, Severity::Error,
                           "block " + std::to_string(b.number) + " (" + BlockTypeName(b.tag) + ") would not play: " +
                               problem + "; nothing was extracted")
                << "\n";
            return 1;
        }
    }
    try {
        Extractor x(fs::u8path(dir), err);
        std::ostringstream& m = x.manifest;
        m << "# Extracted from " << TomlString(fs::u8path(path).filename().u8string())
          << "; builds the same show again.\n\n";
        for (int i = 0; i < show.count(); ++i) {
            BLOCK loaded;
            if (!show.Get(i, &loaded))
                continue;
            // The block is taken from STARTEDBLOCK, so each writer sees its payload as the player
            // would hold it once started.
            const STARTEDBLOCK started(show.set(), loaded);
            const BLOCK& b = started.block();
            const std::string n = std::to_string(i);
            switch (b.tag) {
            case TAG_HEAD:
                m << "[show]\n";
                WriteKeys(m, ShowKeys(), &b.head);
                // The preview is written only when the header says there is one and a payload was
                // actually loaded for it.
                if (b.head.hasPreview && b.payload) {
                    PayloadView preview(b.payload);
                    m << "preview = { file = " << TomlString(x.Picture(preview.view(), "preview"))
                      << ", fit = \"keep\" }\n";
                }
                if (const MUSICLIST* music = show.set()->music)
                    Music(x, show.set(), *music);
                break;
            // A block with any other tag adds only the blank line below.
            case TAG_IMAG: Picture(x, show.set(), b, n); break;
            case TAG_TEXT: Text(x, b); break;
            case TAG_SOND: Sound(x, b, n); break;
            case TAG_APPL: Applet(x, b, n); break;
            case TAG_ANIM: Animation(x, b, n); break;
            }
            m << "\n";
        }
        // The manifest is saved last. An exception in an earlier block leaves the files written so
        // far, but no show.toml.
        const std::string text = m.str();
        x.Write("show.toml", text.data(), text.size());
    } catch (const std::exception& e) {
        err << e.what() << "\n";
        return 1;
    }
    return 0;
}
