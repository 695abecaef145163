/*
 * Reads a TOML manifest into a SHOWPLAN. ReadManifest parses the file with toml++ and hands the
 * root table to a Reader bound to the manifest's path and folder. Reader::Read takes [show], then
 * [defaults], then each [[block]]: the show fills the HEAD and the picture sizing defaults, each
 * defaults table edits its type's default block, and each block starts as a copy of its type's
 * defaults. Keys are checked against the tables of keys.h; header fields are written by offset
 * (Fields), builder options through an OPTIONTARGET (Options), content by a method per type.
 * Mistakes are collected part by part and thrown together by Report.
 */
#include "plan/manifest.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "plan/defaults.h"
#include "plan/keys.h"
#include "platform/limits.h"
#include "text/codepage.h"

namespace fs = std::filesystem;

std::string ShowText(const std::string& utf8, const PLACE& place)
{
    std::string bytes, reason;
    size_t at = 0;
    if (ShowTextFromUtf8(utf8, &bytes, &at, &reason))
        return bytes;
    PLACE where = place;
    if (where.line == 0) {
        // A file's own text: the line and column of the byte.
        where.line = 1;
        where.column = 1;
        for (size_t i = 0; i < at; ++i) {
            if (utf8[i] == '\n') {
                ++where.line;
                where.column = 1;
            } else if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
                ++where.column;
            }
        }
    }
    throw ToolError(where, reason);
}

namespace {

// memcpy rather than a pointer cast, so the offset need not be aligned for int32_t and the header
// can be any record type.
int32_t Field(const void* header, size_t offset)
{
    int32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(header) + offset, sizeof value);
    return value;
}

void SetField(void* header, size_t offset, int32_t value)
{
    std::memcpy(static_cast<uint8_t*>(header) + offset, &value, sizeof value);
}

// Reads one manifest: every key is checked, every value converted with the
// place it was written at.
class Reader {
public:
    // `file_` names the manifest in every PLACE; `folder_` is the base that every file name in the
    // manifest is resolved against.
    Reader(std::string file, fs::path folder) : file_(std::move(file)), folder_(std::move(folder)) {}

    // The place is where the node's value begins; key errors in OnlyKeys, Defaults and Read use
    // the key's own source instead.
    PLACE At(const toml::node& node) const
    {
        const toml::source_region& s = node.source();
        return PLACE{file_, static_cast<int>(s.begin.line), static_cast<int>(s.begin.column)};
    }

    [[noreturn]] void Fail(const toml::node& node, const std::string& message) const
    {
        throw ToolError(At(node), message);
    }

    // A mistake is noted and reading goes on, so that one run reports
    // them all (the first MANIFEST_MAX_ERRORS of them).
    void Note(const ToolError& error) const
    {
        // A key is checked once for each reading of its table.
        if (std::find(errors_.begin(), errors_.end(), error.what()) != errors_.end())
            return;
        // The message text includes its place, so only the same mistake at the same place counts
        // as a repeat; distinct mistakes past the cap are only counted in `unsaid_`.
        if (errors_.size() < MANIFEST_MAX_ERRORS)
            errors_.push_back(error.what());
        else
            ++unsaid_;
    }

    // Reads one part of the manifest (the show, a kind of defaults, a
    // block); its first mistake is noted and the part passed over.
    template <typename PART>
    void Part(PART&& part) const
    {
        // Only ToolError is caught, so Fail ends the part at its first mistake, while anything
        // else thrown still ends the whole read. Mistakes noted with Note inside the part (unknown
        // keys) do not stop it.
        try {
            part();
        } catch (const ToolError& error) {
            Note(error);
        }
    }

    // Throws the mistakes noted, if any.
    void Report() const
    {
        if (errors_.empty())
            return;
        // For example, with the cap reached and 3 mistakes past it, the list ends with "and 3 more
        // mistakes not listed".
        std::vector<std::string> lines = errors_;
        if (unsaid_ > 0)
            lines.push_back(Message(PLACE{file_}, Severity::Error,
                                    "and " + std::to_string(unsaid_) + " more mistakes not listed"));
        throw ToolError(lines);
    }

    // Every key of `table` must be a row of `keys`; defaults name no
    // content.
    void OnlyKeys(const toml::table& table, const KEYTABLE& keys, bool defaults = false) const
    {
        // Each unknown key is noted, not thrown, so the rest of the table is still read and every
        // stray key in it is reported in one run.
        for (const auto& [key, value] : table) {
            const std::string name(key.str());
            const MANIFESTKEY* row = FindKey(keys, name.c_str());
            const toml::source_region& s = key.source();
            const PLACE place{file_, static_cast<int>(s.begin.line), static_cast<int>(s.begin.column)};
            if (row == nullptr)
                Note(ToolError(place, "unknown key \"" + name + "\""));
            else if (defaults && row->kind == KEY_CONTENT)
                Note(ToolError(place, "defaults name no " + name + ": give it in each block"));
        }
    }

