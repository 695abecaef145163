// Draws and writes the media of the demo show, which examples/demo/show.toml
// builds into a saver:
//   demomedia DIR
// Every picture, frame, sound and tune is made here, from gradients, rings,
// stripes and sine waves: the demo carries no media from anywhere else.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <cstring>

#include "imaging/dib.h"
#include "show/writer.h"

namespace {

int Mix(int a, int b, double t) { return static_cast<int>(a + (b - a) * t + 0.5); }

// An evening sky over the sea with a low sun.
ShowBytes Sunset()
{
    return ShowPaintDib(400, 300, nullptr, 24, [](int x, int y) {
        const double dx = x - 200, dy = y - 190;
        if (dx * dx + dy * dy < 50 * 50 && y < 200)
            return RGB(255, 230, 120);
        if (y >= 200) {
            const double t = (y - 200) / 100.0;
            const int glint = (std::abs(x - 200) < 40 - (y - 200) / 4 && (y / 6) % 2) ? 60 : 0;
            return RGB(Mix(60, 10, t) + glint, Mix(40, 20, t) + glint, Mix(110, 60, t));
        }
        const double t = y / 200.0;
        return RGB(Mix(70, 255, t), Mix(30, 120, t), Mix(120, 60, t));
    });
}

// Rings of hues around the centre.
ShowBytes Rings()
{
    return ShowPaintDib(300, 300, nullptr, 24, [](int x, int y) {
        const double r = std::hypot(x - 150.0, y - 150.0);
        if (r > 148)
            return RGB(0, 0, 0);
        const double a = r / 12.0;
        return RGB(static_cast<int>(127 + 127 * std::sin(a)), static_cast<int>(127 + 127 * std::sin(a + 2.1)),
                   static_cast<int>(127 + 127 * std::sin(a + 4.2)));
    });
}

// An 8-bit picture on a palette of its own: a checkerboard of 16 shades.
ShowBytes Checker()
{
    uint8_t palette[768] = {};
    for (int i = 0; i < 256; ++i) {
        palette[3 * i] = static_cast<uint8_t>(i);
        palette[3 * i + 1] = static_cast<uint8_t>(255 - i);
        palette[3 * i + 2] = static_cast<uint8_t>((i * 3) & 255);
    }
    return ShowPaintDib(256, 192, palette, 8, [](int x, int y) { return ((x / 32 + y / 32) % 2) ? (x + y) % 256 : 16; });
}

// Colour bars.
ShowBytes Bars()
{
    const COLORREF bars[] = {RGB(255, 255, 255), RGB(255, 255, 0), RGB(0, 255, 255), RGB(0, 255, 0),
                             RGB(255, 0, 255), RGB(255, 0, 0),     RGB(0, 0, 255)};
    return ShowPaintDib(420, 120, nullptr, 24, [&](int x, int) { return bars[x / 60]; });
}

// Larger than any small screen: the player shows its middle part.
ShowBytes Panorama()
{
    return ShowPaintDib(1200, 900, nullptr, 24, [](int x, int y) {
        const int grid = (x % 100 < 3 || y % 100 < 3) ? 80 : 0;
        return RGB(Mix(20, 200, x / 1200.0) + grid / 2, Mix(40, 160, y / 900.0), 120 + grid);
    });
}

// The frames of a ball bouncing along a strip: 40 x 40 on a transparent
// magenta ground.
ShowBytes Ball()
{
    return ShowPaintDib(40, 40, nullptr, 24, [](int x, int y) {
        const int dx = x - 20, dy = y - 20;
        if (dx * dx + dy * dy >= 19 * 19)
            return RGB(255, 0, 255);
        const int shine = 255 - 3 * ((x - 13) * (x - 13) + (y - 13) * (y - 13)) / 4;
        return RGB(std::max(shine, 120), std::max(shine / 2, 40), 30);
    });
}

// A picture for the applet: a small star.
ShowBytes Star()
{
    return ShowPaintDib(32, 32, nullptr, 24, [](int x, int y) {
        const double a = std::atan2(y - 15.5, x - 15.5), r = std::hypot(x - 15.5, y - 15.5);
        return r < 8 + 6 * std::cos(5 * a) ? RGB(255, 240, 120) : RGB(12, 18, 40);
    });
}

void Put16(std::vector<uint8_t>& b, uint16_t v) { b.push_back(v & 255), b.push_back(v >> 8); }
void Put32(std::vector<uint8_t>& b, uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }

// A chime: two sine tones fading over a second, 16-bit mono at 22050 Hz.
std::vector<uint8_t> Chime()
{
    const uint32_t rate = 22050, samples = rate;
    std::vector<uint8_t> wav = {'R', 'I', 'F', 'F'};
    Put32(wav, 36 + samples * 2);
    for (char c : std::string("WAVEfmt "))
        wav.push_back(static_cast<uint8_t>(c));
    Put32(wav, 16), Put16(wav, 1), Put16(wav, 1), Put32(wav, rate), Put32(wav, rate * 2), Put16(wav, 2), Put16(wav, 16);
    for (char c : std::string("data"))
        wav.push_back(static_cast<uint8_t>(c));
    Put32(wav, samples * 2);
    for (uint32_t i = 0; i < samples; ++i) {
        const double t = i / static_cast<double>(rate), fade = std::exp(-3 * t);
        const double v = 0.3 * fade * (std::sin(2 * M_PI * 880 * t) + 0.5 * std::sin(2 * M_PI * 1320 * t));
        Put16(wav, static_cast<uint16_t>(static_cast<int16_t>(v * 32767)));
    }
    return wav;
}

// A short tune as a standard MIDI file: one track, a rising arpeggio.
std::vector<uint8_t> Tune()
{
    std::vector<uint8_t> track;
    for (uint8_t note : {60, 64, 67, 72, 67, 64, 60}) {
        for (uint8_t b : {uint8_t(0), uint8_t(0x90), note, uint8_t(90), uint8_t(0x60), uint8_t(0x80), note, uint8_t(0)})
            track.push_back(b);
    }
    for (uint8_t b : {0, 0xFF, 0x2F, 0})
        track.push_back(b);
    std::vector<uint8_t> midi = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x60, 'M', 'T', 'r', 'k'};
    const uint32_t n = static_cast<uint32_t>(track.size());
    for (int shift : {24, 16, 8, 0})
        midi.push_back(static_cast<uint8_t>(n >> shift));
    midi.insert(midi.end(), track.begin(), track.end());
    return midi;
}

bool Save(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        std::fprintf(stderr, "demomedia: cannot write %s/%s\n", dir.c_str(), name.c_str());
    return static_cast<bool>(out);
}

// A packed DIB as a Windows bitmap file, which the builder takes as it is.
std::vector<uint8_t> Bitmap(const ShowBytes& dib)
{
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib.data(), sizeof header);
    std::vector<uint8_t> file = {'B', 'M'};
    Put32(file, static_cast<uint32_t>(14 + dib.size()));
    Put32(file, 0);
    Put32(file, 14 + 40 + DibColourCount(header.biBitCount) * 4);
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: demomedia DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = Save(dir, "sunset.bmp", Bitmap(Sunset())) && Save(dir, "rings.bmp", Bitmap(Rings())) &&
              Save(dir, "checker.bmp", Bitmap(Checker())) && Save(dir, "bars.bmp", Bitmap(Bars())) &&
              Save(dir, "panorama.bmp", Bitmap(Panorama())) && Save(dir, "ball.bmp", Bitmap(Ball())) &&
              Save(dir, "star.bmp", Bitmap(Star())) && Save(dir, "chime.wav", Chime()) &&
              Save(dir, "tune.mid", Tune());
    return ok ? 0 : 1;
}
