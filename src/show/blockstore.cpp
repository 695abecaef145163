/*
 * Keeps a show's blocks in the saver window's hidden list box, where each item's data is a movable
 * memory handle holding one BLOCK record. AppendBlock adds an item, and AllocateBlock copies the
 * record into new memory. GetBlock and PutBlock copy whole records out of and back into an item,
 * so a block is changed by reading it, editing the copy and putting it back. FreeBlock and
 * FreeBlocks free records with their handles. LockBlockSet and UnlockBlockSet bracket each use of
 * the window's BLOCKSET.
 */
#include "show/blockstore.h"

#include <cstring>
#include <ctime>

#include "platform/guards.h"
#include "platform/machine.h"
#include "show/music.h"
#include "show/objects.h"
#include "show/payload.h"

namespace {

// Every lookup of an item's memory goes through here, so an out-of-range index or an empty item
// reads as no memory.
HGLOBAL ItemMemory(HWND list, int index)
{
    LRESULT data = SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    // LB_ERR for an index out of range; 0 for an item without a block.
    if (index < 0 || data <= 0)
        return nullptr;
    return reinterpret_cast<HGLOBAL>(data);
}

void FreeObjectList(HGLOBAL list, int32_t count)
{
    if (list == nullptr)
        return;
    // Each object's own data is freed first, then the list that records the objects.
    for (int32_t i = 0; i < count; ++i) {
        APPLETOBJECT object{};
        if (HGLOBAL data = GetAppletObject(list, i, &object))
            MovableFree(data);
    }
    MovableFree(list);
}

}  // namespace

// Zeroes the whole record first, so every header except the one for the tag stays zero. Only IMAG,
// SOND and ANIM store the payload. An unknown tag returns 0 and leaves the record zeroed.
int CreateBlock(void*, BLOCKSET*, BLOCK* block, uint32_t tag, HGLOBAL payload, long)
{
    std::memset(block, 0, sizeof *block);
    switch (tag) {
    case TAG_HEAD: {
        SCRHEAD& head = block->head;
        head.tag = TAG_HEAD;
        head.size = HEAD_HEADER_SIZE;
        // A new HEAD records the current primary screen size, the creation time as a 32-bit value
        // and the machine's names.
        head.screenWidth = GetSystemMetrics(SM_CXSCREEN);
        head.screenHeight = GetSystemMetrics(SM_CYSCREEN);
        head.created = static_cast<int32_t>(std::time(nullptr));
        head.version = HEAD_VERSION;
        GetMachineName(head.ownerName, head.organisation);
        break;
    }
    case TAG_IMAG:
        block->imag.tag = TAG_IMAG;
        block->imag.size = IMAG_HEADER_SIZE;
        block->payload = payload;
        break;
    case TAG_TEXT:
        block->text.tag = TAG_TEXT;
        block->text.size = TEXT_HEADER_SIZE;
        break;
    case TAG_SOND:
        block->sond.tag = TAG_SOND;
        block->sond.size = SOND_HEADER_SIZE;
        block->payload = payload;
        // dataSize is the handle's size as GlobalSize reports it, or 0 without a payload.
        block->sond.dataSize = static_cast<uint32_t>(payload ? GlobalSize(payload) : 0);
        break;
    case TAG_APPL:
        block->appl.tag = TAG_APPL;
        block->appl.size = APPL_HEADER_SIZE;
        break;
    case TAG_ANIM:
        block->anim.tag = TAG_ANIM;
        block->anim.size = ANIM_HEADER_SIZE;
        block->payload = payload;
        break;
    case TAG_ENDB:
        block->endb.tag = TAG_ENDB;
        block->endb.size = ENDB_HEADER_SIZE;
        break;
    default:
        return 0;
    }
    block->tag = tag;
    return 1;
}

int AppendBlock(HWND list, BLOCKSET* set, const BLOCK* block)
{
    if (set == nullptr)
        return 0;
    // The string is only a placeholder; the item's data carries the block.
    LRESULT index = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(" "));
    if (index < 0)
        return 0;
    // When the memory cannot be attached, the placeholder is deleted, leaving the list as it was.
    if (AllocateBlock(list, static_cast<int>(index), block) == nullptr) {
        SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
        return 0;
    }
    // Adding 1 lets 0 mean failure: the first item gives 1.
    return static_cast<int>(index) + 1;
}

