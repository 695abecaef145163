// The two file readers of the Windows build's own, tested on every
// platform: EXIF fields from a JPEG's APP1 segment, and WAV files as the
// PCM the player takes, converted as libsndfile converts them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "decode/exif.h"
#include "decode/wav.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low 16 bits of v as two bytes, low byte first when little is set and high byte first
// otherwise; higher bits of v are dropped.
void Put16(Bytes* b, uint32_t v, bool little)
{
    if (little)
        b->insert(b->end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
    else
        b->insert(b->end(), {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
}
void Put32(Bytes* b, uint32_t v, bool little)
{
    // Writes the two halves in the file's order, each half in that same order, so 0x11223344 comes
    // out as 44 33 22 11 little-endian and 11 22 33 44 big-endian.
    Put16(b, little ? v & 0xFFFF : v >> 16, little);
    Put16(b, little ? v >> 16 : v & 0xFFFF, little);
}

// A JPEG start with an APP1 segment: IFD0 with the orientation, DateTime
// and a pointer to an Exif IFD holding DateTimeOriginal (each when given).
Bytes Jpeg(bool little, int orientation, const std::string& dateTime, const std::string& original)
{
    // The TIFF header is the byte-order mark, the number 42 in that order, then the offset of
    // IFD0, which is 8 because IFD0 starts right after these eight bytes; every offset below
    // counts from the mark.
    Bytes tiff = {static_cast<uint8_t>(little ? 'I' : 'M'), static_cast<uint8_t>(little ? 'I' : 'M')};
    Put16(&tiff, 42, little);
    Put32(&tiff, 8, little);
    // Each field given takes one IFD0 entry, and DateTimeOriginal takes one too: the entry
    // pointing to the Exif IFD.
    const int entries = (orientation ? 1 : 0) + (dateTime.empty() ? 0 : 1) + (original.empty() ? 0 : 1);
    // IFD0 is a 2-byte count, 12 bytes per entry and a 4-byte next-IFD offset, so with all three
    // entries the Exif IFD starts at 8 + 2 + 36 + 4 = 50.
    const uint32_t exifAt = 8 + 2 + 12 * static_cast<uint32_t>(entries) + 4;
    // The strings follow both IFDs, and the Exif IFD holds one entry (2 + 12 + 4 = 18 bytes), so
    // with all three fields they start at 68.
    const uint32_t dataAt = exifAt + (original.empty() ? 0 : 2 + 12 + 4);
    // Strings gather here, and each entry's offset is dataAt plus what is gathered so far, which
    // holds only because they are appended to tiff in the same order after both IFDs.
    Bytes data;
    Put16(&tiff, static_cast<uint32_t>(entries), little);
    // The entries go in rising tag order (0x0112, 0x0132, 0x8769), as TIFF lays out an IFD.
    if (orientation) {
        Put16(&tiff, 0x0112, little);
        Put16(&tiff, 3, little);
        Put32(&tiff, 1, little);
        // A SHORT of count 1 sits in the first two bytes of the 4-byte value field and the other
        // two are padding.
        Put16(&tiff, static_cast<uint32_t>(orientation), little);
        Put16(&tiff, 0, little);
    }
    if (!dateTime.empty()) {
        Put16(&tiff, 0x0132, little);
        Put16(&tiff, 2, little);
        // ASCII counts include the closing NUL, so a 19-character date has a count of 20.
        Put32(&tiff, static_cast<uint32_t>(dateTime.size() + 1), little);
        Put32(&tiff, dataAt + static_cast<uint32_t>(data.size()), little);
        data.insert(data.end(), dateTime.begin(), dateTime.end());
        data.push_back(0);
    }
    if (!original.empty()) {
        Put16(&tiff, 0x8769, little);
        Put16(&tiff, 4, little);
        Put32(&tiff, 1, little);
        Put32(&tiff, exifAt, little);
    }
    // A next-IFD offset of 0 ends the chain after IFD0.
    Put32(&tiff, 0, little);
    if (!original.empty()) {
        Put16(&tiff, 1, little);
        Put16(&tiff, 0x9003, little);
        Put16(&tiff, 2, little);
        Put32(&tiff, static_cast<uint32_t>(original.size() + 1), little);
        Put32(&tiff, dataAt + static_cast<uint32_t>(data.size()), little);
        // The Exif IFD likewise ends the chain with a zero offset.
        Put32(&tiff, 0, little);
        data.insert(data.end(), original.begin(), original.end());
        data.push_back(0);
    }
    tiff.insert(tiff.end(), data.begin(), data.end());
    // An APP0 segment whose length of 4 counts its own two length bytes plus 'J','F', so the
    // reader must step over a segment before it reaches APP1.
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 'J', 'F'};   // an APP0 first
    jpeg.insert(jpeg.end(), {0xFF, 0xE1});
    // JPEG segment lengths are always big-endian, and this one counts its own 2 bytes and the 6 of
    // "Exif\0\0" along with the TIFF data.
    Put16(&jpeg, static_cast<uint32_t>(tiff.size() + 8), false);
    jpeg.insert(jpeg.end(), {'E', 'x', 'i', 'f', 0, 0});
    jpeg.insert(jpeg.end(), tiff.begin(), tiff.end());
    // A start-of-scan marker ends the metadata segments.
    jpeg.insert(jpeg.end(), {0xFF, 0xDA, 0, 2});
    return jpeg;
}

TEST(Exif, FieldsOfBothByteOrders)
{
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little ? "II" : "MM");
        EXIFFIELDS f = ReadJpegExif(Jpeg(little, 6, "2020:01:02 03:04:05", "2019:07:14 18:32:10").data(),
                                    Jpeg(little, 6, "2020:01:02 03:04:05", "2019:07:14 18:32:10").size());
        EXPECT_EQ(f.orientation, 6);
        // With both dates present the reader reports DateTimeOriginal and not DateTime.
        EXPECT_EQ(f.taken, "2019:07:14 18:32:10") << "DateTimeOriginal comes first";
        // Orientation 0 writes no orientation entry and an empty original writes no Exif IFD, so 1
        // is the default and DateTime the fallback.
        const Bytes plain = Jpeg(little, 0, "2020:01:02 03:04:05", "");
        f = ReadJpegExif(plain.data(), plain.size());
        EXPECT_EQ(f.orientation, 1);
        EXPECT_EQ(f.taken, "2020:01:02 03:04:05");
    }
}

