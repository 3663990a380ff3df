#include "platform/graphics/DisplayList.h"

#include "platform/graphics/Clipping.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QPixmap>
#include <QPolygonF>
#include <QRegion>
#include <QTextItem>
#include <QTextLayout>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <numbers>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace lumora {

namespace {

// The commands. Each replays through the painter's public calls as a
// QPicture replays the record it writes for the same engine call. A list
// holds many small commands, so each is kept small: what is bigger than a
// rectangle (a transform, an image drawn, a text) is held apart.
struct SetPen {
  QPen pen;
};
struct SetBrush {
  QBrush brush;
};
struct SetBrushOrigin {
  QPointF origin;
};
struct SetFont {
  QFont font;
};
// A QPicture keeps only the background brush's colour.
struct SetBackground {
  QColor color;
  Qt::BGMode mode;
};
// The transform is the list's transforms[index].
struct SetTransform {
  uint32_t index;
};
struct SetClipEnabled {
  bool enabled;
};
struct SetClipRegion {
  QRegion region;
  Qt::ClipOperation operation;
};
struct SetClipPath {
  QPainterPath path;
  Qt::ClipOperation operation;
};
struct SetHints {
  QPainter::RenderHints hints;
};
struct SetComposition {
  QPainter::CompositionMode mode;
};
struct SetOpacity {
  qreal opacity;
};
struct DrawEllipse {
  QRectF rect;
};
struct DrawRect {
  QRectF rect;
};
struct DrawPath {
  QPainterPath path;
};
struct DrawPolygon {
  QPolygonF polygon;
  Qt::FillRule fill;
};
struct DrawPolyline {
  QPolygonF polygon;
};
// Separate lines drawn by one call (a scale's ticks): one command for all.
struct DrawLines {
  QList<QLineF> lines;
};
struct PixmapDraw {
  QRectF target;
  QPixmap pixmap;
  QRectF source;
};
struct TiledPixmapDraw {
  QRectF target;
  QPixmap pixmap;
  QPointF offset;
};
struct ImageDraw {
  QRectF target;
  QImage image;
  QRectF source;
  Qt::ImageConversionFlags flags;
};
// Text is kept as characters and font, laid out again when replayed (on the
// device played on), as a QPicture does.
struct TextDraw {
  QPointF baseline;
  QString text;
  QFont font;
};
template <class T> struct Boxed { std::unique_ptr<const T> draw; };
using DrawPixmap = Boxed<PixmapDraw>;
using DrawTiledPixmap = Boxed<TiledPixmapDraw>;
using DrawImage = Boxed<ImageDraw>;
using DrawText = Boxed<TextDraw>;

using Op = std::variant<SetPen, SetBrush, SetBrushOrigin, SetFont, SetBackground, SetTransform,
                        SetClipEnabled, SetClipRegion, SetClipPath, SetHints, SetComposition,
                        SetOpacity, DrawEllipse, DrawRect, DrawPath, DrawPolygon, DrawPolyline,
                        DrawLines, DrawPixmap, DrawTiledPixmap, DrawImage, DrawText>;
static_assert(sizeof(Op) <= 40, "a command stays small");

// Whether two values of an attribute set the same on a painter. Exact:
// QPointF's == is fuzzy, and so is QPen's for a dash offset.
bool Same(const QPointF &a, const QPointF &b) {
  return a.x() == b.x() && a.y() == b.y();
}
bool Same(const QPen &a, const QPen &b) {
  return a.style() == b.style() && a.capStyle() == b.capStyle() && a.joinStyle() == b.joinStyle() &&
         a.widthF() == b.widthF() && a.miterLimit() == b.miterLimit() &&
         a.dashOffset() == b.dashOffset() && a.isCosmetic() == b.isCosmetic() &&
         a.brush() == b.brush() &&
         (a.style() != Qt::CustomDashLine || a.dashPattern() == b.dashPattern());
}
bool Same(const SetBackground &a, const SetBackground &b) {
  return a.color == b.color && a.mode == b.mode;
}
template <class T> bool Same(const T &a, const T &b) {
  return a == b;
}

// A brush of one colour or a pattern of one: nothing in it but values.
bool Plain(const QBrush &brush) {
  return brush.style() <= Qt::DiagCrossPattern && brush.transform().isIdentity();
}

// Pens and brushes of one colour recorded lately in this thread. The
// lists of a page of objects drawn alike share one copy of each rather
// than hold a copy each.
template <class T> class TRecent {
public:
  T Shared(const T &value) {
    for (auto at = items_.begin(); at != items_.end(); ++at)
      if (Same(*at, value)) {
        std::rotate(items_.begin(), at, at + 1);
        return items_.front();
      }
    if (items_.size() == kKept) items_.pop_back();
    items_.insert(items_.begin(), value);
    return value;
  }

private:
  static constexpr std::size_t kKept = 8;
  std::vector<T> items_;
};

QPen SharedPen(const QPen &pen) {
  if (!Plain(pen.brush())) return pen;
  // A per-thread memo of a pure function: no program state.
  thread_local TRecent<QPen> recent;
  return recent.Shared(pen);
}

QBrush SharedBrush(const QBrush &brush) {
  if (!Plain(brush)) return brush;
  // A per-thread memo of a pure function: no program state.
  thread_local TRecent<QBrush> recent;
  return recent.Shared(brush);
}

// A font as a QPicture gives it back: with every attribute set, so that
// replaying onto a device whose own font differs (a widget's) takes nothing
// from that font.
QFont Whole(QFont font) {
  font.setResolveMask(QFont::AllPropertiesResolved);
  return font;
}

// A coordinate held where the width between any two fits an int: a drawing
// may be recorded anywhere in the plane.
double Held(double v) {
  constexpr double kFar = (1 << 30) - 1;
  return std::clamp(v, -kFar, kFar);
}

// The resolution a QPicture records and replays at (the default one).
QSize PictureDpi() {
  const QPicture picture;
  return QSize(picture.logicalDpiX(), picture.logicalDpiY());
}

// Text as a QPicture replays it: one line, left to right, from the top of
// the cell the font's ascent above the baseline; carriage returns, line
// feeds and tabs as spaces; of a string with length variants the last one.
// The text laid out in its font, as every replay lays it out: the layout
// depends on nothing else, so layouts are kept by font and text and a page
// replayed again, or showing the same texts many times, is not shaped
// again. Per thread (lists are also played off the main thread), and
// forgotten all at once when many have gathered.
struct TLaidOut {
  std::shared_ptr<QTextLayout> layout;
  qreal ascent = 0;
  // The layout's glyphs and their places, taken from it at the first replay
  // onto pixels.
  std::shared_ptr<const QList<QGlyphRun>> runs;
};

TLaidOut &LaidOut(const QString &aCharacters, const QFont &aFont) {
  constexpr qsizetype kMaxKept = 2048;
  // A per-thread memo of a pure function: no program state.
  thread_local QHash<QFont, QHash<QString, TLaidOut>> kept;
  thread_local qsizetype count = 0;
  // The layouts of the font asked for last: texts come in runs of one font,
  // mostly as copies of one QFont, which compare without hashing the font.
  thread_local QFont lastFont;
  thread_local QHash<QString, TLaidOut> *ofLast = nullptr;
  if (ofLast == nullptr || !(lastFont == aFont)) {
    ofLast = &kept[aFont];
    lastFont = aFont;
  }
  if (const auto found = ofLast->find(aCharacters); found != ofLast->end()) return *found;
  if (++count > kMaxKept) {
    kept.clear();
    count = 1;
    ofLast = &kept[aFont];
  }
  TLaidOut &made = (*ofLast)[aCharacters];
  made.layout = std::make_shared<QTextLayout>(aCharacters, aFont);
  QTextLayout &layout = *made.layout;
  QTextOption option;
  option.setTextDirection(Qt::LeftToRight);
  option.setAlignment(Qt::AlignLeft);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
  }
  layout.endLayout();
  made.ascent = QFontMetrics(aFont).ascent();
  return made;
}

