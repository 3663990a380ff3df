#include "platform/graphics/Metafile.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSvgRenderer>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <emf2svg.h>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/graphics/Clipping.h"
#include "platform/system/Stream.h"

// libemf2svg calls FcFini after matching a font for text given as glyph
// indices. That tears down the fontconfig state Qt is using (fontconfig
// aborts on an assertion when Qt still holds its caches), so the program
// defines it as doing nothing: the executable's definition is the one the
// converter's call binds to. Fontconfig's state then lives until the process
// ends, as Qt expects anyway.
extern "C" void FcFini(void) {}

namespace lumora {

namespace {

const QString kEmfKind = QStringLiteral("emf");

// EMF frames are in hundredths of a millimetre; sizes are given at the
// screen's 96 pixels per inch.
constexpr int kHundredthMMPerInch = 2540;
constexpr int kScreenPixelsPerInch = 96;
constexpr int kMaxSide = 100000;

constexpr uint32_t kEmrHeader = 1;
constexpr uint32_t kEmrEof = 14;
constexpr uint32_t kEmfSignature = 0x464D4520; // " EMF"
constexpr int kHeaderMinSize = 88;
constexpr uint32_t kRecordMinSize = 8;
constexpr uint32_t kEofMinSize = 20;

// The length of a size that may be negative (mirrored).
int Side(int size) {
  return size == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : std::abs(size);
}

// The size reaching from 0 to the last pixel drawn (0 when nothing was);
// a recording's rectangle may lie anywhere in the integer range.
int ExtentOf(bool nothing, int last) {
  if (nothing) return 0;
  return int(std::clamp<int64_t>(int64_t(last) + 1, 0, std::numeric_limits<int>::max()));
}

uint32_t U32At(const QByteArray &bytes, qsizetype at) {
  return qFromLittleEndian<uint32_t>(bytes.constData() + at);
}

int32_t I32At(const QByteArray &bytes, qsizetype at) {
  return qFromLittleEndian<int32_t>(bytes.constData() + at);
}

uint16_t U16At(const QByteArray &bytes, qsizetype at) {
  return qFromLittleEndian<uint16_t>(bytes.constData() + at);
}

// The records that carry device-independent bitmaps, with the place of the
// four fields (offset and size of the header, offset and size of the bits)
// of the source bitmap and of the mask bitmap (0: none).
struct DibRecord {
  uint32_t type;
  int source;
  int mask;
};
constexpr DibRecord kDibRecords[] = {
    {76, 84, 0},   // EMR_BITBLT
    {77, 84, 0},   // EMR_STRETCHBLT
    {78, 84, 112}, // EMR_MASKBLT
    {79, 96, 124}, // EMR_PLGBLT
    {80, 48, 0},   // EMR_SETDIBITSTODEVICE
    {81, 48, 0},   // EMR_STRETCHDIBITS
    {93, 16, 0},   // EMR_CREATEMONOBRUSH
    {94, 16, 0},   // EMR_CREATEDIBPATTERNBRUSHPT
    {114, 84, 0},  // EMR_ALPHABLEND
    {116, 84, 0},  // EMR_TRANSPARENTBLT
};

// Whether a bitmap of a record lies inside it and holds every pixel its
// header claims. Only uncompressed bitmaps pass: the converter's run-length
// decoder does not stop at the end of its data.
bool DibSound(const QByteArray &bytes, qsizetype record, uint32_t size, int fields) {
  if (uint64_t(fields) + 16 > size) return false;
  const uint32_t offHeader = U32At(bytes, record + fields);
  const uint32_t headerBytes = U32At(bytes, record + fields + 4);
  const uint32_t offBits = U32At(bytes, record + fields + 8);
  const uint32_t bitsBytes = U32At(bytes, record + fields + 12);
  if (headerBytes == 0 && bitsBytes == 0) return true; // no bitmap (a pattern-only blit)
  if (uint64_t(offHeader) + headerBytes > size || uint64_t(offBits) + bitsBytes > size)
    return false;
  constexpr uint32_t kInfoHeaderSize = 40;
  if (headerBytes < kInfoHeaderSize) return false;
  const qsizetype header = record + offHeader;
  const uint32_t infoSize = U32At(bytes, header);
  const int64_t width = I32At(bytes, header + 4);
  const int64_t height = I32At(bytes, header + 8);
  const uint16_t bitCount = U16At(bytes, header + 14);
  const uint32_t compression = U32At(bytes, header + 16);
  const uint32_t coloursUsed = U32At(bytes, header + 32);
  constexpr uint32_t kRgb = 0;
  constexpr uint32_t kBitFields = 3;
  if (infoSize < kInfoHeaderSize || infoSize > headerBytes || width <= 0 || height == 0)
    return false;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
      bitCount != 32)
    return false;
  if (compression != kRgb && (compression != kBitFields || (bitCount != 16 && bitCount != 32)))
    return false;
  const uint64_t colours = coloursUsed != 0 ? coloursUsed : bitCount <= 8 ? 1u << bitCount : 0;
  const uint64_t masks = compression == kBitFields && infoSize == kInfoHeaderSize ? 12 : 0;
  if (infoSize + masks + 4 * colours > headerBytes) return false;
  const uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
  return stride * uint64_t(std::abs(height)) <= bitsBytes;
}

// Whether the description and the pixel format a header record of size
// bytes points to lie inside it: the converter reads them where the header
// says.
bool HeaderPartsInside(const QByteArray &bytes, uint32_t size) {
  const uint32_t chars = U32At(bytes, 60); // UTF-16 units
  const uint32_t description = U32At(bytes, 64);
  if ((chars != 0 || description != 0) &&
      (description < uint32_t(kHeaderMinSize) ||
       uint64_t(description) + 2 * uint64_t(std::max<uint32_t>(chars, 1)) > size))
    return false;
  constexpr uint32_t kFormatFieldsEnd = 100;
  if (size < kFormatFieldsEnd) return true;
  const uint32_t formatBytes = U32At(bytes, 88);
  const uint32_t format = U32At(bytes, 92);
  return formatBytes == 0 ||
         (format >= uint32_t(kHeaderMinSize) && uint64_t(format) + formatBytes <= size);
}

// The length of the record chain up to and including the end record, or 0
// when the chain is not sound: the converter is a C library that trusts the
// sizes, so they are checked here before it sees the bytes.
qsizetype EmfRecordsEnd(const QByteArray &bytes) {
  const qsizetype n = bytes.size();
  qsizetype at = 0;
  while (n - at >= qsizetype(kRecordMinSize)) {
    const uint32_t type = U32At(bytes, at);
    const uint32_t size = U32At(bytes, at + 4);
    if (size < kRecordMinSize || size % 4 != 0 || size > uint64_t(n - at)) return 0;
    if ((at == 0) != (type == kEmrHeader)) return 0;
    if (at == 0 && (size < uint32_t(kHeaderMinSize) || !HeaderPartsInside(bytes, size))) return 0;
    for (const DibRecord &dib : kDibRecords)
      if (dib.type == type && (!DibSound(bytes, at, size, dib.source) ||
                               (dib.mask != 0 && !DibSound(bytes, at, size, dib.mask))))
        return 0;
    at += size;
    if (type == kEmrEof) return size >= kEofMinSize ? at : 0;
  }
  return 0;
}

// The pixels a rectangle touches, kept far inside the integer range (a
// drawing's bounds come from the file).
QRect PixelsOf(const QRectF &r) {
  constexpr double kLimit = 1 << 28;
  const QRectF kept = r & QRectF(-kLimit, -kLimit, 2 * kLimit, 2 * kLimit);
  return kept.isEmpty() ? QRect() : kept.toAlignedRect();
}

// Edges drawn antialiased become opaque where at least half covered and
// vanish elsewhere, as the platform draws metafiles: a half-covered edge
// pixel would otherwise mix with whatever is behind (a key colour too).
void HardenEdges(QImage &layer) {
  for (int y = 0; y < layer.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(layer.scanLine(y));
    for (int x = 0; x < layer.width(); ++x) {
      const int alpha = qAlpha(line[x]);
      if (alpha == 255 || alpha == 0) continue;
      line[x] = alpha < 128 ? 0 : (qUnpremultiply(line[x]) | 0xFF000000u);
    }
  }
}

// Limits of the work the records of one EMF picture may cause. Lengths are
// in seen units (below), scaled by the frame's longer side.
constexpr int kMaxCurveSegments = 32; // lines one curve of a cut path becomes
constexpr double kCurveFlatness = 1.0 / 4096;
// The frame's longer side in seen units: small enough that the widest pen
// the bound draws (twice the sides of the area around the frame, at most 12
// times this) is one the painter takes (it keeps the width it had for one of
// 32768 or more), large enough that the curves of a cut path keep their
// shape.
constexpr double kSeenSide = 2048;
// A point of a stroke costs more of the budget the wider the pen: every
// point adds a join and edges as long as the pen is wide.
constexpr double kWidthCost = 8;
constexpr double kMaxDashes = 10000; // dashes one path may draw; more draw solid

double Scale(const QTransform &t) {
  return std::sqrt(std::abs(t.determinant()));
}

// The most the transformation stretches a length (its largest singular
// value): what a pen's width becomes across the direction it grows most.
double Stretch(const QTransform &t) {
  const double sum = t.m11() * t.m11() + t.m12() * t.m12() + t.m21() * t.m21() + t.m22() * t.m22();
  const double det = t.determinant();
  return std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
}

bool Finite(QPointF p) {
  return std::isfinite(p.x()) && std::isfinite(p.y());
}

// The length of a path's control polygon: at least the length of its
// outline.
double ControlLength(const QPainterPath &path) {
  double length = 0;
  for (int i = 1; i < path.elementCount(); ++i) {
    const QPainterPath::Element &e = path.elementAt(i);
    if (e.isMoveTo()) continue;
    const QPainterPath::Element &before = path.elementAt(i - 1);
    length += std::hypot(e.x - before.x, e.y - before.y);
  }
  return length;
}

double PatternLength(const QPen &pen) {
  double sum = 0;
  for (const qreal dash : pen.dashPattern())
    sum += std::abs(dash);
  return sum;
}

// A recording device in front of the EMF picture: the SVG renderer draws on
// it, and it passes every drawing on to the picture, cutting paths that
// would cost more than the bound to the area around the frame.
//
// The frame's units may be of any size, and those across and down may
// differ in length as the picture is seen (a reference device with more
// pixels to the millimetre one way than the other), by any factor a header
// gives. The bound is measured in seen units: a unit as long either way when
// the picture is drawn at its own shape, the frame's longer side kSeenSide
// of them. A cut path is recorded in them, under the inverse scale.
class BoundingEngine : public QPaintEngine {
public:
  // aDown: how many times longer a frame unit down is than one across, as
  // the picture is seen.
  BoundingEngine(QPicture &picture, const QSizeF &frame, double aDown)
      : QPaintEngine(AllFeatures), picture_(picture) {
    const double unit = kSeenSide / std::max(frame.width(), frame.height() * aDown);
    seen_ = QTransform::fromScale(unit, unit * aDown);
    const QRectF seen = seen_.mapRect(QRectF(QPointF(0, 0), frame));
    const double side = std::max(seen.width(), seen.height());
    limit_ = seen.adjusted(-side, -side, side, side);
    side_ = side;
    flatness_ = side * kCurveFlatness;
  }

