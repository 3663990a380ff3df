#include "platform/graphics/Canvas.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QVector>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/graphics/CoverPass.h"
#include "platform/graphics/DisplayList.h"
#include "platform/graphics/Graphic.h"

namespace lumora {

namespace {

// The advances of texts in fonts, as aMeasure gives them. Shaping a text
// is most of measuring it, and pages measure the same short texts over and
// over (notes, labels, a tool's scale numbers, every line of a text box at
// each re-make), so advances are kept by font and text: per thread, as
// pictures are also drawn off the main thread, and forgotten all at once
// when many have gathered.
template <class T, T (*aMeasure)(const QFont &, const QString &)> class TKeptAdvances {
public:
  static T Of(const QFont &aFont, const QString &aText) {
    // A per-thread memo of a pure function: no program state.
    thread_local TKeptAdvances kept;
    return kept.Find(aFont, aText);
  }

private:
  static constexpr qsizetype kMaxKept = 8192;

  T Find(const QFont &aFont, const QString &aText) {
    // Texts come in runs of one font, mostly as copies of one QFont, which
    // compare without hashing the font; and the texts measured last in it
    // are often measured again at once (a few lines measured to place
    // them, then each to draw it): they are compared before any text is
    // hashed.
    if (ofLast_ == nullptr || !(lastFont_ == aFont)) {
      ofLast_ = &widths_[aFont];
      lastFont_ = aFont;
      recent_.fill(TRecent{});
    } else {
      for (const TRecent &r : recent_)
        if (!r.text.isNull() && r.text == aText) return r.width;
    }
    if (const auto found = ofLast_->constFind(aText); found != ofLast_->cend())
      return Remember(aText, *found);
    const T width = aMeasure(aFont, aText);
    if (++kept_ > kMaxKept) {
      widths_.clear();
      kept_ = 1;
      ofLast_ = &widths_[aFont];
    }
    ofLast_->insert(aText, width);
    return Remember(aText, width);
  }

  T Remember(const QString &aText, T aWidth) {
    recent_[next_] = TRecent{aText, aWidth};
    next_ = (next_ + 1) % recent_.size();
    return aWidth;
  }

  struct TRecent {
    QString text;
    T width{};
  };
  QHash<QFont, QHash<QString, T>> widths_;
  qsizetype kept_ = 0;
  QFont lastFont_;
  QHash<QString, T> *ofLast_ = nullptr;
  std::array<TRecent, 4> recent_;
  std::size_t next_ = 0;
};

int MeasureAdvance(const QFont &aFont, const QString &aText) {
  return QFontMetrics(aFont).horizontalAdvance(aText);
}

double MeasureExactAdvance(const QFont &aFont, const QString &aText) {
  return QFontMetricsF(aFont).horizontalAdvance(aText);
}

int TextAdvance(const QFont &aFont, const QString &aText) {
  return TKeptAdvances<int, MeasureAdvance>::Of(aFont, aText);
}

double ExactTextAdvance(const QFont &aFont, const QString &aText) {
  return TKeptAdvances<double, MeasureExactAdvance>::Of(aFont, aText);
}

// Qt shares a stretched image's rows out over its own threads in runs of
// 64 once a drawing covers 96 rows or more, and waits for them idle. For a
// picture of up to about a screenful the hand-over costs more than it
// saves (a reduced photo, a thumbnail's pictures), so such a drawing is
// made here in bands of rows too few to be shared out: the same samples at
// the same places, the bands only clipping it.
constexpr int kBandRows = 64;
constexpr int kSharedFromRows = 96;
constexpr qint64 kBandedMostPixels = 512 * 1024;

void DrawStretched(QPainter &aPainter, const QImage &aImage) {
  const QTransform world = aPainter.worldTransform();
  const QRect drawn = world.mapRect(QRectF(aImage.rect())).toAlignedRect();
  const bool raster = aPainter.device() && aPainter.device()->devType() == QInternal::Image &&
                      aPainter.paintEngine() &&
                      aPainter.paintEngine()->type() == QPaintEngine::Raster;
  if (!raster || drawn.height() < kSharedFromRows ||
      qint64(drawn.width()) * drawn.height() > kBandedMostPixels) {
    aPainter.drawImage(QPoint(0, 0), aImage);
    return;
  }
  for (int top = drawn.top(); top <= drawn.bottom(); top += kBandRows) {
    aPainter.save();
    aPainter.resetTransform();
    aPainter.setClipRect(QRect(drawn.left(), top, drawn.width(), kBandRows), Qt::IntersectClip);
    aPainter.setWorldTransform(world);
    aPainter.drawImage(QPoint(0, 0), aImage);
    aPainter.restore();
  }
}

// The Japanese faces of the documents had a cell exactly one em high with
// the baseline at 0.88 em; the Noto CJK families that stand in for them put
// their ideographic box at the same place, so the cell is kept at one em and
// text lands where the documents expect it.
constexpr double kCjkAscent = 0.88;

bool IsCjkStandIn(const QString &family) {
  return family == QLatin1String("Noto Sans CJK JP") ||
         family == QLatin1String("Noto Sans Mono CJK JP") ||
         family == QLatin1String("Noto Serif CJK JP");
}

struct CellMetrics {
  int ascent = 0;
  int descent = 0;
};

CellMetrics MetricsOf(const QFont &font) {
  if (IsCjkStandIn(font.family()) && font.pixelSize() > 0) {
    const int em = font.pixelSize();
    const int ascent = int(std::lround(em * kCjkAscent));
    return {ascent, em - ascent};
  }
  const QFontMetrics fm(font);
  return {fm.ascent(), fm.descent()};
}

int RoundHalfAway(double v) {
  return int(std::lround(v));
}

// The last pixel a line from a to b covers before b, on the line's major
// axis (b itself is not drawn).
// Ends far apart (a damaged size) are measured in 64 bits: their difference
// does not fit an int.
QPoint PixelBeforeEnd(QPoint a, QPoint b) {
  const int64_t dx = int64_t(b.x()) - a.x();
  const int64_t dy = int64_t(b.y()) - a.y();
  const int64_t n = std::max(std::abs(dx), std::abs(dy));
  const double t = double(n - 1) / double(n);
  const auto along = [](int from, int64_t d, double t) {
    return int(std::clamp<int64_t>(from + std::llround(double(d) * t), INT_MIN, INT_MAX));
  };
  return {along(a.x(), dx, t), along(a.y(), dy, t)};
}

QVector<qreal> DashPattern(TPenStyle style) {
  // The platform's cosmetic pen patterns, in pixels (on, off, ...).
  switch (style) {
  case psDash:
    return {18, 6};
  case psDot:
    return {3, 3};
  case psDashDot:
    return {9, 6, 3, 6};
  case psDashDotDot:
    return {9, 3, 3, 3, 3, 3};
  default:
    return {};
  }
}

QPolygon ToQPolygon(std::span<const TPoint> points) {
  QPolygon polygon;
  polygon.reserve(qsizetype(points.size()));
  for (const TPoint &p : points)
    polygon << QPoint(p.X, p.Y);
  return polygon;
}

// The part of the plane where a clip can matter, in the painter's
// coordinates, with a margin: the device's pixels, or on a recording as far
// as a page at a high zoom reaches.
QRect ClipReach(const QPainter &aPainter, const QPaintDevice *aDevice) {
  constexpr int kRecordingReach = 1 << 14;
  constexpr int kMargin = 64;
  if (aDevice == nullptr || IsRecordingDevice(aDevice))
    return {-kRecordingReach, -kRecordingReach, 2 * kRecordingReach, 2 * kRecordingReach};
  const QRect pixels(0, 0, aDevice->width(), aDevice->height());
  const QTransform toPainter = aPainter.transform().inverted();
  return toPainter.mapRect(pixels).adjusted(-kMargin, -kMargin, kMargin, kMargin);
}

// The polygon as a region, made only within aReach, one row of pixels at a
// time (a row holds the pixels whose middles lie inside): for a polygon far
// larger than what can be seen, whose region would be made over all its
// rows.
QRegion PolygonRegionWithin(const QPolygon &aPolygon, bool aWinding, const QRect &aReach) {
  const QRect rows = aPolygon.boundingRect() & aReach;
  if (rows.isEmpty() || aPolygon.size() < 3) return {};
  std::vector<QRect> spans;
  std::vector<std::pair<double, int>> crossings; // x, and +1 down or -1 up
  for (int y = rows.top(); y <= rows.bottom(); ++y) {
    const double middle = y + 0.5;
    crossings.clear();
    for (qsizetype i = 0; i < aPolygon.size(); ++i) {
      const QPoint a = aPolygon[i];
      const QPoint b = aPolygon[(i + 1) % aPolygon.size()];
      if ((a.y() <= middle) == (b.y() <= middle)) continue;
      const double x = a.x() + (middle - a.y()) * (double(b.x()) - a.x()) / (double(b.y()) - a.y());
      crossings.emplace_back(x, b.y() > a.y() ? 1 : -1);
    }
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    for (size_t k = 0; k + 1 < crossings.size(); ++k) {
      winding += aWinding ? crossings[k].second : 1;
      if (aWinding ? winding == 0 : winding % 2 == 0) continue;
      const double from = std::max<double>(crossings[k].first, rows.left());
      const double to = std::min<double>(crossings[k + 1].first, rows.right() + 1);
      const int first = int(std::ceil(from - 0.5)), last = int(std::ceil(to - 0.5)) - 1;
      if (first > last) continue;
      if (!spans.empty() && spans.back().y() == y && spans.back().right() + 1 >= first)
        spans.back().setRight(std::max(spans.back().right(), last));
      else
        spans.emplace_back(first, y, last - first + 1, 1);
    }
  }
  QRegion region;
  region.setRects(spans.data(), int(spans.size()));
  return region;
}

// The ellipse inscribed in aBox as a region, made only within aReach (a
// region is made row by row): a row of pixels whose middle lies inside the
// ellipse, within the reach.
QRegion EllipseRegionWithin(const QRect &aBox, const QRect &aReach) {
  const QRect rows = aBox & aReach;
  if (rows.isEmpty()) return {};
  const double cx = aBox.x() + aBox.width() / 2.0, cy = aBox.y() + aBox.height() / 2.0;
  const double rx = aBox.width() / 2.0, ry = aBox.height() / 2.0;
  std::vector<QRect> spans;
  spans.reserve(size_t(rows.height()));
  for (int y = rows.top(); y <= rows.bottom(); ++y) {
    const double dy = (y + 0.5 - cy) / ry;
    if (!(std::fabs(dy) < 1)) continue;
    const double half = rx * std::sqrt(1 - dy * dy);
    const int from = std::max(rows.left(), int(std::ceil(cx - half - 0.5)));
    const int to = std::min(rows.right(), int(std::floor(cx + half - 0.5)));
    if (from <= to) spans.emplace_back(from, y, to - from + 1, 1);
  }
  QRegion region;
  region.setRects(spans.data(), int(spans.size()));
  return region;
}

// The QFont for a description and a character spacing. A page makes a
// canvas for every object it draws, mostly in a few fonts: the fonts made
// lately in this thread are kept, so that those canvases share one QFont
// rather than each look the face up and measure it again, and copies of
// one QFont compare at once where fonts are compared further on (the kept
// widths and layouts, the font changes a recording keeps). The face chosen
// depends on the GUI application's font database, so without one nothing
// is kept.
QFont SharedQFont(const TLogFont &aLogFont, int aCharExtra) {
  const auto make = [&] {
    QFont font = MakeQFont(aLogFont);
    if (aCharExtra != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, aCharExtra);
    return font;
  };
  if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr) return make();
  struct TMade {
    TLogFont logFont;
    int charExtra = 0;
    QFont font;
  };
  constexpr std::size_t kKept = 8;
  thread_local std::vector<TMade> made;
  for (auto at = made.begin(); at != made.end(); ++at)
    if (at->charExtra == aCharExtra && at->logFont == aLogFont) {
      std::rotate(made.begin(), at, at + 1);
      return made.front().font;
    }
  if (made.size() == kKept) made.pop_back();
  made.insert(made.begin(), TMade{aLogFont, aCharExtra, make()});
  return made.front().font;
}

// Whether a drawing that reaches no further than aReach grown by aMargin
// (the painter's coordinates, turned or scaled as it draws) is cut away
// whole by aLimit, the bound set in the device's coordinates on an image
// canvas of its own painter: it would change no pixel, and is skipped (a
// see-through object drawn again only where what lies under it changed
// draws most of itself outside). Smoothing may spread a pixel further on
// the device.
bool CutByLimit(const QPainter &p, const QRect &aLimit, const QRect &aReach, int aMargin) {
  const QPaintDevice *device = p.device();
  if (aLimit.isNull() || !device || device->devType() != QInternal::Image) return false;
  const QTransform mapping = p.combinedTransform();
  const QRect reach = aReach.normalized().adjusted(-aMargin, -aMargin, aMargin, aMargin);
  QRect onDevice;
  if (mapping.type() <= QTransform::TxTranslate) {
    // Asked for every line: a shift is counted in whole pixels, a part of
    // one taken as a whole one more.
    const int dx = int(std::floor(mapping.dx())), dy = int(std::floor(mapping.dy()));
    onDevice = reach.translated(dx, dy).adjusted(0, 0, 1, 1);
  } else if (mapping.type() != QTransform::TxProject) {
    onDevice = mapping.mapRect(QRectF(reach)).toAlignedRect();
  } else {
    return false;
  }
  return !onDevice.adjusted(-2, -2, 2, 2).intersects(aLimit);
}

// The same for a line or outline of a pen aPenWidth wide: its ends, joins
// and smoothing reach at most that far and two pixels more.
bool CutStrokeByLimit(const QPainter &p, const QRect &aLimit, const QRect &aReach, int aPenWidth) {
  return CutByLimit(p, aLimit, aReach, std::max(aPenWidth, 1) + 2);
}

// The not-XOR mode drawn without Qt's raster operation. Qt hands the spans
// of a raster-operation fill to its own worker threads once a shape has a
// few dozen of them (an outline some fifty pixels high), and waking those
// threads costs far more than the fill: a drag's rubber outline took tens
// of microseconds a step that way. Onto an image of 32-bit pixels, a shape
// is drawn instead as a mask of the pixels it covers, the brush's pixels
// first and then the pen's as Qt draws them, and each covered pixel
// becomes NOT(colour XOR pixel), which is what Qt's operation gives those
// formats. aArea holds the shape in the painter's coordinates (before the
// pen's width). Answers false, having drawn nothing, where this does not
// apply (another mode or device, smoothing, a transform other than a
// whole-pixel shift, one-pixel pens, colours that are not opaque,
// patterned brushes, large shapes); the caller then draws through Qt.
template <class TDraw> bool DrawNotXor(QPainter &p, const QRect &aArea, TDraw &&aDraw) {
  if (p.compositionMode() != QPainter::RasterOp_NotSourceXorDestination) return false;
  QPaintDevice *device = p.device();
  if (!device || device->devType() != QInternal::Image) return false;
  auto *image = static_cast<QImage *>(device);
  if ((image->format() != QImage::Format_ARGB32_Premultiplied &&
       image->format() != QImage::Format_RGB32) ||
      image->devicePixelRatio() != 1.0 || !image->isDetached())
    return false;
  if (p.testRenderHint(QPainter::Antialiasing)) return false;
  const QTransform shift = p.combinedTransform();
  if (shift.type() > QTransform::TxTranslate || shift.dx() != std::floor(shift.dx()) ||
      shift.dy() != std::floor(shift.dy()))
    return false;
  const QPen pen = p.pen();
  const QBrush brush = p.brush();
  const bool stroke = pen.style() != Qt::NoPen;
  const bool fill = brush.style() != Qt::NoBrush;
  // A one-pixel (cosmetic) pen draws its segments one by one, and Qt
  // inverts a pixel where two of them cross twice; a mask covers it once.
  // A wide pen is filled as one outline, each pixel once, as the mask is.
  if (stroke && pen.isCosmetic()) return false;
  if ((stroke && (pen.brush().style() != Qt::SolidPattern || pen.color().alpha() != 255)) ||
      (fill && (brush.style() != Qt::SolidPattern || brush.color().alpha() != 255 ||
                !brush.transform().isIdentity())))
    return false;
  const QPoint offset(int(shift.dx()), int(shift.dy()));
  // Room for the pen around the shape: its width on either side covers
  // round and square ends and mitred corners up to Qt's default limit.
  const int margin = 2 * std::max(1, int(std::ceil(pen.widthF()))) + 2;
  QRect area = aArea.normalized().translated(offset).adjusted(-margin, -margin, margin, margin);
  area &= image->rect();
  // The painter works its clip region out afresh on each call: once here.
  const bool clipped = p.hasClipping();
  const QRegion clip = clipped ? p.clipRegion() : QRegion();
  if (clipped) area &= clip.boundingRect().translated(offset);
  if (area.isEmpty()) return true;
  // The mask costs with the shape's area, Qt's threads with its outline:
  // past some 450 x 450 pixels (a page-sized outline), Qt's way is quicker.
  constexpr qint64 kMostMaskPixels = 200'000;
  if (qint64(area.width()) * area.height() > kMostMaskPixels) return false;

  QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
  auto pass = [&](const QPen &aPen, const QBrush &aBrush, QRgb aColour) {
    mask.fill(Qt::transparent);
    {
      QPainter m(&mask);
      m.setRenderHint(QPainter::Antialiasing, false);
      m.translate(offset.x() - area.left(), offset.y() - area.top());
      if (clipped) m.setClipRegion(clip);
      m.setPen(aPen);
      m.setBrush(aBrush);
      aDraw(m);
    }
    const QRgb colour = aColour | 0xff000000u;
    const int left = area.left();
    for (int y = 0; y < area.height(); ++y) {
      const auto *covered = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
      auto *pixel = reinterpret_cast<QRgb *>(image->scanLine(area.top() + y)) + left;
      for (int x = 0; x < area.width(); ++x)
        if (qAlpha(covered[x]) != 0) pixel[x] = ~(colour ^ pixel[x]);
    }
  };
  if (fill) pass(Qt::NoPen, QBrush(Qt::black), brush.color().rgba());
  if (stroke) {
    QPen mark = pen;
    mark.setColor(Qt::black);
    pass(mark, Qt::NoBrush, pen.color().rgba());
  }
  return true;
}

} // namespace