// Whether text replayed onto the painter is drawn as the kept layouts'
// glyph runs: onto pixels (a raster painter). Onto a recording the line is
// drawn, so that it records text rather than glyphs.
bool DrawsGlyphRuns(const QPainter &painter) {
  const QPaintEngine *engine = painter.paintEngine();
  return engine != nullptr && engine->type() == QPaintEngine::Raster;
}

void PlayText(QPainter &painter, const TextDraw &text, bool aGlyphRuns) {
  QString characters = text.text;
  const qsizetype variant = characters.lastIndexOf(QChar(0x9c));
  if (variant >= 0) characters = characters.mid(variant + 1);
  // Changed only when it has such a character: the list's own text is then
  // not copied at every replay.
  const auto spaced = [](QChar c) { return c == u'\r' || c == u'\n' || c == u'\t'; };
  if (std::any_of(characters.cbegin(), characters.cend(), spaced))
    for (QChar &c : characters)
      if (spaced(c)) c = u' ';
  if (characters.isEmpty()) return;
  TLaidOut &laid = LaidOut(characters, text.font);
  const QPointF top(text.baseline.x(), text.baseline.y() - laid.ascent);
  // Onto pixels the layout's glyphs are drawn as they are: the painter then
  // sets the same glyphs at the same places the line's drawing sets them,
  // without going through the layout's items again.
  if (aGlyphRuns) {
    if (!laid.runs) laid.runs = std::make_shared<const QList<QGlyphRun>>(laid.layout->glyphRuns());
    for (const QGlyphRun &run : *laid.runs)
      painter.drawGlyphRun(top, run);
    return;
  }
  for (int i = 0; i < laid.layout->lineCount(); ++i)
    laid.layout->lineAt(i).draw(&painter, top);
}

