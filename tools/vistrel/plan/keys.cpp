/*
 * Describes every key each manifest table may hold, and turns a block header back into TOML text.
 * Each key is a MANIFESTKEY row that ties its name to a kind, a range or a list of names, and, for
 * header keys, the offset of its field in the raw header. Small constexpr builders fill per-table
 * arrays, which the public getters hand out as KEYTABLE spans. KeyValueText reads a row's field
 * straight from the header bytes by that offset and formats it. WriteKeys and InlineKeys repeat
 * this for every header row of a table, while option and content rows have no header field and are
 * written by neither.
 */
#include "plan/keys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "plan/plan.h"
#include "platform/limits.h"
#include "text/codepage.h"
#include "text/text.h"

namespace {

// The int32 limits widened to int64_t, the type of a row's low and high bounds, so that unsigned
// ranges up to UINT32_MAX fit beside them.
constexpr int64_t I32_MIN = INT32_MIN, I32_MAX = INT32_MAX;

// Both spellings map to 0; KeyName returns the first match, so a centred value is always written
// back as "centre".
constexpr KEYNAME POSITIONS[] = {
    {"centre", 0},
    {"top-left", POSITION_TOP_LEFT},
    {"top-right", POSITION_TOP_RIGHT},
    {"bottom-left", POSITION_BOTTOM_LEFT},
    {"bottom-right", POSITION_BOTTOM_RIGHT},
    {"center", 0},
};
// Index i names effect value i, so an effect's number is its place in EFFECT_NAMES.
constexpr KEYNAME EFFECTS[] = {
    {EFFECT_NAMES[0], 0}, {EFFECT_NAMES[1], 1}, {EFFECT_NAMES[2], 2},   {EFFECT_NAMES[3], 3},
    {EFFECT_NAMES[4], 4}, {EFFECT_NAMES[5], 5}, {EFFECT_NAMES[6], 6},   {EFFECT_NAMES[7], 7},
    {EFFECT_NAMES[8], 8}, {EFFECT_NAMES[9], 9}, {EFFECT_NAMES[10], 10}, {EFFECT_NAMES[11], 11},
    {EFFECT_NAMES[12], 12},
};
// Adding an effect without a row here stops the build.
static_assert(sizeof EFFECTS / sizeof EFFECTS[0] == EFFECT_COUNT, "every effect has its name");
constexpr KEYNAME MODES[] = {
    {"line", TEXT_LINE}, {"line-across", TEXT_LINE_ACROSS}, {"scroll", TEXT_SCROLL},
    {"scroll-across", TEXT_SCROLL_ACROSS}, {"box", TEXT_BOX}, {"column", TEXT_COLUMN},
};
// As with positions, "center" is an alias that is read but never written, because "centre" comes
// first.
constexpr KEYNAME ALIGNMENTS[] = {
    {"left", ALIGN_LEFT}, {"centre", ALIGN_CENTRE}, {"right", ALIGN_RIGHT}, {"center", ALIGN_CENTRE},
};
// Values are whole masked bit patterns, not single bits: both bits set is looked up as "both".
constexpr KEYNAME ENDINGS[] = {
    {"never", 0},
    {"slide", static_cast<int32_t>(ANIM_ENDS_WITH_SLIDE)},
    {"show", static_cast<int32_t>(ANIM_ENDS_WITH_SHOW)},
    {"both", static_cast<int32_t>(ANIM_ENDS_WITH_SLIDE | ANIM_ENDS_WITH_SHOW)},
};

constexpr KEYNAME FITS[] = {
    {"keep", static_cast<int32_t>(Fit::Keep)}, {"fit", static_cast<int32_t>(Fit::Fit)},
    {"fill", static_cast<int32_t>(Fit::Fill)},
};
constexpr KEYNAME ENCODINGS[] = {
    {"auto", static_cast<int32_t>(Encoding::Auto)}, {"jpeg", static_cast<int32_t>(Encoding::Jpeg)},
    {"dib", static_cast<int32_t>(Encoding::Dib)},
};

constexpr KEYNAME MONITORS[] = {
    {"primary", 0},
    {"each", static_cast<int32_t>(HEAD_MONITORS_EACH)},
    {"same", static_cast<int32_t>(HEAD_MONITORS_SAME)},
};

constexpr KEYNAME MOTIONS[] = {
    {"none", 0},
    {"pan-zoom", static_cast<int32_t>(IMAG_MOTION)},
};

// Each builder fills the aggregate in field order: key, kind, offset, second offset or size, low,
// high, bit, names, name count, noun, option, anyCase. A Named row may take its names in any case.
template <size_t N>
constexpr MANIFESTKEY Named(const char* key, const char* noun, size_t offset, int64_t low, int64_t high,
                            const KEYNAME (&names)[N], bool anyCase = false)
{
    return MANIFESTKEY{key, KEY_NAMED, offset, 0, low, high, 0, names, N, noun, OPTION_NONE, anyCase};
}
constexpr MANIFESTKEY Integer(const char* key, size_t offset, int64_t low, int64_t high)
{
    return MANIFESTKEY{key, KEY_INTEGER, offset, 0, low, high, 0, nullptr, 0, nullptr, OPTION_NONE, false};
}
constexpr MANIFESTKEY Flag(const char* key, uint32_t bit)
{
    return MANIFESTKEY{key, KEY_FLAG, 0, 0, 0, 0, bit, nullptr, 0, nullptr, OPTION_NONE, false};
}
// A colour takes no range; its field is read as one 32-bit value.
constexpr MANIFESTKEY Colour(const char* key, size_t offset)
{
    return MANIFESTKEY{key, KEY_COLOUR, offset, 0, 0, 0, 0, nullptr, 0, nullptr, OPTION_NONE, false};
}
// The second field's offset goes in the size slot, where KeyValueText reads it back.
constexpr MANIFESTKEY Pair(const char* key, size_t first, size_t second, int64_t low, int64_t high)
{
    return MANIFESTKEY{key, KEY_PAIR, first, second, low, high, 0, nullptr, 0, nullptr, OPTION_NONE, false};
}
constexpr MANIFESTKEY Text(const char* key, size_t offset, size_t size)
{
    return MANIFESTKEY{key, KEY_TEXT, offset, size, 0, 0, 0, nullptr, 0, nullptr, OPTION_NONE, false};
}
// The bit is the flag that marks the field as set; with it clear the value reads as 0 seconds.
constexpr MANIFESTKEY Seconds(const char* key, size_t offset, uint32_t bit, int64_t highMs)
{
    return MANIFESTKEY{key, KEY_SECONDS, offset, 0, 0, highMs, bit, nullptr, 0, nullptr, OPTION_NONE, false};
}
// Options have no header offset and are handled by the reader through the option code.
constexpr MANIFESTKEY Option(const char* key, KeyOption option, int64_t low = 0, int64_t high = 0)
{
    return MANIFESTKEY{key, KEY_OPTION, 0, 0, low, high, 0, nullptr, 0, nullptr, option, false};
}
template <size_t N>
constexpr MANIFESTKEY Option(const char* key, KeyOption option, const char* noun, const KEYNAME (&names)[N])
{
    return MANIFESTKEY{key, KEY_OPTION, 0, 0, 0, 0, 0, names, N, noun, option, false};
}
constexpr MANIFESTKEY Content(const char* key)
{
    return MANIFESTKEY{key, KEY_CONTENT, 0, 0, 0, 0, 0, nullptr, 0, nullptr, OPTION_NONE, false};
}

// The options of a picture, in every table that takes pictures.
constexpr MANIFESTKEY FIT_OPTION = Option("fit", OPTION_FIT, "fit", FITS);
// Shared rows, so that a picture option keeps the same name and range in the show table and in
// every block table that takes pictures.
constexpr MANIFESTKEY SCREEN_OPTION = Option("screen", OPTION_SCREEN, 1, INPUT_PICTURE_MAX_SIDE);
constexpr MANIFESTKEY BITS_OPTION = Option("bits", OPTION_BITS, 8, 24);
constexpr MANIFESTKEY ENCODING_OPTION = Option("encoding", OPTION_ENCODING, "encoding", ENCODINGS);
constexpr MANIFESTKEY QUALITY_OPTION = Option("quality", OPTION_QUALITY, 1, 100);
constexpr MANIFESTKEY COMPRESS_OPTION = Option("compress", OPTION_COMPRESS);

// The flags word of every header, and of a frame record, is at offset 8.
constexpr size_t FLAGS_AT = offsetof(SCRBLOCKHEADER, flags);
// Frame records keep their flags at that same offset, so that Flag rows in frameKeys and the flags
// read in KeyValueText find them.
static_assert(offsetof(ANIMFRAME, frameFlags) == FLAGS_AT);

// Offsets here are into SCRHEAD. The monitors row reads only the HEAD_MONITORS bits of the flags
// word and names the value they hold.
const MANIFESTKEY showKeys[] = {
    Text("title", offsetof(SCRHEAD, title), sizeof SCRHEAD::title),
    Text("notice", offsetof(SCRHEAD, notice), sizeof SCRHEAD::notice),
    Text("owner", offsetof(SCRHEAD, ownerName), sizeof SCRHEAD::ownerName),
    Text("organisation", offsetof(SCRHEAD, organisation), sizeof SCRHEAD::organisation),
    Colour("background", offsetof(SCRHEAD, backgroundColour)),
    Integer("created", offsetof(SCRHEAD, created), I32_MIN, I32_MAX),
    Pair("screen_size", offsetof(SCRHEAD, screenWidth), offsetof(SCRHEAD, screenHeight), 0, I32_MAX),
    Flag("shuffle", HEAD_SHUFFLE),
    MANIFESTKEY{"monitors", KEY_FLAGSET, FLAGS_AT, 0, 0, 0, HEAD_MONITORS, MONITORS, sizeof MONITORS / sizeof MONITORS[0],
                "monitors setting", OPTION_NONE, false},
    Option("transition", OPTION_TRANSITION, 0, MAX_TRANSITION_MS),
    Option("motion", OPTION_MOTION, "motion", MOTIONS),
    Content("preview"),
    Content("music"),
    Option("music_shuffle", OPTION_MUSIC_SHUFFLE),
    Option("music_volume", OPTION_MUSIC_VOLUME, 1, 100),
    SCREEN_OPTION,
    FIT_OPTION,
    BITS_OPTION,
    ENCODING_OPTION,
    QUALITY_OPTION,
    Option("compression", OPTION_COMPRESSION, 1, 12),
};

// Offsets here are into SCRIMAG. Position takes any int32, so a value outside the named ones is
// written back as a plain number.
const MANIFESTKEY pictureKeys[] = {
    Content("type"),
    Content("file"),
    Content("caption"),
    FIT_OPTION,
    SCREEN_OPTION,
    BITS_OPTION,
    ENCODING_OPTION,
    QUALITY_OPTION,
    COMPRESS_OPTION,
    Seconds("transition", offsetof(SCRIMAG, transitionMs), IMAG_TIMED, MAX_TRANSITION_MS),
    Named("effect_in", "effect", offsetof(SCRIMAG, effectIn), 0, EFFECT_COUNT - 1, EFFECTS, true),
    Named("effect_out", "effect", offsetof(SCRIMAG, effectOut), 0, EFFECT_COUNT - 1, EFFECTS, true),
    Integer("speed", offsetof(SCRIMAG, speed), 0, 80),
    Integer("hold", offsetof(SCRIMAG, holdTime), 0, I32_MAX),
    Integer("display", offsetof(SCRIMAG, displayTime), 0, I32_MAX),
    Named("position", "position", offsetof(SCRIMAG, position), I32_MIN, I32_MAX, POSITIONS),
    Integer("x", offsetof(SCRIMAG, x), I32_MIN, I32_MAX),
    Integer("y", offsetof(SCRIMAG, y), I32_MIN, I32_MAX),
    Flag("remap", IMAG_REMAP),
    MANIFESTKEY{"motion", KEY_FLAGSET, FLAGS_AT, 0, 0, 0, IMAG_MOTION, MOTIONS, sizeof MOTIONS / sizeof MOTIONS[0],
                "motion", OPTION_NONE, false},
};

// Mode and alignment are bounded by their first and last enumerators, so the numbering of TEXT_*
// and ALIGN_* values must stay contiguous.
const MANIFESTKEY textKeys[] = {
    Content("type"),
    Content("text"),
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
    Content("type"),
    Content("file"),
    Flag("hold", SOND_HOLD),
};

// The stack size may be negative but no larger than APPLET_MAX_STACK.
const MANIFESTKEY appletKeys[] = {
    Content("type"),
    Content("script"),
    Content("text"),
    Content("pictures"),
    Content("sounds"),
    COMPRESS_OPTION,
    Integer("stack", offsetof(SCRAPPL, stackSize), I32_MIN, APPLET_MAX_STACK),
};

// Offsets here are into SCRANIM. Loops is an option rather than a field, with a range up to
// UINT32_MAX.
const MANIFESTKEY animationKeys[] = {
    Content("type"),
    Content("gif"),
    Content("frames"),
    Content("size"),
    Option("loops", OPTION_LOOPS, 0, UINT32_MAX),
    COMPRESS_OPTION,
    Named("position", "position", offsetof(SCRANIM, position), I32_MIN, I32_MAX, POSITIONS),
    Integer("x", offsetof(SCRANIM, x), I32_MIN, I32_MAX),
    Integer("y", offsetof(SCRANIM, y), I32_MIN, I32_MAX),
    MANIFESTKEY{"ends_with", KEY_FLAGSET, FLAGS_AT, 0, 0, 0, ANIM_ENDS_WITH_SLIDE | ANIM_ENDS_WITH_SHOW, ENDINGS,
                sizeof ENDINGS / sizeof ENDINGS[0], "ending", OPTION_NONE, false},
};

// Delay's high bound above INT32_MAX makes KeyValueText print it unsigned.
const MANIFESTKEY frameKeys[] = {
    Content("file"),
    BITS_OPTION,
    Integer("delay", offsetof(ANIMFRAME, delay), 0, UINT32_MAX),
    Integer("x", offsetof(ANIMFRAME, frameX), I32_MIN, I32_MAX),
    Integer("y", offsetof(ANIMFRAME, frameY), I32_MIN, I32_MAX),
    Content("transparent"),
    Flag("restore", ANIMFRAME_RESTORE),
};

// Rows of a numbered picture and of a numbered sound inside an applet, chosen by ObjectKeys.
const MANIFESTKEY pictureObjectKeys[] = {
    Content("number"),
    Content("file"),
    FIT_OPTION,
    SCREEN_OPTION,
    BITS_OPTION,
};

const MANIFESTKEY previewKeys[] = {
    Content("file"),
    FIT_OPTION,
};

const MANIFESTKEY soundObjectKeys[] = {
    Content("number"),
    Content("file"),
};

// N comes from the array type, so a table's count always matches its rows.
template <size_t N>
KEYTABLE Table(const MANIFESTKEY (&rows)[N])
{
    return KEYTABLE{rows, N};
}

// memcpy reads the field whatever its alignment, without breaking aliasing rules.
int32_t Int(const void* header, size_t offset)
{
    int32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(header) + offset, sizeof value);
    return value;
}

}  // namespace

