/*
 * Describes each manifest key that maps to a header field as one constant row: its name, its kind,
 * the field's offset, and its range, flag bit or table of names. BlockKeys, ShowKeys, FrameKeys
 * and ObjectKeys hand out these rows as tables. KeyValueText reads a field from a raw header with
 * memcpy at the row's offset and formats it as manifest text, and WriteKeys and InlineKeys walk a
 * table with it, skipping KEY_SPECIAL rows. Flag, flag-set and seconds rows all read the flags
 * word at FLAGS_AT, so every header passed in must keep its flags there. BlockTypeName and
 * BlockTypeOf translate in both directions through a single list.
 */
#include "keys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "codepage.h"
#include "platform/limits.h"
#include "text.h"

namespace {

// These are int64 copies of the int32 limits, so a row's 64-bit high can be compared with I32_MAX;
// KeyValueText treats a row whose high is above it as an unsigned field.
constexpr int64_t I32_MIN = INT32_MIN, I32_MAX = INT32_MAX;

// KeyName returns the first row that has a value, so 0 is written as "centre"; "center" is a
// second name for the same 0.
constexpr KEYNAME POSITIONS[] = {
    {"centre", 0},
    {"top-left", POSITION_TOP_LEFT},
    {"top-right", POSITION_TOP_RIGHT},
    {"bottom-left", POSITION_BOTTOM_LEFT},
    {"bottom-right", POSITION_BOTTOM_RIGHT},
    {"center", 0},
};
// Each name is paired with its own index into EFFECT_NAMES, and the named range is 0 to MAXEFFECT
// - 1.
constexpr KEYNAME EFFECTS[] = {
    {EFFECT_NAMES[0], 0}, {EFFECT_NAMES[1], 1}, {EFFECT_NAMES[2], 2},  {EFFECT_NAMES[3], 3},
    {EFFECT_NAMES[4], 4}, {EFFECT_NAMES[5], 5}, {EFFECT_NAMES[6], 6},  {EFFECT_NAMES[7], 7},
    {EFFECT_NAMES[8], 8}, {EFFECT_NAMES[9], 9}, {EFFECT_NAMES[10], 10}, {EFFECT_NAMES[11], 11},
};
constexpr KEYNAME MODES[] = {
    {"line", TEXT_LINE}, {"line-across", TEXT_LINE_ACROSS}, {"scroll", TEXT_SCROLL},
    {"scroll-across", TEXT_SCROLL_ACROSS}, {"box", TEXT_BOX}, {"column", TEXT_COLUMN},
};
// As with positions, "centre" comes before "center", so ALIGN_CENTRE is written with the first
// spelling.
constexpr KEYNAME ALIGNMENTS[] = {
    {"left", ALIGN_LEFT}, {"centre", ALIGN_CENTRE}, {"right", ALIGN_RIGHT}, {"center", ALIGN_CENTRE},
};
// A flag-set row masks the flags word with both ending bits and looks the result up here, so
// "both" is the OR of the two bits and "never" is neither.
constexpr KEYNAME ENDINGS[] = {
    {"never", 0},
    {"slide", static_cast<int32_t>(ANIM_ENDS_WITH_SLIDE)},
    {"show", static_cast<int32_t>(ANIM_ENDS_WITH_SHOW)},
    {"both", static_cast<int32_t>(ANIM_ENDS_WITH_SLIDE | ANIM_ENDS_WITH_SHOW)},
};

// The count of names is taken from the array's size N, so it cannot disagree with the array.
template <size_t N>
constexpr MANIFESTKEY Named(const char* key, const char* noun, size_t offset, int64_t low, int64_t high,
                            const KEYNAME (&names)[N])
{
    // The fields are filled in declaration order: key, kind, offset, size, low, high, bit, names,
    // nameCount, noun.
    return MANIFESTKEY{key, KEY_NAMED, offset, 0, low, high, 0, names, N, noun};
}
constexpr MANIFESTKEY Integer(const char* key, size_t offset, int64_t low, int64_t high)
{
    return MANIFESTKEY{key, KEY_INTEGER, offset, 0, low, high, 0, nullptr, 0, nullptr};
}
// The offset stays 0 because a flag is always read from the flags word at FLAGS_AT, not from an
// offset of its own.
constexpr MANIFESTKEY Flag(const char* key, uint32_t bit)
{
    return MANIFESTKEY{key, KEY_FLAG, 0, 0, 0, 0, bit, nullptr, 0, nullptr};
}
constexpr MANIFESTKEY Colour(const char* key, size_t offset)
{
    return MANIFESTKEY{key, KEY_COLOUR, offset, 0, 0, 0, 0, nullptr, 0, nullptr};
}
// The second field's offset goes into the size slot, which is where KeyValueText reads it for
// KEY_PAIR.
constexpr MANIFESTKEY Pair(const char* key, size_t first, size_t second, int64_t low, int64_t high)
{
    return MANIFESTKEY{key, KEY_PAIR, first, second, low, high, 0, nullptr, 0, nullptr};
}
constexpr MANIFESTKEY Text(const char* key, size_t offset, size_t size)
{
    return MANIFESTKEY{key, KEY_TEXT, offset, size, 0, 0, 0, nullptr, 0, nullptr};
}
// The low bound is 0 and highMs is in milliseconds; bit is the flag that must be set before
// KeyValueText reads the field at all.
constexpr MANIFESTKEY Seconds(const char* key, size_t offset, uint32_t bit, int64_t highMs)
{
    return MANIFESTKEY{key, KEY_SECONDS, offset, 0, 0, highMs, bit, nullptr, 0, nullptr};
}
constexpr MANIFESTKEY Special(const char* key)
{
    return MANIFESTKEY{key, KEY_SPECIAL, 0, 0, 0, 0, 0, nullptr, 0, nullptr};
}

// The flags word of every header, and of a frame record, is at offset 8.
constexpr size_t FLAGS_AT = offsetof(SCRBLOCKHEADER, flags);
// Frame rows are read through the same FLAGS_AT as block headers, so an ANIMFRAME must keep its
// flags at that offset too.
static_assert(offsetof(ANIMFRAME, frameFlags) == FLAGS_AT);

// The Special rows are listed but produce no output, because WriteKeys and InlineKeys skip them.
const MANIFESTKEY showKeys[] = {
    Text("title", offsetof(SCRHEAD, title), sizeof SCRHEAD::title),
    Text("notice", offsetof(SCRHEAD, notice), sizeof SCRHEAD::notice),
    Text("owner", offsetof(SCRHEAD, ownerName), sizeof SCRHEAD::ownerName),
    Text("organisation", offsetof(SCRHEAD, organisation), sizeof SCRHEAD::organisation),
    Colour("background", offsetof(SCRHEAD, backgroundColour)),
    Integer("created", offsetof(SCRHEAD, created), I32_MIN, I32_MAX),
    Pair("screen_size", offsetof(SCRHEAD, screenWidth), offsetof(SCRHEAD, screenHeight), 0, I32_MAX),
    Flag("shuffle", HEAD_SHUFFLE),
    Special("transition"),
    Special("preview"),
    Special("screen"),
    Special("fit"),
    Special("bits"),
    Special("encoding"),
    Special("quality"),
    Special("compression"),
};

// The position range is the whole int32 range, so a value that no name matches is still accepted
// and is written as a bare number.
const MANIFESTKEY pictureKeys[] = {
    Special("type"),
    Special("file"),
    Special("fit"),
    Special("screen"),
    Special("bits"),
    Special("encoding"),
    Special("quality"),
    Special("compress"),
    Seconds("transition", offsetof(SCRIMAG, transitionMs), IMAG_TIMED, MAX_TRANSITION_MS),
    Named("effect_in", "effect", offsetof(SCRIMAG, effectIn), 0, MAXEFFECT - 1, EFFECTS),
    Named("effect_out", "effect", offsetof(SCRIMAG, effectOut), 0, MAXEFFECT - 1, EFFECTS),
    Integer("speed", offsetof(SCRIMAG, speed), 0, 80),
    Integer("hold", offsetof(SCRIMAG, holdTime), 0, I32_MAX),
    Integer("display", offsetof(SCRIMAG, displayTime), 0, I32_MAX),
    Named("position", "position", offsetof(SCRIMAG, position), I32_MIN, I32_MAX, POSITIONS),
    Integer("x", offsetof(SCRIMAG, x), I32_MIN, I32_MAX),
    Integer("y", offsetof(SCRIMAG, y), I32_MIN, I32_MAX),
    Flag("remap", IMAG_REMAP),
};

// The mode and align ranges run from the first to the last constant of each list, matching the
// values in MODES and ALIGNMENTS.
const MANIFESTKEY textKeys[] = {
    Special("type"),
    Special("text"),
    Text("font", offsetof(SCRTEXT, faceName), sizeof SCRTEXT::faceName),
    Integer("height", offsetof(SCRTEXT, fontHeight), -4096, 4096),
    Colour("colour", offsetof(SCRTEXT, textColour)),
    Colour("background", offsetof(SCRTEXT, backColour)),
    Integer("speed", offsetof(SCRTEXT, speed), 0, 80),
    Seconds("transition", offsetof(SCRTEXT, transitionMs), TEXT_TIMED, MAX_TRANSITION_MS),
    Integer("display", offsetof(SCRTEXT, displayTime), 0, I32_MAX),
    Named("position", "position", offsetof(SCRTEXT, position), I32_MIN, I32_MAX, POSITIONS),
    Integer("x", offsetof(SCRTEXT, x), I32_MIN, I32_MAX),
    Integer("y", offsetof(SCRTEXT, y), I32_MIN, I32_MAX),
    Pair("box", offsetof(SCRTEXT, boxWidth), offsetof(SCRTEXT, boxHeight), 0, I32_MAX),
    Integer("margin", offsetof(SCRTEXT, margin), 0, 4096),
    Named("mode", "mode", offsetof(SCRTEXT, mode), TEXT_LINE, TEXT_COLUMN, MODES),
    Named("align", "alignment", offsetof(SCRTEXT, alignment), ALIGN_LEFT, ALIGN_RIGHT, ALIGNMENTS),
    Flag("bold", TEXT_BOLD),
    Flag("italic", TEXT_ITALIC),
    Flag("underline", TEXT_UNDERLINE),
    Flag("transparent", TEXT_TRANSPARENT),
    Flag("erase", TEXT_ERASE),
};

const MANIFESTKEY soundKeys[] = {
    Special("type"),
    Special("file"),
    Flag("hold", SOND_HOLD),
};

const MANIFESTKEY appletKeys[] = {
    Special("type"),
    Special("script"),
    Special("text"),
    Special("pictures"),
    Special("sounds"),
    Special("compress"),
    Integer("stack", offsetof(SCRAPPL, stackSize), I32_MIN, APPLET_MAX_STACK),
};

// ends_with is built directly, since no helper makes a KEY_FLAGSET row; its offset is FLAGS_AT,
// its bit is the two-bit mask, and its count comes from ENDINGS.
const MANIFESTKEY animationKeys[] = {
    Special("type"),
    Special("gif"),
    Special("frames"),
    Special("size"),
    Special("loops"),
    Special("compress"),
    Named("position", "position", offsetof(SCRANIM, position), I32_MIN, I32_MAX, POSITIONS),
    Integer("x", offsetof(SCRANIM, x), I32_MIN, I32_MAX),
    Integer("y", offsetof(SCRANIM, y), I32_MIN, I32_MAX),
    MANIFESTKEY{"ends_with", KEY_FLAGSET, FLAGS_AT, 0, 0, 0, ANIM_ENDS_WITH_SLIDE | ANIM_ENDS_WITH_SHOW, ENDINGS,
                sizeof ENDINGS / sizeof ENDINGS[0], "ending"},
};

// The high of delay is UINT32_MAX, which is above I32_MAX, so KeyValueText writes it as an
// unsigned number.
const MANIFESTKEY frameKeys[] = {
    Special("file"),
    Special("bits"),
    Integer("delay", offsetof(ANIMFRAME, delay), 0, UINT32_MAX),
    Integer("x", offsetof(ANIMFRAME, frameX), I32_MIN, I32_MAX),
    Integer("y", offsetof(ANIMFRAME, frameY), I32_MIN, I32_MAX),
    Special("transparent"),
    Flag("restore", ANIMFRAME_RESTORE),
};

const MANIFESTKEY pictureObjectKeys[] = {
    Special("number"),
    Special("file"),
    Special("fit"),
    Special("screen"),
    Special("bits"),
};

const MANIFESTKEY soundObjectKeys[] = {
    Special("number"),
    Special("file"),
};

template <size_t N>
KEYTABLE Table(const MANIFESTKEY (&rows)[N])
{
    return KEYTABLE{rows, N};
}

// Copies four bytes in host order from any offset, so the field need not be aligned; the header
// must reach at least offset + 4.
int32_t Int(const void* header, size_t offset)
{
    int32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(header) + offset, sizeof value);
    return value;
}

}  // namespace

