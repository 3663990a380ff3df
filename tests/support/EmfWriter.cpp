/*
 * Builds an EMF in two stages: the add methods only queue shapes and pictures, and Bytes turns the
 * queues into a file. Bytes plays the shapes through a libEMF device context into a temporary
 * file, in the order they were added, and reads that file back. It then splices one hand-built
 * bitmap record per picture in front of the end record and corrects the header's totals.
 * Coordinates are pixels at 96 per inch throughout, which needs the frame and the mapping mode set
 * before any shape is drawn.
 */
#include "support/EmfWriter.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

// libEMF's headers define the Windows GDI names and macros; they come last.
#include <libEMF/emf.h>

namespace lumora {

namespace {

// The frame is stored in hundredths of a millimetre.
LONG FrameUnits(int pixels) {
  // Adding 48, half the divisor, rounds to nearest for sizes that are not negative: 96 pixels give
  // 2540, and 100 give 2646 where plain division would give 2645. The 64-bit product cannot
  // overflow.
  return LONG((int64_t(pixels) * 2540 + 48) / 96);
}

// Overwrites four bytes in place without a bounds check, so at + 4 must lie within bytes.
void PutU32(QByteArray &bytes, qsizetype at, uint32_t value) {
  qToLittleEndian(value, bytes.data() + at);
}

// An EMR_STRETCHDIBITS record drawing the image into r (libEMF does not
// write bitmaps): an 80-byte record head, a BITMAPINFOHEADER and the
// bottom-up BGR rows padded to 4 bytes.
QByteArray StretchDibRecord(const QRect &r, const QImage &image) {
  // A fixed RGB888 layout lets the loop below copy three bytes a pixel whatever format the image
  // came in.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  // Rounds the row up to a multiple of 4: 5 pixels are 15 bytes and take 16. This also keeps the
  // record's size a multiple of 4, as EMF requires.
  const int stride = (rgb.width() * 3 + 3) / 4 * 4;
  constexpr int kHead = 80;
  constexpr int kInfo = 40;
  const int bitsBytes = stride * rgb.height();
  QByteArray record(kHead + kInfo + bitsBytes, '\0');
  // Twenty values of four bytes fill kHead exactly. The bounds take the inclusive right() and
  // bottom(), the destination at the end takes width and height.
  const uint32_t head[] = {81,
                           uint32_t(record.size()),
                           uint32_t(r.left()),
                           uint32_t(r.top()),
                           uint32_t(r.right()),
                           uint32_t(r.bottom()),
                           uint32_t(r.x()),
                           uint32_t(r.y()),
                           0,
                           0,
                           uint32_t(rgb.width()),
                           uint32_t(rgb.height()),
                           kHead,
                           kInfo,
                           kHead + kInfo,
                           uint32_t(bitsBytes),
                           0,           // DIB_RGB_COLORS
                           0x00CC0020u, // SRCCOPY
                           uint32_t(r.width()),
                           uint32_t(r.height())};
  for (size_t i = 0; i < std::size(head); ++i)
    PutU32(record, qsizetype(i) * 4, head[i]);
  // The header fields not written here stay zero from the fill, which among others means no
  // compression.
  PutU32(record, kHead, kInfo);
  PutU32(record, kHead + 4, uint32_t(rgb.width()));
  PutU32(record, kHead + 8, uint32_t(rgb.height()));
  // Two 16-bit fields in one little-endian write: planes in the low half, bits per pixel in the
  // high half.
  PutU32(record, kHead + 12, 1 | (24 << 16)); // one plane, 24 bits
  for (int y = 0; y < rgb.height(); ++y) {
    // A positive height means bottom-up rows, so output row 0 is the image's last line.
    const uchar *line = rgb.constScanLine(rgb.height() - 1 - y);
    char *out = record.data() + kHead + kInfo + y * stride;
    for (int x = 0; x < rgb.width(); ++x) {
      out[x * 3] = char(line[x * 3 + 2]);
      out[x * 3 + 1] = char(line[x * 3 + 1]);
      out[x * 3 + 2] = char(line[x * 3]);
    }
  }
  return record;
}

// Closes the temporary file on every way out of Bytes, the early returns included.
struct FileCloser {
  void operator()(FILE *file) const { std::fclose(file); }
};

} // namespace

EmfWriter::EmfWriter(int width, int height) : width_(width), height_(height) {}

EmfWriter &EmfWriter::FillRect(const QRect &r, TColor color) {
  shapes_.push_back({Kind::Rect, r, {}, {}, color, 0, {}, {}});
  return *this;
}

EmfWriter &EmfWriter::FillEllipse(const QRect &r, TColor color) {
  shapes_.push_back({Kind::Ellipse, r, {}, {}, color, 0, {}, {}});
  return *this;
}

EmfWriter &EmfWriter::FillRoundRect(const QRect &r, int aRadius, TColor color) {
  // libEMF has no rounded rectangle: a polygon with eight steps a corner.
  const double radius = (std::min)({double(aRadius), r.width() / 2.0, r.height() / 2.0});
  // The edges are x + width and y + height because QRect's right() and bottom() lie one less.
  const double left = r.x(), top = r.y(), right = r.x() + r.width(), bottom = r.y() + r.height();
  const struct {
    double cx, cy, from;
  } corners[] = {{right - radius, top + radius, -M_PI / 2},
                 {right - radius, bottom - radius, 0},
                 {left + radius, bottom - radius, M_PI / 2},
                 {left + radius, top + radius, M_PI}};
  std::vector<QPoint> points;
  // The corners run clockwise on screen from the top right, and the polygon's sides between them
  // form the straight edges. For a 100 x 40 rectangle at the origin with radius 30, the radius is
  // cut to 20 and the first corner runs from (80, 0) to (100, 20).
  for (const auto &corner : corners)
    for (int step = 0; step <= 8; ++step) {
      const double a = corner.from + M_PI / 2 * step / 8;
      points.emplace_back(int(std::lround(corner.cx + radius * std::cos(a))),
                          int(std::lround(corner.cy + radius * std::sin(a))));
    }
  return FillPolygon(points, color);
}

EmfWriter &EmfWriter::FillPolygon(const std::vector<QPoint> &points, TColor color) {
  shapes_.push_back({Kind::Polygon, {}, {}, {}, color, 0, {}, points});
  return *this;
}

EmfWriter &EmfWriter::Line(QPoint from, QPoint to, TColor color, int width) {
  shapes_.push_back({Kind::Line, {}, from, to, color, width, {}, {}});
  return *this;
}

EmfWriter &EmfWriter::Text(QPoint at, const QString &text, TColor color) {
  // Copies the units without a terminator; Bytes passes their count along.
  std::vector<uint16_t> units(text.utf16(), text.utf16() + text.size());
  shapes_.push_back({Kind::Text, {}, at, {}, color, 0, std::move(units), {}});
  return *this;
}

EmfWriter &EmfWriter::GlyphIndices(QPoint at, const std::vector<uint16_t> &glyphs, TColor color) {
  shapes_.push_back({Kind::Glyphs, {}, at, {}, color, 0, glyphs, {}});
  return *this;
}

// Leaves both queues as they are, so it can be called again after more has been added.
QByteArray EmfWriter::Bytes() const {
  std::unique_ptr<FILE, FileCloser> file(std::tmpfile());
  if (!file) return {};
  const RECT frame{0, 0, FrameUnits(width_), FrameUnits(height_)};
  HDC dc = CreateEnhMetaFileWithFILEA(0, file.get(), &frame, nullptr);
  if (dc == 0) return {};

  // libEMF's reference device is not 96 dpi: logical units are made pixels
  // at 96 per inch (device units per pixel = res / size(mm) * 25.4 / 96).
  SetMapMode(dc, MM_ANISOTROPIC);
  // Both extents carry a factor of ten, so that 25.4 becomes the whole number 254.
  SetWindowExtEx(dc, GetDeviceCaps(dc, HORZSIZE) * 960, GetDeviceCaps(dc, VERTSIZE) * 960, nullptr);
  SetViewportExtEx(dc, GetDeviceCaps(dc, HORZRES) * 254, GetDeviceCaps(dc, VERTRES) * 254, nullptr);

  const HGDIOBJ noPen = GetStockObject(NULL_PEN);
  const HGDIOBJ noBrush = GetStockObject(NULL_BRUSH);
  static const char16_t kFace[] = u"DejaVu Sans";
  const HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                                 reinterpret_cast<LPCWSTR>(kFace));
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  for (const Shape &shape : shapes_) {
    // Keeps the 24 colour bits and clears the top byte, which a COLORREF uses as a flag.
    const COLORREF color = COLORREF(shape.color) & 0xFFFFFF;
    if (shape.kind == Kind::Text || shape.kind == Kind::Glyphs) {
      SetTextColor(dc, color);
      const UINT options = shape.kind == Kind::Glyphs ? ETO_GLYPH_INDEX : 0;
      ExtTextOutW(dc, shape.from.x(), shape.from.y(), options, nullptr,
                  reinterpret_cast<LPCWSTR>(shape.text.data()), UINT(shape.text.size()), nullptr);
      continue;
    }
    if (shape.kind == Kind::Line) {
      const HPEN pen = CreatePen(PS_SOLID, shape.width, color);
      SelectObject(dc, pen);
      MoveToEx(dc, shape.from.x(), shape.from.y(), nullptr);
      LineTo(dc, shape.to.x(), shape.to.y());
      // A GDI object must not be deleted while selected, so the stock pen takes its place first;
      // the brush below is handled alike.
      SelectObject(dc, noPen);
      DeleteObject(pen);
      continue;
    }
    const HBRUSH brush = CreateSolidBrush(color);
    // A new device context starts with a black pen, which would outline the fill.
    SelectObject(dc, noPen);
    SelectObject(dc, brush);
    const QRect &r = shape.rect;
    if (shape.kind == Kind::Rect) {
      Rectangle(dc, r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
    } else if (shape.kind == Kind::Polygon) {
      std::vector<POINT> points;
      for (const QPoint &p : shape.points)
        points.push_back(POINT{LONG(p.x()), LONG(p.y())});
      Polygon(dc, points.data(), int(points.size()));
    } else {
      Ellipse(dc, r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
    }
    SelectObject(dc, noBrush);
    DeleteObject(brush);
  }
  // Closing completes the metafile in the file, so it comes before the size is read. The font
  // stays selected until then and is deleted after it.
  DeleteEnhMetaFile(CloseEnhMetaFileWithFILE(dc));
  DeleteObject(font);

  if (std::fflush(file.get()) != 0 || std::fseek(file.get(), 0, SEEK_END) != 0) return {};
  const long size = std::ftell(file.get());
  if (size <= 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return {};
  QByteArray bytes(qsizetype(size), '\0');
  if (std::fread(bytes.data(), 1, size_t(size), file.get()) != size_t(size)) return {};

  // Bitmaps go in before the end record; the header counts them.
  constexpr int kEofSize = 20;
  // Type 14 is the end record; the splice below relies on it being the last 20 bytes.
  if (bytes.size() < kEofSize ||
      qFromLittleEndian<uint32_t>(bytes.constData() + size - kEofSize) != 14)
    return {};
  for (const Picture &picture : images_) {
    // Inserting at the end record each time keeps the pictures in the order they were added.
    bytes.insert(bytes.size() - kEofSize, StretchDibRecord(picture.rect, picture.image));
    // Offset 52 of the header holds the record count, offset 48 the file's size in bytes.
    PutU32(bytes, 52, qFromLittleEndian<uint32_t>(bytes.constData() + 52) + 1);
  }
  PutU32(bytes, 48, uint32_t(bytes.size()));
  return bytes;
}

EmfWriter &EmfWriter::Image(const QRect &r, const QImage &image) {
  images_.push_back({r, image});
  return *this;
}

bool WriteFileBytes(const QString &fileName, const QByteArray &bytes) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // Flushing here brings out a failure of the buffered write, such as a full disk, while it can
  // still be returned.
  return file.write(bytes) == bytes.size() && file.flush();
}

} // namespace lumora
