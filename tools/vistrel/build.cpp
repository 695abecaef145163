/*
 * Builds a show file from a SHOWPLAN: the player's image is written first, then the HEAD block,
 * each block's bytes in plan order, and a trailer carrying the show's size and the head's CRC,
 * before OUTPUTFILE commits. Worker threads make block bytes through BlockBytes, while the calling
 * thread writes them strictly in order. All of them share, under one mutex, the next index to
 * claim, the count written, the made/ready/skipped slots and the first failure. A skippable block
 * whose import fails is left out, together with any block tied to it by skipWith, and its message
 * is returned. Every other problem ends the build with a thrown exception.
 */
#include "build.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

#include "codepage.h"
#include "decode.h"
#include "deflate.h"
#include "import.h"
#include "manifest.h"
#include "output.h"
#include "platform/limits.h"
#include "verdict.h"

namespace fs = std::filesystem;

namespace {

// The level of the builder's zlib streams, for every worker.
int compressionLevel = DEFAULT_COMPRESSION_LEVEL;

// Reads the file-wide compressionLevel, which BuildShow sets before any worker starts; the workers
// only read it.
bool Deflate(const ShowBytes& data, ShowBytes* stream) { return DeflatePayload(data, compressionLevel, stream); }

// The player's own rules, on a payload before it is written.
void Check(const std::string& problem, const std::string& input, const char* advice = nullptr)
{
    // An empty problem means the payload passes. Any other problem throws "input: error: problem",
    // with "; advice" appended when advice is given.
    if (!problem.empty())
        throw BuildError(input + ": error: " + problem + (advice ? std::string("; ") + advice : std::string()));
}

// A picture's caption in the show's code page: its file's name without the
// extension, or the date it was taken (its EXIF date, else its file's).
std::string CaptionText(const BLOCKPLAN& block)
{
    const fs::path path = fs::u8path(block.captionOf);
    if (block.caption == Caption::Name)
        return ShowTextLossy(path.stem().u8string());
    // Any caption other than Name is a date: the picture's EXIF date first, then its file's
    // modification time.
    std::string date = ProbePicture(block.captionOf).taken;
    if (date.empty()) {
        std::error_code error;
        const auto written = fs::last_write_time(path, error);
        if (error)
            throw ImportError(block.captionOf, "cannot read its time: " + error.message());
        // Shifts the file clock's time by the gap between the two clocks' now() readings to reach
        // system_clock, whose epoch may differ; the result is off by the time between the two
        // calls.
        const auto when = std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            written - fs::file_time_type::clock::now() + std::chrono::system_clock::now()));
        // gmtime's result is shared: one worker at a time.
        static std::mutex clock;
        std::lock_guard<std::mutex> lock(clock);
        const std::tm* day = std::gmtime(&when);
        // Sixteen bytes hold "YYYY-MM-DD" and its NUL; if gmtime fails, the text stays empty and
        // so does the caption.
        char text[16] = "";
        if (day)
            std::strftime(text, sizeof text, "%Y-%m-%d", day);
        date = text;
    }
    return date;
}