// An unknown tag yields an empty table, so WriteKeys and InlineKeys write nothing for it.
KEYTABLE BlockKeys(uint32_t tag)
{
    switch (tag) {
    case TAG_IMAG: return Table(pictureKeys);
    case TAG_TEXT: return Table(textKeys);
    case TAG_SOND: return Table(soundKeys);
    case TAG_APPL: return Table(appletKeys);
    case TAG_ANIM: return Table(animationKeys);
    default: return KEYTABLE{nullptr, 0};
    }
}

KEYTABLE ShowKeys() { return Table(showKeys); }
KEYTABLE FrameKeys() { return Table(frameKeys); }
KEYTABLE ObjectKeys(bool pictures) { return pictures ? Table(pictureObjectKeys) : Table(soundObjectKeys); }

namespace {

// A single list serves both lookups, so a tag's name and a name's tag cannot drift apart.
constexpr std::pair<const char*, uint32_t> TYPES[] = {
    {"picture", TAG_IMAG}, {"text", TAG_TEXT}, {"sound", TAG_SOND}, {"applet", TAG_APPL}, {"animation", TAG_ANIM}};

}  // namespace

// Returns nullptr for a tag not in TYPES.
const char* BlockTypeName(uint32_t tag)
{
    for (const auto& [name, t] : TYPES)
        if (t == tag)
            return name;
    return nullptr;
}

