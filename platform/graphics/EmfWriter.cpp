#include "platform/graphics/EmfWriter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPicture>
#include <QPixmap>
#include <QTextItem>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "platform/system/Exception.h"

namespace lumora {

// Kept in a namespace of their own: other sources of the folder name the
// same records.
namespace {
namespace emf_out {

// The header's fields this reader uses (offsets into the EMR_HEADER record).
constexpr qsizetype kEmfHeaderType = 0;
constexpr qsizetype kEmfHeaderSize = 4;
constexpr qsizetype kEmfSignatureAt = 40;
constexpr qsizetype kEmfDescriptionCount = 60;
constexpr qsizetype kEmfDescriptionOffset = 64;
constexpr qsizetype kEmfHeaderMin = 88;
constexpr uint32_t kEmfSignature = 0x464D4520; // " EMF"

// The record types written.
enum : uint32_t {
  kEmrHeader = 1,
  kEmrPolyBezier = 2,
  kEmrPolyline = 4,
  kEmrPolyBezierTo = 5,
  kEmrPolylineTo = 6,
  kEmrEof = 14,
  kEmrSetBkMode = 18,
  kEmrSetPolyFillMode = 19,
  kEmrSetTextAlign = 22,
  kEmrSetTextColor = 24,
  kEmrMoveToEx = 27,
  kEmrSetWorldTransform = 35,
  kEmrSelectObject = 37,
  kEmrCreateBrushIndirect = 39,
  kEmrDeleteObject = 40,
  kEmrBeginPath = 59,
  kEmrEndPath = 60,
  kEmrCloseFigure = 61,
  kEmrFillPath = 62,
  kEmrStrokePath = 64,
  kEmrStretchDiBits = 81,
  kEmrExtCreateFontIndirectW = 82,
  kEmrExtTextOutW = 84,
  kEmrExtCreatePen = 95,
};

// Logical units per pixel: coordinates are whole numbers in the records, so
// a pixel is cut in sixteenths, and the world transform scales them back.
constexpr double kEmfSubUnits = 16;
// The reference device: 96 pixels per inch exactly.
constexpr int32_t kEmfDeviceWidth = 1920;
constexpr int32_t kEmfDeviceHeight = 1440;
constexpr int32_t kEmfDeviceWidthMM = 508;
constexpr int32_t kEmfDeviceHeightMM = 381;
// The objects: the drawing keeps one pen, one brush and one font at a time.
constexpr uint32_t kEmfPenSlot = 1;
constexpr uint32_t kEmfBrushSlot = 2;
constexpr uint32_t kEmfFontSlot = 3;
constexpr uint16_t kEmfHandles = 4;
constexpr uint32_t kEmfNullBrush = 0x80000005;
constexpr uint32_t kEmfNullPen = 0x80000008;
constexpr uint32_t kEmfSystemFont = 0x8000000D;

// One record being written: type and size, then little-endian fields; the
// size is set when it is taken.
class TEmfRecord {
public:
  explicit TEmfRecord(uint32_t aType) { U32(aType).U32(0); }
  TEmfRecord &U32(uint32_t aValue) {
    char b[4];
    qToLittleEndian(aValue, b);
    bytes_.append(b, 4);
    return *this;
  }
  TEmfRecord &I32(int32_t aValue) { return U32(uint32_t(aValue)); }
  TEmfRecord &F32(float aValue) {
    uint32_t u;
    std::memcpy(&u, &aValue, 4);
    return U32(u);
  }
  TEmfRecord &U8(uint8_t aValue) {
    bytes_.append(char(aValue));
    return *this;
  }
  // Left, top, right, bottom, both ends inside.
  TEmfRecord &Box(const QRect &r) {
    return I32(r.left()).I32(r.top()).I32(r.right()).I32(r.bottom());
  }
  TEmfRecord &Text(const QString &aText) {
    for (const QChar c : aText)
      U8(uint8_t(c.unicode() & 0xff)).U8(uint8_t(c.unicode() >> 8));
    return *this;
  }
  TEmfRecord &Raw(const QByteArray &aBytes) {
    bytes_.append(aBytes);
    return *this;
  }
  TEmfRecord &Pad() {
    while (bytes_.size() % 4 != 0)
      bytes_.append('\0');
    return *this;
  }
  qsizetype Size() const { return bytes_.size(); }
  QByteArray Take() {
    Pad();
    qToLittleEndian(uint32_t(bytes_.size()), bytes_.data() + 4);
    return std::move(bytes_);
  }

private:
  QByteArray bytes_;
};

int32_t EmfUnit(double v) {
  constexpr double kFar = 1 << 30;
  return int32_t(std::lround(std::clamp(std::isfinite(v) ? v : 0.0, -kFar, kFar)));
}

QPoint EmfPoint(QPointF p) {
  return QPoint(EmfUnit(p.x()), EmfUnit(p.y()));
}

// COLORREF: 0x00BBGGRR.
uint32_t EmfColour(const QColor &c) {
  const QRgb rgb = c.rgb();
  return uint32_t(qRed(rgb)) | uint32_t(qGreen(rgb)) << 8 | uint32_t(qBlue(rgb)) << 16;
}

// The one colour a brush is written as: its own for a plain or patterned
// brush, the mean of a gradient's stops or of a picture's pixels. Clear
// (alpha 0) when it paints nothing.
QColor EmfBrushColour(const QBrush &aBrush) {
  switch (aBrush.style()) {
  case Qt::NoBrush:
    return QColor(Qt::transparent);
  case Qt::LinearGradientPattern:
  case Qt::RadialGradientPattern:
  case Qt::ConicalGradientPattern: {
    const QGradientStops stops = aBrush.gradient() ? aBrush.gradient()->stops() : QGradientStops();
    if (stops.isEmpty()) return QColor(Qt::transparent);
    double r = 0, g = 0, b = 0, a = 0;
    for (const QGradientStop &stop : stops) {
      r += stop.second.redF();
      g += stop.second.greenF();
      b += stop.second.blueF();
      a += stop.second.alphaF();
    }
    const double n = double(stops.size());
    return QColor::fromRgbF(float(r / n), float(g / n), float(b / n), float(a / n));
  }
  case Qt::TexturePattern: {
    const QImage texture = aBrush.textureImage();
    if (texture.isNull()) return QColor(Qt::transparent);
    const QImage one = texture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                           .scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return QColor::fromRgba(qUnpremultiply(one.pixel(0, 0)));
  }
  default:
    return aBrush.color();
  }
}

// The hatch of a patterned brush (HS_*), or nothing for other brushes.
std::optional<uint32_t> EmfHatch(Qt::BrushStyle aStyle) {
  switch (aStyle) {
  case Qt::HorPattern:
    return 0;
  case Qt::VerPattern:
    return 1;
  case Qt::FDiagPattern:
    return 2;
  case Qt::BDiagPattern:
    return 3;
  case Qt::CrossPattern:
    return 4;
  case Qt::DiagCrossPattern:
    return 5;
  default:
    return std::nullopt;
  }
}

// The signed area of a ring: its turning direction.
double EmfRingArea(const QPolygonF &aRing) {
  double area = 0;
  for (qsizetype i = 0; i < aRing.size(); ++i) {
    const QPointF &a = aRing[i];
    const QPointF &b = aRing[(i + 1) % aRing.size()];
    area += a.x() * b.y() - b.x() * a.y();
  }
  return area / 2;
}

// A point just inside a ring, next to its leftmost corner (a convex one).
QPointF EmfInsidePoint(const QPolygonF &aRing) {
  qsizetype at = 0;
  for (qsizetype i = 1; i < aRing.size(); ++i)
    if (aRing[i].x() < aRing[at].x() ||
        (aRing[i].x() == aRing[at].x() && aRing[i].y() < aRing[at].y()))
      at = i;
  const qsizetype n = aRing.size();
  const QPointF corner = aRing[at];
  const auto toward = [&corner](QPointF p) {
    const QPointF d = p - corner;
    const double length = std::hypot(d.x(), d.y());
    return length > 0 ? d / length : QPointF();
  };
  qsizetype before = (at + n - 1) % n;
  while (before != at && aRing[before] == corner)
    before = (before + n - 1) % n;
  qsizetype after = (at + 1) % n;
  while (after != at && aRing[after] == corner)
    after = (after + 1) % n;
  return corner + (toward(aRing[before]) + toward(aRing[after])) * 1e-3;
}

// The area an alternately filled path covers as a path that covers it by
// the non-zero rule (the rule every EMF reader follows alike): the path cut
// into rings that do not cross, each turned by how deep it lies in the
// others. A single curved outline is the same area by either rule.
QPainterPath EmfWindingArea(const QPainterPath &aPath) {
  QPainterPath out;
  out.setFillRule(Qt::WindingFill);
  if (aPath.fillRule() == Qt::WindingFill) {
    out = aPath;
    return out;
  }
  int moves = 0;
  bool curved = false;
  for (int i = 0; i < aPath.elementCount(); ++i) {
    moves += aPath.elementAt(i).isMoveTo() ? 1 : 0;
    curved = curved || aPath.elementAt(i).isCurveTo();
  }
  if (curved && moves <= 1) {
    out = aPath;
    out.setFillRule(Qt::WindingFill);
    return out;
  }
  const QList<QPolygonF> rings = aPath.simplified().toSubpathPolygons();
  for (qsizetype i = 0; i < rings.size(); ++i) {
    QPolygonF ring = rings[i];
    if (ring.size() > 1 && ring.first() == ring.last()) ring.removeLast();
    if (ring.size() < 3) continue;
    const QPointF inside = EmfInsidePoint(ring);
    int depth = 0;
    for (qsizetype j = 0; j < rings.size(); ++j)
      if (j != i && rings[j].containsPoint(inside, Qt::OddEvenFill)) ++depth;
    const bool forward = EmfRingArea(ring) > 0;
    if (forward != (depth % 2 == 0)) std::reverse(ring.begin(), ring.end());
    out.addPolygon(ring);
    out.closeSubpath();
  }
  return out;
}

// Whether a subpath ends where it starts (a stroke then joins its ends).
bool EmfClosed(const QPainterPath &aPath, int aFirst, int aLast) {
  if (aLast <= aFirst) return false;
  const QPainterPath::Element &a = aPath.elementAt(aFirst);
  const QPainterPath::Element &b = aPath.elementAt(aLast);
  return a.x == b.x && a.y == b.y;
}

// The subpaths of a path: the index of the first and the last element.
std::vector<std::pair<int, int>> EmfSubpaths(const QPainterPath &aPath) {
  std::vector<std::pair<int, int>> spans;
  for (int i = 0; i < aPath.elementCount(); ++i) {
    if (aPath.elementAt(i).isMoveTo() || spans.empty())
      spans.emplace_back(i, i);
    else
      spans.back().second = i;
  }
  return spans;
}

// The paint engine writing the records. Every drawing reaches it as a
// path, a text or an image, drawn with the painter's state at that moment.
class TEmfEngine final : public QPaintEngine {
public:
  TEmfEngine() : QPaintEngine(AllFeatures) {}

