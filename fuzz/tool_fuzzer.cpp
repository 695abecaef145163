// Arbitrary bytes as a saver given to the author's tool: info (as a table
// and as JSON), extract into a folder of its own, and the linter on every
// script the file holds, through the tool's own routines; and as the JPEG
// and WAV files the Windows build reads itself. None may crash, read
// outside what it was given, or leak.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "decode/decode.h"
#include "decode/exif.h"
#include "decode/wav.h"
#include "lint/lint.h"
#include "read/extract.h"
#include "read/info.h"

namespace fs = std::filesystem;

namespace {

const std::string& Folder()
{
    static const std::string folder = [] {
        const std::string path = "/tmp/vistrel-tool-fuzz-" + std::to_string(getpid());
        fs::create_directories(path);
        StartDecoders("tool_fuzzer");
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string show = Folder() + "/input.scr";
    if (FILE* f = std::fopen(show.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    ReadJpegExif(data, size);
    PCMSOUND sound;
    std::string problem;
    ReadWav(std::vector<uint8_t>(data, data + size), &sound, &problem);
    std::ostringstream out, err;
    RunInfo(show, false, out, err);
    RunInfo(show, true, out, err);
    const std::string extracted = Folder() + "/extracted";
    RunExtract(show, extracted, err);
    std::error_code ignored;
    fs::remove_all(extracted, ignored);
    std::vector<SCRIPTTEXT> scripts;
    std::string error;
    if (ReadScripts(show, &scripts, &error))
        for (const SCRIPTTEXT& script : scripts)
            LintScript(script.text);
    return 0;
}