  TMetafile::EmfBounding bounding;

  bool begin(QPaintDevice *) override { return out_.begin(&picture_); }
  bool end() override { return out_.end(); }
  Type type() const override { return User; }
  void updateState(const QPaintEngineState &state) override {
    if (state.state() & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled)) clipChanged_ = true;
  }

  void drawPath(const QPainterPath &path) override {
    if (!Heavy(path)) {
      Sync();
      out_.drawPath(path);
    } else {
      DrawCut(path, true);
    }
  }
  void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override {
    QPainterPath path;
    path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
    if (mode != PolylineMode) path.closeSubpath();
    if (Heavy(path)) {
      DrawCut(path, mode != PolylineMode);
      return;
    }
    Sync();
    if (mode == PolylineMode)
      out_.drawPolyline(points, count);
    else
      out_.drawPolygon(points, count, path.fillRule());
  }
  void drawRects(const QRectF *rects, int count) override {
    for (int i = 0; i < count; ++i) {
      QPainterPath path;
      path.addRect(rects[i]);
      if (Heavy(path)) {
        DrawCut(path, true);
      } else {
        Sync();
        out_.drawRect(rects[i]);
      }
    }
  }
  void drawEllipse(const QRectF &r) override {
    QPainterPath path;
    path.addEllipse(r);
    if (Heavy(path)) {
      DrawCut(path, true);
      return;
    }
    Sync();
    out_.drawEllipse(r);
  }
  void drawLines(const QLineF *lines, int count) override {
    for (int i = 0; i < count; ++i) {
      QPainterPath path(lines[i].p1());
      path.lineTo(lines[i].p2());
      if (Heavy(path)) {
        DrawCut(path, false);
      } else {
        Sync();
        out_.drawLine(lines[i]);
      }
    }
  }
  void drawPoints(const QPointF *points, int count) override {
    for (int i = 0; i < count; ++i) {
      QPainterPath path(points[i]);
      path.lineTo(points[i]);
      if (Heavy(path)) continue; // a dot far outside shows nothing
      Sync();
      out_.drawPoints(&points[i], 1);
    }
  }
  void drawPixmap(const QRectF &r, const QPixmap &pixmap, const QRectF &source) override {
    Sync();
    out_.drawPixmap(r, pixmap, source);
  }
  void drawImage(const QRectF &r, const QImage &image, const QRectF &source,
                 Qt::ImageConversionFlags flags) override {
    Sync();
    out_.drawImage(r, image, source, flags);
  }
  void drawTiledPixmap(const QRectF &r, const QPixmap &pixmap, const QPointF &at) override {
    Sync();
    out_.drawTiledPixmap(r, pixmap, at);
  }
  void drawTextItem(const QPointF &at, const QTextItem &item) override {
    Sync();
    out_.setFont(item.font());
    out_.drawText(at, item.text());
  }

private:
  QPicture &picture_;
  QPainter out_;
  QTransform seen_; // frame units to seen units
  QRectF limit_;
  double side_ = 1;
  double flatness_ = 1;
  // What is left of the picture's budget of points.
  double budget_ = double(TMetafile::kMaxBoundedPoints);
  bool clipChanged_ = true;

