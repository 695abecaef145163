/*
 * Starts a listed block as the player does, then says in words why it would not play. STARTEDBLOCK
 * reads the payload with ReadyBlockPayload, or an applet's pictures when it stores no payload, and
 * frees what it read. Problem reports damage found while reading, or else BlockProblem's checks
 * for the block's type. Those checks cover the unpack cap, bitmap headers, animation payloads, the
 * sound kind, and whether the applet script starts under APPLETInitApplet.
 */
#include "read/verdict.h"

#include <cstring>

#include "animation/payload.h"
#include "applet/applet.h"
#include "applet/sound.h"
#include "imaging/dib.h"
#include "platform/guards.h"
#include "platform/limits.h"
#include "player/payloads.h"
#include "show/blockstore.h"
#include "show/objects.h"
#include "text/messages.h"

namespace {

std::string Unpacked(size_t bytes)
{
    // Empty when the size is within the cap the player unpacks.
    return bytes > MAX_INFLATED_SIZE
               ? "it unpacks to " + MiB(bytes) + ", more than the " + MiB(MAX_INFLATED_SIZE) + " the player unpacks"
               : "";
}

}  // namespace

// The cap is checked before anything else. The header is copied out with memcpy, so the bytes need
// no alignment, and DibIsValid then checks it against the byte count.
std::string PictureProblem(const uint8_t* dib, size_t bytes)
{
    if (!Unpacked(bytes).empty())
        return "the picture: " + Unpacked(bytes);
    BITMAPINFOHEADER header{};
    if (dib == nullptr || bytes < sizeof header)
        return "the picture is shorter than its header";
    std::memcpy(&header, dib, sizeof header);
    if (!DibIsValid(&header, bytes))
        return "the picture is not a bitmap the player reads (its header promises more than its bytes hold)";
    return "";
}

std::string AnimationProblem(const uint8_t* payload, size_t bytes)
{
    if (!Unpacked(bytes).empty())
        return "the animation: " + Unpacked(bytes);
    const char* problem = AnimationPayloadProblem(payload, bytes);
    return problem ? problem : "";
}

std::string SoundProblem(uint32_t kind, const uint8_t* data, size_t bytes)
{
    if (kind == TAG_MIDI)
        return MidiIsPlayable(data, bytes) ? "" : "the music is not a standard MIDI file the player plays";
    if (kind == TAG_WAVE)
        return WaveIsPlayable(data, bytes) ? "" : "the sound is not a PCM wave the player plays";
    // Any kind other than MIDI or WAVE is always a problem.
    return "the sound is neither wave nor midi";
}

// Builds a throwaway APPL block that holds the script and tries to start it with the given stack
// size. The applet and the block are freed whether or not it starts.
std::string AppletProblem(const std::string& script, int32_t stackSize)
{
    BLOCK block;
    CreateBlock(nullptr, nullptr, &block, TAG_APPL, nullptr, 0);
    // The loader ends a script with a zero byte inside its block.
    block.payload = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, script.size() + 1);
    if (block.payload == nullptr)
        return "no memory to check the applet";
    // The lock guard is a temporary that lives to the end of the statement, so the copy happens
    // while the memory is locked.
    std::memcpy(GlobalLockGuard<char>(block.payload).get(), script.data(), script.size());
    APPLET applet;
    const bool started = APPLETInitApplet(&applet, nullptr, &block, nullptr, 0, 0, stackSize, nullptr, 0, nullptr, 0);
    const std::string problem = started ? "" : std::string("the applet cannot start: ") + APPLETError(&applet);
    APPLETFreeApplet(&applet);
    DestroyBlock(&block);
    return problem;
}

std::string BlockProblem(const BLOCK& block)
{
    GlobalLockGuard<const uint8_t> payload(block.payload);
    const size_t bytes = block.payload ? GlobalSize(block.payload) : 0;
    switch (block.tag) {
    case TAG_IMAG:
        return PictureProblem(payload.get(), bytes);
    case TAG_ANIM:
        return AnimationProblem(payload.get(), bytes);
    case TAG_SOND:
        return SoundProblem(block.sond.kind, payload.get(), bytes);
    case TAG_APPL: {
        // Applet pictures are checked in order, and the first failing one is named by its object
        // number. The script is checked only after every picture passes.
        for (int32_t i = 0; i < block.pictureCount; ++i) {
            APPLETOBJECT object;
            HGLOBAL data = GetAppletObject(block.pictures, i, &object);
            GlobalLockGuard<const uint8_t> picture(data);
            const std::string problem = PictureProblem(picture.get(), data ? GlobalSize(data) : 0);
            if (!problem.empty())
                return "picture " + std::to_string(object.number) + ": " + problem;
        }
        const char* text = reinterpret_cast<const char*>(payload.get());
        // The script runs to its first zero byte or to the end of the payload, whichever comes
        // first.
        return AppletProblem(text ? std::string(text, strnlen(text, bytes)) : "", block.appl.stackSize);
    }
    default:
        return "";
    }
}

STARTEDBLOCK::STARTEDBLOCK(const BLOCKSET* set, const BLOCK& block) : block_(block)
{
    // A stored payload is read as the player reads it. A null result means damage, and `read_`
    // records that this object owns the memory and must free it.
    if (block_.payloadStored != 0) {
        block_.payload = ReadyBlockPayload(set, block_, 0, 0);
        damaged_ = block_.payload == nullptr;
        read_ = !damaged_;
    } else if (block_.tag == TAG_APPL) {
        damaged_ = !ReadAppletPictures(set, block_);
    }
}

// The payload is freed only when this object read it. Applet pictures are released for every APPL
// block.
STARTEDBLOCK::~STARTEDBLOCK()
{
    if (read_)
        MovableFree(block_.payload);
    if (block_.tag == TAG_APPL)
        FreeAppletPictures(block_);
}

std::string STARTEDBLOCK::Problem() const
{
    // Damage found while reading takes precedence; the type's checks run only on what was read
    // whole.
    if (damaged_)
        return block_.tag == TAG_APPL ? "a picture of the applet is damaged (it does not inflate, or is not a bitmap "
                                        "the player reads)"
                                      : "the payload is damaged (it does not inflate or decode, or is not what the "
                                        "block needs)";
    return BlockProblem(block_);
}
