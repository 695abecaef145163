// The show builder on 100 photographs of 4000 x 3000 (JPEG, drawn here),
// fitted to 1920 x 1080: the time of `vistrel build` beside the time that
// libvips alone takes to load, resize and save as JPEG the same files on
// the same two threads, in the same run; and the build's peak memory.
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
#include <string>
#include <thread>
#include <vector>


namespace fs = std::filesystem;
using vips::VImage;

namespace {

constexpr int PHOTOS = 100;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void MakePhotos(const fs::path& dir)
{
    fs::create_directories(dir);
    for (int i = 0; i < PHOTOS; ++i) {
        const fs::path file = dir / ("photo-" + std::to_string(1000 + i) + ".jpg");
        if (fs::exists(file))
            continue;
        // A smooth gradient with grain, as photographs have.
        VImage x = VImage::xyz(4000, 3000);
        VImage r = (x[0] * (255.0 / 4000) + i).cast(VIPS_FORMAT_UCHAR);
        VImage g = (x[1] * (255.0 / 3000)).cast(VIPS_FORMAT_UCHAR);
        VImage noise = VImage::gaussnoise(4000, 3000, VImage::option()->set("sigma", 12));
        VImage b = noise.cast(VIPS_FORMAT_UCHAR);
        r.bandjoin(g).bandjoin(b).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
            .jpegsave(file.string().c_str(), VImage::option()->set("Q", 85));
    }
}

// libvips alone: load, shrink and make a JPEG of every photo, as the
// builder stores it, two at a time.
double LoadAndResize(const std::vector<fs::path>& files)
{
    const auto start = std::chrono::steady_clock::now();
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < files.size();) {
            VImage image = VImage::thumbnail(files[i].string().c_str(), 1920,
                                             VImage::option()->set("height", 1080)->set("size", VIPS_SIZE_BOTH));
            VipsBlob* jpeg = image.jpegsave_buffer(VImage::option()->set("Q", 90)->set("strip", true));
            vips_area_unref(VIPS_AREA(jpeg));
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    return Seconds(start);
}

}  // namespace

int main(int argc, char** argv)
{
    if (VIPS_INIT(argv[0]))
        return 1;
    vips_concurrency_set(1);
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "vistrel-builder-bench";
    std::printf("builder: making %d photographs of 4000 x 3000 in %s (once)\n", PHOTOS, dir.string().c_str());
    MakePhotos(dir / "photos");
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir / "photos"))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    const fs::path player = dir / "player.scr";
    FILE* f = std::fopen(player.string().c_str(), "wb");
    std::fputs("MZ a stand-in for the player", f);
    std::fclose(f);

    // Warm the file cache, then each in turn.
    LoadAndResize(files);
    const double alone = LoadAndResize(files);

    // The build as the command line runs it, in a process of its own, for
    // its peak memory (libvips' threads forbid a plain fork).
    const auto start = std::chrono::steady_clock::now();
    const std::string output = (dir / "photos.scr").string();
    const std::string folder = (dir / "photos").string();
    const std::string playerPath = player.string();
    char* const args[] = {const_cast<char*>(VISTREL_CLI), const_cast<char*>("build"), const_cast<char*>(folder.c_str()),
                          const_cast<char*>("-o"), const_cast<char*>(output.c_str()), const_cast<char*>("--player"),
                          const_cast<char*>(playerPath.c_str()), const_cast<char*>("--quiet"), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, VISTREL_CLI, nullptr, nullptr, args, environ) != 0)
        return 1;
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    const double build = Seconds(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 1;
    std::printf("builder: load, resize and JPEG alone %.2f s, vistrel build %.2f s, ratio %.2f\n", alone, build,
                build / alone);
    std::printf("builder: peak memory of the build %.0f MiB; one photo decoded is %.0f MiB, the show %.0f MiB\n",
                usage.ru_maxrss / 1024.0, 4000.0 * 3000 * 3 / (1 << 20),
                fs::file_size(dir / "photos.scr") / double(1 << 20));
    vips_shutdown();
    return 0;
}
