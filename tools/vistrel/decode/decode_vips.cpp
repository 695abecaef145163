// Pictures through libvips: shrink-on-load and EXIF orientation, strict on
// damaged input (a truncated or broken file is an error, not a warning), and
// what libvips says goes out as the tool's own words.
#include <vips/vips8>

#include <cstdio>
#include <cstring>

#include "decode/decode.h"
#include "decode/pixels.h"
#include "imaging/jpeg.h"
#include "text/messages.h"

using vips::VImage;

namespace {

// GLib's messages (libvips warns through it) as the tool's own lines.
void ToolLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer)
{
    // Debugging and information are for libvips' own developers.
    if (level & (G_LOG_LEVEL_DEBUG | G_LOG_LEVEL_INFO))
        return;
    // Said by libvips' threads beside every error a decode then reports
    // itself, which the tool words as its own.
    if (std::strncmp(message, "error in tile", 13) == 0)
        return;
    const char* kind = (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) ? "error" : "warning";
    std::fprintf(stderr, "vistrel: %s: %s%s%s\n", kind, domain ? domain : "", domain ? ": " : "", message);
}

// The words of a libvips error: its first line.
std::string Words(const vips::VError& error)
{
    std::string text = error.what();
    vips_error_clear();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    const size_t line = text.find('\n');
    return line == std::string::npos ? text : text.substr(0, line);
}

// What every load takes: damaged input fails.
vips::VOption* Strict() { return VImage::option()->set("fail_on", VIPS_FAIL_ON_WARNING); }

// A CMYK picture without a colour profile of its own: libvips would take
// it through its default CMYK profile, which washes such a file out, while
// Windows' decoder makes each of red, green and blue (255 - C)(255 - K)/255.
bool IsBareCmyk(const VImage& image)
{
    return image.interpretation() == VIPS_INTERPRETATION_CMYK && image.bands() >= 4 &&
           image.get_typeof(VIPS_META_ICC_NAME) == 0;
}

// A picture in sRGB: a CMYK one without a profile as Windows makes it, any
// other through libvips' colour management (a CMYK one with a profile
// through that profile).
VImage ToSrgb(VImage image)
{
    if (IsBareCmyk(image)) {
        const VImage cmyk = image.cast(VIPS_FORMAT_FLOAT);
        const VImage cmy = cmyk.extract_band(0, VImage::option()->set("n", 3));
        const VImage rgb = ((255 - cmy) * (255 - cmyk[3]) / 255).round(VIPS_OPERATION_ROUND_RINT);
        return rgb.cast(VIPS_FORMAT_UCHAR).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    }
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    return image;
}

PIXELS Bytes(VImage image)
{
    PIXELS out;
    out.width = image.width();
    out.height = image.height();
    size_t size = 0;
    void* data = image.write_to_memory(&size);
    out.bytes.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    g_free(data);
    return out;
}


// Why the last JPEG this thread gave the core's decoder did not decode.
thread_local std::string jpegProblem;

}  // namespace

bool CheckJpegStream(const uint8_t* jpeg, size_t bytes, int width, int height)
{
    jpegProblem = "its JPEG stream does not decode";
    try {
        VImage image =
            VImage::new_from_buffer(jpeg, bytes, "", Strict()->set("access", VIPS_ACCESS_SEQUENTIAL));
        if (image.width() != width || image.height() != height)
            return false;
        // Every pixel decoded, none kept.
        (void)image.avg();
        jpegProblem.clear();
        return true;
    } catch (const vips::VError& error) {
        jpegProblem = Words(error);
        return false;
    }
}

