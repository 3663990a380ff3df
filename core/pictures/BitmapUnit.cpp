#include "core/pictures/BitmapUnit.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/geometry/Geometry.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/Metafile.h"
#include "platform/system/Bands.h"

namespace lumora {

namespace {

constexpr QImage::Format kFormat32 = QImage::Format_ARGB32_Premultiplied;

// The 24-bit RGB of a colour ($00BBGGRR, or a system colour) in pixel
// order: red and blue exchanged.
QRgb RgbOf(TColor color) {
  return ToQColor(color).rgb() & 0xFFFFFF;
}

// Sizes the bitmap and fills it with the key colour; the canvas stays open
// for drawing into it.
TCanvas &FillWithKey(TBitmap &aBitmap, int aWidth, int aHeight) {
  aBitmap.SetSize(aWidth, aHeight);
  TCanvas &canvas = aBitmap.Canvas();
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(kKeyColor);
  canvas.FillRect(Rect(0, 0, aWidth, aHeight));
  return canvas;
}

// A side of a bitmap made from a real size: at least one pixel, and the
// product of both within the picture limit; false when the size is no
// size at all (zero, negative, not a number) or beyond any picture.
bool PixelSize(long double aWidth, long double aHeight, int &aW, int &aH) {
  if (!(aWidth >= 0.5L) || !(aHeight >= 0.5L)) return false;
  if (aWidth * aHeight > kMaxPicturePixels) return false;
  aW = RoundReal(aWidth);
  aH = RoundReal(aHeight);
  return int64_t(aW) * aH <= kMaxPicturePixels;
}

// One source pixel covered by a destination pixel, and the covered part of
// it along one axis.
struct TCover {
  int Index;
  double Weight;
};

// For every destination index d along one axis, the source pixels covered
// by [d * s, (d + 1) * s - 0.000001] and their covered parts: those of d
// are Items[First[d]] up to Items[First[d + 1]], one after another. Every
// one but the first and the last lies whole inside, and its part,
// (k + 1) - k, is exactly 1.
struct TCovers {
  std::unique_ptr<size_t[]> First;
  std::unique_ptr<TCover[]> Items;

