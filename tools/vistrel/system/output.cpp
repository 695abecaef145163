/*
 * OUTPUTFILE writes to a dot-prefixed .part file in the output's folder and registers it for
 * removal on interrupt. Commit closes it and renames it over the target; the destructor deletes it
 * unless Commit succeeded.
 */
#include "system/output.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// What a file of the same folder is called while it is being written.
std::string TemporaryName(const std::string& output)
{
    const fs::path path = fs::u8path(output);
    // For out/show.scr this is out/.show.scr.part: the same folder keeps the rename on one file
    // system.
    return (path.parent_path() / ("." + path.filename().string() + ".part")).string();
}

}  // namespace

OUTPUTFILE::OUTPUTFILE(const std::string& path) : path_(path), temporary_(TemporaryName(path))
{
    RemoveOnInterrupt(temporary_);
    out_.open(fs::u8path(temporary_), std::ios::binary | std::ios::trunc);
}

OUTPUTFILE::~OUTPUTFILE()
{
    if (committed_)
        return;
    out_.close();
    std::error_code ignored;
    fs::remove(fs::u8path(temporary_), ignored);
    RemoveOnInterrupt("");
}

bool OUTPUTFILE::Commit(std::string* error)
{
    out_.close();
    // A failed Commit leaves committed_ false, so the destructor still removes the temporary file
    // and clears the interrupt path.
    if (!out_) {
        *error = "cannot write " + temporary_ + ": " + std::strerror(errno);
        return false;
    }
    std::error_code renamed;
    fs::rename(fs::u8path(temporary_), fs::u8path(path_), renamed);
    if (renamed) {
        *error = "cannot write " + path_ + ": " + renamed.message();
        return false;
    }
    committed_ = true;
    RemoveOnInterrupt("");
    return true;
}
