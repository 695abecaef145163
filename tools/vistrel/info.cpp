/*
 * Reports what a show file holds, either as an aligned table or as JSON. It first maps the file's
 * block chain with InspectShow, then lets the player's loader fill a list box with the blocks it
 * takes. Each mapped block is paired with the next listed item of the same tag. Each paired block
 * is started as the player starts it, and its problem is recorded. When it has no problem, a few
 * facts are read from its header and payload. The exit code is 0 only when the loader took the
 * show and every paired block would play.
 */
#include "info.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "applet/sound.h"
#include "blocklist.h"
#include "codepage.h"
#include "imaging/dib.h"
#include "inspect.h"
#include "keys.h"
#include "platform/bytereader.h"
#include "platform/guards.h"
#include "show/blockstore.h"
#include "show/loader.h"
#include "show/objects.h"
#include "text.h"
#include "verdict.h"

namespace {

// A fixed field need not end in a NUL, so strnlen stops at the array's size. The text is converted
// from the show's code page.
template <size_t N>
std::string Field(const char (&text)[N])
{
    return Utf8FromShowText(std::string(text, strnlen(text, N)));
}

// One fact of a block: its name, its value in words, and whether that is a
// number (JSON writes numbers as numbers).
struct FACT {
    std::string name, value;
    bool number = false;
};
using FACTS = std::vector<FACT>;

FACT Number(const std::string& name, int64_t value) { return FACT{name, std::to_string(value), true}; }

// A header field by the manifest's row of that key, as the manifest writes
// it but for the quotes.
FACT Key(uint32_t tag, const char* key, const void* header, const char* name = nullptr)
{
    // The value comes from the manifest's own row for the key, so the report and the manifest
    // format it alike. A quoted value such as "\"Arial\"" loses its quotes and becomes Arial. An
    // unknown key gives an empty, non-numeric fact.
    const KEYTABLE table = BlockKeys(tag);
    for (size_t i = 0; i < table.count; ++i)
        if (std::strcmp(table.rows[i].key, key) == 0) {
            const MANIFESTKEY& row = table.rows[i];
            std::string value = KeyValueText(row, header);
            const bool quoted = !value.empty() && value.front() == '"';
            if (quoted)
                value = value.substr(1, value.size() - 2);
            return FACT{name ? name : key, value, row.kind == KEY_INTEGER || row.kind == KEY_SECONDS};
        }
    return FACT{key, "", false};
}

std::string PictureText(HGLOBAL dib)
{
    int w = 0, h = 0, bits = 0;
    // A payload that is not a readable bitmap shows as "none"; otherwise the text is width x
    // height x bits, such as 640x480x8.
    if (!GetBitmapDimensions(dib, &w, &h, &bits, nullptr))
        return "none";
    return std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(bits);
}

std::string PayloadText(const BLOCK& b)
{
    GlobalLockGuard<const char> p(b.payload);
    // The text stops at the first NUL or at the end of the block. A failed lock gives empty text.
    return p ? Utf8FromShowText(std::string(p.get(), strnlen(p.get(), GlobalSize(b.payload)))) : "";
}

FACTS Facts(const BLOCK& b)
{
    switch (b.tag) {
    case TAG_HEAD:
        return {{"title", Field(b.head.title)},
                {"background", HexColour(b.head.backgroundColour)},
                {"preview", b.head.hasPreview ? PictureText(b.payload) : "none"},
                {"shuffle", (b.head.flags & HEAD_SHUFFLE) ? "true" : "false"}};
    case TAG_IMAG:
        // The fill flag is tested before the fit flag, so a block with both set reads as fill.
        return {{"picture", PictureText(b.payload) + ((b.imag.flags & IMAG_JPEG) ? " jpeg" : "")},
                Key(TAG_IMAG, "effect_in", &b.imag, "in"),
                Key(TAG_IMAG, "effect_out", &b.imag, "out"),
                Key(TAG_IMAG, "transition", &b.imag),
                Key(TAG_IMAG, "speed", &b.imag),
                Key(TAG_IMAG, "hold", &b.imag),
                Key(TAG_IMAG, "display", &b.imag),
                Key(TAG_IMAG, "position", &b.imag),
                {"remap", (b.imag.flags & IMAG_REMAP) ? "yes" : "no"},
                {"fit", (b.imag.flags & IMAG_FILL) ? "fill" : (b.imag.flags & IMAG_FIT) ? "fit" : "keep"}};
    case TAG_TEXT:
        return {Key(TAG_TEXT, "mode", &b.text), Key(TAG_TEXT, "font", &b.text), Key(TAG_TEXT, "height", &b.text),
                Key(TAG_TEXT, "colour", &b.text), {"text", PayloadText(b)}};
    case TAG_SOND: {
        FACTS facts{{"kind", b.sond.kind == TAG_MIDI ? "midi" : "wave"}, {"hold", (b.sond.flags & SOND_HOLD) ? "yes" : "no"}};
        GlobalLockGuard<const uint8_t> data(b.payload);
        // The reader is bounded by the payload's size, and that size is zero when there is no
        // payload. A payload shorter than a SOUNDFORMAT leaves view.failed() set, and the format
        // fact is left out.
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
        // A failed read of the animation header leaves out the window, frame and loop facts.
        const ANIMPAYLOAD a = view.Read<ANIMPAYLOAD>(0);
        if (!view.failed()) {
            facts.push_back({"window", std::to_string(a.width) + "x" + std::to_string(a.height)});
            facts.push_back(Number("frames", a.frameCount));
            facts.push_back(Number("loops", a.loopCount));
        }
        return facts;
    }
    default:
        // Other tags have no facts.
        return {};
    }
}

// One line of the report for each block in the file's chain. `loaded` means a list item was paired
// with the block, and the later fields are filled only then.
struct ROW {
    BLOCKAT at;
    bool loaded = false;
    int16_t number = 0;
    uint64_t inflated = 0;
    std::string problem;   // why the player would not play it
    FACTS facts;
};

// This yields, for example, "block 3 (TYPE) at offset 1024", where TYPE is the name BlockName
// gives.
std::string Describe(const ROW& row)
{
    return "block " + std::to_string(row.number) + " (" + BlockName(row.at.tag) + ") at offset " +
           std::to_string(row.at.offset);
}

}  // namespace

