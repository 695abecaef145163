#include "plan/folder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>

#include "plan/defaults.h"
#include "plan/manifest.h"
#include "platform/limits.h"
#include "text/codepage.h"

namespace fs = std::filesystem;

namespace {

// Hidden files and folders (a name that starts with a dot, which also
// covers the "._" files macOS leaves beside copied files).
bool IsHiddenName(const fs::path& path)
{
    return path.filename().u8string().rfind('.', 0) == 0;
}

bool HasExtension(const fs::path& path, std::initializer_list<const char*> extensions)
{
    if (IsHiddenName(path))
        return false;
    const std::string ext = path.extension().string();
    for (const char* e : extensions)
        if (strcasecmp(ext.c_str(), e) == 0)
            return true;
    return false;
}

// The music a folder show takes: one sound file, or every sound file of a
// folder in name order.
MUSICPLAN FolderMusic(const std::string& source, bool shuffle)
{
    MUSICPLAN music;
    music.shuffle = shuffle;
    std::error_code error;
    const fs::path path = fs::u8path(source);
    std::vector<fs::path> files;
    if (fs::is_directory(path, error)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(path, error))
            if (entry.is_regular_file() && IsMusicName(entry.path()))
                files.push_back(entry.path());
        if (error)
            throw ToolError(PLACE{source}, "cannot read the folder: " + error.message());
        std::sort(files.begin(), files.end());
        if (files.empty())
            throw ToolError(PLACE{source}, "no music in the folder (MP3, WAV, Ogg, FLAC)");
    } else if (fs::is_regular_file(path, error)) {
        files.push_back(path);
    } else {
        throw ToolError(PLACE{source}, "no such file or folder of music");
    }
    for (const fs::path& file : files) {
        music.tracks.push_back(file.string());
        music.places.push_back(PLACE{file.u8string()});
    }
    return music;
}

bool IsPictureName(const fs::path& path)
{
    return HasExtension(path, {".jpg", ".jpeg", ".png", ".gif", ".webp", ".tif", ".tiff", ".bmp"});
}

// The pictures of a folder in path order, and of its subfolders in their
// place among its files when asked. A folder reached again through a link
// is passed over, so links that loop end.
struct FOLDERWALK {
    bool subfolders = true;
    std::vector<fs::path> pictures;
    std::set<fs::path> seen;   // the folders walked, by their canonical paths
};

void Walk(FOLDERWALK* walk, const fs::path& folder, const std::string& shown, int depth)
{
    std::error_code error;
    const fs::path real = fs::canonical(folder, error);
    if (error && depth == 0)
        throw ToolError(PLACE{shown}, "cannot read the folder: " + error.message());
    if (error || !walk->seen.insert(real).second)
        return;
    std::vector<fs::directory_entry> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (!IsHiddenName(entry.path()))
            entries.push_back(entry);
    if (error)
        throw ToolError(PLACE{shown}, "cannot read the folder: " + error.message());
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        return NaturalLess(a.path().filename().u8string(), b.path().filename().u8string());
    });
    for (const fs::directory_entry& entry : entries) {
        std::error_code kind;
        if (entry.is_directory(kind)) {
            if (walk->subfolders && depth < FOLDER_MAX_DEPTH)
                Walk(walk, entry.path(), entry.path().u8string(), depth + 1);
        } else if (entry.is_regular_file(kind) && IsPictureName(entry.path())) {
            walk->pictures.push_back(entry.path());
            // More than a show holds: stop before reading any of them.
            if (walk->pictures.size() > static_cast<size_t>(SHOW_MAX_BLOCKS))
                throw ToolError(PLACE{shown}, "more than " + std::to_string(SHOW_MAX_BLOCKS) +
                                                  " pictures, the most a show holds" +
                                                  (walk->subfolders ? " (--no-subfolders takes the folder alone)" : ""));
        }
    }
}

}  // namespace

