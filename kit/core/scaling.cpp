// The 640x480 RGB565 picture on an output of another size and format: where it lands, and its pixels
// converted and scaled straight into the output (the window's own surface), in one pass.
//
// The colours are SDL's: the table of every RGB565 value in the output's format is made by SDL's own
// conversion, so a frame shows exactly as SDL would have shown it. Where the output is a 32-bit
// format whose channels SDL widens by a rule that a few SSE2 multiplies reproduce (checked against
// that table for all 65 536 values, not assumed), eight pixels are converted at a time; otherwise
// one table look-up a pixel.
//
// A window's surface keeps what was drawn into it, so from one game frame to the next only the rows
// that changed (the core says which) are drawn again and sent to the screen: over a whole game, about
// two rows in five (the chase's camera stands still; the stage's scrolls, changing nearly every row).
// Rows go to the window's memory with plain stores: the display server copies them out right after,
// and finds them in the shared cache. Stored past the cache (SSE2's streaming stores), they had to come
// from main memory, and the server's copy took half as long again over a whole game at scale 2.
#include "kit/core/scaling.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// AVX2 where the processor has it, chosen as the game runs: the build itself asks for no more than
// SSE2.
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define BARNSTORM_AVX2_COLUMNS 1
#include <immintrin.h>
#endif

namespace {

constexpr int ValueCount = 65536;

struct Converter {
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
    std::vector<Uint32> table; // RGB565 value -> output pixel, as SDL converts it
    bool vector = false;       // the SSE2 rule gives the table's every value
    // The SSE2 rule: each channel widened (5 bits: v * 1053 >> 7, 6 bits: v * 8278 >> 11) and put at its
    // byte; the bits no channel uses take the table's own.
    int redByte = 0;
    Uint32 fill = 0;
};
Converter converter;

// How output columns (or rows) take their colour from the picture's: from source pixel `from`, mixed
// with the next one by weight/256 where an output pixel straddles the border of two.
struct Tap {
    int from;
    int weight;
    int next; // 1, or 0 at the picture's last pixel
};
std::vector<Tap> rows;
int tapsWidth = 0, tapsHeight = 0;
// The last two picture rows scaled across (fit), by the row's parity (the two rows an output row mixes
// never share one), and which rows they are.
std::vector<Uint32> wideRows[2];
int wideRowsFrom[2] = {-1, -1};
// Scaling a row across, in two steps. Each border between two picture pixels lies inside at most one
// output column (an output pixel is narrower than a picture pixel), so the mixes are made once per
// border, from neighbouring pixels, a vector at a time; then every output column copies either a
// picture pixel or a border's mix. rowParts holds the picture row converted (with its last pixel
// once more, the neighbour of the last border) and then the mix at each border; columnFrom says,
// for each output column, which of them it shows.
std::vector<Uint32> rowParts;
std::vector<Uint32> columnFrom;
std::vector<int> borderWeights; // per picture column: the weight of the pixel after it, at its border
constexpr size_t MixesAt = ScreenWidth + 1;
#if defined(__SSE2__)
// Two borders' weights, each in the four 16-bit lanes of its pixel's channels, for ScaleRowAcross.
struct PairWeights {
    alignas(16) short lanes[8];
};
std::vector<PairWeights> borderLanes;
#endif
#if defined(BARNSTORM_AVX2_COLUMNS)
// With AVX2, the row's parts laid out pixel, mix after it, next pixel, ... (pixel x at 2x, the mix
// at its border at 2x + 1), so that eight output columns in a row take their colours from eight
// neighbouring parts, one permute from an unaligned load: the first column's part, and each
// column's distance from it. That holds wherever an output pixel is no wider than half a picture
// pixel (twice the picture's size and more); else the columns are copied one by one.
struct ColumnBlock {
    alignas(32) int offsets[8];
    int first;
};
std::vector<ColumnBlock> columnBlocks;
std::vector<Uint32> interleavedParts; // 2 * ScreenWidth parts, and room for the last load
bool avx2Columns = false;             // the blocks hold for these columns, and the processor has AVX2
#endif

#if defined(__SSE2__)
// Eight RGB565 pixels to eight output pixels (two vectors of four), by the SSE2 rule, for an output
// with green in byte 1 and red and blue in bytes 0 and 2 (either way round).
inline void WidenEight(__m128i pixels, __m128i* low, __m128i* high) {
    const __m128i five = _mm_set1_epi16(0x1f), wide5 = _mm_set1_epi16(1053);
    const __m128i blue = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(pixels, five), wide5), 7);
    // Green where it lies (bits 5-10), so that the high half of the product is g * 8278 >> 11.
    const __m128i green =
        _mm_mulhi_epu16(_mm_and_si128(pixels, _mm_set1_epi16(0x07e0)), _mm_set1_epi16(8278));
    const __m128i red = _mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(pixels, 11), wide5), 7);
    // Bytes 0 and 1 of each output pixel in one 16-bit lane, byte 2 in another.
    const __m128i byte0 = converter.redByte == 0 ? red : blue, byte2 = converter.redByte == 0 ? blue : red;
    const __m128i lowBytes = _mm_or_si128(byte0, _mm_slli_epi16(green, 8));
    const __m128i fill = _mm_set1_epi32(static_cast<int>(converter.fill));
    *low = _mm_or_si128(_mm_unpacklo_epi16(lowBytes, byte2), fill);
    *high = _mm_or_si128(_mm_unpackhi_epi16(lowBytes, byte2), fill);
}
#endif

