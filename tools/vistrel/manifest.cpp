/*
 * Reads a TOML show manifest into a SHOWPLAN and reports each problem as a ManifestError carrying
 * file, line and column. ReadManifest parses the file and hands the root table to a Reader, whose
 * Read walks [show], then [defaults], then each [[block]] in that order. Every table's keys are
 * checked against a KEYTABLE, whose rows also drive Fields to write values by byte offset into a
 * block's header. Content keys such as files, text, frames and object lists go through Specials.
 * Built-in defaults are set in code first, [show] and [defaults] change them, and each block
 * starts as a copy of the defaults for its type. Strings bound for the show are converted by
 * ShowText into the show's code page.
 */
#include "manifest.h"

#include <cmath>

#include <toml++/toml.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "codepage.h"
#include "keys.h"
#include "platform/limits.h"

namespace fs = std::filesystem;

std::string PLACE::Text() const
{
    // Only the file name when no line is known, as for a file that cannot be opened; otherwise
    // "file:line:column", e.g. "show.toml:4:7".
    std::ostringstream text;
    text << file;
    if (line > 0)
        text << ":" << line << ":" << column;
    return text.str();
}

ManifestError::ManifestError(const PLACE& place, const std::string& message)
    : std::runtime_error(place.Text() + ": error: " + message)
{
}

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
        // Columns count characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are skipped.
        // For "é!" failing at "!" (at = 2), the first byte moves the column to 2 and the second is
        // a continuation, giving column 2.
        for (size_t i = 0; i < at; ++i) {
            if (utf8[i] == '\n') {
                ++where.line;
                where.column = 1;
            } else if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
                ++where.column;
            }
        }
    }
    throw ManifestError(where, reason);
}

