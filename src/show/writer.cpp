/*
 * Builds a show in memory as one byte vector. Each ShowWrite call fills in its header's tag and
 * valid bit and builds the payload, compressing it through Stored when asked. PutBlock then
 * appends header and payload, with the header's size set to both together. A failed compression
 * only marks the writer, and ShowWriterFinish then returns nothing; otherwise it returns a copy of
 * the bytes with a trailer holding the masked show length and the masked CRC of the HEAD header.
 * ShowWriterBegin must come before the writes, and HEAD must be written first because that CRC is
 * taken over the first bytes.
 */
#include "show/writer.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

#include "platform/guards.h"
#include "show/compress.h"

namespace {

// Appends n raw bytes; headers go in as their in-memory struct layout.
void Put(ShowBytes& bytes, const void* data, size_t n)
{
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + n);
}

template <typename Header>
void PutBlock(SHOWWRITER* writer, Header& header, const ShowBytes& payload)
{
    // The size counts header and payload together, so a 40-byte header with a 100-byte payload
    // gets 140.
    header.size = static_cast<uint32_t>(sizeof header + payload.size());
    Put(writer->bytes, &header, sizeof header);
    Put(writer->bytes, payload.data(), payload.size());
}

// The payload as stored: compressed when asked, bit 15 saying which.
ShowBytes Stored(SHOWWRITER* writer, const ShowBytes& data, bool compress, uint32_t* flags)
{
    *flags &= ~BLOCK_COMPRESSED;
    // The compressed bit was cleared just above, so an uncompressed payload never keeps it from
    // the caller's header.
    if (!compress)
        return data;
    ShowBytes stream;
    // A writer without its own compressor uses ShowCompress. A failure only marks the writer and
    // the block is still written with the bit set, since ShowWriterFinish then returns no show at
    // all.
    if (!(writer->compress ? writer->compress : ShowCompress)(data, &stream))
        writer->failed = true;
    *flags |= BLOCK_COMPRESSED;
    return stream;
}

void CopyText(char* field, size_t size, const char* text)
{
    // At most size - 1 characters are copied and the last byte is always zeroed, so a long title
    // is cut short and null text gives an empty field.
    std::strncpy(field, text ? text : "", size - 1);
    field[size - 1] = '\0';
}

}  // namespace

ShowBytes ShowTakeDib(HGLOBAL dib)
{
    ShowBytes bytes;
    if (dib == nullptr)
        return bytes;
    // If the lock fails the result is empty, yet the block is still freed below.
    if (const auto* p = static_cast<const uint8_t*>(GlobalLock(dib))) {
        bytes.assign(p, p + GlobalSize(dib));
        GlobalUnlock(dib);
    }
    MovableFree(dib);
    return bytes;
}

SCRHEAD ShowDefaultHead(const char* title, COLORREF background)
{
    SCRHEAD head{};
    head.tag = TAG_HEAD;
    // The size is the header alone, and ShowWriteHead recomputes it through PutBlock.
    head.size = HEAD_HEADER_SIZE;
    head.version = HEAD_VERSION;
    head.backgroundColour = background;
    // The current time, narrowed to 32 bits.
    head.created = static_cast<int32_t>(std::time(nullptr));
    CopyText(head.title, sizeof head.title, title);
    return head;
}

bool ShowCompress(const ShowBytes& data, ShowBytes* stream)
{
    // CompressData takes a movable block, so the data is copied into one. Empty input still gets a
    // one-byte block.
    GlobalBlockGuard input(MovableAlloc(GMEM_MOVEABLE, data.size() ? data.size() : 1));
    if (!input)
        return false;
    if (!data.empty()) {
        GlobalLockGuard<uint8_t> p(input.get());
        if (!p)
            return false;
        std::memcpy(p.get(), data.data(), data.size());
    }
    // Goes in as the input size and comes back as the compressed size, which bounds the copy
    // below.
    long length = static_cast<long>(data.size());
    void* out = CompressData(input.get(), &length, 9);
    if (out == nullptr)
        return false;
    stream->assign(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + length);
    HeapRelease(out);
    return true;
}

void ShowWriterBegin(SHOWWRITER* writer)
{
    writer->bytes.clear();
    writer->failed = false;
    // Null selects ShowCompress, and a tool that wants another compressor sets this field after
    // the call.
    writer->compress = nullptr;
}

void ShowWriteHead(SHOWWRITER* writer, SCRHEAD head, const ShowBytes* preview)
{
    head.tag = TAG_HEAD;
    // A preview sets both the count field and the flag bit, and it is stored as given, never
    // compressed.
    if (preview) {
        head.hasPreview = 1;
        head.flags |= HEAD_HAS_PREVIEW;
    }
    PutBlock(writer, head, preview ? *preview : ShowBytes{});
}

void ShowWriteImage(SHOWWRITER* writer, SCRIMAG header, const ShowBytes& dib, bool compress)
{
    ShowWriteImage(writer, header, dib, compress, std::string());
}

