/*
 * Turns one block plan into the bytes the show stores for it. BlockBytes starts a writer whose
 * compressor is Deflate at the level SetCompressionLevel last set, finds the plan's tag in the
 * MAKERS table and runs the matching maker. Each maker imports its inputs, checks each payload by
 * the player's rules through Check, and hands it to the writer. A failed compression is not thrown
 * by the writer; it is reported from the writer's failed flag once the maker returns. The level is
 * one variable shared by every worker, so it is set before they run.
 */
#include "make/blocks.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "decode/decode.h"
#include "make/import.h"
#include "plan/manifest.h"
#include "platform/limits.h"
#include "read/verdict.h"
#include "system/deflate.h"
#include "text/codepage.h"
#include "text/messages.h"

namespace fs = std::filesystem;

namespace {

// Read by every call of Deflate on every worker; only SetCompressionLevel writes it.
int compressionLevel = DEFAULT_COMPRESSION_LEVEL;

// Has the shape the writer's compress hook takes, so the level comes from the shared variable
// instead of an argument.
bool Deflate(const ShowBytes& data, ShowBytes* stream) { return DeflatePayload(data, compressionLevel, stream); }

// The player's own rules, on a payload before it is written.
void Check(const std::string& problem, const std::string& input, const char* advice = nullptr)
{
    // An empty problem means the payload passes; otherwise the advice, when given, follows the
    // problem after "; ".
    if (!problem.empty())
        throw ToolError(PLACE{input}, problem + (advice ? std::string("; ") + advice : std::string()));
}

// The date a picture was taken (its EXIF date, else its file's), YYYY-MM-DD.
std::string DateTaken(const std::string& picture)
{
    // The probe's taken date wins when present; the file time is read only when it is empty.
    std::string date = ProbePicture(picture).taken;
    if (!date.empty())
        return date;
    std::error_code error;
    const auto written = fs::last_write_time(fs::u8path(picture), error);
    if (error)
        throw ImportError(picture, "cannot read its time: " + error.message());
    // The file clock need not be the system clock, so the time is moved across by the gap between
    // the two clocks' present moments, then cut to whole seconds for time_t.
    const auto when = std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        written - fs::file_time_type::clock::now() + std::chrono::system_clock::now()));
    // gmtime's result is shared: one worker at a time.
    static std::mutex clock;
    std::lock_guard<std::mutex> lock(clock);
    // A null result leaves the text empty, so the caption is then empty instead of a wrong date.
    const std::tm* day = std::gmtime(&when);
    char text[16] = "";
    if (day)
        std::strftime(text, sizeof text, "%Y-%m-%d", day);
    return text;
}

// A picture's caption as the show stores it: as the manifest gives it, or made
// from the picture's file: its name without the extension, or the date it
// was taken.
SHOWTEXT CaptionText(const BLOCKPLAN& block)
{
    // Caption::None falls out of the switch to the manifest's own captionText.
    switch (block.caption) {
    case Caption::Name: return StoredShowText(fs::u8path(block.picture.path).stem().u8string());
    // The date holds only digits and dashes, so it is stored as non-UTF-8 text without conversion.
    case Caption::Date: return SHOWTEXT{DateTaken(block.picture.path), false};
    case Caption::None: break;
    }
    return StoredShowText(block.captionText);
}

void WritePicture(SHOWWRITER* writer, const BLOCKPLAN& block)
{
    // The callback tells the importer how many bytes a DIB would take once stored: its deflated
    // size, or its raw size when deflating fails. An Auto picture is weighed against its JPEG by
    // this number.
    const PICTUREPAYLOAD picture = ImportPictureBlock(block.picture, [](const ShowBytes& dib) {
        ShowBytes stream;
        return Deflate(dib, &stream) ? stream.size() : dib.size();
    });
    SCRIMAG header = block.imag;
    // The fit bits are cleared first, so a header copied from the plan never keeps a fit the
    // picture does not get; Fill sets IMAG_FILL, any other fitted mode IMAG_FIT.
    header.flags &= ~(IMAG_FIT | IMAG_FILL);
    if (FittedWhenPlayed(block.picture))
        header.flags |= block.picture.fit == Fit::Fill ? IMAG_FILL : IMAG_FIT;
    header.flags &= ~IMAG_ORIENTATION;
    if (picture.jpeg) {
        // The importer's orientation less one is shifted into the field, so EXIF 1 (upright)
        // stores 0 and 8 stores 7.
        header.flags |= IMAG_JPEG | (static_cast<uint32_t>(picture.orientation - 1) << IMAG_ORIENTATION_SHIFT);
    } else {
        // Only a DIB is checked here; both JPEG paths of ImportPictureBlock already ran CheckJpeg.
        Check(PictureProblem(picture.bytes.data(), picture.bytes.size()), block.picture.path);
        header.flags &= ~IMAG_JPEG;
    }
    SHOWTEXT caption = CaptionText(block);
    // UTF-8 text is cut to the length Utf8Cut gives within CAPTION_MAX_BYTES; codepage text is
    // clipped to that many bytes.
    caption.bytes.resize(caption.utf8 ? Utf8Cut(caption.bytes, CAPTION_MAX_BYTES)
                                      : std::min<size_t>(caption.bytes.size(), CAPTION_MAX_BYTES));
    // The flag follows the text's encoding either way, whatever the plan's header held.
    if (caption.utf8)
        header.flags |= IMAG_CAPTION_UTF8;
    else
        header.flags &= ~IMAG_CAPTION_UTF8;
    // A JPEG stream is stored as it is.
    ShowWriteImage(writer, header, picture.bytes, block.compress && !picture.jpeg, caption.bytes);
}