#if defined(__SSE2__)
// Four output pixels into the target.
inline void Store(Uint32* at, __m128i pixels) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), pixels);
}
#endif

// One picture row of `width` pixels into the output's format, each pixel repeated `times` times.
void ConvertRow(const Uint16* from, int width, int times, Uint32* to) {
    int x = 0;
#if defined(__SSE2__)
    if (converter.vector && times <= 2) {
        for (; x + 8 <= width; x += 8) {
            __m128i low, high;
            WidenEight(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)), &low, &high);
            Uint32* out = to + x * times;
            if (times == 1) {
                Store(out, low);
                Store(out + 4, high);
            } else {
                Store(out, _mm_unpacklo_epi32(low, low));
                Store(out + 4, _mm_unpackhi_epi32(low, low));
                Store(out + 8, _mm_unpacklo_epi32(high, high));
                Store(out + 12, _mm_unpackhi_epi32(high, high));
            }
        }
    }
#endif
    const Uint32* table = converter.table.data();
    if (times == 1) {
        for (; x < width; ++x)
            to[x] = table[from[x]];
        return;
    }
    for (; x < width; ++x) {
        const Uint32 pixel = table[from[x]];
        for (int i = 0; i < times; ++i)
            to[x * times + i] = pixel;
    }
}

// A row of the output's pixels copied into the target.
void StoreRow(Uint32* to, const Uint32* from, int width) {
    std::memcpy(to, from, static_cast<size_t>(width) * sizeof(Uint32));
}

// weight/256 of b and the rest of a, channel by channel (two channels at a time in 32 bits).
inline Uint32 Mix(Uint32 a, Uint32 b, int weight) {
    const Uint32 keep = static_cast<Uint32>(256 - weight), take = static_cast<Uint32>(weight);
    const Uint32 evens = (((a & 0x00ff00ffu) * keep + (b & 0x00ff00ffu) * take) >> 8) & 0x00ff00ffu;
    const Uint32 odds = (((a >> 8) & 0x00ff00ffu) * keep + ((b >> 8) & 0x00ff00ffu) * take) & 0xff00ff00u;
    return evens | odds;
}

// Output pixel i of `size` covers [i, i + 1) of the output, [i * source / size, (i + 1) * source / size)
// of the picture: wholly inside one picture pixel, or across the border of two, mixed by how much of
// it each covers. Pixels stay blocks with sharp edges; only the one output pixel at a border is
// mixed. An output smaller than the picture takes the nearest pixel.
std::vector<Tap> TapsFor(int size, int source) {
    std::vector<Tap> taps(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
        const long long start = static_cast<long long>(i) * source; // in 1/size of a picture pixel
        const int from = static_cast<int>(start / size);
        const long long border = static_cast<long long>(from + 1) * size;
        int weight = 0;
        if (size >= source && border < start + source && from + 1 < source)
            weight = static_cast<int>(((start + source - border) * 256 + source / 2) / source);
        taps[static_cast<size_t>(i)] = Tap{from, weight, from + 1 < source ? 1 : 0};
    }
    return taps;
}

