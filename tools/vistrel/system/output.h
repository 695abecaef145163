// An output file written whole or not at all: the bytes go to a hidden
// temporary file beside it, renamed over it when complete and removed on
// every failure, an interrupt (Ctrl-C) included.
#pragma once

#include <fstream>
#include <string>

class OUTPUTFILE {
public:
    explicit OUTPUTFILE(const std::string& path);
    ~OUTPUTFILE();
    OUTPUTFILE(const OUTPUTFILE&) = delete;
    OUTPUTFILE& operator=(const OUTPUTFILE&) = delete;

    std::ofstream& stream() { return out_; }
    const std::string& temporary() const { return temporary_; }
    // Closes and renames the file over the output; false (with the reason)
    // when either fails, the temporary file then removed.
    bool Commit(std::string* error);

private:
    std::string path_, temporary_;
    std::ofstream out_;
    bool committed_ = false;
};

// The platform's part: the temporary file an interrupt must remove (none
// after the output is whole).
void RemoveOnInterrupt(const std::string& path);