void WriteText(SHOWWRITER* writer, const BLOCKPLAN& block)
{
    ShowWriteText(writer, block.text, block.content);
}

void WriteSound(SHOWWRITER* writer, const BLOCKPLAN& block)
{
    // The sound is imported as the kind the plan names and checked against that same kind.
    const ShowBytes data = ImportSound(block.source, block.sond.kind);
    Check(SoundProblem(block.sond.kind, data.data(), data.size()), block.source);
    ShowWriteSound(writer, block.sond, data);
}

void WriteApplet(SHOWWRITER* writer, const BLOCKPLAN& block)
{
    std::vector<SHOWOBJECT> pictures, sounds;
    for (const OBJECTPLAN& p : block.pictures) {
        // Each picture is checked right after its import, so an error names that picture's path.
        pictures.push_back({p.number, TAG_PICT, ImportPicture(p.picture)});
        Check(PictureProblem(pictures.back().data.data(), pictures.back().data.size()), p.picture.path);
    }
    for (const OBJECTPLAN& s : block.sounds) {
        // A sound's kind comes from its file name alone: a MIDI name is MIDI, anything else is
        // taken as a wave.
        const uint32_t kind = IsMidiName(s.path) ? TAG_MIDI : TAG_WAVE;
        sounds.push_back({s.number, kind, ImportSound(s.path, kind)});
    }
    // Errors name the applet's source file, or the plan's place when it has none.
    Check(AppletProblem(block.content, block.appl.stackSize), block.source.empty() ? block.place.Text() : block.source);
    ShowWriteApplet(writer, block.appl, pictures, sounds, block.content, block.compress);
}

// An animation from its frames, each read and bounded as it comes.
ShowBytes FramesPayload(const BLOCKPLAN& block, const std::string& input)
{
    // The frame count is bounded before any frame is read.
    if (block.frames.size() > ANIMATION_MAX_FRAMES)
        throw ToolError(PLACE{input}, std::to_string(block.frames.size()) + " frames, more than the " +
                                          std::to_string(ANIMATION_MAX_FRAMES) + " the player plays");
    std::vector<SHOWFRAME> frames;
    // A running total of the unpacked payload: the header, then for each frame its record, its DIB
    // and up to 3 bytes aligning the next frame.
    uint64_t bytes = sizeof(ANIMPAYLOAD);
    for (const FRAMEPLAN& f : block.frames) {
        SHOWFRAME frame{};
        frame.record = f.record;
        frame.dib = ImportPicture(f.picture);
        bytes += sizeof(ANIMFRAME) + frame.dib.size() + 3;
        // Checked after each import, so an oversized animation stops at the first frame that
        // crosses the bound, numbered from 1 in the message.
        if (bytes > MAX_INFLATED_SIZE)
            throw ToolError(PLACE{input}, "the animation unpacks to more than the " + MiB(MAX_INFLATED_SIZE) +
                                              " the player unpacks by frame " + std::to_string(frames.size() + 1) +
                                              " (" + f.picture.path + "); use fewer frames or smaller ones");
        frames.push_back(std::move(frame));
    }
    return ShowAnimationPayload(block.animWidth, block.animHeight, block.loopCount, frames);
}

void WriteAnimation(SHOWWRITER* writer, const BLOCKPLAN& block)
{
    ShowBytes payload;
    std::string input = block.place.Text();
    // A GIF source is used instead of frames, and errors then name the GIF file.
    if (!block.gif.empty()) {
        int32_t w = 0, h = 0;
        uint32_t loops = 0;
        input = block.gif;
        payload = ImportGif(block.gif, &w, &h, &loops);
        // A nonzero loop count in the plan is written straight over the GIF's own in the payload
        // header; zero keeps the GIF's.
        if (block.loopCount)
            std::memcpy(payload.data() + offsetof(ANIMPAYLOAD, loopCount), &block.loopCount, 4);
    } else {
        payload = FramesPayload(block, input);
    }
    // Both sources go through the same player check with the same advice.
    Check(AnimationProblem(payload.data(), payload.size()), input, "use fewer frames or smaller ones");
    ShowWriteAnimation(writer, block.anim, payload, block.compress);
}

// The maker of each block type.
struct MAKER {
    uint32_t tag;
    void (*write)(SHOWWRITER* writer, const BLOCKPLAN& block);
};
constexpr MAKER MAKERS[] = {
    {TAG_IMAG, WritePicture}, {TAG_TEXT, WriteText},           {TAG_SOND, WriteSound},
    {TAG_APPL, WriteApplet},  {TAG_ANIM, WriteAnimation},
};

}  // namespace

void SetCompressionLevel(int level) { compressionLevel = level; }

ShowBytes BlockBytes(const BLOCKPLAN& block)
{
    SHOWWRITER writer;
    ShowWriterBegin(&writer);
    // Set after ShowWriterBegin, so every write the maker makes compresses through Deflate.
    writer.compress = Deflate;
    for (const MAKER& maker : MAKERS)
        if (maker.tag == block.tag)
            maker.write(&writer, block);
    // A failed compression is only recorded by the writer, so it becomes an error here, after the
    // maker returns.
    if (writer.failed)
        throw ToolError(block.place, "the payload could not be compressed");
    return writer.bytes;
}
