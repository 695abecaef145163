/*
 * Turns a folder of picture files into a show plan. It lists the regular files whose extension
 * names a picture kind and sorts them by path, shuffling them after that when asked. It then
 * builds a head carrying the screen size, the shuffle flag and a title made from the folder's
 * name. It adds one picture block per file, and each of these blocks gets the same effects, timing
 * and fit. Any failure comes back as a ManifestError that carries the folder's path.
 */
#include "folder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>

#include "codepage.h"
#include "manifest.h"

namespace fs = std::filesystem;

namespace {

bool IsPictureName(const fs::path& path)
{
    // A name starting with '.' is hidden; this also covers the "._" files.
    if (path.filename().string().rfind('.', 0) == 0)
        return false;
    // Compared without regard to case, so "A.JPG" counts; a name with no extension gives an empty
    // string that matches none.
    static const char* extensions[] = {".jpg", ".jpeg", ".png", ".gif", ".webp", ".tif", ".tiff", ".bmp"};
    const std::string ext = path.extension().string();
    for (const char* e : extensions)
        if (strcasecmp(ext.c_str(), e) == 0)
            return true;
    return false;
}

}  // namespace

SHOWPLAN PlanFolder(const std::string& dir, const FOLDEROPTIONS& options)
{
    std::vector<fs::path> files;
    std::error_code error;
    // With the error_code overload, a failed iteration is not thrown; it leaves `error` set, and
    // that is checked after the loop.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error))
        if (entry.is_regular_file() && IsPictureName(entry.path()))
            files.push_back(entry.path());
    if (error)
        throw ManifestError(PLACE{dir}, "cannot read the folder: " + error.message());
    // Sorting first means a given seed always starts from the same order and so always gives the
    // same shuffle.
    std::sort(files.begin(), files.end());
    if (files.empty())
        throw ManifestError(PLACE{dir}, "no picture in the folder (JPEG, PNG, GIF, WebP, TIFF or BMP)");
    if (options.shuffle) {
        // Fisher-Yates over the standard generator, whose numbers are the
        // same everywhere: the same seed gives the same order.
        std::mt19937_64 random(options.seed);
        // The list is known not to be empty here, so size() - 1 cannot wrap. With three files, i =
        // 2 swaps with index random() % 3, then i = 1 swaps with random() % 2.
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
    // A path ending in a separator, such as "pics/", has an empty filename, so its parent "pics"
    // names the show instead.
    fs::path name = fs::path(dir);
    if (name.filename().empty())
        name = name.parent_path();
    // The title in the show's code page; a character it lacks becomes '?'.
    std::string title = name.filename().string(), bytes, reason;
    size_t at = 0;
    // The conversion reports at `at` the first character it cannot map. That character's lead byte
    // and its 10xxxxxx continuation bytes are replaced by one '?'. For example, a three-byte
    // character at offset 2 spans bytes 2 to 4, so `end` stops at 5. The conversion is then tried
    // again.
    while (!ShowTextFromUtf8(title, &bytes, &at, &reason)) {
        size_t end = at + 1;
        while (end < title.size() && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80)
            ++end;
        title.replace(at, end - at, "?");
    }
    // At most one byte fewer than the field holds is copied, so a long title is cut short.
    std::strncpy(plan.head.title, bytes.c_str(), sizeof plan.head.title - 1);
    for (const fs::path& file : files) {
        BLOCKPLAN block;
        block.tag = TAG_IMAG;
        block.place = PLACE{file.string()};
        block.imag.effectIn = EFFECT_RANDOM;
        block.imag.effectOut = EFFECT_RANDOM;
        block.imag.speed = 60;
        block.imag.holdTime = options.hold;
        // A transition time of zero or less leaves IMAG_TIMED clear.
        if (options.transitionMs > 0) {
            block.imag.flags |= IMAG_TIMED;
            block.imag.transitionMs = options.transitionMs;
        }
        block.imag.displayTime = 1;
        block.picture.path = file.string();
        block.picture.place = block.place;
        block.picture.fit = options.fill ? Fit::Fill : Fit::Fit;
        block.picture.width = options.width;
        block.picture.height = options.height;
        // Unless strict, a picture that cannot be read may be left out instead of failing the
        // build.
        block.skippable = !options.strict;
        plan.blocks.push_back(block);
    }
    return plan;
}