namespace {

// The core's JPEG decoder in the tools: libvips, into top-down BGR rows.
bool VipsJpegDecode(const uint8_t* jpeg, size_t bytes, int width, int height, uint8_t* rows, size_t stride)
{
    jpegProblem = "its JPEG stream does not decode";
    try {
        VImage image =
            VImage::new_from_buffer(jpeg, bytes, "", Strict()->set("access", VIPS_ACCESS_SEQUENTIAL));
        if (image.width() != width || image.height() != height)
            return false;
        image = ToSrgb(image);
        if (image.bands() > 3)
            image = image.extract_band(0, VImage::option()->set("n", 3));
        if (image.format() != VIPS_FORMAT_UCHAR)
            image = image.cast(VIPS_FORMAT_UCHAR);
        const PIXELS rgb = Bytes(image);
        if (rgb.bytes.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
            return false;
        for (int y = 0; y < height; ++y) {
            const uint8_t* in = rgb.bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
            uint8_t* out = rows + static_cast<size_t>(y) * stride;
            for (int x = 0; x < width; ++x) {
                out[3 * x] = in[3 * x + 2];
                out[3 * x + 1] = in[3 * x + 1];
                out[3 * x + 2] = in[3 * x];
            }
        }
        jpegProblem.clear();
        return true;
    } catch (const vips::VError& error) {
        jpegProblem = Words(error);
        return false;
    }
}

const JPEGDECODER vipsJpegDecoder = {VipsJpegDecode};

}  // namespace

bool StartDecoders(const char* program)
{
    if (VIPS_INIT(program))
        return false;
    jpegDecoder = &vipsJpegDecoder;
    g_log_set_default_handler(ToolLog, nullptr);
    g_log_set_handler("VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK), ToolLog, nullptr);
    // The builder imports pictures side by side with workers of its own;
    // libvips keeps to one thread in each.
    vips_concurrency_set(1);
    return true;
}

void EndDecoders() { vips_shutdown(); }

PICTUREINFO ProbePicture(const std::string& path)
{
    const char* loader = vips_foreign_find_load(path.c_str());
    if (loader == nullptr) {
        vips_error_clear();
        throw ImportError(path, "not a picture this builder reads (JPEG, PNG, GIF, WebP, TIFF or BMP)");
    }
    try {
        const VImage header = VImage::new_from_file(path.c_str(), Strict()->set("access", VIPS_ACCESS_SEQUENTIAL));
        PICTUREINFO info;
        info.width = header.width();
        info.height = header.height();
        if (header.get_typeof("page-height"))
            info.height = header.get_int("page-height");
        if (header.get_typeof("n-pages"))
            info.pages = header.get_int("n-pages");
        // Orientations 5 to 8 turn the picture a quarter round.
        if (header.get_typeof(VIPS_META_ORIENTATION) && header.get_int(VIPS_META_ORIENTATION) >= 5)
            std::swap(info.width, info.height);
        // The loader's class name says what the file is (VipsForeignLoadNsgifFile).
        info.gif = strcasestr(loader, "gif") != nullptr;
        info.jpeg = strcasestr(loader, "jpeg") != nullptr;
        info.turned = header.get_typeof(VIPS_META_ORIENTATION) && header.get_int(VIPS_META_ORIENTATION) > 1;
        if (info.turned)
            info.orientation = header.get_int(VIPS_META_ORIENTATION);
        // "2019:07:14 18:32:10 (2019:07:14 18:32:10, ASCII, 20 components, 20 bytes)"
        for (const char* field : {"exif-ifd2-DateTimeOriginal", "exif-ifd0-DateTime"}) {
            if (!info.taken.empty() || !header.get_typeof(field))
                continue;
            info.taken = ExifDate(header.get_string(field));
        }
        info.plain = header.format() == VIPS_FORMAT_UCHAR &&
                     ((header.bands() == 3 && header.interpretation() == VIPS_INTERPRETATION_sRGB) ||
                      (header.bands() == 1 && header.interpretation() == VIPS_INTERPRETATION_B_W));
        return info;
    } catch (const vips::VError& error) {
        throw ImportError(path, "not a picture this builder reads: " + Words(error));
    }
}

PIXELS DecodePicture(const std::string& path, int scaledWidth, int scaledHeight, RECT crop, COLORREF background)
{
    try {
        const VImage header = VImage::new_from_file(path.c_str(), Strict()->set("access", VIPS_ACCESS_SEQUENTIAL));
        VImage image = header.autorot();
        if (IsBareCmyk(header)) {
            // Made RGB first, as Windows does, then scaled (the thumbnail
            // path would take it through the default profile).
            image = ToSrgb(image);
            if (image.width() != scaledWidth || image.height() != scaledHeight)
                image = image.resize(static_cast<double>(scaledWidth) / image.width(),
                                     VImage::option()->set("vscale", static_cast<double>(scaledHeight) / image.height()));
        } else if (image.width() != scaledWidth || image.height() != scaledHeight) {
            // The thumbnail path shrinks while it decodes and turns the
            // picture upright by its EXIF orientation.
            image = VImage::thumbnail(path.c_str(), scaledWidth,
                                      Strict()->set("height", scaledHeight)->set("size", VIPS_SIZE_FORCE));
        }
        if (crop.left != 0 || crop.top != 0 || crop.right != image.width() || crop.bottom != image.height())
            image = image.extract_area(crop.left, crop.top, crop.right - crop.left, crop.bottom - crop.top);
        image = ToSrgb(image);
        if (image.has_alpha())
            image = image.flatten(VImage::option()->set(
                "background", std::vector<double>{static_cast<double>(GetRValue(background)),
                                                  static_cast<double>(GetGValue(background)),
                                                  static_cast<double>(GetBValue(background))}));
        if (image.bands() > 3)
            image = image.extract_band(0, VImage::option()->set("n", 3));
        if (image.format() != VIPS_FORMAT_UCHAR)
            image = image.cast(VIPS_FORMAT_UCHAR);
        return Bytes(image);
    } catch (const vips::VError& error) {
        throw ImportError(path, "not a picture this builder reads: " + Words(error));
    }
}

ANIMATEDPIXELS DecodeAnimation(const std::string& path)
{
    try {
        // libvips composes each frame over the ones before by their disposal.
        VImage all = VImage::new_from_file(path.c_str(), Strict()->set("n", -1));
        ANIMATEDPIXELS out;
        out.width = all.width();
        out.pageHeight = all.get_typeof("page-height") ? all.get_int("page-height") : all.height();
        out.pages = all.height() / out.pageHeight;
        if (all.get_typeof("delay"))
            out.delays = all.get_array_int("delay");
        out.loops = all.get_typeof("loop") ? static_cast<uint32_t>(all.get_int("loop")) : 0;
        all = ToSrgb(all);
        if (all.bands() < 4)
            all = all.bandjoin_const({255});
        if (all.format() != VIPS_FORMAT_UCHAR)
            all = all.cast(VIPS_FORMAT_UCHAR);
        out.rgba = Bytes(all).bytes;
        return out;
    } catch (const vips::VError& error) {
        throw ImportError(path, "not an animated picture this builder reads: " + Words(error));
    }
}

std::string JpegDecodeProblem() { return jpegProblem; }

std::vector<uint8_t> EncodeJpeg(const PIXELS& rgb, int quality)
{
    try {
        VipsBlob* blob = VImage::new_from_memory(const_cast<uint8_t*>(rgb.bytes.data()), rgb.bytes.size(), rgb.width,
                                                 rgb.height, 3, VIPS_FORMAT_UCHAR)
                             .jpegsave_buffer(VImage::option()->set("Q", quality)->set("strip", true));
        size_t size = 0;
        const auto* data = static_cast<const uint8_t*>(vips_blob_get(blob, &size));
        std::vector<uint8_t> jpeg(data, data + size);
        vips_area_unref(VIPS_AREA(blob));
        return jpeg;
    } catch (const vips::VError& error) {
        Words(error);
        return {};
    }
}

bool SavePng(const std::string& path, const PIXELS& rgb)
{
    try {
        VImage::new_from_memory(const_cast<uint8_t*>(rgb.bytes.data()), rgb.bytes.size(), rgb.width, rgb.height, 3,
                                VIPS_FORMAT_UCHAR)
            .pngsave(path.c_str());
        return true;
    } catch (const vips::VError& error) {
        Words(error);
        return false;
    }
}