// Two rows mixed, weight/256 of the second, into out.
void MixRows(const Uint32* a, const Uint32* b, int weight, int width, Uint32* out) {
    int x = 0;
#if defined(__SSE2__)
    // Channel by channel in 16 bits: 255 * 256 at most, no overflow. The same sums as Mix.
    const __m128i zero = _mm_setzero_si128(), take = _mm_set1_epi16(static_cast<short>(weight)),
                  keep = _mm_set1_epi16(static_cast<short>(256 - weight));
    for (; x + 4 <= width; x += 4) {
        const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        const __m128i low = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), keep),
                                                         _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), take)),
                                           8);
        const __m128i high = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), keep),
                                                          _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), take)),
                                            8);
        Store(out + x, _mm_packus_epi16(low, high));
    }
#endif
    for (; x < width; ++x)
        out[x] = Mix(a[x], b[x], weight);
}

#if defined(BARNSTORM_AVX2_COLUMNS)
// Where a part of the row (a pixel, or a mix at MixesAt and after) stands once they are interleaved.
inline size_t InterleavedAt(Uint32 from) {
    return from >= MixesAt ? 2 * (from - MixesAt) + 1 : 2 * from;
}

// The parts (pixels, then the mixes at MixesAt) interleaved, and the output columns taken from them
// eight at a time; the last few one by one.
__attribute__((target("avx2"))) void ScaleColumnsAvx2(const Uint32* parts, Uint32* to) {
    Uint32* inter = interleavedParts.data();
    const Uint32* mixes = parts + MixesAt;
    for (size_t x = 0; x < ScreenWidth; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(parts + x));
        const __m128i mixed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mixes + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(inter + 2 * x), _mm_unpacklo_epi32(pixels, mixed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(inter + 2 * x + 4), _mm_unpackhi_epi32(pixels, mixed));
    }
    size_t column = 0;
    for (const ColumnBlock& block : columnBlocks) {
        const __m256i near = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(inter + block.first));
        const __m256i offsets = _mm256_load_si256(reinterpret_cast<const __m256i*>(block.offsets));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + column),
                            _mm256_permutevar8x32_epi32(near, offsets));
        column += 8;
    }
    const size_t width = columnFrom.size();
    for (; column < width; ++column)
        to[column] = inter[InterleavedAt(columnFrom[column])];
}

// Whether every block of eight columns takes from eight neighbouring interleaved parts, and the blocks.
void SizeColumnBlocks() {
    columnBlocks.clear();
    interleavedParts.assign(2 * ScreenWidth + 8, 0);
    avx2Columns = false;
    if (!__builtin_cpu_supports("avx2")) return;
    for (size_t column = 0; column + 8 <= columnFrom.size(); column += 8) {
        ColumnBlock block{};
        block.first = static_cast<int>(InterleavedAt(columnFrom[column]));
        for (size_t i = 0; i < 8; ++i) {
            const int offset = static_cast<int>(InterleavedAt(columnFrom[column + i])) - block.first;
            if (offset < 0 || offset > 7) return;
            block.offsets[i] = offset;
        }
        columnBlocks.push_back(block);
    }
    avx2Columns = true;
}
#endif