    // The range is inclusive at both ends. The explicit floating point check refuses 3.0 whatever
    // value<int64_t>() would give for it.
    int64_t Integer(const toml::node& node, int64_t low, int64_t high) const
    {
        const auto value = node.value<int64_t>();
        if (!value || node.is_floating_point())
            Fail(node, "expected a whole number");
        if (*value < low || *value > high)
            Fail(node, "expected a number from " + std::to_string(low) + " to " + std::to_string(high));
        return *value;
    }

    bool Boolean(const toml::node& node) const
    {
        // Only a TOML boolean is taken; 0, 1 or "true" are refused.
        if (!node.is_boolean())
            Fail(node, "expected true or false");
        return node.as_boolean()->get();
    }

    // The string is returned as the manifest wrote it, in UTF-8.
    std::string String(const toml::node& node) const
    {
        if (!node.is_string())
            Fail(node, "expected a string");
        return node.as_string()->get();
    }

    // A string of the manifest in the show's code page.
    std::string ShowString(const toml::node& node) const { return ShowText(String(node), At(node)); }

    // "#RRGGBB" as a COLORREF (0x00BBGGRR).
    COLORREF Colour(const toml::node& node) const
    {
        // The length check, the '#' and sscanf alone would take "#12G456" (sscanf stops at G and
        // still returns 1), so every character after '#' is also checked for hex digits.
        const std::string text = String(node);
        unsigned value = 0;
        if (text.size() != 7 || text[0] != '#' || std::sscanf(text.c_str() + 1, "%x", &value) != 1 ||
            text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
            Fail(node, "expected a colour as #RRGGBB, not \"" + text + "\"");
        // Worked: "#336699" gives value 0x336699, and RGB(0x33, 0x66, 0x99) stores it as
        // 0x00996633, red in the low byte.
        return RGB((value >> 16) & 255, (value >> 8) & 255, value & 255);
    }

    // A value of a row of names: one of its names (in any letter case where
    // the row says so), or a number within its range where it has one.
    int32_t Named(const toml::node& node, const MANIFESTKEY& row) const
    {
        // A number is taken only when the row has a range (low below high); for a row with equal
        // bounds an integer falls through to String and fails as "expected a string".
        if (node.is_integer() && row.low < row.high)
            return static_cast<int32_t>(Integer(node, row.low, row.high));
        const std::string name = String(node);
        std::string known;
        for (size_t i = 0; i < row.nameCount; ++i) {
            // Every name in the row is accepted, including a second name for the same value.
            if (row.anyCase ? strcasecmp(name.c_str(), row.names[i].name) == 0 : name == row.names[i].name)
                return row.names[i].value;
            // Only the name KeyName gives back for a value is listed in the message, so a value
            // with several names is offered once, by the name the manifest writes.
            if (KeyName(row, row.names[i].value) == row.names[i].name)
                known += std::string(known.empty() ? "" : ", ") + row.names[i].name;
        }
        // Fail never returns, so the function needs no return after it.
        Fail(node, "unknown " + std::string(row.noun) + " \"" + name + "\" (" + known + ")");
    }

    std::pair<int32_t, int32_t> Pair(const toml::node& node, int64_t low, int64_t high) const
    {
        // Exactly two elements; each is checked against the same [low, high], and a bad element is
        // reported at its own place.
        const toml::array* array = node.as_array();
        if (array == nullptr || array->size() != 2)
            Fail(node, "expected two numbers, as [width, height]");
        return {static_cast<int32_t>(Integer(*array->get(0), low, high)),
                static_cast<int32_t>(Integer(*array->get(1), low, high))};
    }

    // The header fields of a table, by the rows of its keys.
    void Fields(const toml::table& table, const KEYTABLE& keys, void* header) const
    {
        // The loop walks the rows of `keys`, not the table, so keys the table lacks keep the
        // header's current value and unknown keys are left to OnlyKeys.
        for (size_t i = 0; i < keys.count; ++i) {
            const MANIFESTKEY& row = keys.rows[i];
            const toml::node* node = table.get(row.key);
            if (node == nullptr || !IsHeaderKey(row))
                continue;
            // Flags are read again for each row, so a flag or flag set written by an earlier row
            // is kept when a later row changes other bits.
            const uint32_t flags = static_cast<uint32_t>(Field(header, offsetof(SCRBLOCKHEADER, flags)));
            switch (row.kind) {
            // For example, with a high of 0xFFFFFFFF the value 4000000000 is stored as the bit
            // pattern 0xEE6B2800.
            case KEY_INTEGER:
                // Fields of more than 31 bits are unsigned: their bits go in.
                SetField(header, row.offset, static_cast<int32_t>(static_cast<uint32_t>(Integer(*node, row.low, row.high))));
                break;
            case KEY_FLAG:
                SetField(header, offsetof(SCRBLOCKHEADER, flags),
                         static_cast<int32_t>(Boolean(*node) ? flags | row.bit : flags & ~row.bit));
                break;
            case KEY_COLOUR:
                SetField(header, row.offset, static_cast<int32_t>(Colour(*node)));
                break;
            case KEY_NAMED:
                SetField(header, row.offset, Named(*node, row));
                break;
            // Names are compared in exact case here, and every name is listed when none matches.
            // Worked: mask 0x30, flags 0x13 and a name of value 0x20 give (0x13 & ~0x30) | 0x20 =
            // 0x23.
            case KEY_FLAGSET: {
                const std::string name = String(*node);
                int32_t bits = -1;
                std::string known;
                for (size_t n = 0; n < row.nameCount; ++n) {
                    known += std::string(known.empty() ? "" : ", ") + row.names[n].name;
                    if (name == row.names[n].name)
                        bits = row.names[n].value;
                }
                if (bits < 0)
                    Fail(*node, "unknown " + std::string(row.noun) + " \"" + name + "\" (" + known + ")");
                SetField(header, offsetof(SCRBLOCKHEADER, flags),
                         static_cast<int32_t>((flags & ~row.bit) | static_cast<uint32_t>(bits)));
                break;
            }
            // The second number goes to the offset held in `row.size`, as the KEY_PAIR rows define
            // it.
            case KEY_PAIR: {
                const auto pair = Pair(*node, row.low, row.high);
                SetField(header, row.offset, pair.first);
                SetField(header, row.size, pair.second);
                break;
            }
            case KEY_TEXT: {
                // The HEAD's texts wait for HeadTexts(), which stores them
                // all in the code page or all in UTF-8.
                if (Field(header, 0) == static_cast<int32_t>(TAG_HEAD)) {
                    headTexts_.push_back(HEADTEXT{&row, String(*node), node});
                    break;
                }
                const std::string text = ShowString(*node);
                // The field keeps room for a terminating zero: a field of 32 bytes takes at most
                // 31.
                if (text.size() >= row.size)
                    Fail(*node, "longer than " + std::to_string(row.size - 1) + " characters");
                char* field = static_cast<char*>(header) + row.offset;
                // Zero-filling first leaves no bytes of a longer earlier text behind the new one.
                std::memset(field, 0, row.size);
                std::memcpy(field, text.data(), text.size());
                break;
            }
            case KEY_SECONDS: {
                // Worked: 2.5 seconds stores 2500 and sets `row.bit`; 0 stores 0 and clears it.
                const int32_t ms = Milliseconds(*node, row.high);
                SetField(header, row.offset, ms);
                SetField(header, offsetof(SCRBLOCKHEADER, flags),
                         static_cast<int32_t>(ms > 0 ? flags | row.bit : flags & ~row.bit));
                break;
            }
            // Options and content are read by Options and the content methods, not as header
            // fields.
            case KEY_OPTION:
            case KEY_CONTENT:
                break;
            }
        }
    }

    // One of the options of a picture.
    void PictureOption(const MANIFESTKEY& row, const toml::node& node, PICTURESOURCE* picture) const
    {
        // Each numeric option is checked against the row's own [low, high].
        const auto number = [&] { return static_cast<int>(Integer(node, row.low, row.high)); };
        switch (row.option) {
        case OPTION_FIT: picture->fit = static_cast<Fit>(Named(node, row)); break;
        case OPTION_SCREEN: std::tie(picture->width, picture->height) = Pair(node, row.low, row.high); break;
        case OPTION_ENCODING: picture->encoding = static_cast<Encoding>(Named(node, row)); break;
        case OPTION_QUALITY: picture->quality = number(); break;
        // The row's range is checked first, then only 8 or 24 are kept.
        case OPTION_BITS:
            picture->bits = number();
            if (picture->bits != 8 && picture->bits != 24)
                Fail(node, "expected 8 or 24");
            break;
        default: break;
        }
    }

    // The builder's options a table gives (rows of KEY_OPTION), each to
    // where `target` says it goes.
    struct OPTIONTARGET {
        PICTURESOURCE* picture = nullptr;   // fit, screen, bits, encoding, quality
        BLOCKPLAN* block = nullptr;         // compress, loops
        SHOWPLAN* plan = nullptr;           // compression
        BLOCKPLAN* pictures = nullptr;      // transition: the show's pictures
    };
    // As in Fields, the rows of `keys` are walked, so the order of the rows, not of the table,
    // decides the order options are applied.
    void Options(const toml::table& table, const KEYTABLE& keys, const OPTIONTARGET& target) const
    {
        for (size_t i = 0; i < keys.count; ++i) {
            const MANIFESTKEY& row = keys.rows[i];
            const toml::node* node = table.get(row.key);
            if (node == nullptr || row.kind != KEY_OPTION)
                continue;
            switch (row.option) {
            case OPTION_COMPRESS:
                if (target.block)
                    target.block->compress = Boolean(*node);
                break;
            case OPTION_FIT:
            case OPTION_SCREEN:
            case OPTION_BITS:
            case OPTION_ENCODING:
            case OPTION_QUALITY:
                if (target.picture)
                    PictureOption(row, *node, target.picture);
                break;
            case OPTION_LOOPS:
                if (target.block)
                    target.block->loopCount = static_cast<uint32_t>(Integer(*node, row.low, row.high));
                break;
            case OPTION_COMPRESSION:
                if (target.plan)
                    target.plan->compressionLevel = static_cast<int>(Integer(*node, row.low, row.high));
                break;
            case OPTION_TRANSITION:
                // The transition goes to the picture defaults block, so every picture block copied
                // from it afterwards shares it; IMAG_TIMED follows whether it is above zero.
                if (BLOCKPLAN* pictures = target.pictures) {
                    const int32_t ms = Milliseconds(*node, row.high);
                    pictures->imag.transitionMs = ms;
                    pictures->imag.flags = ms > 0 ? pictures->imag.flags | IMAG_TIMED : pictures->imag.flags & ~IMAG_TIMED;
                }
                break;
            case OPTION_MUSIC_SHUFFLE:
                if (target.plan)
                    target.plan->music.shuffle = Boolean(*node);
                break;
            case OPTION_MUSIC_VOLUME:
                if (target.plan)
                    target.plan->music.volume = static_cast<uint32_t>(Integer(*node, row.low, row.high));
                break;
            case OPTION_MOTION:
                if (BLOCKPLAN* pictures = target.pictures)
                    pictures->imag.flags = (pictures->imag.flags & ~IMAG_MOTION) | static_cast<uint32_t>(Named(*node, row));
                break;
            case OPTION_NONE:
                break;
            }
        }
    }

    // Seconds (a whole or a fractional number) as whole milliseconds.
    int32_t Milliseconds(const toml::node& node, int64_t highMs) const
    {
        // Seconds start at -1 so a value that is neither an integer nor a float fails; the negated
        // test also refuses NaN.
        double seconds = -1;
        if (const auto* whole = node.as_integer())
            seconds = static_cast<double>(whole->get());
        else if (const auto* fraction = node.as_floating_point())
            seconds = fraction->get();
        // The limit is on the exact product, so with a high of 60000 ms a value of 60.0004 s fails
        // even though it would round to 60000. The message divides by 1000 in whole numbers, so a
        // high of 2500 ms reads "from 0 to 2".
        if (!(seconds >= 0 && seconds * 1000 <= static_cast<double>(highMs)))
            Fail(node, "expected seconds from 0 to " + std::to_string(highMs / 1000));
        // Rounded to the nearest millisecond: 0.0015 s gives 1.5 ms and so 2.
        return static_cast<int32_t>(std::lround(seconds * 1000));
    }

    // A file named relative to the manifest's folder; it must exist.
    std::string File(const toml::node& node) const
    {
        // The manifest's names are UTF-8, whatever the system's own are.
        const fs::path path = folder_ / fs::u8path(String(node));
        // A directory or a missing file fails here, at the place of the name in the manifest.
        if (!fs::is_regular_file(path))
            Fail(node, "no file " + path.u8string());
        return path.string();
    }

    // A picture a table names, with the options it gives over those it
    // inherits.
    PICTURESOURCE Picture(const toml::node& fileNode, const toml::table& table, const KEYTABLE& keys,
                          const PICTURESOURCE& inherited) const
    {
        // The table's own options override the inherited ones only where it gives them; the place
        // is that of the file's name, for later messages about the picture.
        PICTURESOURCE picture = inherited;
        picture.path = File(fileNode);
        picture.place = At(fileNode);
        OPTIONTARGET target;
        target.picture = &picture;
        Options(table, keys, target);
        return picture;
    }

    // The HEAD's texts as the manifest gives them: in the show's code page
    // when it holds all of them (as every show was stored before), else all
    // in UTF-8 and the HEAD marked so.
    void HeadTexts(SCRHEAD* head) const
    {
        // One text the code page cannot hold switches every HEAD text to UTF-8, so the HEAD never
        // mixes the two; HEAD_UTF8 is set or cleared to match.
        bool utf8 = false;
        for (const HEADTEXT& t : headTexts_)
            utf8 = utf8 || StoredShowText(t.text).utf8;
        head->flags = utf8 ? head->flags | HEAD_UTF8 : head->flags & ~HEAD_UTF8;
        for (const HEADTEXT& t : headTexts_) {
            const std::string bytes = utf8 ? t.text : StoredShowText(t.text).bytes;
            // The limit is in stored bytes either way, with room for a terminating zero; only the
            // unit in the message differs.
            if (bytes.size() >= t.row->size)
                Fail(*t.node, "longer than " + std::to_string(t.row->size - 1) + (utf8 ? " bytes" : " characters"));
            char* field = reinterpret_cast<char*>(head) + t.row->offset;
            std::memset(field, 0, t.row->size);
            std::memcpy(field, bytes.data(), bytes.size());
        }
        // Cleared so that the texts of this HEAD are stored once and are not carried into a later
        // call.
        headTexts_.clear();
    }

    // The order matters: options first, so the screen option has set the picture defaults' size
    // before it is copied into the HEAD; then the header fields, so screen_size given in [show]
    // overrides that copy; then HeadTexts, which needs the texts Fields collected.
    void Head(const toml::table& show, SHOWPLAN* plan, PICTURESOURCE* pictureDefaults, BLOCKPLAN* pictures) const
    {
        OnlyKeys(show, ShowKeys());
        SCRHEAD& head = plan->head;
        OPTIONTARGET target;
        target.plan = plan;
        target.picture = pictureDefaults;
        target.pictures = pictures;
        Options(show, ShowKeys(), target);
        head.screenWidth = pictureDefaults->width;
        head.screenHeight = pictureDefaults->height;
        // screen_size, when given, is what the show records.
        Fields(show, ShowKeys(), &head);
        HeadTexts(&head);
        // A preview given as a plain file name takes these settings as they are; given as a table,
        // its keys may override them.
        if (const toml::node* n = show.get("preview")) {
            // Fitted to the settings page's preview window, unless it says
            // to keep its size: preview = { file = "...", fit = "keep" }.
            PICTURESOURCE preview;
            preview.fit = Fit::Fit;
            preview.width = PREVIEW_WIDTH;
            preview.height = PREVIEW_HEIGHT;
            preview.bits = 24;
            preview.background = head.backgroundColour;
            if (const toml::table* t = n->as_table()) {
                OnlyKeys(*t, PreviewKeys());
                const toml::node* file = t->get("file");
                if (file == nullptr)
                    Fail(*n, "a preview needs a file");
                plan->preview = Picture(*file, *t, PreviewKeys(), preview);
            } else {
                // An empty table gives no options, so the preview keeps the settings above.
                plan->preview = Picture(*n, toml::table{}, PreviewKeys(), preview);
            }
            plan->hasPreview = true;
        }
        // music = ["a.mp3", "b.mp3"]: the tracks, in playing order.
        if (const toml::node* n = show.get("music")) {
            const toml::array* tracks = n->as_array();
            if (tracks == nullptr)
                Fail(*n, "expected a list of sound files: music = [\"a.mp3\", \"b.mp3\"]");
            for (const toml::node& track : *tracks) {
                plan->music.tracks.push_back(File(track));
                plan->music.places.push_back(At(track));
            }
        }
    }

    // A script file's text in the show's code page.
    std::string Script(const toml::node& node, std::string* source) const
    {
        *source = File(node);
        std::ifstream in(fs::u8path(*source), std::ios::binary);
        if (!in)
            Fail(node, "cannot read " + *source + ": " + ErrnoText());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad())
            Fail(node, "cannot read " + *source + ": " + ErrnoText());
        // A place with only the file's name, so ShowText counts the line and column of a character
        // the code page cannot hold.
        return ShowText(text, PLACE{*source});
    }