  bool begin(QPaintDevice *) override {
    Add(TEmfRecord(kEmrSetBkMode).U32(1));       // TRANSPARENT
    Add(TEmfRecord(kEmrSetPolyFillMode).U32(2)); // WINDING
    Add(TEmfRecord(kEmrSetTextAlign).U32(24));   // TA_BASELINE | TA_LEFT
    return true;
  }
  bool end() override {
    // The objects are let go, as the platform leaves a metafile.
    if (pen_) Drop(kEmfPenSlot, kEmfNullPen);
    if (brush_) Drop(kEmfBrushSlot, kEmfNullBrush);
    if (font_) Drop(kEmfFontSlot, kEmfSystemFont);
    pen_.reset();
    brush_.reset();
    font_.reset();
    return true;
  }
  Type type() const override { return User; }

  void updateState(const QPaintEngineState &state) override {
    if (state.state() & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled | DirtyTransform))
      clipKnown_ = false;
  }

  void drawPath(const QPainterPath &path) override { Shape(path, true); }
  void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override {
    if (count < 1) return;
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
    if (mode == PolylineMode) {
      Shape(path, false);
      return;
    }
    path.closeSubpath();
    path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    Shape(path, true);
  }
  void drawRects(const QRectF *rects, int count) override {
    for (int i = 0; i < count; ++i) {
      QPainterPath path;
      path.addRect(rects[i]);
      Shape(path, true);
    }
  }
  void drawEllipse(const QRectF &rect) override {
    QPainterPath path;
    path.addEllipse(rect);
    Shape(path, true);
  }
  void drawLines(const QLineF *lines, int count) override {
    for (int i = 0; i < count; ++i) {
      QPainterPath path(lines[i].p1());
      path.lineTo(lines[i].p2());
      Shape(path, false);
    }
  }
  void drawPoints(const QPointF *points, int count) override {
    // A point is a dot of the pen's width, round for a round cap.
    const QPen pen = painter()->pen();
    if (pen.style() == Qt::NoPen) return;
    const double width = pen.widthF() > 0 ? pen.widthF() : 1.0;
    for (int i = 0; i < count; ++i) {
      QPainterPath dot;
      const QRectF r(points[i].x() - width / 2, points[i].y() - width / 2, width, width);
      if (pen.capStyle() == Qt::RoundCap)
        dot.addEllipse(r);
      else
        dot.addRect(r);
      Fill(dot, Transform(),
           pen.brush().style() == Qt::SolidPattern ? pen.color() : EmfBrushColour(pen.brush()));
    }
  }