  const TCover *begin(int d) const { return Items.get() + First[size_t(d)]; }
  const TCover *end(int d) const { return Items.get() + First[size_t(d) + 1]; }
};

TCovers Covers(int aSource, int aDest) {
  const double s = double(aSource) / aDest;
  TCovers covers;
  covers.First = std::make_unique_for_overwrite<size_t[]>(size_t(aDest) + 1);
  // Neighbouring destination pixels share at most their edge pixel, so
  // there are at most aSource + aDest - 1 items.
  covers.Items = std::make_unique_for_overwrite<TCover[]>(size_t(aSource) + size_t(aDest));
  size_t *first = covers.First.get();
  TCover *item = covers.Items.get();
  for (int d = 0; d < aDest; ++d) {
    first[d] = size_t(item - covers.Items.get());
    const double from = d * s;
    const double to = std::max(from, (d + 1) * s - 0.000001);
    const int firstIndex = std::min(int(from), aSource - 1);
    const int lastIndex = std::clamp(int(to), firstIndex, aSource - 1);
    for (int k = firstIndex; k <= lastIndex; ++k, ++item)
      *item = {k, std::max(0.0, std::min(double(k + 1), to) - std::max(double(k), from))};
  }
  first[aDest] = size_t(item - covers.Items.get());
  return covers;
}

// The three levels of a pixel (blue, green, red as they lie in a 32-bit
// pixel) and its alpha or nothing, worked on at once: every lane does what
// the arithmetic on one level would, in the same order, so the sums are
// those of summing each level on its own to the bit. A product is added in
// a statement of its own, so that a build for processors with fused
// multiply-add does not fuse the two (clang fuses only within an
// expression), and no code here asks for such instructions.
using TLevels = double __attribute__((vector_size(32)));
using TLanes = int32_t __attribute__((vector_size(16)));
using TPixelBytes = uint8_t __attribute__((vector_size(4)));

// aSums += the levels of aPixel.
inline __attribute__((always_inline)) void AddLevels(TLevels &aSums, QRgb aPixel) {
  TPixelBytes bytes;
  std::memcpy(&bytes, &aPixel, sizeof bytes);
  aSums += __builtin_convertvector(__builtin_convertvector(bytes, TLanes), TLevels);
}

// aSums += the levels of aPixel times aWeight.
inline __attribute__((always_inline)) void AddLevels(TLevels &aSums, QRgb aPixel, double aWeight) {
  TPixelBytes bytes;
  std::memcpy(&bytes, &aPixel, sizeof bytes);
  const TLevels product =
      __builtin_convertvector(__builtin_convertvector(bytes, TLanes), TLevels) * aWeight;
  aSums += product;
}

// A key pixel counts as mid grey.
constexpr QRgb kKeyGrey = 0x808080;

// The sums along x of the pixels of a row (aPixel(i) the one at i) that a
// destination column covers ([aFirst, aEnd), at least one), into aSums,
// and whether one of them is not of the key colour (aSeen). The pixels
// between the first and the last are covered whole, a part of exactly 1
// that multiplies nothing (see Covers), so they are added as they are.
// kKey: whether to look for key pixels at all (without, every pixel is
// taken as it is and aSeen is set).
template <bool kKey, class F>
inline __attribute__((always_inline)) void SumAlong(const F &aPixel, const TCover *aFirst,
                                                    const TCover *aEnd, QRgb aKey, TLevels &aSums,
                                                    char &aSeen) {
  char seen = !kKey;
  const auto level = [&](QRgb aValue) {
    if constexpr (kKey) {
      const bool key = (aValue & 0xFFFFFF) == aKey;
      seen |= !key;
      return key ? kKeyGrey : aValue;
    }
    return aValue;
  };
  TLevels sums = {0, 0, 0, 0};
  AddLevels(sums, level(aPixel(aFirst->Index)), aFirst->Weight);
  const TCover *last = aEnd - 1;
  if (last != aFirst) {
    for (int i = aFirst->Index + 1; i < last->Index; ++i)
      AddLevels(sums, level(aPixel(i)));
    AddLevels(sums, level(aPixel(last->Index)), last->Weight);
  }
  aSums = sums;
  aSeen = seen;
}

// A destination pixel (R, G, B) of a colour.
inline void PutColour(uchar *aPixel, QRgb aColour) {
  aPixel[0] = uchar(qRed(aColour));
  aPixel[1] = uchar(qGreen(aColour));
  aPixel[2] = uchar(qBlue(aColour));
}

// One source row (a content of equal rows) along x: its pixels (RGB32),
// and per destination column whether the covered pixels are all of one
// colour (and which), and their sums along x once made (Done); Whole when
// every column is summed, none of one colour.
struct TAlong {
  int Content = -1;
  bool Whole = false;
  const QRgb *Pixels = nullptr;
  QRgb *Colour = nullptr;
  char *One = nullptr;
  char *Seen = nullptr;
  char *Done = nullptr;
  TLevels *Sums = nullptr;
};

// What a row of destination pixels is made from: the sums along x of the
// source rows it covers (Rows[i], covered by the part Covers[i].Weight,
// Count of them), and how a level comes from a sum.
struct TDown {
  TAlong *const *Rows;
  const TCover *Covers;
  size_t Count;
  double Area;
  QRgb Key;
};

// The sums along x of aAlong's columns not of one colour (SumAlong), made
// in one pass over the row. kKey: whether the row holds a key pixel at
// all.
template <bool kKey>
inline __attribute__((always_inline)) void SumRowAlong(TAlong &aAlong, const TCovers &aCovers,
                                                       int aW2, QRgb aKey) {
  const QRgb *pixels = aAlong.Pixels;
  const char *one = aAlong.One;
  TLevels *sums = aAlong.Sums;
  char *seen = aAlong.Seen;
  char *done = aAlong.Done;
  const auto pixel = [pixels](int i) { return pixels[i]; };
  for (int x = 0; x < aW2; ++x) {
    done[x] = !one[x];
    if (!one[x]) SumAlong<kKey>(pixel, aCovers.begin(x), aCovers.end(x), aKey, sums[x], seen[x]);
  }
}

// Destination pixels aColumns[0 .. aCount) of a row into aLine from the
// sums along x of the rows aDown covers (all made): summed along y, the
// rows between the first and the last covered whole and added as they
// are; every level the average rounded, halves to even (Round, as
// nearbyint on a double rounds in the default mode), and kept within 0 to
// 255; a pixel over key pixels alone is the key colour. Clamping before
// rounding gives what rounding before clamping does (rounding keeps the
// order, and 0 and 255 are whole). A level so kept rounds by adding and
// taking away 1.5 * 2^52 (the sum's last place is the ones).
inline __attribute__((always_inline)) void PutDown(const TDown &aDown, const int *aColumns,
                                                   size_t aCount, uchar *aLine) {
  constexpr double kShift = 6755399441055744.0; // 1.5 * 2^52
  TAlong *const *rows = aDown.Rows;
  const size_t last = aDown.Count - 1;
  const double firstWeight = aDown.Covers[0].Weight;
  const double lastWeight = aDown.Covers[last].Weight;
  for (size_t m = 0; m < aCount; ++m) {
    const int x = aColumns[m];
    const TLevels first = rows[0]->Sums[x] * firstWeight;
    TLevels sums = {0, 0, 0, 0};
    sums += first;
    char seen = rows[0]->Seen[x];
    if (last > 0) {
      for (size_t i = 1; i < last; ++i) {
        sums += rows[i]->Sums[x];
        seen |= rows[i]->Seen[x];
      }
      const TLevels lastRow = rows[last]->Sums[x] * lastWeight;
      sums += lastRow;
      seen |= rows[last]->Seen[x];
    }
    uchar *pixel = aLine + size_t(x) * 3;
    if (!seen) {
      PutColour(pixel, aDown.Key);
      continue;
    }
    TLevels level = sums / aDown.Area;
    level = level > 0.0 ? level : 0.0;
    level = level < 255.0 ? level : 255.0;
    level = (level + kShift) - kShift;
    const TLanes levels = __builtin_convertvector(level, TLanes);
    pixel[0] = uchar(levels[2]);
    pixel[1] = uchar(levels[1]);
    pixel[2] = uchar(levels[0]);
  }
}

// The pieces above for the processor at hand: plain x86-64 (SSE2) or any
// other, and with AVX2 a pixel's levels in one register.
struct TResampleSteps {
  void (*SumRow)(TAlong &aAlong, const TCovers &aCovers, int aW2, QRgb aKey, bool aHasKey);
  void (*PutDown)(const TDown &aDown, const int *aColumns, size_t aCount, uchar *aLine);
};

#define LUMORA_RESAMPLE_STEPS(Target, Name)                                                        \
  Target void Name##SumRow(TAlong &aAlong, const TCovers &aCovers, int aW2, QRgb aKey,             \
                           bool aHasKey) {                                                         \
    if (aHasKey)                                                                                   \
      SumRowAlong<true>(aAlong, aCovers, aW2, aKey);                                               \
    else                                                                                           \
      SumRowAlong<false>(aAlong, aCovers, aW2, aKey);                                              \
  }                                                                                                \
  Target void Name##PutDown(const TDown &aDown, const int *aColumns, size_t aCount,                \
                            uchar *aLine) {                                                        \
    PutDown(aDown, aColumns, aCount, aLine);                                                       \
  }

LUMORA_RESAMPLE_STEPS(, Plain)
#if defined(__x86_64__)
LUMORA_RESAMPLE_STEPS(__attribute__((target("avx2"))), Avx2)
#endif
#undef LUMORA_RESAMPLE_STEPS