// An unknown tag gets an empty table, in which FindKey finds nothing.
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
KEYTABLE PreviewKeys() { return Table(previewKeys); }
KEYTABLE ObjectKeys(bool pictures) { return pictures ? Table(pictureObjectKeys) : Table(soundObjectKeys); }

namespace {

// One list serves both directions, so a name and its tag cannot drift apart.
constexpr std::pair<const char*, uint32_t> TYPES[] = {
    {"picture", TAG_IMAG}, {"text", TAG_TEXT}, {"sound", TAG_SOND}, {"applet", TAG_APPL}, {"animation", TAG_ANIM}};

}  // namespace

const char* BlockTypeName(uint32_t tag)
{
    for (const auto& [name, t] : TYPES)
        if (t == tag)
            return name;
    return nullptr;
}

// An exact, case-sensitive match; 0 for a name that is not a block type.
uint32_t BlockTypeOf(const std::string& name)
{
    for (const auto& [text, tag] : TYPES)
        if (name == text)
            return tag;
    return 0;
}

// The first row with the value wins, which makes the first of two aliases the spelling that is
// written; nullptr when no row has the value.
const char* KeyName(const MANIFESTKEY& row, int32_t value)
{
    for (size_t i = 0; i < row.nameCount; ++i)
        if (row.names[i].value == value)
            return row.names[i].name;
    return nullptr;
}