  void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override {
    Image(r, pm.toImage(), sr);
  }
  void drawImage(const QRectF &r, const QImage &pm, const QRectF &sr,
                 Qt::ImageConversionFlags) override {
    Image(r, pm, sr);
  }
  void drawTiledPixmap(const QRectF &r, const QPixmap &pixmap, const QPointF &s) override {
    // The tiles as one picture of the area they cover.
    const QSize size = r.size().toSize();
    if (size.isEmpty() || pixmap.isNull()) return;
    QImage tiles(size, QImage::Format_ARGB32_Premultiplied);
    tiles.fill(Qt::transparent);
    {
      QPainter p(&tiles);
      p.drawTiledPixmap(QRectF(QPointF(0, 0), r.size()), pixmap, s);
    }
    Image(r, tiles, QRectF(QPointF(0, 0), QSizeF(size)));
  }

  void drawTextItem(const QPointF &p, const QTextItem &item) override {
    const QString text = item.text();
    const QPen pen = painter()->pen();
    const QColor colour =
        pen.brush().style() == Qt::SolidPattern ? pen.color() : EmfBrushColour(pen.brush());
    if (text.isEmpty() || pen.style() == Qt::NoPen || colour.alpha() == 0 || Faded()) return;
    const QFont font = item.font();
    const QTransform t = Transform();
    const std::optional<QPainterPath> &clip = Clip();
    if (clip) {
      const QRectF extent = QFontMetricsF(font).boundingRect(text).translated(p);
      if (!clip->contains(t.mapRect(extent))) {
        // Cut by a clip: the letters' outlines, cut.
        QPainterPath outline;
        outline.addText(p, font, text);
        outline.setFillRule(Qt::WindingFill);
        Fill(outline, t, colour);
        return;
      }
    }
    UseTransform(t);
    UseFont(font);
    if (!textColour_ || *textColour_ != EmfColour(colour)) {
      textColour_ = EmfColour(colour);
      Add(TEmfRecord(kEmrSetTextColor).U32(*textColour_));
    }
    const QPoint at = EmfPoint(p * kEmfSubUnits);
    const QFontMetricsF metrics(font);
    std::vector<int32_t> advances;
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text[i].isHighSurrogate() && i + 1 < text.size()) {
        advances.push_back(EmfUnit(metrics.horizontalAdvance(text.mid(i, 2)) * kEmfSubUnits));
        advances.push_back(0);
        ++i;
      } else {
        advances.push_back(EmfUnit(metrics.horizontalAdvance(text[i]) * kEmfSubUnits));
      }
    }
    constexpr uint32_t kStringAt = 76;
    const uint32_t stringBytes = uint32_t((text.size() * 2 + 3) & ~3);
    TEmfRecord r(kEmrExtTextOutW);
    r.Box(DeviceBox(t, QRectF(QPointF(p.x(), p.y() - metrics.ascent()),
                              QSizeF(metrics.horizontalAdvance(text), metrics.height()))));
    r.U32(2).F32(0).F32(0); // GM_ADVANCED: the world transform places the text
    r.I32(at.x()).I32(at.y()).U32(uint32_t(text.size())).U32(kStringAt);
    r.U32(0x100);                   // ETO_NO_RECT
    r.Box(QRect(0, 0, 0, 0));       // no rectangle
    r.U32(kStringAt + stringBytes); // the advances
    r.Text(text).Pad();
    for (const int32_t advance : advances)
      r.I32(advance);
    Add(std::move(r));
  }

