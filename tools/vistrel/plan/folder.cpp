#include "plan/folder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>

#include "plan/defaults.h"
#include "plan/manifest.h"
#include "text/codepage.h"

namespace fs = std::filesystem;

namespace {

bool IsPictureName(const fs::path& path)
{
    if (path.filename().string().rfind('.', 0) == 0)
        return false;
    static const char* extensions[] = {".jpg", ".jpeg", ".png", ".gif", ".webp", ".tif", ".tiff", ".bmp"};
    const std::string ext = path.extension().string();
    for (const char* e : extensions)
        if (strcasecmp(ext.c_str(), e) == 0)
            return true;
    return false;
}

bool HasExtension(const fs::path& path, std::initializer_list<const char*> extensions)
{
    if (path.filename().string().rfind('.', 0) == 0)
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

}  // namespace

bool IsMusicName(const fs::path& path)
{
    return HasExtension(path, {".mp3", ".wav", ".ogg", ".oga", ".opus", ".flac", ".m4a", ".aac", ".wma"});
}

SHOWPLAN PlanFolder(const std::string& dir, const FOLDEROPTIONS& options)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::u8path(dir), error))
        if (entry.is_regular_file() && IsPictureName(entry.path()))
            files.push_back(entry.path());
    if (error)
        throw ToolError(PLACE{dir}, "cannot read the folder: " + error.message());
    std::sort(files.begin(), files.end());
    if (files.empty())
        throw ToolError(PLACE{dir}, "no picture in the folder (JPEG, PNG, GIF, WebP, TIFF or BMP)");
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
    // The title in the show's code page; a character it lacks becomes '?'.
    const std::string title = ShowTextLossy(name.filename().u8string());
    std::strncpy(plan.head.title, title.c_str(), sizeof plan.head.title - 1);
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
