#include "core/support/BlendBitmaps.h"

#include <QImage>
#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

namespace lumora {

namespace {

// Whether every pixel of aImage's rows aTop..aBottom, columns aLeft..aRight
// is opaque. Asked of both bitmaps of every blend, over all their pixels:
// eight pixels at a time.
bool Opaque(const QImage &aImage, int aTop, int aBottom, int aLeft, int aRight) {
  for (int y = aTop; y <= aBottom; ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(aImage.constScanLine(y));
    QRgb all = 0xFF000000u;
    int x = aLeft;
#if defined(__SSE2__)
    __m128i lanes = _mm_set1_epi32(-1);
    for (; x + 8 <= aRight + 1; x += 8)
      lanes = _mm_and_si128(
          lanes, _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x + 4))));
    lanes = _mm_and_si128(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(1, 0, 3, 2)));
    lanes = _mm_and_si128(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(2, 3, 0, 1)));
    all &= QRgb(_mm_cvtsi128_si32(lanes));
#endif
    for (; x <= aRight; ++x)
      all &= row[x];
    if (all < 0xFF000000u) return false;
  }
  return true;
}

// aOut[i] = (aSrc[i] * (256 - k) + aDest[i] * k) >> 8 for aBytes bytes; aOut
// may be either of the others. Sixteen bytes at a time in 16-bit lanes:
// neither product nor their sum passes 255 * 256.
void BlendRow(uchar *aOut, const uchar *aSrc, const uchar *aDest, int aBytes, uint16_t k) {
  const uint16_t rest = uint16_t(256 - k);
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i kk = _mm_set1_epi16(int16_t(k));
  const __m128i rr = _mm_set1_epi16(int16_t(rest));
  for (; i + 16 <= aBytes; i += 16) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(aSrc + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(aDest + i));
    const __m128i low =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), rr),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), kk)),
                       8);
    const __m128i high =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), rr),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), kk)),
                       8);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(aOut + i), _mm_packus_epi16(low, high));
  }
#endif
  for (; i < aBytes; ++i)
    aOut[i] = uchar(uint16_t(aSrc[i] * rest + aDest[i] * k) >> 8);
}

// The blend of two opaque premultiplied bitmaps, worked on in their own
// form: an opaque premultiplied pixel has the bits of the same RGB32 pixel,
// so converting there and back would give these very pixels. A channel is
// src + floor((dest - src) * k / 256) = (src * (256 - k) + dest * k) >> 8,
// which fits 16 bits, byte by byte (alpha stays 255).
bool BlendOpaque(const TRect &aRect, TBitmap &aDest, const TBitmap &aSrc, int aPercent) {
  const QImage &destImage = aDest.Image();
  const QImage &src = aSrc.Image();
  if (destImage.format() != QImage::Format_ARGB32_Premultiplied ||
      src.format() != QImage::Format_ARGB32_Premultiplied || aPercent < 0 || aPercent > 100)
    return false;
  const uint16_t k = uint16_t(aPercent * 256 / 100);
  const int top = std::max(aRect.Top, 0);
  const int bottom = std::min({aRect.Bottom, destImage.height() - 1, src.height() - 1});
  const int left = std::max(aRect.Left, 0);
  const int right = std::min(destImage.width(), src.width()) - 1;
  // The other path converts the whole of aDest: every pixel of it must be
  // opaque, and those of aSrc that are read.
  if (!Opaque(destImage, 0, destImage.height() - 1, 0, destImage.width() - 1) ||
      (top <= bottom && left <= right && !Opaque(src, top, bottom, left, right)))
    return false;
  QImage dest = destImage;
  const int bytes = (right - left + 1) * 4;
  for (int y = top; y <= bottom; ++y) {
    uchar *d = dest.scanLine(y) + left * 4;
    BlendRow(d, src.constScanLine(y) + left * 4, d, bytes, k);
  }
  aDest.SetImage(dest);
  return true;
}

} // namespace

void BlendBitmaps(const TRect &aRect, TBitmap &aDest, const TBitmap &aSrc, int aPercent) {
  if (BlendOpaque(aRect, aDest, aSrc, aPercent)) return;
  QImage dest = aDest.Image().convertToFormat(QImage::Format_RGB32);
  const QImage src = aSrc.Image().convertToFormat(QImage::Format_RGB32);
  const int k = aPercent * 256 / 100;
  const int top = std::max(aRect.Top, 0);
  const int bottom = std::min({aRect.Bottom, dest.height() - 1, src.height() - 1});
  const int left = std::max(aRect.Left, 0);
  const int right = std::min(dest.width(), src.width()) - 1;
  auto mix = [k](int d, int s) { return s + (((d - s) * k) >> 8); };
  for (int y = top; y <= bottom; ++y) {
    auto *d = reinterpret_cast<QRgb *>(dest.scanLine(y));
    const auto *s = reinterpret_cast<const QRgb *>(src.constScanLine(y));
    for (int x = left; x <= right; ++x)
      d[x] = qRgb(mix(qRed(d[x]), qRed(s[x])), mix(qGreen(d[x]), qGreen(s[x])),
                  mix(qBlue(d[x]), qBlue(s[x])));
  }
  aDest.SetImage(dest);
}

void BlendBitmapsInto(TBitmap &aDrawn, const TBitmap &aBack, int aPercent) {
  const QImage &back = aBack.Image();
  const QImage &drawn = aDrawn.Image();
  if (back.format() == QImage::Format_ARGB32_Premultiplied &&
      drawn.format() == QImage::Format_ARGB32_Premultiplied && back.size() == drawn.size() &&
      aPercent >= 0 && aPercent <= 100 && !back.isNull() &&
      Opaque(back, 0, back.height() - 1, 0, back.width() - 1) &&
      Opaque(drawn, 0, drawn.height() - 1, 0, drawn.width() - 1)) {
    // As BlendOpaque, written over the drawn pixels, which only this blend
    // reads: the back's are left as they are, uncopied.
    const uint16_t k = uint16_t(aPercent * 256 / 100);
    QImage out = drawn;
    aDrawn.SetImage(QImage()); // out holds the only reference: no copy
    const int bytes = out.width() * 4;
    for (int y = 0; y < out.height(); ++y) {
      uchar *o = out.scanLine(y);
      BlendRow(o, o, back.constScanLine(y), bytes, k);
    }
    aDrawn.SetImage(out);
    return;
  }
  TBitmap result(aBack);
  BlendBitmaps(Rect(0, 0, aBack.Width() - 1, aBack.Height() - 1), result, aDrawn, aPercent);
  aDrawn = result;
}

void DrawBitmapInStrips(TCanvas &aCanvas, const TBitmap &aBitmap, TPoint aAt) {
  const int width = aBitmap.Width();
  const int height = aBitmap.Height();
  const int64_t n = int64_t(width) * height / 450'000;
  if (n == 0) {
    aCanvas.Draw(aAt.X, aAt.Y, aBitmap);
    return;
  }
  const QImage &image = aBitmap.Image();
  const int rows = std::max(1, int(height / n));
  for (int y = 0; y < height; y += rows) {
    const int h = std::min(rows, height - y); // the last strip takes the rows left over
    aCanvas.DrawImage(Bounds(aAt.X, aAt.Y + y, width, h),
                      image.copy(0, y, width, h).convertToFormat(QImage::Format_RGB32));
  }
}

} // namespace lumora