HGLOBAL AllocateBlock(HWND list, int index, const BLOCK* block)
{
    GlobalBlockGuard mem(MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BLOCK)));
    if (!mem)
        return nullptr;
    if (block != nullptr) {
        // A block that cannot be filled must not be listed as if it held the
        // record: that would lose the payload it was meant to own.
        GlobalLockGuard<BLOCK> record(mem.get());
        if (!record)
            return nullptr;
        *record = *block;
    }
    // mem.release() runs only after the item holds the handle. On any earlier failure the memory
    // stays with the guard. A null block leaves the record zero-filled.
    if (SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(mem.get())) == LB_ERR)
        return nullptr;
    return mem.release();
}

int GetBlock(HWND list, int index, BLOCK* block)
{
    // The copy shares the handles still owned by the item, so freeing them through the copy frees
    // the item's too.
    GlobalLockGuard<BLOCK> record(ItemMemory(list, index));
    if (!record)
        return 0;
    *block = *record;
    return 1;
}

// Returns 1 even when the memory could not be locked and nothing was written; only a missing item
// gives 0.
int PutBlock(HWND list, int index, const BLOCK* block)
{
    HGLOBAL mem = ItemMemory(list, index);
    if (mem == nullptr)
        return 0;
    GlobalLockGuard<BLOCK> record(mem);
    if (record)
        *record = *block;
    return 1;
}

// Frees every handle the record holds and then zeroes it, so a second call finds null handles and
// zero counts and frees nothing.
int DestroyBlock(BLOCK* block)
{
    if (block->payload)
        MovableFree(block->payload);
    if (block->caption)
        MovableFree(block->caption);
    FreeObjectList(block->pictures, block->pictureCount);
    FreeObjectList(block->sounds, block->soundCount);
    std::memset(block, 0, sizeof *block);
    return 0;
}

// The item data is cleared after its memory is freed, so a later call on the same index frees
// nothing.
int FreeBlock(HWND list, int index)
{
    BLOCK block;
    if (GetBlock(list, index, &block))
        DestroyBlock(&block);
    if (HGLOBAL mem = ItemMemory(list, index)) {
        MovableFree(mem);
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(index), 0);
    }
    return 0;
}

// The set is zeroed once its file is closed and its music freed, so no pointer to them remains.
// The list is then found as the window's BLOCKLIST_ID child and emptied.
int FreeBlocks(HWND window, BLOCKSET* set)
{
    if (set == nullptr)
        return 0;
    // The show file and the music are the set's.
    CloseShowFile(set);
    FreeMusicList(set->music);
    std::memset(set, 0, sizeof *set);
    HWND list = GetDlgItem(window, BLOCKLIST_ID);
    LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        FreeBlock(list, static_cast<int>(i));
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    return 0;
}

// set->window is rewritten on each lock. Each successful lock needs a matching UnlockBlockSet.
BLOCKSET* LockBlockSet(HWND window)
{
    auto mem = reinterpret_cast<HGLOBAL>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (mem == nullptr)
        return nullptr;
    auto* set = static_cast<BLOCKSET*>(GlobalLock(mem));
    if (set)
        set->window = window;
    return set;
}

int UnlockBlockSet(HWND window)
{
    auto mem = reinterpret_cast<HGLOBAL>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (mem)
        GlobalUnlock(mem);
    return 0;
}

// Scans the items in list order and copies the first HEAD found. An empty list, or one with no
// HEAD, gives 0 and leaves *block untouched.
int GetHeaderBlock(HWND list, BLOCKSET*, BLOCK* block)
{
    LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        BLOCK candidate;
        if (GetBlock(list, static_cast<int>(i), &candidate) && candidate.tag == TAG_HEAD) {
            *block = candidate;
            return 1;
        }
    }
    return 0;
}