  QByteArray records;
  uint32_t count = 0;

private:
  void Add(TEmfRecord &&aRecord) {
    records.append(aRecord.Take());
    ++count;
  }
  void Add(TEmfRecord &aRecord) { Add(std::move(aRecord)); }

  QTransform Transform() const { return painter()->combinedTransform(); }
  bool Faded() const { return painter()->opacity() <= 0; }

  // The clip in force, in device pixels; none when the painter clips not.
  const std::optional<QPainterPath> &Clip() {
    if (!clipKnown_) {
      clip_.reset();
      if (painter()->hasClipping()) clip_ = Transform().map(painter()->clipPath());
      clipKnown_ = true;
    }
    return clip_;
  }

  // The device pixels a rectangle of the drawing covers.
  static QRect DeviceBox(const QTransform &t, const QRectF &r) {
    const QRectF mapped = t.mapRect(r);
    if (!mapped.isValid()) return QRect(0, 0, 0, 0);
    return QRect(QPoint(EmfUnit(std::floor(mapped.left())), EmfUnit(std::floor(mapped.top()))),
                 QPoint(EmfUnit(std::ceil(mapped.right())), EmfUnit(std::ceil(mapped.bottom()))));
  }

  // The world transform: sixteenths of the drawing's own units, mapped as
  // the painter maps them.
  void UseTransform(const QTransform &t) {
    const QTransform world = QTransform::fromScale(1 / kEmfSubUnits, 1 / kEmfSubUnits) * t;
    if (world_ && *world_ == world) return;
    world_ = world;
    Add(TEmfRecord(kEmrSetWorldTransform)
            .F32(float(world.m11()))
            .F32(float(world.m12()))
            .F32(float(world.m21()))
            .F32(float(world.m22()))
            .F32(float(world.dx()))
            .F32(float(world.dy())));
  }

  // Selects a stock object in place of the one in aSlot and deletes that.
  void Drop(uint32_t aSlot, uint32_t aStock) {
    Add(TEmfRecord(kEmrSelectObject).U32(aStock));
    Add(TEmfRecord(kEmrDeleteObject).U32(aSlot));
  }