TResampleSteps ResampleStepsHere() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return {Avx2SumRow, Avx2PutDown};
#endif
  return {PlainSumRow, PlainPutDown};
}

// The area averaging of ResampleBitmap, row by row. A destination pixel
// sums its covered source pixels (weighted by the covered parts, a key
// pixel as mid grey) first along x, row by row, then along y; it is the key
// colour when every covered pixel is.
//
// Pictures drawn for reduction (thumbnails of pages) are mostly runs of one
// colour and runs of equal rows, so two shortcuts skip work without
// changing a bit of the result:
// - neighbouring source rows equal byte for byte share one "content",
//   looked at and summed along x once; a destination row over one content
//   copies the columns that need no sums from a template;
// - a destination pixel whose covered source pixels are all of one colour
//   takes that colour. Its average is that colour times the covered share
//   of its area, short of 1 only by the 0.000001 edges (a relative 2e-4 at
//   the smallest scale the shortcut is taken, under 0.06 of a level), so
//   rounding gives the colour itself.
// Every other pixel is summed along x per covered row, then along y. A
// content's columns not of one colour are summed along x as soon as it is
// looked at (every destination row over it needs them), in one pass over
// the row that tests no pixel for the key colour when the row holds none.
class TResampler {
public:
  // From a source of aSourceWidth x aSourceHeight pixels (RGB32) to
  // aWidth x aHeight; its rows are given with Lines.
  TResampler(int aSourceWidth, int aSourceHeight, int aWidth, int aHeight, QRgb aKey)
      : W(aSourceWidth), H(aSourceHeight), W2(aWidth), H2(aHeight),
        FArea(double(W) * H / (double(W2) * H2)), FKey(aKey), FXCovers(Covers(W, W2)),
        FYCovers(Covers(H, H2)),
        FOneColour(double(W) / W2 >= kMinOneColourScale && double(H) / H2 >= kMinOneColourScale),
        FSteps(ResampleStepsHere()) {
    // Every content a destination row covers is kept at once, and one more.
    size_t rows = 1;
    for (int y = 0; y < H2; ++y)
      rows = std::max(rows, size_t(FYCovers.end(y) - FYCovers.begin(y)));
    const size_t kept = rows + 1;
    const size_t w2 = size_t(W2);
    // Few allocations: each kind of array is cut from one buffer.
    FInts = std::make_unique_for_overwrite<int[]>(size_t(H) + w2 * 5 + kept * w2);
    FLevels = std::make_unique_for_overwrite<TLevels[]>(kept * w2);
    FChars = std::make_unique_for_overwrite<char[]>(kept * w2 * 3 + w2 * 5);
    FKept.resize(kept);
    FRows.resize(rows);
    FContent = FInts.get();
    FFrom = FContent + H;
    FLast = FFrom + W2;
    FMixed = FLast + W2;
    FColumns = FMixed + W2;
    FEvery = FColumns + W2;
    auto *colours = reinterpret_cast<QRgb *>(FEvery + W2); // kept * W2 colours
    char *flags = FChars.get();
    FSingleOne = flags + kept * w2 * 3;
    FOneDown = FSingleOne + W2;
    FTemplate = reinterpret_cast<uchar *>(FOneDown + W2);
    for (size_t i = 0; i < kept; ++i) {
      TAlong &along = FKept[i];
      along.Colour = colours + i * w2;
      along.One = flags + i * w2 * 3;
      along.Seen = along.One + W2;
      along.Done = along.Seen + W2;
      along.Sums = FLevels.get() + i * w2;
    }
    for (int x = 0; x < W2; ++x) {
      FFrom[x] = FXCovers.begin(x)->Index;
      FLast[x] = (FXCovers.end(x) - 1)->Index;
      FEvery[x] = x;
      FSingleOne[x] = FOneColour && FFrom[x] == FLast[x];
      FSingleMixed += !FSingleOne[x];
    }
  }

  // The first and last source rows that destination rows [aFromRow,
  // aToRow) cover.
  std::pair<int, int> SourceRows(int aFromRow, int aToRow) const {
    return {FYCovers.begin(aFromRow)->Index, (FYCovers.end(aToRow - 1) - 1)->Index};
  }

  // Source row y is at aBits + (y - aTop) * aStride from now on, for the
  // rows asked for until Lines is called again; nothing kept from the rows
  // given before is used again.
  void Lines(const uchar *aBits, qsizetype aStride, int aTop) {
    FBits = aBits;
    FStride = aStride;
    FTop = aTop;
    for (TAlong &along : FKept)
      along.Content = -1;
    FTemplateContent = -1;
  }

  // Destination rows [aFromRow, aToRow) are asked for next, below any
  // asked for before: the runs of equal rows among the source rows they
  // cover are found. A content is named by a row of it, so a run cut where
  // a band starts shares no name with another content.
  void Take(int aFromRow, int aToRow) {
    const auto [top, bottom] = SourceRows(aFromRow, aToRow);
    const size_t lineBytes = size_t(W) * 4;
    for (int y = top; y <= bottom; ++y)
      FContent[y] =
          y > top && std::memcmp(Line(y), Line(y - 1), lineBytes) == 0 ? FContent[y - 1] : y;
  }

  // Destination row y into aLine (R, G, B per pixel).
  void Row(int y, uchar *aLine) {
    const TCover *first = FYCovers.begin(y);
    const TCover *end = FYCovers.end(y);
    if (FContent[first->Index] == FContent[(end - 1)->Index])
      OneContentRow(first, end, aLine);
    else
      MixedRow(first, end, aLine);
  }

private:
  // Below this many source pixels a destination pixel (upscaling by more
  // than 100), the one-colour shortcut is not taken.
  static constexpr double kMinOneColourScale = 0.01;

  const uchar *Line(int y) const { return FBits + (y - FTop) * FStride; }