TLogFont LogFontOf(const TFont &font) {
  TLogFont lf;
  lf.lfHeight = font.Height();
  lf.lfWeight = (font.Style() & fsBold) ? 700 : 400;
  lf.lfItalic = (font.Style() & fsItalic) != 0;
  lf.lfUnderline = (font.Style() & fsUnderline) != 0;
  lf.lfStrikeOut = (font.Style() & fsStrikeOut) != 0;
  lf.lfCharSet = font.Charset();
  lf.lfPitchAndFamily = font.Pitch() == TFontPitch::fpFixed      ? 1
                        : font.Pitch() == TFontPitch::fpVariable ? 2
                                                                 : 0;
  lf.lfFaceName = font.Name();
  return lf;
}

QFont MakeQFont(const TLogFont &lf) {
  QFont font(FontFamilyFor(lf.lfFaceName));
  font.setKerning(false); // the platform does not kern, so widths add up
  font.setWeight(QFont::Weight(std::clamp(lf.lfWeight == 0 ? 400 : lf.lfWeight, 1, 1000)));
  font.setItalic(lf.lfItalic);
  font.setUnderline(lf.lfUnderline);
  font.setStrikeOut(lf.lfStrikeOut);
  if (lf.lfPitchAndFamily & 1) font.setFixedPitch(true);

  const int height = lf.lfHeight == 0 ? -12 : lf.lfHeight; // 0 asks for a default size
  int em = std::min(std::abs(height), 10000);
  if (height > 0 && !IsCjkStandIn(font.family())) {
    // A positive height is the cell height: scale the em by the face's
    // cell-to-em ratio.
    QFont probe = font;
    probe.setPixelSize(1000);
    const QFontMetricsF fm(probe);
    const double cell = fm.ascent() + fm.descent();
    if (cell > 0) em = std::max(1, RoundHalfAway(height * 1000.0 / cell));
  }
  font.setPixelSize(std::max(1, em));

  if (lf.lfWidth != 0) {
    // The width is the average character width; Qt takes a stretch factor.
    const int average = QFontMetrics(font).averageCharWidth();
    if (average > 0)
      font.setStretch(std::clamp(RoundHalfAway(std::abs(lf.lfWidth) * 100.0 / average), 1, 4000));
  }
  return font;
}

