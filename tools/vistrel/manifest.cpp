#include "manifest.h"

#include <toml++/toml.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

std::string PLACE::Text() const
{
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

namespace {

// Reads one manifest: every key is checked, every value converted with the
// place it was written at.
class Reader {
public:
    Reader(std::string file, fs::path folder) : file_(std::move(file)), folder_(std::move(folder)) {}

    PLACE At(const toml::node& node) const
    {
        const toml::source_region& s = node.source();
        return PLACE{file_, static_cast<int>(s.begin.line), static_cast<int>(s.begin.column)};
    }

    [[noreturn]] void Fail(const toml::node& node, const std::string& message) const
    {
        throw ManifestError(At(node), message);
    }

    // Every key of `table` must be one of `known`.
    void OnlyKeys(const toml::table& table, std::initializer_list<const char*> known) const
    {
        for (const auto& [key, value] : table) {
            bool found = false;
            for (const char* k : known)
                found = found || key.str() == k;
            if (!found) {
                const toml::source_region& s = key.source();
                throw ManifestError(PLACE{file_, static_cast<int>(s.begin.line), static_cast<int>(s.begin.column)},
                                    "unknown key \"" + std::string(key.str()) + "\"");
            }
        }
    }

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

    // "#RRGGBB" as a COLORREF (0x00BBGGRR).
    COLORREF Colour(const toml::node& node) const
    {
        const std::string text = String(node);
        unsigned value = 0;
        if (text.size() != 7 || text[0] != '#' || std::sscanf(text.c_str() + 1, "%x", &value) != 1 ||
            text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
            Fail(node, "expected a colour as #RRGGBB, not \"" + text + "\"");
        return RGB((value >> 16) & 255, (value >> 8) & 255, value & 255);
    }

    int32_t Effect(const toml::node& node) const
    {
        if (node.is_integer())
            return static_cast<int32_t>(Integer(node, 0, MAXEFFECT - 1));
        const std::string name = String(node);
        for (int i = 0; i < MAXEFFECT; ++i)
            if (strcasecmp(name.c_str(), EFFECT_NAMES[i]) == 0)
                return i;
        Fail(node, "unknown effect \"" + name + "\"");
    }

    int32_t Position(const toml::node& node) const
    {
        if (node.is_integer())
            return static_cast<int32_t>(Integer(node, INT32_MIN, INT32_MAX));
        static const std::pair<const char*, int32_t> names[] = {
            {"centre", 0},        {"center", 0},          {"top-left", POSITION_TOP_LEFT},
            {"top-right", POSITION_TOP_RIGHT}, {"bottom-left", POSITION_BOTTOM_LEFT},
            {"bottom-right", POSITION_BOTTOM_RIGHT}};
        const std::string name = String(node);
        for (const auto& [text, value] : names)
            if (name == text)
                return value;
        Fail(node, "unknown position \"" + name + "\" (centre, top-left, top-right, bottom-left, bottom-right)");
    }

    // A file named relative to the manifest's folder; it must exist.
    std::string File(const toml::node& node) const
    {
        const fs::path path = folder_ / String(node);
        if (!fs::is_regular_file(path))
            Fail(node, "no file " + path.string());
        return path.string();
    }

    template <size_t N>
    void Text(const toml::node& node, char (&field)[N]) const
    {
        const std::string text = String(node);
        if (text.size() >= N)
            Fail(node, "longer than " + std::to_string(N - 1) + " bytes");
        std::memset(field, 0, N);
        std::memcpy(field, text.data(), text.size());
    }

    std::pair<int32_t, int32_t> Pair(const toml::node& node, int64_t low, int64_t high) const
    {
        const toml::array* array = node.as_array();
        if (array == nullptr || array->size() != 2)
            Fail(node, "expected two numbers, as [width, height]");
        return {static_cast<int32_t>(Integer(*array->get(0), low, high)),
                static_cast<int32_t>(Integer(*array->get(1), low, high))};
    }

    // The picture options a table may set over those it inherits.
    void PictureOptions(const toml::table& table, PICTURESOURCE* picture) const
    {
        if (const toml::node* fit = table.get("fit")) {
            const std::string mode = String(*fit);
            if (mode == "keep")
                picture->fit = Fit::Keep;
            else if (mode == "fit")
                picture->fit = Fit::Fit;
            else if (mode == "fill")
                picture->fit = Fit::Fill;
            else
                Fail(*fit, "unknown fit \"" + mode + "\" (keep, fit, fill)");
        }
        if (const toml::node* screen = table.get("screen")) {
            const auto pair = Pair(*screen, 1, PICTURE_MAX_SIDE);
            picture->width = pair.first;
            picture->height = pair.second;
        }
        if (const toml::node* bits = table.get("bits")) {
            picture->bits = static_cast<int>(Integer(*bits, 8, 24));
            if (picture->bits != 8 && picture->bits != 24)
                Fail(*bits, "expected 8 or 24");
        }
    }

    PICTURESOURCE Picture(const toml::node& fileNode, const toml::table& table, const PICTURESOURCE& inherited) const
    {
        PICTURESOURCE picture = inherited;
        picture.path = File(fileNode);
        picture.place = At(fileNode);
        PictureOptions(table, &picture);
        return picture;
    }

    void Head(const toml::table& show, SHOWPLAN* plan, PICTURESOURCE* pictureDefaults) const
    {
        OnlyKeys(show, {"title", "notice", "background", "owner", "organisation", "preview", "created", "screen",
                        "screen_size", "fit", "bits", "compression"});
        SCRHEAD& head = plan->head;
        if (const toml::node* n = show.get("title"))
            Text(*n, head.title);
        if (const toml::node* n = show.get("notice"))
            Text(*n, head.notice);
        if (const toml::node* n = show.get("owner"))
            Text(*n, head.ownerName);
        if (const toml::node* n = show.get("organisation"))
            Text(*n, head.organisation);
        if (const toml::node* n = show.get("background"))
            head.backgroundColour = Colour(*n);
        if (const toml::node* n = show.get("compression"))
            plan->compressionLevel = static_cast<int>(Integer(*n, 1, 12));
        if (const toml::node* n = show.get("created"))
            head.created = static_cast<int32_t>(Integer(*n, INT32_MIN, INT32_MAX));
        PictureOptions(show, pictureDefaults);
        if (pictureDefaults->width) {
            head.screenWidth = pictureDefaults->width;
            head.screenHeight = pictureDefaults->height;
        }
        if (const toml::node* n = show.get("screen_size")) {
            const auto pair = Pair(*n, 0, INT32_MAX);
            head.screenWidth = pair.first;
            head.screenHeight = pair.second;
        }
        if (const toml::node* n = show.get("preview")) {
            // Fitted to the settings page's preview window, unless it says
            // to keep its size: preview = { file = "...", fit = "keep" }.
            PICTURESOURCE preview;
            preview.fit = Fit::Fit;
            preview.width = PREVIEW_WIDTH;
            preview.height = PREVIEW_HEIGHT;
            preview.bits = 24;
            if (const toml::table* t = n->as_table()) {
                OnlyKeys(*t, {"file", "fit"});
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

    void PictureBlock(const toml::table& t, BLOCKPLAN* block, const PICTURESOURCE& pictureDefaults) const
    {
        SCRIMAG& imag = block->imag;
        if (const toml::node* n = t.get("effect_in"))
            imag.effectIn = Effect(*n);
        if (const toml::node* n = t.get("effect_out"))
            imag.effectOut = Effect(*n);
        if (const toml::node* n = t.get("speed"))
            imag.speed = static_cast<int32_t>(Integer(*n, 0, 80));
        if (const toml::node* n = t.get("hold"))
            imag.holdTime = static_cast<int32_t>(Integer(*n, 0, INT32_MAX));
        if (const toml::node* n = t.get("display"))
            imag.displayTime = static_cast<int32_t>(Integer(*n, 0, INT32_MAX));
        if (const toml::node* n = t.get("position"))
            imag.position = Position(*n);
        if (const toml::node* n = t.get("x"))
            imag.x = static_cast<int32_t>(Integer(*n, INT32_MIN, INT32_MAX));
        if (const toml::node* n = t.get("y"))
            imag.y = static_cast<int32_t>(Integer(*n, INT32_MIN, INT32_MAX));
        if (const toml::node* n = t.get("remap"))
            imag.flags = Boolean(*n) ? (imag.flags | IMAG_REMAP) : (imag.flags & ~IMAG_REMAP);
        if (const toml::node* n = t.get("file"))
            block->picture = Picture(*n, t, pictureDefaults);
    }

    void TextBlock(const toml::table& t, BLOCKPLAN* block) const
    {
        SCRTEXT& text = block->text;
        if (const toml::node* n = t.get("text"))
            block->content = String(*n);
        if (const toml::node* n = t.get("font"))
            Text(*n, text.faceName);
        if (const toml::node* n = t.get("height"))
            text.fontHeight = static_cast<int32_t>(Integer(*n, -4096, 4096));
        if (const toml::node* n = t.get("colour"))
            text.textColour = Colour(*n);
        if (const toml::node* n = t.get("background"))
            text.backColour = Colour(*n);
        if (const toml::node* n = t.get("speed"))
            text.speed = static_cast<int32_t>(Integer(*n, 0, 80));
        if (const toml::node* n = t.get("display"))
            text.displayTime = static_cast<int32_t>(Integer(*n, 0, INT32_MAX));
        if (const toml::node* n = t.get("position"))
            text.position = Position(*n);
        if (const toml::node* n = t.get("x"))
            text.x = static_cast<int32_t>(Integer(*n, INT32_MIN, INT32_MAX));
        if (const toml::node* n = t.get("y"))
            text.y = static_cast<int32_t>(Integer(*n, INT32_MIN, INT32_MAX));
        if (const toml::node* n = t.get("box")) {
            const auto pair = Pair(*n, 0, INT32_MAX);
            text.boxWidth = pair.first;
            text.boxHeight = pair.second;
        }
        if (const toml::node* n = t.get("margin"))
            text.margin = static_cast<int32_t>(Integer(*n, 0, 4096));
        if (const toml::node* n = t.get("mode")) {
            static const char* modes[] = {"line", "line-across", "scroll", "scroll-across", "box", "column"};
            if (n->is_integer()) {
                text.mode = static_cast<int32_t>(Integer(*n, 0, 5));
            } else {
                const std::string name = String(*n);
                int found = -1;
                for (int i = 0; i < 6; ++i)
                    if (name == modes[i])
                        found = i;
                if (found < 0)
                    Fail(*n, "unknown mode \"" + name + "\" (line, line-across, scroll, scroll-across, box, column)");
                text.mode = found;
            }
        }
        if (const toml::node* n = t.get("align")) {
            const std::string name = String(*n);
            if (name == "left")
                text.alignment = ALIGN_LEFT;
            else if (name == "centre" || name == "center")
                text.alignment = ALIGN_CENTRE;
            else if (name == "right")
                text.alignment = ALIGN_RIGHT;
            else
                Fail(*n, "unknown alignment \"" + name + "\" (left, centre, right)");
        }
        const std::pair<const char*, uint32_t> flags[] = {{"bold", TEXT_BOLD},
                                                          {"italic", TEXT_ITALIC},
                                                          {"underline", TEXT_UNDERLINE},
                                                          {"transparent", TEXT_TRANSPARENT},
                                                          {"erase", TEXT_ERASE}};
        for (const auto& [key, bit] : flags)
            if (const toml::node* n = t.get(key))
                text.flags = Boolean(*n) ? (text.flags | bit) : (text.flags & ~bit);
    }

    void SoundBlock(const toml::table& t, BLOCKPLAN* block) const
    {
        if (const toml::node* n = t.get("file")) {
            block->source = File(*n);
            block->sond.kind = IsMidiName(block->source) ? TAG_MIDI : TAG_WAVE;
        }
        if (const toml::node* n = t.get("hold"))
            block->sond.flags = Boolean(*n) ? (block->sond.flags | SOND_HOLD) : (block->sond.flags & ~SOND_HOLD);
    }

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
            OnlyKeys(*t, pictures ? std::initializer_list<const char*>{"number", "file", "fit", "screen", "bits"}
                                  : std::initializer_list<const char*>{"number", "file"});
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
                object.picture = Picture(*file, *t, keep);
            } else {
                object.path = File(*file);
            }
            for (const OBJECTPLAN& other : objects)
                if (other.number == object.number)
                    Fail(*number, "number " + std::to_string(object.number) + " is taken");
            objects.push_back(object);
        }
        return objects;
    }

    void AppletBlock(const toml::table& t, BLOCKPLAN* block, const PICTURESOURCE& pictureDefaults) const
    {
        const toml::node* script = t.get("script");
        const toml::node* text = t.get("text");
        if ((script == nullptr) == (text == nullptr))
            Fail(t, "an applet needs either script = \"file\" or text = \"...\"");
        if (script) {
            block->source = File(*script);
            std::ifstream in(block->source, std::ios::binary);
            block->content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } else {
            block->content = String(*text);
        }
        if (const toml::node* n = t.get("stack"))
            block->appl.stackSize = static_cast<int32_t>(Integer(*n, INT32_MIN, INT32_MAX));
        if (const toml::node* n = t.get("pictures"))
            block->pictures = Objects(*n, true, pictureDefaults);
        if (const toml::node* n = t.get("sounds"))
            block->sounds = Objects(*n, false, pictureDefaults);
    }

    void AnimationBlock(const toml::table& t, BLOCKPLAN* block) const
    {
        SCRANIM& anim = block->anim;
        if (const toml::node* n = t.get("position"))
            anim.position = Position(*n);
        if (const toml::node* n = t.get("x"))
            anim.x = static_cast<int32_t>(Integer(*n, INT32_MIN, INT32_MAX));
        if (const toml::node* n = t.get("y"))
            anim.y = static_cast<int32_t>(Integer(*n, INT32_MIN, INT32_MAX));
        if (const toml::node* n = t.get("ends_with")) {
            const std::string when = String(*n);
            anim.flags &= ~(ANIM_ENDS_WITH_SLIDE | ANIM_ENDS_WITH_SHOW);
            if (when == "slide")
                anim.flags |= ANIM_ENDS_WITH_SLIDE;
            else if (when == "show")
                anim.flags |= ANIM_ENDS_WITH_SHOW;
            else if (when == "both")
                anim.flags |= ANIM_ENDS_WITH_SLIDE | ANIM_ENDS_WITH_SHOW;
            else if (when != "never")
                Fail(*n, "unknown ending \"" + when + "\" (slide, show, both, never)");
        }
        if (const toml::node* n = t.get("loops"))
            block->loopCount = static_cast<uint32_t>(Integer(*n, 0, UINT32_MAX));
        const toml::node* gif = t.get("gif");
        const toml::node* frames = t.get("frames");
        if ((gif == nullptr) == (frames == nullptr))
            Fail(t, "an animation needs either gif = \"file\" or frames = [...]");
        if (gif) {
            block->gif = File(*gif);
            block->place = At(*gif);
            return;
        }
        const toml::node* size = t.get("size");
        if (size == nullptr)
            Fail(t, "an animation from frames needs its window's size = [width, height]");
        const auto pair = Pair(*size, 1, ANIMATION_WINDOW_MAX);
        block->animWidth = pair.first;
        block->animHeight = pair.second;
        const toml::array* list = frames->as_array();
        if (list == nullptr || list->empty())
            Fail(*frames, "expected a list of frames");
        PICTURESOURCE keep;
        keep.fit = Fit::Keep;
        for (const toml::node& item : *list) {
            const toml::table* f = item.as_table();
            if (f == nullptr)
                Fail(item, "expected { file = \"...\", delay = ms, ... }");
            OnlyKeys(*f, {"file", "delay", "x", "y", "transparent", "restore", "bits"});
            const toml::node* file = f->get("file");
            if (file == nullptr)
                Fail(item, "a frame needs a file");
            FRAMEPLAN frame;
            frame.picture = Picture(*file, *f, keep);
            if (const toml::node* n = f->get("delay"))
                frame.delay = static_cast<uint32_t>(Integer(*n, 0, UINT32_MAX));
            if (const toml::node* n = f->get("x"))
                frame.x = static_cast<int32_t>(Integer(*n, INT32_MIN, INT32_MAX));
            if (const toml::node* n = f->get("y"))
                frame.y = static_cast<int32_t>(Integer(*n, INT32_MIN, INT32_MAX));
            if (const toml::node* n = f->get("transparent")) {
                frame.flags |= ANIMFRAME_TRANSPARENT;
                frame.transparent = n->is_integer() ? static_cast<uint32_t>(Integer(*n, 0, 255)) : Colour(*n);
            }
            if (const toml::node* n = f->get("restore"))
                frame.flags = Boolean(*n) ? (frame.flags | ANIMFRAME_RESTORE) : (frame.flags & ~ANIMFRAME_RESTORE);
            block->frames.push_back(frame);
        }
    }

    // The defaults a block of each type starts from.
    struct DEFAULTS {
        BLOCKPLAN picture, text, sound, applet, animation;
        PICTURESOURCE source;
    };

    void Defaults(const toml::table& defaults, DEFAULTS* d) const
    {
        OnlyKeys(defaults, {"picture", "text", "sound", "applet", "animation"});
        const std::pair<const char*, BLOCKPLAN*> kinds[] = {{"picture", &d->picture}, {"text", &d->text},
                                                            {"sound", &d->sound},     {"applet", &d->applet},
                                                            {"animation", &d->animation}};
        for (const auto& [key, block] : kinds)
            if (const toml::node* n = defaults.get(key)) {
                const toml::table* t = n->as_table();
                if (t == nullptr)
                    Fail(*n, "expected a table");
                Block(*t, block, *d, true);
                // The sizing options of pictures hold for every picture.
                if (block == &d->picture)
                    PictureOptions(*t, &d->source);
            }
    }

    void Block(const toml::table& t, BLOCKPLAN* block, const DEFAULTS& d, bool defaults) const
    {
        if (const toml::node* n = t.get("compress"))
            block->compress = Boolean(*n);
        switch (block->tag) {
        case TAG_IMAG:
            OnlyKeys(t, {"type", "file", "effect_in", "effect_out", "speed", "hold", "display", "position", "x", "y",
                         "remap", "fit", "screen", "bits", "compress"});
            if (!defaults && t.get("file") == nullptr)
                Fail(t, "a picture needs a file");
            if (defaults && t.get("file"))
                Fail(*t.get("file"), "defaults name no file");
            PictureBlock(t, block, d.source);
            break;
        case TAG_TEXT:
            OnlyKeys(t, {"type", "text", "font", "height", "colour", "background", "speed", "display", "position",
                         "x", "y", "box", "margin", "mode", "align", "bold", "italic", "underline", "transparent",
                         "erase", "compress"});
            TextBlock(t, block);
            break;
        case TAG_SOND:
            OnlyKeys(t, {"type", "file", "hold", "compress"});
            if (!defaults && t.get("file") == nullptr)
                Fail(t, "a sound needs a file");
            SoundBlock(t, block);
            break;
        case TAG_APPL:
            OnlyKeys(t, {"type", "script", "text", "stack", "pictures", "sounds", "compress"});
            if (!defaults)
                AppletBlock(t, block, d.source);
            else if (const toml::node* n = t.get("stack"))
                block->appl.stackSize = static_cast<int32_t>(Integer(*n, INT32_MIN, INT32_MAX));
            break;
        case TAG_ANIM:
            OnlyKeys(t, {"type", "gif", "frames", "size", "loops", "position", "x", "y", "ends_with", "compress"});
            if (!defaults)
                AnimationBlock(t, block);
            break;
        }
    }

    uint32_t TypeOf(const toml::table& t) const
    {
        const toml::node* type = t.get("type");
        if (type == nullptr)
            Fail(t, "a block needs a type (picture, text, sound, applet, animation)");
        const std::string name = String(*type);
        static const std::pair<const char*, uint32_t> types[] = {
            {"picture", TAG_IMAG}, {"text", TAG_TEXT}, {"sound", TAG_SOND}, {"applet", TAG_APPL}, {"animation", TAG_ANIM}};
        for (const auto& [text, tag] : types)
            if (name == text)
                return tag;
        Fail(*type, "unknown block type \"" + name + "\" (picture, text, sound, applet, animation)");
    }

    SHOWPLAN Read(const toml::table& root) const
    {
        OnlyKeys(root, {"show", "defaults", "block"});
        SHOWPLAN plan;
        plan.head = ShowDefaultHead("", RGB(0, 0, 0));
        plan.head.created = 0;
        DEFAULTS d;
        d.source.width = 1920;
        d.source.height = 1080;
        d.picture.tag = TAG_IMAG;
        d.picture.imag.speed = 60;
        d.picture.imag.holdTime = 3;
        d.picture.imag.displayTime = 1;
        d.picture.imag.effectIn = d.picture.imag.effectOut = EFFECT_RANDOM;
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
            if (!show->is_table())
                Fail(*show, "expected a table [show]");
            Head(*show->as_table(), &plan, &d.source);
        }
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
                BLOCKPLAN block = tag == TAG_IMAG   ? d.picture
                                  : tag == TAG_TEXT ? d.text
                                  : tag == TAG_SOND ? d.sound
                                  : tag == TAG_APPL ? d.applet
                                                    : d.animation;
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
    const std::string ext = fs::path(path).extension().string();
    return strcasecmp(ext.c_str(), ".mid") == 0 || strcasecmp(ext.c_str(), ".midi") == 0;
}

SHOWPLAN ReadManifest(const std::string& path)
{
    toml::table root;
    try {
        root = toml::parse_file(path);
    } catch (const toml::parse_error& error) {
        const toml::source_region& s = error.source();
        throw ManifestError(PLACE{path, static_cast<int>(s.begin.line), static_cast<int>(s.begin.column)},
                            std::string(error.description()));
    }
    const fs::path folder = fs::path(path).parent_path();
    return Reader(path, folder.empty() ? fs::path(".") : folder).Read(root);
}