void ShowWriteImage(SHOWWRITER* writer, SCRIMAG header, const ShowBytes& dib, bool compress,
                    const std::string& caption)
{
    header.tag = TAG_IMAG;
    header.flags |= BLOCK_VALID;
    // Caption flag and length are cleared first, so a reused header without a caption does not
    // carry old ones.
    header.flags &= ~IMAG_CAPTION;
    header.captionBytes = 0;
    ShowBytes payload = Stored(writer, dib, compress, &header.flags);
    if (!caption.empty()) {
        header.flags |= IMAG_CAPTION;
        header.captionBytes = static_cast<uint32_t>(caption.size());
        // The caption follows the stored, possibly compressed, picture. It is itself uncompressed
        // and has no terminator; captionBytes gives its length.
        payload.insert(payload.end(), caption.begin(), caption.end());
    }
    PutBlock(writer, header, payload);
}

void ShowWriteText(SHOWWRITER* writer, SCRTEXT header, const std::string& text)
{
    header.tag = TAG_TEXT;
    header.flags |= BLOCK_VALID;
    ShowBytes payload(text.begin(), text.end());
    // The terminating zero belongs to the payload and to the block size.
    payload.push_back(0);
    PutBlock(writer, header, payload);
}

void ShowWriteSound(SHOWWRITER* writer, SCRSOND header, const ShowBytes& data)
{
    header.tag = TAG_SOND;
    header.flags |= BLOCK_VALID;
    header.dataSize = static_cast<uint32_t>(data.size());
    PutBlock(writer, header, data);
}

void ShowWriteMusic(SHOWWRITER* writer, SCRMUSC header, const std::vector<SHOWTRACK>& tracks)
{
    header.tag = TAG_MUSC;
    header.flags |= BLOCK_VALID;
    header.trackCount = static_cast<uint32_t>(tracks.size());
    ShowBytes payload;
    // Offsets count from the block's start, past the header and all track records. With header
    // size H, record size T and tracks of 1000 and 500 bytes, they are H + 2T and H + 2T + 1000.
    auto offset = static_cast<uint32_t>(MUSC_HEADER_SIZE + tracks.size() * MUSC_TRACK_SIZE);
    for (const SHOWTRACK& t : tracks) {
        MUSCTRACK record = t.record;
        record.offset = offset;
        record.bytes = static_cast<uint32_t>(t.data.size());
        offset += record.bytes;
        const auto* p = reinterpret_cast<const uint8_t*>(&record);
        // Records go in as the struct's layout, so the offsets hold only while that layout takes
        // MUSC_TRACK_SIZE bytes.
        payload.insert(payload.end(), p, p + sizeof record);
    }
    // Track bytes follow all records, in the order the offsets were assigned.
    for (const SHOWTRACK& t : tracks)
        payload.insert(payload.end(), t.data.begin(), t.data.end());
    PutBlock(writer, header, payload);
}

void ShowWriteApplet(SHOWWRITER* writer, SCRAPPL header, const std::vector<SHOWOBJECT>& pictures,
                     const std::vector<SHOWOBJECT>& sounds, const std::string& script, bool compressPictures)
{
    header.tag = TAG_APPL;
    header.flags |= BLOCK_VALID;
    // The block's bit records the picture choice alone, since sounds are always stored
    // uncompressed.
    header.flags = compressPictures ? (header.flags | BLOCK_COMPRESSED) : (header.flags & ~BLOCK_COMPRESSED);
    header.pictureCount = static_cast<uint32_t>(pictures.size());
    header.soundCount = static_cast<uint32_t>(sounds.size());
    ShowBytes payload;
    auto putObject = [&](const SHOWOBJECT& object, bool compress) {
        // Each object's own compressed bit is dropped, because the block flag covers all pictures.
        uint32_t unused = 0;
        const ShowBytes data = Stored(writer, object.data, compress, &unused);
        SCROBJECT record{};
        record.tag = object.kind;
        // The record's size is the stored length, compressed or not.
        record.size = static_cast<uint32_t>(data.size());
        record.number = static_cast<uint32_t>(object.number);
        Put(payload, &record, sizeof record);
        Put(payload, data.data(), data.size());
    };
    for (const SHOWOBJECT& picture : pictures)
        putObject(picture, compressPictures);
    for (const SHOWOBJECT& sound : sounds)
        putObject(sound, false);
    // The script ends the payload, with no terminator.
    Put(payload, script.data(), script.size());
    PutBlock(writer, header, payload);
}

void ShowWriteAnimation(SHOWWRITER* writer, SCRANIM header, const ShowBytes& payload, bool compress)
{
    header.tag = TAG_ANIM;
    header.flags |= BLOCK_VALID;
    // Stored sets or clears the compressed bit on the header before PutBlock copies it.
    PutBlock(writer, header, Stored(writer, payload, compress, &header.flags));
}