  // Makes an object in aSlot from its record, unless the one there is the
  // same, and selects it.
  void UseObject(std::optional<QByteArray> &aHeld, uint32_t aSlot, uint32_t aStock,
                 TEmfRecord &&aMade) {
    QByteArray made = aMade.Take();
    if (aHeld && *aHeld == made) return;
    if (aHeld) Drop(aSlot, aStock);
    aHeld = made;
    records.append(made);
    ++count;
    Add(TEmfRecord(kEmrSelectObject).U32(aSlot));
  }

  void UseBrush(const QColor &aColour, std::optional<uint32_t> aHatch) {
    UseObject(brush_, kEmfBrushSlot, kEmfNullBrush,
              std::move(TEmfRecord(kEmrCreateBrushIndirect)
                            .U32(kEmfBrushSlot)
                            .U32(aHatch ? 2 : 0) // BS_HATCHED or BS_SOLID
                            .U32(EmfColour(aColour))
                            .U32(aHatch.value_or(0))));
  }

  // A geometric pen of the drawn width in sub-units (a one-pixel pen is one
  // pixel wide where the drawing is shown at its size).
  void UsePen(const QPen &aPen, const QColor &aColour, const QTransform &t) {
    double width = aPen.widthF();
    if (aPen.isCosmetic()) {
      const double scale = std::sqrt(std::abs(t.determinant()));
      width = std::max(1.0, width) / (scale > 0 ? scale : 1.0);
    }
    uint32_t style = 0x10000; // PS_GEOMETRIC
    std::vector<uint32_t> dashes;
    switch (aPen.style()) {
    case Qt::DashLine:
      style |= 1;
      break;
    case Qt::DotLine:
      style |= 2;
      break;
    case Qt::DashDotLine:
      style |= 3;
      break;
    case Qt::DashDotDotLine:
      style |= 4;
      break;
    case Qt::CustomDashLine:
      style |= 7; // PS_USERSTYLE
      for (const qreal dash : aPen.dashPattern())
        dashes.push_back(uint32_t(EmfUnit(std::abs(dash) * std::max(width, 1.0) * kEmfSubUnits)));
      break;
    default:
      break;
    }
    switch (aPen.capStyle()) {
    case Qt::SquareCap:
      style |= 0x100;
      break;
    case Qt::FlatCap:
      style |= 0x200;
      break;
    default:
      break; // PS_ENDCAP_ROUND
    }
    switch (aPen.joinStyle()) {
    case Qt::BevelJoin:
      style |= 0x1000;
      break;
    case Qt::MiterJoin:
    case Qt::SvgMiterJoin:
      style |= 0x2000;
      break;
    default:
      break; // PS_JOIN_ROUND
    }
    TEmfRecord r(kEmrExtCreatePen);
    r.U32(kEmfPenSlot).U32(0).U32(0).U32(0).U32(0); // no bitmap
    r.U32(style).U32(uint32_t(std::max(1, EmfUnit(width * kEmfSubUnits))));
    r.U32(0).U32(EmfColour(aColour)).U32(0); // BS_SOLID
    r.U32(uint32_t(dashes.size()));
    for (const uint32_t dash : dashes)
      r.U32(dash);
    UseObject(pen_, kEmfPenSlot, kEmfNullPen, std::move(r));
  }

  void UseFont(const QFont &aFont) {
    const double dpi = painter()->device() ? painter()->device()->logicalDpiY() : 96;
    const double pixels = aFont.pixelSize() > 0 ? aFont.pixelSize() : aFont.pointSizeF() * dpi / 72;
    TEmfRecord r(kEmrExtCreateFontIndirectW);
    r.U32(kEmfFontSlot);
    r.I32(-std::max(1, EmfUnit(pixels * kEmfSubUnits))); // the em height
    r.I32(0).I32(0).I32(0).I32(int32_t(aFont.weight()));
    r.U8(aFont.italic() ? 1 : 0).U8(0).U8(0); // decorations are drawn as lines
    r.U8(1);                                  // DEFAULT_CHARSET
    r.U8(0).U8(0).U8(0).U8(0);
    const QString face = aFont.family().left(31);
    r.Text(face);
    for (qsizetype i = face.size(); i < 32; ++i)
      r.U8(0).U8(0);
    UseObject(font_, kEmfFontSlot, kEmfSystemFont, std::move(r));
  }

  // A record of points in sub-units.
  void Points(uint32_t aType, const QPolygonF &aPoints) {
    TEmfRecord r(aType);
    const QTransform world = world_.value_or(QTransform());
    r.Box(DeviceBox(world, aPoints.boundingRect()));
    r.U32(uint32_t(aPoints.size()));
    for (const QPointF &p : aPoints) {
      const QPoint q = EmfPoint(p);
      r.I32(q.x()).I32(q.y());
    }
    Add(std::move(r));
  }