  // Whether source row aPixels holds two neighbouring pixels alike
  // (aAlike), looked for a block at a time up to the first block holding
  // them, and a pixel of the key colour among the pixels looked at (aKey);
  // how many were looked at.
  int Look(const QRgb *aPixels, bool &aKey, bool &aAlike) const {
    constexpr int kBlock = 64;
    const QRgb keyColour = FKey;
    unsigned key = (aPixels[0] & 0xFFFFFF) == keyColour;
    unsigned alike = 0;
    int x = 1;
    while (x < W && !alike) {
      for (const int end = std::min(W, x + kBlock); x < end; ++x) {
        key |= (aPixels[x] & 0xFFFFFF) == keyColour;
        alike |= aPixels[x] == aPixels[x - 1];
      }
    }
    aKey = key;
    aAlike = alike;
    return x;
  }

  // Whether pixels [aFrom, W) of source row aPixels hold the key colour.
  bool HasKey(const QRgb *aPixels, int aFrom) const {
    const QRgb keyColour = FKey;
    unsigned key = 0;
    for (int x = aFrom; x < W; ++x)
      key |= (aPixels[x] & 0xFFFFFF) == keyColour;
    return key;
  }

  // The kept content of source row y, made when missing in place of the
  // oldest kept one (contents only grow down the picture, so that one is
  // no longer covered).
  TAlong &Along(int y) {
    const int content = FContent[y];
    TAlong *oldest = FKept.data();
    for (TAlong &along : FKept) {
      if (along.Content == content) return along;
      if (along.Content < oldest->Content) oldest = &along;
    }
    TAlong &along = *oldest;
    along.Content = content;
    along.Pixels = reinterpret_cast<const QRgb *>(Line(y));
    const QRgb *pixels = along.Pixels;
    QRgb *colours = along.Colour;
    char *ones = along.One;
    // Read once: the flags written below might alias the members.
    const int *fromAt = FFrom;
    const int *lastAt = FLast;
    const int w2 = W2;
    // In a row with no two neighbouring pixels alike (a photo's noise) the
    // columns of one colour are those over a single pixel; when those are
    // all there are, the row need not be looked at.
    bool key = false;
    bool alike = false;
    int looked = 0;
    if (FSingleMixed > 0) looked = Look(pixels, key, alike);
    int mixed = FSingleMixed;
    if (!alike) {
      std::memcpy(ones, FSingleOne, size_t(w2));
      for (int x = 0; x < w2; ++x)
        colours[x] = pixels[fromAt[x]] & 0xFFFFFF;
    } else {
      const bool oneColour = FOneColour;
      mixed = 0;
      for (int x = 0; x < w2; ++x) {
        const int from = fromAt[x];
        const int last = lastAt[x];
        const QRgb colour = pixels[from];
        bool one = oneColour && pixels[last] == colour;
        for (int i = from + 1; i < last && one; ++i)
          one = pixels[i] == colour;
        colours[x] = colour & 0xFFFFFF;
        ones[x] = one;
        mixed += !one;
      }
    }
    along.Whole = mixed == w2;
    if (mixed == 0)
      std::memset(along.Done, 0, size_t(w2)); // W2 > 0
    else
      FSteps.SumRow(along, FXCovers, w2, FKey, key || HasKey(pixels, looked));
    return along;
  }

  // Makes the sums along x of destination column x in a kept content:
  // those of a column of one colour are made only when asked for, from
  // its colour.
  void Sum(TAlong &aAlong, int x) const {
    if (aAlong.Done[x]) return;
    const QRgb colour = aAlong.Colour[x];
    SumAlong<true>([colour](int) { return colour; }, FXCovers.begin(x), FXCovers.end(x), FKey,
                   aAlong.Sums[x], aAlong.Seen[x]);
    aAlong.Done[x] = 1;
  }

  // A destination row whose source rows are all of one content: the
  // one-colour columns come from a template made once for the content,
  // the others are summed.
  void OneContentRow(const TCover *aFirst, const TCover *aEnd, uchar *aLine) {
    TAlong &along = Along(aFirst->Index);
    if (FTemplateContent != along.Content) {
      FMixedCount = 0;
      uchar *pixel = FTemplate;
      for (int x = 0; x < W2; ++x, pixel += 3) {
        if (along.One[x])
          PutColour(pixel, along.Colour[x]);
        else
          FMixed[FMixedCount++] = x;
      }
      FTemplateContent = along.Content;
    }
    std::memcpy(aLine, FTemplate, size_t(W2) * 3);
    const size_t n = size_t(aEnd - aFirst);
    TAlong **rows = FRows.data();
    std::fill_n(rows, n, &along);
    FSteps.PutDown({rows, aFirst, n, FArea, FKey}, FMixed, FMixedCount, aLine);
  }

  // A destination row over source rows of more than one content: a pixel
  // over one colour in every covered row takes it, the others are summed.
  void MixedRow(const TCover *aFirst, const TCover *aEnd, uchar *aLine) {
    TAlong **rows = FRows.data();
    const size_t n = size_t(aEnd - aFirst);
    bool whole = true;
    for (size_t i = 0; i < n; ++i) {
      rows[i] = &Along(aFirst[i].Index);
      whole = whole && rows[i]->Whole;
    }
    const TDown down{rows, aFirst, n, FArea, FKey};
    if (whole) return FSteps.PutDown(down, FEvery, size_t(W2), aLine);
    // Row by row, in loops over the columns.
    const int w2 = W2;
    char *one = FOneDown;
    const QRgb *colour = rows[0]->Colour;
    std::memcpy(one, rows[0]->One, size_t(w2));
    for (size_t i = 1; i < n; ++i) {
      const char *rowOne = rows[i]->One;
      const QRgb *rowColour = rows[i]->Colour;
      for (int x = 0; x < w2; ++x)
        one[x] &= rowOne[x] & (rowColour[x] == colour[x]);
    }
    int *columns = FColumns;
    size_t count = 0;
    for (int x = 0; x < w2; ++x) {
      if (one[x])
        PutColour(aLine + size_t(x) * 3, colour[x]);
      else
        columns[count++] = x;
    }
    for (size_t i = 0; i < n; ++i)
      for (size_t m = 0; m < count; ++m)
        Sum(*rows[i], columns[m]);
    FSteps.PutDown(down, columns, count, aLine);
  }

