#include "player/music.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/memory.h"
#include "show/music.h"
#include "show/payload.h"

namespace {

int NoOpen(HWND, const SOUNDFORMAT*, uintptr_t*) { return 1; }
int NoWrite(uintptr_t, void*, const void*, uint32_t) { return 1; }
void NoDevice(uintptr_t) {}
void NoRelease(uintptr_t, void*) {}
void NoVolume(uintptr_t, uint32_t) {}
int NoDecoder(const MP3FRAME*, uintptr_t*) { return 1; }
int NoDecode(uintptr_t, const uint8_t*, uint32_t, uint8_t*, uint32_t, uint32_t*) { return 1; }
void NoPause(uint32_t) {}

// Input kept of an MP3 track: two reads, so that a frame that straddles a
// read is whole after the next one.
constexpr uint32_t INPUT_BYTES = 2 * MUSIC_READ_BYTES;
// PCM one decode call may give: MUSIC_DECODE_FRAMES frames of 1152 samples
// on two channels of 16 bits, and as much again for what a decoder holds
// back from the call before.
constexpr uint32_t DECODED_BYTES = 2 * MUSIC_DECODE_FRAMES * 1152 * 2 * 2;
// The formats a wave track may have.
constexpr uint32_t WAVE_LOWEST_RATE = 8000, WAVE_HIGHEST_RATE = 192000;

struct BUFFER {
    void* header;          // the device's record, headerBytes
    uint8_t* data;
    uint32_t capacity;
    bool queued;
};

// The track being read.
struct TRACK {
    bool open = false;
    uint32_t kind = 0;
    uint64_t at = 0, left = 0;      // the file position of its next bytes, and how many are left
    uint8_t* input = nullptr;       // MP3: read, not yet decoded
    uint32_t inputBytes = 0;
    MP3FRAME stream{};              // MP3: its first frame
    uintptr_t decoder = 0;
    bool decoderOpen = false;
    bool gave = false;              // it has given samples
    SOUNDFORMAT format{};
};

bool SameFormat(const SOUNDFORMAT& a, const SOUNDFORMAT& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

SOUNDFORMAT PcmFormat(uint32_t rate, uint16_t channels, uint16_t bits)
{
    const auto align = static_cast<uint16_t>(channels * bits / 8);
    return SOUNDFORMAT{WAVE_FORMAT_PCM_TAG, channels, rate, rate * align, align, bits};
}

}  // namespace

const MUSICDEVICE nullMusicDevice = {NoOpen,    NoWrite,   NoRelease, NoVolume,     NoDevice, NoDevice,
                                     NoDecoder, NoDecode,  NoDevice,  NoPause,      16};
const MUSICDEVICE* musicDevice = &nullMusicDevice;

struct MUSICSTREAM {
    const BLOCKSET* set = nullptr;
    const MUSICLIST* list = nullptr;
    const MUSICDEVICE* device = nullptr;
    HWND window = nullptr;
    SHUFFLERANDOM random = nullptr;
    uint32_t* order = nullptr;      // the tracks of this pass over the list
    uint32_t next = 0;              // the place in `order` of the track to open next
    uint32_t fruitless = 0;         // tracks in a row that gave nothing
    bool over = false;              // nothing more will play
    TRACK track;
    uint8_t* decoded = nullptr;     // samples made, not yet queued
    uint32_t decodedAt = 0, decodedBytes = 0;
    // The output, its format, and a track of another format waiting for
    // the buffers of this one to come back.
    uintptr_t output = 0;
    bool outputOpen = false;
    SOUNDFORMAT format{};
    bool switching = false;
    BUFFER buffers[MUSIC_BUFFERS]{};
};

namespace {

// A new order of the list: as stored, or shuffled.
void NewOrder(MUSICSTREAM* m)
{
    for (uint32_t i = 0; i < m->list->count; ++i)
        m->order[i] = i;
    if (m->list->flags & MUSC_SHUFFLE)
        for (uint32_t i = m->list->count; i > 1; --i)
            std::swap(m->order[i - 1], m->order[m->random(i)]);
    m->next = 0;
}

void CloseTrack(MUSICSTREAM* m)
{
    TRACK& t = m->track;
    if (t.decoderOpen)
        m->device->decoderClose(t.decoder);
    t.decoderOpen = false;
    t.open = false;
    t.inputBytes = 0;
    m->decodedAt = m->decodedBytes = 0;
    // A track that gave nothing counts toward the end of the music.
    m->fruitless = t.gave ? 0 : m->fruitless + 1;
    if (m->fruitless >= m->list->count)
        m->over = true;
}

// Reads more of an MP3 track into its input, after what is kept there.
bool ReadInput(MUSICSTREAM* m)
{
    TRACK& t = m->track;
    const uint32_t room = INPUT_BYTES - t.inputBytes;
    const auto bytes = static_cast<uint32_t>(std::min<uint64_t>({t.left, room, MUSIC_READ_BYTES}));
    if (bytes == 0 || !ReadShowBytes(m->set, t.at, t.input + t.inputBytes, bytes))
        return false;
    t.at += bytes;
    t.left -= bytes;
    t.inputBytes += bytes;
    return true;
}

// Drops the first `bytes` of the input.
void Consume(TRACK& t, uint32_t bytes)
{
    std::memmove(t.input, t.input + bytes, t.inputBytes - bytes);
    t.inputBytes -= bytes;
}

// Opens the track at `index` of the list: its format found, its decoder
// open; false when it cannot play.
bool OpenTrack(MUSICSTREAM* m, uint32_t index)
{
    const MUSCTRACK& stored = m->list->tracks[index];
    TRACK& t = m->track;
    uint8_t* input = t.input;
    t = TRACK{};
    t.input = input;
    t.kind = stored.kind;
    t.at = TrackAt(*m->list, stored);
    t.left = stored.bytes;
    t.open = true;
    if (t.kind == TAG_WAVE) {
        SOUNDFORMAT f{};
        if (t.left < sizeof f || !ReadShowBytes(m->set, t.at, &f, sizeof f))
            return false;
        t.at += sizeof f;
        t.left -= sizeof f;
        if (f.formatTag != WAVE_FORMAT_PCM_TAG || f.channels < 1 || f.channels > 2 ||
            (f.bitsPerSample != 8 && f.bitsPerSample != 16) || f.samplesPerSecond < WAVE_LOWEST_RATE ||
            f.samplesPerSecond > WAVE_HIGHEST_RATE)
            return false;
        t.format = PcmFormat(f.samplesPerSecond, f.channels, f.bitsPerSample);
        // Whole sample frames only.
        t.left -= t.left % t.format.blockAlign;
        return true;
    }
    // An MP3 track: past its ID3v2 tag, to its first frame.
    if (!ReadInput(m))
        return false;
    const uint64_t start = Mp3FramesStart(BYTEREADER(m->track.input, t.inputBytes));
    if (start >= t.inputBytes) {
        // A tag longer than a read: skipped in the file.
        const uint64_t beyond = start - t.inputBytes;
        if (beyond > t.left)
            return false;
        t.at += beyond;
        t.left -= beyond;
        t.inputBytes = 0;
    } else {
        Consume(t, static_cast<uint32_t>(start));
    }
    for (;;) {
        uint64_t found = 0;
        const Mp3Find result =
            FindMp3Frame(BYTEREADER(t.input, t.inputBytes), 0, nullptr, t.left == 0, &found, &t.stream);
        if (result == MP3_FOUND) {
            Consume(t, static_cast<uint32_t>(found));
            break;
        }
        if (result == MP3_LOST)
            return false;
        Consume(t, static_cast<uint32_t>(std::min<uint64_t>(found, t.inputBytes)));
        if (!ReadInput(m))
            return false;
    }
    t.format = PcmFormat(t.stream.sampleRate, t.stream.channels, 16);
    t.decoderOpen = m->device->decoderOpen(&t.stream, &t.decoder) == 0;
    return t.decoderOpen;
}

// Opens the next track that plays, in the order; false when none does.
bool OpenNextTrack(MUSICSTREAM* m)
{
    while (!m->over) {
        if (m->next >= m->list->count)
            NewOrder(m);
        const uint32_t index = m->order[m->next++];
        if (OpenTrack(m, index))
            return true;
        CloseTrack(m);
    }
    return false;
}

// More samples of the open track into `decoded`; false when it has no more.
bool DecodeMore(MUSICSTREAM* m)
{
    TRACK& t = m->track;
    m->decodedAt = m->decodedBytes = 0;
    if (t.kind == TAG_WAVE) {
        const auto bytes = static_cast<uint32_t>(std::min<uint64_t>(t.left, DECODED_BYTES - DECODED_BYTES % 4));
        if (bytes == 0 || !ReadShowBytes(m->set, t.at, m->decoded, bytes))
            return false;
        t.at += bytes;
        t.left -= bytes;
        m->decodedBytes = bytes;
        return true;
    }
    // MP3: the whole frames at the front of the input, in step.
    uint32_t frames = 0, end = 0;
    while (frames < MUSIC_DECODE_FRAMES) {
        uint64_t found = 0;
        MP3FRAME frame{};
        const Mp3Find result =
            FindMp3Frame(BYTEREADER(t.input, t.inputBytes), end, &t.stream, t.left == 0, &found, &frame);
        if (result == MP3_FOUND && (found == end || frames == 0)) {
            // Out of step: what lay before the frame goes.
            if (found != end) {
                Consume(t, static_cast<uint32_t>(found));
                found = 0;
            }
            end = static_cast<uint32_t>(found + frame.bytes);
            ++frames;
            continue;
        }
        if (result == MP3_MORE && frames == 0) {
            Consume(t, static_cast<uint32_t>(std::min<uint64_t>(found, t.inputBytes)));
            end = 0;
            if (ReadInput(m))
                continue;
            return false;
        }
        if (result == MP3_MORE && t.inputBytes < INPUT_BYTES && t.left > 0 && ReadInput(m))
            continue;
        break;
    }
    if (frames == 0)
        return false;
    uint32_t made = 0;
    if (m->device->decode(t.decoder, t.input, end, m->decoded, DECODED_BYTES, &made) != 0)
        return false;
    Consume(t, end);
    m->decodedBytes = std::min(made, DECODED_BYTES);
    return true;
}

// Scales samples to the list's volume.
void Scale(const MUSICSTREAM* m, uint8_t* data, uint32_t bytes)
{
    const uint32_t volume = m->list->volume;
    if (volume >= 100)
        return;
    if (m->format.bitsPerSample == 16) {
        for (uint32_t i = 0; i + 1 < bytes; i += 2) {
            int16_t s;
            std::memcpy(&s, data + i, 2);
            s = static_cast<int16_t>(s * static_cast<int32_t>(volume) / 100);
            std::memcpy(data + i, &s, 2);
        }
    } else {
        for (uint32_t i = 0; i < bytes; ++i)
            data[i] = static_cast<uint8_t>(128 + (data[i] - 128) * static_cast<int32_t>(volume) / 100);
    }
}

// Fills `buffer` with what comes next; the bytes filled. Stops short at the
// end of the music, and where a track of another format is to come.
uint32_t Fill(MUSICSTREAM* m, BUFFER& buffer)
{
    uint32_t filled = 0;
    while (filled < buffer.capacity && !m->switching) {
        if (m->decodedAt < m->decodedBytes) {
            const uint32_t bytes = std::min(buffer.capacity - filled, m->decodedBytes - m->decodedAt);
            std::memcpy(buffer.data + filled, m->decoded + m->decodedAt, bytes);
            m->decodedAt += bytes;
            filled += bytes;
            continue;
        }
        if (!m->track.open) {
            if (!OpenNextTrack(m))
                break;
            if (m->outputOpen && !SameFormat(m->track.format, m->format)) {
                m->switching = true;
                break;
            }
            continue;
        }
        if (DecodeMore(m))
            m->track.gave = m->track.gave || m->decodedBytes > 0;
        else
            CloseTrack(m);
    }
    // Whole sample frames only. (The format record is packed: its fields
    // are read by value.)
    const uint32_t align = m->format.blockAlign;
    filled -= filled % std::max<uint32_t>(1, align);
    Scale(m, buffer.data, filled);
    return filled;
}

// Fills a buffer and queues it; false when nothing more comes for it.
bool Queue(MUSICSTREAM* m, BUFFER& buffer)
{
    const uint32_t bytes = Fill(m, buffer);
    if (bytes == 0)
        return false;
    std::memset(buffer.header, 0, m->device->headerBytes);
    buffer.queued = m->device->write(m->output, buffer.header, buffer.data, bytes) == 0;
    return buffer.queued;
}

void FreeBuffers(MUSICSTREAM* m)
{
    for (BUFFER& b : m->buffers) {
        HeapRelease(b.header);
        HeapRelease(b.data);
        b = BUFFER{};
    }
}

void CloseOutput(MUSICSTREAM* m)
{
    if (!m->outputOpen)
        return;
    m->device->reset(m->output);
    for (BUFFER& b : m->buffers)
        if (b.queued) {
            m->device->release(m->output, b.header);
            b.queued = false;
        }
    m->device->close(m->output);
    m->outputOpen = false;
}

// Opens the output for the open track's format, with buffers of
// MUSIC_BUFFER_MS of it, and queues them all.
bool OpenOutput(MUSICSTREAM* m)
{
    m->format = m->track.format;
    m->switching = false;
    FreeBuffers(m);
    const uint32_t capacity =
        std::max<uint32_t>(m->format.blockAlign, m->format.averageBytesPerSecond / (1000 / MUSIC_BUFFER_MS) /
                                                     m->format.blockAlign * m->format.blockAlign);
    for (BUFFER& b : m->buffers) {
        b.header = HeapAllocZeroed(m->device->headerBytes);
        b.data = static_cast<uint8_t*>(HeapAllocZeroed(capacity));
        b.capacity = capacity;
        if (b.header == nullptr || b.data == nullptr)
            return false;
    }
    if (m->device->open(m->window, &m->format, &m->output) != 0)
        return false;
    m->outputOpen = true;
    m->device->volume(m->output, 100);
    for (BUFFER& b : m->buffers)
        if (!Queue(m, b))
            break;
    return true;
}

bool AnyQueued(const MUSICSTREAM* m)
{
    for (const BUFFER& b : m->buffers)
        if (b.queued)
            return true;
    return false;
}

}  // namespace

MUSICSTREAM* StartMusic(const BLOCKSET* set, HWND window, SHUFFLERANDOM random)
{
    if (set == nullptr || set->music == nullptr || set->music->count == 0)
        return nullptr;
    void* memory = HeapAllocZeroed(sizeof(MUSICSTREAM));
    if (memory == nullptr)
        return nullptr;
    auto* m = new (memory) MUSICSTREAM();
    m->set = set;
    m->list = set->music;
    m->device = musicDevice;
    m->window = window;
    m->random = random;
    m->order = static_cast<uint32_t*>(HeapAllocZeroed(m->list->count * sizeof(uint32_t)));
    m->track.input = static_cast<uint8_t*>(HeapAllocZeroed(INPUT_BYTES));
    m->decoded = static_cast<uint8_t*>(HeapAllocZeroed(DECODED_BYTES));
    if (m->order == nullptr || m->track.input == nullptr || m->decoded == nullptr) {
        EndMusic(m);
        return nullptr;
    }
    NewOrder(m);
    if (!OpenNextTrack(m) || !OpenOutput(m) || !AnyQueued(m)) {
        EndMusic(m);
        return nullptr;
    }
    return m;
}

bool MusicBufferDone(MUSICSTREAM* m, uintptr_t device, const void* header)
{
    if (m == nullptr || !m->outputOpen || device != m->output)
        return false;
    BUFFER* done = nullptr;
    for (BUFFER& b : m->buffers)
        if (b.queued && b.header == header)
            done = &b;
    if (done == nullptr)
        return false;
    m->device->release(m->output, done->header);
    done->queued = false;
    if (!m->switching)
        Queue(m, *done);
    // A track of another format comes when this one's buffers are back.
    if (m->switching && !AnyQueued(m)) {
        CloseOutput(m);
        if (!OpenOutput(m))
            CloseOutput(m);
    }
    // The music has ended: the output goes with its last buffer.
    if (!AnyQueued(m))
        CloseOutput(m);
    return true;
}

bool MusicPlaying(const MUSICSTREAM* music) { return music && music->outputOpen; }

void EndMusic(MUSICSTREAM* m)
{
    if (m == nullptr)
        return;
    if (m->outputOpen) {
        // A short fade, so that the music does not stop with a click.
        constexpr uint32_t STEPS = 8;
        for (uint32_t step = 1; step <= STEPS; ++step) {
            m->device->volume(m->output, 100 * (STEPS - step) / STEPS);
            m->device->pause(MUSIC_FADE_MS / STEPS);
        }
    }
    CloseOutput(m);
    if (m->track.decoderOpen)
        m->device->decoderClose(m->track.decoder);
    FreeBuffers(m);
    HeapRelease(m->order);
    HeapRelease(m->track.input);
    HeapRelease(m->decoded);
    m->~MUSICSTREAM();
    HeapRelease(m);
}
