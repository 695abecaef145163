// Pictures through the Windows Imaging Component: any format it reads, the
// EXIF orientation and date through its metadata readers, animated GIF
// frames composed by their disposal as a viewer shows them, JPEG and PNG
// written by its encoders. Pictures are turned upright and scaled by the
// project's own code (pixels.h, imaging/resample.h): the same pixels on
// every Windows, where WIC's scaler picks the nearest pixel on some.
#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "decode/decode.h"
#include "decode/exif.h"
#include "decode/pixels.h"
#include "imaging/dib.h"
#include "imaging/jpeg.h"
#include "imaging/resample.h"
#include "platform/bytereader.h"
#include "platform/com_guard.h"
#include "platform/guards.h"
#include "platform/limits.h"
#include "text/messages.h"
#include "text/widepath_win.h"

namespace {


// A PROPVARIANT cleared when it goes.
class Variant {
public:
    // PropVariantInit leaves the value empty, so the clearing in the destructor does nothing when
    // a failed GetMetadataByName never filled it.
    Variant() { PropVariantInit(&value_); }
    ~Variant() { PropVariantClear(&value_); }
    // Copies are refused because two copies would each clear the same PROPVARIANT and free what it
    // holds twice.
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    // The pointer is for out-parameters such as GetMetadataByName; operator* is for reading the
    // result.
    PROPVARIANT* get() { return &value_; }
    const PROPVARIANT& operator*() const { return value_; }

private:
    PROPVARIANT value_;
};


// Each call makes a fresh factory, so COM must already be set up on the calling thread, which is
// why every caller opens a ComApartment first. A failure throws ImportError with an empty path;
// ToolJpegDecode, EncodeJpeg and SavePng catch it and only report failure.
ComGuard<IWICImagingFactory> Factory()
{
    ComGuard<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.out()))))
        throw ImportError("", "the Windows Imaging Component is not there");
    return factory;
}

// The opening words of every refusal that OpenDecoder, ProbePicture and DecodePicture give when
// WIC cannot open or read a file.
const char READS[] = "not a picture this builder reads (JPEG, PNG, GIF, TIFF or BMP)";

// The system's words for what WIC answered.
std::string Code(HRESULT result) { return SystemErrorText(static_cast<uint32_t>(result)); }

// Opens the file read-only with metadata read only when asked for, and throws ImportError on
// failure rather than returning an empty guard.
ComGuard<IWICBitmapDecoder> OpenDecoder(IWICImagingFactory* factory, const std::string& path)
{
    ComGuard<IWICBitmapDecoder> decoder;
    const HRESULT result = factory->CreateDecoderFromFilename(WidePath(path).c_str(), nullptr, GENERIC_READ,
                                                              WICDecodeMetadataCacheOnDemand, decoder.out());
    // COMPONENTNOTFOUND means no installed WIC decoder claims the file, so only READS is given;
    // any other failure adds the system's text for the code.
    if (FAILED(result))
        throw ImportError(path, result == WINCODEC_ERR_COMPONENTNOTFOUND ? std::string(READS)
                                                                         : std::string(READS) + ": " + Code(result));
    return decoder;
}

// A number from a metadata reader; `fallback` when it has none.
uint32_t Number(IWICMetadataQueryReader* reader, const wchar_t* name, uint32_t fallback)
{
    Variant value;
    if (reader == nullptr || FAILED(reader->GetMetadataByName(name, value.get())))
        return fallback;
    // Only integer and boolean kinds are taken; strings, floats and vectors give `fallback`. A
    // negative VT_I4 wraps, so -1 comes back as 4294967295, and a VARIANT_TRUE (-1) boolean comes
    // back as 1.
    switch ((*value).vt) {
    case VT_UI1: return (*value).bVal;
    case VT_UI2: return (*value).uiVal;
    case VT_UI4: return (*value).ulVal;
    case VT_I4: return static_cast<uint32_t>((*value).lVal);
    case VT_BOOL: return (*value).boolVal ? 1 : 0;
    default: return fallback;
    }
}

// Gives an empty guard when the frame has no query reader; callers pass its null pointer on, and
// Number then gives its fallback.
ComGuard<IWICMetadataQueryReader> Metadata(IWICBitmapFrameDecode* frame)
{
    ComGuard<IWICMetadataQueryReader> reader;
    if (FAILED(frame->GetMetadataQueryReader(reader.out())))
        return {};
    return reader;
}