TCanvas::TCanvas(QPaintDevice *device) : device_(device), owned_(std::make_unique<QPainter>()) {
  painter_ = owned_.get();
}

TCanvas::TCanvas(QPainter *painter) : device_(painter->device()), painter_(painter) {
  painter_->save(); // the owner's state, given back at destruction
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->save(); // the canvas's base state, below any clip it sets
}

TCanvas::~TCanvas() {
  if (cover_ != nullptr) {
    Settle();
    cover_->canvas_ = nullptr;
  }
  if (owned_) {
    End();
  } else if (painter_->isActive()) {
    painter_->restore();
    painter_->restore();
  }
}

void TCanvas::End() {
  Settle();
  if (owned_ && owned_->isActive()) {
    owned_->restore();
    owned_->end();
  }
}

bool TCanvas::Active() const {
  return painter_->isActive();
}

QPainter &TCanvas::Painter() {
  return Open();
}

void TCanvas::Settle() const {
  if (cover_ != nullptr) cover_->Paint();
}

QPainter &TCanvas::Open() {
  Settle();
  return OpenGathering();
}

QPainter &TCanvas::OpenGathering() {
  if (owned_ && !owned_->isActive()) Ready();
  if (owned_ && !owned_->isActive() && device_ != nullptr) {
    owned_->begin(device_);
    owned_->setRenderHint(QPainter::Antialiasing, false);
    owned_->save();
    if (!limit_.isNull()) owned_->setClipRect(limit_, Qt::IntersectClip);
    if (clip_) owned_->setClipRegion(*clip_, Qt::IntersectClip);
    Opened(*owned_);
  }
  return *painter_;
}