TEST(Exif, DamagedOrMissingGivesTheDefaults)
{
    const Bytes whole = Jpeg(true, 8, "2020:01:02 03:04:05", "2019:07:14 18:32:10");
    // Cut anywhere: never a read past the bytes (the sanitizers watch), and
    // the orientation is either found whole or not at all.
    for (size_t size = 0; size < whole.size(); ++size) {
        // Every prefix from empty to one byte short of the whole file.
        const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(size));
        const EXIFFIELDS f = ReadJpegExif(cut.data(), cut.size());
        EXPECT_TRUE(f.orientation == 1 || f.orientation == 8) << size;
    }
    Bytes hostile = whole;
    // IFD0 pointing far past the segment; an orientation out of range.
    hostile[24] = 0xFF;
    hostile[25] = 0xFF;
    EXPECT_EQ(ReadJpegExif(hostile.data(), hostile.size()).orientation, 1);
    // Orientation 9 lies outside 1 to 8, and the reader gives 1 for it.
    const Bytes odd = Jpeg(true, 9, "", "");
    EXPECT_EQ(ReadJpegExif(odd.data(), odd.size()).orientation, 1);
    // No FF D8 start, so not a JPEG at all.
    const Bytes notJpeg = {'G', 'I', 'F', '8'};
    EXPECT_EQ(ReadJpegExif(notJpeg.data(), notJpeg.size()).orientation, 1);
}

