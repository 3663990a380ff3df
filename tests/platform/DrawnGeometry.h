#pragma once
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QTransform>

namespace lumora::test {

// A device of the given size that keeps the bounds of the shapes its
// painter hands it to fill and frame (ellipses, paths, polygons), as a
// raster engine would take them to flatten and fill.
class TDrawnGeometry : public QPaintDevice {
public:
  explicit TDrawnGeometry(QSize aSize) : size_(aSize) {}
  // The bounds of all drawn (null when nothing was) and the points of the
  // paths and polygons among it.
  QRectF drawn;
  int points = 0;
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
    }
    // Pictures and text are not counted: only the shapes filled and framed.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &,
                   Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawTextItem(const QPointF &, const QTextItem &) override {}
    void drawLines(const QLineF *, int) override {}
    void drawRects(const QRectF *, int) override {}
    void drawEllipse(const QRectF &r) override { Add(r); }
    void drawPath(const QPainterPath &path) override {
      device_.points += path.elementCount();
      Add(path.controlPointRect());
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override {
      // Lines are drawn as they are given (cut by the painter's clip).
      if (mode == PolylineMode) return;
      device_.points += count;
      Add(QPolygonF(QList<QPointF>(points, points + count)).boundingRect());
    }
    Type type() const override { return User; }

  private:
    void Add(const QRectF &r) { device_.drawn |= transform_.mapRect(r); }
    TDrawnGeometry &device_;
    QTransform transform_;
  };
  QSize size_;
  mutable Engine engine_{*this};
};

} // namespace lumora::test