  const int W, H, W2, H2;
  const double FArea;
  const QRgb FKey;
  const TCovers FXCovers;
  const TCovers FYCovers;
  const bool FOneColour;
  const TResampleSteps FSteps;
  // The arrays below are cut from these.
  std::unique_ptr<int[]> FInts;
  std::unique_ptr<TLevels[]> FLevels;
  std::unique_ptr<char[]> FChars;
  // Per source row covered: the first row of its run of equal rows.
  int *FContent = nullptr;
  // Per destination column: its first and last covered source pixel, and
  // whether it is of one colour for covering a single pixel (how many are
  // not).
  int *FFrom = nullptr;
  int *FLast = nullptr;
  char *FSingleOne = nullptr;
  int FSingleMixed = 0;
  // Every destination column, in order.
  int *FEvery = nullptr;
  // The kept contents, and the covered ones of a destination row.
  std::vector<TAlong> FKept;
  std::vector<TAlong *> FRows;
  // The destination row of one content: the one-colour columns filled,
  // and the other columns.
  int FTemplateContent = -1;
  uchar *FTemplate = nullptr;
  size_t FMixedCount = 0;
  int *FMixed = nullptr;
  // The columns of a mixed destination row of one colour in every covered
  // row, and those to sum.
  char *FOneDown = nullptr;
  int *FColumns = nullptr;
  // The source rows given (Lines).
  const uchar *FBits = nullptr;
  qsizetype FStride = 0;
  int FTop = 0;
};

// Whether every pixel of a 32-bit image has alpha 255.
bool AllOpaque(const QImage &aImage) {
  const int w = aImage.width(), h = aImage.height();
  for (int y = 0; y < h; ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(aImage.constScanLine(y));
    QRgb all = 0xFF000000;
    for (int x = 0; x < w; ++x)
      all &= row[x];
    if (qAlpha(all) != 255) return false;
  }
  return true;
}

// Whether the destination pixels under aRect are all opaque, so that the
// AND and OR raster operations give the transparent result: on a
// destination with transparent pixels they would leave the key pixels
// opaque black.
bool OpaqueUnder(TCanvas &aCanvas, const TRect &aRect) {
  QPaintDevice *device = aCanvas.Device();
  if (device == nullptr || device->devType() != QInternal::Image) return false;
  const auto *image = static_cast<const QImage *>(device);
  if (!image->hasAlphaChannel()) return true;
  if (image->format() != QImage::Format_ARGB32_Premultiplied &&
      image->format() != QImage::Format_ARGB32)
    return false;
  const QRect area = aCanvas.Painter()
                         .combinedTransform()
                         .mapRect(QRectF(ToQRect(aRect).normalized()))
                         .toAlignedRect() &
                     image->rect();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(image->constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x)
      if (qAlpha(row[x]) != 255) return false;
  }
  return true;
}

// The run [aFrom, aTo) of the indices i in [0, aCount) for which the point
// (aX + i * aDx, aY + i * aDy) lies inside (aInside(i), which must be the
// exact test of a point in [0, aW) x [0, aH)), found from an estimate of
// its ends and checked by aInside; false, with nothing set, when no point
// of the estimated run is inside (the run may then still be there, too
// short to be found so).
template <class F>
bool RunInside(double aX, double aY, double aDx, double aDy, int aW, int aH, int aCount,
               const F &aInside, int &aFrom, int &aTo) {
  double lo = 0, hi = aCount;
  const auto clip = [&](double aStart, double aStep, int aSize) {
    if (aStep == 0) {
      if (!(aStart >= 0 && aStart < aSize)) hi = lo;
      return;
    }
    const double a = -aStart / aStep, b = (aSize - aStart) / aStep;
    lo = std::max(lo, std::min(a, b));
    hi = std::min(hi, std::max(a, b));
  };
  clip(aX, aDx, aW);
  clip(aY, aDy, aH);
  if (!(hi - lo >= 1)) return false;
  const int mid = std::clamp(int((lo + hi) / 2), 0, aCount - 1);
  if (!aInside(mid)) return false;
  int from = std::clamp(int(std::ceil(lo)), 0, mid);
  if (aInside(from)) {
    while (from > 0 && aInside(from - 1))
      --from;
  } else {
    while (!aInside(from))
      ++from;
  }
  int last = std::clamp(int(std::floor(hi)), mid, aCount - 1);
  if (aInside(last)) {
    while (last + 1 < aCount && aInside(last + 1))
      ++last;
  } else {
    while (!aInside(last))
      --last;
  }
  aFrom = from;
  aTo = last + 1;
  return true;
}

// A picture turned by an angle, a row at a time: inverse nearest-neighbour
// mapping about the centres, the uncovered pixels the key colour.
class TTurn {
public:
  // A turned pixel costs about this share of a pixel read by a reduction.
  static constexpr int kCostShare = 5;

  // The turned bounds of a aW x aH picture.
  static QSize Bounds(int aW, int aH, double aAngle) {
    const double s = std::sin(aAngle);
    const double c = std::cos(aAngle);
    return {RoundReal(std::fabs(aH * s) + std::fabs(aW * c)),
            RoundReal(std::fabs(aH * c) + std::fabs(aW * s))};
  }