bool TCanvas::KeepImage(QPoint, const QImage &) {
  return false;
}

void TCanvas::PutImage(QPainter &aPainter, QPoint aAt, const QImage &aImage) {
  aPainter.save();
  aPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  aPainter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  aPainter.translate(aAt.x(), aAt.y());
  aPainter.drawImage(QPoint(0, 0), aImage);
  aPainter.restore();
}

void TCanvas::ApplyMode(QPainter &p) {
  if (pen_.Mode() == pmNotXor) inverted_ = true;
  p.setCompositionMode(pen_.Mode() == pmNotXor ? QPainter::RasterOp_NotSourceXorDestination
                                               : QPainter::CompositionMode_SourceOver);
}

void TCanvas::ApplyPen(QPainter &p) {
  if (pen_.Style() == psClear || pen_.Color() == clNone) {
    p.setPen(Qt::NoPen);
    return;
  }
  const std::tuple key(pen_.Color(), pen_.Width(), pen_.Style());
  if (penKey_ == key) {
    p.setPen(qpen_);
    return;
  }
  QPen pen(ToQColor(pen_.Color()));
  if (pen_.Width() <= 1) {
    pen.setWidth(0); // cosmetic: one pixel, both ends covered
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    const QVector<qreal> dashes = DashPattern(pen_.Style());
    if (!dashes.isEmpty()) pen.setDashPattern(dashes);
  } else {
    // Wide pens are solid with round ends and joins, as the platform makes them.
    pen.setWidth(pen_.Width());
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  penKey_ = key;
  qpen_ = pen;
  p.setPen(pen);
}

void TCanvas::ApplyBrush(QPainter &p) {
  if (brush_.Style() == bsClear || brush_.Color() == clNone) {
    p.setBrush(Qt::NoBrush);
    return;
  }
  if (brushKey_ != brush_.Color()) {
    brushKey_ = brush_.Color();
    qbrush_ = QBrush(ToQColor(brush_.Color()));
  }
  p.setBrush(qbrush_);
}

namespace {

// How far from the origin the drawn area is kept: further than any picture
// reaches, and far enough inside the integers that growing and joining
// rectangles cannot overflow them (a damaged object may stand at their
// very edge).
constexpr int64_t kFarthestDrawn = int64_t(1) << 28;

QRect NearEnough(const QRect &aArea) {
  const auto inside = [](int aValue) {
    return int(std::clamp<int64_t>(aValue, -kFarthestDrawn, kFarthestDrawn));
  };
  return QRect(QPoint(inside(aArea.left()), inside(aArea.top())),
               QPoint(inside(aArea.right()), inside(aArea.bottom())));
}

} // namespace

void TCanvas::Touch(const QRect &area) {
  drawn_ |= NearEnough(area).normalized();
}

void TCanvas::TouchStroke(const QRect &area) {
  // Half the widest pen grows the area kept near enough by no more than
  // the integers still hold.
  const int grow = pen_.Width() > 1 ? pen_.Width() / 2 + 1 : 0;
  drawn_ |= NearEnough(area).adjusted(-grow, -grow, grow, grow).normalized();
}

HFONT TCanvas::SelectFont(HFONT font) {
  HFONT previous = (selected_ && font_ == fontAtSelect_) ? selected_ : nullptr;
  selected_ = std::move(font);
  fontAtSelect_ = font_;
  return previous;
}

TLogFont TCanvas::CurrentLogFont() const {
  if (selected_ && font_ == fontAtSelect_) return *selected_;
  return LogFontOf(font_);
}

QFont TCanvas::CurrentQFont() const {
  std::pair<TLogFont, int> key(CurrentLogFont(), charExtra_);
  if (fontKey_ && *fontKey_ == key) return qfont_;
  QFont font = SharedQFont(key.first, key.second);
  fontKey_ = std::move(key);
  qfont_ = font;
  return font;
}

void TCanvas::LineTo(int x, int y) {
  QPainter &p = Open();
  const QPoint a(penPos_.X, penPos_.Y);
  const QPoint b(x, y);
  penPos_ = {x, y};
  if (a == b) return;
  ApplyPen(p);
  ApplyMode(p);
  if (p.pen().style() == Qt::NoPen) return;
  TouchStroke(QRect(a, b).normalized());
  if (CutStrokeByLimit(p, painter_ == owned_.get() ? limit_ : QRect(), QRect(a, b), pen_.Width()))
    return;
  // Qt covers both ends of a cosmetic line; stop one pixel short of b.
  const QPoint end = pen_.Width() <= 1 ? PixelBeforeEnd(a, b) : b;
  if (!DrawNotXor(p, QRect(a, b).normalized(), [&](QPainter &q) { q.drawLine(a, end); }))
    p.drawLine(a, end);
}

void TCanvas::Segments(std::span<const TPoint> ends) {
  const size_t count = ends.size() / 2;
  if (count == 0) return;
  // Under the not-XOR mode a wide pen inverts each segment's pixels once,
  // as LineTo does: segment by segment.
  if (pen_.Mode() == pmNotXor) {
    for (size_t i = 0; i < count; ++i) {
      MoveTo(ends[2 * i].X, ends[2 * i].Y);
      LineTo(ends[2 * i + 1].X, ends[2 * i + 1].Y);
    }
    return;
  }
  QPainter &p = Open();
  penPos_ = ends[2 * count - 1];
  ApplyPen(p);
  ApplyMode(p);
  if (p.pen().style() == Qt::NoPen) return;
  std::vector<QLine> lines;
  lines.reserve(count);
  QRect area;
  for (size_t i = 0; i < count; ++i) {
    const QPoint a(ends[2 * i].X, ends[2 * i].Y);
    const QPoint b(ends[2 * i + 1].X, ends[2 * i + 1].Y);
    if (a == b) continue;
    area |= QRect(a, b).normalized();
    lines.emplace_back(a, pen_.Width() <= 1 ? PixelBeforeEnd(a, b) : b);
  }
  if (lines.empty()) return;
  TouchStroke(area);
  if (CutStrokeByLimit(p, painter_ == owned_.get() ? limit_ : QRect(), area, pen_.Width())) return;
  p.drawLines(lines.data(), int(lines.size()));
}

void TCanvas::Polyline(std::span<const TPoint> points) {
  if (points.size() < 2) return;
  if (pen_.Width() <= 1) {
    // Segment by segment, each without its end, so that every joint is
    // covered once (which matters under the not-XOR mode). A solid pen
    // draws them with one call, so that a curve of thousands of segments
    // records one command; a dashed one starts its pattern at each.
    const TPoint saved = penPos_;
    if (pen_.Style() == psSolid && pen_.Mode() == pmCopy) {
      std::vector<TPoint> ends;
      ends.reserve(2 * (points.size() - 1));
      for (size_t i = 1; i < points.size(); ++i) {
        ends.push_back(points[i - 1]);
        ends.push_back(points[i]);
      }
      Segments(ends);
    } else {
      penPos_ = points[0];
      for (size_t i = 1; i < points.size(); ++i)
        LineTo(points[i].X, points[i].Y);
    }
    penPos_ = saved;
    return;
  }
  QPainter &p = Open();
  ApplyPen(p);
  ApplyMode(p);
  p.setBrush(Qt::NoBrush);
  const QPolygon polygon = ToQPolygon(points);
  TouchStroke(polygon.boundingRect());
  if (CutStrokeByLimit(p, painter_ == owned_.get() ? limit_ : QRect(), polygon.boundingRect(),
                       pen_.Width()))
    return;
  if (!DrawNotXor(p, polygon.boundingRect(), [&](QPainter &q) { q.drawPolyline(polygon); }))
    p.drawPolyline(polygon);
}

void TCanvas::Polygon(std::span<const TPoint> points) {
  if (points.empty()) return;
  QPainter &p = Open();
  ApplyPen(p);
  ApplyBrush(p);
  ApplyMode(p);
  const QPolygon polygon = ToQPolygon(points);
  TouchStroke(polygon.boundingRect());
  if (CutStrokeByLimit(p, painter_ == owned_.get() ? limit_ : QRect(), polygon.boundingRect(),
                       pen_.Width()))
    return;
  if (!DrawNotXor(p, polygon.boundingRect(),
                  [&](QPainter &q) { q.drawPolygon(polygon, Qt::OddEvenFill); }))
    p.drawPolygon(polygon, Qt::OddEvenFill);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const int w = right - left;
  const int h = bottom - top;
  if (w <= 0 || h <= 0) return;
  QPainter &p = Open();
  ApplyPen(p);
  ApplyBrush(p);
  ApplyMode(p);
  const QPen pen = p.pen();
  const QBrush brush = p.brush();
  const bool hasPen = pen.style() != Qt::NoPen;
  TouchStroke(QRect(left, top, w, h));
  // The inside and the frame are drawn apart so that no pixel is drawn twice.
  if (!hasPen) {
    // Without a pen the platform fills one pixel less to the right and below.
    if (brush.style() != Qt::NoBrush && w > 1 && h > 1) {
      p.setPen(Qt::NoPen);
      p.drawRect(QRect(left, top, w - 1, h - 1));
    }
    return;
  }
  if (pen_.Width() <= 1) {
    if (brush.style() != Qt::NoBrush && w > 2 && h > 2) {
      p.setPen(Qt::NoPen);
      p.drawRect(QRect(left + 1, top + 1, w - 2, h - 2));
      p.setPen(pen);
    }
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(left, top, w - 1, h - 1));
    return;
  }
  // A wide pen is centred on the one-pixel frame, or lies inside the bounds
  // for psInsideFrame.
  const double pw = pen_.Width();
  const QRectF path = pen_.Style() == psInsideFrame
                          ? QRectF(left + pw / 2, top + pw / 2, w - pw, h - pw)
                          : QRectF(left + 0.5, top + 0.5, w - 1, h - 1);
  const QRectF inside = path.adjusted(pw / 2, pw / 2, -pw / 2, -pw / 2);
  if (brush.style() != Qt::NoBrush && inside.width() > 0 && inside.height() > 0) {
    p.setPen(Qt::NoPen);
    p.drawRect(inside);
    p.setPen(pen);
  }
  QPen framePen = pen;
  framePen.setJoinStyle(Qt::MiterJoin);
  p.setPen(framePen);
  p.setBrush(Qt::NoBrush);
  p.drawRect(path);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const int w = right - left;
  const int h = bottom - top;
  if (w <= 1 || h <= 1) return;
  QPainter &p = Open();
  ApplyPen(p);
  ApplyBrush(p);
  ApplyMode(p);
  TouchStroke(QRect(left, top, w, h));
  if (pen_.Width() > 1 && p.pen().style() != Qt::NoPen) {
    const double pw = pen_.Width();
    p.drawEllipse(pen_.Style() == psInsideFrame
                      ? QRectF(left + pw / 2, top + pw / 2, w - pw, h - pw)
                      : QRectF(left + 0.5, top + 0.5, w - 1, h - 1));
    return;
  }
  p.drawEllipse(QRect(left, top, w - 1, h - 1));
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int cornerWidth,
                        int cornerHeight) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const int w = right - left;
  const int h = bottom - top;
  if (w <= 1 || h <= 1) return;
  const double rx = std::clamp(cornerWidth, 0, w - 1) / 2.0;
  const double ry = std::clamp(cornerHeight, 0, h - 1) / 2.0;
  QPainter &p = Open();
  ApplyPen(p);
  ApplyBrush(p);
  ApplyMode(p);
  TouchStroke(QRect(left, top, w, h));
  if (pen_.Width() > 1 && p.pen().style() != Qt::NoPen) {
    const double pw = pen_.Width();
    p.drawRoundedRect(pen_.Style() == psInsideFrame
                          ? QRectF(left + pw / 2, top + pw / 2, w - pw, h - pw)
                          : QRectF(left + 0.5, top + 0.5, w - 1, h - 1),
                      rx, ry);
    return;
  }
  p.drawRoundedRect(QRectF(left, top, w - 1, h - 1), rx, ry);
}

