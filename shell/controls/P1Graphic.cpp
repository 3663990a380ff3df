/*
 * Shows a picture in a widget and hands painting and mouse events to handlers that its owner may
 * set. Picture() decides what is painted: the control's own picture, or that of another control
 * while FExtImage names one. The setters store their value and ask for a repaint; paintEvent()
 * then opens a canvas and calls Paint(), which TP1Graphic extends with a frame and a grid on top.
 * An attached action supplies the tool tip and the enabled state and runs on a left click.
 */
#include "shell/controls/P1Graphic.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "platform/graphics/Bitmap.h"
#include "shell/controls/Action.h"

namespace lumora {

TP1CustomGraphic::TP1CustomGraphic(QWidget *parent) : QWidget(parent), MyBrush(0x009BE8AD) {
  resize(105, 105);
  // Without tracking, move events would come only while a button is held.
  setMouseTracking(true);
}

TP1CustomGraphic::~TP1CustomGraphic() {
  // Cut here, while the members still exist, so that a late change of the action cannot run the
  // lambda on a half-destroyed control.
  disconnect(FActionLink);
}

void TP1CustomGraphic::SetBackColor(TColor value) {
  FBackColor = value;
  MyBrush.Create(value);
  update();
}

TPicture &TP1CustomGraphic::Picture() {
  return FExtImage ? FExtImage->Picture() : FPicture;
}

void TP1CustomGraphic::SetPicture(const TGraphic *value) {
  if (value)
    FPicture.Assign(*value);
  else
    FPicture.Clear();
  // The flag belongs to the graphic, so a newly set one has to be given it again.
  if (FPicture.Graphic()) FPicture.Graphic()->SetTransparent(FTransparent);
  // An own picture ends the borrowing; otherwise Picture() would go on answering the other
  // control's.
  FExtImage = nullptr;
  DoAutoSize();
  update();
}

void TP1CustomGraphic::SetPicLoad(bool value) {
  FPicLoad = value;
  if (value) LoadFromFile(FPicFile);
}

bool TP1CustomGraphic::LoadFromFile(const QString &FileName) {
  TPicture picture;
  // The file is read into a local picture first, so a missing file or an empty name leaves the
  // shown picture in place. An unreadable file raises out of LoadPict().
  if (MCom.LoadPict(true, picture, FileName).isEmpty() || !picture.Graphic()) return false;
  SetPicture(picture.Graphic());
  return true;
}

void TP1CustomGraphic::SetPicExtImage(TP1CustomGraphic *value) {
  // A control linked to itself would make Picture() call itself without end.
  FExtImage = value == this ? nullptr : value;
  update();
}

void TP1CustomGraphic::SetTransparent(bool value) {
  if (FTransparent == value) return;
  FTransparent = value;
  if (FPicture.Graphic()) FPicture.Graphic()->SetTransparent(value);
  DoAutoSize();
  update();
}

TColor TP1CustomGraphic::TransparentColor() const {
  const TGraphic *graphic = FExtImage ? FExtImage->Picture().Graphic() : FPicture.Graphic();
  if (!graphic || graphic->Empty()) return FTransColor;
  if (auto *bitmap = dynamic_cast<const TBitmap *>(graphic)) return bitmap->TransparentColor();
  // Other kinds of graphic are turned into a bitmap first, which then names the colour.
  TBitmap copy;
  copy.Assign(*graphic);
  return copy.TransparentColor();
}

void TP1CustomGraphic::SetAutoSize(bool value) {
  FAutoSize = value;
  DoAutoSize();
}

void TP1CustomGraphic::DoAutoSize() {
  const TGraphic *graphic = FPicture.Graphic();
  // The control becomes one pixel larger than its own picture each way: 32 x 32 gives 33 x 33. A
  // borrowed picture does not count here.
  if (FAutoSize && graphic && !graphic->Empty())
    resize(graphic->Width() + 1, graphic->Height() + 1);
}

void TP1CustomGraphic::SetAction(TAction *value) {
  // The former action must no longer steer this control. Setting none leaves the last tool tip and
  // enabled state as they are.
  disconnect(FActionLink);
  FAction = value;
  if (!value) return;
  auto follow = [this] {
    if (!FAction) return;
    setToolTip(FAction->Hint());
    if (Enabled() != FAction->Enabled()) SetEnabled(FAction->Enabled());
  };
  FActionLink = connect(value, &TAction::Changed, this, follow);
  // Takes over the present state at once; the connection brings later changes only.
  follow();
}

void TP1CustomGraphic::Paint(TCanvas &canvas) {
  const TGraphic *graphic = Picture().Graphic();
  // The cast of a null pointer is null, so a control without a picture counts as no bitmap and
  // gets its background filled unless it is transparent.
  const bool isBitmap = dynamic_cast<const TBitmap *>(graphic) != nullptr;
  if (!isBitmap && !FTransparent) {
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(MyBrush.BrushColor());
    canvas.FillRect(Rect(0, 0, width() + 1, height() + 1));
  }
  if (graphic && !graphic->Empty()) canvas.Draw(0, 0, *graphic);
}

void TP1CustomGraphic::paintEvent(QPaintEvent *) {
  if (OnBeforePaint) OnBeforePaint(this);
  {
    // The canvas gives the painter its state back before the painter ends.
    QPainter painter(this);
    TCanvas canvas(&painter);
    Paint(canvas);
  }
  // The painter has ended by now, so a handler may open its own on the control.
  if (OnPaint) OnPaint(this);
  if (OnAfterPaint) OnAfterPaint(this);
}

void TP1CustomGraphic::mousePressEvent(QMouseEvent *event) {
  const QPoint p = event->position().toPoint();
  // The base handler, which would ignore the event and so pass it on to the parent, is left out on
  // purpose here and in the two handlers below.
  if (OnMouseDown) OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
}

void TP1CustomGraphic::mouseReleaseEvent(QMouseEvent *event) {
  const QPoint p = event->position().toPoint();
  // A click (released over the control) runs its action first, with the
  // control as the one that triggered it.
  QPointer<TP1CustomGraphic> self(this);
  // The control that took the press also gets a release outside its bounds; the rectangle test
  // keeps that from counting as a click.
  if (event->button() == Qt::LeftButton && rect().contains(p) && FAction) FAction->Execute(this);
  // The action may have deleted the control, and OnMouseUp is a member of it, so self is tested
  // first.
  if (self && OnMouseUp) OnMouseUp(this, event->button(), event->modifiers(), p.x(), p.y());
}

void TP1CustomGraphic::mouseMoveEvent(QMouseEvent *event) {
  const QPoint p = event->position().toPoint();
  if (OnMouseMove) OnMouseMove(this, event->button(), event->modifiers(), p.x(), p.y());
}

TP1Graphic::TP1Graphic(QWidget *parent) : TP1CustomGraphic(parent) {}

void TP1Graphic::SetFramePen(const TPen &value) {
  FFramePen = value;
  update();
}

void TP1Graphic::SetGridColor(TColor value) {
  FGridColor = value;
  update();
}

void TP1Graphic::SetGridSize(int value) {
  FGridSize = value;
  update();
}

void TP1Graphic::SetGridEnd(TPoint value) {
  FGridEnd = value;
  update();
}

void TP1Graphic::SetGridStyle(TGridStyle value) {
  FGridStyle = value;
  update();
}

void TP1Graphic::Paint(TCanvas &canvas) {
  TP1CustomGraphic::Paint(canvas);
  DrawFrame(canvas);
  DrawGrid(canvas);
}

void TP1Graphic::DrawFrame(TCanvas &canvas) {
  const int w = FFramePen.Width();
  if (w == 0 || FFramePen.Style() == psClear) return;
  // Sets the line centres so that the pen's whole width stays inside: width 3 gives a = 2 and b =
  // 1, so in a control 100 wide the upright lines run at x = 1 and x = 98.
  const int a = int(std::trunc(w / 2.0 + 0.5));
  const int b = a - (w % 2 == 1 ? 1 : 0);
  const int W = width();
  const int H = height();
  canvas.Pen() = FFramePen;
  // One stroke around the four sides; it runs out to an edge and back to the next side's line,
  // which fills the corners.
  const TPoint points[] = {{0, b},         {W, b},     {W - a, b}, {W - a, H},
                           {W - a, H - a}, {0, H - a}, {b, H - a}, {b, -1}};
  canvas.Polyline(points);
}

void TP1Graphic::DrawGrid(TCanvas &canvas) {
  const int W = FGridEnd.X == -1 ? width() : FGridEnd.X;
  const int H = FGridEnd.X == -1 ? height() : FGridEnd.Y;
  const int g = FGridSize;
  canvas.Pen().SetColor(FGridColor);
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetStyle(psSolid);
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(FGridColor);
  switch (FGridStyle) {
  case gsLine: {
    // Lines closer than 5 are not drawn. The test also keeps a size of 0 from making the loops
    // below endless.
    if (g < 5) return;
    const TPoint outline[] = {{0, 0}, {W, 0}, {W, H}, {0, H}, {0, 0}};
    canvas.Polyline(outline);
    for (int y = g; y < H; y += g) {
      canvas.MoveTo(0, y);
      canvas.LineTo(W, y);
    }
    for (int x = g; x < W; x += g) {
      canvas.MoveTo(x, 0);
      canvas.LineTo(x, H);
    }
    break;
  }
  case gsPoint1:
  case gsPoint2: {
    // Dots are 5 pixels wide, so a size of 7 leaves 2 pixels between them.
    if (g < 7) return;
    // Each dot marks the centre of a grid cell; in the staggered style the
    // dots of the even rows sit half a cell further right.
    for (int j = 1; j * g - g / 2 < H; ++j) {
      // With size 10, a plain row has o = 5 and its first dot covers x 3 to 7, centred on 5; a
      // staggered even row has o = 0 and its first dot is centred on 10.
      const int o = (FGridStyle == gsPoint2 && j % 2 == 0) ? 0 : g / 2;
      const int top = j * g - g / 2 - 2;
      for (int k = 1; k * g - o < W; ++k) {
        const int left = k * g - o - 2;
        canvas.FillRect(Rect(left, top, left + 5, top + 5));
      }
    }
    break;
  }
  case gsNon:
    break;
  }
}

} // namespace lumora
