/*
 * Encodes a bottom-up 24-bit DIB to JPEG through WIC: the rows are copied top-down, an encoder
 * writes them into an in-memory stream, and that stream's bytes come back as a vector, empty on
 * any failure. Com releases each interface on every return path. GrainyPicture paints the
 * repeatable picture the tests encode.
 */
#include "support/wic_jpeg.h"

#include <objbase.h>
#include <ocidl.h>
#include <wincodec.h>

#include <cstring>

#include "imaging/dib.h"
#include "platform/guards.h"

namespace {

template <typename T>
struct Com {
    T* p = nullptr;
    ~Com()
    {
        if (p)
            p->Release();
    }
    T* operator->() const { return p; }
};

}  // namespace

std::vector<uint8_t> EncodeJpegWithWic(HGLOBAL dib, float quality)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    GlobalLockGuard<BITMAPINFOHEADER> header(dib);
    // Only 24-bit bottom-up DIBs are taken; a top-down one (height not positive) or another depth
    // yields empty.
    if (!header || header->biBitCount != 24 || header->biHeight <= 0)
        return {};
    const UINT width = static_cast<UINT>(header->biWidth), height = static_cast<UINT>(header->biHeight);
    const UINT stride = static_cast<UINT>(DibStride(header->biWidth, 24));
    // WIC takes rows top-down; the DIB keeps them bottom-up.
    std::vector<uint8_t> rows(static_cast<size_t>(stride) * height);
    const uint8_t* pixels = DibPixels(header.get());
    // Output row y is DIB row height - 1 - y: with height 3, row 0 comes from DIB row 2.
    for (UINT y = 0; y < height; ++y)
        std::memcpy(&rows[static_cast<size_t>(y) * stride], pixels + static_cast<size_t>(height - 1 - y) * stride,
                    stride);

    Com<IWICImagingFactory> factory;
    Com<IStream> stream;
    Com<IWICBitmapEncoder> encoder;
    Com<IWICBitmapFrameEncode> frame;
    Com<IPropertyBag2> options;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&factory.p))) ||
        FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream.p)) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder.p)) ||
        FAILED(encoder->Initialize(stream.p, WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(&frame.p, &options.p)))
        return {};
    // The quality goes in as the float option ImageQuality, written before frame->Initialize,
    // which reads the options bag.
    PROPBAG2 option{};
    option.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_R4;
    value.fltVal = quality;
    options->Write(1, &option, &value);
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // SetPixelFormat may substitute the nearest format it supports; anything but 24bppBGR would
    // misread the rows, so it counts as failure.
    if (FAILED(frame->Initialize(options.p)) || FAILED(frame->SetSize(width, height)) ||
        FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR ||
        FAILED(frame->WritePixels(height, stride, static_cast<UINT>(rows.size()), rows.data())) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit()))
        return {};
    HGLOBAL memory = nullptr;
    STATSTG stat{};
    // The HGLOBAL can be larger than the data written, so Stat's cbSize gives the length to copy.
    if (FAILED(GetHGlobalFromStream(stream.p, &memory)) || FAILED(stream->Stat(&stat, STATFLAG_NONAME)))
        return {};
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(memory));
    std::vector<uint8_t> jpeg(bytes, bytes + stat.cbSize.QuadPart);
    GlobalUnlock(memory);
    return jpeg;
}

HGLOBAL GrainyPicture(int width, int height)
{
    // A fixed seed makes the grain repeat from call to call, given PaintDib visits pixels in the
    // same order.
    uint32_t seed = 12345;
    return PaintDib(width, height, nullptr, 24, [&seed, width, height](int x, int y) {
        seed = seed * 1103515245u + 12345u;
        // Bits 16 and up of the seed, modulo 25, less 12, give grain from -12 to 12.
        const int grain = static_cast<int>((seed >> 16) % 25) - 12;
        auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
        if (x > width / 4 && x < width / 2 && y > height / 4 && y < height / 2)
            return static_cast<long>(RGB(250, 250, 40));
        return static_cast<long>(RGB(clamp(x * 255 / width + grain), clamp(y * 255 / height + grain),
                                     clamp(128 + grain)));
    });
}
