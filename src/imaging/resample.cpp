/*
 * Scales a 1-, 4-, 8- or 24-bit DIB to a new 24- or 32-bit one in two passes with fixed-point
 * weights. MakeAxis gives each output column and row its window of source pixels and their
 * weights. Each source row is read once as blue, green, red by RowReader and scaled across into a
 * ring of 16-bit rows keeping 6 fraction bits. Each output row is then summed down from the ring
 * rows of its window. FittedSize separately gives the size that fits or fills a screen.
 */
#include "imaging/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/dib.h"
#include "platform/guards.h"
#include "platform/limits.h"
#include "platform/memory.h"

namespace {

// Weights are fixed point: those of one output pixel add up to exactly
// WEIGHT_ONE.
constexpr int WEIGHT_BITS = 12;
constexpr int32_t WEIGHT_ONE = 1 << WEIGHT_BITS;
// Rows scaled across keep 6 bits below the point.
constexpr int MID_BITS = 6;

// For each output index along one axis: the first source index and how
// many follow, and where their weights start.
struct AXIS {
    int32_t* first = nullptr;
    int32_t* count = nullptr;
    int32_t* at = nullptr;
    // The weights of all outputs end to end; output o's begin at at[o].
    int32_t* weight = nullptr;
    int32_t widest = 0;   // the largest count
};

// Frees an axis's arrays on every return of ResampleDib.
class AxisGuard {
public:
    AxisGuard() = default;
    ~AxisGuard()
    {
        HeapRelease(axis.first);
        HeapRelease(axis.count);
        HeapRelease(axis.at);
        HeapRelease(axis.weight);
    }
    AxisGuard(const AxisGuard&) = delete;
    AxisGuard& operator=(const AxisGuard&) = delete;
    AXIS axis;
};

// The weights of `out` pixels made from `in`: area averaging when the axis
// shrinks, bilinear between pixel centres when it grows.
bool MakeAxis(int in, int out, AXIS* axis)
{
    const size_t outputs = static_cast<size_t>(out);
    // An upper bound on the weights of all outputs together, used as the size of the weight array.
    const size_t most = static_cast<size_t>(in) + 2 * outputs + 2;
    axis->first = static_cast<int32_t*>(HeapAllocZeroed(outputs * sizeof(int32_t)));
    axis->count = static_cast<int32_t*>(HeapAllocZeroed(outputs * sizeof(int32_t)));
    axis->at = static_cast<int32_t*>(HeapAllocZeroed(outputs * sizeof(int32_t)));
    axis->weight = static_cast<int32_t*>(HeapAllocZeroed(most * sizeof(int32_t)));
    if (!axis->first || !axis->count || !axis->at || !axis->weight)
        return false;
    const double scale = static_cast<double>(in) / out;
    int32_t used = 0;
    for (int o = 0; o < out; ++o) {
        double raw[2] = {1.0, 0.0};
        int first = o, count = 1;
        double* weights = raw;
        // Coverage of each source pixel, for shrinking; filled below.
        const int32_t at = used;
        if (out < in) {
            // Shrinking 10 to 4 (scale 2.5), output 1 covers 2.5 to 5.0. Pixels 2, 3 and 4 cover
            // 0.5, 1 and 1, which become 819, 1638 and 1638 of 4096.
            const double start = o * scale, end = (o + 1) * scale;
            first = static_cast<int>(std::floor(start));
            const int last = std::min(in - 1, static_cast<int>(std::ceil(end)) - 1);
            count = last - first + 1;
            int32_t sum = 0, largest = 0;
            for (int k = 0; k < count; ++k) {
                const double from = std::max(start, static_cast<double>(first + k));
                const double to = std::min(end, static_cast<double>(first + k + 1));
                const auto w = static_cast<int32_t>(std::lround((to - from) / scale * WEIGHT_ONE));
                axis->weight[at + k] = w;
                sum += w;
                if (w > axis->weight[at + largest])
                    largest = k;
            }
            // The rounding remainder goes to the first largest weight so the sum is exactly
            // WEIGHT_ONE. Above, the sum is 4095, so pixel 3 gets 1639.
            axis->weight[at + largest] += WEIGHT_ONE - sum;
            weights = nullptr;
        } else if (out > in) {
            // Growing maps pixel centres. From 2 to 4, output 1 sits at 0.25 and takes 3072 and
            // 1024 from pixels 0 and 1; output 0 sits at -0.25 and clamps to pixel 0 alone.
            const double p = (o + 0.5) * scale - 0.5;
            const int left = static_cast<int>(std::floor(p));
            const double f = p - left;
            if (left < 0) {
                first = 0;
                count = 1;
            } else if (left >= in - 1) {
                first = in - 1;
                count = 1;
            } else {
                first = left;
                count = 2;
                raw[0] = 1.0 - f;
                raw[1] = f;
            }
        }
        // Growing and equal sizes end here. At equal sizes each output copies its own pixel at
        // full weight, and a second weight is the remainder, so the pair sums exactly.
        if (weights) {
            const auto w0 = static_cast<int32_t>(std::lround(weights[0] * WEIGHT_ONE));
            axis->weight[at] = count == 2 ? w0 : WEIGHT_ONE;
            if (count == 2)
                axis->weight[at + 1] = WEIGHT_ONE - w0;
        }
        axis->first[o] = first;
        axis->count[o] = count;
        axis->at[o] = at;
        axis->widest = std::max(axis->widest, count);
        used += count;
    }
    return true;
}

// Reads row y (from the top) of a picture as blue, green, red bytes.
class RowReader {
public:
    explicit RowReader(const BITMAPINFOHEADER* dib)
        : dib_(dib), stride_(static_cast<size_t>(DibStride(dib->biWidth, dib->biBitCount))),
          table_(reinterpret_cast<const uint8_t*>(dib) + dib->biSize)
    {
    }
    void Read(int y, uint8_t* bgr) const
    {
        if (dib_->biBitCount == 24) {
            // Row y from the top is stored row height - 1 - y.
            std::memcpy(bgr, DibPixels(dib_) + stride_ * static_cast<size_t>(dib_->biHeight - 1 - y),
                        static_cast<size_t>(dib_->biWidth) * 3);
            return;
        }
        for (int x = 0; x < dib_->biWidth; ++x) {
            // Indexed pixels look up their table entry, whose first three bytes are already blue,
            // green, red.
            const auto index = static_cast<size_t>(GetDibPixel(dib_, x, y));
            std::memcpy(bgr + 3 * x, table_ + 4 * index, 3);
        }
    }

private:
    const BITMAPINFOHEADER* dib_;
    size_t stride_;
    const uint8_t* table_;   // blue, green, red, reserved
};

}  // namespace