  // The picture's painter takes the state the renderer's painter has.
  void Sync() {
    const QPainter &in = *painter();
    out_.setTransform(in.combinedTransform());
    if (clipChanged_) {
      if (in.hasClipping())
        out_.setClipPath(in.clipPath());
      else
        out_.setClipping(false);
      clipChanged_ = false;
    }
    out_.setPen(in.pen());
    out_.setBrush(in.brush());
    out_.setBrushOrigin(in.brushOrigin());
    out_.setFont(in.font());
    out_.setOpacity(in.opacity());
    out_.setRenderHints(in.renderHints(), true);
    out_.setRenderHints(~in.renderHints(), false);
    out_.setCompositionMode(in.compositionMode());
    out_.setBackground(in.background());
    out_.setBackgroundMode(in.backgroundMode());
  }

  bool Stroked() const { return painter()->pen().style() != Qt::NoPen; }

  // The renderer's coordinates to seen units.
  QTransform Seen() const { return painter()->combinedTransform() * seen_; }

  // The pen's width in seen units (0: one device pixel), as a round pen of
  // the area it covers.
  double PenWidth() const {
    const QPen &pen = painter()->pen();
    return pen.isCosmetic() ? 0 : pen.widthF() * Scale(Seen());
  }

  // How far past its path a stroke may reach, in seen units.
  double Reach(double width) const {
    const QPen &pen = painter()->pen();
    const double miter =
        pen.joinStyle() == Qt::MiterJoin ? std::max<double>(1, pen.miterLimit()) : 1;
    return width / 2 * miter + side_ / 64; // and antialiased edges
  }

  // Whether a stroke of the length with a pen of the width (in the same
  // units) draws more dashes than the bound; a dash shorter than the least
  // unit (a hair of the picture, drawn as a pixel line) counts as that long.
  bool TooManyDashes(double length, double width, double least) const {
    const QPen &pen = painter()->pen();
    if (pen.style() == Qt::SolidLine || pen.style() == Qt::NoPen) return false;
    const double pattern = PatternLength(pen) * std::max(width, least);
    return !(pattern > 0 && length / pattern <= kMaxDashes);
  }

  // Whether drawing the path as it is could cost more than the bound: it
  // reaches outside the area around the frame, or its pen is too wide or
  // too finely dashed for it. The pen reaches as far as the drawing
  // stretches it most; its dashes are laid along the path as the renderer
  // gives it, before it is stretched.
  bool Heavy(const QPainterPath &path) const {
    const bool stroked = Stroked();
    if (!stroked && painter()->brush().style() == Qt::NoBrush) return false;
    const QTransform t = Seen();
    const QPainterPath mapped = t.map(path);
    const QPen &pen = painter()->pen();
    const double stretch = Stretch(t);
    const double width =
        stroked && !pen.isCosmetic() ? pen.widthF() * std::max(Scale(t), stretch) : 0;
    const double reach = stroked ? Reach(width) : 0;
    const QRectF box = mapped.controlPointRect().adjusted(-reach, -reach, reach, reach);
    if (!(limit_.contains(box) && std::isfinite(width))) return true;
    return stroked && TooManyDashes(ControlLength(path), pen.isCosmetic() ? 0 : pen.widthF(),
                                    flatness_ / stretch);
  }

