/*
 * Formats every message as the place, then error or warning, then the words, and builds
 * ToolError's text from one such line or from several joined by newlines.
 */
#include "text/messages.h"

#include <cerrno>
#include <cstring>

std::string PLACE::Text() const
{
    if (file.empty())
        return "vistrel";
    std::string text = file;
    if (line > 0)
        text += ":" + std::to_string(line) + ":" + std::to_string(column);
    return text;
}

std::string Message(const PLACE& where, Severity severity, const std::string& what)
{
    return where.Text() + (severity == Severity::Error ? ": error: " : ": warning: ") + what;
}

ToolError::ToolError(const PLACE& where, const std::string& what)
    : std::runtime_error(Message(where, Severity::Error, what))
{
}

namespace {

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

}  // namespace

ToolError::ToolError(const std::vector<std::string>& lines) : std::runtime_error(Lines(lines)) {}

ImportError::ImportError(const std::string& path, const std::string& what) : ToolError(PLACE{path}, what) {}

std::string MiB(uint64_t bytes)
{
    constexpr uint64_t MEBIBYTE = 1 << 20;
    // Any remainder adds one: 1048577 bytes gives 2 MiB, and 0 gives 0 MiB.
    return std::to_string(bytes / MEBIBYTE + (bytes % MEBIBYTE != 0)) + " MiB";
}

std::string ErrnoText() { return std::strerror(errno); }