int RunInfo(const std::string& path, bool json, std::ostream& out, std::ostream& err)
{
    ShowBytes file;
    std::string error;
    if (!ReadFile(path, &file, &error)) {
        err << "vistrel: " << error << "\n";
        return 1;
    }
    SHOWLAYOUT layout;
    // The result is whether the chain is whole; the layout is used even when it is not.
    const bool whole = InspectShow(file, &layout);

    HWND window = nullptr;
    // If the list cannot be made, the command fails before anything is printed.
    HWND list = CreateBlockList(&window);
    if (list == nullptr) {
        err << "vistrel: error: cannot make the block list the player's loader fills: " << BLOCKLIST_FAILURE << "\n";
        return 1;
    }
    BLOCKSET set{};
    // The loader runs only on a whole chain.
    const bool loaded = whole && LoadScrFile(list, &set, path.c_str());
    const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));

    // The loader lists the blocks it knows, in file order; each is then
    // judged by what the player checks when it starts it.
    std::vector<ROW> rows;
    // `item` is a cursor into the loader's list. A block whose tag has no header size, or whose
    // tag differs from the next item's, stays unpaired and does not move the cursor, so later
    // blocks can still pair.
    int item = 0;
    bool allPlay = loaded;
    for (const BLOCKAT& at : layout.blocks) {
        ROW row;
        row.at = at;
        BLOCK block;
        if (HeaderSizeForTag(at.tag) && item < count && GetBlock(list, item, &block) && block.tag == at.tag) {
            ++item;
            row.loaded = true;
            row.number = block.number;
            // What the block's start reads from the file, read as the
            // player reads it.
            const STARTEDBLOCK started(&set, block);
            // `inflated` is the payload's size once the block is started.
            row.inflated = started.block().payload ? GlobalSize(started.block().payload) : 0;
            row.problem = started.Problem();
            if (row.problem.empty())
                row.facts = Facts(started.block());
            allPlay = allPlay && row.problem.empty();
        }
        rows.push_back(row);
    }
    // A whole chain the loader still refuses: the first known block it did
    // not list holds a payload the player cannot use.
    std::string problem = layout.problem;
    // When the chain is whole but the loader refused it, the first known block left out of the
    // list is blamed. If there is no such block, a general message is used.
    if (whole && !loaded) {
        for (const ROW& row : rows)
            if (HeaderSizeForTag(row.at.tag) && !row.loaded) {
                problem = "block " + BlockName(row.at.tag) + " at offset " + std::to_string(row.at.offset) +
                          ": the player refuses its payload (damaged, or not what its type needs)";
                break;
            }
        if (problem.empty())
            problem = "the player refuses the show";
    }
    // Everything the report needs is already copied into the rows, so the loader's blocks and the
    // list can be released before printing.
    FreeBlocks(window, &set);
    DestroyBlockList(window);

    if (json) {
        out << "{\"file\": " << JsonString(path) << ", \"loads\": " << (loaded ? "true" : "false")
            << ", \"plays\": " << (allPlay ? "true" : "false");
        // The show's span is written only when InspectShow found a show.
        if (layout.showLength)
            out << ", \"showStart\": " << layout.showStart << ", \"showLength\": " << layout.showLength;
        if (!problem.empty())
            out << ", \"problem\": " << JsonString(problem);
        out << ", \"blocks\": [";
        for (size_t i = 0; i < rows.size(); ++i) {
            const ROW& r = rows[i];
            out << (i ? ", " : "") << "{\"type\": " << JsonString(BlockName(r.at.tag)) << ", \"offset\": " << r.at.offset
                << ", \"stored\": " << r.at.size << ", \"compressed\": "
                << ((r.at.flags & BLOCK_COMPRESSED) && r.at.tag != TAG_HEAD ? "true" : "false");
            if (r.loaded) {
                out << ", \"number\": " << r.number << ", \"inflated\": " << r.inflated
                    << ", \"plays\": " << (r.problem.empty() ? "true" : "false");
                if (!r.problem.empty())
                    out << ", \"problem\": " << JsonString(r.problem);
                for (const FACT& f : r.facts)
                    out << ", " << JsonString(f.name) << ": " << (f.number ? f.value : JsonString(f.value));
            }
            out << "}";
        }
        out << "]}\n";
    } else {
        out << path << ": ";
        if (layout.showLength)
            out << "show of " << layout.showLength << " bytes at offset " << layout.showStart << ", "
                << rows.size() << " blocks\n";
        else
            out << "no show\n";
        if (!rows.empty()) {
            char line[160];
            std::snprintf(line, sizeof line, "%-4s %-6s %-6s %10s %10s %10s  %s\n", "#", "type", "number", "offset",
                          "stored", "inflated", "details");
            out << line;
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            const ROW& r = rows[i];
            std::ostringstream details;
            if (r.loaded && !r.problem.empty())
                details << "would not play ";
            for (const FACT& f : r.facts)
                details << f.name << "="
                        << (f.name == "text" || f.name == "title" ? JsonString(f.value.substr(0, 40)) : f.value) << " ";
            char line[160];
            // The number column shows "-" for HEAD and for unpaired blocks.
            std::snprintf(line, sizeof line, "%-4zu %-6s %-6s %10llu %10u %10s  ", i, BlockName(r.at.tag).c_str(),
                          r.loaded && r.at.tag != TAG_HEAD ? std::to_string(r.number).c_str() : "-",
                          static_cast<unsigned long long>(r.at.offset), r.at.size,
                          r.loaded ? std::to_string(r.inflated).c_str() : "-");
            out << line << details.str() << "\n";
        }
        // Problems go to `err` after the whole table, one line per block that would not play, then
        // the show-wide problem.
        for (const ROW& r : rows)
            if (r.loaded && !r.problem.empty())
                err << path << ": error: " << Describe(r) << " would not play: " << r.problem << "\n";
        if (!problem.empty())
            err << path << ": error: " << problem << "\n";
    }
    // This returns 1 when the loader refused the show or any paired block would not play.
    return allPlay ? 0 : 1;
}