// Formats one row's field as a TOML value. The flags word is read from the same header for the
// flag, flag-set, text and seconds kinds.
std::string KeyValueText(const MANIFESTKEY& row, const void* header)
{
    const uint32_t flags = static_cast<uint32_t>(Int(header, FLAGS_AT));
    switch (row.kind) {
    // For example, a delay stored as -1 has a high bound of UINT32_MAX and prints as 4294967295.
    case KEY_INTEGER:
        // A field of more than 31 bits is unsigned.
        return row.high > I32_MAX ? std::to_string(static_cast<uint32_t>(Int(header, row.offset)))
                                  : std::to_string(Int(header, row.offset));
    case KEY_FLAG:
        return (flags & row.bit) ? "true" : "false";
    case KEY_COLOUR:
        return TomlString(HexColour(static_cast<COLORREF>(Int(header, row.offset))));
    case KEY_NAMED: {
        const int32_t value = Int(header, row.offset);
        const char* name = KeyName(row, value);
        // A value with no name is written as its number.
        return name ? TomlString(name) : std::to_string(value);
    }
    case KEY_FLAGSET: {
        // A pattern with no row in the table gives an empty string.
        const char* name = KeyName(row, static_cast<int32_t>(flags & row.bit));
        return TomlString(name ? name : "");
    }
    case KEY_PAIR:
        // For a pair, row.size holds the second field's offset.
        return "[" + std::to_string(Int(header, row.offset)) + ", " + std::to_string(Int(header, row.size)) + "]";
    case KEY_TEXT: {
        // The texts of a HEAD marked UTF-8 are UTF-8.
        const char* field = static_cast<const char*>(header) + row.offset;
        // Only a header whose first word is TAG_HEAD can carry HEAD_UTF8; the same bit in any
        // other header means nothing here.
        const bool utf8 = Int(header, 0) == static_cast<int32_t>(TAG_HEAD) && (flags & HEAD_UTF8);
        return TomlString(Utf8FromStoredText(std::string(field, strnlen(field, row.size)), utf8));
    }
    case KEY_SECONDS: {
        // Whole milliseconds, as seconds: 1.5, 2, 0.25.
        const int32_t ms = (flags & row.bit) ? std::max<int32_t>(0, Int(header, row.offset)) : 0;
        std::string text = std::to_string(ms / 1000);
        if (ms % 1000) {
            // ".%03d" of 1 to 999 is four characters plus the NUL.
            char fraction[8];
            std::snprintf(fraction, sizeof fraction, ".%03d", ms % 1000);
            std::string f = fraction;
            // The remainder is nonzero, so a nonzero digit remains and trimming stops before the
            // dot.
            while (f.back() == '0')
                f.pop_back();
            text += f;
        }
        return text;
    }
    case KEY_OPTION:
    case KEY_CONTENT:
        break;
    }
    return "";
}

// Exact, case-sensitive key match; nullptr when the table lacks the key.
const MANIFESTKEY* FindKey(const KEYTABLE& table, const char* key)
{
    for (size_t i = 0; i < table.count; ++i)
        if (std::strcmp(table.rows[i].key, key) == 0)
            return &table.rows[i];
    return nullptr;
}

bool IsHeaderKey(const MANIFESTKEY& row) { return row.kind != KEY_OPTION && row.kind != KEY_CONTENT; }

// One "key = value" line per header row, in the table's order.
void WriteKeys(std::ostream& out, const KEYTABLE& table, const void* header)
{
    for (size_t i = 0; i < table.count; ++i)
        if (IsHeaderKey(table.rows[i]))
            out << table.rows[i].key << " = " << KeyValueText(table.rows[i], header) << "\n";
}

// The same pairs joined by ", " on one line, as the body of a TOML inline table.
std::string InlineKeys(const KEYTABLE& table, const void* header)
{
    std::string text;
    for (size_t i = 0; i < table.count; ++i)
        if (IsHeaderKey(table.rows[i]))
            text += std::string(text.empty() ? "" : ", ") + table.rows[i].key + " = " +
                    KeyValueText(table.rows[i], header);
    return text;
}
