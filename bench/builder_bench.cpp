// The show builder's two paths for photographs, each beside libvips doing
// the same work alone on the same two threads, in the same run:
// - kept: 40 phone photographs (JPEG, 4032 x 3024) stored byte for byte;
//   the builder reads each, walks its markers and decodes it whole (keeping
//   no pixels) to be sure it plays; the reference reads and decodes each;
// - made: 20 photographs over the bound (JPEG, 6400 x 4800) scaled to 3840
//   on the long side and encoded again at quality 90, then decoded to check
//   them; the reference shrinks, encodes and decodes each.
// Also the kept show's size beside its photographs and player, and each
// build's peak memory.
//   builder_bench [DIR]   (the photographs are made in DIR once)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vips/vips8>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using vips::VImage;

namespace {

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<fs::path> MakePhotos(const fs::path& dir, int count, int width, int height)
{
    fs::create_directories(dir);
    std::vector<fs::path> files;
    for (int i = 0; i < count; ++i) {
        const fs::path file = dir / ("photo-" + std::to_string(1000 + i) + ".jpg");
        files.push_back(file);
        if (fs::exists(file))
            continue;
        // A smooth gradient with grain, as photographs have.
        VImage x = VImage::xyz(width, height);
        VImage r = (x[0] * (255.0 / width) + i).cast(VIPS_FORMAT_UCHAR);
        VImage g = (x[1] * (255.0 / height)).cast(VIPS_FORMAT_UCHAR);
        VImage noise = VImage::gaussnoise(width, height, VImage::option()->set("sigma", 12));
        VImage b = noise.cast(VIPS_FORMAT_UCHAR);
        r.bandjoin(g).bandjoin(b).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
            .jpegsave(file.string().c_str(), VImage::option()->set("Q", 85));
    }
    return files;
}

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Decoded whole, strictly, every pixel passed over as it comes: as the
// builder checks what it stores.
void Decode(const void* bytes, size_t size)
{
    VImage image = VImage::new_from_buffer(
        bytes, size, "", VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", VIPS_FAIL_ON_WARNING));
    (void)image.avg();
}

// `work` for every file, two files at a time.
double TwoThreads(const std::vector<fs::path>& files, const std::function<void(const fs::path&)>& work)
{
    const auto start = std::chrono::steady_clock::now();
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t i; (i = next++) < files.size();)
            work(files[i]);
    };
    std::thread a(run), b(run);
    a.join();
    b.join();
    return Seconds(start);
}

// The kept path alone: read the file, decode it whole.
void Kept(const fs::path& file)
{
    const std::string bytes = ReadFile(file);
    Decode(bytes.data(), bytes.size());
}

// The made path alone: shrink to 3840 on the long side, encode at quality
// 90, decode the result.
void Made(const fs::path& file)
{
    VImage image = VImage::thumbnail(file.string().c_str(), 3840,
                                     VImage::option()->set("height", 3840)->set("size", VIPS_SIZE_DOWN));
    VipsBlob* jpeg = image.jpegsave_buffer(VImage::option()->set("Q", 90)->set("strip", true));
    Decode(VIPS_AREA(jpeg)->data, VIPS_AREA(jpeg)->length);
    vips_area_unref(VIPS_AREA(jpeg));
}

struct BUILD {
    double seconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

// `vistrel build` as the command line runs it, in a process of its own for
// its peak memory (libvips' threads forbid a plain fork).
BUILD Build(const fs::path& folder, const fs::path& output, const fs::path& player)
{
    const std::string out = output.string(), in = folder.string(), playerPath = player.string();
    char* const args[] = {const_cast<char*>(VISTREL_CLI), const_cast<char*>("build"), const_cast<char*>(in.c_str()),
                          const_cast<char*>("-o"), const_cast<char*>(out.c_str()), const_cast<char*>("--player"),
                          const_cast<char*>(playerPath.c_str()), const_cast<char*>("--quiet"), nullptr};
    BUILD build;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, VISTREL_CLI, nullptr, nullptr, args, environ) != 0)
        return build;
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    build.seconds = Seconds(start);
    build.peakMiB = usage.ru_maxrss / 1024.0;
    build.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return build;
}

uint64_t Bytes(const std::vector<fs::path>& files)
{
    uint64_t total = 0;
    for (const fs::path& f : files)
        total += fs::file_size(f);
    return total;
}

// The better of two runs of `f` (the first also warms the file cache).
template <typename F>
auto Best(F f)
{
    auto a = f(), b = f();
    return a < b ? a : b;
}

}  // namespace

int main(int argc, char** argv)
{
    if (VIPS_INIT(argv[0]))
        return 1;
    vips_concurrency_set(1);
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "vistrel-builder-bench";
    std::printf("builder: making 40 photographs of 4032 x 3024 and 20 of 6400 x 4800 in %s (once)\n",
                dir.string().c_str());
    const std::vector<fs::path> phone = MakePhotos(dir / "phone", 40, 4032, 3024);
    const std::vector<fs::path> large = MakePhotos(dir / "large", 20, 6400, 4800);
    // A stand-in for the player of a real one's size.
    const fs::path player = dir / "player.scr";
    std::ofstream(player, std::ios::binary) << std::string(512 * 1024, 'P');

    const double keptAlone = Best([&] { return TwoThreads(phone, Kept); });
    BUILD kept;
    for (int run = 0; run < 2; ++run) {
        const BUILD b = Build(dir / "phone", dir / "phone.scr", player);
        if (!b.ok)
            return 1;
        if (run == 0 || b.seconds < kept.seconds)
            kept = b;
    }
    const double madeAlone = Best([&] { return TwoThreads(large, Made); });
    BUILD made;
    for (int run = 0; run < 2; ++run) {
        const BUILD b = Build(dir / "large", dir / "large.scr", player);
        if (!b.ok)
            return 1;
        if (run == 0 || b.seconds < made.seconds)
            made = b;
    }

    std::printf("builder: kept JPEGs (40 of 4032 x 3024): read and decoded alone %.2f s, vistrel build %.2f s, "
                "ratio %.2f; peak memory %.0f MiB\n",
                keptAlone, kept.seconds, kept.seconds / keptAlone, kept.peakMiB);
    const double photos = static_cast<double>(Bytes(phone)), playerBytes = static_cast<double>(fs::file_size(player));
    const double saver = static_cast<double>(fs::file_size(dir / "phone.scr"));
    std::printf("builder: kept JPEGs: the saver %.2f MiB, %.4fx the photographs and the player\n", saver / (1 << 20),
                saver / (photos + playerBytes));
    std::printf("builder: made JPEGs (20 of 6400 x 4800 to 3840 x 2880): shrunk, encoded and decoded alone %.2f s, "
                "vistrel build %.2f s, ratio %.2f; peak memory %.0f MiB\n",
                madeAlone, made.seconds, made.seconds / madeAlone, made.peakMiB);
    vips_shutdown();
    return 0;
}
