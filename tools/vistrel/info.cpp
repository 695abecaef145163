#include "info.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "applet/objects.h"
#include "applet/sound.h"
#include "imaging/dib.h"
#include "inspect.h"
#include "text.h"
#include "platform/guards.h"
#include "platform/kernel_native.h"
#include "show/blockstore.h"
#include "show/loader.h"

namespace {



template <size_t N>
std::string Field(const char (&text)[N])
{
    return std::string(text, strnlen(text, N));
}

std::string Effect(int32_t n) { return IsEffectNumber(n) ? EFFECT_NAMES[n] : std::to_string(n); }

std::string Position(int32_t p)
{
    switch (p) {
    case POSITION_TOP_LEFT: return "top-left";
    case POSITION_TOP_RIGHT: return "top-right";
    case POSITION_BOTTOM_LEFT: return "bottom-left";
    case POSITION_BOTTOM_RIGHT: return "bottom-right";
    default: return "centre";
    }
}

// One block's facts as name and value pairs, in a stable order.
using FACTS = std::vector<std::pair<std::string, std::string>>;

std::string PictureText(HGLOBAL dib)
{
    int w = 0, h = 0, bits = 0;
    if (!GetBitmapDimensions(dib, &w, &h, &bits, nullptr))
        return "none";
    return std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(bits);
}

FACTS Facts(const BLOCK& b)
{
    switch (b.tag) {
    case TAG_HEAD:
        return {{"title", Field(b.head.title)},
                {"background", HexColour(b.head.backgroundColour)},
                {"preview", b.head.hasPreview ? PictureText(b.payload) : "none"}};
    case TAG_IMAG:
        return {{"picture", PictureText(b.payload)},
                {"in", Effect(b.imag.effectIn)},
                {"out", Effect(b.imag.effectOut)},
                {"speed", std::to_string(b.imag.speed)},
                {"hold", std::to_string(b.imag.holdTime)},
                {"display", std::to_string(b.imag.displayTime)},
                {"position", Position(b.imag.position)},
                {"remap", (b.imag.flags & IMAG_REMAP) ? "yes" : "no"}};
    case TAG_TEXT: {
        std::string text;
        if (GlobalLockGuard<const char> p{b.payload})
            text.assign(p.get(), strnlen(p.get(), GlobalSize(b.payload)));
        return {{"mode", std::to_string(b.text.mode)},
                {"font", Field(b.text.faceName)},
                {"height", std::to_string(b.text.fontHeight)},
                {"colour", HexColour(b.text.textColour)},
                {"text", text}};
    }
    case TAG_SOND: {
        FACTS facts{{"kind", b.sond.kind == TAG_MIDI ? "midi" : "wave"}, {"hold", (b.sond.flags & SOND_HOLD) ? "yes" : "no"}};
        if (b.sond.kind != TAG_MIDI && GlobalSize(b.payload) >= sizeof(SOUNDFORMAT)) {
            SOUNDFORMAT f;
            std::memcpy(&f, GlobalLockGuard<uint8_t>(b.payload).get(), sizeof f);
            facts.push_back({"format", std::to_string(f.samplesPerSecond) + " Hz, " + std::to_string(f.channels) +
                                           " channels, " + std::to_string(f.bitsPerSample) + " bits"});
        }
        return facts;
    }
    case TAG_APPL:
        return {{"pictures", std::to_string(b.pictureCount)},
                {"sounds", std::to_string(b.soundCount)},
                {"stack", std::to_string(b.appl.stackSize)}};
    case TAG_ANIM: {
        FACTS facts{{"position", Position(b.anim.position)},
                    {"ends", (b.anim.flags & ANIM_ENDS_WITH_SLIDE)  ? "with the slide"
                             : (b.anim.flags & ANIM_ENDS_WITH_SHOW) ? "with the show"
                                                                    : "never"}};
        if (GlobalSize(b.payload) >= sizeof(ANIMPAYLOAD)) {
            ANIMPAYLOAD a;
            std::memcpy(&a, GlobalLockGuard<uint8_t>(b.payload).get(), sizeof a);
            facts.push_back({"window", std::to_string(a.width) + "x" + std::to_string(a.height)});
            facts.push_back({"frames", std::to_string(a.frameCount)});
            facts.push_back({"loops", std::to_string(a.loopCount)});
        }
        return facts;
    }
    default:
        return {};
    }
}

struct ROW {
    BLOCKAT at;
    bool loaded = false;
    int16_t number = 0;
    uint64_t inflated = 0;
    FACTS facts;
};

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
    const bool whole = InspectShow(file, &layout);

    HWND window = NativeCreateWindow(nullptr, 0);
    HWND list = NativeCreateWindow(window, BLOCKLIST_ID);
    BLOCKSET set{};
    const bool loaded = whole && LoadScrFile(list, &set, path.c_str());
    const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));

    // The loader lists the blocks it knows, in file order.
    std::vector<ROW> rows;
    int item = 0;
    for (const BLOCKAT& at : layout.blocks) {
        ROW row;
        row.at = at;
        BLOCK block;
        if (HeaderSizeForTag(at.tag) && item < count && GetBlock(list, item, &block) && block.tag == at.tag) {
            ++item;
            row.loaded = true;
            row.number = block.number;
            row.inflated = block.payload ? GlobalSize(block.payload) : 0;
            row.facts = Facts(block);
        }
        rows.push_back(row);
    }
    // A whole chain the loader still refuses: the first known block it did
    // not list holds a payload the player cannot use.
    std::string problem = layout.problem;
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
    FreeBlocks(window, &set);
    NativeDestroyWindow(window);

    if (json) {
        out << "{\"file\": " << JsonString(path) << ", \"plays\": " << (loaded ? "true" : "false");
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
                out << ", \"number\": " << r.number << ", \"inflated\": " << r.inflated;
                for (const auto& [name, value] : r.facts)
                    out << ", " << JsonString(name) << ": " << JsonString(value);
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
            for (const auto& [name, value] : r.facts)
                details << name << "=" << (name == "text" || name == "title" ? JsonString(value.substr(0, 40)) : value) << " ";
            char line[160];
            std::snprintf(line, sizeof line, "%-4zu %-6s %-6s %10llu %10u %10s  ", i, BlockName(r.at.tag).c_str(),
                          r.loaded && r.at.tag != TAG_HEAD ? std::to_string(r.number).c_str() : "-",
                          static_cast<unsigned long long>(r.at.offset), r.at.size,
                          r.loaded ? std::to_string(r.inflated).c_str() : "-");
            out << line << details.str() << "\n";
        }
        if (!problem.empty())
            err << path << ": error: " << problem << "\n";
    }
    return loaded ? 0 : 1;
}