    // Each object needs a number from 1 to INT32_MAX and a file. Pictures start from the inherited
    // settings with Fit::Keep unless their own table says otherwise; sounds are only checked to
    // exist.
    std::vector<OBJECTPLAN> Objects(const toml::node& node, bool pictures, const PICTURESOURCE& inherited) const
    {
        const toml::array* array = node.as_array();
        if (array == nullptr)
            Fail(node, "expected a list of { number = N, file = \"...\" }");
        std::vector<OBJECTPLAN> objects;
        for (const toml::node& item : *array) {
            const toml::table* t = item.as_table();
            if (t == nullptr)
                Fail(item, "expected { number = N, file = \"...\" }");
            OnlyKeys(*t, ObjectKeys(pictures));
            const toml::node* number = t->get("number");
            const toml::node* file = t->get("file");
            if (number == nullptr || file == nullptr)
                Fail(item, "needs a number and a file");
            OBJECTPLAN object;
            object.number = static_cast<int32_t>(Integer(*number, 1, INT32_MAX));
            object.place = At(item);
            if (pictures) {
                PICTURESOURCE keep = inherited;
                keep.fit = Fit::Keep;
                object.picture = Picture(*file, *t, ObjectKeys(true), keep);
                // An applet draws its pictures as stored: one it asks to fit
                // is fitted to a screen now, the usual one unless it names one.
                if (FittedWhenPlayed(object.picture)) {
                    object.picture.width = DEFAULT_SCREEN_WIDTH;
                    object.picture.height = DEFAULT_SCREEN_HEIGHT;
                }
            } else {
                object.path = File(*file);
            }
            // A number already taken by an earlier object in the list fails the later one, at its
            // number.
            for (const OBJECTPLAN& other : objects)
                if (other.number == object.number)
                    Fail(*number, "number " + std::to_string(object.number) + " is taken");
            objects.push_back(object);
        }
        return objects;
    }