// Whether drawing the laid-out line of text records what QPainter::drawText
// records: one line, left to right (text with no character of a
// right-to-left script reads so in the automatic direction too), without
// decorations, small capitals or characters that break the line, tab or
// reverse the direction (for those the painter's own text is drawn).
bool LaysOutAsDrawText(const QPainter &painter, const QString &text) {
  const QFont &font = painter.font();
  if (text.isEmpty() || painter.pen().style() == Qt::NoPen ||
      painter.layoutDirection() == Qt::RightToLeft || font.underline() || font.overline() ||
      font.strikeOut() || font.capitalization() != QFont::MixedCase)
    return false;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029) return false;
    switch (c.direction()) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirPDF:
    case QChar::DirRLI:
    case QChar::DirLRI:
    case QChar::DirFSI:
    case QChar::DirPDI:
    case QChar::DirAN:
      return false;
    default:
      break;
    }
  }
  return true;
}

// A level or upright line of a one-pixel pen (solid, square ends) with both
// ends on whole device pixels, drawn onto pixels without smoothing, sets
// every pixel from one end to the other, both ends included: the painter
// sets them one by one, as a stroke, where filling them as a rectangle one
// pixel wide sets the same pixels at once. The colour such lines are filled
// with when the painter draws them so; none otherwise.
std::optional<QColor> FillsStraightLines(const QPainter &painter) {
  const QPaintEngine *engine = painter.paintEngine();
  const QPen &pen = painter.pen();
  const QTransform &world = painter.deviceTransform();
  if (engine == nullptr || engine->type() != QPaintEngine::Raster || pen.style() != Qt::SolidLine ||
      pen.widthF() != 0 || pen.capStyle() != Qt::SquareCap ||
      pen.brush().style() != Qt::SolidPattern || !pen.brush().transform().isIdentity() ||
      painter.testRenderHint(QPainter::Antialiasing) ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
      painter.opacity() != 1.0 || world.type() > QTransform::TxTranslate ||
      world.dx() != std::floor(world.dx()) || world.dy() != std::floor(world.dy()))
    return std::nullopt;
  return pen.color();
}

// The pixels a level or upright line of such a pen sets, as a rectangle in
// the painter's coordinates; empty for any other line, or one whose ends
// are not whole pixels or lie far out.
QRect StraightLinePixels(const QLineF &line) {
  constexpr double kFar = 1 << 24;
  const auto whole = [](double v) { return v == std::floor(v) && std::abs(v) < kFar; };
  if (!whole(line.x1()) || !whole(line.y1()) || !whole(line.x2()) || !whole(line.y2()) ||
      (line.x1() != line.x2() && line.y1() != line.y2()) || line.p1() == line.p2())
    return {};
  return QRect(QPoint(int(std::min(line.x1(), line.x2())), int(std::min(line.y1(), line.y2()))),
               QPoint(int(std::max(line.x1(), line.x2())), int(std::max(line.y1(), line.y2()))));
}

// A rectangle lying straight on the device, drawn without smoothing, is
// drawn as a rectangle: the painter fills and frames it faster than a path
// and sets the same pixels. Turned or smoothed, the edges of the two
// differ, and it is drawn as the path a picture replays.
void PlayRect(QPainter &painter, const QRectF &rect) {
  if (rect.width() > 0 && rect.height() > 0 && painter.transform().type() <= QTransform::TxScale &&
      !painter.testRenderHint(QPainter::Antialiasing)) {
    painter.drawRect(rect);
    return;
  }
  QPainterPath path;
  path.addRect(rect);
  if (!path.isEmpty()) painter.drawPath(path);
}

