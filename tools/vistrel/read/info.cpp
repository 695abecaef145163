/*
 * Judges a show file the way the player would and reports it. RunInfo reads the bytes and walks
 * the block chain with InspectShow into a REPORT's layout, then loads the file through LOADEDSHOW.
 * JudgeBlocks pairs each layout entry with the loader's listed block of the same tag, starts it
 * with STARTEDBLOCK to take its problem and, when there is none, its facts; a MUSC block instead
 * goes through MusicRow, which checks every track. The report is then written as one JSON line or
 * as a table with errors on `err`. The exit code is 0 only when the show loaded and no judged row
 * has a problem.
 */
#include "read/info.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "applet/sound.h"
#include "imaging/dib.h"
#include "plan/keys.h"
#include "platform/bytereader.h"
#include "platform/guards.h"
#include "read/inspect.h"
#include "read/loaded.h"
#include "read/verdict.h"
#include "show/blockstore.h"
#include "show/loader.h"
#include "show/mp3.h"
#include "show/music.h"
#include "show/objects.h"
#include "show/payload.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/text.h"

namespace {

// Reads a fixed-size char field that may have no terminating zero: strnlen stops at N, so a title
// that fills all N bytes is taken whole without reading past the array.
template <size_t N>
std::string Field(const char (&text)[N], bool utf8 = false)
{
    return Utf8FromStoredText(std::string(text, strnlen(text, N)), utf8);
}

// One fact of a block: its name, its value in words, and whether that is a
// number (JSON writes numbers as numbers).
struct FACT {
    std::string name, value;
    bool number = false;
};
using FACTS = std::vector<FACT>;

// Marks the value as a number so WriteJson writes it bare: Number("frames", 12) gives the value
// "12" with number true.
FACT Number(const std::string& name, int64_t value) { return FACT{name, std::to_string(value), true}; }

// A header field by the manifest's row of that key, as the manifest writes
// it but for the quotes.
FACT Key(uint32_t tag, const char* key, const void* header, const char* name = nullptr)
{
    // A HEAD block is looked up in the show's key table; any other tag uses the table for that
    // block type.
    const KEYTABLE table = tag == TAG_HEAD ? ShowKeys() : BlockKeys(tag);
    for (size_t i = 0; i < table.count; ++i)
        if (std::strcmp(table.rows[i].key, key) == 0) {
            const MANIFESTKEY& row = table.rows[i];
            std::string value = KeyValueText(row, header);
            // When the manifest text starts with a quote, its first and last characters are
            // dropped, so "\"Arial\"" becomes Arial. Whether JSON writes the fact as a number
            // comes from the row's kind, not from the text.
            const bool quoted = !value.empty() && value.front() == '"';
            if (quoted)
                value = value.substr(1, value.size() - 2);
            return FACT{name ? name : key, value, row.kind == KEY_INTEGER || row.kind == KEY_SECONDS};
        }
    // A key that is not in the table gives an empty, non-number fact under the key itself; the
    // `name` override is not used here.
    return FACT{key, "", false};
}

// For example "640x480x24"; "none" when GetBitmapDimensions cannot read the handle.
std::string PictureText(HGLOBAL dib)
{
    int w = 0, h = 0, bits = 0;
    if (!GetBitmapDimensions(dib, &w, &h, &bits, nullptr))
        return "none";
    return std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(bits);
}

// A text the block holds (its payload, its caption), as UTF-8.
std::string HeldText(HGLOBAL text, bool utf8 = false)
{
    // GlobalSize bounds strnlen, so a text with no zero byte stops at the end of its memory block.
    // A null handle, or one that cannot be locked, gives "".
    GlobalLockGuard<const char> p(text);
    return p ? Utf8FromStoredText(std::string(p.get(), strnlen(p.get(), GlobalSize(text))), utf8) : "";
}

std::string PayloadText(const BLOCK& b)
{
    // Only a TEXT block's own UTF-8 flag is consulted; a payload of any other tag is converted as
    // code-page text.
    return HeldText(b.payload, b.tag == TAG_TEXT && (b.text.flags & TEXT_UTF8));
}

// The facts shown for each type; tags not listed here give none. JudgeBlocks calls this only for
// blocks whose start found no problem, since several cases read the payload.
FACTS Facts(const BLOCK& b)
{
    switch (b.tag) {
    case TAG_HEAD:
        return {{"title", Field(b.head.title, (b.head.flags & HEAD_UTF8) != 0)},
                {"background", HexColour(b.head.backgroundColour)},
                {"preview", b.head.hasPreview ? PictureText(b.payload) : "none"},
                {"shuffle", (b.head.flags & HEAD_SHUFFLE) ? "true" : "false"},
                Key(TAG_HEAD, "monitors", &b.head)};
    case TAG_IMAG: {
        // The picture fact gains " jpeg" when the JPEG flag is set, e.g. "640x480x24 jpeg". For
        // "fit", the FILL flag wins over FIT when both are set, and neither flag gives "keep".
        FACTS facts{{"picture", PictureText(b.payload) + ((b.imag.flags & IMAG_JPEG) ? " jpeg" : "")},
                Key(TAG_IMAG, "effect_in", &b.imag, "in"),
                Key(TAG_IMAG, "effect_out", &b.imag, "out"),
                Key(TAG_IMAG, "transition", &b.imag),
                Key(TAG_IMAG, "speed", &b.imag),
                Key(TAG_IMAG, "hold", &b.imag),
                Key(TAG_IMAG, "display", &b.imag),
                Key(TAG_IMAG, "position", &b.imag),
                {"remap", (b.imag.flags & IMAG_REMAP) ? "yes" : "no"},
                {"fit", (b.imag.flags & IMAG_FILL) ? "fill" : (b.imag.flags & IMAG_FIT) ? "fit" : "keep"},
                Key(TAG_IMAG, "motion", &b.imag)};
        // The caption fact appears only when the block holds a caption handle.
        if (b.caption)
            facts.push_back({"caption", HeldText(b.caption, (b.imag.flags & IMAG_CAPTION_UTF8) != 0)});
        return facts;
    }
    case TAG_TEXT:
        return {Key(TAG_TEXT, "mode", &b.text), Key(TAG_TEXT, "font", &b.text), Key(TAG_TEXT, "height", &b.text),
                Key(TAG_TEXT, "colour", &b.text), {"text", PayloadText(b)}};
    case TAG_SOND: {
        FACTS facts{{"kind", b.sond.kind == TAG_MIDI ? "midi" : "wave"}, {"hold", (b.sond.flags & SOND_HOLD) ? "yes" : "no"}};
        GlobalLockGuard<const uint8_t> data(b.payload);
        // A missing payload gives a view of size 0, so the Read below fails. The format fact is
        // added only for a wave sound whose payload is long enough to hold a SOUNDFORMAT at its
        // start.
        BYTEREADER view(data.get(), b.payload ? GlobalSize(b.payload) : 0);
        const SOUNDFORMAT f = view.Read<SOUNDFORMAT>(0);
        if (b.sond.kind != TAG_MIDI && !view.failed())
            facts.push_back({"format", std::to_string(f.samplesPerSecond) + " Hz, " + std::to_string(f.channels) +
                                           " channels, " + std::to_string(f.bitsPerSample) + " bits"});
        return facts;
    }
    case TAG_APPL:
        return {Number("pictures", b.pictureCount), Number("sounds", b.soundCount), Key(TAG_APPL, "stack", &b.appl)};
    case TAG_ANIM: {
        FACTS facts{Key(TAG_ANIM, "position", &b.anim), Key(TAG_ANIM, "ends_with", &b.anim, "ends")};
        GlobalLockGuard<const uint8_t> data(b.payload);
        BYTEREADER view(data.get(), b.payload ? GlobalSize(b.payload) : 0);
        const ANIMPAYLOAD a = view.Read<ANIMPAYLOAD>(0);
        // Window, frames and loops are reported only when the payload holds a whole ANIMPAYLOAD at
        // offset 0.
        if (!view.failed()) {
            facts.push_back({"window", std::to_string(a.width) + "x" + std::to_string(a.height)});
            facts.push_back(Number("frames", a.frameCount));
            facts.push_back(Number("loops", a.loopCount));
        }
        return facts;
    }
    default:
        return {};
    }
}

// One row per block of the layout. `loaded` means the loader's list held a matching block; facts
// are filled only when `problem` is empty.
struct ROW {
    BLOCKAT at;
    bool loaded = false;
    // -1 marks the MUSC row, for which JSON and the table show no number.
    int16_t number = 0;
    // Bytes in the payload memory after the block's start read it; 0 when it holds no payload.
    uint64_t inflated = 0;
    std::string problem;   // why the player would not play it
    FACTS facts;
};

// For example "block 3 (IMAG) at offset 1024".
std::string Describe(const ROW& row)
{
    return "block " + std::to_string(row.number) + " (" + BlockName(row.at.tag) + ") at offset " +
           std::to_string(row.at.offset);
}

}  // namespace

