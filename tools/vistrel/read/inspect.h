// The layout of a show file as it lies on disk: where the show starts, each
// block's place, tag, size and flags; and, when the chain breaks, where and
// why, in words. The player's loader decides whether a show plays; this
// walk is there to say what is wrong with one that does not.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "show/writer.h"

struct BLOCKAT {
    uint32_t tag;
    uint64_t offset;     // from the start of the file
    uint32_t size;       // as stored: header and payload
    uint32_t flags;
};

struct SHOWLAYOUT {
    uint64_t fileSize = 0;
    uint64_t showStart = 0, showLength = 0;
    std::vector<BLOCKAT> blocks;
    bool endsEarly = false;   // an unknown block of size 0 ended the walk
    std::string problem;      // why the chain breaks; empty when it does not
};

// False, with the problem said, when the chain breaks.
bool InspectShow(const ShowBytes& file, SHOWLAYOUT* layout);
// The four letters of a tag, '?' for what is not printable.
std::string BlockName(uint32_t tag);
bool ReadFile(const std::string& path, ShowBytes* bytes, std::string* error);