// The converted picture row in rowParts scaled across into to.
void ScaleRowAcross(Uint32* to) {
    Uint32* parts = rowParts.data();
    parts[ScreenWidth] = parts[ScreenWidth - 1];
    const Uint32* pixels = parts;
    Uint32* mixes = parts + MixesAt;
#if defined(__SSE2__)
    // Four borders at a time (the row is a whole number of fours), each mixed as MixRows mixes, by
    // its own weight.
    static_assert(ScreenWidth % 4 == 0);
    const __m128i zero = _mm_setzero_si128(), whole = _mm_set1_epi16(256);
    for (size_t x = 0; x < ScreenWidth; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x + 1));
        const __m128i takeLow = _mm_load_si128(reinterpret_cast<const __m128i*>(borderLanes[x / 2].lanes));
        const __m128i takeHigh =
            _mm_load_si128(reinterpret_cast<const __m128i*>(borderLanes[x / 2 + 1].lanes));
        const __m128i low = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_sub_epi16(whole, takeLow)),
                          _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), takeLow)),
            8);
        const __m128i high = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_sub_epi16(whole, takeHigh)),
                          _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), takeHigh)),
            8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mixes + x), _mm_packus_epi16(low, high));
    }
#else
    for (size_t x = 0; x < ScreenWidth; ++x)
        mixes[x] = Mix(pixels[x], pixels[x + 1], borderWeights[x]);
#endif
#if defined(BARNSTORM_AVX2_COLUMNS)
    if (avx2Columns) {
        ScaleColumnsAvx2(parts, to);
        return;
    }
#endif
    const Uint32* from = columnFrom.data();
    const size_t width = columnFrom.size();
    for (size_t column = 0; column < width; ++column)
        to[column] = parts[from[column]];
}

// The picture row y scaled across: from the cache (consecutive output rows mostly want the same
// picture rows), else scaled into a row of the cache.
const Uint32* WideRow(const SDL_Surface* picture, int y) {
    const int slot = y % 2;
    Uint32* to = wideRows[slot].data();
    if (wideRowsFrom[slot] == y) return to;
    ConvertRow(
        reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(picture->pixels) + y * picture->pitch),
        ScreenWidth, 1, rowParts.data());
    ScaleRowAcross(to);
    wideRowsFrom[slot] = y;
    return to;
}

// Where each output column takes its colour from, for ScaleRowAcross: a column with a weight is the one
// its border lies in (a border's weight is 0 where no column straddles it).
void SizeColumns(const std::vector<Tap>& columns) {
    columnFrom.assign(columns.size(), 0);
    borderWeights.assign(ScreenWidth, 0);
    for (size_t x = 0; x < columns.size(); ++x) {
        const Tap& tap = columns[x];
        if (tap.weight) borderWeights[static_cast<size_t>(tap.from)] = tap.weight;
        columnFrom[x] = static_cast<Uint32>(tap.weight ? MixesAt + static_cast<size_t>(tap.from) : tap.from);
    }
    rowParts.assign(MixesAt + ScreenWidth, 0);
#if defined(__SSE2__)
    borderLanes.assign(ScreenWidth / 2, PairWeights{});
    for (size_t x = 0; x < ScreenWidth; ++x)
        for (int lane = 0; lane < 4; ++lane)
            borderLanes[x / 2].lanes[(x % 2) * 4 + lane] = static_cast<short>(borderWeights[x]);
#endif
#if defined(BARNSTORM_AVX2_COLUMNS)
    SizeColumnBlocks();
#endif
}

// The output rows drawn in one frame, as runs of consecutive rows.
class DrawnRows {
  public:
    explicit DrawnRows(std::vector<SDL_Rect>* runs, const SDL_Rect& place) : runs_(runs), place_(place) {
        if (runs_) runs_->clear();
    }
    void Add(int y, int count) {
        if (!runs_) return;
        if (!runs_->empty() && runs_->back().y + runs_->back().h == place_.y + y)
            runs_->back().h += count;
        else
            runs_->push_back(SDL_Rect{place_.x, place_.y + y, place_.w, count});
    }

  private:
    std::vector<SDL_Rect>* runs_;
    SDL_Rect place_;
};

Uint32* OutputRow(SDL_Surface* target, const SDL_Rect& place, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + (place.y + y) * target->pitch) +
           place.x;
}