  // aSource is a 32-bit image; aKey the key colour's RGB.
  TTurn(const QImage &aSource, double aAngle, QRgb aKey)
      : FSource(aSource), FKey(0xFF000000 | aKey), s(std::sin(aAngle)), c(std::cos(aAngle)),
        W(aSource.width()), H(aSource.height()), W2(Bounds(W, H, aAngle).width()),
        H2(Bounds(W, H, aAngle).height()),
        // Destination pixel (i, j) takes the source pixel under it before
        // the turn.
        x0(W / 2.0 - (W2 / 2.0 - 0.5) * c - (H2 / 2.0 - 0.5) * s),
        y0(H / 2.0 + (W2 / 2.0 - 0.5) * s - (H2 / 2.0 - 0.5) * c),
        // The source's pixels, stride pixels a row (a 32-bit image's rows
        // are whole pixels apart).
        FPixels(reinterpret_cast<const QRgb *>(FSource.constBits())),
        FStride(int(FSource.bytesPerLine() / 4)) {}

  int Width() const { return W2; }
  int Height() const { return H2; }

  // Row j into aDst (Width() pixels); aPlaces holds room for a row of
  // places.
  void Row(int j, QRgb *aDst, int *aPlaces) const {
    const double xj = x0 + j * s;
    const double yj = y0 + j * c;
    const auto inside = [&](int i) {
      const double x = xj + i * c;
      const double y = yj - i * s;
      return x >= 0 && x < W && y >= 0 && y < H;
    };
    // x and y are monotonic in i, however they round, so the pixels inside
    // the source are one run of the row. Its ends are found from where the
    // arithmetic puts them, tested exactly as every pixel would be.
    int from = 0, to = W2; // the run, [from, to)
    if (!RunInside(xj, yj, c, -s, W, H, W2, inside, from, to)) {
      for (int i = 0; i < W2; ++i)
        aDst[i] =
            inside(i) ? FPixels[size_t(yj - i * s) * size_t(FStride) + size_t(xj + i * c)] : FKey;
      return;
    }
    std::fill(aDst, aDst + from, FKey);
    // The places first, in a loop of plain arithmetic the compiler runs
    // on several pixels at once, then the pixels.
    for (int i = from; i < to; ++i) {
      const double x = xj + i * c;
      const double y = yj - i * s;
      // Truncation is Floor here: 0 <= x < W, 0 <= y < H.
      aPlaces[i] = int(y) * FStride + int(x);
    }
    for (int i = from; i < to; ++i)
      aDst[i] = FPixels[aPlaces[i]];
    std::fill(aDst + to, aDst + W2, FKey);
  }

private:
  const QImage FSource;
  const QRgb FKey;
  const double s, c;
  const int W, H, W2, H2;
  const double x0, y0;
  const QRgb *const FPixels;
  const int FStride;
};

// The rows of a reduction being made.
struct TReducedRows {
  uchar *Bits;
  qsizetype Stride;

  uchar *Line(int y) const { return Bits + y * Stride; }
};

// aDest, kept at its size, becomes a 24-bit image of rows made in bands
// (InBands, the work aPixels) by the workers aMakeWorker(TReducedRows)
// makes. Every pixel is written: the result is made apart and taken whole,
// rather than converting the pixels it replaces.
template <class F> void MakeReduced(TBitmap &aDest, int64_t aPixels, const F &aMakeWorker) {
  QImage result(aDest.Width(), aDest.Height(), QImage::Format_RGB888);
  if (result.isNull()) return;
  const TReducedRows rows{result.bits(), result.bytesPerLine()};
  InBands(aDest.Height(), aPixels, [&] { return aMakeWorker(rows); });
  aDest.SetImage(QImage());
  aDest.SetPixelFormat(pf24bit);
  aDest.SetImage(result);
}

} // namespace

void DrawGraphicEx(TCanvas &aCanvas, const TRect &aRect, const TGraphic &aGraphic, double aAngle,
                   bool aMirror, bool aUpsideDown) {
  if (aGraphic.Empty() || aRect.Width() == 0 || aRect.Height() == 0) return;
  int64_t w = std::abs(int64_t(aGraphic.Width()));
  int64_t h = std::abs(int64_t(aGraphic.Height()));
  if (w == 0 || h == 0) return;
  if (w * h > kMaxTransparentPixels) {
    const double f = std::sqrt(double(kMaxTransparentPixels) / (double(w) * double(h)));
    w = std::max<int64_t>(1, Round(w * f));
    h = std::max<int64_t>(1, Round(h * f));
    // A thread-thin picture rounds its thin side up to one pixel; the long
    // side then gives way so that the limit holds.
    if (w * h > kMaxTransparentPixels) {
      if (w > h)
        w = kMaxTransparentPixels / h;
      else
        h = kMaxTransparentPixels / w;
    }
  }

  if (!IsNoTurn(aAngle) && std::isfinite(aAngle)) {
    // The turn grows the work bitmap to its turned bounds, about twice the
    // pixels for ordinary pictures but without bound for a thin one at a
    // steep angle; such a picture is reduced further so that the turned
    // bounds stay within four times the limit.
    const double s = std::fabs(std::sin(aAngle));
    const double c = std::fabs(std::cos(aAngle));
    const double turned = (h * s + w * c) * (h * c + w * s);
    constexpr double kMaxTurned = 4.0 * kMaxTransparentPixels;
    if (turned > kMaxTurned) {
      const double f = std::sqrt(kMaxTurned / turned);
      w = std::max<int64_t>(1, Round(w * f));
      h = std::max<int64_t>(1, Round(h * f));
    }
  }

  // The 16-bit work bitmap: colours are quantised to 5-6-5, the key colour
  // stays exact.
  TBitmap work;
  work.SetPixelFormat(pf16bit);
  work.SetTransparent(true);
  work.SetTransparentColor(kKeyColor);
  FillWithKey(work, int(w), int(h)).StretchDraw(Rect(0, 0, int(w), int(h)), aGraphic);

  if (aMirror) MirrorBitmap(work);
  if (aUpsideDown) {
    const TBitmap copy = work;
    FlipBitmap(copy, work);
  }
  if (!IsNoTurn(aAngle)) RotateScaleBitmap(work, work, aAngle, 1.0);
  if (work.Empty()) return;

  if (!OpaqueUnder(aCanvas, aRect)) {
    // A recording (replayed later onto whatever), a printer or a
    // destination with transparent pixels: the raster operations would not
    // hold there. Leaving the key pixels out through alpha gives the same
    // pixels as the mask and the two operations below on an opaque image.
    aCanvas.StretchDraw(aRect, work);
    return;
  }

  // The mask: key colour white, everything else black.
  const QImage pixels = work.Image().convertToFormat(QImage::Format_RGB32);
  const QRgb key = RgbOf(kKeyColor);
  QImage maskImage(pixels.size(), QImage::Format_RGB32);
  for (int y = 0; y < pixels.height(); ++y) {
    const auto *src = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
    auto *dst = reinterpret_cast<QRgb *>(maskImage.scanLine(y));
    for (int x = 0; x < pixels.width(); ++x)
      dst[x] = (src[x] & 0xFFFFFF) == key ? 0xFFFFFFFF : 0xFF000000;
  }
  TBitmap mask;
  mask.SetPixelFormat(pf1bit);
  mask.SetImage(maskImage);
  // AND keeps the destination under the key pixels and blackens the rest.
  StretchBitmapDIB(aCanvas, aRect, mask, ropSrcAnd);

  // The inverted mask blackens the key pixels of the work bitmap, so that
  // OR leaves the destination alone there and sets the picture elsewhere.
  maskImage.invertPixels();
  mask.SetImage(maskImage);
  for (int y = 0; y < work.Height(); ++y) {
    auto *row = reinterpret_cast<uint16_t *>(work.ScanLine(y));
    const auto *m = reinterpret_cast<const QRgb *>(std::as_const(mask).ScanLine(y));
    for (int x = 0; x < work.Width(); ++x)
      if ((m[x] & 0xFFFFFF) == 0) row[x] = 0;
  }
  StretchBitmapDIB(aCanvas, aRect, work, ropSrcPaint);
}