    void Frames(const toml::node& node, BLOCKPLAN* block) const
    {
        const toml::array* list = node.as_array();
        // An empty list is refused like a missing one.
        if (list == nullptr || list->empty())
            Fail(node, "expected a list of frames");
        PICTURESOURCE keep;
        keep.fit = Fit::Keep;
        for (const toml::node& item : *list) {
            const toml::table* f = item.as_table();
            if (f == nullptr)
                Fail(item, "expected { file = \"...\", delay = ms, ... }");
            OnlyKeys(*f, FrameKeys());
            const toml::node* file = f->get("file");
            if (file == nullptr)
                Fail(item, "a frame needs a file");
            FRAMEPLAN frame;
            // A delay of 100 is set before Fields, so a frame that gives its own delay overrides
            // it.
            frame.record.delay = 100;
            frame.picture = Picture(*file, *f, FrameKeys(), keep);
            Fields(*f, FrameKeys(), &frame.record);
            // Giving transparent at all marks the frame transparent: an integer from 0 to 255 is
            // stored as given, anything else must be a #RRGGBB colour.
            if (const toml::node* n = f->get("transparent")) {
                frame.record.frameFlags |= ANIMFRAME_TRANSPARENT;
                frame.record.transparentColour =
                    n->is_integer() ? static_cast<uint32_t>(Integer(*n, 0, 255)) : Colour(*n);
            }
            block->frames.push_back(frame);
        }
    }