void FittedSize(int width, int height, int screenWidth, int screenHeight, bool fill, int* fittedWidth,
                int* fittedHeight)
{
    const int64_t w = std::max(1, width), h = std::max(1, height);
    const int64_t W = std::max(1, screenWidth), H = std::max(1, screenHeight);
    // The side that meets the screen's: the one whose scale is the smaller
    // (fit) or the larger (fill); the other rounds to the nearest pixel.
    const bool byWidth = fill ? W * h >= H * w : W * h <= H * w;
    const int64_t fw = byWidth ? W : std::max<int64_t>(1, (w * H + h / 2) / h);
    const int64_t fh = byWidth ? std::max<int64_t>(1, (h * W + w / 2) / w) : H;
    *fittedWidth = static_cast<int>(fw);
    *fittedHeight = static_cast<int>(fh);
}

HGLOBAL ResampleDib(HGLOBAL dib, int width, int height, int outBits)
{
    if (width < 1 || height < 1 || (outBits != 24 && outBits != 32))
        return nullptr;
    GlobalLockGuard<const BITMAPINFOHEADER> source(dib);
    if (!source || !DibIsValid(dib))
        return nullptr;
    const unsigned bits = source->biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        return nullptr;
    const int inWidth = source->biWidth, inHeight = source->biHeight;
    const uint64_t outStride = DibStride(width, static_cast<unsigned>(outBits));
    // The output's size is checked against the inflate limit before any memory is taken.
    if (sizeof(BITMAPINFOHEADER) + outStride * static_cast<uint64_t>(height) > inflateLimit)
        return nullptr;

    AxisGuard across, down;
    if (!MakeAxis(inWidth, width, &across.axis) || !MakeAxis(inHeight, height, &down.axis))
        return nullptr;
    // One source row as read, and a ring of source rows scaled across,
    // enough for the widest output row's window.
    const size_t midRow = static_cast<size_t>(width) * 3;
    // A ring of `widest` rows holds any output's window. Windows are consecutive source rows and
    // their first rows never go back, so each row in a window has its own slot.
    const size_t ringRows = static_cast<size_t>(down.axis.widest);
    HeapGuard readRow(HeapAllocZeroed(static_cast<size_t>(inWidth) * 3));
    HeapGuard ringMemory(HeapAllocZeroed(ringRows * midRow * sizeof(uint16_t)));
    GlobalBlockGuard out(outBits == 32 ? CreateDib32(width, height) : CreateDib(width, height, nullptr, 24));
    if (!readRow.get() || !ringMemory.get() || !out)
        return nullptr;
    GlobalLockGuard<BITMAPINFOHEADER> result(out.get());
    if (!result)
        return nullptr;
    auto* in = static_cast<uint8_t*>(readRow.get());
    auto* ring = static_cast<uint16_t*>(ringMemory.get());
    const RowReader reader(source.get());
    int next = 0;   // the next source row to scale across
    for (int o = 0; o < height; ++o) {
        const int first = down.axis.first[o], count = down.axis.count[o];
        // Rows before the window's first are passed over unread, and each source row is read and
        // scaled across at most once.
        for (; next < first + count; ++next) {
            if (next < first)
                continue;
            reader.Read(next, in);
            uint16_t* mid = ring + static_cast<size_t>(next) % ringRows * midRow;
            for (int x = 0; x < width; ++x) {
                const int32_t* w = across.axis.weight + across.axis.at[x];
                const uint8_t* p = in + 3 * static_cast<size_t>(across.axis.first[x]);
                uint32_t b = 0, g = 0, r = 0;
                for (int k = 0; k < across.axis.count[x]; ++k, p += 3) {
                    b += static_cast<uint32_t>(w[k]) * p[0];
                    g += static_cast<uint32_t>(w[k]) * p[1];
                    r += static_cast<uint32_t>(w[k]) * p[2];
                }
                constexpr int shift = WEIGHT_BITS - MID_BITS;
                constexpr uint32_t half = 1u << (shift - 1);
                // Sums reach at most 255 x 4096. Keeping 6 of the 12 fraction bits leaves at most
                // 16320, which fits in 16 bits.
                mid[3 * x] = static_cast<uint16_t>((b + half) >> shift);
                mid[3 * x + 1] = static_cast<uint16_t>((g + half) >> shift);
                mid[3 * x + 2] = static_cast<uint16_t>((r + half) >> shift);
            }
        }
        // Output rows are stored bottom up.
        uint8_t* row = DibPixels(result.get()) + outStride * static_cast<size_t>(height - 1 - o);
        const int32_t* w = down.axis.weight + down.axis.at[o];
        // 32-bit rows leave each pixel's fourth byte 0.
        const size_t outPixel = static_cast<size_t>(outBits / 8);
        for (size_t x = 0; x < static_cast<size_t>(width); ++x)
            for (size_t channel = 0; channel < 3; ++channel) {
                const size_t c = 3 * x + channel;
                uint32_t sum = 0;
                for (int k = 0; k < count; ++k)
                    sum += static_cast<uint32_t>(w[k]) * ring[static_cast<size_t>(first + k) % ringRows * midRow + c];
                constexpr int shift = WEIGHT_BITS + MID_BITS;
                // The remaining 18 fraction bits round off here, and the result is clamped to 255.
                row[x * outPixel + channel] =
                    static_cast<uint8_t>(std::min<uint32_t>(255, (sum + (1u << (shift - 1))) >> shift));
            }
    }
    return out.release();
}