void TCanvas::FillRect(const TRect &r) {
  if (brush_.Style() == bsClear || brush_.Color() == clNone) return;
  QRect q(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::abs(r.Width()),
          std::abs(r.Height()));
  if (q.isEmpty()) return;
  QPainter &p = Open();
  ApplyMode(p);
  Touch(q);
  p.fillRect(q, ToQColor(brush_.Color()));
}

void TCanvas::TextOut(int x, int y, const QString &text) {
  const QFont font = CurrentQFont();
  const int width = TextAdvance(font, text);
  penPos_ = {x + width, y};
  if (text.isEmpty()) return;
  QPainter &p = Open();
  const CellMetrics m = MetricsOf(font);
  const int escapement = CurrentLogFont().lfEscapement;
  p.save();
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.translate(x, y);
  // Escapement turns counter-clockwise on the screen; Qt's y axis points
  // down, so its positive angles turn clockwise.
  if (escapement % 3600 != 0) p.rotate(-escapement / 10.0);
  Touch(p.transform().mapRect(QRectF(0, 0, width, m.ascent + m.descent)).toAlignedRect());
  // Glyphs may reach past their cell (slanted, accented): by a cell's
  // height all round at most.
  const int cellHeight = m.ascent + m.descent;
  if (CutByLimit(p, painter_ == owned_.get() ? limit_ : QRect(), QRect(0, 0, width, cellHeight),
                 cellHeight + 2)) {
    p.restore();
    return;
  }
  if (brush_.Style() != bsClear && brush_.Color() != clNone) {
    const QRect cell(0, 0, width, m.ascent + m.descent);
    if (dynamic_cast<const TDisplayList *>(p.device()) != nullptr) {
      // Recorded as fillRect records it (a rectangle without outline in a
      // brush of the colour), leaving that brush set rather than setting
      // the one before it again: the text drawn next takes no brush.
      p.setPen(Qt::NoPen);
      p.setBrush(ToQColor(brush_.Color()));
      p.drawRect(cell);
    } else {
      p.fillRect(cell, ToQColor(brush_.Color()));
    }
  }
  p.setFont(font);
  p.setPen(ToQColor(font_.Color()));
  DrawTextAt(p, QPointF(0, m.ascent), text);
  p.restore();
}

