/*
 * Looks for the player of the requested width in two places relative to the tool's folder, and
 * returns the first that is a regular file, in canonical form. When the folder is unknown or
 * neither place has one, the error names both places and how to get a player.
 */
#include "system/locate.h"

#include <filesystem>

namespace fs = std::filesystem;

bool FindPlayer(bool thirtyTwo, std::string* path, std::string* error)
{
    const std::string bits = thirtyTwo ? "32" : "64";
    const std::string preset = thirtyTwo ? "win32" : "win64";
    const fs::path folder = fs::u8path(ProgramFolder());
    if (!folder.empty()) {
        // Beside the tool, or in the build tree the tool was built in
        // (build/PRESET/tools/vistrel).
        const fs::path candidates[] = {folder / ("vistrel" + bits + ".scr"),
                                       folder / ".." / ".." / preset / "src" / "vistrel.scr"};
        for (const fs::path& candidate : candidates) {
            // Errors from the filesystem checks are dropped, so a candidate that cannot be read
            // counts as absent.
            std::error_code ignored;
            if (fs::is_regular_file(candidate, ignored)) {
                *path = fs::weakly_canonical(candidate, ignored).string();
                return true;
            }
        }
    }
    *error = "no " + bits + "-bit player beside the tool (vistrel" + bits + ".scr) or in its build tree (build/" +
             preset + "/src/vistrel.scr); build one with \"cmake --preset " + preset + " && cmake --build build/" +
             preset + " --target vistrel\" in the source tree, take the one of a release, or name one with --player PATH";
    return false;
}
