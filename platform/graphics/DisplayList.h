#pragma once
// A recorded drawing kept in memory: a paint device whose engine records the
// painter's state changes and primitives as a list of commands, and replays
// them onto any painter.
//
// Recording and replaying follow QPicture, so that a drawing looks the same
// whichever of the two holds it: the engine takes the same calls a QPicture
// takes (the painter draws rectangles and points through polygons and
// paths), and lines drawn together are kept as one command where a QPicture
// keeps a polyline for each; the bounding rectangle grows as a QPicture's
// does, and Play
// replays as QPainter::drawPicture(0, 0, ...) does (the painter's state is
// saved and restored around it, recorded transforms are composed with the
// painter's transform at the start, scaled to the resolution of the device
// played on; text laid out again there, and set onto pixels as the glyph
// runs of its kept layout). Unlike a QPicture nothing is
// encoded: images and pixmaps are kept as they are (shared, not copied),
// everything else as values. A change of the painter's state is recorded
// only when it sets a value other than the one in force, so that saving and
// restoring around every primitive costs no more than the changes it makes.
//
// Copies share the commands; recording again (QPainter::begin) starts a new
// list and leaves the copies as they are.
#include <QPaintDevice>
#include <QRect>
#include <memory>

class QPainter;
class QPointF;
class QString;

namespace lumora {

class TDisplayList : public QPaintDevice {
public:
  TDisplayList();
  TDisplayList(const TDisplayList &other);
  TDisplayList &operator=(const TDisplayList &other);
  ~TDisplayList() override;

  // True when nothing was ever recorded (a recording with no drawing in it
  // is not null, as with QPicture).
  bool isNull() const { return data_ == nullptr; }
  // The pixels the drawing covers, in its own coordinates: every primitive's
  // bounds (widened by half the pen for outlines), mapped by the transform
  // and cut by the clip in force when it was drawn, out to whole pixels
  // (held within about a billion pixels of the origin). Text adds nothing.
  QRect boundingRect() const;
  // How many commands the drawing holds: its memory grows with them. A
  // change of the painter's state that sets what is already set adds none.
  qsizetype CommandCount() const;
  // The pixels of the images and pixmaps the drawing keeps, added up (one
  // kept twice counts twice): its memory grows with them too.
  qsizetype PicturePixels() const;
  // Replays the drawing onto painter as QPainter::drawPicture(0, 0, ...).
  void Play(QPainter &painter) const;

  QPaintEngine *paintEngine() const override;

protected:
  int metric(PaintDeviceMetric metric) const override;

private:
  struct Data;
  class Engine;

  std::shared_ptr<const Data> data_;
  mutable std::unique_ptr<Engine> engine_;
};

// Draws text as painter.drawText(baseline, text) draws it. On a display
// list being recorded the text is laid out through the same kept layouts
// its replay uses, so a page showing the same texts many times shapes each
// of them once rather than at every drawing and again at the replay; the
// list records what drawText records.
void DrawTextAt(QPainter &painter, const QPointF &baseline, const QString &text);

// True for a device that records drawing rather than showing it (a QPicture
// or a display list): it has no pixels and no size of its own.
bool IsRecordingDevice(const QPaintDevice *device);

} // namespace lumora
