/*
 * Decodes JPEG streams through the Windows Imaging Component. One imaging factory, made on first
 * use, turns a memory stream into its first frame. The frame's size is checked against the size
 * the caller gave for its rows. The frame is then converted to 24-bit blue, green, red rows and
 * copied straight into the caller's buffer. Each decode's own COM objects are released by their
 * guards when it returns.
 */
#include "imaging/jpeg_wic.h"

#include <objbase.h>
#include <wincodec.h>

#include <utility>

#include "platform/com_guard.h"

namespace {

// The factory, made once on the saver's thread.
IWICImagingFactory* Factory()
{
    // A function-local static: the lambda runs once, so a failure is kept and later calls get null
    // without trying again.
    static IWICImagingFactory* factory = [] {
        IWICImagingFactory* made = nullptr;
        // COM stays entered for the saver's life, as the factory stays: no
        // guard ends it.
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // RPC_E_CHANGED_MODE means COM is already entered on this thread in another mode; the
        // factory is still tried then.
        if (FAILED(com) && com != RPC_E_CHANGED_MODE)
            return made;
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    reinterpret_cast<void**>(&made))))
            made = nullptr;
        return made;
    }();
    return factory;
}

bool WicDecode(const uint8_t* jpeg, size_t bytes, int width, int height, uint8_t* rows, size_t stride)
{
    IWICImagingFactory* factory = Factory();
    // InitializeFromMemory takes a DWORD size, so a larger stream is refused.
    if (factory == nullptr || bytes > 0xFFFFFFFFu)
        return false;
    ComGuard<IWICStream> stream;
    ComGuard<IWICBitmapDecoder> decoder;
    ComGuard<IWICBitmapFrameDecode> frame;
    ComGuard<IWICFormatConverter> converter;
    UINT w = 0, h = 0;
    if (FAILED(factory->CreateStream(stream.out())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(jpeg), static_cast<DWORD>(bytes))) ||
        FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                decoder.out())) ||
        FAILED(decoder->GetFrame(0, frame.out())) || FAILED(frame->GetSize(&w, &h)) ||
        w != static_cast<UINT>(width) || h != static_cast<UINT>(height) ||
        FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone, nullptr,
                                     0.0, WICBitmapPaletteTypeCustom)))
        return false;
    // CopyPixels takes the buffer's size as a UINT; stride x height is the whole of `rows` for the
    // size matched above.
    const uint64_t total = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
    if (total > 0xFFFFFFFFu)
        return false;
    return SUCCEEDED(converter->CopyPixels(nullptr, static_cast<UINT>(stride), static_cast<UINT>(total), rows));
}

}  // namespace

const JPEGDECODER wicJpegDecoder = {WicDecode};