// An output row mixes picture rows tap.from and, by its weight, the next: it changes when either does.
// `changed` marks the picture rows to draw again (null: all of them).
void DrawFit(const SDL_Surface* picture, SDL_Surface* target, const SDL_Rect& place, const bool* changed,
             DrawnRows& drawn) {
    if (tapsWidth != place.w || tapsHeight != place.h) {
        SizeColumns(TapsFor(place.w, ScreenWidth));
        rows = TapsFor(place.h, ScreenHeight);
        tapsWidth = place.w;
        tapsHeight = place.h;
        for (std::vector<Uint32>& row : wideRows)
            row.assign(static_cast<size_t>(place.w), 0);
    }
    wideRowsFrom[0] = wideRowsFrom[1] = -1;
    for (int y = 0; y < place.h; ++y) {
        const Tap& tap = rows[static_cast<size_t>(y)];
        if (changed && !changed[tap.from] && !(tap.weight && changed[tap.from + 1])) continue;
        Uint32* out = OutputRow(target, place, y);
        if (!tap.weight)
            StoreRow(out, WideRow(picture, tap.from), place.w);
        else
            MixRows(WideRow(picture, tap.from), WideRow(picture, tap.from + 1), tap.weight, place.w, out);
        drawn.Add(y, 1);
    }
}

// A whole multiple: each picture row converted once, its pixels repeated, and stored `scale` times.
void DrawWhole(const SDL_Surface* picture, SDL_Surface* target, const SDL_Rect& place, int scale,
               const bool* changed, DrawnRows& drawn) {
    static std::vector<Uint32> repeated;
    repeated.resize(static_cast<size_t>(place.w));
    for (int y = 0; y < ScreenHeight; ++y) {
        if (changed && !changed[y]) continue;
        const Uint16* from =
            reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(picture->pixels) + y * picture->pitch);
        if (scale == 1) {
            ConvertRow(from, ScreenWidth, 1, OutputRow(target, place, y));
        } else {
            ConvertRow(from, ScreenWidth, scale, repeated.data());
            for (int i = 0; i < scale; ++i)
                StoreRow(OutputRow(target, place, y * scale + i), repeated.data(), place.w);
        }
        drawn.Add(y * scale, scale);
    }
}

bool Draw(const SDL_Surface* picture, SDL_Surface* target, const SDL_Rect& place, const bool* changed,
          DrawnRows& drawn) {
    const bool mustLock = SDL_MUSTLOCK(target);
    if (mustLock && SDL_LockSurface(target) != 0) return false;
    const int scale = place.w / ScreenWidth;
    if (scale >= 1 && place.w == ScreenWidth * scale && place.h == ScreenHeight * scale)
        DrawWhole(picture, target, place, scale, changed, drawn);
    else
        DrawFit(picture, target, place, changed, drawn);
    if (mustLock) SDL_UnlockSurface(target);
    return true;
}

// What the last DrawPictureChanges left in its target, so that the next draws only what differs.
struct Drawn {
    const void* pixels = nullptr;
    int w = 0, h = 0, pitch = 0;
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
    SDL_Rect place{};
    std::uint64_t frame = 0; // the game's frame it shows; 0 for any other picture, or nothing known
};
Drawn last;

int ByteOf(Uint32 mask) {
    for (int byte = 0; byte < 4; ++byte)
        if (mask == 0xffu << (8 * byte)) return byte;
    return -1;
}

} // namespace

SDL_Rect PicturePlace(int width, int height, Scaling scaling) {
    int w = ScreenWidth, h = ScreenHeight;
    const int whole = std::min(width / ScreenWidth, height / ScreenHeight);
    if (scaling == Scaling::Whole && whole >= 1) {
        w = ScreenWidth * whole;
        h = ScreenHeight * whole;
    } else if (static_cast<long long>(width) * ScreenHeight >= static_cast<long long>(height) * ScreenWidth) {
        h = height; // the full height, the width in proportion (rounded to the nearest pixel)
        w = static_cast<int>((static_cast<long long>(height) * ScreenWidth * 2 + ScreenHeight) /
                             (2 * ScreenHeight));
    } else {
        w = width;
        h = static_cast<int>((static_cast<long long>(width) * ScreenHeight * 2 + ScreenWidth) /
                             (2 * ScreenWidth));
    }
    w = std::max(1, std::min(w, width));
    h = std::max(1, std::min(h, height));
    return SDL_Rect{(width - w) / 2, (height - h) / 2, w, h};
}