  // The subpaths of the path in seen units, each curve made of at most
  // kMaxCurveSegments lines, each point taking its cost from the picture's
  // budget; the path ends where the budget does.
  std::vector<QPolygonF> Flattened(const QPainterPath &path, double cost) {
    const QTransform t = Seen();
    std::vector<QPolygonF> polygons;
    const auto add = [&](QPointF p) {
      if (!Finite(p) || budget_ < cost) return false;
      polygons.back() << p;
      budget_ -= cost;
      ++bounding.points;
      return true;
    };
    for (int i = 0; i < path.elementCount(); ++i) {
      const QPainterPath::Element &e = path.elementAt(i);
      const QPointF p = t.map(QPointF(e.x, e.y));
      if (e.isMoveTo() || polygons.empty()) {
        polygons.emplace_back();
        if (!add(p)) break;
      } else if (e.isLineTo()) {
        if (!add(p)) break;
      } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
        const QPointF p0 = polygons.back().isEmpty() ? p : polygons.back().back();
        const QPointF p1 = p;
        const QPointF p2 = t.map(QPointF(path.elementAt(i + 1).x, path.elementAt(i + 1).y));
        const QPointF p3 = t.map(QPointF(path.elementAt(i + 2).x, path.elementAt(i + 2).y));
        i += 2;
        const QPointF d1 = p0 - 2 * p1 + p2;
        const QPointF d2 = p1 - 2 * p2 + p3;
        const double bend = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
        const double wanted = std::ceil(std::sqrt(0.75 * bend / flatness_));
        const int n = std::isfinite(wanted)
                          ? int(std::clamp(wanted, 1.0, double(kMaxCurveSegments)))
                          : kMaxCurveSegments;
        bool full = false;
        for (int k = 1; k <= n && !full; ++k) {
          const double s = double(k) / n;
          const double r = 1 - s;
          full = !add(r * r * r * p0 + 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s * p3);
        }
        if (full) break;
      }
    }
    return polygons;
  }

  // Draws the path cut to the area around the frame, in seen units.
  void DrawCut(const QPainterPath &path, bool fill) {
    if (budget_ < 1) return;
    ++bounding.paths;
    const QTransform t = Seen();
    const QPen pen = painter()->pen();
    const QBrush brush = painter()->brush();
    // The pen's width is bounded too, at twice the area's sides (wider than
    // anything the area can show); a width that is not a number takes that
    // bound.
    const double widest = 2 * (limit_.width() + limit_.height());
    double width = Stroked() ? PenWidth() : 0;
    if (!(width <= widest)) width = widest;
    const std::vector<QPolygonF> polygons = Flattened(path, 1 + kWidthCost * width / side_);
    Sync();
    out_.setTransform(seen_.inverted());
    if (fill && brush.style() != Qt::NoBrush) {
      QPainterPath area;
      area.setFillRule(path.fillRule());
      for (const QPolygonF &polygon : polygons) {
        const QPolygonF cut = ClipPolygon(polygon, limit_);
        if (cut.size() > 2) area.addPolygon(cut);
      }
      QBrush mapped = brush;
      mapped.setTransform(brush.transform() * t);
      out_.fillPath(area, mapped);
    }
    if (pen.style() == Qt::NoPen) return;
    const double reach = Reach(width);
    const QRectF area = limit_.adjusted(-reach, -reach, reach, reach);
    // The polylines cut to the area; a piece starts where a segment enters
    // it.
    QPainterPath lines;
    double length = 0;
    for (const QPolygonF &polygon : polygons) {
      bool joined = false;
      QPointF last;
      for (int i = 0; i + 1 < polygon.size(); ++i) {
        QPointF a = polygon[i];
        QPointF b = polygon[i + 1];
        if (!ClipSegment(a, b, area)) {
          joined = false;
          continue;
        }
        if (!joined || a != last) lines.moveTo(a);
        lines.lineTo(b);
        length += std::hypot(b.x() - a.x(), b.y() - a.y());
        last = b;
        joined = true;
      }
    }
    QPen cut = pen;
    if (!pen.isCosmetic()) cut.setWidthF(width);
    if (TooManyDashes(length, width, flatness_)) cut.setStyle(Qt::SolidLine);
    if (cut.style() == Qt::SolidLine && CoversLimit(lines, cut)) {
      // Outlining a pen that wide costs far more than what it shows: the
      // area around the frame in the pen's colour.
      ++bounding.covering;
      QBrush mapped = cut.brush();
      mapped.setTransform(cut.brush().transform() * t);
      out_.fillRect(limit_, mapped);
      return;
    }
    out_.strokePath(lines, cut);
  }

  // Whether a solid stroke of the lines covers the whole area around the
  // frame: one segment's band, or the disc of a round join or cap, holds all
  // its corners (with room for an antialiased edge).
  bool CoversLimit(const QPainterPath &lines, const QPen &pen) const {
    const double half = pen.widthF() / 2 - side_ / 64;
    if (pen.isCosmetic() || !(half > 0)) return false;
    const QPointF corners[] = {limit_.topLeft(), limit_.topRight(), limit_.bottomLeft(),
                               limit_.bottomRight()};
    const auto discHolds = [&](QPointF centre) {
      for (const QPointF c : corners)
        if (std::hypot(c.x() - centre.x(), c.y() - centre.y()) > half) return false;
      return true;
    };
    const auto bandHolds = [&](QPointF a, QPointF b) {
      const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
      if (!(length > 0)) return false;
      const QPointF along = (b - a) / length;
      for (const QPointF c : corners) {
        const QPointF d = c - a;
        const double s = d.x() * along.x() + d.y() * along.y();
        const double across = d.y() * along.x() - d.x() * along.y();
        if (s < 0 || s > length || std::abs(across) > half) return false;
      }
      return true;
    };
    const bool roundJoins = pen.joinStyle() == Qt::RoundJoin;
    const bool roundCaps = pen.capStyle() == Qt::RoundCap;
    for (int i = 0; i < lines.elementCount(); ++i) {
      const QPainterPath::Element &e = lines.elementAt(i);
      const QPointF at(e.x, e.y);
      const bool opens = e.isMoveTo();
      const bool closes = i + 1 == lines.elementCount() || lines.elementAt(i + 1).isMoveTo();
      if (!opens && bandHolds(QPointF(lines.elementAt(i - 1).x, lines.elementAt(i - 1).y), at))
        return true;
      const bool end = opens || closes;
      if ((end ? roundCaps : roundJoins) && discHolds(at)) return true;
    }
    return false;
  }
};

// The device the SVG renderer draws on: it measures as the picture does.
class BoundingDevice : public QPaintDevice {
public:
  BoundingDevice(QPicture &picture, const QSizeF &frame, double aDown)
      : picture_(picture), engine_(picture, frame, aDown) {}
  QPaintEngine *paintEngine() const override { return &engine_; }
  TMetafile::EmfBounding Bounding() const { return engine_.bounding; }

protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
    case PdmWidth:
      return picture_.width();
    case PdmHeight:
      return picture_.height();
    case PdmWidthMM:
      return picture_.widthMM();
    case PdmHeightMM:
      return picture_.heightMM();
    case PdmNumColors:
      return picture_.colorCount();
    case PdmDepth:
      return picture_.depth();
    case PdmDpiX:
      return picture_.logicalDpiX();
    case PdmDpiY:
      return picture_.logicalDpiY();
    case PdmPhysicalDpiX:
      return picture_.physicalDpiX();
    case PdmPhysicalDpiY:
      return picture_.physicalDpiY();
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return int(devicePixelRatioFScale());
    default:
      return QPaintDevice::metric(metric);
    }
  }