// A shape reaching far past what a raster device shows is drawn as the
// polygons of its outline, made in device pixels and cut to the part seen
// (widened by what its pen reaches): given whole, the painter flattens,
// fills and strokes the whole outline, thousands of pages long.
//
// The part of the device seen, widened by the pen's reach, for a shape
// whose bounds are aBounds; aPen becomes the pen in device pixels. Null
// when the shape is drawn as it is: it is not far larger than a screen or
// lies within that part, or it is turned, sheared or unevenly scaled under
// a pen, or its pen is dashed or its brush a pattern (those follow the
// transform), or the device keeps vectors. Empty when nothing of it is
// seen.
std::optional<QRectF> SeenOfHuge(const QPainter &painter, const QRectF &aBounds, QPen &aPen) {
  // A shape this many pixels across is far larger than any screen.
  constexpr double kHugeSide = 1 << 14;
  // Recordings, printers and vector files keep the whole shape.
  const QPaintEngine *engine = painter.paintEngine();
  if (engine == nullptr || IsRecordingDevice(painter.device()) ||
      engine->type() == QPaintEngine::Picture || engine->type() == QPaintEngine::Pdf ||
      engine->type() == QPaintEngine::SVG)
    return std::nullopt;
  const QTransform &world = painter.worldTransform();
  if (world.type() > QTransform::TxScale || painter.viewTransformEnabled()) return std::nullopt;
  const QRectF device = world.mapRect(aBounds).normalized();
  if (device.width() < kHugeSide && device.height() < kHugeSide) return std::nullopt;
  aPen = painter.pen();
  const Qt::BrushStyle brush = painter.brush().style();
  if ((aPen.style() != Qt::NoPen && aPen.style() != Qt::SolidLine) ||
      (brush != Qt::NoBrush && brush != Qt::SolidPattern))
    return std::nullopt;
  const double scale = std::abs(world.m11());
  double penWidth = 0;
  if (aPen.style() != Qt::NoPen) {
    if (aPen.isCosmetic()) {
      penWidth = std::max(1.0, aPen.widthF());
    } else {
      if (std::abs(std::abs(world.m22()) - scale) > 1e-9 * scale) return std::nullopt;
      penWidth = aPen.widthF() * scale;
      aPen.setWidthF(penWidth);
    }
  }
  QRectF seen(0, 0, painter.device()->width(), painter.device()->height());
  // The clip's bounds narrow it where the painter can tell them: it gives
  // none for some clips far out that still show a part.
  if (painter.hasClipping()) {
    const QRectF clip = world.mapRect(painter.clipBoundingRect());
    if (!clip.isEmpty()) seen &= clip;
  }
  if (seen.isEmpty()) return QRectF();
  // The cut's own edges lie beyond the reach of the pen (its joins
  // included) from what is seen.
  const double reach = penWidth * (std::max(1.0, aPen.miterLimit()) + 1) + 2;
  seen.adjust(-reach, -reach, reach, reach);
  // Nothing of it to cut: drawn as it is.
  if (seen.contains(device)) return std::nullopt;
  return seen;
}

// The closed outlines (in device pixels) cut to seen and drawn with the
// painter's brush and aPen under no transform.
void DrawCutOutlines(QPainter &painter, const QList<QPolygonF> &outlines, Qt::FillRule aRule,
                     const QRectF &seen, const QPen &aPen) {
  QPainterPath cut;
  cut.setFillRule(aRule);
  for (const QPolygonF &outline : outlines) {
    const QPolygonF part = ClipPolygon(outline, seen);
    if (part.size() < 3) continue;
    cut.addPolygon(part);
    cut.closeSubpath();
  }
  if (cut.isEmpty()) return;
  painter.save();
  painter.setWorldTransform(QTransform());
  painter.setPen(aPen);
  painter.drawPath(cut);
  painter.restore();
}

// An ellipse, by its outline's points a tenth of a pixel at most inside
// the true one. False when drawn as it is.
bool PlayHugeEllipse(QPainter &painter, const QRectF &rect) {
  QPen pen;
  const std::optional<QRectF> seen = SeenOfHuge(painter, rect, pen);
  if (!seen) return false;
  if (seen->isEmpty()) return true;
  const QRectF device = painter.worldTransform().mapRect(rect);
  DrawCutOutlines(painter, {EllipseOutline(device, *seen)}, Qt::OddEvenFill, *seen, pen);
  return true;
}

// A path or a polygon (aClosed), flattened in device pixels. False when
// drawn as it is, as a path with an open part under a pen is (cut, the
// part would be stroked along the cut).
bool PlayHugePath(QPainter &painter, const QPainterPath &path, bool aClosed) {
  QPen pen;
  const std::optional<QRectF> seen = SeenOfHuge(painter, path.controlPointRect(), pen);
  if (!seen) return false;
  if (seen->isEmpty()) return true;
  const QList<QPolygonF> outlines = path.toSubpathPolygons(painter.worldTransform());
  if (!aClosed && pen.style() != Qt::NoPen)
    for (const QPolygonF &outline : outlines)
      if (outline.size() > 1 && outline.first() != outline.last()) return false;
  DrawCutOutlines(painter, outlines, path.fillRule(), *seen, pen);
  return true;
}

bool PlayHugePolygon(QPainter &painter, const QPolygonF &polygon, Qt::FillRule aRule) {
  if (polygon.size() < 3) return false;
  QPainterPath path;
  path.setFillRule(aRule);
  path.addPolygon(polygon);
  path.closeSubpath();
  return PlayHugePath(painter, path, true);
}

// A raster painter fills and strokes through the clip it had when its pen
// and brush were last changed: a clip lifted stays in force for them until
// then. Painting directly, every restore gives the painter its whole state
// again; a replay has no restores, so the pen and brush are changed away
// and back to take the clip in force now.
void TakeClip(QPainter &painter) {
  const QPen pen = painter.pen();
  const QBrush brush = painter.brush();
  painter.setPen(Qt::NoPen);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.setBrush(brush);
}

} // namespace

// Kept in blocks that never move: a list of many commands grows without
// moving (or, for the kinds Qt gives no nothrow move, copying) the ones
// recorded before, and ends without a copy to trim it.
struct TDisplayList::Data {
  std::deque<Op> commands;
  std::deque<QTransform> transforms;
  QRect bounds;
  qsizetype picturePixels = 0;
};

