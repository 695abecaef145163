/*
 * Loads a show as the player does. The constructor makes a block-list window, fills it through the
 * player's LoadScrFile into a BLOCKSET, and the destructor frees both. count and Get read from
 * that list, and Problem puts a failed listing or loading into words.
 */
#include "read/loaded.h"

#include "show/blockstore.h"
#include "show/loader.h"
#include "system/blocklist.h"
#include "text/messages.h"

LOADEDSHOW::LOADEDSHOW(const std::string& path) : path_(path), list_(CreateBlockList(&window_))
{
    // Loaded only when the list exists and the loader returns nonzero.
    loaded_ = list_ != nullptr && LoadScrFile(list_, &set_, path.c_str()) != 0;
}

LOADEDSHOW::~LOADEDSHOW()
{
    // The blocks are freed before the list window that listed them is destroyed.
    FreeBlocks(window_, &set_);
    DestroyBlockList(window_);
}

int LOADEDSHOW::count() const { return list_ ? static_cast<int>(SendMessageA(list_, LB_GETCOUNT, 0, 0)) : 0; }

bool LOADEDSHOW::Get(int index, BLOCK* block) const { return list_ && GetBlock(list_, index, block) != 0; }

std::string LOADEDSHOW::Problem() const
{
    if (!listed())
        return Message(PLACE{}, Severity::Error,
                       std::string("cannot make the block list the player's loader fills: ") + BLOCKLIST_FAILURE);
    if (!loaded())
        return Message(PLACE{path_}, Severity::Error, "no show the player plays (vistrel info says why)");
    return "";
}