namespace {

// What info says of a show: where it lies, its blocks as the chain has
// them, each judged as the player judges it when it starts it, and what
// keeps the show from playing.
struct REPORT {
    // The layout is InspectShow's walk; `rows` follows it entry for entry.
    SHOWLAYOUT layout;
    std::vector<ROW> rows;
    bool loaded = false;
    // Starts equal to `loaded` and falls to false at the first row with a problem.
    bool allPlay = false;
    std::string problem;
};

// The loader lists the blocks it knows, in file order; each is then judged
// by what the player checks when it starts it.
// A track in words: its kind, length, format and bytes.
std::string TrackText(const MUSCTRACK& t)
{
    // Rounds to the nearest second: 61499 ms gives 61 and "1:01", while 61500 ms gives 62 and
    // "1:02".
    const uint32_t seconds = (t.durationMs + 500) / 1000;
    // snprintf cuts the line at 119 characters rather than overrunning.
    char text[120];
    std::snprintf(text, sizeof text, "%s %u:%02u %u Hz %u ch %u bytes", t.kind == TAG_MP3 ? "mp3" : "wave",
                  seconds / 60, seconds % 60, t.sampleRate, t.channels, t.bytes);
    return text;
}

// Why a track would not play, as the player walks it; empty when it plays.
std::string TrackProblem(const BLOCKSET* set, const MUSICLIST& list, const MUSCTRACK& t)
{
    // The track's bytes are read in full, from TrackAt's place in the show, before either check.
    std::vector<uint8_t> bytes(t.bytes);
    if (!ReadShowBytes(set, TrackAt(list, t), bytes.data(), t.bytes))
        return "cannot be read";
    // A wave track must start with a SOUNDFORMAT that describes PCM of one or two channels at 8 or
    // 16 bits.
    if (t.kind == TAG_WAVE) {
        SOUNDFORMAT f{};
        if (t.bytes < sizeof f)
            return "holds no sound";
        std::memcpy(&f, bytes.data(), sizeof f);
        return f.formatTag == WAVE_FORMAT_PCM_TAG && f.channels >= 1 && f.channels <= 2 &&
                       (f.bitsPerSample == 8 || f.bitsPerSample == 16)
                   ? ""
                   : "is not PCM of one or two channels of 8 or 16 bits";
    }
    // Any other kind is scanned as MP3. No frames, or any lost or skipped bytes, counts as a
    // problem.
    const MP3SCAN scan = ScanMp3(BYTEREADER(bytes.data(), bytes.size()));
    if (scan.frames == 0)
        return "holds no MP3 frames";
    if (scan.lost || scan.skipped)
        return "is damaged: " + std::to_string(scan.skipped) + " bytes are not whole frames";
    return "";
}

// The MUSC block: the playlist the player plays, or why it plays none.
ROW MusicRow(const LOADEDSHOW& show, const BLOCKAT& at)
{
    ROW row;
    row.at = at;
    row.loaded = true;
    // The number stays -1 because a playlist row has no block number to show.
    row.number = -1;
    const MUSICLIST* list = show.set()->music;
    // The set holds one playlist, and it is matched to this block by offset. A MUSC block at
    // another offset is a second playlist; no list at all means the player could not read this
    // one.
    if (list == nullptr || list->blockAt != at.offset) {
        row.problem = list ? "a second playlist, which the player passes over"
                           : "a playlist the player cannot read: the show plays without music";
        return row;
    }
    row.facts = {Number("tracks", list->count), {"shuffle", (list->flags & MUSC_SHUFFLE) ? "true" : "false"},
                 Number("volume", list->volume)};
    // Every track gets a fact, but only the first failing track's problem is kept: with tracks 2
    // and 4 failing, the row names track 2.
    for (uint32_t i = 0; i < list->count; ++i) {
        const std::string problem = TrackProblem(show.set(), *list, list->tracks[i]);
        row.facts.push_back({"track " + std::to_string(i + 1), TrackText(list->tracks[i])});
        if (!problem.empty() && row.problem.empty())
            row.problem = "track " + std::to_string(i + 1) + " " + problem + ", which the player passes over";
    }
    return row;
}

// Walks the layout and the loader's list side by side. `item` advances only when the listed block
// at `item` has the tag of the layout entry and that tag has a known header size. Unknown blocks,
// which the loader does not list, therefore stay unloaded without using up a listed block. For
// example, a layout HEAD, XXXX, IMAG against a list HEAD, IMAG leaves the XXXX row unloaded and
// pairs IMAG with item 1.
void JudgeBlocks(const LOADEDSHOW& show, REPORT* report)
{
    int item = 0;
    // When the show did not load, allPlay stays false whatever the rows say.
    report->allPlay = report->loaded;
    for (const BLOCKAT& at : report->layout.blocks) {
        ROW row;
        row.at = at;
        // Playlists are judged only for a loaded show; otherwise a MUSC entry takes the general
        // path below.
        if (at.tag == TAG_MUSC && report->loaded) {
            row = MusicRow(show, at);
            report->allPlay = report->allPlay && row.problem.empty();
            report->rows.push_back(row);
            continue;
        }
        BLOCK block;
        if (HeaderSizeForTag(at.tag) && item < show.count() && show.Get(item, &block) && block.tag == at.tag) {
            ++item;
            row.loaded = true;
            row.number = block.number;
            // What the block's start reads from the file, read as the
            // player reads it.
            const STARTEDBLOCK started(show.set(), block);
            row.inflated = started.block().payload ? GlobalSize(started.block().payload) : 0;
            row.problem = started.Problem();
            // Facts are gathered only for blocks that would play, because Facts reads the started
            // payload.
            if (row.problem.empty())
                row.facts = Facts(started.block());
            report->allPlay = report->allPlay && row.problem.empty();
        }
        report->rows.push_back(row);
    }
}

// A whole chain the loader still refuses: the first known block it did not
// list holds a payload the player cannot use.
std::string RefusalOf(const REPORT& report)
{
    // Names the first row whose tag has a known header size but which the loader did not list.
    // When every known block was listed, the message stays general.
    for (const ROW& row : report.rows)
        if (HeaderSizeForTag(row.at.tag) && !row.loaded)
            return "block " + BlockName(row.at.tag) + " at offset " + std::to_string(row.at.offset) +
                   ": the player refuses its payload (damaged, or not what its type needs)";
    return "the player refuses the show";
}

// Writes the whole report as one JSON object on one line. showStart and showLength appear only
// when a show length was found. Per block, number, inflated, plays, problem and facts appear only
// for loaded rows.
void WriteJson(const std::string& path, const REPORT& report, std::ostream& out)
{
    out << "{\"file\": " << JsonString(path) << ", \"loads\": " << (report.loaded ? "true" : "false")
        << ", \"plays\": " << (report.allPlay ? "true" : "false");
    if (report.layout.showLength)
        out << ", \"showStart\": " << report.layout.showStart << ", \"showLength\": " << report.layout.showLength;
    if (!report.problem.empty())
        out << ", \"problem\": " << JsonString(report.problem);
    out << ", \"blocks\": [";
    for (size_t i = 0; i < report.rows.size(); ++i) {
        const ROW& r = report.rows[i];
        // A HEAD block is always written as not compressed, whatever its flag says.
        out << (i ? ", " : "") << "{\"type\": " << JsonString(BlockName(r.at.tag)) << ", \"offset\": " << r.at.offset
            << ", \"stored\": " << r.at.size << ", \"compressed\": "
            << ((r.at.flags & BLOCK_COMPRESSED) && r.at.tag != TAG_HEAD ? "true" : "false");
        if (r.loaded) {
            if (r.number >= 0)
                out << ", \"number\": " << r.number;
            out << ", \"inflated\": " << r.inflated
                << ", \"plays\": " << (r.problem.empty() ? "true" : "false");
            if (!r.problem.empty())
                out << ", \"problem\": " << JsonString(r.problem);
            // Facts marked as numbers are written bare; all others are written as JSON strings.
            for (const FACT& f : r.facts)
                out << ", " << JsonString(f.name) << ": " << (f.number ? f.value : JsonString(f.value));
        }
        out << "}";
    }
    out << "]}\n";
}

void WriteTable(const std::string& path, const REPORT& report, std::ostream& out, std::ostream& err)
{
    out << path << ": ";
    if (report.layout.showLength)
        out << "show of " << report.layout.showLength << " bytes at offset " << report.layout.showStart << ", "
            << report.rows.size() << " blocks\n";
    else
        out << "no show\n";
    // The column header is printed only when there is at least one row.
    if (!report.rows.empty()) {
        char line[160];
        std::snprintf(line, sizeof line, "%-4s %-6s %-6s %10s %10s %10s  %s\n", "#", "type", "number", "offset",
                      "stored", "inflated", "details");
        out << line;
    }
    for (size_t i = 0; i < report.rows.size(); ++i) {
        const ROW& r = report.rows[i];
        std::ostringstream details;
        if (r.loaded && !r.problem.empty())
            details << "would not play ";
        // Text and title facts are cut with Utf8Cut at 40 and quoted as JSON strings, so the row
        // stays short and on one line.
        for (const FACT& f : r.facts)
            details << f.name << "="
                    << (f.name == "text" || f.name == "title" ? JsonString(f.value.substr(0, Utf8Cut(f.value, 40)))
                                                              : f.value)
                    << " ";
        char line[160];
        // The number column shows a value only for loaded non-HEAD rows with a number of 0 or
        // more, and "-" otherwise. The c_str() temporaries last until the end of the full
        // expression, so snprintf reads them while they exist.
        std::snprintf(line, sizeof line, "%-4zu %-6s %-6s %10llu %10u %10s  ", i, BlockName(r.at.tag).c_str(),
                      r.loaded && r.at.tag != TAG_HEAD && r.number >= 0 ? std::to_string(r.number).c_str() : "-",
                      static_cast<unsigned long long>(r.at.offset), r.at.size,
                      r.loaded ? std::to_string(r.inflated).c_str() : "-");
        out << line << details.str() << "\n";
    }
    // Errors follow the table on `err`: first one per loaded row that would not play, then the
    // show's own problem.
    for (const ROW& r : report.rows)
        if (r.loaded && !r.problem.empty())
            err << Message(PLACE{path}, Severity::Error, Describe(r) + " would not play: " + r.problem) << "\n";
    if (!report.problem.empty())
        err << Message(PLACE{path}, Severity::Error, report.problem) << "\n";
}

}  // namespace

int RunInfo(const std::string& path, bool json, std::ostream& out, std::ostream& err)
{
    ShowBytes file;
    std::string error;
    if (!ReadFile(path, &file, &error)) {
        err << error << "\n";
        return 1;
    }
    REPORT report;
    // `whole` is true only when the chain was walked to its end. A show counts as loaded only if
    // the walk is whole and the player's loader also took it.
    const bool whole = InspectShow(file, &report.layout);
    {
        LOADEDSHOW show(path);
        // Without a block list there is no report: only the message is written and 1 is returned.
        if (!show.listed()) {
            err << show.Problem() << "\n";
            return 1;
        }
        report.loaded = whole && show.loaded();
        JudgeBlocks(show, &report);
    }
    // The walk's problem comes first. A chain that walked whole but was still refused by the
    // loader gets RefusalOf's sentence instead.
    report.problem = report.layout.problem;
    if (whole && !report.loaded)
        report.problem = RefusalOf(report);
    if (json)
        WriteJson(path, report, out);
    else
        WriteTable(path, report, out, err);
    return report.allPlay ? 0 : 1;
}
