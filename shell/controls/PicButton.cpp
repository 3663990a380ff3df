/*
 * A picture is copied to a bitmap, Split works out the cell size, and TPicImageList cuts a cell
 * from the strip when it is first needed. Painting draws the masked form of the cell at FPicIndex,
 * while presses are tested against its opaque form. Controls can share one list through a shared
 * pointer, and only the owner splits into it. The button adds a state that picks the cell, and
 * wraps the strip's press and release handling in its own state changes.
 */
#include "shell/controls/PicButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/graphics/Bitmap.h"
#include "shell/controls/Action.h"

namespace lumora {

TP1CustomPicList::TP1CustomPicList(QWidget *parent)
    : QWidget(parent), FPicList(std::make_shared<TPicImageList>()) {
  FRandList.fill(-1);
  resize(105, 105);
}

// Both links run lambdas on this object, so they are cut before its members go.
TP1CustomPicList::~TP1CustomPicList() {
  disconnect(FExtLink);
  disconnect(FActionLink);
}

// The graphic is copied into a TBitmap because Split accepts no other kind. Passing the control's
// own graphic skips the copy and just splits again; null clears the picture. OnChange runs in each
// case, after the split.
void TP1CustomPicList::SetPicture(const TGraphic *Value) {
  if (Value && Value != FPicture.Graphic()) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(*Value);
    FPicture.SetGraphic(std::move(bitmap));
  } else if (!Value) {
    FPicture.Clear();
  }
  Split();
  if (OnChange) OnChange(this);
}

void TPicImageList::SetStrip(QImage strip, int count) {
  Clear();
  FStrip = std::move(strip);
  FCount = count;
  FCells.resize(std::size_t(count));
  FMasked.resize(std::size_t(count));
}

void TPicImageList::Clear() {
  FStrip = QImage();
  FCount = 0;
  FCells.clear();
  FMasked.clear();
}

const QImage &TPicImageList::Cell(int index) const {
  Cut(index);
  return FCells[std::size_t(index)];
}

const QImage &TPicImageList::Masked(int index) const {
  Cut(index);
  return FMasked[std::size_t(index)];
}

// A null entry in FCells marks a cell not yet cut, so both forms are stored together. Width and
// Height must be set before the first cut, as Split does.
void TPicImageList::Cut(int index) const {
  if (!FCells[std::size_t(index)].isNull()) return;
  const QImage cell = FStrip.copy(index * Width, 0, Width, Height);
  // The key colour comes from the bottom left of the whole strip, so every cell is masked by the
  // same colour. Alpha is forced to opaque here and in the loop so that only the colour is
  // compared.
  const QRgb transparent = FStrip.pixel(0, FStrip.height() - 1) | 0xFF000000u;
  // Every pixel is opaque or cleared, which premultiplying leaves as it
  // is: the cell is masked in its premultiplied form directly.
  QImage masked = cell.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < masked.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(masked.scanLine(y));
    for (int x = 0; x < masked.width(); ++x)
      if ((line[x] | 0xFF000000u) == transparent) line[x] = 0;
  }
  FCells[std::size_t(index)] = cell;
  FMasked[std::size_t(index)] = std::move(masked);
}

void TP1CustomPicList::Split() {
  // A list shared from another control belongs to that control.
  if (!FOwnsList) return;
  FPicList->Clear();
  auto *bitmap = dynamic_cast<TBitmap *>(FPicture.Graphic());
  if (!bitmap || bitmap->Empty()) return;
  QImage strip = bitmap->Image().convertToFormat(QImage::Format_RGB32);
  // A count below 1 asks for square cells: a 96 x 32 strip gives 3. The result is stored in
  // FPicCount. A strip narrower than it is high gives 0 and leaves the list empty.
  if (FPicCount < 1) FPicCount = strip.width() / strip.height();
  if (FPicCount < 1) return;
  // The division drops any remainder: 100 pixels in 3 cells gives cells 33 wide, and the last
  // column is not shown.
  const int cellWidth = strip.width() / FPicCount;
  const int cellHeight = strip.height();
  FPicList->Width = cellWidth;
  FPicList->Height = cellHeight;
  if (FAutoSize) resize(cellWidth, cellHeight);
  if (cellWidth < 1) return;
  const int cells = std::min(FPicCount, strip.width() / cellWidth);
  FPicList->SetStrip(std::move(strip), cells);
}