// A RIFF WAVE file of one format chunk and one data chunk.
Bytes Wav(uint16_t format, uint16_t channels, uint16_t bits, const Bytes& data, bool extensible = false)
{
    Bytes fmt;
    // An extensible file carries 0xFFFE here and its real format code in the extension below.
    Put16(&fmt, extensible ? 0xFFFE : format, true);
    Put16(&fmt, channels, true);
    Put32(&fmt, 8000, true);
    // Byte rate and block align follow from the rate of 8000 and the sample size, such as 32000
    // and 4 for 16-bit stereo.
    Put32(&fmt, 8000u * channels * bits / 8, true);
    Put16(&fmt, static_cast<uint32_t>(channels * bits / 8), true);
    Put16(&fmt, bits, true);
    if (extensible) {
        // A 22-byte extension: the valid bits, a channel mask of 0, then 16 bytes of which the
        // first two hold the format code and the other 14 are zeros.
        Put16(&fmt, 22, true);
        Put16(&fmt, bits, true);
        Put32(&fmt, 0, true);
        Put16(&fmt, format, true);
        fmt.insert(fmt.end(), 14, 0);
    }
    // The RIFF size stays 0, so the cases read only if the reader walks chunks without relying on
    // that size.
    Bytes file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    Put32(&file, static_cast<uint32_t>(fmt.size()), true);
    file.insert(file.end(), fmt.begin(), fmt.end());
    // A chunk of odd size before the data, padded as RIFF pads it.
    file.insert(file.end(), {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0});
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    // The data size is the true byte count, and an odd count such as 3 leaves a part sample at the
    // end.
    Put32(&file, static_cast<uint32_t>(data.size()), true);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

TEST(Wav, EveryFormatAsThePlayersPcm)
{
    // The expected samples fit a scale of 32767 with clipping: 0.5 gives 16384 (00 40), -1 gives
    // -32767 (01 80), and 2 clips to 32767 (FF 7F).
    float halfUp = 0.5f, down = -1.0f, over = 2.0f;
    Bytes floats(12);
    std::memcpy(floats.data(), &halfUp, 4);
    std::memcpy(floats.data() + 4, &down, 4);
    std::memcpy(floats.data() + 8, &over, 4);
    // The 24- and 32-bit cases keep only each sample's top two bytes (0xAA and the 9s are
    // dropped), and a 3-byte 16-bit data chunk keeps one whole sample.
    const struct {
        const char* name;
        Bytes file;
        int bits, channels;
        Bytes samples;
    } cases[] = {
        {"8-bit", Wav(1, 1, 8, {0, 128, 255}), 8, 1, {0, 128, 255}},
        {"16-bit stereo", Wav(1, 2, 16, {1, 2, 3, 4}), 16, 2, {1, 2, 3, 4}},
        {"24-bit: the top 16 bits", Wav(1, 1, 24, {0xAA, 0x34, 0x12, 0xFF, 0xFF, 0xFF}), 16, 1, {0x34, 0x12, 0xFF, 0xFF}},
        {"32-bit: the top 16 bits", Wav(1, 1, 32, {9, 9, 0x78, 0x56}), 16, 1, {0x78, 0x56}},
        {"float, clipped", Wav(3, 1, 32, floats), 16, 1, {0x00, 0x40, 0x01, 0x80, 0xFF, 0x7F}},
        {"extensible 16-bit", Wav(1, 1, 16, {5, 6}, true), 16, 1, {5, 6}},
        {"a data chunk cut short: whole samples", Wav(1, 1, 16, {5, 6, 7}), 16, 1, {5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PCMSOUND sound;
        std::string problem;
        // ASSERT ends this test at the first case that fails to read, and problem says why.
        ASSERT_EQ(ReadWav(c.file, &sound, &problem), WAVREAD::Read) << problem;
        EXPECT_EQ(sound.bits, c.bits);
        EXPECT_EQ(sound.channels, c.channels);
        EXPECT_EQ(sound.rate, 8000);
        EXPECT_EQ(sound.samples, c.samples);
    }
}

TEST(Wav, WhatIsNotAPlayableWav)
{
    PCMSOUND sound;
    std::string problem;
    // An ID3 header is not a RIFF file at all, so the answer is NotWav rather than Damaged.
    EXPECT_EQ(ReadWav({'I', 'D', '3', 4}, &sound, &problem), WAVREAD::NotWav);
    EXPECT_EQ(ReadWav({}, &sound, &problem), WAVREAD::NotWav);
    // A RIFF WAVE in a format the reader does not convert counts as damaged, and the problem names
    // the format number.
    EXPECT_EQ(ReadWav(Wav(2, 1, 4, {1, 2}), &sound, &problem), WAVREAD::Damaged);   // ADPCM
    EXPECT_NE(problem.find("format 2"), std::string::npos) << problem;
    EXPECT_EQ(ReadWav(Wav(1, 0, 16, {1, 2}), &sound, &problem), WAVREAD::Damaged);   // no channels
    Bytes noData = Wav(1, 1, 16, {});
    // With no samples the data chunk is just its 8-byte header, so cutting 8 bytes removes it and
    // leaves a file with no data chunk.
    noData.resize(noData.size() - 8);   // the data chunk gone
    EXPECT_EQ(ReadWav(noData, &sound, &problem), WAVREAD::Damaged);
    // A chunk size that runs past the file ends the walk without a read past it.
    Bytes huge = Wav(1, 1, 16, {1, 2});
    // After 12 bytes of RIFF header and 24 of fmt chunk the LIST chunk starts at 36, so this makes
    // its size 0x7F0000FF.
    huge[36 + 4] = 0xFF;
    huge[36 + 7] = 0x7F;
    // Only the absence of an out-of-range read is checked here, so the result goes unexamined.
    ReadWav(huge, &sound, &problem);
}

}  // namespace
