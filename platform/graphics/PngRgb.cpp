#include "platform/graphics/PngRgb.h"

#include <QtEndian>
#include <cstdint>
#include <cstring>
#include <libdeflate.h>
#include <memory>
#include <vector>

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

uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p;
  const int pb = p > b ? p - b : b - p;
  const int pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return uint8_t(a);
  return uint8_t(pb <= pc ? b : c);
}

// Undoes row filter aFilter over aRow (aBytes, 3 to a pixel) in place,
// against aPrior, the row above as unfiltered (zeros for the first row).
// The pixel to the left is carried in registers, each level on its own:
// read back from the row, every byte would wait for the one written three
// before it.
bool Unfilter(uint8_t aFilter, uint8_t *aRow, const uint8_t *aPrior, size_t aBytes) {
  uint8_t r = 0, g = 0, b = 0;    // the pixel to the left, unfiltered
  uint8_t ur = 0, ug = 0, ub = 0; // the one above that
  switch (aFilter) {
  case 0:
    return true;
  case 1:
    for (size_t i = 0; i < aBytes; i += 3) {
      aRow[i] = r = uint8_t(aRow[i] + r);
      aRow[i + 1] = g = uint8_t(aRow[i + 1] + g);
      aRow[i + 2] = b = uint8_t(aRow[i + 2] + b);
    }
    return true;
  case 2:
    for (size_t i = 0; i < aBytes; ++i)
      aRow[i] = uint8_t(aRow[i] + aPrior[i]);
    return true;
  case 3:
    for (size_t i = 0; i < aBytes; i += 3) {
      aRow[i] = r = uint8_t(aRow[i] + ((r + aPrior[i]) >> 1));
      aRow[i + 1] = g = uint8_t(aRow[i + 1] + ((g + aPrior[i + 1]) >> 1));
      aRow[i + 2] = b = uint8_t(aRow[i + 2] + ((b + aPrior[i + 2]) >> 1));
    }
    return true;
  case 4:
    for (size_t i = 0; i < aBytes; i += 3) {
      const uint8_t upR = aPrior[i], upG = aPrior[i + 1], upB = aPrior[i + 2];
      aRow[i] = r = uint8_t(aRow[i] + Paeth(r, upR, ur));
      aRow[i + 1] = g = uint8_t(aRow[i + 1] + Paeth(g, upG, ug));
      aRow[i + 2] = b = uint8_t(aRow[i + 2] + Paeth(b, upB, ub));
      ur = upR;
      ug = upG;
      ub = upB;
    }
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
  // before the rows it would overwrite are read.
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
  std::vector<uint8_t> row(rowBytes), prior(rowBytes, 0);
  for (uint32_t y = 0; y < stream.Height; ++y) {
    const uint8_t *from = rows + size_t(y) * (rowBytes + 1);
    std::memcpy(row.data(), from + 1, rowBytes);
    if (!Unfilter(from[0], row.data(), prior.data(), rowBytes)) return false;
    auto *out = reinterpret_cast<QRgb *>(aInto.scanLine(int(y)));
    const uint8_t *rgb = row.data();
    for (uint32_t x = 0; x < stream.Width; ++x, rgb += 3)
      out[x] = qRgb(rgb[0], rgb[1], rgb[2]);
    row.swap(prior);
  }
  return true;
}

} // namespace lumora
