#pragma once
#include <QLineF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace lumora::test {

// A device of the given size that keeps the bounds of the shapes its
// painter hands it to fill and frame (ellipses, paths, polygons), as a
// raster engine would take them to flatten and fill; and of every shape
// framed (lines and rectangles too), how wide its pen is and how many dashes
// it lays, as a stroker would outline it.
class TDrawnGeometry : public QPaintDevice {
public:
  explicit TDrawnGeometry(QSize aSize) : size_(aSize) {}
  // The bounds of all drawn (null when nothing was) and the points of the
  // paths and polygons among it.
  QRectF drawn;
  int points = 0;
  // The widest pen, in device pixels across the way the transformation
  // stretches more (across or down); and the most dashes one shape's pen
  // lays (along the shape as given, before it is transformed, for a pen
  // with a width).
  double widestPen = 0;
  double mostDashes = 0;
  int devType() const override { return QInternal::CustomRaster; }
  QPaintEngine *paintEngine() const override { return &engine_; }

protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
    case PdmWidth:
      return size_.width();
    case PdmHeight:
      return size_.height();
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return 96;
    case PdmDepth:
      return 32;
    case PdmDevicePixelRatioScaled:
      return int(devicePixelRatioFScale());
    default:
      return 1;
    }
  }

private:
  class Engine : public QPaintEngine {
  public:
    explicit Engine(TDrawnGeometry &device) : QPaintEngine(AllFeatures), device_(device) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &state) override {
      if (state.state() & DirtyTransform) transform_ = state.transform();
      if (state.state() & DirtyPen) pen_ = state.pen();
      if (state.state() & DirtyBrush) brush_ = state.brush();
    }
    // Pictures and text are not counted: only the shapes filled and framed.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &,
                   Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawTextItem(const QPointF &, const QTextItem &) override {}
    void drawLines(const QLineF *lines, int count) override {
      for (int i = 0; i < count; ++i) {
        QPainterPath line(lines[i].p1());
        line.lineTo(lines[i].p2());
        Frame(line);
      }
    }
    void drawRects(const QRectF *rects, int count) override {
      for (int i = 0; i < count; ++i) {
        QPainterPath rect;
        rect.addRect(rects[i]);
        Frame(rect);
      }
    }
    void drawEllipse(const QRectF &r) override {
      Add(r);
      QPainterPath ellipse;
      ellipse.addEllipse(r);
      Frame(ellipse);
    }
    void drawPath(const QPainterPath &path) override {
      device_.points += path.elementCount();
      Add(path.controlPointRect());
      Frame(path);
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override {
      const QPolygonF polygon(QList<QPointF>(points, points + count));
      QPainterPath path;
      path.addPolygon(polygon);
      if (mode != PolylineMode) path.closeSubpath();
      Frame(path);
      // Lines are drawn as they are given (cut by the painter's clip).
      if (mode == PolylineMode) return;
      device_.points += count;
      Add(polygon.boundingRect());
    }
    Type type() const override { return User; }

  private:
    // Shapes neither filled nor framed draw nothing.
    void Add(const QRectF &r) {
      if (pen_.style() != Qt::NoPen || brush_.style() != Qt::NoBrush)
        device_.drawn |= transform_.mapRect(r);
    }
    void Frame(const QPainterPath &path) {
      if (pen_.style() == Qt::NoPen) return;
      const QTransform &t = transform_;
      // The longer of a unit step across and down, once transformed.
      const double stretch =
          std::max(t.map(QLineF(0, 0, 1, 0)).length(), t.map(QLineF(0, 0, 0, 1)).length());
      if (!pen_.isCosmetic())
        device_.widestPen = std::max(device_.widestPen, pen_.widthF() * stretch);
      if (pen_.style() == Qt::SolidLine) return;
      double pattern = 0;
      for (const qreal dash : pen_.dashPattern())
        pattern += std::abs(dash);
      const double dashes = pen_.isCosmetic() ? t.map(path).length() / pattern
                                              : path.length() / (pattern * pen_.widthF());
      device_.mostDashes = std::max(device_.mostDashes, dashes);
    }
    TDrawnGeometry &device_;
    QTransform transform_;
    QPen pen_;
    QBrush brush_;
  };
  QSize size_;
  mutable Engine engine_{*this};
};

} // namespace lumora::test