bool NaturalLess(const std::string& a, const std::string& b)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            // Numbers by their value: the run without its leading zeros,
            // the shorter first, then digit by digit.
            size_t ei = i, ej = j;
            while (ei < a.size() && digit(a[ei])) ++ei;
            while (ej < b.size() && digit(b[ej])) ++ej;
            size_t si = i, sj = j;
            while (si + 1 < ei && a[si] == '0') ++si;
            while (sj + 1 < ej && b[sj] == '0') ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj;
            const int order = a.compare(si, ei - si, b, sj, ej - sj);
            if (order != 0)
                return order < 0;
            i = ei;
            j = ej;
            continue;
        }
        const char ca = lower(a[i]), cb = lower(b[j]);
        if (ca != cb)
            return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
        ++i;
        ++j;
    }
    if (i != a.size() || j != b.size())
        return j != b.size();
    // Equal but for case or leading zeros: the bytes decide, so the order
    // is total.
    return a < b;
}

std::vector<fs::path> FolderPictures(const std::string& dir, bool subfolders)
{
    FOLDERWALK walk;
    walk.subfolders = subfolders;
    Walk(&walk, fs::u8path(dir), dir, 0);
    return walk.pictures;
}

bool IsMusicName(const fs::path& path)
{
    return HasExtension(path, {".mp3", ".wav", ".ogg", ".oga", ".opus", ".flac", ".m4a", ".aac", ".wma"});
}

SHOWPLAN PlanFolder(const std::string& dir, const FOLDEROPTIONS& options)
{
    std::vector<fs::path> files = FolderPictures(dir, options.subfolders);
    if (files.empty())
        throw ToolError(PLACE{dir}, std::string("no picture in the folder") +
                                        (options.subfolders ? " or its subfolders" : "") +
                                        " (JPEG, PNG, GIF, WebP, TIFF or BMP)");
    if (options.shuffle) {
        // Fisher-Yates over the standard generator, whose numbers are the
        // same everywhere: the same seed gives the same order.
        std::mt19937_64 random(options.seed);
        for (size_t i = files.size() - 1; i > 0; --i)
            std::swap(files[i], files[static_cast<size_t>(random() % (i + 1))]);
    }
    SHOWPLAN plan;
    plan.head = ShowDefaultHead("", RGB(0, 0, 0));
    plan.head.created = 0;
    plan.head.screenWidth = options.width;
    plan.head.screenHeight = options.height;
    if (options.playerShuffles)
        plan.head.flags |= HEAD_SHUFFLE;
    plan.head.flags = (plan.head.flags & ~HEAD_MONITORS) | (options.monitors & HEAD_MONITORS);
    if (!options.music.empty())
        plan.music = FolderMusic(options.music, options.playerShuffles);
    fs::path name = fs::u8path(dir);
    if (name.filename().empty())
        name = name.parent_path();
    // The title in the show's code page, or in UTF-8 when it has letters
    // the code page lacks.
    const SHOWTEXT title = StoredShowText(name.filename().u8string());
    const size_t length = title.utf8 ? Utf8Cut(title.bytes, sizeof plan.head.title - 1)
                                     : std::min(title.bytes.size(), sizeof plan.head.title - 1);
    std::memcpy(plan.head.title, title.bytes.data(), length);
    if (title.utf8)
        plan.head.flags |= HEAD_UTF8;
    for (const fs::path& file : files) {
        BLOCKPLAN block = DefaultBlock(TAG_IMAG);
        block.place = PLACE{file.string()};
        block.imag.holdTime = options.hold;
        block.imag.transitionMs = options.transitionMs;
        if (options.transitionMs <= 0)
            block.imag.flags &= ~IMAG_TIMED;
        block.picture.path = file.string();
        block.picture.place = block.place;
        block.picture.fit = options.fill ? Fit::Fill : Fit::Fit;
        block.picture.width = options.width;
        block.picture.height = options.height;
        block.skippable = !options.strict;
        block.caption = options.captions;
        // Each picture fades into the next, the one before staying until it
        // has gone; else the player picks the classic effects.
        if (options.effects == Effects::Crossfade) {
            block.imag.effectIn = EFFECT_CROSSFADE;
            block.imag.effectOut = EFFECT_NCLEAR;
        }
        if (options.motion)
            block.imag.flags |= IMAG_MOTION;
        plan.blocks.push_back(block);
    }
    return plan;
}
