// Arbitrary bytes as a show file: LoadScrFile and LoadHeaderBlock must
// neither crash, leak nor read outside what they were given, and what they
// accept must be safe for the picture routines that come after them.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "animation/frames.h"
#include "animation/payload.h"
#include "applet/sound.h"
#include "imaging/dib.h"
#include "imaging/display.h"
#include "imaging/jpeg.h"
#include "imaging/mask.h"
#include "imaging/motion.h"
#include "imaging/palette.h"
#include "imaging/reduce.h"
#include "platform/guards.h"
#include "platform/kernel_native.h"
#include "platform/memory.h"
#include "player/music.h"
#include "player/payloads.h"
#include "show/blockstore.h"
#include "show/loader.h"
#include "show/mp3.h"
#include "show/music.h"
#include "show/objects.h"
#include "show/order.h"
#include "show/payload.h"

namespace {

const std::string& Path()
{
    static const std::string path = "/tmp/vistrel-fuzz-" + std::to_string(getpid()) + ".scr";
    return path;
}

bool PaintRows(const uint8_t*, size_t, int width, int height, uint8_t* rows, size_t stride)
{
    for (int y = 0; y < height; ++y)
        std::memset(rows + static_cast<size_t>(y) * stride, y & 0xFF, static_cast<size_t>(width) * 3);
    return true;
}
const JPEGDECODER fuzzJpegDecoder = {PaintRows};

// What the player does with an accepted picture, kept to small ones so that
// each input stays quick.
void UsePicture(HGLOBAL dib)
{
    if (dib == nullptr || GlobalSize(dib) > (256u << 10))
        return;
    int width = 0, height = 0, bits = 0;
    uint8_t palette[PALETTE_BYTES];
    GetBitmapDimensions(dib, &width, &height, &bits, palette);
    uint8_t standard[PALETTE_BYTES];
    GetDefaultPalette(standard, nullptr, PALETTE_STANDARD);
    if (HGLOBAL reduced = DitherDib(dib, standard, 8, 0))
        MovableFree(reduced);
    if (HGLOBAL reduced = RemapDib(dib, standard, 8, 0))
        MovableFree(reduced);
}

// A picture made ready to move, as a screen plays it: its path planned, and
// its frames at the path's start, middle and end drawn.
void UseMotion(HGLOBAL dib, int32_t width, int32_t height)
{
    GlobalLockGuard<const BITMAPINFOHEADER> picture(dib);
    MOTION motion{};
    const uint32_t times[3] = {1000, 5000, 1000};
    if (!picture || !MotionOverDib(picture.get(), GlobalSize(dib), width, height, times, PlayerRandom, &motion))
        return;
    std::vector<uint32_t> frame(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (const uint32_t ms : {0u, 3500u, 7000u})
        DrawMotion(motion, ms, frame.data(), width, height);
}

// The show's music as the player plays it, through a stand-in output that
// takes every buffer and a decoder that takes every batch of frames: each
// track walked frame by frame as it streams, across the list's wrap; and
// each track scanned whole as the builder and info do.
int FuzzOpen(HWND, const SOUNDFORMAT*, uintptr_t* device)
{
    *device = 1;
    return 0;
}
int FuzzWrite(uintptr_t, void*, const void*, uint32_t) { return 0; }
void FuzzRelease(uintptr_t, void*) {}
void FuzzVolume(uintptr_t, uint32_t) {}
void FuzzDevice(uintptr_t) {}
int FuzzDecoderOpen(const MP3FRAME*, uintptr_t* decoder)
{
    *decoder = 1;
    return 0;
}
int FuzzDecode(uintptr_t, const uint8_t* frames, uint32_t bytes, uint8_t* pcm, uint32_t room, uint32_t* made)
{
    // What a decoder gives: samples for the frames, touched to the end.
    *made = std::min<uint32_t>(room, bytes * 4);
    if (*made)
        pcm[*made - 1] = frames[bytes - 1];
    return 0;
}
void FuzzPause(uint32_t) {}
const MUSICDEVICE fuzzMusicDevice = {FuzzOpen,   FuzzWrite,  FuzzRelease, FuzzVolume, FuzzDevice, FuzzDevice,
                                     FuzzDecoderOpen, FuzzDecode, FuzzDevice, FuzzPause, 32};

// The stand-in output gives back the buffers in the order they were
// queued: as the music queues one again at once, the oldest is found by
// walking the headers the stream was given.
std::vector<void*>* queuedHeaders;
int FuzzWriteRecorded(uintptr_t device, void* header, const void* samples, uint32_t bytes)
{
    queuedHeaders->push_back(header);
    return FuzzWrite(device, header, samples, bytes);
}

void UseMusic(const BLOCKSET* set)
{
    const MUSICLIST* list = set->music;
    if (list == nullptr)
        return;
    for (uint32_t i = 0; i < list->count && i < 8; ++i) {
        const MUSCTRACK& t = list->tracks[i];
        std::vector<uint8_t> bytes(std::min<uint32_t>(t.bytes, 1u << 20));
        if (ReadShowBytes(set, TrackAt(*list, t), bytes.data(), static_cast<uint32_t>(bytes.size())))
            ScanMp3(BYTEREADER(bytes.data(), bytes.size()));
    }
    std::vector<void*> queued;
    queuedHeaders = &queued;
    MUSICDEVICE device = fuzzMusicDevice;
    device.write = FuzzWriteRecorded;
    musicDevice = &device;
    if (MUSICSTREAM* music = StartMusic(set, nullptr, PlayerRandom)) {
        for (size_t done = 0; done < queued.size() && done < 64; ++done)
            MusicBufferDone(music, 1, queued[done]);
        EndMusic(music);
    }
    musicDevice = &nullMusicDevice;
    queuedHeaders = nullptr;
}

// What an animation window does with each frame of a payload it accepts,
// through the window's own routines, on its own copy of the payload (as
// AddAnimBlock makes): two passes over the frames at each depth, on a palette
// display reducing and storing back as a tick does, each frame's mask and
// rectangle. What is stored back must leave the payload playable.
void UseAnimation(HGLOBAL payload)
{
    if (payload == nullptr)
        return;
    const SIZE_T bytes = GlobalSize(payload);
    for (const int bits : {24, 8}) {
        GlobalBlockGuard copy(MovableAlloc(GMEM_MOVEABLE, bytes));
        GlobalLockGuard<uint8_t> data(copy.get());
        GlobalLockGuard<const uint8_t> source(payload);
        if (!data || !source)
            return;
        std::memcpy(data.get(), source.get(), bytes);
        if (!AnimationPayloadIsValid(data.get(), bytes))
            return;
        devicebits = bits;
        ANIMPAYLOAD header;
        std::memcpy(&header, data.get(), sizeof header);
        uint32_t flags = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (uint32_t i = 0; i < header.frameCount && i < 16; ++i) {
                ANIMATIONFRAMEVIEW view(data.get(), i);
                const BITMAPINFOHEADER* frame = view.get();
                if (frame == nullptr || DibBytes(frame) > (256u << 10))
                    continue;
                long transparent = static_cast<long>(view.info().transparentColour);
                GlobalBlockGuard reduced;
                if (devicebits <= 8 && !(flags & ANIM_REDUCED_MARK))
                    reduced.reset(ReduceAnimationFrame(data.get(), i, frame, view.info(), &flags, &transparent));
                GlobalLockGuard<BITMAPINFOHEADER> reducedFrame(reduced.get());
                const BITMAPINFOHEADER* drawn = reducedFrame ? reducedFrame.get() : frame;
                if (HGLOBAL mask = CreateTransparencyMask(drawn, transparent))
                    MovableFree(mask);
                AnimationFrameRect(view.info(), frame);
                if (!AnimationPayloadIsValid(data.get(), bytes))
                    __builtin_trap();
            }
        devicebits = 24;
    }
}

// A sound block's or an applet's sound, through the checks a sound passes
// before a device sees it.
void UseSound(HGLOBAL sound, uint32_t kind)
{
    GlobalLockGuard<const uint8_t> data(sound);
    if (!data)
        return;
    if (kind == TAG_WAVE)
        WaveIsPlayable(data.get(), GlobalSize(sound));
    else if (kind == TAG_MIDI)
        MidiIsPlayable(data.get(), GlobalSize(sound));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(Path().c_str(), "wb");
    if (f == nullptr)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    // JPEG pictures go through the player's own checks and DIB layout; the
    // stand-in decoder paints the rows in place of WIC.
    jpegDecoder = &fuzzJpegDecoder;
    HWND window = NativeCreateWindow(nullptr, 0);
    HWND list = NativeCreateWindow(window, BLOCKLIST_ID);
    BLOCKSET set{};
    // A screen of the fuzz display's size, which pictures that ask for it
    // are fitted to.
    PLAYSTATE play{};
    play.displayWidth = 64;
    play.displayHeight = 48;
    LoadScrFile(list, &set, Path().c_str());
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        BLOCK block;
        if (!GetBlock(list, static_cast<int>(i), &block))
            continue;
        // What each block's start reads from the file, read in steps as the
        // read-ahead does, and at once.
        if (block.payloadStored != 0) {
            ReadAhead(&set, &play, block, static_cast<int32_t>(i), 4096);
            ReadAhead(&set, &play, block, static_cast<int32_t>(i), 4096);
            block.payload = TakeBlockPayload(&set, &play, block, static_cast<int32_t>(i));
        }
        if (block.tag == TAG_IMAG || block.tag == TAG_HEAD)
            UsePicture(block.payload);
        if (block.tag == TAG_IMAG && (block.imag.flags & IMAG_MOTION))
            UseMotion(block.payload, play.displayWidth, play.displayHeight);
        if (block.tag == TAG_ANIM)
            UseAnimation(block.payload);
        if (block.tag == TAG_SOND)
            UseSound(block.payload, block.sond.kind);
        for (int32_t s = 0; block.tag == TAG_APPL && s < block.soundCount; ++s) {
            APPLETOBJECT object;
            UseSound(GetAppletObject(block.sounds, s, &object), object.tag);
        }
        if (block.tag == TAG_APPL && ReadAppletPictures(&set, block)) {
            for (int32_t p = 0; p < block.pictureCount; ++p) {
                APPLETOBJECT object;
                UsePicture(GetAppletObject(block.pictures, p, &object));
            }
            FreeAppletPictures(block);
        }
        if (block.payloadStored != 0)
            MovableFree(block.payload);
    }
    EndReadAhead(&play);
    UseMusic(&set);
    FreeBlocks(window, &set);
    NativeDestroyWindow(window);

    BLOCK head;
    if (LoadHeaderBlock(nullptr, &head, Path().c_str(), nullptr)) {
        UsePicture(head.payload);
        DestroyBlock(&head);
    }
    return 0;
}
