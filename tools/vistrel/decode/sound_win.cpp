// Sounds on Windows: WAV files read by the tool (wav.cpp); anything else
// through Media Foundation's source reader (MP3, AAC, WMA, where the
// system has their codecs) as 16-bit PCM. Media Foundation is loaded when
// a sound needs it, so that the tool starts on a Windows without it.
#include <windows.h>
#include <mfapi.h>
#include <mfidl.h>
#include <mfreadwrite.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "decode/decode.h"
#include "decode/wav.h"
#include "platform/com_guard.h"
#include "platform/limits.h"
#include "text/messages.h"
#include "text/widepath_win.h"

namespace {

// Entry points found at run time. MediaFoundation() hands out the table only when all four are
// set.
struct MEDIAFOUNDATION {
    HRESULT(WINAPI* startup)(ULONG, DWORD) = nullptr;
    HRESULT(WINAPI* shutdown)() = nullptr;
    HRESULT(WINAPI* createMediaType)(IMFMediaType**) = nullptr;
    HRESULT(WINAPI* createReader)(LPCWSTR, IMFAttributes*, IMFSourceReader**) = nullptr;
};

// An entry point as the function it is.
template <typename F>
F Entry(HMODULE module, const char* name)
{
    // GetProcAddress gives null for a missing export, which leaves that pointer null.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Media Foundation's entry points; none when this Windows lacks it.
const MEDIAFOUNDATION* MediaFoundation()
{
    // Runs once, on the first sound that needs it. The libraries stay loaded, and if only one of
    // the two loads, every pointer stays null.
    static const MEDIAFOUNDATION mf = [] {
        MEDIAFOUNDATION found;
        HMODULE platform = LoadLibraryW(L"mfplat.dll"), reader = LoadLibraryW(L"mfreadwrite.dll");
        if (platform && reader) {
            found.startup = Entry<decltype(found.startup)>(platform, "MFStartup");
            found.shutdown = Entry<decltype(found.shutdown)>(platform, "MFShutdown");
            found.createMediaType = Entry<decltype(found.createMediaType)>(platform, "MFCreateMediaType");
            found.createReader = Entry<decltype(found.createReader)>(reader, "MFCreateSourceReaderFromURL");
        }
        return found;
    }();
    // Checked on each call, so a Windows lacking either library or any export gets nullptr every
    // time.
    return mf.startup && mf.shutdown && mf.createMediaType && mf.createReader ? &mf : nullptr;
}


// Media Foundation started (MFStartup) for as long as the guard lives;
// MFShutdown when it started.
class MediaFoundationRun {
public:
    // `mf` must not be null. `started_` records success, so the destructor shuts down only what
    // this guard started.
    explicit MediaFoundationRun(const MEDIAFOUNDATION* mf)
        : mf_(mf), started_(SUCCEEDED(mf->startup(MF_VERSION, MFSTARTUP_LITE)))
    {
    }
    ~MediaFoundationRun()
    {
        if (started_)
            mf_->shutdown();
    }
    // A copy would call MFShutdown twice.
    MediaFoundationRun(const MediaFoundationRun&) = delete;
    MediaFoundationRun& operator=(const MediaFoundationRun&) = delete;
    explicit operator bool() const { return started_; }

private:
    const MEDIAFOUNDATION* mf_;
    bool started_;
};

PCMSOUND DecodeWithMediaFoundation(const std::string& path)
{
    const MEDIAFOUNDATION* mf = MediaFoundation();
    const std::string reads = "not a sound this builder reads (WAV; MP3, AAC or WMA where Windows decodes them)";
    if (mf == nullptr)
        throw ImportError(path, reads + ": this Windows has no Media Foundation");
    // Declared before `run`, so Media Foundation shuts down before the apartment ends.
    ComApartment com(COINIT_MULTITHREADED);
    MediaFoundationRun run(mf);
    if (!run)
        throw ImportError(path, reads + ": Media Foundation does not start");
    PCMSOUND sound;
    std::string problem;
    {
        ComGuard<IMFSourceReader> reader;
        ComGuard<IMFMediaType> pcm, actual;
        // Each step runs only while every earlier one succeeded, and the first failure's HRESULT
        // becomes the message after the loop.
        HRESULT result = mf->createReader(WidePath(path).c_str(), nullptr, reader.out());
        if (SUCCEEDED(result))
            result = mf->createMediaType(pcm.out());
        if (SUCCEEDED(result))
            result = pcm->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
        if (SUCCEEDED(result))
            result = pcm->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_PCM);
        // Only the type and the bit depth are asked for; the reader picks the channels and rate,
        // which are read back from `actual`.
        if (SUCCEEDED(result))
            result = pcm->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, 16);
        if (SUCCEEDED(result))
            result = reader->SetCurrentMediaType(MF_SOURCE_READER_FIRST_AUDIO_STREAM, nullptr, pcm.get());
        if (SUCCEEDED(result))
            result = reader->GetCurrentMediaType(MF_SOURCE_READER_FIRST_AUDIO_STREAM, actual.out());
        UINT32 channels = 0, rate = 0;
        if (SUCCEEDED(result))
            result = actual->GetUINT32(MF_MT_AUDIO_NUM_CHANNELS, &channels);
        if (SUCCEEDED(result))
            result = actual->GetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, &rate);
        while (SUCCEEDED(result)) {
            DWORD flags = 0;
            ComGuard<IMFSample> sample;
            result = reader->ReadSample(MF_SOURCE_READER_FIRST_AUDIO_STREAM, 0, nullptr, &flags, nullptr,
                                        sample.out());
            // End of stream leaves `result` successful, so it ends the loop without a problem.
            if (FAILED(result) || (flags & MF_SOURCE_READERF_ENDOFSTREAM))
                break;
            // A successful read with no sample gives nothing to append.
            if (sample.get() == nullptr)
                continue;
            ComGuard<IMFMediaBuffer> buffer;
            BYTE* bytes = nullptr;
            DWORD length = 0;
            // A buffer that cannot be locked ends reading with what was gathered so far and no
            // error.
            if (FAILED(sample->ConvertToContiguousBuffer(buffer.out())) || FAILED(buffer->Lock(&bytes, nullptr, &length)))
                break;
            sound.samples.insert(sound.samples.end(), bytes, bytes + length);
            buffer->Unlock();
            // Checked after each append, so the samples may pass the limit by one buffer before
            // reading stops.
            if (sound.samples.size() > INPUT_FILE_MAX_BYTES) {
                problem = "more sound than " + MiB(INPUT_FILE_MAX_BYTES);
                break;
            }
        }
        if (FAILED(result))
            problem = reads + ": " + SystemErrorText(static_cast<uint32_t>(result));
        // Both stay 0 when setup failed, which the check below turns into "no sound".
        sound.channels = static_cast<int>(channels);
        sound.rate = static_cast<int>(rate);
        sound.bits = 16;
    }
    // A failure message takes precedence over the empty-sound message.
    if (problem.empty() && (sound.channels < 1 || sound.samples.empty()))
        problem = "holds no sound the player can play";
    if (!problem.empty())
        throw ImportError(path, problem);
    return sound;
}

}  // namespace