ShowBytes ShowAnimationPayload(int32_t width, int32_t height, uint32_t loopCount,
                               const std::vector<SHOWFRAME>& frames)
{
    ANIMPAYLOAD header{};
    header.width = width;
    header.height = height;
    header.frameCount = static_cast<uint32_t>(frames.size());
    header.loopCount = loopCount;
    ShowBytes payload;
    Put(payload, &header, sizeof header);
    // Offsets count from the payload's start, so the first frame begins after the header and every
    // frame record.
    size_t at = sizeof header + frames.size() * sizeof(ANIMFRAME);
    for (const SHOWFRAME& frame : frames) {
        ANIMFRAME record = frame.record;
        // Each offset is rounded up to a multiple of 4. An offset of 70 becomes 72, and after a
        // 101-byte DIB the next is 173, rounded to 176.
        at = (at + 3) / 4 * 4;
        record.imageOffset = static_cast<uint32_t>(at);
        Put(payload, &record, sizeof record);
        at += frame.dib.size();
    }
    for (const SHOWFRAME& frame : frames) {
        // Zero padding with the same rounding puts each DIB exactly at the offset its record
        // gives.
        payload.resize((payload.size() + 3) / 4 * 4);
        Put(payload, frame.dib.data(), frame.dib.size());
    }
    return payload;
}

void ShowWriteRaw(SHOWWRITER* writer, const void* header, size_t headerSize, const ShowBytes& payload, bool fixSize)
{
    const size_t start = writer->bytes.size();
    Put(writer->bytes, header, headerSize);
    // A header under 8 bytes has no room for a size field and is left as given. The size is
    // written in host byte order.
    if (fixSize && headerSize >= 8) {
        const uint32_t size = static_cast<uint32_t>(headerSize + payload.size());
        std::memcpy(writer->bytes.data() + start + 4, &size, 4);
    }
    Put(writer->bytes, payload.data(), payload.size());
}

ShowBytes ShowWriterFinish(SHOWWRITER* writer)
{
    // No show is returned after a failed compression, or when the bytes cannot hold the HEAD
    // header the CRC is taken over.
    if (writer->failed || writer->bytes.size() < HEAD_HEADER_SIZE)
        return {};
    const SCRENDB trailer = ShowTrailer(writer->bytes.size(), writer->bytes.data());
    // A copy is returned, so the writer's own bytes stay without a trailer.
    ShowBytes show = writer->bytes;
    Put(show, &trailer, sizeof trailer);
    return show;
}

bool ShowReadPlayer(const std::string& player, ShowBytes* playerImage, std::string* error)
{
    std::ifstream in(player, std::ios::binary);
    if (!in) {
        *error = "cannot read player " + player + ": " + std::strerror(errno);
        return false;
    }
    ShowBytes& image = *playerImage;
    image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A player that already carries a show gives it up for the new one.
    if (image.size() >= ENDB_HEADER_SIZE) {
        SCRENDB trailer;
        std::memcpy(&trailer, image.data() + image.size() - ENDB_HEADER_SIZE, sizeof trailer);
        // The stored length includes the trailer and is unmasked before use. A 100000-byte file
        // whose trailer gives 5000 is cut to 95000, if a HEAD tag sits at byte 95000.
        const uint32_t length = trailer.showLength ^ SHOWLENGTH_MASK;
        // The length must hold at least a HEAD header and a trailer and fit in the file, so the
        // position it points back to lies inside the image.
        if (trailer.tag == TAG_ENDB && length >= HEAD_HEADER_SIZE + ENDB_HEADER_SIZE && length <= image.size()) {
            uint32_t tag;
            std::memcpy(&tag, image.data() + image.size() - length, 4);
            if (tag == TAG_HEAD)
                image.resize(image.size() - length);
        }
    }
    // A player without a recognised show is returned whole, and only an unreadable file fails.
    return true;
}

SCRENDB ShowTrailer(uint64_t showBytesBeforeTrailer, const uint8_t* head)
{
    SCRENDB trailer{};
    trailer.tag = TAG_ENDB;
    trailer.size = ENDB_HEADER_SIZE;
    // The length counts the trailer itself, which is how ShowReadPlayer steps back from the file's
    // end to find HEAD.
    trailer.showLength = static_cast<uint32_t>(showBytesBeforeTrailer + ENDB_HEADER_SIZE) ^ SHOWLENGTH_MASK;
    // The CRC covers only the first HEAD_HEADER_SIZE bytes at head.
    trailer.headerCrc = static_cast<uint32_t>(crc32(0, head, HEAD_HEADER_SIZE)) ^ HEADERCRC_MASK;
    return trailer;
}

bool ShowAppendToPlayer(const std::string& player, const std::string& output, const ShowBytes& show,
                        std::string* error)
{
    ShowBytes image;
    if (!ShowReadPlayer(player, &image, error))
        return false;
    // An existing output file is truncated.
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    if (!out) {
        *error = "cannot write " + output + ": " + std::strerror(errno);
        return false;
    }
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    out.write(reinterpret_cast<const char*>(show.data()), static_cast<std::streamsize>(show.size()));
    // Checking after close also catches errors that appear only when buffered bytes are flushed.
    out.close();
    if (!out) {
        *error = "cannot write " + output + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