// Records what the painter sends. It is not a QPaintEngineEx: the painter
// then breaks rectangles, lines and points into polygons and paths, and
// sends state changes as they reach a QPicture.
//
// The painter sends an attribute again whenever it may have changed: at
// every restore (giving back the value before the save, which the next
// object often sets again at once) and at every setBrush or setFont, even
// to the value in force. The list records an attribute only when something
// is drawn with it and it differs from the value the list last set; a clip
// is recorded where it is set, with the transform it is mapped by. Replaying
// sets each attribute in turn, so the painter played on holds at every
// drawing the values the recording painter held, and a page of objects that
// save and restore around every primitive costs what it changes.
class TDisplayList::Engine : public QPaintEngine {
public:
  explicit Engine(TDisplayList &owner) : QPaintEngine(AllFeatures), owner_(owner) {}

  bool begin(QPaintDevice *) override {
    dpi_ = PictureDpi();
    state_ = {};
    set_ = {};
    data_ = std::make_shared<Data>();
    owner_.data_ = data_;
    setActive(true);
    return true;
  }

  bool end() override {
    // What was set after the last drawing draws nothing: it was never
    // recorded (state is recorded only before a drawing).
    data_.reset();
    state_ = {};
    set_ = {};
    setActive(false);
    return true;
  }