bool TP1CustomPicList::LoadFromFile(const QString &FileName, int count) {
  bool loaded = false;
  TPicture picture;
  try {
    if (!MCom.LoadPict(true, picture, FileName).isEmpty() && picture.Graphic()) {
      // The count must be in place before SetPicture, which splits by it.
      FPicCount = count;
      SetPicture(picture.Graphic());
      loaded = true;
    }
  } catch (const Exception &) {
    loaded = false;
  }
  if (!loaded) Split();
  if (FPicIndex >= FPicCount) FPicIndex = 0;
  update();
  return loaded;
}

void TP1CustomPicList::SetPicLoad(bool value) {
  FPicLoad = value;
  if (!value || FPicFile == LdFile) return;
  if (FPicFile == QLatin1String(".bmp") || FPicFile == QLatin1String(".BMP"))
    throw EAssertionFailed(QStringLiteral("Iligal-File-Name=") + FPicFile);
  TPicture picture;
  LdFile = MCom.LoadPict(true, picture, FPicFile);
  if (picture.Graphic())
    SetPicture(picture.Graphic());
  else
    Split();
}

void TP1CustomPicList::SetPicIndex(int value) {
  FPicIndex = value;
  update();
}

// Sharing hands over the list object itself, so a later split by its owner shows here too, at the
// next repaint. Null or the control itself ends the sharing; the own picture is split again only
// if a list was shared.
void TP1CustomPicList::SetPicExtList(TP1CustomPicList *value) {
  disconnect(FExtLink);
  if (value && value != this) {
    FExtList = value;
    FOwnsList = false;
    FPicList = value->FPicList;
    FPicCount = value->FPicCount;
    FExtLink = connect(value, &QObject::destroyed, this, [this] { ExtListDestroyed(); });
  } else {
    FExtList = nullptr;
    if (!FOwnsList) ExtListDestroyed();
  }
  update();
}

// Starts a fresh list rather than clearing the old one, which other controls may still hold.
// FOwnsList must be true before Split, or Split returns at once.
void TP1CustomPicList::ExtListDestroyed() {
  FExtList = nullptr;
  FPicList = std::make_shared<TPicImageList>();
  FOwnsList = true;
  Split();
  update();
}

void TP1CustomPicList::SetAction(TAction *value) {
  disconnect(FActionLink);
  FAction = value;
  if (value) {
    FActionLink = connect(value, &TAction::Changed, this, [this] { ActionChanged(); });
    ActionChanged();
  }
}

void TP1CustomPicList::ActionChanged() {
  if (!FAction) return;
  setToolTip(FAction->Hint());
  // Only a change is passed on, so that a button keeps its shown state while
  // the action is merely re-enabled.
  if (Enabled() != FAction->Enabled()) SetEnabled(FAction->Enabled());
}

void TP1CustomPicList::SetEnabled(bool value) {
  setEnabled(value);
  update();
}

void TP1CustomPicList::Loaded() {
  if (!FPicLoad && FAction) setToolTip(FAction->Hint());
  if (FExtList)
    SetPicExtList(FExtList);
  else if (FPicLoad) {
    // Forgetting the last loaded name makes SetPicLoad read the file again even if the name is
    // unchanged.
    LdFile.clear();
    SetPicLoad(true);
  } else
    Split();
}

void TP1CustomPicList::PaintCell(QPainter &painter, int index) {
  if (index >= 0 && index < FPicList->Count()) painter.drawImage(0, 0, FPicList->Masked(index));
}

void TP1CustomPicList::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  PaintCell(painter, FPicIndex);
  // The painter is closed first so that an OnPaint handler can open its own on this widget.
  painter.end();
  if (OnPaint) OnPaint(this);
}

bool TP1CustomPicList::IsBackgroundPixel(int x, int y) const {
  if (FPicIndex < 0 || FPicIndex >= FPicList->Count()) return false;
  const QImage &cell = FPicList->Cell(FPicIndex);
  if (!cell.rect().contains(x, y)) return false;
  return cell.pixel(x, y) == cell.pixel(0, cell.height() - 1);
}