void RotateScaleBitmap(TBitmap &aDest, const TGraphic &aSrc, double aAngle, double aScale) {
  // Everything needed from aSrc is taken before aDest changes: they may be
  // the same bitmap.
  const bool transparent = aSrc.Transparent();
  TBitmap work;
  work.SetPixelFormat(pf32bit);
  // The uncovered corners of a turn take the key colour.
  work.SetTransparentColor(kKeyColor);
  int w = 0;
  int h = 0;
  bool sized =
      !aSrc.Empty() && PixelSize(std::abs(int64_t(aSrc.Width())) * (long double)aScale,
                                 std::abs(int64_t(aSrc.Height())) * (long double)aScale, w, h);
  if (sized && !IsNoTurn(aAngle)) {
    const double s = std::fabs(std::sin(aAngle));
    const double c = std::fabs(std::cos(aAngle));
    sized = (h * s + w * c) * (h * c + w * s) <= double(kMaxPicturePixels);
  }
  if (!sized) {
    aDest.SetSize(0, 0);
    aDest.SetTransparent(transparent);
    return;
  }
  TCanvas &canvas = FillWithKey(work, w, h);
  if (const auto *metafile = dynamic_cast<const TMetafile *>(&aSrc)) {
    std::unique_ptr<TGraphic> sizedCopy = metafile->Clone();
    auto &copy = static_cast<TMetafile &>(*sizedCopy);
    copy.SetWidth(w);
    copy.SetHeight(h);
    canvas.Draw(0, 0, copy);
  } else {
    canvas.StretchDraw(Rect(0, 0, w, h), aSrc);
  }

  if (!IsNoTurn(aAngle)) RotateBitmap(work, aAngle);

  TBitmap reduced;
  TBitmap *result = &work;
  if (aScale != 1.0) {
    int rw = 0;
    int rh = 0;
    if (!PixelSize(work.Width() / (long double)aScale, work.Height() / (long double)aScale, rw,
                   rh)) {
      aDest.SetSize(0, 0);
      aDest.SetTransparent(transparent);
      return;
    }
    reduced.SetSize(rw, rh);
    ResampleBitmap(reduced, work, kKeyColor);
    result = &reduced;
  }

  result->SetTransparent(transparent);
  if (transparent) result->SetPixel(0, result->Height() - 1, kKeyColor);
  // The result covers the whole destination, so filling it with the key
  // colour first and drawing the result at (0, 0) is a copy of its pixels.
  aDest.SetSize(0, 0);
  aDest.SetImage(result->Image());
  aDest.SetTransparent(transparent);
}

// The turned bounds of a picture turned by aAngle (RotateBitmap): the
// picture's own size when it is not turned at all.
QSize RotatedSize(const TBitmap &aBitmap, double aAngle) {
  if (aBitmap.Empty() || !std::isfinite(aAngle)) return {aBitmap.Width(), aBitmap.Height()};
  return TTurn::Bounds(aBitmap.Width(), aBitmap.Height(), aAngle);
}

void RotateBitmap(TBitmap &aBitmap, double aAngle) {
  if (aBitmap.Empty() || !std::isfinite(aAngle)) return;
  const TTurn turn(aBitmap.Image().convertToFormat(kFormat32), aAngle,
                   RgbOf(aBitmap.TransparentColor()));
  const int W2 = turn.Width(), H2 = turn.Height();
  if (W2 < 1 || H2 < 1) {
    aBitmap.SetSize(0, 0);
    return;
  }
  // Every pixel is written, so the image starts unfilled; beyond the
  // picture limit (or without the memory) sizing a bitmap raises.
  QImage turned;
  if (int64_t(W2) * H2 <= kMaxPicturePixels) turned = QImage(W2, H2, kFormat32);
  if (turned.isNull()) {
    TBitmap().SetSize(W2, H2);
    aBitmap.SetSize(0, 0);
    return;
  }
  uchar *const bits = turned.bits();
  const qsizetype bytesPerLine = turned.bytesPerLine();
  InBands(H2, int64_t(W2) * H2 / TTurn::kCostShare, [&] {
    return [&, places = std::vector<int>(size_t(W2))](int aFrom, int aTo) mutable {
      for (int j = aFrom; j < aTo; ++j)
        turn.Row(j, reinterpret_cast<QRgb *>(bits + j * bytesPerLine), places.data());
    };
  });
  aBitmap.SetImage(turned);
}