  void updateState(const QPaintEngineState &state) override {
    const DirtyFlags flags = state.state();
    if (flags & DirtyPen) state_.pen = state.pen();
    if (flags & DirtyBrush) state_.brush = state.brush();
    if (flags & DirtyBrushOrigin) state_.brushOrigin = state.brushOrigin();
    if (flags & DirtyFont) state_.font = state.font();
    if (flags & DirtyBackground)
      state_.background = SetBackground{state.backgroundBrush().color(), state.backgroundMode()};
    if (flags & DirtyTransform) state_.transform = state.transform();
    // Only two hints are replayed; a change of the others sets nothing.
    if (flags & DirtyHints)
      state_.hints =
          state.renderHints() & (QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (flags & DirtyCompositionMode) state_.composition = state.compositionMode();
    if (flags & DirtyOpacity) state_.opacity = state.opacity();
    // Clipping is recorded in order: a clip is combined with the one in
    // force and mapped by the transform in force, and it turns clipping on
    // or off.
    if (flags & DirtyClipEnabled) {
      const bool enabled = state.isClipEnabled();
      if (!set_.clipEnabled || *set_.clipEnabled != enabled) {
        set_.clipEnabled = enabled;
        Add(SetClipEnabled{enabled});
      }
    }
    if (flags & (DirtyClipRegion | DirtyClipPath)) {
      Record(state_.transform, set_.transform, [this](const QTransform &t) {
        data_->transforms.push_back(t);
        return SetTransform{uint32_t(data_->transforms.size() - 1)};
      });
      if (flags & DirtyClipRegion) Add(SetClipRegion{state.clipRegion(), state.clipOperation()});
      if (flags & DirtyClipPath) Add(SetClipPath{state.clipPath(), state.clipOperation()});
      set_.clipEnabled.reset();
    }
  }

  // Rectangles are kept as rectangles, so that a replay can draw them as
  // such (see PlayRect).
  void drawRects(const QRect *rects, int count) override {
    Flush();
    for (int i = 0; i < count; ++i)
      AddRect(QRectF(rects[i]));
  }
  void drawRects(const QRectF *rects, int count) override {
    Flush();
    for (int i = 0; i < count; ++i)
      AddRect(rects[i]);
  }

  using QPaintEngine::drawEllipse;
  void drawEllipse(const QRectF &rect) override {
    Flush();
    Add(DrawEllipse{rect});
    Grow(rect, true);
  }

  void drawPath(const QPainterPath &path) override {
    Flush();
    Add(DrawPath{path});
    Grow(path.boundingRect(), true);
  }

  using QPaintEngine::drawPolygon;
  void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override {
    Flush();
    QPolygonF polygon(points, points + count);
    const QRectF bounds = polygon.boundingRect();
    if (mode == PolylineMode)
      Add(DrawPolyline{std::move(polygon)});
    else
      Add(DrawPolygon{std::move(polygon), mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill});
    Grow(bounds, true);
  }

  // Lines drawn together are kept together; the bounds grow as a picture's
  // do for each line, which it records as a polyline of two points. A
  // painter drawing one line sends one.
  void drawLines(const QLine *lines, int count) override { AddLines(lines, count); }
  void drawLines(const QLineF *lines, int count) override { AddLines(lines, count); }

  void drawPixmap(const QRectF &target, const QPixmap &pixmap, const QRectF &source) override {
    Flush();
    Add(DrawPixmap{std::make_unique<const PixmapDraw>(PixmapDraw{target, pixmap, source})});
    KeepPixels(pixmap.size());
    Grow(target, false);
  }

  void drawTiledPixmap(const QRectF &target, const QPixmap &pixmap,
                       const QPointF &offset) override {
    Flush();
    Add(DrawTiledPixmap{
        std::make_unique<const TiledPixmapDraw>(TiledPixmapDraw{target, pixmap, offset})});
    KeepPixels(pixmap.size());
    Grow(target, false);
  }

  void drawImage(const QRectF &target, const QImage &image, const QRectF &source,
                 Qt::ImageConversionFlags flags) override {
    Flush();
    Add(DrawImage{std::make_unique<const ImageDraw>(ImageDraw{target, image, source, flags})});
    KeepPixels(image.size());
    Grow(target, false);
  }

  void drawTextItem(const QPointF &at, const QTextItem &item) override {
    const QString text = item.text();
    if (text.isEmpty()) {
      // Glyphs without characters (a glyph run) are drawn as their outlines.
      QPaintEngine::drawTextItem(at, item);
      return;
    }
    // Decorations reach the engine as lines of their own. What the item
    // cannot tell through its public face is taken as the painter's own
    // text gives it: laid out unjustified, for this device's resolution.
    // Runs of text in one font share one copy of it, in this list and in
    // the lists recorded after it in this thread (all at one resolution):
    // the copy is made once, and a replay compares the fonts of many texts
    // at once.
    // A per-thread memo of a pure function: no program state.
    thread_local QFont lastItemFont;
    thread_local QFont lastTextFont;
    const QFont itemFont = item.font();
    if (!(itemFont == lastItemFont) || lastTextFont.resolveMask() != QFont::AllPropertiesResolved) {
      QFont font = itemFont;
      font.setUnderline(false);
      font.setStrikeOut(false);
      font.setOverline(false);
      lastItemFont = itemFont;
      lastTextFont = Whole(font);
    }
    const QFont &font = lastTextFont;
    Flush();
    Add(DrawText{std::make_unique<const TextDraw>(TextDraw{at, text, font})});
  }

  Type type() const override { return QPaintEngine::Picture; }

  // The resolution recorded at, asked for at every font change.
  QSize Dpi() const { return isActive() ? dpi_ : PictureDpi(); }

private:
  // The painter's attributes: the values it sent (state_), and the values
  // the list's commands have set so far (set_). Each is unset until the
  // first value for it: the painter played on has its own.
  struct Attributes {
    std::optional<QPen> pen;
    std::optional<QBrush> brush;
    std::optional<QPointF> brushOrigin;
    std::optional<QFont> font;
    std::optional<SetBackground> background;
    std::optional<QTransform> transform;
    std::optional<bool> clipEnabled; // set_ only: clipping is recorded in order
    std::optional<QPainter::RenderHints> hints;
    std::optional<QPainter::CompositionMode> composition;
    std::optional<qreal> opacity;
  };

  template <class T> void Add(T &&op) { data_->commands.emplace_back(std::forward<T>(op)); }
  void KeepPixels(QSize size) { data_->picturePixels += qsizetype(size.width()) * size.height(); }

  template <class L> void AddLines(const L *lines, int count) {
    if (count <= 0) return;
    Flush();
    QList<QLineF> kept;
    kept.reserve(count);
    for (int i = 0; i < count; ++i) {
      const QLineF line(lines[i]);
      kept.append(line);
      Grow(QRectF(line.p1(), line.p2()).normalized(), true);
    }
    Add(DrawLines{std::move(kept)});
  }

  void AddRect(const QRectF &rect) {
    Add(DrawRect{rect});
    Grow(rect.normalized(), true);
  }

  // Records the command make gives for the value sent when it differs from
  // the value last set.
  template <class V, class Make>
  void Record(const std::optional<V> &sent, std::optional<V> &last, Make make) {
    if (!sent || (last && Same(*last, *sent))) return;
    last = *sent;
    Add(make(*sent));
  }

  // Sets what the next drawing is drawn with.
  void Flush() {
    Record(state_.pen, set_.pen, [](const QPen &p) { return SetPen{SharedPen(p)}; });
    Record(state_.brush, set_.brush, [](const QBrush &b) { return SetBrush{SharedBrush(b)}; });
    Record(state_.brushOrigin, set_.brushOrigin, [](QPointF o) { return SetBrushOrigin{o}; });
    if (state_.font) {
      // Compared as it is recorded, with every attribute set; looked at once
      // for each font sent.
      const QFont font = Whole(*state_.font);
      if (!set_.font || !Same(*set_.font, font)) {
        set_.font = font;
        Add(SetFont{font});
      }
      state_.font.reset();
    }
    Record(state_.background, set_.background, [](const SetBackground &b) { return b; });
    Record(state_.transform, set_.transform, [this](const QTransform &t) {
      data_->transforms.push_back(t);
      return SetTransform{uint32_t(data_->transforms.size() - 1)};
    });
    Record(state_.hints, set_.hints, [](QPainter::RenderHints h) { return SetHints{h}; });
    Record(state_.composition, set_.composition,
           [](QPainter::CompositionMode m) { return SetComposition{m}; });
    Record(state_.opacity, set_.opacity, [](qreal o) { return SetOpacity{o}; });
  }

  // Adds what a primitive covers to the bounds: its rectangle (widened by
  // half the pen's whole width for outlines), mapped by the transform and
  // cut by the clip's bounds in force, out to whole pixels.
  void Grow(QRectF area, bool widen) {
    if (!(area.width() > 0.0 || area.height() > 0.0)) return;
    const QPainter *p = painter();
    if (widen) {
      const int half = p->pen().width() / 2;
      area.setCoords(area.left() - half, area.top() - half, area.right() + half,
                     area.bottom() + half);
    }
    area = p->transform().mapRect(area);
    if (p->hasClipping()) area &= p->clipBoundingRect();
    if (!(area.width() > 0.0 || area.height() > 0.0)) return;
    if (std::isnan(area.left()) || std::isnan(area.top()) || std::isnan(area.right()) ||
        std::isnan(area.bottom()))
      return;
    int left = int(std::floor(Held(area.left())));
    int top = int(std::floor(Held(area.top())));
    int right = int(std::ceil(Held(area.right())));
    int bottom = int(std::ceil(Held(area.bottom())));
    QRect &bounds = data_->bounds;
    if (bounds.width() > 0 || bounds.height() > 0) {
      left = std::min(left, bounds.left());
      top = std::min(top, bounds.top());
      right = std::max(right, bounds.x() + bounds.width());
      bottom = std::max(bottom, bounds.y() + bounds.height());
    }
    bounds = QRect(left, top, right - left, bottom - top);
  }

  TDisplayList &owner_;
  std::shared_ptr<Data> data_;
  QSize dpi_;
  Attributes state_;
  Attributes set_;
};

TDisplayList::TDisplayList() = default;

TDisplayList::TDisplayList(const TDisplayList &other) : QPaintDevice(), data_(other.data_) {}

TDisplayList &TDisplayList::operator=(const TDisplayList &other) {
  data_ = other.data_;
  return *this;
}

TDisplayList::~TDisplayList() = default;

QRect TDisplayList::boundingRect() const {
  return data_ ? data_->bounds : QRect();
}

qsizetype TDisplayList::CommandCount() const {
  return data_ ? qsizetype(data_->commands.size()) : 0;
}

qsizetype TDisplayList::PicturePixels() const {
  return data_ ? data_->picturePixels : 0;
}

QPaintEngine *TDisplayList::paintEngine() const {
  if (!engine_) engine_ = std::make_unique<Engine>(const_cast<TDisplayList &>(*this));
  return engine_.get();
}

int TDisplayList::metric(PaintDeviceMetric metric) const {
  // As a QPicture: the size of what is drawn so far, at the default
  // resolution.
  const QRect bounds = boundingRect();
  const auto dpi = [this] { return engine_ ? engine_->Dpi() : PictureDpi(); };
  switch (metric) {
  case PdmWidth:
    return bounds.width();
  case PdmHeight:
    return bounds.height();
  case PdmWidthMM:
    return int(25.4 / dpi().width() * bounds.width());
  case PdmHeightMM:
    return int(25.4 / dpi().height() * bounds.height());
  case PdmDpiX:
  case PdmPhysicalDpiX:
    return dpi().width();
  case PdmDpiY:
  case PdmPhysicalDpiY:
    return dpi().height();
  case PdmNumColors:
    return 16777216;
  case PdmDepth:
    return 24;
  case PdmDevicePixelRatio:
    return 1;
  case PdmDevicePixelRatioScaled:
    return int(devicePixelRatioFScale());
  default:
    return QPaintDevice::metric(metric);
  }
}

void TDisplayList::Play(QPainter &painter) const {
  if (!painter.isActive()) return;
  painter.save();
  painter.translate(QPointF(0, 0));
  if (data_) {
    // Recorded transforms are relative to the painter's transform now,
    // scaled from the recording's resolution to the device's.
    const QSize dpi = PictureDpi();
    QTransform world = painter.transform();
    world.scale(qreal(painter.device()->logicalDpiX()) / qreal(dpi.width()),
                qreal(painter.device()->logicalDpiY()) / qreal(dpi.height()));
    painter.setTransform(world);
    // Glyph runs carry their own font, and nothing else drawn takes the
    // painter's: their font changes are then left out.
    const bool glyphRuns = DrawsGlyphRuns(painter);
    const bool ontoList = dynamic_cast<const TDisplayList *>(painter.device()) != nullptr;
    for (const Op &command : data_->commands) {
      std::visit(
          [&](const auto &op) {
            using T = std::decay_t<decltype(op)>;
            if constexpr (std::is_same_v<T, SetPen>) {
              painter.setPen(op.pen);
            } else if constexpr (std::is_same_v<T, SetBrush>) {
              painter.setBrush(op.brush);
            } else if constexpr (std::is_same_v<T, SetBrushOrigin>) {
              painter.setBrushOrigin(op.origin);
            } else if constexpr (std::is_same_v<T, SetFont>) {
              if (!glyphRuns) painter.setFont(op.font);
            } else if constexpr (std::is_same_v<T, SetBackground>) {
              painter.setBackground(op.color);
              painter.setBackgroundMode(op.mode);
            } else if constexpr (std::is_same_v<T, SetTransform>) {
              painter.setTransform(data_->transforms[op.index] * world);
            } else if constexpr (std::is_same_v<T, SetClipEnabled>) {
              painter.setClipping(op.enabled);
            } else if constexpr (std::is_same_v<T, SetClipRegion>) {
              painter.setClipRegion(op.region, op.operation);
              TakeClip(painter);
            } else if constexpr (std::is_same_v<T, SetClipPath>) {
              painter.setClipPath(op.path, op.operation);
              TakeClip(painter);
            } else if constexpr (std::is_same_v<T, SetHints>) {
              // Only these two hints are replayed, as from a QPicture.
              painter.setRenderHint(QPainter::Antialiasing,
                                    op.hints.testFlag(QPainter::Antialiasing));
              painter.setRenderHint(QPainter::SmoothPixmapTransform,
                                    op.hints.testFlag(QPainter::SmoothPixmapTransform));
            } else if constexpr (std::is_same_v<T, SetComposition>) {
              painter.setCompositionMode(op.mode);
            } else if constexpr (std::is_same_v<T, SetOpacity>) {
              painter.setOpacity(op.opacity);
            } else if constexpr (std::is_same_v<T, DrawEllipse>) {
              if (ontoList || !PlayHugeEllipse(painter, op.rect)) painter.drawEllipse(op.rect);
            } else if constexpr (std::is_same_v<T, DrawRect>) {
              PlayRect(painter, op.rect);
            } else if constexpr (std::is_same_v<T, DrawPath>) {
              if (ontoList || !PlayHugePath(painter, op.path, false)) painter.drawPath(op.path);
            } else if constexpr (std::is_same_v<T, DrawPolygon>) {
              if (ontoList || !PlayHugePolygon(painter, op.polygon, op.fill))
                painter.drawPolygon(op.polygon, op.fill);
            } else if constexpr (std::is_same_v<T, DrawPolyline>) {
              painter.drawPolyline(op.polygon);
            } else if constexpr (std::is_same_v<T, DrawLines>) {
              // Each as the polyline a picture replays: a wide pen strokes a
              // line and a polyline a pixel apart here and there. Onto
              // another list they stay together, as one command: that list
              // replays them so in turn.
              if (ontoList) {
                painter.drawLines(op.lines.constData(), int(op.lines.size()));
                return;
              }
              const std::optional<QColor> fill = FillsStraightLines(painter);
              for (const QLineF &line : op.lines) {
                if (fill) {
                  if (const QRect pixels = StraightLinePixels(line); !pixels.isEmpty()) {
                    painter.fillRect(pixels, *fill);
                    continue;
                  }
                }
                const QPointF ends[2] = {line.p1(), line.p2()};
                painter.drawPolyline(ends, 2);
              }
            } else if constexpr (std::is_same_v<T, DrawPixmap>) {
              painter.drawPixmap(op.draw->target, op.draw->pixmap, op.draw->source);
            } else if constexpr (std::is_same_v<T, DrawTiledPixmap>) {
              painter.drawTiledPixmap(op.draw->target, op.draw->pixmap, op.draw->offset);
            } else if constexpr (std::is_same_v<T, DrawImage>) {
              painter.drawImage(op.draw->target, op.draw->image, op.draw->source, op.draw->flags);
            } else {
              static_assert(std::is_same_v<T, DrawText>);
              PlayText(painter, *op.draw, glyphRuns);
            }
          },
          command);
    }
  }
  painter.restore();
}

void DrawTextAt(QPainter &painter, const QPointF &baseline, const QString &text) {
  if (!dynamic_cast<const TDisplayList *>(painter.device()) || !LaysOutAsDrawText(painter, text)) {
    painter.drawText(baseline, text);
    return;
  }
  // The line is drawn with its baseline where drawText puts it: its items
  // reach the list at the same places, in the same font, as drawText's.
  const TLaidOut &laid = LaidOut(text, Whole(painter.font()));
  if (laid.layout->lineCount() != 1) {
    painter.drawText(baseline, text);
    return;
  }
  const QTextLine line = laid.layout->lineAt(0);
  line.draw(&painter, QPointF(baseline.x(), baseline.y() - line.ascent()));
}

bool IsRecordingDevice(const QPaintDevice *device) {
  return device != nullptr && (device->devType() == QInternal::Picture ||
                               dynamic_cast<const TDisplayList *>(device) != nullptr);
}

} // namespace lumora