    // The node of `key`, which the table must have.
    const toml::node& Needed(const toml::table& t, const char* key, const char* message) const
    {
        const toml::node* node = t.get(key);
        // A missing key is reported at the table, since it has no node of its own.
        if (node == nullptr)
            Fail(t, message);
        return *node;
    }

    // Exactly one of two keys: the one given, and whether it is the first.
    std::pair<const toml::node*, bool> OneOf(const toml::table& t, const char* first, const char* second,
                                             const char* message) const
    {
        const toml::node* a = t.get(first);
        const toml::node* b = t.get(second);
        // Both keys given, or neither, fails with `message`; for example an applet with both
        // script and text is refused.
        if ((a == nullptr) == (b == nullptr))
            Fail(t, message);
        return {a ? a : b, a != nullptr};
    }

    // The content of a block of each type (its KEY_CONTENT keys); a block
    // of defaults has none.
    void PictureContent(const toml::table& t, BLOCKPLAN* block, const PICTURESOURCE& pictureDefaults) const
    {
        // The file is required; the picture's options in the block override the shared picture
        // defaults.
        block->picture = Picture(Needed(t, "file", "a picture needs a file"), t, BlockKeys(TAG_IMAG), pictureDefaults);
        if (const toml::node* n = t.get("caption")) {
            // Any letters: stored in the show's code page when it holds
            // them, else as UTF-8.
            block->captionText = String(*n);
            // Only the caption's stored size is checked here; the UTF-8 text itself is kept in
            // captionText.
            if (StoredShowText(block->captionText).bytes.size() > CAPTION_MAX_BYTES)
                Fail(*n, "a caption of more than " + std::to_string(CAPTION_MAX_BYTES) + " bytes");
        }
    }

