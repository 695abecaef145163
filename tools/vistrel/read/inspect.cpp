/*
 * Finds a show at the end of a file and walks its block chain without loading it. The trailer in
 * the last ENDB_HEADER_SIZE bytes gives a masked show length and a masked checksum of the HEAD
 * header. The walk then steps from HEAD by each block's stored size up to the trailer, recording
 * every block. It stops at the first broken rule, with a sentence in layout->problem. BlockName
 * prints tags, and ReadFile loads a whole file into bytes.
 */
#include "read/inspect.h"

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "imaging/dib.h"
#include "platform/bytereader.h"
#include "platform/limits.h"
#include "text/messages.h"

namespace {

std::string TagText(uint32_t tag)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        // The low byte of the tag is the first letter. Any byte outside printable ASCII, such as
        // 0x01, becomes '?'.
        const char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

std::string At(uint64_t offset) { return "at offset " + std::to_string(offset); }

}  // namespace

std::string BlockName(uint32_t tag) { return TagText(tag); }

bool InspectShow(const ShowBytes& bytes, SHOWLAYOUT* layout)
{
    *layout = SHOWLAYOUT{};
    BYTEREADER file(bytes.data(), bytes.size());
    layout->fileSize = file.size();
    if (file.size() < ENDB_HEADER_SIZE) {
        layout->problem = "the file is too short to carry a show";
        return false;
    }
    // The trailer sits in the last ENDB_HEADER_SIZE bytes, and blocks must end before it.
    const uint64_t trailerAt = file.size() - ENDB_HEADER_SIZE;
    const SCRENDB trailer = file.Read<SCRENDB>(trailerAt);
    if (trailer.tag != TAG_ENDB) {
        layout->problem = "no show is appended: the file does not end with the ENDB trailer";
        return false;
    }
    // The stored length is unmasked and counted back from the end of the file. It must fit the
    // file and hold at least a HEAD header and the trailer.
    const uint64_t showLength = trailer.showLength ^ SHOWLENGTH_MASK;
    if (showLength > file.size() || showLength < HEAD_HEADER_SIZE + ENDB_HEADER_SIZE) {
        layout->problem = "the trailer gives a show length of " + std::to_string(showLength) +
                          " bytes, which does not fit the file of " + std::to_string(file.size()) + " bytes";
        return false;
    }
    const uint64_t start = file.size() - showLength;
    layout->showStart = start;
    layout->showLength = showLength;
    if (file.Read<uint32_t>(start) != TAG_HEAD) {
        layout->problem = "no HEAD block " + At(start) + " where the show starts";
        return false;
    }
    const uint8_t* head = file.Span(start, HEAD_HEADER_SIZE);
    if (head == nullptr) {
        layout->problem = "the show is shorter than its HEAD block";
        return false;
    }
    // The CRC-32 of HEAD's fixed header must equal the trailer's unmasked checksum.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, head, HEAD_HEADER_SIZE));
    if (crc != (trailer.headerCrc ^ HEADERCRC_MASK)) {
        layout->problem = "the HEAD block's check sum does not match the trailer's: the HEAD header is damaged";
        return false;
    }
    // The chain of blocks, HEAD first, up to the trailer.
    uint64_t at = start;
    // The loop ends when `at` reaches trailerAt exactly; the size checks below keep it from
    // stepping past.
    for (int index = 0; at < trailerAt; ++index) {
        if (trailerAt - at < sizeof(SCRBLOCKHEADER)) {
            layout->problem = std::to_string(trailerAt - at) + " bytes " + At(at) +
                              " before the trailer are too few for a block";
            return false;
        }
        const SCRBLOCKHEADER header = file.Read<SCRBLOCKHEADER>(at);
        // `index` counts HEAD as 0, so the limit is on blocks after HEAD. An ENDB tag or a size of
        // 0 at that point passes on to the checks below.
        if (index > SHOW_MAX_BLOCKS && header.tag != TAG_ENDB && header.size != 0) {
            layout->problem = "the show has more than " + std::to_string(SHOW_MAX_BLOCKS) +
                              " blocks after its HEAD block, more than the player loads";
            return false;
        }
        BLOCKAT block{};
        block.tag = header.tag;
        block.offset = at;
        block.size = header.size;
        block.flags = header.flags;
        const uint32_t fixed = HeaderSizeForTag(header.tag);
        const std::string where = "block " + std::to_string(index) + " (" + TagText(header.tag) + ") " + At(at);
        if (header.tag == TAG_ENDB) {
            layout->problem = where + " is a trailer in the middle of the show";
            return false;
        }
        // The walk ends successfully here with endsEarly set; the bytes after this block are not
        // walked.
        if (header.size == 0 && fixed == 0) {
            // An unknown block of no size ends the walk, as in the player.
            layout->blocks.push_back(block);
            layout->endsEarly = true;
            return true;
        }
        // A size of at least a block header also guarantees that `at` moves forward on every pass.
        if (header.size < sizeof(SCRBLOCKHEADER)) {
            layout->problem = where + " gives a size of " + std::to_string(header.size) + ", less than a block header";
            return false;
        }
        // For example, with 100 bytes left before the trailer, a size of 150 is reported as
        // running 50 bytes past the end.
        if (header.size > trailerAt - at) {
            layout->problem = where + " gives a size of " + std::to_string(header.size) + " bytes, which runs " +
                              std::to_string(header.size - (trailerAt - at)) + " bytes past the end of the show";
            return false;
        }
        if (fixed && header.size < fixed) {
            layout->problem = where + " is shorter than the " + std::to_string(fixed) + "-byte header of its type";
            return false;
        }
        // Only blocks of a known type other than HEAD must carry the valid bit; unknown blocks are
        // not checked for it.
        if (fixed && header.tag != TAG_HEAD && !(header.flags & BLOCK_VALID)) {
            layout->problem = where + " does not have its bit 0 set, which the player requires";
            return false;
        }
        if (header.tag == TAG_HEAD && index > 0) {
            layout->problem = where + " is a second HEAD block";
            return false;
        }
        layout->blocks.push_back(block);
        at += header.size;
    }
    return true;
}

bool ReadFile(const std::string& path, ShowBytes* bytes, std::string* error)
{
    // u8path takes the path as UTF-8, so non-ASCII names open on Windows. The file is read whole,
    // in binary.
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    if (!in) {
        *error = Message(PLACE{path}, Severity::Error, "cannot read: " + ErrnoText());
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}