// A press on the background of a transparent control leaves PMousDown false, so the matching
// release gives neither OnMouseUp nor a click.
void TP1CustomPicList::DoMouseDown(QMouseEvent *event) {
  const QPoint p = event->position().toPoint();
  if (FTransparent && IsBackgroundPixel(p.x(), p.y())) return;
  PMousDown = true;
  if (OnMouseDown) OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
}

void TP1CustomPicList::DoMouseUp(QMouseEvent *event) {
  if (!PMousDown) return;
  PMousDown = false;
  const QPoint p = event->position().toPoint();
  if (OnMouseUp) OnMouseUp(this, event->button(), event->modifiers(), p.x(), p.y());
  // Only a left release inside the control counts as a click, so dragging off it cancels.
  if (event->button() == Qt::LeftButton && rect().contains(p)) Click();
}

// An OnClick handler takes the place of the action; the two do not both run.
void TP1CustomPicList::Click() {
  if (OnClick)
    OnClick(this);
  else if (FAction)
    FAction->Execute(this);
}

void TP1CustomPicList::mousePressEvent(QMouseEvent *event) {
  DoMouseDown(event);
}

void TP1CustomPicList::mouseReleaseEvent(QMouseEvent *event) {
  DoMouseUp(event);
}

void TP1CustomPicList::mouseMoveEvent(QMouseEvent *event) {
  if (OnMouseMove) {
    const QPoint p = event->position().toPoint();
    OnMouseMove(this, event->button(), event->modifiers(), p.x(), p.y());
  }
}

TP1PicButton::TP1PicButton(QWidget *parent) : TP1CustomPicList(parent) {}

void TP1PicButton::SetPicKind(TPicBtnKind value) {
  FPicKind = value;
  update();
}

// With 3 cells, up shows 0, disabled 1 and down 2; with 2 cells, disabled and down share cell 1.
// With fewer, those two states leave the index as it was.
void TP1PicButton::SelectCell() {
  const int count = FPicList->Count();
  switch (FState) {
  case bsUp:
    ShowCell(0);
    break;
  case bsDisabled:
    if (count >= 2) ShowCell(1);
    break;
  case bsDown:
    if (count >= 2) ShowCell(count - 1);
    break;
  }
}

void TP1PicButton::SetState(TButtonState value) {
  FState = value;
  SelectCell();
  update();
}

void TP1PicButton::SetEnabled(bool value) {
  TP1CustomPicList::SetEnabled(value);
  SetState(value ? bsUp : bsDisabled);
}

TButtonState TP1PicButton::NextState(TButtonState request) const {
  if (FState == bsDisabled || !Enabled()) return bsDisabled;
  switch (FPicKind) {
  case bkButton:
  case bkPlane:
    return request;
  // This kind toggles on the press: up goes to down and down to up. The bsUp request of a release
  // returns the present state, so a button pressed down stays down.
  case bkAltBtn:
    if (request == bsDown) {
      if (FState == bsUp) return bsDown;
      if (FState == bsDown) return bsUp;
    }
    return FState;
  case bkCustom:
    return FState;
  }
  return FState;
}

void TP1PicButton::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  if (Transparent() && IsBackgroundPixel(p.x(), p.y())) return;
  const TButtonState next = NextState(bsDown);
  // No change of state ends the press here, before DoMouseDown, so no click follows either.
  if (next == FState) return;
  SetState(next);
  // Repaints at once, so the new state is visible while the handlers run.
  repaint();
  DoMouseDown(event);
}

void TP1PicButton::mouseReleaseEvent(QMouseEvent *event) {
  // The click runs while the button still shows down. The state is read afterwards, so a handler
  // that disabled the button is not overruled.
  DoMouseUp(event);
  if (FState == bsDown && event->button() == Qt::LeftButton) {
    SetState(NextState(bsUp));
    repaint();
  }
}

void TP1PicButton::paintEvent(QPaintEvent *event) {
  // The cell is chosen again because the list or index may have changed since SetState. The other
  // kinds keep the index they were given.
  if (FPicKind == bkButton || FPicKind == bkAltBtn) SelectCell();
  TP1CustomPicList::paintEvent(event);
}

} // namespace lumora
