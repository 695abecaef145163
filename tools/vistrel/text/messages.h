// What the tool says, in one form, like a compiler's: "WHERE: error: WHAT"
// or "WHERE: warning: WHAT". WHERE is the file a message is about, with
// the line and column when they are known ("show.toml:12:5"), or the
// tool's own name when no file is; the words of the library or the system
// that failed come after the tool's own. Errors travel as ToolError and are
// printed where a command ends.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Where a message is about: "show.toml:12:5", "photo.jpg", or the tool.
struct PLACE {
    std::string file;
    int line = 0, column = 0;
    std::string Text() const;
};

enum class Severity { Error, Warning };

// The one form of every line the tool says about its work.
std::string Message(const PLACE& where, Severity severity, const std::string& what);

// An error with its place; what() is the whole line.
class ToolError : public std::runtime_error {
public:
    ToolError(const PLACE& where, const std::string& what);
    // Several errors found in one reading, one line each.
    explicit ToolError(const std::vector<std::string>& lines);
};

// An input file that cannot become a payload (a picture that does not
// decode, a sound too long): a folder build leaves such a picture out with
// a warning instead of failing.
class ImportError : public ToolError {
public:
    ImportError(const std::string& path, const std::string& what);
};

// A size in whole mebibytes, rounded up: "275 MiB".
std::string MiB(uint64_t bytes);
// The system's words for the last failed C library call (errno).
std::string ErrnoText();
// The system's words for an error code of the platform (on Windows an
// HRESULT or a Win32 error, with its number: "... (0x80070002)"; elsewhere
// an errno value).
std::string SystemErrorText(uint32_t code);
