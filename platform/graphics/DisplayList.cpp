#include "platform/graphics/DisplayList.h"

#include <QFontMetrics>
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
#include <type_traits>
#include <variant>
#include <vector>

namespace lumora {

namespace {

// The commands. Each replays through the painter's public calls as a
// QPicture replays the record it writes for the same engine call.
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
struct SetTransform {
  QTransform transform;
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
struct DrawPixmap {
  QRectF target;
  QPixmap pixmap;
  QRectF source;
};
struct DrawTiledPixmap {
  QRectF target;
  QPixmap pixmap;
  QPointF offset;
};
struct DrawImage {
  QRectF target;
  QImage image;
  QRectF source;
  Qt::ImageConversionFlags flags;
};
// Text is kept as characters and font, laid out again when replayed (on the
// device played on), as a QPicture does.
struct DrawText {
  QPointF baseline;
  QString text;
  QFont font;
};

using Op = std::variant<SetPen, SetBrush, SetBrushOrigin, SetFont, SetBackground, SetTransform,
                        SetClipEnabled, SetClipRegion, SetClipPath, SetHints, SetComposition,
                        SetOpacity, DrawEllipse, DrawPath, DrawPolygon, DrawPolyline, DrawPixmap,
                        DrawTiledPixmap, DrawImage, DrawText>;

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
void PlayText(QPainter &painter, const DrawText &text) {
  QString characters = text.text;
  const qsizetype variant = characters.lastIndexOf(QChar(0x9c));
  if (variant >= 0) characters = characters.mid(variant + 1);
  for (QChar &c : characters)
    if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
  if (characters.isEmpty()) return;
  QTextLayout layout(characters, text.font);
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
  const QPointF top(text.baseline.x(), text.baseline.y() - QFontMetrics(text.font).ascent());
  for (int i = 0; i < layout.lineCount(); ++i)
    layout.lineAt(i).draw(&painter, top);
}

} // namespace

struct TDisplayList::Data {
  std::vector<Op> commands;
  QRect bounds;
};

// Records what the painter sends. It is not a QPaintEngineEx: the painter
// then breaks rectangles, lines and points into polygons and paths, and
// sends state changes as they reach a QPicture.
class TDisplayList::Engine : public QPaintEngine {
public:
  explicit Engine(TDisplayList &owner) : QPaintEngine(AllFeatures), owner_(owner) {}

  bool begin(QPaintDevice *) override {
    dpi_ = PictureDpi();
    data_ = std::make_shared<Data>();
    owner_.data_ = data_;
    setActive(true);
    return true;
  }

  bool end() override {
    data_.reset();
    setActive(false);
    return true;
  }

  void updateState(const QPaintEngineState &state) override {
    const DirtyFlags flags = state.state();
    if (flags & DirtyPen) Add(SetPen{state.pen()});
    if (flags & DirtyBrush) Add(SetBrush{state.brush()});
    if (flags & DirtyBrushOrigin) Add(SetBrushOrigin{state.brushOrigin()});
    if (flags & DirtyFont) Add(SetFont{Whole(state.font())});
    if (flags & DirtyBackground)
      Add(SetBackground{state.backgroundBrush().color(), state.backgroundMode()});
    if (flags & DirtyTransform) Add(SetTransform{state.transform()});
    if (flags & DirtyClipEnabled) Add(SetClipEnabled{state.isClipEnabled()});
    if (flags & DirtyClipRegion) Add(SetClipRegion{state.clipRegion(), state.clipOperation()});
    if (flags & DirtyClipPath) Add(SetClipPath{state.clipPath(), state.clipOperation()});
    if (flags & DirtyHints) Add(SetHints{state.renderHints()});
    if (flags & DirtyCompositionMode) Add(SetComposition{state.compositionMode()});
    if (flags & DirtyOpacity) Add(SetOpacity{state.opacity()});
  }

  using QPaintEngine::drawEllipse;
  void drawEllipse(const QRectF &rect) override {
    Add(DrawEllipse{rect});
    Grow(rect, true);
  }

  void drawPath(const QPainterPath &path) override {
    Add(DrawPath{path});
    Grow(path.boundingRect(), true);
  }

  using QPaintEngine::drawPolygon;
  void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override {
    QPolygonF polygon(points, points + count);
    const QRectF bounds = polygon.boundingRect();
    if (mode == PolylineMode)
      Add(DrawPolyline{std::move(polygon)});
    else
      Add(DrawPolygon{std::move(polygon), mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill});
    Grow(bounds, true);
  }

  void drawPixmap(const QRectF &target, const QPixmap &pixmap, const QRectF &source) override {
    Add(DrawPixmap{target, pixmap, source});
    Grow(target, false);
  }

  void drawTiledPixmap(const QRectF &target, const QPixmap &pixmap,
                       const QPointF &offset) override {
    Add(DrawTiledPixmap{target, pixmap, offset});
    Grow(target, false);
  }

  void drawImage(const QRectF &target, const QImage &image, const QRectF &source,
                 Qt::ImageConversionFlags flags) override {
    Add(DrawImage{target, image, source, flags});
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
    QFont font = item.font();
    font.setUnderline(false);
    font.setStrikeOut(false);
    font.setOverline(false);
    Add(DrawText{at, text, Whole(font)});
  }

  Type type() const override { return QPaintEngine::Picture; }

  // The resolution recorded at, asked for at every font change.
  QSize Dpi() const { return isActive() ? dpi_ : PictureDpi(); }

private:
  template <class T> void Add(T &&op) { data_->commands.emplace_back(std::forward<T>(op)); }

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
              painter.setFont(op.font);
            } else if constexpr (std::is_same_v<T, SetBackground>) {
              painter.setBackground(op.color);
              painter.setBackgroundMode(op.mode);
            } else if constexpr (std::is_same_v<T, SetTransform>) {
              painter.setTransform(op.transform * world);
            } else if constexpr (std::is_same_v<T, SetClipEnabled>) {
              painter.setClipping(op.enabled);
            } else if constexpr (std::is_same_v<T, SetClipRegion>) {
              painter.setClipRegion(op.region, op.operation);
            } else if constexpr (std::is_same_v<T, SetClipPath>) {
              painter.setClipPath(op.path, op.operation);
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
              painter.drawEllipse(op.rect);
            } else if constexpr (std::is_same_v<T, DrawPath>) {
              painter.drawPath(op.path);
            } else if constexpr (std::is_same_v<T, DrawPolygon>) {
              painter.drawPolygon(op.polygon, op.fill);
            } else if constexpr (std::is_same_v<T, DrawPolyline>) {
              painter.drawPolyline(op.polygon);
            } else if constexpr (std::is_same_v<T, DrawPixmap>) {
              painter.drawPixmap(op.target, op.pixmap, op.source);
            } else if constexpr (std::is_same_v<T, DrawTiledPixmap>) {
              painter.drawTiledPixmap(op.target, op.pixmap, op.offset);
            } else if constexpr (std::is_same_v<T, DrawImage>) {
              painter.drawImage(op.target, op.image, op.source, op.flags);
            } else {
              static_assert(std::is_same_v<T, DrawText>);
              PlayText(painter, op);
            }
          },
          command);
    }
  }
  painter.restore();
}

bool IsRecordingDevice(const QPaintDevice *device) {
  return device != nullptr && (device->devType() == QInternal::Picture ||
                               dynamic_cast<const TDisplayList *>(device) != nullptr);
}

} // namespace lumora
