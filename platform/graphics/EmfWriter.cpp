#include "platform/graphics/EmfWriter.h"

#include <QImage>
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "platform/system/Exception.h"

// libEMF declares the platform's drawing calls in the global namespace with
// the platform's type names; kept to this file.
#include <libEMF/emf.h>

namespace lumora {

namespace {

// The header's fields this reader uses (offsets into the EMR_HEADER record).
constexpr qsizetype kHeaderType = 0;
constexpr qsizetype kHeaderSize = 4;
constexpr qsizetype kSignature = 40;
constexpr qsizetype kByteCount = 48;
constexpr qsizetype kRecordCount = 52;
constexpr qsizetype kDescriptionCount = 60;
constexpr qsizetype kDescriptionOffset = 64;
constexpr qsizetype kEofSize = 20;
constexpr uint32_t kEmrEof = 14;
constexpr uint32_t kEmrStretchDiBits = 81;
constexpr qsizetype kHeaderMin = 88;
constexpr uint32_t kEmrHeader = 1;
constexpr uint32_t kEmfSignature = 0x464D4520; // " EMF"

uint32_t ReadU32(const QByteArray &aBytes, qsizetype aAt) {
  const auto *p = reinterpret_cast<const uint8_t *>(aBytes.constData()) + aAt;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutU32(QByteArray &aBytes, qsizetype aAt, uint32_t aValue) {
  for (int i = 0; i < 4; ++i)
    aBytes[aAt + i] = char((aValue >> (8 * i)) & 0xff);
}

// An EMR_STRETCHDIBITS record drawing aImage at (0, 0) in its own size: a
// bottom-up 24-bit bitmap, rows padded to four bytes.
QByteArray StretchDibRecord(const QImage &aImage) {
  const QImage rgb = aImage.convertToFormat(QImage::Format_RGB888);
  const int w = rgb.width(), h = rgb.height();
  const int stride = (w * 3 + 3) & ~3;
  constexpr int kHead = 80;
  constexpr int kInfo = 40;
  const qsizetype bitsBytes = qsizetype(stride) * h;
  QByteArray record(kHead + kInfo + bitsBytes, '\0');
  const uint32_t head[] = {kEmrStretchDiBits,
                           uint32_t(record.size()),
                           0, // bounds: left, top, right, bottom
                           0,
                           uint32_t(w - 1),
                           uint32_t(h - 1),
                           0, // destination x, y
                           0,
                           0, // source x, y, width, height
                           0,
                           uint32_t(w),
                           uint32_t(h),
                           kHead, // the bitmap header's offset and size
                           kInfo,
                           kHead + kInfo, // the bits' offset and size
                           uint32_t(bitsBytes),
                           0,           // DIB_RGB_COLORS
                           0x00CC0020u, // SRCCOPY
                           uint32_t(w), // destination width, height
                           uint32_t(h)};
  for (size_t i = 0; i < std::size(head); ++i)
    PutU32(record, qsizetype(i) * 4, head[i]);
  PutU32(record, kHead, kInfo);
  PutU32(record, kHead + 4, uint32_t(w));
  PutU32(record, kHead + 8, uint32_t(h));
  PutU32(record, kHead + 12, 1 | (24 << 16)); // one plane, 24 bits
  PutU32(record, kHead + 20, uint32_t(bitsBytes));
  for (int y = 0; y < h; ++y) {
    const uchar *line = rgb.constScanLine(h - 1 - y);
    char *out = record.data() + kHead + kInfo + qsizetype(y) * stride;
    for (int x = 0; x < w; ++x) {
      out[x * 3] = char(line[x * 3 + 2]);
      out[x * 3 + 1] = char(line[x * 3 + 1]);
      out[x * 3 + 2] = char(line[x * 3]);
    }
  }
  return record;
}

// The two texts as the header stores them: creator NUL description NUL NUL.
std::vector<WCHAR> DescriptionText(const QString &aCreator, const QString &aDescription) {
  std::vector<WCHAR> text;
  for (const QString *part : {&aCreator, &aDescription}) {
    for (const QChar c : *part)
      if (c.unicode() != 0) text.push_back(WCHAR(c.unicode()));
    text.push_back(0);
  }
  text.push_back(0);
  return text;
}

struct TFileCloser {
  void operator()(FILE *f) const {
    if (f) std::fclose(f);
  }
};

} // namespace

QByteArray EmfFromImage(const QImage &aImage, const QString &aCreator,
                        const QString &aDescription) {
  const int w = aImage.width(), h = aImage.height();
  if (w < 1 || h < 1) throw Exception(QStringLiteral("Can't Create Image(emf)"));
  std::unique_ptr<FILE, TFileCloser> file(std::tmpfile());
  if (!file) throw Exception(QStringLiteral("Can't Create Image(emf)"));

  // The frame in hundredths of a millimetre, at 96 pixels per inch.
  const RECT frame{0, 0, LONG(std::lround(w * 2540.0 / 96.0)),
                   LONG(std::lround(h * 2540.0 / 96.0))};
  const std::vector<WCHAR> text = DescriptionText(aCreator, aDescription);
  HDC dc = CreateEnhMetaFileWithFILEW(0, file.get(), &frame, text.data());
  if (!dc) throw Exception(QStringLiteral("Can't Create Image(emf)"));
  // One logical unit is one pixel at 96 per inch of the reference device.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, GetDeviceCaps(dc, HORZSIZE) * 960, GetDeviceCaps(dc, VERTSIZE) * 960, nullptr);
  SetViewportExtEx(dc, GetDeviceCaps(dc, HORZRES) * 254, GetDeviceCaps(dc, VERTRES) * 254, nullptr);

  HENHMETAFILE meta = CloseEnhMetaFileWithFILE(dc);
  if (!meta) throw Exception(QStringLiteral("Can't Create Image(emf)"));
  DeleteEnhMetaFile(meta);

  if (std::fflush(file.get()) != 0 || std::fseek(file.get(), 0, SEEK_END) != 0)
    throw Exception(QStringLiteral("Can't Create Image(emf)"));
  const long size = std::ftell(file.get());
  if (size <= 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
    throw Exception(QStringLiteral("Can't Create Image(emf)"));
  QByteArray bytes(qsizetype(size), Qt::Uninitialized);
  if (std::fread(bytes.data(), 1, size_t(size), file.get()) != size_t(size))
    throw Exception(QStringLiteral("Can't Create Image(emf)"));
  // libEMF records no bitmaps: the picture's record goes in before the end
  // record, and the header counts it.
  if (bytes.size() < kHeaderMin + kEofSize || ReadU32(bytes, bytes.size() - kEofSize) != kEmrEof)
    throw Exception(QStringLiteral("Can't Create Image(emf)"));
  bytes.insert(bytes.size() - kEofSize, StretchDibRecord(aImage));
  PutU32(bytes, kRecordCount, ReadU32(bytes, kRecordCount) + 1);
  PutU32(bytes, kByteCount, uint32_t(bytes.size()));
  return bytes;
}

QByteArray EmfFromRecording(const TMetafile &aDrawing, QSize aSize, const QString &aCreator,
                            const QString &aDescription) {
  if (aSize.width() < 1 || aSize.height() < 1)
    throw Exception(QStringLiteral("Can't Create Image(emf)"));
  QImage image(aSize, QImage::Format_ARGB32_Premultiplied);
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  image.fill(Qt::white);
  {
    TCanvas canvas(&image);
    aDrawing.Play(canvas, TPoint{0, 0});
  }
  return EmfFromImage(image, aCreator, aDescription);
}

bool ReadEmfDescription(const QByteArray &aBytes, QString &aCreator, QString &aDescription) {
  aCreator.clear();
  aDescription.clear();
  if (aBytes.size() < kHeaderMin) return false;
  if (ReadU32(aBytes, kHeaderType) != kEmrHeader || ReadU32(aBytes, kSignature) != kEmfSignature)
    return false;
  const uint32_t headerSize = ReadU32(aBytes, kHeaderSize);
  const uint32_t count = ReadU32(aBytes, kDescriptionCount);
  const uint32_t offset = ReadU32(aBytes, kDescriptionOffset);
  if (count == 0 || offset == 0) return false;
  // The texts lie inside the header record and inside the bytes.
  const uint64_t end = uint64_t(offset) + uint64_t(count) * 2;
  if (offset < kHeaderMin || end > headerSize || end > uint64_t(aBytes.size())) return false;
  QString all(qsizetype(count), QChar(0));
  const auto *p = reinterpret_cast<const uint8_t *>(aBytes.constData()) + offset;
  for (uint32_t i = 0; i < count; ++i)
    all[qsizetype(i)] = QChar(char16_t(p[i * 2] | p[i * 2 + 1] << 8));
  const qsizetype firstEnd = all.indexOf(QChar(0));
  aCreator = firstEnd < 0 ? all : all.left(firstEnd);
  if (firstEnd >= 0) {
    const qsizetype secondEnd = all.indexOf(QChar(0), firstEnd + 1);
    aDescription = all.mid(firstEnd + 1, secondEnd < 0 ? -1 : secondEnd - firstEnd - 1);
  }
  return true;
}

} // namespace lumora