private:
  QPicture &picture_;
  mutable BoundingEngine engine_;
};

} // namespace

// The picture of EMF bytes, made at the first drawing and shared by the
// copies of a metafile; the lock keeps two threads drawing copies from
// converting twice or replaying one picture at once.
struct TMetafile::EmfView {
  std::mutex lock;
  bool made = false;
  // The SVG drawn once, with the frame at (0, 0, frame size); replaying it
  // skips the SVG styles (and the warnings an odd file gives there) at every
  // drawing. Empty when the bytes are refused or do not convert.
  QPicture picture;
  QSizeF frame;
  // Where the drawing lies in the picture: it may reach outside the frame.
  QRectF drawing;
  // What cutting the paths to the bound did.
  EmfBounding bounding;

  void Convert(const QByteArray &bytes);
};

void TMetafile::EmfView::Convert(const QByteArray &bytes) {
  const qsizetype length = EmfRecordsEnd(bytes);
  if (length == 0) return;
  // The converter draws in device units of the reference device the file
  // names, shifted by the header's bounds; the frame is in hundredths of a
  // millimetre.
  const double boundsLeft = I32At(bytes, 8);
  const double boundsTop = I32At(bytes, 12);
  const double frameLeft = I32At(bytes, 24);
  const double frameTop = I32At(bytes, 28);
  const double frameWidth = double(I32At(bytes, 32)) - frameLeft;
  const double frameHeight = double(I32At(bytes, 36)) - frameTop;
  const double deviceX = I32At(bytes, 72);
  const double deviceY = I32At(bytes, 76);
  const double millimetresX = I32At(bytes, 80);
  const double millimetresY = I32At(bytes, 84);
  if (frameWidth <= 0 || frameHeight <= 0 || deviceX <= 0 || deviceY <= 0 || millimetresX <= 0 ||
      millimetresY <= 0)
    return;
  const double unitsX = deviceX / (millimetresX * 100);
  const double unitsY = deviceY / (millimetresY * 100);
  const QRectF viewBox(frameLeft * unitsX - boundsLeft, frameTop * unitsY - boundsTop,
                       frameWidth * unitsX, frameHeight * unitsY);

  // The converter takes a writable buffer; it gets a copy of the chain.
  QByteArray records(bytes.constData(), length);
  char noNameSpace[] = "";
  generatorOptions options{};
  options.nameSpace = noNameSpace;
  options.verbose = false;
  options.emfplus = false; // the platform's metafile player shows the plain records
  options.svgDelimiter = true;
  char *out = nullptr;
  size_t outLength = 0;
  const int status = emf2svg(records.data(), size_t(length), &out, &outLength, &options);
  QByteArray svg = out != nullptr ? QByteArray(out, qsizetype(outLength)) : QByteArray();
  std::free(out);
  if (status <= 0 || svg.isEmpty()) return;
  // A face of height 0 asks for the default size; the converter writes it
  // as size 0, which Qt refuses with a warning for every such text. Without
  // a size the text gets the default one.
  svg.replace(" font-size=\"0.0000\"", "");

  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return;
  renderer.setViewBox(viewBox);
  frame = viewBox.size();
  // The renderer draws through a device that keeps each path's work
  // within the bound, measured as the picture is seen: its frame drawn at
  // the shape it has in millimetres.
  BoundingDevice device(picture, frame, unitsX / unitsY);
  {
    QPainter recorder(&device);
    renderer.render(&recorder, QRectF(QPointF(0, 0), frame));
  }
  bounding = device.Bounding();
  // The header's bounds (inclusive) hold the drawing; a pen may reach half
  // a unit beyond them.
  const double boundsRight = I32At(bytes, 16);
  const double boundsBottom = I32At(bytes, 20);
  drawing = QRectF(-1 - viewBox.x(), -1 - viewBox.y(), boundsRight - boundsLeft + 3,
                   boundsBottom - boundsTop + 3);
}

QSize TMetafile::EmfSize(const QByteArray &bytes) {
  if (bytes.size() < kHeaderMinSize) Fail(kEmfKind);
  const auto *d = reinterpret_cast<const uchar *>(bytes.constData());
  const uint32_t type = qFromLittleEndian<uint32_t>(d);
  const uint32_t headerSize = qFromLittleEndian<uint32_t>(d + 4);
  const uint32_t signature = qFromLittleEndian<uint32_t>(d + 40);
  if (type != kEmrHeader || signature != kEmfSignature || headerSize < uint32_t(kHeaderMinSize) ||
      headerSize > uint32_t(bytes.size()))
    Fail(kEmfKind);
  const int64_t frameLeft = qFromLittleEndian<int32_t>(d + 24);
  const int64_t frameTop = qFromLittleEndian<int32_t>(d + 28);
  const int64_t frameRight = qFromLittleEndian<int32_t>(d + 32);
  const int64_t frameBottom = qFromLittleEndian<int32_t>(d + 36);
  const int64_t frameWidth = frameRight - frameLeft;
  const int64_t frameHeight = frameBottom - frameTop;
  if (frameWidth < 0 || frameHeight < 0) Fail(kEmfKind);
  const int64_t width =
      (frameWidth * kScreenPixelsPerInch + kHundredthMMPerInch / 2) / kHundredthMMPerInch;
  const int64_t height =
      (frameHeight * kScreenPixelsPerInch + kHundredthMMPerInch / 2) / kHundredthMMPerInch;
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPicturePixels) Fail(kEmfKind);
  return QSize(int(width), int(height));
}

bool TMetafile::Empty() const {
  return !recorded_ && original_.isEmpty();
}

int TMetafile::Width() const {
  return width_ ? *width_ : frame_.width();
}

int TMetafile::Height() const {
  return height_ ? *height_ : frame_.height();
}

// The rendered image of a recording: the part area (in the recording's
// coordinates) of what it draws, on a transparent ground.
struct TMetafile::Raster {
  std::mutex lock;
  QRect area;
  QImage image;
  // The hints of the painter it was rendered for.
  QPainter::RenderHints hints;
};

void TMetafile::Clear() {
  list_ = TDisplayList();
  picture_.reset();
  keptImage_ = QImage();
  keptRuns_.reset();
  taken_.reset();
  raster_.reset();
  recordedInverts_ = false;
  recorded_ = false;
  recordedClip_ = false;
  recordedArea_ = QRect();
  frame_ = QSize();
  emfView_.reset();
  original_.clear();
  width_.reset();
  height_.reset();
}