void ResampleBitmap(TBitmap &aDest, const TBitmap &aSrc, TColor aKey) {
  if (aSrc.Empty()) return;
  // Read before aDest changes (they may be the same bitmap).
  ResampleBitmap(aDest, aSrc.Image(), aKey);
}

void ResampleBitmap(TBitmap &aDest, const QImage &aSrc, TColor aKey) {
  if (aSrc.isNull() || aDest.Empty()) return;
  // A premultiplied image without a see-through pixel holds the very bits
  // of its RGB32 form.
  const QImage source = aSrc.format() == kFormat32 && AllOpaque(aSrc)
                            ? aSrc
                            : aSrc.convertToFormat(QImage::Format_RGB32);
  const int w = aDest.Width(), h = aDest.Height();
  const QRgb key = RgbOf(aKey);
  MakeReduced(aDest, int64_t(source.width()) * source.height(), [&](TReducedRows aRows) {
    auto resampler = std::make_unique<TResampler>(source.width(), source.height(), w, h, key);
    resampler->Lines(source.constBits(), source.bytesPerLine(), 0);
    return [resampler = std::move(resampler), aRows](int aFrom, int aTo) {
      resampler->Take(aFrom, aTo);
      for (int y = aFrom; y < aTo; ++y)
        resampler->Row(y, aRows.Line(y));
    };
  });
}

void ReduceTurned(TBitmap &aDest, TBitmap &aWork, double aAngle, double aScale, TColor aKey) {
  const bool turned = !IsNoTurn(aAngle);
  if (aScale > 1) {
    const QSize bounds = turned ? RotatedSize(aWork, aAngle) : QSize(aWork.Width(), aWork.Height());
    aDest.SetSize(std::max(1, Round(bounds.width() / aScale)),
                  std::max(1, Round(bounds.height() / aScale)));
    if (turned)
      RotateResampleBitmap(aDest, aWork, aAngle, aKey);
    else
      ResampleBitmap(aDest, aWork, aKey);
  } else {
    if (turned) RotateBitmap(aWork, aAngle);
    aDest = aWork;
  }
}

void RotateResampleBitmap(TBitmap &aDest, const TBitmap &aSrc, double aAngle, TColor aKey) {
  const auto inTwoSteps = [&] {
    TBitmap turned = aSrc;
    RotateBitmap(turned, aAngle);
    ResampleBitmap(aDest, turned, aKey);
  };
  if (aDest.Empty() || aSrc.Empty() || !std::isfinite(aAngle)) return inTwoSteps();
  const QImage source = aSrc.Image().convertToFormat(kFormat32);
  const TTurn turn(source, aAngle, RgbOf(aSrc.TransparentColor()));
  const int W2 = turn.Width(), H2 = turn.Height();
  // The reduction reads a turned picture with a see-through pixel through
  // a conversion, and one beyond the picture limit raises: both are left
  // to the two steps.
  if (W2 < 1 || H2 < 1 || int64_t(W2) * H2 > kMaxPicturePixels || !AllOpaque(source))
    return inTwoSteps();
  const int w = aDest.Width(), h = aDest.Height();
  const QRgb key = RgbOf(aKey);
  // Every band turns only the rows it reduces, into rows of its own
  // thread, and reduces them there.
  MakeReduced(
      aDest, int64_t(W2) * H2 + int64_t(W2) * H2 / TTurn::kCostShare, [&](TReducedRows aRows) {
        return [&turn, resampler = std::make_unique<TResampler>(W2, H2, w, h, key),
                lines = std::vector<QRgb>(), places = std::vector<int>(size_t(W2)),
                aRows](int aFrom, int aTo) mutable {
          const auto [top, bottom] = resampler->SourceRows(aFrom, aTo);
          const size_t width = size_t(turn.Width());
          lines.resize(size_t(bottom - top + 1) * width);
          QRgb *rows = lines.data();
          for (int j = top; j <= bottom; ++j)
            turn.Row(j, rows + size_t(j - top) * width, places.data());
          resampler->Lines(reinterpret_cast<const uchar *>(rows), qsizetype(width) * 4, top);
          resampler->Take(aFrom, aTo);
          for (int y = aFrom; y < aTo; ++y)
            resampler->Row(y, aRows.Line(y));
        };
      });
}

void MirrorBitmap(TBitmap &aBitmap) {
  if (aBitmap.Empty()) return;
  aBitmap.SetImage(aBitmap.Image().mirrored(true, false));
}

void FlipBitmap(const TBitmap &aSrc, TBitmap &aDest) {
  // Made before aDest changes (they may be the same bitmap).
  const QImage flipped = aSrc.Image().mirrored(false, true);
  if (&aDest != &aSrc) aDest = aSrc;
  aDest.SetImage(flipped);
}

void StretchBitmapDIB(TCanvas &aCanvas, const TRect &aRect, const TBitmap &aBitmap,
                      TRasterOp aRop) {
  if (aBitmap.Empty() || aRect.Width() == 0 || aRect.Height() == 0) return;
  const QImage image = aBitmap.Image().convertToFormat(QImage::Format_RGB32);
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  if (aRop == ropSrcAnd) mode = QPainter::RasterOp_SourceAndDestination;
  if (aRop == ropSrcPaint) mode = QPainter::RasterOp_SourceOrDestination;
  QPainter &p = aCanvas.Painter();
  p.save();
  p.setCompositionMode(mode);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.translate(aRect.Left, aRect.Top);
  p.scale(double(aRect.Width()) / image.width(), double(aRect.Height()) / image.height());
  p.drawImage(QPoint(0, 0), image);
  p.restore();
}

} // namespace lumora