int TCanvas::TextWidth(const QString &text) const {
  return TextAdvance(CurrentQFont(), text);
}

double TCanvas::ExactTextWidth(const QString &text) const {
  return ExactTextAdvance(CurrentQFont(), text);
}

int TCanvas::TextHeight(const QString &) const {
  const CellMetrics m = MetricsOf(CurrentQFont());
  return m.ascent + m.descent;
}

QSize TCanvas::TextExtent(const QString &text) const {
  return QSize(TextWidth(text), TextHeight(text));
}

void TCanvas::Draw(int x, int y, const TGraphic &graphic) {
  if (graphic.Empty()) return;
  graphic.Draw(*this, Bounds(x, y, graphic.Width(), graphic.Height()));
}

void TCanvas::StretchDraw(const TRect &r, const TGraphic &graphic) {
  if (graphic.Empty()) return;
  graphic.Draw(*this, r);
}

void TCanvas::DrawImage(const TRect &r, const QImage &image) {
  if (image.isNull() || r.Width() == 0 || r.Height() == 0) return;
  const QRect area =
      QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)).normalized().adjusted(0, 0, -1, -1);
  if (r.Width() == image.width() && r.Height() == image.height() &&
      KeepImage(QPoint(r.Left, r.Top), image)) {
    Touch(area);
    return;
  }
  QPainter &p = Open();
  p.save();
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  const double sx = double(r.Width()) / image.width();
  const double sy = double(r.Height()) / image.height();
  if (std::abs(sx) != 1.0 || std::abs(sy) != 1.0)
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  Touch(area);
  p.translate(r.Left, r.Top);
  p.scale(sx, sy);
  DrawStretched(p, image);
  p.restore();
}