bool PictureConverterInit(Uint32 format) {
    if (converter.format == format && !converter.table.empty()) return true;
    converter = Converter{};
    if (SDL_BYTESPERPIXEL(format) != 4 || SDL_ISPIXELFORMAT_FOURCC(format)) return false;
    std::vector<Uint16> every(ValueCount);
    for (int v = 0; v < ValueCount; ++v)
        every[static_cast<size_t>(v)] = static_cast<Uint16>(v);
    std::vector<Uint32> table(ValueCount);
    if (SDL_ConvertPixels(256, 256, SDL_PIXELFORMAT_RGB565, every.data(), 256 * 2, format, table.data(),
                          256 * 4) != 0)
        return false;
    converter.table = std::move(table);
    converter.format = format;
    int bpp = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    if (!SDL_PixelFormatEnumToMasks(format, &bpp, &r, &g, &b, &a)) return true;
    converter.redByte = ByteOf(r);
    const bool redAndBlueAt0And2 = (ByteOf(r) == 0 && ByteOf(b) == 2) || (ByteOf(r) == 2 && ByteOf(b) == 0);
    if (ByteOf(g) != 1 || !redAndBlueAt0And2) return true;
    converter.fill = converter.table[0] & ~(r | g | b);
#if defined(__SSE2__)
    converter.vector = true;
    std::vector<Uint32> widened(ValueCount);
    for (int v = 0; v < ValueCount; v += 8) {
        __m128i low, high;
        WidenEight(_mm_loadu_si128(reinterpret_cast<const __m128i*>(every.data() + v)), &low, &high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(widened.data() + v), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(widened.data() + v + 4), high);
    }
    converter.vector = widened == converter.table;
    if (!converter.vector) LogLine("display: SDL widens RGB565 its own way here; converting by table");
#endif
    return true;
}

void DrawPictureScaled(const SDL_Surface* picture, SDL_Surface* target, const SDL_Rect& place) {
    if (converter.table.empty() || place.w <= 0 || place.h <= 0) return;
    DrawnRows none(nullptr, place);
    Draw(picture, target, place, nullptr, none);
}

int DrawPictureChanges(const SDL_Surface* picture, const FrameChanges& changes, SDL_Surface* target,
                       const SDL_Rect& place, bool whole, SDL_Rect* rects, int maxRects) {
    if (converter.table.empty() || place.w <= 0 || place.h <= 0 || maxRects < 1) return 0;
    const bool same = !whole && last.frame != 0 && changes.frame != 0 && last.pixels == target->pixels &&
                      last.w == target->w && last.h == target->h && last.pitch == target->pitch &&
                      last.format == converter.format && SDL_RectEquals(&last.place, &place);
    if (same && changes.frame == last.frame) return 0; // shown already
    static std::vector<SDL_Rect> runs;
    DrawnRows drawn(&runs, place);
    // A target that could not be drawn on holds what nobody knows: the next picture is drawn whole.
    const bool* changed = same && changes.frame == last.frame + 1 ? changes.rows : nullptr;
    if (!Draw(picture, target, place, changed, drawn)) {
        last.frame = 0;
        return 0;
    }
    last = Drawn{target->pixels, target->w, target->h, target->pitch, converter.format, place, changes.frame};
    // Fewer, longer rectangles where there are too many: the shortest gaps between runs are drawn over.
    auto gapAfter = [](size_t i) { return runs[i + 1].y - (runs[i].y + runs[i].h); };
    while (static_cast<int>(runs.size()) > maxRects) {
        size_t closest = 0;
        for (size_t i = 1; i + 1 < runs.size(); ++i)
            if (gapAfter(i) < gapAfter(closest)) closest = i;
        runs[closest].h = runs[closest + 1].y + runs[closest + 1].h - runs[closest].y;
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(closest) + 1);
    }
    std::copy(runs.begin(), runs.end(), rects);
    return static_cast<int>(runs.size());
}
