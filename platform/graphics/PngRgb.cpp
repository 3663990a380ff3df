#include "platform/graphics/PngRgb.h"

#include <QtEndian>
#include <cstdint>
#include <cstring>
#include <libdeflate.h>
#include <memory>
#include <vector>
#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

#include "platform/graphics/PngImage.h"

namespace lumora {

namespace {

bool IsLetter(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct TFreeDecompressor {
  void operator()(libdeflate_decompressor *d) const { libdeflate_free_decompressor(d); }
};

// The pixel stream, gathered from its chunks, with the picture's header.
struct TRgbStream {
  uint32_t Width = 0, Height = 0;
  std::vector<uint8_t> Deflated;
};

// Walks the chunks up to the last pixel chunk as libpng would read them
// without complaint: the header first (8-bit RGB, the standard compression
// and filtering, not interlaced), then only optional chunks other than a
// transparent colour, then the pixel chunks one after another, each
// checksum right. False for anything else.
bool ReadRgbStream(const uint8_t *d, size_t n, TRgbStream &aOut) {
  if (n < 8 + 25 || std::memcmp(d, TPngImage::kSignature, 8) != 0) return false;
  size_t at = 8;
  bool sawHeader = false, inPixels = false;
  while (at + 12 <= n) {
    const uint32_t length = qFromBigEndian<uint32_t>(d + at);
    const uint8_t *type = d + at + 4;
    if (length > 0x7FFFFFFFu || length > n - at - 12) return false;
    for (int i = 0; i < 4; ++i)
      if (!IsLetter(type[i])) return false;
    const uint8_t *data = type + 4;
    const uint32_t crc = qFromBigEndian<uint32_t>(data + length);
    if (libdeflate_crc32(0, type, size_t(length) + 4) != crc) return false;
    const bool isPixels = std::memcmp(type, "IDAT", 4) == 0;
    if (!sawHeader) {
      if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return false;
      aOut.Width = qFromBigEndian<uint32_t>(data);
      aOut.Height = qFromBigEndian<uint32_t>(data + 4);
      // Depth 8, colour type 2 (RGB), compression, filter and interlace 0.
      if (data[8] != 8 || data[9] != 2 || data[10] != 0 || data[11] != 0 || data[12] != 0)
        return false;
      sawHeader = true;
    } else if (isPixels) {
      // Room for every pixel chunk at once: the rest of the file bounds them.
      if (!inPixels) aOut.Deflated.reserve(n - at);
      inPixels = true;
      aOut.Deflated.insert(aOut.Deflated.end(), data, data + length);
    } else if (inPixels) {
      // The pixels are all there; what follows is not read.
      return true;
    } else if ((type[0] & 0x20) == 0 || std::memcmp(type, "tRNS", 4) == 0) {
      // A palette, another required chunk, or a transparent colour.
      return false;
    }
    at += size_t(length) + 12;
  }
  return inPixels;
}

uint32_t Paeth(uint32_t a, uint32_t b, uint32_t c) {
  const int p = int(a + b) - int(c);
  const int pa = p > int(a) ? p - int(a) : int(a) - p;
  const int pb = p > int(b) ? p - int(b) : int(b) - p;
  const int pc = p > int(c) ? p - int(c) : int(c) - p;
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// One stored row, filtered by aPredict, unfiltered into its pixels at aOut
// against aUp, the pixels of the row above (zeros for the first row).
// aPredict gives a level's prediction from the level to the left, the one
// above and the one above that, all unfiltered. The pixel to the left and
// the one above it are carried in registers, each level on its own: read
// back, every level would wait for the one written before it.
//
// aRaw may lie in the same memory as aOut, ahead of it: every level of a
// pixel is read before the pixel is written, and the pixels written never
// reach the stored levels still to be read (DecodeRgbPng places the rows
// so).
template <typename TPredict>
inline __attribute__((always_inline)) void
UnfilterRow(const uint8_t *aRaw, const QRgb *aUp, QRgb *aOut, uint32_t aWidth, TPredict aPredict) {
  uint32_t r = 0, g = 0, b = 0;    // the pixel to the left
  uint32_t ur = 0, ug = 0, ub = 0; // the one above that
  for (uint32_t x = 0; x < aWidth; ++x, aRaw += 3) {
    const QRgb up = aUp[x];
    const uint32_t upR = (up >> 16) & 0xFF, upG = (up >> 8) & 0xFF, upB = up & 0xFF;
    r = (aRaw[0] + aPredict(r, upR, ur)) & 0xFF;
    g = (aRaw[1] + aPredict(g, upG, ug)) & 0xFF;
    b = (aRaw[2] + aPredict(b, upB, ub)) & 0xFF;
    aOut[x] = 0xFF000000u | r << 16 | g << 8 | b;
    ur = upR;
    ug = upG;
    ub = upB;
  }
}

#if defined(__x86_64__)
// One pixel of filter 3 (the average of the levels to the left and above)
// in the levels' complements: with ~a the complement of a, the rounded-down
// average of a and b is the complement of the rounded-up average of ~a and
// ~b (pavgb), so the complement of a pixel is that average of its left
// neighbour's and the upper pixel's complements less the stored levels:
// two steps from one pixel to the next. aRaw is R, G, B in its low bytes.
__attribute__((target("ssse3"), always_inline)) inline void
AverageStep(uint32_t aRaw, const QRgb *aUp, QRgb *aOut, __m128i &aNotLeft) {
  const __m128i toBgr = _mm_setr_epi8(2, 1, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i ones = _mm_set1_epi32(-1);
  const __m128i raw = _mm_shuffle_epi8(_mm_cvtsi32_si128(int(aRaw)), toBgr);
  const __m128i notUp = _mm_xor_si128(_mm_cvtsi32_si128(int(*aUp)), ones);
  aNotLeft = _mm_sub_epi8(_mm_avg_epu8(aNotLeft, notUp), raw);
  const __m128i opaque = _mm_cvtsi32_si128(int(0xFF000000u));
  *aOut = QRgb(_mm_cvtsi128_si32(_mm_or_si128(_mm_xor_si128(aNotLeft, ones), opaque)));
}

// Filter 3 as UnfilterRow does it, a pixel's levels at once (AverageStep).
// A pixel's levels are read as four bytes but the last pixel's, whose
// fourth may lie past the stored rows.
__attribute__((target("ssse3"))) void UnfilterAverageSsse3(const uint8_t *aRaw, const QRgb *aUp,
                                                           QRgb *aOut, uint32_t aWidth) {
  __m128i notLeft = _mm_set1_epi32(-1);
  uint32_t x = 0;
  for (; x + 1 < aWidth; ++x, aRaw += 3) {
    uint32_t raw;
    std::memcpy(&raw, aRaw, sizeof raw);
    AverageStep(raw, aUp + x, aOut + x, notLeft);
  }
  if (x < aWidth)
    AverageStep(uint32_t(aRaw[0]) | uint32_t(aRaw[1]) << 8 | uint32_t(aRaw[2]) << 16, aUp + x,
                aOut + x, notLeft);
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

// Undoes row filter aFilter of the stored row aRaw into aOut (UnfilterRow);
// false for a filter that does not exist.
bool Unfilter(uint8_t aFilter, const uint8_t *aRaw, const QRgb *aUp, QRgb *aOut, uint32_t aWidth) {
  switch (aFilter) {
  case 0:
    UnfilterRow(aRaw, aUp, aOut, aWidth, [](uint32_t, uint32_t, uint32_t) { return 0u; });
    return true;
  case 1:
    UnfilterRow(aRaw, aUp, aOut, aWidth, [](uint32_t a, uint32_t, uint32_t) { return a; });
    return true;
  case 2:
    UnfilterRow(aRaw, aUp, aOut, aWidth, [](uint32_t, uint32_t b, uint32_t) { return b; });
    return true;
  case 3:
#if defined(__x86_64__)
    if (HasSsse3()) {
      UnfilterAverageSsse3(aRaw, aUp, aOut, aWidth);
      return true;
    }
#endif
    UnfilterRow(aRaw, aUp, aOut, aWidth,
                [](uint32_t a, uint32_t b, uint32_t) { return (a + b) >> 1; });
    return true;
  case 4:
    UnfilterRow(aRaw, aUp, aOut, aWidth, Paeth);
    return true;
  default:
    return false;
  }
}

} // namespace

bool DecodeRgbPng(const QByteArray &aBytes, QImage &aInto) {
  TRgbStream stream;
  const auto *bytes = reinterpret_cast<const uint8_t *>(aBytes.constData());
  if (!ReadRgbStream(bytes, size_t(aBytes.size()), stream)) return false;
  if (!TPngImage::SizeTaken(stream.Width, stream.Height)) return false;
  const QSize size(int(stream.Width), int(stream.Height));
  if (aInto.size() != size || aInto.format() != TPngImage::kDecodedFormat || !aInto.isDetached())
    aInto = QImage(size, TPngImage::kDecodedFormat);
  if (aInto.isNull() || aInto.bytesPerLine() != int64_t(stream.Width) * 4) return false;
  // The zlib wrapper: method 8 with a window of at most 32 KB, no preset
  // dictionary, a valid check. Its checksum at the end is not computed, as
  // libpng is told not to; each chunk's own has been.
  if (stream.Deflated.size() < 2) return false;
  const uint8_t cmf = stream.Deflated[0], flg = stream.Deflated[1];
  if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (flg & 0x20) != 0 || (cmf * 256 + flg) % 31 != 0)
    return false;
  const size_t rowBytes = size_t(stream.Width) * 3;
  const size_t stored = size_t(stream.Height) * (rowBytes + 1);
  // The stored rows are inflated into the end of the picture's own memory,
  // which holds a third more: each row is widened to its place, in order,
  // as it is read. Its pixels reach no stored level not yet read: pixel x
  // of row y ends at byte 4(Wy + x + 1), and the stored levels after its
  // own begin at (W - 1)H + (3W + 1)y + 3x + 4, no sooner, as
  // (W - 1)(H - y) >= x.
  uchar *pixels = aInto.bits();
  const auto room = size_t(aInto.sizeInBytes());
  if (pixels == nullptr || room < stored) return false;
  uint8_t *const rows = pixels + (room - stored);
  const std::unique_ptr<libdeflate_decompressor, TFreeDecompressor> inflater(
      libdeflate_alloc_decompressor());
  if (!inflater) return false;
  size_t inflated = 0;
  if (libdeflate_deflate_decompress(inflater.get(), stream.Deflated.data() + 2,
                                    stream.Deflated.size() - 2, rows, stored,
                                    &inflated) != LIBDEFLATE_SUCCESS ||
      inflated != stored)
    return false;
  // Each row is unfiltered straight into its pixels, against the row above
  // as already unfiltered (zeros above the first).
  const std::vector<QRgb> zeros(stream.Width, 0);
  const QRgb *up = zeros.data();
  for (uint32_t y = 0; y < stream.Height; ++y) {
    const uint8_t *from = rows + size_t(y) * (rowBytes + 1);
    auto *out = reinterpret_cast<QRgb *>(aInto.scanLine(int(y)));
    if (!Unfilter(from[0], from + 1, up, out, stream.Width)) return false;
    up = out;
  }
  return true;
}

} // namespace lumora