void TMetafile::TakeGraphic(const TGraphic &aGraphic, TPoint aAt) {
  const QRect area(aAt.X, aAt.Y, std::abs(aGraphic.Width()), std::abs(aGraphic.Height()));
  TakeRecording(TDisplayList(), false, false, area);
  taken_ = aGraphic.Clone();
  takenAt_ = aAt;
}

namespace {

// The smallest rectangle of a premultiplied image outside of which every
// pixel is fully clear (all four channels zero); empty for a clear image.
QRect UnclearPart(const QImage &aImage) {
  const int width = aImage.width();
  int top = -1, bottom = -1, left = width, right = -1;
  for (int y = 0; y < aImage.height(); ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(aImage.constScanLine(y));
    int first = 0;
    while (first < width && row[first] == 0)
      ++first;
    if (first == width) continue;
    int last = width - 1;
    while (row[last] == 0)
      --last;
    if (top < 0) top = y;
    bottom = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (top < 0) return {};
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

// The rows of a premultiplied image as runs of opaque pixels when every
// pixel of it is either fully clear or opaque; null otherwise, and for an
// image whose runs are so short that copying them one by one would gain
// nothing over blending it whole.
std::shared_ptr<const TOpaqueRuns> TMetafile::OpaqueRunsOf(const QImage &aImage) {
  constexpr int kMaxSide = std::numeric_limits<uint16_t>::max();
  const int width = aImage.width();
  const int height = aImage.height();
  if (aImage.format() != QImage::Format_ARGB32_Premultiplied || width == 0 || height == 0 ||
      width > kMaxSide || height > kMaxSide)
    return nullptr;
  TOpaqueRuns runs;
  int64_t opaque = 0;
  for (int y = 0; y < height; ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(aImage.constScanLine(y));
    int x = 0;
    while (x < width) {
      while (x < width && row[x] == 0)
        ++x;
      const int first = x;
      while (x < width && row[x] != 0) {
        if (qAlpha(row[x]) != 255) return nullptr;
        ++x;
      }
      if (x > first) {
        runs.push_back({uint16_t(y), uint16_t(first), uint16_t(x - first)});
        opaque += x - first;
      }
    }
  }
  if (runs.empty() || opaque < int64_t(runs.size()) * 8) return nullptr;
  runs.shrink_to_fit();
  return std::make_shared<const TOpaqueRuns>(std::move(runs));
}

void TMetafile::TakeImage(const QImage &aImage, QPoint aAt, const QRect &drawn) {
  TakeRecording(TDisplayList(), false, false, drawn | QRect(aAt, aImage.size()));
  keptWhole_ = QRect(aAt, aImage.size());
  const QRect shown =
      aImage.format() == QImage::Format_ARGB32_Premultiplied ? UnclearPart(aImage) : aImage.rect();
  // A wholly clear image stays as it is (it draws nothing either way).
  const bool cut = !shown.isEmpty() && shown != aImage.rect();
  keptImage_ = cut ? aImage.copy(shown) : aImage;
  keptAt_ = cut ? aAt + shown.topLeft() : aAt;
  keptRuns_ = OpaqueRunsOf(keptImage_);
}

const TDisplayList &TMetafile::List() const {
  if (!keptImage_.isNull() && list_.isNull()) {
    // As the recording canvas would have recorded the image.
    QPainter recorder(&list_);
    recorder.setRenderHint(QPainter::Antialiasing, false);
    if (keptImage_.size() == keptWhole_.size()) {
      TCanvas::PutImage(recorder, keptAt_, keptImage_);
    } else {
      // The whole image with its clear margins, as it was drawn: a scaled
      // or turned replay samples them at its edges.
      QImage whole(keptWhole_.size(), QImage::Format_ARGB32_Premultiplied);
      whole.fill(Qt::transparent);
      whole.setDevicePixelRatio(keptImage_.devicePixelRatio());
      whole.setDotsPerMeterX(keptImage_.dotsPerMeterX());
      whole.setDotsPerMeterY(keptImage_.dotsPerMeterY());
      const QPoint at = keptAt_ - keptWhole_.topLeft();
      for (int y = 0; y < keptImage_.height(); ++y)
        std::memcpy(whole.scanLine(at.y() + y) + at.x() * 4, keptImage_.constScanLine(y),
                    size_t(keptImage_.width()) * 4);
      TCanvas::PutImage(recorder, keptWhole_.topLeft(), whole);
    }
  }
  return list_;
}

const QPicture &TMetafile::Recording() const {
  if (!picture_) {
    picture_ = std::make_shared<QPicture>();
    const TDisplayList &list = List();
    if (!list.isNull()) {
      QPainter recorder(picture_.get());
      list.Play(recorder);
    }
  }
  return *picture_;
}

void TMetafile::TakeRecording(const TDisplayList &list, bool clipped, bool inverts,
                              const QRect &drawn) {
  taken_.reset();
  keptImage_ = QImage();
  keptRuns_.reset();
  list_ = list;
  picture_.reset();
  // The canvas knows the pixels of what it drew; the list's own bounds
  // add what was painted through the painter directly.
  recordedArea_ = drawn | list.boundingRect();
  recorded_ = true;
  recordedClip_ = clipped;
  recordedInverts_ = inverts;
  listDropped_ = false;
  raster_.reset();
  // A size set before recording is the frame; else the drawing's extent.
  frame_ =
      QSize(width_ ? Side(*width_) : ExtentOf(recordedArea_.isEmpty(), recordedArea_.right()),
            height_ ? Side(*height_) : ExtentOf(recordedArea_.isEmpty(), recordedArea_.bottom()));
  original_.clear();
  emfView_.reset();
}

namespace {

bool WholePixels(const QTransform &t) {
  return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
         t.dy() == std::floor(t.dy()) && std::abs(t.dx()) < (1 << 28) &&
         std::abs(t.dy()) < (1 << 28);
}

} // namespace

bool TMetafile::DrawRendered(TCanvas &canvas, const QTransform &mapping) const {
  if (recordedInverts_ || !WholePixels(mapping)) return false;
  // Opened without making the copies a cover pass gathered: this may be one
  // more of them; anything else drawn here makes them first.
  QPainter &p = canvas.OpenGathering();
  if (p.paintEngine() == nullptr || p.paintEngine()->type() != QPaintEngine::Raster ||
      !WholePixels(p.worldTransform()) ||
      p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1.0)
    return false;
  const QPoint offset(int(mapping.dx()), int(mapping.dy()));
  if (!keptImage_.isNull()) {
    // The one image is drawn as it is: it is its own rendered image.
    if (!keptRuns_ || !CopyOpaqueRuns(canvas, keptAt_ + offset)) {
      canvas.Settle();
      p.drawImage(keptAt_ + offset, keptImage_);
    }
    return true;
  }
  canvas.Settle();
  auto *target = dynamic_cast<QImage *>(p.device());
  if (target == nullptr) return false;
  const QPoint shift = offset + QPoint(int(p.worldTransform().dx()), int(p.worldTransform().dy()));
  // A drawing recorded out at the ends of the coordinate range is replayed
  // (its reach below could not be counted).
  constexpr int kFar = 1 << 28;
  if (recordedArea_.left() < -kFar || recordedArea_.top() < -kFar || recordedArea_.right() > kFar ||
      recordedArea_.bottom() > kFar)
    return false;
  // Wide pens and text may reach a little past what the canvas counted.
  const QRect reach = recordedArea_.adjusted(-2, -2, 2, 2);
  const QRect seen = reach & QRect(-shift, target->size());
  if (seen.isEmpty()) return true;
  // Onto a canvas that asks for it (a see-through object's capture of what
  // lies under it), a drawing of moderate size is rendered whole even where
  // only part of it shows: the page drawn next shows the rest, and takes the
  // same image rather than replaying the drawing once more.
  constexpr qint64 kWholePixels = 1 << 20;
  const QRect shown =
      canvas.RendersWhole() && qint64(reach.width()) * reach.height() <= kWholePixels ? reach
                                                                                      : seen;
  if (!raster_) raster_ = std::make_shared<Raster>();
  std::lock_guard<std::mutex> guard(raster_->lock);
  Raster &raster = *raster_;
  if (!raster.area.contains(seen) || raster.image.dotsPerMeterX() != target->dotsPerMeterX() ||
      raster.image.dotsPerMeterY() != target->dotsPerMeterY() ||
      (raster.hints != p.renderHints() && !listDropped_)) {
    if (listDropped_) return false; // nothing left to render it from
    raster.area = shown;
    raster.hints = p.renderHints();
    raster.image = QImage(shown.size(), QImage::Format_ARGB32_Premultiplied);
    // Fonts in a recording are scaled to the resolution it is played on.
    raster.image.setDotsPerMeterX(target->dotsPerMeterX());
    raster.image.setDotsPerMeterY(target->dotsPerMeterY());
    raster.image.fill(Qt::transparent);
    QPainter lp(&raster.image);
    lp.setRenderHints(p.renderHints());
    lp.translate(-shown.x(), -shown.y());
    list_.Play(lp);
  }
  p.drawImage(raster.area.topLeft() + offset, raster.image);
  // The image holds the whole drawing: a maker's list is no longer needed
  // (the maker draws again for a target the image cannot serve).
  if (dropsList_ && !listDropped_ && raster.area.contains(reach)) {
    list_ = TDisplayList();
    picture_.reset();
    listDropped_ = true;
  }
  return true;
}

bool TMetafile::CopyOpaqueRuns(TCanvas &canvas, QPoint aAt) const {
  QPainter &painter = canvas.OpenGathering();
  // An image the painter draws on alone, in a form whose opaque pixels are
  // the kept image's very bits; the kept image at its own resolution.
  auto *target = dynamic_cast<QImage *>(painter.device());
  if (target == nullptr || !target->isDetached() ||
      (target->format() != QImage::Format_ARGB32_Premultiplied &&
       target->format() != QImage::Format_RGB32) ||
      keptImage_.devicePixelRatio() != 1.0)
    return false;
  const QTransform &device = painter.deviceTransform();
  if (!WholePixels(device)) return false;
  const QPoint shift(int(device.dx()), int(device.dy()));
  QRect clip = target->rect();
  if (painter.hasClipping()) {
    // Only a clip of one rectangle that the canvas set (a region: a path's
    // pixels could differ from those of its region).
    if (!canvas.HasClip()) return false;
    const QRegion region = painter.clipRegion();
    if (region.isEmpty()) return true;
    if (region.rectCount() != 1) return false;
    clip &= region.boundingRect().translated(shift);
  }
  const QPoint at = aAt + shift;
  const QRect area = clip & QRect(at, keptImage_.size());
  if (area.isEmpty()) return true;
  if (canvas.cover_ != nullptr) {
    canvas.cover_->Add(*target, keptImage_, keptRuns_, at, area);
    return true;
  }
  uchar *bits = target->bits();
  const qsizetype stride = target->bytesPerLine();
  for (const OpaqueRun &run : *keptRuns_) {
    const int y = at.y() + run.y;
    if (y < area.top()) continue;
    if (y > area.bottom()) break;
    const int from = std::max(at.x() + run.x, area.left());
    const int to = std::min(at.x() + run.x + run.length, area.right() + 1);
    if (from >= to) continue;
    std::memcpy(bits + y * stride + qsizetype(from) * 4,
                keptImage_.constScanLine(run.y) + qsizetype(from - at.x()) * 4,
                size_t(to - from) * 4);
  }
  return true;
}

void TMetafile::DrawRasterMapped(TCanvas &canvas, const QTransform &mapping) const {
  if (!raster_) return;
  std::lock_guard<std::mutex> guard(raster_->lock);
  if (raster_->image.isNull()) return;
  QPainter &p = canvas.Painter();
  p.save();
  p.setTransform(mapping, true);
  p.drawImage(raster_->area.topLeft(), raster_->image);
  p.restore();
}

bool TMetafile::PlayMapped(TCanvas &canvas, const QTransform &mapping, bool aExact) const {
  if (!recorded_) return true;
  if (taken_) {
    QPainter &p = canvas.Painter();
    p.save();
    p.setTransform(mapping, true);
    canvas.Draw(takenAt_.X, takenAt_.Y, *taken_);
    p.restore();
    return true;
  }
  if (DrawRendered(canvas, mapping)) return true;
  if (listDropped_) {
    if (aExact) return false;
    DrawRasterMapped(canvas, mapping);
    return true;
  }
  const TDisplayList &list = List(); // a kept image is recorded for a vector or scaled target
  QPainter &p = canvas.Painter();
  if (recordedClip_ && p.hasClipping()) {
    // A recorded clip change also lifts the destination's clip when the
    // picture is replayed (the recording cannot intersect with a clip it
    // never saw), so such a picture is rendered apart and the result drawn
    // through the destination's clip.
    QRect area = p.clipBoundingRect().toAlignedRect();
    const TRect device = canvas.ClipRect();
    area &= QRect(device.Left, device.Top, device.Width(), device.Height());
    if (area.isEmpty()) return true;
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
      QPainter lp(&layer);
      lp.setRenderHint(QPainter::Antialiasing, false);
      lp.translate(-area.x(), -area.y());
      lp.setTransform(mapping, true);
      list.Play(lp);
    }
    canvas.DrawImage(Bounds(area.x(), area.y(), area.width(), area.height()), layer);
    return true;
  }
  if (IsRecordingDevice(canvas.device_) && recordedClip_)
    canvas.clipUsed_ = true; // the clips are copied into that recording
  p.save();
  p.setTransform(mapping, true);
  list.Play(p);
  p.restore();
  return true;
}

void TMetafile::Play(TCanvas &canvas, TPoint offset) const {
  PlayMapped(canvas, QTransform::fromTranslate(offset.X, offset.Y));
}

bool TMetafile::PlayExact(TCanvas &canvas, TPoint offset) const {
  return PlayMapped(canvas, QTransform::fromTranslate(offset.X, offset.Y), true);
}

void TMetafile::Draw(TCanvas &canvas, const TRect &r) const {
  if (!original_.isEmpty()) {
    DrawEmf(canvas, r);
    return;
  }
  if (!recorded_ || frame_.isEmpty()) return;
  // The frame is mapped onto r; a mirrored r mirrors the drawing.
  QTransform mapping;
  mapping.translate(r.Left, r.Top);
  mapping.scale((double(r.Right) - r.Left) / frame_.width(),
                (double(r.Bottom) - r.Top) / frame_.height());
  PlayMapped(canvas, mapping);
}

TMetafile::EmfBounding TMetafile::Bounding() const {
  if (!emfView_) return {};
  std::lock_guard<std::mutex> guard(emfView_->lock);
  if (!emfView_->made) {
    emfView_->Convert(original_);
    emfView_->made = true;
  }
  return emfView_->bounding;
}

void TMetafile::DrawEmf(TCanvas &canvas, const TRect &r) const {
  const double width = double(r.Right) - r.Left;
  const double height = double(r.Bottom) - r.Top;
  if (width == 0 || height == 0 || !emfView_) return;
  std::lock_guard<std::mutex> guard(emfView_->lock);
  if (!emfView_->made) {
    emfView_->Convert(original_);
    emfView_->made = true;
  }
  const EmfView &view = *emfView_;
  if (view.picture.isNull()) return;

  // The frame is mapped onto r, mirrored where r is.
  const QTransform mapping =
      QTransform::fromScale(width / view.frame.width(), height / view.frame.height()) *
      QTransform::fromTranslate(r.Left, r.Top);
  // The frame fills r; the drawing may reach a little outside.
  const QRect target =
      PixelsOf(QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)).normalized());
  const QRect reach = target | PixelsOf(mapping.mapRect(view.drawing));
  canvas.Touch(target);
  QPainter &p = canvas.Painter();
  const bool raster = p.paintEngine() != nullptr &&
                      p.paintEngine()->type() == QPaintEngine::Raster &&
                      p.worldTransform().type() == QTransform::TxNone;
  if (!raster) {
    // Recordings and printers keep the picture as vectors.
    p.save();
    p.setTransform(mapping, true);
    p.drawPicture(0, 0, view.picture);
    p.restore();
    return;
  }
  // Only the visible part is rendered, into a layer whose edges are then
  // made hard, and the layer drawn through the canvas's clip.
  QRect area = reach & QRect(0, 0, p.device()->width(), p.device()->height());
  if (p.hasClipping()) area &= p.clipBoundingRect().toAlignedRect();
  if (area.isEmpty()) return;
  QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    QPainter lp(&layer);
    lp.translate(-area.x(), -area.y());
    lp.setTransform(mapping, true);
    lp.drawPicture(0, 0, view.picture);
  }
  HardenEdges(layer);
  p.save();
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.drawImage(area.topLeft(), layer);
  p.restore();
}

