#include "build.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <libdeflate.h>

#include "import.h"
#include "manifest.h"

namespace fs = std::filesystem;

namespace {

// The level of the builder's zlib streams, for every worker.
int compressionLevel = DEFAULT_COMPRESSION_LEVEL;

// A zlib stream made by libdeflate, several times faster than zlib at the
// same ratio; the player inflates it as any other.
bool Deflate(const ShowBytes& data, ShowBytes* stream)
{
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(compressionLevel);
    if (compressor == nullptr)
        return false;
    stream->resize(libdeflate_zlib_compress_bound(compressor, data.size()));
    const size_t size = libdeflate_zlib_compress(compressor, data.data(), data.size(), stream->data(), stream->size());
    libdeflate_free_compressor(compressor);
    stream->resize(size);
    return size != 0;
}

// The bytes of one block as it is stored, made from its plan.
ShowBytes BlockBytes(const BLOCKPLAN& block)
{
    SHOWWRITER writer;
    ShowWriterBegin(&writer);
    writer.compress = Deflate;
    switch (block.tag) {
    case TAG_IMAG:
        ShowWriteImage(&writer, block.imag, ImportPicture(block.picture), block.compress);
        break;
    case TAG_TEXT:
        ShowWriteText(&writer, block.text, block.content);
        break;
    case TAG_SOND: {
        SCRSOND header = block.sond;
        const ShowBytes data = ImportSound(block.source, header.kind);
        header.dataSize = static_cast<uint32_t>(data.size());
        ShowWriteSound(&writer, header, data);
        break;
    }
    case TAG_APPL: {
        std::vector<SHOWOBJECT> pictures, sounds;
        for (const OBJECTPLAN& p : block.pictures)
            pictures.push_back({p.number, TAG_PICT, ImportPicture(p.picture)});
        for (const OBJECTPLAN& s : block.sounds) {
            const uint32_t kind = IsMidiName(s.path) ? TAG_MIDI : TAG_WAVE;
            sounds.push_back({s.number, kind, ImportSound(s.path, kind)});
        }
        ShowWriteApplet(&writer, block.appl, pictures, sounds, block.content, block.compress);
        break;
    }
    case TAG_ANIM: {
        ShowBytes payload;
        if (!block.gif.empty()) {
            int32_t w = 0, h = 0;
            uint32_t loops = 0;
            payload = ImportGif(block.gif, &w, &h, &loops);
            if (block.loopCount)
                std::memcpy(payload.data() + offsetof(ANIMPAYLOAD, loopCount), &block.loopCount, 4);
        } else {
            std::vector<SHOWFRAME> frames;
            for (const FRAMEPLAN& f : block.frames) {
                SHOWFRAME frame{};
                frame.record.frameFlags = f.flags;
                frame.record.delay = f.delay;
                frame.record.transparentColour = f.transparent;
                frame.record.frameX = f.x;
                frame.record.frameY = f.y;
                frame.dib = ImportPicture(f.picture);
                frames.push_back(std::move(frame));
            }
            payload = ShowAnimationPayload(block.animWidth, block.animHeight, block.loopCount, frames);
        }
        ShowWriteAnimation(&writer, block.anim, payload, block.compress);
        break;
    }
    }
    if (writer.failed)
        throw BuildError(block.place.Text() + ": error: the payload could not be compressed");
    return writer.bytes;
}

// What a file of the same folder is called while it is being written.
std::string TemporaryName(const std::string& output)
{
    const fs::path path(output);
    return (path.parent_path() / ("." + path.filename().string() + ".part")).string();
}

// Progress on a terminal: the block being made and the count done.
class Progress {
public:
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

void BuildShow(const SHOWPLAN& plan, const BUILDOPTIONS& options)
{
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
        ShowWriteHead(&head, plan.head, &preview);
    } else {
        ShowWriteHead(&head, plan.head);
    }

    const std::string temporary = TemporaryName(options.output);
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out)
        throw BuildError("cannot write " + temporary + ": " + std::strerror(errno));
    struct Cleanup {
        const std::string& path;
        bool keep = false;
        ~Cleanup()
        {
            if (!keep)
                fs::remove(path);
        }
    } cleanup{temporary};
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    out.write(reinterpret_cast<const char*>(head.bytes.data()), static_cast<std::streamsize>(head.bytes.size()));
    uint64_t showBytes = head.bytes.size();

    // The blocks are made by workers, at most a few ahead of the one being
    // written, and written in order: memory holds a few pictures, not the
    // show.
    const size_t count = plan.blocks.size();
    const size_t ahead = std::max<unsigned>(2, options.threads) * 2;
    std::vector<ShowBytes> made(count);
    std::vector<char> ready(count, 0);
    std::exception_ptr failure;
    std::mutex mutex;
    std::condition_variable changed;
    size_t next = 0, written = 0;
    auto work = [&] {
        for (;;) {
            size_t index;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return failure || next >= count || next < written + ahead; });
                if (failure || next >= count)
                    return;
                index = next++;
            }
            try {
                ShowBytes bytes = BlockBytes(plan.blocks[index]);
                std::lock_guard<std::mutex> lock(mutex);
                made[index] = std::move(bytes);
                ready[index] = 1;
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex);
                if (!failure)
                    failure = std::current_exception();
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < std::max(1u, options.threads); ++i)
        workers.emplace_back(work);
    Progress progress(count, options.quiet);
    for (size_t index = 0; index < count; ++index) {
        ShowBytes bytes;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return failure || ready[index]; });
            if (failure)
                break;
            bytes = std::move(made[index]);
            made[index] = ShowBytes();
            written = index + 1;
        }
        changed.notify_all();
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        showBytes += bytes.size();
        progress.Done(index + 1, Describe(plan.blocks[index]));
    }
    for (std::thread& t : workers)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
    if (showBytes + ENDB_HEADER_SIZE > UINT32_MAX)
        throw BuildError("the show is larger than 4 GiB, which the file format cannot hold");
    const SCRENDB trailer = ShowTrailer(showBytes, head.bytes.data());
    out.write(reinterpret_cast<const char*>(&trailer), sizeof trailer);
    out.close();
    if (!out)
        throw BuildError("cannot write " + temporary + ": " + std::strerror(errno));
    std::error_code renamed;
    fs::rename(temporary, options.output, renamed);
    if (renamed)
        throw BuildError("cannot write " + options.output + ": " + renamed.message());
    cleanup.keep = true;
}