    void TextContent(const toml::table& t, BLOCKPLAN* block, const PICTURESOURCE&) const
    {
        // Any letters: in the show's code page when it holds them, else
        // UTF-8, which the block marks.
        if (const toml::node* n = t.get("text")) {
            // Without a text key the block keeps the content and TEXT_UTF8 flag of its defaults.
            const SHOWTEXT text = StoredShowText(String(*n));
            block->content = text.bytes;
            block->text.flags = text.utf8 ? block->text.flags | TEXT_UTF8 : block->text.flags & ~TEXT_UTF8;
        }
    }

    void SoundContent(const toml::table& t, BLOCKPLAN* block, const PICTURESOURCE&) const
    {
        block->source = File(Needed(t, "file", "a sound needs a file"));
        // The sound's kind is chosen by the file's extension only, by IsMidiName.
        block->sond.kind = IsMidiName(block->source) ? TAG_MIDI : TAG_WAVE;
    }

    void AppletContent(const toml::table& t, BLOCKPLAN* block, const PICTURESOURCE& pictureDefaults) const
    {
        // `script` is true when the file key was given, false for inline text.
        const auto [node, script] = OneOf(t, "script", "text", "an applet needs either script = \"file\" or text = \"...\"");
        // Inline text is converted to the code page and fails where it cannot be; a script file is
        // read through Script.
        block->content = script ? Script(*node, &block->source) : ShowString(*node);
        if (const toml::node* n = t.get("pictures"))
            block->pictures = Objects(*n, true, pictureDefaults);
        if (const toml::node* n = t.get("sounds"))
            block->sounds = Objects(*n, false, pictureDefaults);
    }