// The EXIF fields of a JPEG file, read from its first segments: the
// metadata readers of WIC differ between Windows versions (and Wine).
EXIFFIELDS JpegExif(const std::string& path)
{
    // Reads at most the first 256 KiB; for a shorter or unopenable file, gcount gives the smaller
    // count actually read, and only that much reaches ReadJpegExif.
    std::ifstream in(std::filesystem::path(WidePath(path)), std::ios::binary);
    std::vector<uint8_t> head(256 * 1024);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    return ReadJpegExif(head.data(), static_cast<size_t>(in.gcount()));
}

// The orientation (1 to 8) of a JPEG or TIFF picture; 1 when it has none.
int Orientation(const std::string& path, const GUID& container, IWICMetadataQueryReader* reader)
{
    // For JPEG the reader is not consulted at all; the project's own EXIF parser decides, for the
    // reason given above JpegExif.
    if (container == GUID_ContainerFormatJpeg)
        return JpegExif(path).orientation;
    if (container != GUID_ContainerFormatTiff)
        return 1;
    // Tag 274 is the TIFF orientation tag. A missing tag, an unreadable reader or a value outside
    // 1 to 8 (say 0 or 9) all give 1, upright.
    const uint32_t value = Number(reader, L"/ifd/{ushort=274}", 1);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
}

// Straight (not premultiplied) blue, green, red, alpha rows of a frame.
std::vector<uint8_t> Bgra(IWICImagingFactory* factory, IWICBitmapSource* frame, UINT width, UINT height,
                          const std::string& path)
{
    // The product is taken in 64 bits before anything is allocated, so 70000 by 70000 (4.9
    // billion) cannot wrap to a small count; the limit is shown in whole millions.
    if (static_cast<uint64_t>(width) * height > INPUT_PICTURE_MAX_PIXELS)
        throw ImportError(path, "larger than " + std::to_string(INPUT_PICTURE_MAX_PIXELS / 1000000) +
                                    " million pixels, more than this builder reads");
    // Each step runs only while the last succeeded, and one check at the end turns any failure
    // into the same refusal with the system's text for the code.
    ComGuard<IWICFormatConverter> converter;
    HRESULT result = factory->CreateFormatConverter(converter.out());
    if (SUCCEEDED(result))
        result = converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                       WICBitmapPaletteTypeCustom);
    // Rows are packed at width * 4 bytes with no padding, which is the stride CopyPixels is given.
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4);
    if (SUCCEEDED(result))
        result = converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(bytes.size()), bytes.data());
    if (FAILED(result))
        throw ImportError(path, std::string("not a picture this builder reads: it does not decode (") + Code(result) +
                                    ")");
    return bytes;
}

// Why the last JPEG this thread gave the core's decoder did not decode.
thread_local std::string jpegProblem;

// The core's JPEG decoder in the tool: WIC, into top-down BGR rows.
bool ToolJpegDecode(const uint8_t* jpeg, size_t bytes, int width, int height, uint8_t* rows, size_t stride)
{
    // Set before anything can fail, so every early return leaves a reason; only full success
    // clears it.
    jpegProblem = "its JPEG stream does not decode";
    // InitializeFromMemory takes its length as a DWORD, so a buffer over 4 GiB - 1 bytes cannot be
    // handed to it.
    if (bytes > 0xFFFFFFFFu)
        return false;
    // COM is set up on whatever thread the core calls from, for the length of this call;
    // jpegProblem is per thread for the same reason.
    ComApartment com(COINIT_MULTITHREADED);
    try {
        ComGuard<IWICImagingFactory> factory = Factory();
        ComGuard<IWICStream> stream;
        ComGuard<IWICBitmapDecoder> decoder;
        ComGuard<IWICBitmapFrameDecode> frame;
        ComGuard<IWICFormatConverter> converter;
        UINT w = 0, h = 0;
        HRESULT result = factory->CreateStream(stream.out());
        if (SUCCEEDED(result))
            result = stream->InitializeFromMemory(const_cast<BYTE*>(jpeg), static_cast<DWORD>(bytes));
        if (SUCCEEDED(result))
            result = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                      decoder.out());
        if (SUCCEEDED(result))
            result = decoder->GetFrame(0, frame.out());
        if (SUCCEEDED(result))
            result = frame->GetSize(&w, &h);
        // A stream whose size differs from the one the caller expects is refused with the default
        // words, since there is no HRESULT to report.
        if (SUCCEEDED(result) && (w != static_cast<UINT>(width) || h != static_cast<UINT>(height)))
            return false;
        if (SUCCEEDED(result))
            result = factory->CreateFormatConverter(converter.out());
        if (SUCCEEDED(result))
            result = converter->Initialize(frame.get(), GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone,
                                           nullptr, 0.0, WICBitmapPaletteTypeCustom);
        // Taken in 64 bits because CopyPixels takes the buffer size as a UINT.
        const uint64_t total = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
        if (SUCCEEDED(result) && total <= 0xFFFFFFFFu)
            result = converter->CopyPixels(nullptr, static_cast<UINT>(stride), static_cast<UINT>(total), rows);
        if (FAILED(result)) {
            jpegProblem = "its JPEG stream does not decode (" + Code(result) + ")";
            return false;
        }
        jpegProblem.clear();
        return true;
    } catch (const ImportError&) {
        return false;
    }
}