  // The elements of a subpath after its start: runs of lines and of curves
  // (aTo: the ...TO records, which go on from the current point), or the
  // whole subpath as one Bézier record (lines as straight curves).
  void Segments(const QPainterPath &aPath, int aFirst, int aLast) {
    QPolygonF run;
    bool curves = false;
    const auto flush = [&] {
      if (!run.isEmpty()) Points(curves ? kEmrPolyBezierTo : kEmrPolylineTo, run);
      run.clear();
    };
    for (int i = aFirst + 1; i <= aLast; ++i) {
      const QPainterPath::Element &e = aPath.elementAt(i);
      const bool curve = e.isCurveTo();
      if (curve != curves) flush();
      curves = curve;
      if (curve && i + 2 <= aLast) {
        run << QPointF(e.x, e.y) << QPointF(aPath.elementAt(i + 1).x, aPath.elementAt(i + 1).y)
            << QPointF(aPath.elementAt(i + 2).x, aPath.elementAt(i + 2).y);
        i += 2;
      } else if (!curve) {
        run << QPointF(e.x, e.y);
      }
    }
    flush();
  }

  void OpenCurve(const QPainterPath &aPath, int aFirst, int aLast) {
    QPolygonF points{QPointF(aPath.elementAt(aFirst).x, aPath.elementAt(aFirst).y)};
    bool lines = true;
    for (int i = aFirst + 1; i <= aLast; ++i)
      lines = lines && !aPath.elementAt(i).isCurveTo();
    if (lines) {
      for (int i = aFirst + 1; i <= aLast; ++i)
        points << QPointF(aPath.elementAt(i).x, aPath.elementAt(i).y);
      Points(kEmrPolyline, points);
      return;
    }
    for (int i = aFirst + 1; i <= aLast; ++i) {
      const QPainterPath::Element &e = aPath.elementAt(i);
      const QPointF to(e.x, e.y);
      if (e.isCurveTo() && i + 2 <= aLast) {
        points << to << QPointF(aPath.elementAt(i + 1).x, aPath.elementAt(i + 1).y)
               << QPointF(aPath.elementAt(i + 2).x, aPath.elementAt(i + 2).y);
        i += 2;
      } else {
        points << points.last() << to << to;
      }
    }
    Points(kEmrPolyBezier, points);
  }

  // A path bracket of the given subpaths, each closed.
  void Bracket(const QPainterPath &aPath, const std::vector<std::pair<int, int>> &aSpans,
               uint32_t aPaint) {
    Add(TEmfRecord(kEmrBeginPath));
    for (const auto &[first, last] : aSpans) {
      const QPoint start = EmfPoint(QPointF(aPath.elementAt(first).x, aPath.elementAt(first).y));
      Add(TEmfRecord(kEmrMoveToEx).I32(start.x()).I32(start.y()));
      Segments(aPath, first, last);
      Add(TEmfRecord(kEmrCloseFigure));
    }
    Add(TEmfRecord(kEmrEndPath));
    Add(TEmfRecord(aPaint).Box(QRect(0, 0, 0, 0)));
  }

  // Fills a path of the drawing's units, mapped by t, with one colour.
  void Fill(const QPainterPath &aPath, const QTransform &t, const QColor &aColour,
            std::optional<uint32_t> aHatch = std::nullopt) {
    if (aColour.alpha() == 0 || aPath.isEmpty()) return;
    QPainterPath area;
    QTransform at = t;
    const std::optional<QPainterPath> &clip = Clip();
    const QTransform sub = QTransform::fromScale(kEmfSubUnits, kEmfSubUnits);
    if (clip && !clip->contains(t.map(aPath).controlPointRect())) {
      area = EmfWindingArea(sub.map(t.map(aPath)).intersected(sub.map(*clip)));
      at = QTransform();
    } else {
      area = EmfWindingArea(sub.map(aPath));
    }
    const auto spans = EmfSubpaths(area);
    std::vector<std::pair<int, int>> shown;
    for (const auto &span : spans)
      if (span.second > span.first) shown.push_back(span);
    if (shown.empty()) return;
    UseTransform(at);
    UseBrush(aColour, aHatch);
    Bracket(area, shown, kEmrFillPath);
  }

  // Strokes a path of the drawing's units, mapped by t, with the pen.
  void Stroke(const QPainterPath &aPath, const QTransform &t, const QPen &aPen,
              const QColor &aColour) {
    if (aColour.alpha() == 0 || aPath.isEmpty()) return;
    const std::optional<QPainterPath> &clip = Clip();
    if (clip) {
      QPainterPathStroker stroker(aPen);
      QPainterPath outline;
      if (aPen.isCosmetic()) {
        stroker.setWidth(std::max<qreal>(1, aPen.widthF()));
        outline = stroker.createStroke(t.map(aPath));
      } else {
        outline = t.map(stroker.createStroke(aPath));
      }
      if (!clip->contains(outline.controlPointRect())) {
        // Cut by a clip: the stroke's outline, cut, filled.
        outline.setFillRule(Qt::WindingFill);
        Fill(outline, QTransform(), aColour);
        return;
      }
    }
    const QPainterPath sub = QTransform::fromScale(kEmfSubUnits, kEmfSubUnits).map(aPath);
    std::vector<std::pair<int, int>> closed;
    std::vector<std::pair<int, int>> open;
    for (const auto &span : EmfSubpaths(sub)) {
      if (span.second <= span.first) continue;
      (EmfClosed(sub, span.first, span.second) ? closed : open).push_back(span);
    }
    if (closed.empty() && open.empty()) return;
    UseTransform(t);
    UsePen(aPen, aColour, t);
    if (!closed.empty()) Bracket(sub, closed, kEmrStrokePath);
    for (const auto &[first, last] : open)
      OpenCurve(sub, first, last);
  }