void TCanvas::SetClipRect(const TRect &r) {
  const QRect q(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::abs(r.Width()),
                std::abs(r.Height()));
  clip_ = QRegion(q);
  clipUsed_ = true;
  ApplyClip(Open());
}

void TCanvas::SetClipPolygon(std::span<const TPoint> points, bool winding) {
  // A region is made row by row: of a polygon far beyond what can be seen
  // (a damaged size) only the rows that can be.
  const QPolygon polygon = ToQPolygon(points);
  const QRect reach = ClipReach(Open(), device_);
  clip_ = reach.contains(polygon.boundingRect())
              ? QRegion(polygon, winding ? Qt::WindingFill : Qt::OddEvenFill)
              : PolygonRegionWithin(polygon, winding, reach);
  clipUsed_ = true;
  ApplyClip(Open());
}

void TCanvas::ExcludeClipEllipse(const TRect &r) {
  // The plane as far as any page or picture reaches.
  constexpr int kReach = 1 << 26;
  const QRegion all = clip_ ? *clip_ : QRegion(-kReach, -kReach, 2 * kReach, 2 * kReach);
  const QRect box(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::abs(r.Width()),
                  std::abs(r.Height()));
  const QRect reach = ClipReach(Open(), device_);
  clip_ = all.subtracted(reach.contains(box) ? QRegion(box, QRegion::Ellipse)
                                             : EllipseRegionWithin(box, reach));
  clipUsed_ = true;
  ApplyClip(Open());
}