    void AnimationContent(const toml::table& t, BLOCKPLAN* block, const PICTURESOURCE&) const
    {
        const auto [node, gif] = OneOf(t, "gif", "frames", "an animation needs either gif = \"file\" or frames = [...]");
        if (gif) {
            // A GIF's animation takes the GIF's own size, so a size key with it is refused.
            if (t.get("size"))
                Fail(*t.get("size"), "an animation from a GIF takes the GIF's size");
            block->gif = File(*node);
            block->place = At(*node);
            return;
        }
        // A window of frames needs both sides from 1 to ANIMATION_MAX_SIDE.
        const auto pair = Pair(Needed(t, "size", "an animation from frames needs its window's size = [width, height]"),
                               1, ANIMATION_MAX_SIDE);
        block->animWidth = pair.first;
        block->animHeight = pair.second;
        Frames(*node, block);
    }

    // The options of a block that are not header fields, then its content.
    void Specials(const toml::table& t, BLOCKPLAN* block, const PICTURESOURCE& pictureDefaults, bool defaults) const
    {
        // Options are read for defaults tables too, so compress and loops in [defaults] carry into
        // every block of that type; content is read only for real blocks.
        OPTIONTARGET target;
        target.block = block;
        Options(t, BlockKeys(block->tag), target);
        if (defaults)
            return;
        using Content = void (Reader::*)(const toml::table&, BLOCKPLAN*, const PICTURESOURCE&) const;
        // A tag not in this list reads no content.
        static const std::pair<uint32_t, Content> contents[] = {
            {TAG_IMAG, &Reader::PictureContent}, {TAG_TEXT, &Reader::TextContent},
            {TAG_SOND, &Reader::SoundContent},   {TAG_APPL, &Reader::AppletContent},
            {TAG_ANIM, &Reader::AnimationContent},
        };
        for (const auto& [tag, content] : contents)
            if (tag == block->tag)
                (this->*content)(t, block, pictureDefaults);
    }

    // The defaults a block of each type starts from.
    struct DEFAULTS {
        // `source` holds the picture sizing settings every picture block starts from, apart from
        // the block defaults of each type.
        BLOCKPLAN picture, text, sound, applet, animation;
        PICTURESOURCE source;
    };

    void Defaults(const toml::table& defaults, DEFAULTS* d) const
    {
        const std::pair<const char*, BLOCKPLAN*> kinds[] = {{"picture", &d->picture}, {"text", &d->text},
                                                            {"sound", &d->sound},     {"applet", &d->applet},
                                                            {"animation", &d->animation}};
        // Each kind is read in its own Part, so a mistake in one kind's table does not stop the
        // others.
        for (const auto& [key, value] : defaults) {
            BLOCKPLAN* block = nullptr;
            for (const auto& [name, b] : kinds)
                if (key.str() == name)
                    block = b;
            if (block == nullptr) {
                const toml::source_region& s = key.source();
                Note(ToolError(PLACE{file_, static_cast<int>(s.begin.line), static_cast<int>(s.begin.column)},
                               "unknown key \"" + std::string(key.str()) +
                                   "\" (picture, text, sound, applet, animation)"));
                continue;
            }
            // A lambda cannot capture a structured binding before C++20.
            const toml::node& node = value;
            Part([&] {
                const toml::table* t = node.as_table();
                if (t == nullptr)
                    Fail(node, "expected a table");
                // Block with defaults set: header fields and block options, no content keys
                // allowed.
                Block(*t, block, *d, true);
                // The sizing options of pictures hold for every picture.
                if (block == &d->picture) {
                    OPTIONTARGET target;
                    target.picture = &d->source;
                    Options(*t, BlockKeys(TAG_IMAG), target);
                }
            });
        }
    }

    // Keys are checked first, then header fields, then options and content; OnlyKeys only notes,
    // so a table with a stray key is still read.
    void Block(const toml::table& t, BLOCKPLAN* block, const DEFAULTS& d, bool defaults) const
    {
        OnlyKeys(t, BlockKeys(block->tag), defaults);
        Fields(t, BlockKeys(block->tag), block->Header());
        Specials(t, block, d.source, defaults);
    }

    uint32_t TypeOf(const toml::table& t) const
    {
        const toml::node* type = t.get("type");
        if (type == nullptr)
            Fail(t, "a block needs a type (picture, text, sound, applet, animation)");
        const std::string name = String(*type);
        // BlockTypeOf returns 0 for an unknown name, which fails below.
        if (const uint32_t tag = BlockTypeOf(name))
            return tag;
        Fail(*type, "unknown block type \"" + name + "\" (picture, text, sound, applet, animation)");
    }