  void Shape(const QPainterPath &aPath, bool aFillable) {
    if (Faded()) return;
    const QTransform t = Transform();
    if (aFillable) {
      const QBrush brush = painter()->brush();
      Fill(aPath, t, EmfBrushColour(brush), EmfHatch(brush.style()));
    }
    const QPen pen = painter()->pen();
    if (pen.style() != Qt::NoPen)
      Stroke(aPath, t, pen,
             pen.brush().style() == Qt::SolidPattern ? pen.color() : EmfBrushColour(pen.brush()));
  }

  // An image drawn: the part sr of it into r, with its transparency (and
  // the painter's opacity, and the clip as transparency) where it has any.
  void Image(const QRectF &r, const QImage &aImage, const QRectF &sr) {
    if (Faded() || aImage.isNull() || r.isEmpty()) return;
    const QRect source = sr.toAlignedRect() & aImage.rect();
    if (source.isEmpty()) return;
    QImage image = aImage.copy(source).convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    const QTransform t = Transform();
    const double opacity = painter()->opacity();
    const std::optional<QPainterPath> &clip = Clip();
    const bool cut = clip && !clip->contains(t.mapRect(r));
    bool clear = false;
    for (int y = 0; y < h; ++y) {
      auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
      for (int x = 0; x < w; ++x) {
        int alpha = qAlpha(line[x]);
        if (opacity < 1) alpha = int(std::lround(alpha * opacity));
        if (cut && alpha != 0) {
          const QPointF centre(r.left() + (x + 0.5) * r.width() / w,
                               r.top() + (y + 0.5) * r.height() / h);
          if (!clip->contains(t.map(centre))) alpha = 0;
        }
        line[x] = (line[x] & 0x00ffffffu) | uint32_t(alpha) << 24;
        clear = clear || alpha != 255;
      }
    }
    // A bottom-up bitmap, rows padded to four bytes: 32 bits with alpha
    // where the image shows what is under it, else 24.
    const int bits = clear ? 32 : 24;
    const int stride = (w * bits / 8 + 3) & ~3;
    QByteArray pixels(qsizetype(stride) * h, '\0');
    for (int y = 0; y < h; ++y) {
      const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(h - 1 - y));
      char *out = pixels.data() + qsizetype(y) * stride;
      for (int x = 0; x < w; ++x) {
        char *px = out + x * (bits / 8);
        px[0] = char(qBlue(line[x]));
        px[1] = char(qGreen(line[x]));
        px[2] = char(qRed(line[x]));
        if (bits == 32) px[3] = char(qAlpha(line[x]));
      }
    }
    UseTransform(t);
    const QRect target(EmfPoint(r.topLeft() * kEmfSubUnits),
                       EmfPoint(r.bottomRight() * kEmfSubUnits));
    constexpr uint32_t kHead = 80;
    constexpr uint32_t kInfo = 40;
    TEmfRecord rec(kEmrStretchDiBits);
    rec.Box(DeviceBox(t, r));
    rec.I32(target.left()).I32(target.top());
    rec.I32(0).I32(0).I32(w).I32(h);
    rec.U32(kHead).U32(kInfo).U32(kHead + kInfo).U32(uint32_t(pixels.size()));
    rec.U32(0);           // DIB_RGB_COLORS
    rec.U32(0x00CC0020u); // SRCCOPY
    rec.I32(target.right() - target.left()).I32(target.bottom() - target.top());
    rec.U32(kInfo).I32(w).I32(h).U32(1u | uint32_t(bits) << 16).U32(0); // BI_RGB
    rec.U32(uint32_t(pixels.size())).I32(3780).I32(3780).U32(0).U32(0);
    rec.Raw(pixels);
    Add(std::move(rec));
  }

  std::optional<QTransform> world_;
  std::optional<QByteArray> pen_;
  std::optional<QByteArray> brush_;
  std::optional<QByteArray> font_;
  std::optional<uint32_t> textColour_;
  std::optional<QPainterPath> clip_;
  bool clipKnown_ = false;
};