namespace {

// The keys that name the content of a block, which defaults cannot give.
bool IsContentKey(const std::string& key)
{
    // OnlyKeys uses this to refuse these keys inside [defaults].
    return key == "file" || key == "text" || key == "script" || key == "gif" || key == "frames" ||
           key == "size" || key == "pictures" || key == "sounds" || key == "type";
}

int32_t Field(const void* header, size_t offset)
{
    // Reads a 32-bit value at a byte offset through memcpy, so any header layout can be addressed
    // without casts or alignment; the offset plus four bytes must lie inside the header.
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
    // The manifest's name goes into every reported place, and files it names are resolved against
    // its folder.
    Reader(std::string file, fs::path folder) : file_(std::move(file)), folder_(std::move(folder)) {}

    PLACE At(const toml::node& node) const
    {
        const toml::source_region& s = node.source();
        return PLACE{file_, static_cast<int>(s.begin.line), static_cast<int>(s.begin.column)};
    }

    // Never returns, which lets the value readers below end with a call to it and no return
    // statement.
    [[noreturn]] void Fail(const toml::node& node, const std::string& message) const
    {
        throw ManifestError(At(node), message);
    }

    // Every key of `table` must be a row of `keys`; defaults name no
    // content.
    void OnlyKeys(const toml::table& table, const KEYTABLE& keys, bool defaults = false) const
    {
        // Keys are checked in table order, so the first unknown one is reported, at the key's own
        // position rather than its value's.
        for (const auto& [key, value] : table) {
            const std::string name(key.str());
            bool found = false;
            for (size_t i = 0; i < keys.count; ++i)
                found = found || name == keys.rows[i].key;
            const toml::source_region& s = key.source();
            const PLACE place{file_, static_cast<int>(s.begin.line), static_cast<int>(s.begin.column)};
            if (!found)
                throw ManifestError(place, "unknown key \"" + name + "\"");
            if (defaults && IsContentKey(name))
                throw ManifestError(place, "defaults name no " + name + ": give it in each block");
        }
    }

    int64_t Integer(const toml::node& node, int64_t low, int64_t high) const
    {
        const auto value = node.value<int64_t>();
        // Floating-point values are refused even when whole, so 3.0 is not taken as 3.
        if (!value || node.is_floating_point())
            Fail(node, "expected a whole number");
        // Both bounds are inclusive.
        if (*value < low || *value > high)
            Fail(node, "expected a number from " + std::to_string(low) + " to " + std::to_string(high));
        return *value;
    }

    bool Boolean(const toml::node& node) const
    {
        if (!node.is_boolean())
            Fail(node, "expected true or false");
        return node.as_boolean()->get();
    }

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
        const std::string text = String(node);
        unsigned value = 0;
        // The extra character test catches text that sscanf would partly accept: "#12G456" parses
        // as 0x12 with a result of 1, and a leading sign or space would also pass "%x".
        if (text.size() != 7 || text[0] != '#' || std::sscanf(text.c_str() + 1, "%x", &value) != 1 ||
            text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
            Fail(node, "expected a colour as #RRGGBB, not \"" + text + "\"");
        // For example "#FF8000" gives value 0xFF8000, then RGB(255, 128, 0), stored as 0x000080FF.
        return RGB((value >> 16) & 255, (value >> 8) & 255, value & 255);
    }

    // A value of a row of names: one of its names (effects regardless of
    // letter case), or a number within its range.
    int32_t Named(const toml::node& node, const MANIFESTKEY& row) const
    {
        // A number is taken as it is, within the row's range, without being matched to a name.
        if (node.is_integer())
            return static_cast<int32_t>(Integer(node, row.low, row.high));
        const std::string name = String(node);
        // Only rows whose noun is "effect" compare names without regard to letter case; every
        // other row needs an exact match.
        const bool anyCase = std::strcmp(row.noun, "effect") == 0;
        std::string known;
        for (size_t i = 0; i < row.nameCount; ++i) {
            if (anyCase ? strcasecmp(name.c_str(), row.names[i].name) == 0 : name == row.names[i].name)
                return row.names[i].value;
            // The error lists only the name KeyName gives back for each value, so aliases sharing
            // a value are accepted but not suggested.
            if (KeyName(row, row.names[i].value) == row.names[i].name)
                known += std::string(known.empty() ? "" : ", ") + row.names[i].name;
        }
        Fail(node, "unknown " + std::string(row.noun) + " \"" + name + "\" (" + known + ")");
    }

    std::pair<int32_t, int32_t> Pair(const toml::node& node, int64_t low, int64_t high) const
    {
        const toml::array* array = node.as_array();
        // Exactly two elements, and each must be a whole number in the same range.
        if (array == nullptr || array->size() != 2)
            Fail(node, "expected two numbers, as [width, height]");
        return {static_cast<int32_t>(Integer(*array->get(0), low, high)),
                static_cast<int32_t>(Integer(*array->get(1), low, high))};
    }

    // The header fields of a table, by the rows of its keys.
    void Fields(const toml::table& table, const KEYTABLE& keys, void* header) const
    {
        // Rows are walked, not the table's keys, so a key that is absent leaves whatever the
        // header already holds from defaults or earlier settings.
        for (size_t i = 0; i < keys.count; ++i) {
            const MANIFESTKEY& row = keys.rows[i];
            const toml::node* node = table.get(row.key);
            if (node == nullptr || row.kind == KEY_SPECIAL)
                continue;
            // The flags are read afresh for each row, so flag changes made by earlier rows carry
            // into later ones.
            const uint32_t flags = static_cast<uint32_t>(Field(header, offsetof(SCRBLOCKHEADER, flags)));
            switch (row.kind) {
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
            // A set of flags chosen by exact name, and numbers are not accepted here; row.bit
            // masks the whole group, which is cleared before the chosen name's bits go in.
            case KEY_FLAGSET: {
                const std::string name = String(*node);
                // -1 marks that no name matched.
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
            case KEY_PAIR: {
                const auto pair = Pair(*node, row.low, row.high);
                SetField(header, row.offset, pair.first);
                // For a pair, row.size holds the offset of the second field: width goes at
                // row.offset and height at row.size.
                SetField(header, row.size, pair.second);
                break;
            }
            case KEY_TEXT: {
                const std::string text = ShowString(*node);
                // The size is measured after conversion to the code page and must leave a byte for
                // the terminating zero, so a 32-byte field takes at most 31.
                if (text.size() >= row.size)
                    Fail(*node, "longer than " + std::to_string(row.size - 1) + " characters");
                char* field = static_cast<char*>(header) + row.offset;
                // The field is zeroed first so a shorter text leaves none of the bytes that were
                // there before.
                std::memset(field, 0, row.size);
                std::memcpy(field, text.data(), text.size());
                break;
            }
            case KEY_SECONDS: {
                const int32_t ms = Milliseconds(*node, row.high);
                SetField(header, row.offset, ms);
                SetField(header, offsetof(SCRBLOCKHEADER, flags),
                         static_cast<int32_t>(ms > 0 ? flags | row.bit : flags & ~row.bit));
                break;
            }
            case KEY_SPECIAL:
                break;
            }
        }
    }

    // Seconds (a whole or a fractional number) as whole milliseconds.
    int32_t Milliseconds(const toml::node& node, int64_t highMs) const
    {
        // -1 stays for anything that is not a number, so the range test fails; the negated form
        // also refuses NaN.
        double seconds = -1;
        if (const auto* whole = node.as_integer())
            seconds = static_cast<double>(whole->get());
        else if (const auto* fraction = node.as_floating_point())
            seconds = fraction->get();
        if (!(seconds >= 0 && seconds * 1000 <= static_cast<double>(highMs)))
            Fail(node, "expected seconds from 0 to " + std::to_string(highMs / 1000));
        // Rounded to the nearest millisecond: 2.5 gives 2500, and 0.0004 gives 0.
        return static_cast<int32_t>(std::lround(seconds * 1000));
    }

    // A file named relative to the manifest's folder; it must exist.
    std::string File(const toml::node& node) const
    {
        // The manifest's names are UTF-8, whatever the system's own are.
        const fs::path path = folder_ / fs::u8path(String(node));
        // A directory or other non-regular file is refused as well as a missing one.
        if (!fs::is_regular_file(path))
            Fail(node, "no file " + path.u8string());
        // Returned in the system's narrow encoding, while messages show the UTF-8 form.
        return path.string();
    }

    // One of a few names, as the value it stands for.
    template <typename T, size_t N>
    T Choice(const toml::node& node, const char* noun, const std::pair<const char*, T> (&names)[N]) const
    {
        const std::string name = String(node);
        std::string known;
        for (const auto& [word, value] : names) {
            // Names match exactly, with letter case.
            if (name == word)
                return value;
            known += (known.empty() ? "" : ", ") + std::string(word);
        }
        Fail(node, "unknown " + std::string(noun) + " \"" + name + "\" (" + known + ")");
    }

    // The picture options a table may set over those it inherits.
    void PictureOptions(const toml::table& table, PICTURESOURCE* picture) const
    {
        static const std::pair<const char*, Fit> fits[] = {{"keep", Fit::Keep}, {"fit", Fit::Fit}, {"fill", Fit::Fill}};
        static const std::pair<const char*, Encoding> encodings[] = {
            {"auto", Encoding::Auto}, {"jpeg", Encoding::Jpeg}, {"dib", Encoding::Dib}};
        // Each option is set only when its key is present, so a table overlays what it inherits.
        if (const toml::node* fit = table.get("fit"))
            picture->fit = Choice(*fit, "fit", fits);
        if (const toml::node* screen = table.get("screen")) {
            const auto pair = Pair(*screen, 1, INPUT_PICTURE_MAX_SIDE);
            picture->width = pair.first;
            picture->height = pair.second;
        }
        if (const toml::node* bits = table.get("bits")) {
            // The range check first, then only the two allowed values: 16 passes the range but is
            // refused here.
            picture->bits = static_cast<int>(Integer(*bits, 8, 24));
            if (picture->bits != 8 && picture->bits != 24)
                Fail(*bits, "expected 8 or 24");
        }
        if (const toml::node* encoding = table.get("encoding"))
            picture->encoding = Choice(*encoding, "encoding", encodings);
        if (const toml::node* quality = table.get("quality"))
            picture->quality = static_cast<int>(Integer(*quality, 1, 100));
    }

    PICTURESOURCE Picture(const toml::node& fileNode, const toml::table& table, const PICTURESOURCE& inherited) const
    {
        // The picture starts as a copy of what it inherits; path and place come from the file
        // node, then the same table's options overlay it.
        PICTURESOURCE picture = inherited;
        picture.path = File(fileNode);
        picture.place = At(fileNode);
        PictureOptions(table, &picture);
        return picture;
    }

    void Head(const toml::table& show, SHOWPLAN* plan, PICTURESOURCE* pictureDefaults) const
    {
        // Order matters: PictureOptions fills `screen` into the picture defaults, the head copies
        // that size, and Fields then lets screen_size override it.
        OnlyKeys(show, ShowKeys());
        SCRHEAD& head = plan->head;
        if (const toml::node* n = show.get("compression"))
            plan->compressionLevel = static_cast<int>(Integer(*n, 1, 12));
        PictureOptions(show, pictureDefaults);
        head.screenWidth = pictureDefaults->width;
        head.screenHeight = pictureDefaults->height;
        // screen_size, when given, is what the show records.
        Fields(show, ShowKeys(), &head);
        if (const toml::node* n = show.get("preview")) {
            // Fitted to the settings page's preview window, unless it says
            // to keep its size: preview = { file = "...", fit = "keep" }.
            PICTURESOURCE preview;
            preview.fit = Fit::Fit;
            preview.width = PREVIEW_WIDTH;
            preview.height = PREVIEW_HEIGHT;
            preview.bits = 24;
            // The background is read after Fields, so a background colour set in [show] is used.
            preview.background = head.backgroundColour;
            if (const toml::table* t = n->as_table()) {
                // A table form allows only file and fit; the plain string form passes an empty
                // table so no options are overlaid.
                for (const auto& [key, value] : *t)
                    if (key.str() != "file" && key.str() != "fit")
                        Fail(value, "unknown key \"" + std::string(key.str()) + "\" of a preview (file, fit)");
                const toml::node* file = t->get("file");
                if (file == nullptr)
                    Fail(*n, "a preview needs a file");
                plan->preview = Picture(*file, *t, preview);
            } else {
                plan->preview = Picture(*n, toml::table{}, preview);
            }
            plan->hasPreview = true;
        }
    }

    // A script file's text in the show's code page.
    std::string Script(const toml::node& node, std::string* source) const
    {
        *source = File(node);
        // Read as raw bytes; each failure message carries the system's error text.
        std::ifstream in(fs::u8path(*source), std::ios::binary);
        if (!in)
            Fail(node, "cannot read " + *source + ": " + std::strerror(errno));
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad())
            Fail(node, "cannot read " + *source + ": " + std::strerror(errno));
        // A place with no line makes ShowText report the line and column inside the script itself.
        return ShowText(text, PLACE{*source});
    }

    std::vector<OBJECTPLAN> Objects(const toml::node& node, bool pictures, const PICTURESOURCE& inherited) const
    {
        const toml::array* array = node.as_array();
        // Each entry needs both a number from 1 to INT32_MAX and a file, and numbers must be
        // unique within one list.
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
                // Applet pictures start from the inherited options with fit forced to keep, and an
                // entry's own keys may still change it.
                PICTURESOURCE keep = inherited;
                keep.fit = Fit::Keep;
                object.picture = Picture(*file, *t, keep);
                // An applet draws its pictures as stored: one it asks to fit
                // is fitted to a screen now, the usual one unless it names one.
                if (FittedWhenPlayed(object.picture)) {
                    object.picture.width = DEFAULT_SCREEN_WIDTH;
                    object.picture.height = DEFAULT_SCREEN_HEIGHT;
                }
            } else {
                // Sounds take only the resolved file path.
                object.path = File(*file);
            }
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
        // An empty list is refused as well as a non-list.
        if (list == nullptr || list->empty())
            Fail(node, "expected a list of frames");
        // Frames start from a fresh PICTURESOURCE set to keep, not from the picture defaults, so
        // [defaults.picture] options do not reach them.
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
            // A 100 delay stands unless the frame's own keys set another through Fields.
            frame.record.delay = 100;
            frame.picture = Picture(*file, *f, keep);
            Fields(*f, FrameKeys(), &frame.record);
            if (const toml::node* n = f->get("transparent")) {
                frame.record.frameFlags |= ANIMFRAME_TRANSPARENT;
                frame.record.transparentColour =
                    n->is_integer() ? static_cast<uint32_t>(Integer(*n, 0, 255)) : Colour(*n);
            }
            block->frames.push_back(frame);
        }
    }

    // The content and the options of a block that are not header fields.
    void Specials(const toml::table& t, BLOCKPLAN* block, const PICTURESOURCE& pictureDefaults, bool defaults) const
    {
        // Read for every block type, including in defaults.
        if (const toml::node* n = t.get("compress"))
            block->compress = Boolean(*n);
        switch (block->tag) {
        case TAG_IMAG:
            // In defaults the content of pictures, sounds and applets is skipped; OnlyKeys has
            // already refused its keys there.
            if (defaults)
                break;
            if (t.get("file") == nullptr)
                Fail(t, "a picture needs a file");
            block->picture = Picture(*t.get("file"), t, pictureDefaults);
            break;
        case TAG_TEXT:
            if (const toml::node* n = t.get("text"))
                block->content = ShowString(*n);
            break;
        case TAG_SOND:
            if (defaults)
                break;
            if (t.get("file") == nullptr)
                Fail(t, "a sound needs a file");
            block->source = File(*t.get("file"));
            // Chosen by extension: .mid or .midi in any case is MIDI, anything else is a wave.
            block->sond.kind = IsMidiName(block->source) ? TAG_MIDI : TAG_WAVE;
            break;
        case TAG_APPL: {
            if (defaults)
                break;
            const toml::node* script = t.get("script");
            const toml::node* text = t.get("text");
            // Exactly one of script and text must be given.
            if ((script == nullptr) == (text == nullptr))
                Fail(t, "an applet needs either script = \"file\" or text = \"...\"");
            block->content = script ? Script(*script, &block->source) : ShowString(*text);
            if (const toml::node* n = t.get("pictures"))
                block->pictures = Objects(*n, true, pictureDefaults);
            if (const toml::node* n = t.get("sounds"))
                block->sounds = Objects(*n, false, pictureDefaults);
            break;
        }
        case TAG_ANIM: {
            // Loops are read before the defaults check, so [defaults.animation] can set a loop
            // count from 0 to UINT32_MAX.
            if (const toml::node* n = t.get("loops"))
                block->loopCount = static_cast<uint32_t>(Integer(*n, 0, UINT32_MAX));
            if (defaults)
                break;
            const toml::node* gif = t.get("gif");
            const toml::node* frames = t.get("frames");
            if ((gif == nullptr) == (frames == nullptr))
                Fail(t, "an animation needs either gif = \"file\" or frames = [...]");
            if (gif) {
                // A GIF gives its own window size, so an explicit size is refused, and the block's
                // place moves to the gif key.
                if (t.get("size"))
                    Fail(*t.get("size"), "an animation from a GIF takes the GIF's size");
                block->gif = File(*gif);
                block->place = At(*gif);
                break;
            }
            const toml::node* size = t.get("size");
            if (size == nullptr)
                Fail(t, "an animation from frames needs its window's size = [width, height]");
            // Each side from 1 to ANIMATION_MAX_SIDE.
            const auto pair = Pair(*size, 1, ANIMATION_MAX_SIDE);
            block->animWidth = pair.first;
            block->animHeight = pair.second;
            Frames(*frames, block);
            break;
        }
        }
    }

    // The defaults a block of each type starts from.
    struct DEFAULTS {
        // One starting block per type, plus the picture options that picture blocks and applet
        // pictures inherit.
        BLOCKPLAN picture, text, sound, applet, animation;
        PICTURESOURCE source;
    };

    void Defaults(const toml::table& defaults, DEFAULTS* d) const
    {
        const std::pair<const char*, BLOCKPLAN*> kinds[] = {{"picture", &d->picture}, {"text", &d->text},
                                                            {"sound", &d->sound},     {"applet", &d->applet},
                                                            {"animation", &d->animation}};
        for (const auto& [key, value] : defaults) {
            BLOCKPLAN* block = nullptr;
            for (const auto& [name, b] : kinds)
                if (key.str() == name)
                    block = b;
            if (block == nullptr) {
                const toml::source_region& s = key.source();
                throw ManifestError(PLACE{file_, static_cast<int>(s.begin.line), static_cast<int>(s.begin.column)},
                                    "unknown key \"" + std::string(key.str()) +
                                        "\" (picture, text, sound, applet, animation)");
            }
            const toml::table* t = value.as_table();
            if (t == nullptr)
                Fail(value, "expected a table");
            // Read with defaults set to true, so content keys are refused and content handling is
            // skipped.
            Block(*t, block, *d, true);
            // The sizing options of pictures hold for every picture.
            if (block == &d->picture)
                PictureOptions(*t, &d->source);
        }
    }

    void Block(const toml::table& t, BLOCKPLAN* block, const DEFAULTS& d, bool defaults) const
    {
        // Keys are checked first, then header fields written, then content and the other options
        // read.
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
        // A zero tag from BlockTypeOf means the name is unknown.
        if (const uint32_t tag = BlockTypeOf(name))
            return tag;
        Fail(*type, "unknown block type \"" + name + "\" (picture, text, sound, applet, animation)");
    }

    SHOWPLAN Read(const toml::table& root) const
    {
        // Only show, defaults and block are allowed at the top level.
        for (const auto& [key, value] : root)
            if (key.str() != "show" && key.str() != "defaults" && key.str() != "block") {
                const toml::source_region& s = key.source();
                throw ManifestError(PLACE{file_, static_cast<int>(s.begin.line), static_cast<int>(s.begin.column)},
                                    "unknown key \"" + std::string(key.str()) + "\" (show, defaults, block)");
            }
        SHOWPLAN plan;
        plan.head = ShowDefaultHead("", RGB(0, 0, 0));
        plan.head.created = 0;
        DEFAULTS d;
        // Built-in defaults: pictures get speed 60, hold 3, display 1, random effects in and out,
        // and timed transitions of DEFAULT_TRANSITION_MS; text gets white Arial and speed 60, and
        // text and sound are not compressed.
        d.picture.tag = TAG_IMAG;
        d.picture.imag.speed = 60;
        d.picture.imag.holdTime = 3;
        d.picture.imag.displayTime = 1;
        d.picture.imag.effectIn = d.picture.imag.effectOut = EFFECT_RANDOM;
        // Transitions in seconds, whatever the screen.
        d.picture.imag.flags |= IMAG_TIMED;
        d.picture.imag.transitionMs = DEFAULT_TRANSITION_MS;
        d.text.tag = TAG_TEXT;
        d.text.text.fontHeight = -32;
        d.text.text.textColour = RGB(255, 255, 255);
        d.text.text.speed = 60;
        d.text.text.displayTime = 3;
        std::strcpy(d.text.text.faceName, "Arial");
        d.text.compress = false;
        d.sound.tag = TAG_SOND;
        d.sound.compress = false;
        d.applet.tag = TAG_APPL;
        d.animation.tag = TAG_ANIM;
        if (const toml::node* show = root.get("show")) {
            // [show] is read before [defaults] so that [defaults.picture] options overlay the
            // show-level picture options in d.source.
            if (!show->is_table())
                Fail(*show, "expected a table [show]");
            Head(*show->as_table(), &plan, &d.source);
            // The show's transition is its pictures' own default.
            if (const toml::node* n = show->as_table()->get("transition")) {
                // The show's transition replaces the default for picture blocks; 0 clears
                // IMAG_TIMED so transitions are no longer timed.
                const int32_t ms = Milliseconds(*n, MAX_TRANSITION_MS);
                d.picture.imag.transitionMs = ms;
                d.picture.imag.flags = ms > 0 ? d.picture.imag.flags | IMAG_TIMED : d.picture.imag.flags & ~IMAG_TIMED;
            }
        }
        // Transparent pixels show the show's background.
        d.source.background = plan.head.backgroundColour;
        if (const toml::node* defaults = root.get("defaults")) {
            if (!defaults->is_table())
                Fail(*defaults, "expected a table [defaults]");
            Defaults(*defaults->as_table(), &d);
        }
        if (const toml::node* blocks = root.get("block")) {
            const toml::array* list = blocks->as_array();
            if (list == nullptr)
                Fail(*blocks, "expected [[block]] tables");
            for (const toml::node& item : *list) {
                const toml::table* t = item.as_table();
                if (t == nullptr)
                    Fail(item, "expected a [[block]] table");
                const uint32_t tag = TypeOf(*t);
                // Each block starts as a copy of its type's defaults, and any tag past the first
                // four takes the animation defaults.
                BLOCKPLAN block = tag == TAG_IMAG   ? d.picture
                                  : tag == TAG_TEXT ? d.text
                                  : tag == TAG_SOND ? d.sound
                                  : tag == TAG_APPL ? d.applet
                                                    : d.animation;
                // Set before Block, which replaces it with the gif key's place for an animation
                // read from a GIF.
                block.place = At(item);
                Block(*t, &block, d, false);
                plan.blocks.push_back(block);
            }
        }
        return plan;
    }

private:
    std::string file_;
    fs::path folder_;
};

}  // namespace

bool IsMidiName(const std::string& path)
{
    const std::string ext = fs::u8path(path).extension().string();
    // The extension is compared without regard to letter case.
    return strcasecmp(ext.c_str(), ".mid") == 0 || strcasecmp(ext.c_str(), ".midi") == 0;
}

SHOWPLAN ReadManifest(const std::string& path)
{
    toml::table root;
    try {
        // Read here, so that the name is the tool's (UTF-8) on every system.
        std::ifstream in(fs::u8path(path), std::ios::binary);
        if (!in)
            throw ManifestError(PLACE{path, 0, 0}, "File could not be opened for reading");
        root = toml::parse(in, path);
    } catch (const toml::parse_error& error) {
        const toml::source_region& s = error.source();
        // A parse error is reported at the start of the region toml++ gives.
        throw ManifestError(PLACE{path, static_cast<int>(s.begin.line), static_cast<int>(s.begin.column)},
                            std::string(error.description()));
    }
    const fs::path folder = fs::u8path(path).parent_path();
    // A bare file name has an empty parent, so files it names resolve against ".".
    return Reader(path, folder.empty() ? fs::path(".") : folder).Read(root);
}