void TMetafile::LoadFromStream(TStream &stream) {
  Clear();
  const QByteArray bytes = ReadRest(stream);
  frame_ = EmfSize(bytes);
  original_ = bytes;
  emfView_ = std::make_shared<EmfView>();
}

void TMetafile::SaveToStream(TStream &stream) const {
  // A recorded drawing has no EMF form yet and writes nothing.
  if (!original_.isEmpty()) stream.WriteBuffer(original_.constData(), original_.size());
}

std::unique_ptr<TGraphic> TMetafile::Clone() const {
  return std::make_unique<TMetafile>(*this);
}

std::unique_ptr<TGraphic> TSafetyMetafile::Clone() const {
  return std::make_unique<TSafetyMetafile>(*this);
}

TMetafileCanvas::TMetafileCanvas(TMetafile &metafile) : TCanvas(&list_), metafile_(&metafile) {}

TMetafileCanvas::~TMetafileCanvas() {
  Finish();
}

void TMetafileCanvas::Finish() {
  if (metafile_ == nullptr) return;
  End();
  if (!kept_.isNull())
    metafile_->TakeImage(kept_, keptAt_, drawn_); // nothing was drawn after it
  else
    metafile_->TakeRecording(list_, clipUsed_, inverted_, drawn_);
  metafile_ = nullptr;
}

bool TMetafileCanvas::KeepImage(QPoint aAt, const QImage &aImage) {
  // Only as the first drawing, on the base state without a clip: drawn
  // later through that state, it looks as drawn now.
  if (metafile_ == nullptr || Active() || !kept_.isNull() || HasClip() || aImage.isNull())
    return false;
  // Kept in the form the screen draws fastest (as every drawing cache).
  kept_ = aImage.format() == QImage::Format_ARGB32_Premultiplied
              ? aImage
              : aImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  keptAt_ = aAt;
  return true;
}

void TMetafileCanvas::Opened(QPainter &aPainter) {
  if (kept_.isNull()) return;
  const QImage image = std::exchange(kept_, QImage());
  PutImage(aPainter, keptAt_, image);
}

} // namespace lumora
