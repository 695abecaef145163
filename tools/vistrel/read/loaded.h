// A show file loaded as the player loads its own: the block list the
// player's loader fills and the BLOCKSET, both freed when this goes. info,
// extract and lint read shows through it.
#pragma once

#include <string>

#include "show/block.h"

class LOADEDSHOW {
public:
    explicit LOADEDSHOW(const std::string& path);

    // False when the system made no block list (nothing is loaded then).
    bool listed() const { return list_ != nullptr; }
    // True when the player's loader took the show.
    bool loaded() const { return loaded_; }
    const BLOCKSET* set() const { return &set_; }
    // The blocks the loader listed, HEAD first.
    int count() const;
    bool Get(int index, BLOCK* block) const;
    // Why the show cannot be listed or loaded, as a message about `path`;
    // empty when it is loaded.
    std::string Problem() const;

    ~LOADEDSHOW();
    LOADEDSHOW(const LOADEDSHOW&) = delete;
    LOADEDSHOW& operator=(const LOADEDSHOW&) = delete;

private:
    std::string path_;
    HWND window_ = nullptr, list_ = nullptr;
    BLOCKSET set_{};
    bool loaded_ = false;
};