// The bytes of one block as it is stored, made from its plan.
ShowBytes BlockBytes(const BLOCKPLAN& block)
{
    SHOWWRITER writer;
    ShowWriterBegin(&writer);
    // Each ShowWrite call below compresses through Deflate, at the plan's level.
    writer.compress = Deflate;
    switch (block.tag) {
    case TAG_IMAG: {
        if (block.card) {
            // One pixel of the background, filling whatever screen it plays on.
            SCRIMAG header = block.imag;
            // A card replaces the picture with one pixel of its background, drawn with IMAG_FILL
            // and with the JPEG and FIT flags cleared.
            header.flags = (header.flags & ~(IMAG_JPEG | IMAG_FIT)) | IMAG_FILL;
            const COLORREF colour = block.picture.background;
            ShowWriteImage(&writer, header, ShowPaintDib(1, 1, nullptr, 24, [colour](int, int) { return colour; }),
                           false);
            break;
        }
        // Reports the size a DIB takes once deflated, or its raw size when deflating fails.
        const PICTUREPAYLOAD picture = ImportPictureBlock(block.picture, [](const ShowBytes& dib) {
            ShowBytes stream;
            return Deflate(dib, &stream) ? stream.size() : dib.size();
        });
        SCRIMAG header = block.imag;
        // The fit flags are cleared, then set again only when FittedWhenPlayed says the player
        // fits this picture.
        header.flags &= ~(IMAG_FIT | IMAG_FILL);
        if (FittedWhenPlayed(block.picture))
            header.flags |= block.picture.fit == Fit::Fill ? IMAG_FILL : IMAG_FIT;
        if (picture.jpeg) {
            header.flags |= IMAG_JPEG;
        } else {
            // Only the non-JPEG result passes through the player's picture rules.
            Check(PictureProblem(picture.bytes.data(), picture.bytes.size()), block.picture.path);
            header.flags &= ~IMAG_JPEG;
        }
        // A JPEG stream is stored as it is.
        ShowWriteImage(&writer, header, picture.bytes, block.compress && !picture.jpeg);
        break;
    }
    case TAG_TEXT:
        // With no caption, the block's own content is written; otherwise the caption is made from
        // the picture's name or date.
        ShowWriteText(&writer, block.text, block.caption == Caption::None ? block.content : CaptionText(block));
        break;
    case TAG_SOND: {
        SCRSOND header = block.sond;
        const ShowBytes data = ImportSound(block.source, header.kind);
        Check(SoundProblem(header.kind, data.data(), data.size()), block.source);
        ShowWriteSound(&writer, header, data);
        break;
    }
    case TAG_APPL: {
        std::vector<SHOWOBJECT> pictures, sounds;
        for (const OBJECTPLAN& p : block.pictures) {
            pictures.push_back({p.number, TAG_PICT, ImportPicture(p.picture)});
            Check(PictureProblem(pictures.back().data.data(), pictures.back().data.size()), p.picture.path);
        }
        for (const OBJECTPLAN& s : block.sounds) {
            // The file name alone decides between MIDI and WAVE; these sounds pass no check here.
            const uint32_t kind = IsMidiName(s.path) ? TAG_MIDI : TAG_WAVE;
            sounds.push_back({s.number, kind, ImportSound(s.path, kind)});
        }
        Check(AppletProblem(block.content, block.appl.stackSize),
              block.source.empty() ? block.place.Text() : block.source);
        ShowWriteApplet(&writer, block.appl, pictures, sounds, block.content, block.compress);
        break;
    }
    case TAG_ANIM: {
        ShowBytes payload;
        std::string input = block.place.Text();
        if (!block.gif.empty()) {
            int32_t w = 0, h = 0;
            uint32_t loops = 0;
            input = block.gif;
            payload = ImportGif(block.gif, &w, &h, &loops);
            // A non-zero loopCount from the plan overwrites the 4-byte loopCount field inside the
            // imported payload; zero keeps the GIF's own.
            if (block.loopCount)
                std::memcpy(payload.data() + offsetof(ANIMPAYLOAD, loopCount), &block.loopCount, 4);
        } else {
            // The frame count is checked before any frame is imported.
            if (block.frames.size() > ANIMATION_MAX_FRAMES)
                throw BuildError(input + ": error: " + std::to_string(block.frames.size()) +
                                 " frames, more than the " + std::to_string(ANIMATION_MAX_FRAMES) +
                                 " the player plays");
            std::vector<SHOWFRAME> frames;
            // A running estimate of the unpacked size. The build stops at the first frame that
            // pushes past MAX_INFLATED_SIZE and names it, counting from 1.
            uint64_t bytes = sizeof(ANIMPAYLOAD);
            for (const FRAMEPLAN& f : block.frames) {
                SHOWFRAME frame{};
                frame.record = f.record;
                frame.dib = ImportPicture(f.picture);
                bytes += sizeof(ANIMFRAME) + frame.dib.size() + 3;
                if (bytes > MAX_INFLATED_SIZE)
                    throw BuildError(input + ": error: the animation unpacks to more than the " +
                                     std::to_string(MAX_INFLATED_SIZE >> 20) + " MiB the player unpacks by frame " +
                                     std::to_string(frames.size() + 1) + " (" + f.picture.path +
                                     "); use fewer frames or smaller ones");
                frames.push_back(std::move(frame));
            }
            payload = ShowAnimationPayload(block.animWidth, block.animHeight, block.loopCount, frames);
        }
        // The finished payload is checked as a whole, on top of the size estimate above.
        Check(AnimationProblem(payload.data(), payload.size()), input, "use fewer frames or smaller ones");
        ShowWriteAnimation(&writer, block.anim, payload, block.compress);
        break;
    }
    }
    // failed is set when any compression in this writer failed.
    if (writer.failed)
        throw BuildError(block.place.Text() + ": error: the payload could not be compressed");
    return writer.bytes;
}