// The function table that StartDecoders installs in jpegDecoder.
const JPEGDECODER toolJpegDecoder = {ToolJpegDecode};

// RGB rows as a WIC bitmap of blue, green, red.
ComGuard<IWICBitmap> BitmapOf(IWICImagingFactory* factory, const PIXELS& rgb, std::vector<uint8_t>* bgr)
{
    // Works on the caller's buffer, leaving `rgb` untouched: swapping the first and third byte of
    // every 3-byte pixel turns (10, 20, 30) into (30, 20, 10). The stride of width * 3 assumes
    // rows are packed with no padding.
    bgr->assign(rgb.bytes.begin(), rgb.bytes.end());
    for (size_t i = 0; i + 2 < bgr->size(); i += 3)
        std::swap((*bgr)[i], (*bgr)[i + 2]);
    ComGuard<IWICBitmap> bitmap;
    if (FAILED(factory->CreateBitmapFromMemory(static_cast<UINT>(rgb.width), static_cast<UINT>(rgb.height),
                                               GUID_WICPixelFormat24bppBGR, static_cast<UINT>(rgb.width) * 3,
                                               static_cast<UINT>(bgr->size()), bgr->data(), bitmap.out())))
        return {};
    return bitmap;
}

// Encodes RGB pixels with the encoder of `container` into `stream`.
bool Encode(IWICImagingFactory* factory, IStream* stream, const GUID& container, const PIXELS& rgb, int quality)
{
    std::vector<uint8_t> bgr;
    // Steps are chained with ||, so the first failure ends the encode with false.
    ComGuard<IWICBitmap> bitmap = BitmapOf(factory, rgb, &bgr);
    ComGuard<IWICBitmapEncoder> encoder;
    ComGuard<IWICBitmapFrameEncode> frame;
    ComGuard<IPropertyBag2> options;
    if (!bitmap.get() || FAILED(factory->CreateEncoder(container, nullptr, encoder.out())) ||
        FAILED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.out(), options.out())))
        return false;
    // The property bag is filled before frame->Initialize reads it. SavePng passes 0, so PNG
    // frames keep the encoder's defaults; a JPEG quality of 85 becomes an ImageQuality of 0.85.
    // The result of Write is not checked.
    if (quality > 0 && options.get()) {
        PROPBAG2 name{};
        name.dwType = PROPBAG2_TYPE_DATA;
        name.vt = VT_R4;
        name.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_R4;
        value.fltVal = static_cast<float>(quality) / 100.0f;
        options->Write(1, &name, &value);
    }
    // SetPixelFormat takes the format by pointer because the encoder may answer with the one it
    // will actually write. The frame is committed before the encoder, which finishes the stream.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    return SUCCEEDED(frame->Initialize(options.get())) &&
           SUCCEEDED(frame->SetSize(static_cast<UINT>(rgb.width), static_cast<UINT>(rgb.height))) &&
           SUCCEEDED(frame->SetPixelFormat(&format)) && SUCCEEDED(frame->WriteSource(bitmap.get(), nullptr)) &&
           SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