    SHOWPLAN Read(const toml::table& root) const
    {
        // Unknown top-level keys are noted, and the known ones are still read.
        for (const auto& [key, value] : root)
            if (key.str() != "show" && key.str() != "defaults" && key.str() != "block") {
                const toml::source_region& s = key.source();
                Note(ToolError(PLACE{file_, static_cast<int>(s.begin.line), static_cast<int>(s.begin.column)},
                               "unknown key \"" + std::string(key.str()) + "\" (show, defaults, block)"));
            }
        SHOWPLAN plan;
        plan.head = ShowDefaultHead("", RGB(0, 0, 0));
        // The show's creation time is left at 0.
        plan.head.created = 0;
        DEFAULTS d;
        d.picture = DefaultBlock(TAG_IMAG);
        d.text = DefaultBlock(TAG_TEXT);
        d.sound = DefaultBlock(TAG_SOND);
        d.applet = DefaultBlock(TAG_APPL);
        d.animation = DefaultBlock(TAG_ANIM);
        // The show is read before the defaults, so the picture defaults have its screen size and
        // the background below can be taken from its HEAD.
        if (const toml::node* show = root.get("show"))
            Part([&] {
                if (!show->is_table())
                    Fail(*show, "expected a table [show]");
                Head(*show->as_table(), &plan, &d.source, &d.picture);
            });
        // Transparent pixels show the show's background.
        d.source.background = plan.head.backgroundColour;
        if (const toml::node* defaults = root.get("defaults"))
            Part([&] {
                if (!defaults->is_table())
                    Fail(*defaults, "expected a table [defaults]");
                Defaults(*defaults->as_table(), &d);
            });
        if (const toml::node* blocks = root.get("block")) {
            const toml::array* list = blocks->as_array();
            // A block key that is not an array of tables is noted and no blocks are read.
            if (list == nullptr)
                Note(ToolError(At(*blocks), "expected [[block]] tables"));
            for (size_t i = 0; list != nullptr && i < list->size(); ++i)
                Part([&] {
                    const toml::node& item = *list->get(i);
                    const toml::table* t = item.as_table();
                    if (t == nullptr)
                        Fail(item, "expected a [[block]] table");
                    const uint32_t tag = TypeOf(*t);
                    // The block starts as a copy of its type's defaults, so later blocks are
                    // unaffected by its keys; any tag other than the first four takes the
                    // animation defaults.
                    BLOCKPLAN block = tag == TAG_IMAG   ? d.picture
                                      : tag == TAG_TEXT ? d.text
                                      : tag == TAG_SOND ? d.sound
                                      : tag == TAG_APPL ? d.applet
                                                        : d.animation;
                    block.place = At(item);
                    Block(*t, &block, d, false);
                    plan.blocks.push_back(block);
                });
        }
        // Throws when any mistake was noted, so a plan is only returned from a manifest read
        // without one.
        Report();
        return plan;
    }

private:
    std::string file_;
    fs::path folder_;
    mutable std::vector<std::string> errors_;
    struct HEADTEXT {
        const MANIFESTKEY* row;
        // Kept as the manifest gave it until HeadTexts chooses how the HEAD's texts are stored.
        std::string text;   // UTF-8
        const toml::node* node;
    };
    mutable std::vector<HEADTEXT> headTexts_;
    mutable size_t unsaid_ = 0;
};

}  // namespace

// True for a .mid or .midi extension in any letter case.
bool IsMidiName(const std::string& path)
{
    const std::string ext = fs::u8path(path).extension().string();
    return strcasecmp(ext.c_str(), ".mid") == 0 || strcasecmp(ext.c_str(), ".midi") == 0;
}

SHOWPLAN ReadManifest(const std::string& path)
{
    toml::table root;
    try {
        // Read here, so that the name is the tool's (UTF-8) on every system.
        std::ifstream in(fs::u8path(path), std::ios::binary);
        // This ToolError is not a parse_error, so it passes the catch below to the caller as it
        // is.
        if (!in)
            throw ToolError(PLACE{path, 0, 0}, "File could not be opened for reading");
        // The path is given as the source's name, so toml++'s places name the manifest.
        root = toml::parse(in, path);
    } catch (const toml::parse_error& error) {
        // A parse failure is turned into a ToolError at the place toml++ reports.
        const toml::source_region& s = error.source();
        throw ToolError(PLACE{path, static_cast<int>(s.begin.line), static_cast<int>(s.begin.column)},
                            std::string(error.description()));
    }
    // A bare name such as "show.toml" has an empty parent, so its files are resolved against ".".
    const fs::path folder = fs::u8path(path).parent_path();
    return Reader(path, folder.empty() ? fs::path(".") : folder).Read(root);
}