// The comparison is exact and case-sensitive, and 0 means no block type has this name.
uint32_t BlockTypeOf(const std::string& name)
{
    for (const auto& [text, tag] : TYPES)
        if (name == text)
            return tag;
    return 0;
}

// Scans the names in order and returns the first match; nullptr when the row has no names or no
// name matches.
const char* KeyName(const MANIFESTKEY& row, int32_t value)
{
    for (size_t i = 0; i < row.nameCount; ++i)
        if (row.names[i].value == value)
            return row.names[i].name;
    return nullptr;
}

std::string KeyValueText(const MANIFESTKEY& row, const void* header)
{
    // The flags are read once for every kind, even kinds that do not use them.
    const uint32_t flags = static_cast<uint32_t>(Int(header, FLAGS_AT));
    switch (row.kind) {
    // For example, a delay stored with all bits set reads as -1 but is written as 4294967295.
    case KEY_INTEGER:
        // A field of more than 31 bits is unsigned.
        return row.high > I32_MAX ? std::to_string(static_cast<uint32_t>(Int(header, row.offset)))
                                  : std::to_string(Int(header, row.offset));
    case KEY_FLAG:
        return (flags & row.bit) ? "true" : "false";
    case KEY_COLOUR:
        return TomlString(HexColour(static_cast<COLORREF>(Int(header, row.offset))));
    // A value that no name matches is written as a plain number, unquoted, and everything else as
    // a quoted name.
    case KEY_NAMED: {
        const int32_t value = Int(header, row.offset);
        const char* name = KeyName(row, value);
        return name ? TomlString(name) : std::to_string(value);
    }
    // Masking with row.bit keeps the lookup independent of the other flags; a masked value that
    // has no name is written as an empty string.
    case KEY_FLAGSET: {
        const char* name = KeyName(row, static_cast<int32_t>(flags & row.bit));
        return TomlString(name ? name : "");
    }
    case KEY_PAIR:
        // The second field's offset is in row.size, as set by Pair.
        return "[" + std::to_string(Int(header, row.offset)) + ", " + std::to_string(Int(header, row.size)) + "]";
    case KEY_TEXT: {
        const char* field = static_cast<const char*>(header) + row.offset;
        // strnlen stops at the field's size, so a field filled with no zero byte ends at its last
        // byte; the bytes are then converted from the show's text to UTF-8.
        return TomlString(Utf8FromShowText(std::string(field, strnlen(field, row.size))));
    }
    case KEY_SECONDS: {
        // Whole milliseconds, as seconds: 1.5, 2, 0.25.
        const int32_t ms = (flags & row.bit) ? std::max<int32_t>(0, Int(header, row.offset)) : 0;
        // For example, 1500 gives "1", then ".500", trimmed to ".5", making "1.5"; 250 gives
        // "0.25"; 2000 stays "2".
        std::string text = std::to_string(ms / 1000);
        if (ms % 1000) {
            char fraction[8];
            std::snprintf(fraction, sizeof fraction, ".%03d", ms % 1000);
            std::string f = fraction;
            // The trim loop always stops, because a nonzero remainder leaves at least one nonzero
            // digit.
            while (f.back() == '0')
                f.pop_back();
            text += f;
        }
        return text;
    }
    // Special rows give an empty string, since only the reader and the extractor handle them.
    case KEY_SPECIAL:
        break;
    }
    return "";
}

void WriteKeys(std::ostream& out, const KEYTABLE& table, const void* header)
{
    for (size_t i = 0; i < table.count; ++i)
        if (table.rows[i].kind != KEY_SPECIAL)
            out << table.rows[i].key << " = " << KeyValueText(table.rows[i], header) << "\n";
}

std::string InlineKeys(const KEYTABLE& table, const void* header)
{
    std::string text;
    for (size_t i = 0; i < table.count; ++i)
        if (table.rows[i].kind != KEY_SPECIAL)
            text += std::string(text.empty() ? "" : ", ") + table.rows[i].key + " = " +
                    KeyValueText(table.rows[i], header);
    return text;
}