// The size a PNG's header gives: Wine's PNG decoder unpacks the whole
// picture when it opens it and fails on large ones, which the builder must
// still refuse by their size, with its own words.
bool PngSize(const std::string& path, int* width, int* height)
{
    // Reads only the first 24 bytes: the 8-byte signature, the first chunk's 4-byte length, its
    // name, then the big-endian width at 16 and height at 20.
    std::ifstream in(std::filesystem::path(WidePath(path)), std::ios::binary);
    uint8_t head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    BYTEREADER png(head, static_cast<uint64_t>(in.gcount()));
    const uint32_t w = png.BigU32(16), h = png.BigU32(20);
    // A file too short for these reads shows in png.failed(). A zero side or one above 0x7FFFFFFF
    // is refused, so both sides fit in an int.
    if (png.failed() || !png.Is(0, "\x89PNG\r\n\x1a\n") || !png.Is(12, "IHDR") || w == 0 || h == 0 ||
        w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

}  // namespace

namespace {

// The main thread's apartment, from StartDecoders to EndDecoders.
std::unique_ptr<ComApartment> mainApartment;

}  // namespace

// The program name goes unused; COM is held open for the main thread until EndDecoders, and the
// WIC decoder becomes the core's JPEG decoder.
bool StartDecoders(const char*)
{
    // If the apartment does not start, it is dropped and jpegDecoder keeps its earlier value.
    mainApartment = std::make_unique<ComApartment>(COINIT_MULTITHREADED);
    if (FAILED(mainApartment->result())) {
        mainApartment.reset();
        return false;
    }
    jpegDecoder = &toolJpegDecoder;
    return true;
}

void EndDecoders() { mainApartment.reset(); }

PICTUREINFO ProbePicture(const std::string& path)
{
    // A separate apartment for each call, so probing works from any thread.
    ComApartment com(COINIT_MULTITHREADED);
    ComGuard<IWICImagingFactory> factory = Factory();
    ComGuard<IWICBitmapDecoder> decoder;
    // When WIC cannot open the file, a PNG whose header is readable and whose 4-byte pixels reach
    // 256 MiB is still reported by its size alone, so the builder can refuse it in its own words.
    // 8192 by 8192 is exactly 268435456 bytes and is returned; 8000 by 8000 is 256000000 bytes,
    // below the limit, so the original error is rethrown.
    try {
        decoder = OpenDecoder(factory.get(), path);
    } catch (const ImportError&) {
        PICTUREINFO large;
        if (!PngSize(path, &large.width, &large.height) ||
            static_cast<uint64_t>(large.width) * static_cast<uint64_t>(large.height) * 4 < (256u << 20))
            throw;
        return large;
    }
    GUID container{};
    UINT frames = 0, width = 0, height = 0;
    ComGuard<IWICBitmapFrameDecode> frame;
    WICPixelFormatGUID format{};
    HRESULT result = decoder->GetContainerFormat(&container);
    if (SUCCEEDED(result))
        result = decoder->GetFrameCount(&frames);
    // A file with no frames is turned into FRAMEMISSING so it gets the same refusal and system
    // text as any other failure.
    if (SUCCEEDED(result) && frames == 0)
        result = WINCODEC_ERR_FRAMEMISSING;
    if (SUCCEEDED(result))
        result = decoder->GetFrame(0, frame.out());
    if (SUCCEEDED(result))
        result = frame->GetSize(&width, &height);
    if (SUCCEEDED(result))
        result = frame->GetPixelFormat(&format);
    if (FAILED(result))
        throw ImportError(path, std::string(READS) + ": " + Code(result));
    PICTUREINFO info;
    info.gif = container == GUID_ContainerFormatGif;
    info.jpeg = container == GUID_ContainerFormatJpeg;
    info.width = static_cast<int>(width);
    info.height = static_cast<int>(height);
    info.pages = static_cast<int>(frames);
    // For GIF the size is the logical screen's, falling back to the first frame's size for each
    // field the screen lacks.
    if (info.gif) {
        // An animation's pages are its logical screen.
        ComGuard<IWICMetadataQueryReader> screen;
        if (SUCCEEDED(decoder->GetMetadataQueryReader(screen.out()))) {
            info.width = static_cast<int>(Number(screen.get(), L"/logscrdesc/Width", width));
            info.height = static_cast<int>(Number(screen.get(), L"/logscrdesc/Height", height));
        }
    }
    ComGuard<IWICMetadataQueryReader> metadata = Metadata(frame.get());
    // The reader only matters for TIFF; JPEG is read by its own parser and every other format
    // counts as upright.
    const int orientation = Orientation(path, container, metadata.get());
    info.turned = orientation > 1;
    if (info.turned)
        info.orientation = orientation;
    // A 4000 by 3000 picture with orientation 6 is reported as 3000 by 4000, the size it has once
    // turned.
    if (orientation >= 5)
        std::swap(info.width, info.height);
    // Only JPEG gets a date, from the same parser as its orientation.
    if (info.jpeg)
        info.taken = ExifDate(JpegExif(path).taken);
    // A picture counts as plain only when its first frame is 24-bit colour or 8-bit grey.
    info.plain = format == GUID_WICPixelFormat24bppBGR || format == GUID_WICPixelFormat24bppRGB ||
                 format == GUID_WICPixelFormat8bppGray;
    return info;
}

PIXELS DecodePicture(const std::string& path, int scaledWidth, int scaledHeight, RECT crop, COLORREF background)
{
    ComApartment com(COINIT_MULTITHREADED);
    ComGuard<IWICImagingFactory> factory = Factory();
    ComGuard<IWICBitmapDecoder> decoder = OpenDecoder(factory.get(), path);
    ComGuard<IWICBitmapFrameDecode> frame;
    GUID container{};
    UINT width = 0, height = 0;
    HRESULT result = decoder->GetContainerFormat(&container);
    if (SUCCEEDED(result))
        result = decoder->GetFrame(0, frame.out());
    if (SUCCEEDED(result))
        result = frame->GetSize(&width, &height);
    if (FAILED(result))
        throw ImportError(path, std::string(READS) + ": " + Code(result));
    ComGuard<IWICMetadataQueryReader> metadata = Metadata(frame.get());
    const int orientation = Orientation(path, container, metadata.get());
    // Upright, over the background, then scaled and cut.
    PIXELS upright = OrientBgra(Bgra(factory.get(), frame.get(), width, height, path), static_cast<int>(width),
                                static_cast<int>(height), orientation);
    HGLOBAL dib = CreateDib(upright.width, upright.height, nullptr, 24);
    if (dib == nullptr)
        throw ImportError(path, "too large for the memory there is");
    {
        // The lock is scoped so the block is unlocked before ResampleDib is handed it.
        GlobalLockGuard<BITMAPINFOHEADER> header(dib);
        FlattenBgra(upright, background, DibPixels(header.get()),
                    static_cast<size_t>(DibStride(upright.width, 24)));
    }
    // The unscaled DIB is freed right after resampling, whether or not resampling succeeded, so it
    // does not leak on the throw below.
    if (upright.width != scaledWidth || upright.height != scaledHeight) {
        HGLOBAL scaled = ResampleDib(dib, scaledWidth, scaledHeight);
        GlobalFree(dib);
        if (scaled == nullptr)
            throw ImportError(path, "too large to scale in the memory there is");
        dib = scaled;
    }
    // The guards are destroyed in reverse order, so the lock is released before the block is
    // freed, including when CropDibRows throws. The crop is in the scaled picture's coordinates.
    GlobalBlockGuard owned(dib);
    GlobalLockGuard<BITMAPINFOHEADER> header(dib);
    return CropDibRows(header.get(), crop);
}

ANIMATEDPIXELS DecodeAnimation(const std::string& path)
{
    ComApartment com(COINIT_MULTITHREADED);
    ComGuard<IWICImagingFactory> factory = Factory();
    ComGuard<IWICBitmapDecoder> decoder = OpenDecoder(factory.get(), path);
    UINT frames = 0;
    if (FAILED(decoder->GetFrameCount(&frames)) || frames == 0)
        throw ImportError(path, "not an animated picture this builder reads: it has no frames");
    ComGuard<IWICMetadataQueryReader> screen;
    // The result is not checked; without a reader the screen size falls to 0 and is worked out
    // from the frames below.
    decoder->GetMetadataQueryReader(screen.out());
    GIFFRAMES gif;
    gif.width = static_cast<int>(Number(screen.get(), L"/logscrdesc/Width", 0));
    gif.height = static_cast<int>(Number(screen.get(), L"/logscrdesc/Height", 0));
    // NETSCAPE2.0's data: its length (3), 1, then the loop count.
    {
        Variant data;
        BYTEREADER netscape;
        if (screen.get() && SUCCEEDED(screen->GetMetadataByName(L"/appext/Data", data.get())) &&
            (*data).vt == (VT_UI1 | VT_VECTOR))
            netscape = BYTEREADER((*data).caub.pElems, (*data).caub.cElems);
        // Bytes 3, 1, 0, 0 give 0 loops. With no extension, data that is not a byte vector, data
        // too short, or a second byte other than 1, the count is 1.
        const uint16_t loops = netscape.U16(2);
        gif.loops = !netscape.failed() && netscape.U8(1) == 1 ? loops : 1;
    }
    for (UINT i = 0; i < frames; ++i) {
        ComGuard<IWICBitmapFrameDecode> frame;
        UINT w = 0, h = 0;
        if (FAILED(decoder->GetFrame(i, frame.out())) || FAILED(frame->GetSize(&w, &h)))
            throw ImportError(path, "not an animated picture this builder reads: frame " + std::to_string(i + 1) +
                                        " does not decode");
        ComGuard<IWICMetadataQueryReader> metadata = Metadata(frame.get());
        GIFFRAME f;
        f.left = static_cast<int>(Number(metadata.get(), L"/imgdesc/Left", 0));
        f.top = static_cast<int>(Number(metadata.get(), L"/imgdesc/Top", 0));
        f.width = static_cast<int>(w);
        f.height = static_cast<int>(h);
        f.disposal = static_cast<int>(Number(metadata.get(), L"/grctlext/Disposal", 0));
        // GIF delays are in hundredths of a second: 10 becomes 100 ms.
        f.delayMs = static_cast<int>(Number(metadata.get(), L"/grctlext/Delay", 0)) * 10;
        f.bgra = Bgra(factory.get(), frame.get(), w, h, path);
        // With no logical screen, the canvas grows to hold each frame: a frame at left 10 and 100
        // wide makes it at least 110 wide.
        if (gif.width == 0 || gif.height == 0) {
            gif.width = std::max(gif.width, f.left + f.width);
            gif.height = std::max(gif.height, f.top + f.height);
        }
        gif.frames.push_back(std::move(f));
    }
    // The collected frames, with their offsets, delays and disposals, are composed into whole
    // pages here.
    return ComposeGifFrames(gif);
}

std::string JpegDecodeProblem() { return jpegProblem; }

// jpegProblem is not touched here. Both the decode and the size read must succeed, and the size
// must match what the caller expects.
bool CheckJpegStream(const uint8_t* jpeg, size_t bytes, int width, int height)
{
    // As the player decodes it: through WIC, into a DIB.
    int w = 0, h = 0;
    GlobalBlockGuard decoded(DecodeJpegPicture(jpeg, bytes));
    return decoded && GetJpegFrameSize(jpeg, bytes, &w, &h) && w == width && h == height;
}

std::vector<uint8_t> EncodeJpeg(const PIXELS& rgb, int quality)
{
    // Quality is clamped, so 0 becomes 1 and 150 becomes 100; it is then always above 0, so Encode
    // always sets ImageQuality for JPEG.
    ComApartment com(COINIT_MULTITHREADED);
    try {
        ComGuard<IWICImagingFactory> factory = Factory();
        ComGuard<IStream> stream;
        // TRUE lets the stream free its memory block when it is released, after the bytes are
        // copied out below.
        if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.out())) ||
            !Encode(factory.get(), stream.get(), GUID_ContainerFormatJpeg, rgb, std::clamp(quality, 1, 100)))
            return {};
        HGLOBAL memory = nullptr;
        STATSTG stat{};
        // The length comes from Stat rather than from the block itself, since the block may be
        // larger than what was written.
        if (FAILED(GetHGlobalFromStream(stream.get(), &memory)) || FAILED(stream->Stat(&stat, STATFLAG_NONAME)))
            return {};
        GlobalLockGuard<uint8_t> bytes(memory);
        if (!bytes)
            return {};
        return std::vector<uint8_t>(bytes.get(), bytes.get() + stat.cbSize.QuadPart);
    } catch (const ImportError&) {
        return {};
    }
}

// Quality 0 leaves the PNG encoder's options at their defaults; the file is opened for writing
// through WidePath.
bool SavePng(const std::string& path, const PIXELS& rgb)
{
    ComApartment com(COINIT_MULTITHREADED);
    try {
        ComGuard<IWICImagingFactory> factory = Factory();
        ComGuard<IWICStream> stream;
        return SUCCEEDED(factory->CreateStream(stream.out())) &&
               SUCCEEDED(stream->InitializeFromFilename(WidePath(path).c_str(), GENERIC_WRITE)) &&
               Encode(factory.get(), stream.get(), GUID_ContainerFormatPng, rgb, 0);
    } catch (const ImportError&) {
        return false;
    }
}