// The device the drawing is replayed on: of the frame's size, at the
// resolution a recording is made at, so that it replays unscaled.
class TEmfDevice final : public QPaintDevice {
public:
  explicit TEmfDevice(QSize aSize) : size_(aSize) {}
  QPaintEngine *paintEngine() const override { return &engine_; }
  TEmfEngine &Engine() const { return engine_; }

protected:
  int metric(PaintDeviceMetric metric) const override {
    static const QPicture kPicture;
    switch (metric) {
    case PdmWidth:
      return size_.width();
    case PdmHeight:
      return size_.height();
    case PdmWidthMM:
      return int(25.4 * size_.width() / kPicture.logicalDpiX());
    case PdmHeightMM:
      return int(25.4 * size_.height() / kPicture.logicalDpiY());
    case PdmDpiX:
    case PdmPhysicalDpiX:
      return kPicture.logicalDpiX();
    case PdmDpiY:
    case PdmPhysicalDpiY:
      return kPicture.logicalDpiY();
    case PdmNumColors:
      return 16777216;
    case PdmDepth:
      return 32;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return int(devicePixelRatioFScale());
    default:
      return QPaintDevice::metric(metric);
    }
  }

private:
  QSize size_;
  mutable TEmfEngine engine_;
};

} // namespace emf_out
} // namespace

QByteArray EmfFromRecording(const TMetafile &aDrawing, QSize aSize, const QString &aCreator,
                            const QString &aDescription) {
  const int w = aSize.width(), h = aSize.height();
  if (w < 1 || h < 1 || int64_t(w) * h > kMaxPicturePixels)
    throw Exception(QStringLiteral("Can't Create Image(emf)"));
  emf_out::TEmfDevice device(aSize);
  {
    TCanvas canvas(&device);
    aDrawing.Play(canvas, TPoint{0, 0});
    canvas.End();
  }
  const emf_out::TEmfEngine &engine = device.Engine();

  // The header: the frame in device pixels and in hundredths of a
  // millimetre at 96 per inch, and the two texts as the platform stores
  // them (creator NUL description NUL NUL).
  QString text;
  for (const QString *part : {&aCreator, &aDescription}) {
    for (const QChar c : *part)
      if (c.unicode() != 0) text.append(c);
    text.append(QChar(0));
  }
  text.append(QChar(0));
  constexpr uint32_t kHeaderFixed = 108;
  emf_out::TEmfRecord header(emf_out::kEmrHeader);
  header.Box(QRect(0, 0, w, h));
  header.I32(0)
      .I32(0)
      .I32(emf_out::EmfUnit(w * 2540.0 / 96))
      .I32(emf_out::EmfUnit(h * 2540.0 / 96));
  header.U32(emf_out::kEmfSignature).U32(0x10000);
  const qsizetype byteCountAt = header.Size();
  header.U32(0)
      .U32(engine.count + 2)
      .U32(emf_out::kEmfHandles); // bytes, records, handles (+ reserved 0)
  header.U32(uint32_t(text.size())).U32(kHeaderFixed).U32(0); // description; no palette
  header.I32(emf_out::kEmfDeviceWidth)
      .I32(emf_out::kEmfDeviceHeight)
      .I32(emf_out::kEmfDeviceWidthMM)
      .I32(emf_out::kEmfDeviceHeightMM);
  header.U32(0).U32(0).U32(0); // no pixel format, not OpenGL
  header.I32(emf_out::kEmfDeviceWidthMM * 1000).I32(emf_out::kEmfDeviceHeightMM * 1000);
  header.Text(text);
  QByteArray bytes = header.Take();
  bytes.append(engine.records);
  emf_out::TEmfRecord eof(emf_out::kEmrEof);
  eof.U32(0).U32(16).U32(20); // no palette; the size of this record
  bytes.append(eof.Take());
  qToLittleEndian(uint32_t(bytes.size()), bytes.data() + byteCountAt);
  return bytes;
}

bool ReadEmfDescription(const QByteArray &aBytes, QString &aCreator, QString &aDescription) {
  aCreator.clear();
  aDescription.clear();
  if (aBytes.size() < emf_out::kEmfHeaderMin) return false;
  const auto u32 = [&aBytes](qsizetype aAt) {
    return qFromLittleEndian<uint32_t>(aBytes.constData() + aAt);
  };
  if (u32(emf_out::kEmfHeaderType) != emf_out::kEmrHeader ||
      u32(emf_out::kEmfSignatureAt) != emf_out::kEmfSignature)
    return false;
  const uint32_t headerSize = u32(emf_out::kEmfHeaderSize);
  const uint32_t count = u32(emf_out::kEmfDescriptionCount);
  const uint32_t offset = u32(emf_out::kEmfDescriptionOffset);
  if (count == 0 || offset == 0) return false;
  // The texts lie inside the header record and inside the bytes.
  const uint64_t end = uint64_t(offset) + uint64_t(count) * 2;
  if (offset < emf_out::kEmfHeaderMin || end > headerSize || end > uint64_t(aBytes.size()))
    return false;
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