void TCanvas::RestoreClip(const std::optional<QRegion> &aClip) {
  if (!aClip) {
    ClearClip();
    return;
  }
  clip_ = aClip;
  ApplyClip(Open());
}

void TCanvas::ClearClip() {
  if (!clip_) return;
  clip_.reset();
  ApplyClip(Open());
}

void TCanvas::SetLimit(const QRect &aLimit) {
  if (aLimit == limit_) return;
  limit_ = aLimit;
  if (owned_ && !owned_->isActive()) return;
  ApplyClip(Open());
}

void TCanvas::ApplyClip(QPainter &p) {
  p.restore();
  p.save();
  if (!limit_.isNull()) p.setClipRect(limit_, Qt::IntersectClip);
  if (clip_) p.setClipRegion(*clip_, Qt::IntersectClip);
}

TRect TCanvas::ClipRect() const {
  QRect bounds;
  Ready();
  if (device_ != nullptr && !IsRecordingDevice(device_))
    bounds = QRect(0, 0, device_->width(), device_->height());
  if (clip_) bounds = bounds.isNull() ? clip_->boundingRect() : bounds & clip_->boundingRect();
  return Rect(bounds.left(), bounds.top(), bounds.left() + bounds.width(),
              bounds.top() + bounds.height());
}

} // namespace lumora