// Progress on a terminal: the block being made and the count done.
class Progress {
public:
    // Progress is drawn only when the build is not quiet and stderr is a terminal.
    explicit Progress(size_t total, bool quiet) : total_(total), shown_(!quiet && isatty(STDERR_FILENO)) {}
    ~Progress()
    {
        if (shown_ && total_)
            std::fprintf(stderr, "\r\033[K");
    }
    void Done(size_t done, const std::string& what)
    {
        if (shown_)
            std::fprintf(stderr, "\r\033[K[%zu/%zu] %s", done, total_, what.c_str());
    }

private:
    size_t total_;
    bool shown_;
};

// Names a block in progress lines and errors: the picture path for images, else the source, the
// GIF or the block's place in the plan.
std::string Describe(const BLOCKPLAN& block)
{
    if (block.tag == TAG_IMAG)
        return block.picture.path;
    if (!block.source.empty())
        return block.source;
    if (!block.gif.empty())
        return block.gif;
    return block.place.Text();
}

}  // namespace

BuildError::BuildError(const std::string& message) : std::runtime_error(message) {}

std::vector<std::string> BuildShow(const SHOWPLAN& plan, const BUILDOPTIONS& options)
{
    // The block limit is checked before the player is read.
    if (plan.blocks.size() > static_cast<size_t>(SHOW_MAX_BLOCKS))
        throw BuildError(options.output + ": error: the show has " + std::to_string(plan.blocks.size()) +
                         " blocks, more than the " + std::to_string(SHOW_MAX_BLOCKS) + " a player loads");
    // Set before any worker exists, so Deflate reads one value throughout.
    compressionLevel = plan.compressionLevel;
    ShowBytes image;
    std::string error;
    if (!ShowReadPlayer(options.player, &image, &error))
        throw BuildError(error);

    // HEAD first: its header's CRC goes into the trailer.
    SHOWWRITER head;
    ShowWriterBegin(&head);
    if (plan.hasPreview) {
        const ShowBytes preview = ImportPicture(plan.preview);
        Check(PictureProblem(preview.data(), preview.size()), plan.preview.path);
        ShowWriteHead(&head, plan.head, &preview);
    } else {
        ShowWriteHead(&head, plan.head);
    }

    OUTPUTFILE output(options.output);
    std::ofstream& out = output.stream();
    // The stream goes to the temporary file that OUTPUTFILE commits at the end.
    if (!out)
        throw BuildError("cannot write " + output.temporary() + ": " + std::strerror(errno));
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    out.write(reinterpret_cast<const char*>(head.bytes.data()), static_cast<std::streamsize>(head.bytes.size()));
    // showBytes counts the head and each block written, but not the player's image.
    uint64_t showBytes = head.bytes.size();

    // The blocks are made by workers, at most a few ahead of the one being
    // written, and written in order: memory holds a few pictures, not the
    // show.
    const size_t count = plan.blocks.size();
    // Workers claim only indices below written + ahead. Four threads give a window of 8; zero or
    // one give 4.
    const size_t ahead = std::max<unsigned>(2, options.threads) * 2;
    std::vector<ShowBytes> made(count);
    std::vector<char> ready(count, 0);
    std::vector<std::string> skipped(count);
    std::exception_ptr failure;
    std::mutex mutex;
    std::condition_variable changed;
    size_t next = 0, written = 0;
    auto work = [&] {
        for (;;) {
            size_t index;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // A worker waits until a failure, the end of the plan, or room in the window.
                changed.wait(lock, [&] { return failure || next >= count || next < written + ahead; });
                if (failure || next >= count)
                    return;
                index = next++;
            }
            try {
                // BlockBytes runs without the lock; the lock is taken only to store its result.
                ShowBytes bytes = BlockBytes(plan.blocks[index]);
                std::lock_guard<std::mutex> lock(mutex);
                made[index] = std::move(bytes);
                ready[index] = 1;
            } catch (const ImportError& e) {
                std::lock_guard<std::mutex> lock(mutex);
                // A failed skippable block is still marked ready, so the writer moves past it. For
                // any other exception only the first is kept, and later ones are dropped.
                if (plan.blocks[index].skippable) {
                    // Left out: nothing of it is written.
                    skipped[index] = e.what();
                    ready[index] = 1;
                } else if (!failure) {
                    failure = std::current_exception();
                }
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex);
                if (!failure)
                    failure = std::current_exception();
            }
            // Wakes the writer waiting on this index and any workers waiting for room.
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    // At least one worker starts, even when options.threads is 0.
    for (unsigned i = 0; i < std::max(1u, options.threads); ++i)
        workers.emplace_back(work);
    {
        Progress progress(count, options.quiet);
        for (size_t index = 0; index < count; ++index) {
            ShowBytes bytes;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // The writer takes the blocks strictly in plan order and waits on each until it is
                // made or the build fails.
                changed.wait(lock, [&] { return failure || ready[index]; });
                if (failure)
                    break;
                bytes = std::move(made[index]);
                // Emptying the slot frees its memory. Raising written opens the window so workers
                // can claim further blocks.
                made[index] = ShowBytes();
                written = index + 1;
            }
            changed.notify_all();
            // A caption and a card go with their picture.
            const int with = plan.blocks[index].skipWith;
            // A block is dropped when it failed itself or when the block named by its skipWith
            // failed.
            if (!skipped[index].empty() || (with >= 0 && !skipped[static_cast<size_t>(with)].empty()))
                continue;
            showBytes += bytes.size();
            // The limit counts the ENDB header still to come. The failure is set under the lock
            // and all are woken, so every worker stops at its next wait.
            if (showBytes + ENDB_HEADER_SIZE > SHOW_MAX_BYTES) {
                std::lock_guard<std::mutex> lock(mutex);
                failure = std::make_exception_ptr(BuildError(
                    Describe(plan.blocks[index]) + ": error: the show grows past 4 GiB here, more than a show file holds"));
                changed.notify_all();
                break;
            }
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            progress.Done(index + 1, Describe(plan.blocks[index]));
        }
    }
    // A worker that is in the middle of a block finishes it before it sees the failure and
    // returns.
    for (std::thread& t : workers)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
    std::vector<std::string> left;
    size_t own = 0;
    for (size_t index = 0; index < count; ++index) {
        // Only blocks with their own entry count; a block tied to another by skipWith is not
        // counted.
        if (plan.blocks[index].skipWith >= 0)
            continue;
        ++own;
        if (!skipped[index].empty())
            left.push_back(skipped[index]);
    }
    // The build fails only when every counted block was skipped; a plan with no counted blocks
    // passes.
    if (own > 0 && left.size() == own)
        throw BuildError(options.output + ": error: not one picture could be read; the first: " + left.front());
    const SCRENDB trailer = ShowTrailer(showBytes, head.bytes.data());
    out.write(reinterpret_cast<const char*>(&trailer), sizeof trailer);
    if (!output.Commit(&error))
        throw BuildError(error);
    // Returns the messages of the skipped blocks that have their own entry, in plan order.
    return left;
}