// Reads the whole file once, tries it as WAV, and only for non-WAV files hands the path to Media
// Foundation, which opens the file again itself.
PCMSOUND DecodeSound(const std::string& path)
{
    std::ifstream in(std::filesystem::path(WidePath(path)), std::ios::binary);
    if (!in)
        throw ImportError(path, "cannot be read");
    in.seekg(0, std::ios::end);
    // A failed tellg gives -1, which as unsigned exceeds the limit and reports "larger than".
    const auto size = static_cast<uint64_t>(in.tellg());
    if (size > INPUT_FILE_MAX_BYTES)
        throw ImportError(path, "larger than " + MiB(INPUT_FILE_MAX_BYTES));
    in.seekg(0);
    std::vector<uint8_t> file(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(size));
    PCMSOUND sound;
    std::string problem;
    // A damaged WAV throws ReadWav's message and is not retried through Media Foundation.
    switch (ReadWav(file, &sound, &problem)) {
    case WAVREAD::Read: return sound;
    case WAVREAD::Damaged: throw ImportError(path, problem);
    case WAVREAD::NotWav: break;
    }
    return DecodeWithMediaFoundation(path);
}

std::vector<uint8_t> EncodeMp3(const PCMSOUND&)
{
    // Not every Windows has an MP3 encoder; the builder says how to
    // convert the file instead.
    return {};
}
