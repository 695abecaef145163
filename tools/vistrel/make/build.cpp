#include "make/build.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

#include "make/blocks.h"
#include "make/import.h"
#include "make/music.h"
#include "platform/limits.h"
#include "read/verdict.h"
#include "system/output.h"
#include "text/messages.h"

namespace {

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

namespace {

// The blocks of a plan, made by workers at most a few ahead of the one
// being written and handed over in order: memory holds a few pictures, not
// the show. A block whose input cannot be read and that may be left out
// comes back empty, with why.
class BlockMakers {
public:
    BlockMakers(const SHOWPLAN& plan, unsigned threads)
        : plan_(plan), count_(plan.blocks.size()), ahead_(std::max<unsigned>(2, threads) * 2), made_(count_),
          ready_(count_, 0), skipped_(count_)
    {
        for (unsigned i = 0; i < std::max(1u, threads); ++i)
            workers_.emplace_back([this] { Work(); });
    }
    // Workers still waiting for their turn (an early end) stop.
    ~BlockMakers()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        Stop();
    }
    BlockMakers(const BlockMakers&) = delete;
    BlockMakers& operator=(const BlockMakers&) = delete;

    // The bytes of block `index` once made; false after a failure.
    bool Take(size_t index, ShowBytes* bytes)
    {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return failure_ || ready_[index]; });
            if (failure_)
                return false;
            *bytes = std::move(made_[index]);
            made_[index] = ShowBytes();
            taken_ = index + 1;
        }
        changed_.notify_all();
        return true;
    }
    // Why block `index` was left out; empty when it was made.
    const std::string& Skipped(size_t index) const { return skipped_[index]; }
    // Ends the making with this failure (the first one stays).
    void Fail(std::exception_ptr failure)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_)
            failure_ = failure;
        changed_.notify_all();
    }
    // Waits for the workers; throws the first failure.
    void Finish()
    {
        Stop();
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    void Work()
    {
        for (;;) {
            size_t index;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock,
                              [&] { return stopping_ || failure_ || next_ >= count_ || next_ < taken_ + ahead_; });
                if (stopping_ || failure_ || next_ >= count_)
                    return;
                index = next_++;
            }
            try {
                ShowBytes bytes = BlockBytes(plan_.blocks[index]);
                std::lock_guard<std::mutex> lock(mutex_);
                made_[index] = std::move(bytes);
                ready_[index] = 1;
            } catch (const ImportError& e) {
                if (!plan_.blocks[index].skippable) {
                    Fail(std::current_exception());
                    continue;
                }
                // Left out: nothing of it is written.
                std::lock_guard<std::mutex> lock(mutex_);
                skipped_[index] = e.what();
                ready_[index] = 1;
            } catch (...) {
                Fail(std::current_exception());
                continue;
            }
            changed_.notify_all();
        }
    }
    void Stop()
    {
        for (std::thread& t : workers_)
            if (t.joinable())
                t.join();
    }

    const SHOWPLAN& plan_;
    const size_t count_, ahead_;
    std::vector<ShowBytes> made_;
    std::vector<char> ready_;
    std::vector<std::string> skipped_;
    std::exception_ptr failure_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t next_ = 0, taken_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// The HEAD block, with its preview picture: first, since its header's CRC
// goes into the trailer.
SHOWWRITER HeadBlock(const SHOWPLAN& plan)
{
    SHOWWRITER head;
    ShowWriterBegin(&head);
    if (plan.hasPreview) {
        const ShowBytes preview = ImportPicture(plan.preview);
        const std::string problem = PictureProblem(preview.data(), preview.size());
        if (!problem.empty())
            throw ToolError(PLACE{plan.preview.path}, problem);
        ShowWriteHead(&head, plan.head, &preview);
    } else {
        ShowWriteHead(&head, plan.head);
    }
    return head;
}

// The reasons of the blocks that were left out; every picture left out is
// an error.
std::vector<std::string> LeftOut(const SHOWPLAN& plan, const BlockMakers& makers, const std::string& output)
{
    std::vector<std::string> left;
    for (size_t index = 0; index < plan.blocks.size(); ++index)
        if (!makers.Skipped(index).empty())
            left.push_back(makers.Skipped(index));
    if (!plan.blocks.empty() && left.size() == plan.blocks.size())
        throw ToolError(PLACE{output}, "not one picture could be read; the first: " + left.front());
    return left;
}

}  // namespace

std::vector<std::string> BuildShow(const SHOWPLAN& plan, const BUILDOPTIONS& options)
{
    if (plan.blocks.size() > static_cast<size_t>(SHOW_MAX_BLOCKS))
        throw ToolError(PLACE{options.output}, "the show has " + std::to_string(plan.blocks.size()) +
                                                   " blocks, more than the " + std::to_string(SHOW_MAX_BLOCKS) +
                                                   " a player loads");
    SetCompressionLevel(plan.compressionLevel);
    ShowBytes image;
    std::string error;
    if (!ShowReadPlayer(options.player, &image, &error))
        throw ToolError(PLACE{options.player}, error);
    const SHOWWRITER head = HeadBlock(plan);
    // The music follows the HEAD block; every track is checked before
    // anything is written.
    const ShowBytes music = MusicBlock(plan.music);

    OUTPUTFILE output(options.output);
    std::ofstream& out = output.stream();
    if (!out)
        throw ToolError(PLACE{output.temporary()}, "cannot write: " + ErrnoText());
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    out.write(reinterpret_cast<const char*>(head.bytes.data()), static_cast<std::streamsize>(head.bytes.size()));
    out.write(reinterpret_cast<const char*>(music.data()), static_cast<std::streamsize>(music.size()));
    uint64_t showBytes = head.bytes.size() + music.size();

    BlockMakers makers(plan, options.threads);
    {
        Progress progress(plan.blocks.size(), options.quiet);
        for (size_t index = 0; index < plan.blocks.size(); ++index) {
            ShowBytes bytes;
            if (!makers.Take(index, &bytes))
                break;
            if (!makers.Skipped(index).empty())
                continue;
            showBytes += bytes.size();
            if (showBytes + ENDB_HEADER_SIZE > SHOW_MAX_BYTES) {
                makers.Fail(std::make_exception_ptr(ToolError(
                    PLACE{Describe(plan.blocks[index])}, "the show grows past 4 GiB here, more than a show file holds")));
                break;
            }
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            progress.Done(index + 1, Describe(plan.blocks[index]));
        }
    }
    makers.Finish();
    std::vector<std::string> left = LeftOut(plan, makers, options.output);
    const SCRENDB trailer = ShowTrailer(showBytes, head.bytes.data());
    out.write(reinterpret_cast<const char*>(&trailer), sizeof trailer);
    if (!output.Commit(&error))
        throw ToolError(PLACE{options.output}, error);
    return left;
}
