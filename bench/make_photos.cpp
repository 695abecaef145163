// Photographs for the show benchmarks: smooth gradients with grain, each
// its own, as JPEG files at quality 90. Files already there are kept.
//   make_photos DIR COUNT WIDTH HEIGHT
#include <vips/vips8>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using vips::VImage;

int main(int argc, char** argv)
{
    if (argc != 5 || VIPS_INIT(argv[0]))
        return 2;
    const fs::path dir = argv[1];
    const int count = std::atoi(argv[2]), width = std::atoi(argv[3]), height = std::atoi(argv[4]);
    fs::create_directories(dir);
    vips_concurrency_set(1);
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i; (i = next++) < count;) {
            char name[32];
            std::snprintf(name, sizeof name, "photo-%05d.jpg", i);
            const fs::path file = dir / name;
            if (fs::exists(file))
                continue;
            // Light from one corner, a colour cast of its own, and grain.
            VImage xy = VImage::xyz(width, height);
            VImage r = xy[0] * (200.0 / width) + (i * 37 % 56);
            VImage g = xy[1] * (180.0 / height) + (i * 53 % 76);
            VImage b = (xy[0] + xy[1]) * (120.0 / (width + height)) + (i * 29 % 100);
            VImage noise = VImage::gaussnoise(width, height, VImage::option()->set("sigma", 10)->set("mean", 0)->set("seed", i));
            VImage photo = (r.bandjoin(g).bandjoin(b) + noise).cast(VIPS_FORMAT_UCHAR);
            const std::string part = file.string() + ".part";
            photo.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                .jpegsave(part.c_str(), VImage::option()->set("Q", 90));
            fs::rename(part, file);
        }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
        workers.emplace_back(work);
    for (std::thread& t : workers)
        t.join();
    vips_shutdown();
    return 0;
}
