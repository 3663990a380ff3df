/*
 * Draws tables of thumbnails and turns mouse events on them into choices, page moves and
 * callbacks. The tables paint into FBitmap, and paintEvent merely copies it, so a change shows
 * only after update(). Relayout derives the rows and columns from the widget's size; DrawPage then
 * places entries left to right through the DrawThumb of the subclass. The mouse handlers ask the
 * list for the entry under the pointer, and keep the chosen one in FActiveThumb. Entry numbers
 * given to DrawPage count from 1, while indexes in the list count from 0.
 */
#include "author_windows/ThumbTables.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextLayout>
#include <algorithm>

#include "author_windows/Thumbnails.h"
#include "core/book/ThumbnailObj.h"
#include "core/model/BaseWindow.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/Link.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/system/Exception.h"
#include "platform/ui/MessageBox.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/ShellContext.h"
#include "shell/modes/ModeCreator.h"

namespace lumora {

namespace {

TPoint EventPoint(const QMouseEvent *aEvent) {
  const QPoint p = aEvent->position().toPoint();
  return {p.x(), p.y()};
}

// The window colour of the context aList is made in: a list still being
// made, without its maker, is made in the context started then.
TColor WindowColorOf(const TThumbnails *aList) {
  if (const TCoreContext *context = aList ? MakingContextOf(*aList) : nullptr)
    return WindowColor(*context);
  return TShellContext().WindowColor;
}

// Whether the system state of aList's context authors.
bool AuthorMode(const TThumbnails &aList) {
  return SystemOf(aList).SysMode() == smAuthor;
}

void SetFrame(TThumbnail *aThumb, TColor aColor) {
  aThumb->Data(QString::fromUtf16(TThumbnail::kFrameColorCommand), {qlonglong(aColor)});
}

// The notice of an empty table: its distance from the table's edges, and
// its usual and least pixel heights.
constexpr int kNoticeMargin = 6;
constexpr int kNoticeSize = 12;
constexpr int kLeastNoticeSize = 8;

TFont NoticeFont(int aSize) {
  TFont font;
  font.SetHeight(-aSize);
  font.SetColor(clWindowText);
  return font;
}

// aText broken into lines of at most aWidth pixels in aFont: where a line
// may break (between Japanese characters, at blanks), or anywhere in a word
// wider than a line.
QStringList BreakNoticeText(const QString &aText, const QFont &aFont, int aWidth) {
  QTextLayout layout(aText, aFont);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  // Each line needs its width before the next is created, and its text length is known only then;
  // trimmed drops the blank left at a break.
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(aWidth);
    lines << aText.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

} // namespace

// ---- TDrawTable ----

TDrawTable::TDrawTable(QWidget *aOwner, TThumbnails *aThumbnails)
    : QWidget(aOwner), FThumbnailList(aThumbnails), FEmptyThumb(NewObject<TEmptyThumb>()),
      FBackColor(WindowColorOf(aThumbnails)) {
  FBitmap.SetPixelFormat(pf24bit);
  FBitmap.SetSize(41, 41);
  FBitmap.SetTransparentColor(0xFF00FF);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  if (aOwner) {
    // The table follows its owner's size through eventFilter. Relayout is called outright because
    // a hidden widget gets its resize event only when it is shown.
    aOwner->installEventFilter(this);
    resize(aOwner->size());
    Relayout();
  }
}

bool TDrawTable::eventFilter(QObject *aWatched, QEvent *aEvent) {
  if (aWatched == parent() && aEvent->type() == QEvent::Resize) {
    resize(parentWidget()->size());
    Relayout();
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

TDrawTable::~TDrawTable() = default;

void TDrawTable::DrawActiv(TThumbnail *, int, bool) {}

void TDrawTable::SetDrawHeight(int aHeight) {
  FBitmap.SetHeight(std::max(aHeight, 1));
}

TThumbnail *TDrawTable::ThumbAt(TPoint aPoint) const {
  if (!FThumbnailList) return nullptr;
  return dynamic_cast<TThumbnail *>(
      FThumbnailList->Search({double(aPoint.X), double(aPoint.Y)}, k_allObj));
}

void TDrawTable::Relayout() {
  FBitmap.SetSize(std::max(width(), 1), std::max(height(), 1));
  const int thumbH = FThumbnailList ? FThumbnailList->ThumbnailHeight : 41;
  const int thumbW = FThumbnailList ? FThumbnailList->ThumbnailWidth : 41;
  // Rounded, so a last row that is mostly visible counts: 170 pixels for rows of 60 give 2.83 and
  // so 3 rows. Columns are cut off instead: 170 pixels for columns of 60 give 2.
  YNum = std::max(1, Round(double(height() - 2 * TopMargin) / (thumbH + VGap + CapHeight)));
  // A table narrower than one column still lays out one.
  XNum = std::max(1, (width() - 2 * LeftMargin) / (thumbW + HGap));
}

void TDrawTable::resizeEvent(QResizeEvent *) {
  Relayout();
}

void TDrawTable::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.drawImage(0, 0, FBitmap.Image());
}

void TDrawTable::DrawPage(int aFrom, int aTo) {
  // All entries are hidden first, and DrawThumb shows those of this page again; the choice is
  // forgotten, so a caller that keeps one sets it afterwards.
  FActiveThumb = nullptr;
  for (int i = 0; i < FThumbnailList->Count(); ++i)
    if (TThumbnail *entry = FThumbnailList->Items(i)) entry->SetVisible(false);
  TPoint pos{LeftMargin, TopMargin};
  int column = 0;
  for (int index = aFrom; index <= aTo; ++index) {
    TThumbnail *entry = FThumbnailList->Items(index - 1);
    // A number without an entry is drawn with the one shared empty thumbnail, which moves from
    // place to place.
    if (!entry) entry = FEmptyThumb.get();
    DrawThumb(entry, pos);
    // Read after DrawThumb, which has put the entry at pos: the next one starts right of it, or
    // under it when the row is full. With XNum 3, entries 1 to 3 make the first row and 4 starts
    // the second.
    const TRect bounds = entry->BoundsRect();
    pos.X = bounds.Right + 1;
    if (++column >= std::max(XNum, 1)) {
      column = 0;
      pos = {LeftMargin, bounds.Bottom + 1};
    }
  }
  update();
}

QStringList TDrawTable::EmptyNoticeLines(int &aSize) const {
  const int width = std::max(FBitmap.Width() - 2 * kNoticeMargin, 1);
  const int height = FBitmap.Height() - 2 * kNoticeMargin;
  // Measured as the canvas draws: a canvas of its own on a scratch image.
  QImage scratch(1, 1, QImage::Format_RGB32);
  TCanvas canvas(&scratch);
  QStringList lines;
  // Tries 12 pixels down to 8 and takes the first size at which the lines fit. With 48 pixels of
  // height, three lines of 18 come to 54, so the next smaller size is tried and the text broken
  // anew.
  for (aSize = kNoticeSize; aSize >= kLeastNoticeSize; --aSize) {
    canvas.Font() = NoticeFont(aSize);
    lines = BreakNoticeText(FEmptyNotice, MakeQFont(LogFontOf(canvas.Font())), width);
    bool fits = int(lines.size()) * canvas.TextHeight(FEmptyNotice) <= height;
    for (const QString &line : lines)
      fits = fits && canvas.TextWidth(line) <= width;
    if (fits) return lines;
  }
  // Too small a table even for the least size: the lines stay whole in
  // width and go on below the table's end.
  aSize = kLeastNoticeSize;
  return lines;
}

void TDrawTable::DrawEmptyNotice() {
  if (FEmptyNotice.isEmpty()) return;
  int size = kNoticeSize;
  const QStringList lines = EmptyNoticeLines(size);
  TCanvas &canvas = FBitmap.Canvas();
  canvas.Font() = NoticeFont(size);
  // A clear brush keeps the text from painting a box behind it; bsSolid is restored below for
  // later fills.
  canvas.Brush().SetStyle(bsClear);
  int top = kNoticeMargin;
  for (const QString &line : lines) {
    canvas.TextOut(kNoticeMargin, top, line);
    top += canvas.TextHeight(line);
  }
  canvas.Brush().SetStyle(bsSolid);
}

void TDrawTable::ShowHint(const QString &aText) {
  if (FHintBar) FHintBar->showMessage(aText);
}

// ---- TSlideTable ----

int TSlideTable::ScrollPosition() const {
  // The first entry of the visible page, counted from 1; a scroller still at 0 counts as 1.
  return FScroller ? std::max(FScroller->value(), 1) : 1;
}

int TSlideTable::ScrollMax() const {
  // Entries with an index below this respond to the mouse: with a maximum of 10, indexes 0 to 9.
  return FScroller ? FScroller->maximum() : FThumbnailList->Count();
}

void TSlideTable::DrawPage(int aFrom, int aTo) {
  TCanvas &canvas = FBitmap.Canvas();
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(FBackColor);
  canvas.FillRect({0, 0, FBitmap.Width(), FBitmap.Height()});
  if (FThumbnailList->Count() == 0) {
    DrawEmptyNotice();
    update();
    return;
  }
  TDrawTable::DrawPage(aFrom, aTo);
}

void TSlideTable::DrawThumb(TThumbnail *aThumb, TPoint aPos) {
  // In the background's colour the frame does not show, which also removes the highlight of an
  // entry chosen earlier.
  SetFrame(aThumb, FBackColor);
  const TPoint at = RealPointToPoint(aThumb->Polygon()[0]);
  // Laying out and remaking the entry is needed only when it moves to another place; a repeated
  // draw of the same page just paints.
  if (at.X != aPos.X || at.Y != aPos.Y) {
    aThumb->FormatGrab(0, aPos, {}, 0);
    if (aThumb->Maker()) aThumb->Maker()->Update();
  }
  aThumb->Paint(FBitmap.Canvas());
  aThumb->SetVisible(true);
}

void TSlideTable::DrawActiv(TThumbnail *aItem, int aPos, bool aActive) {
  // aPos counts places on the page from 0. With XNum 4 and YNum 3, place 11 is in row 2 and is
  // painted, while 12 would be in row 3, below the page.
  if (!aItem || aPos < 0 || aPos / std::max(XNum, 1) >= YNum) return;
  SetFrame(aItem, aActive ? HighlightBack : FBackColor);
  aItem->Paint(FBitmap.Canvas());
}

void TSlideTable::Hover(TPoint aPoint) {
  setCursor(Qt::ArrowCursor);
  FThumb = ThumbAt(aPoint);
  if (FThumb && FThumbnailList->IndexOfThumb(FThumb) < ScrollMax()) {
    setCursor(Qt::PointingHandCursor);
    ShowHint(static_cast<TThumbnail *>(FThumb)->Hint);
  }
  if (OnMouseMove) OnMouseMove(FThumb);
}

void TSlideTable::mouseMoveEvent(QMouseEvent *aEvent) {
  Hover(EventPoint(aEvent));
}

void TSlideTable::leaveEvent(QEvent *) {
  ShowHint(QString());
  if (AuthorMode(*FThumbnailList) && window()->isVisible() &&
      FThumbnailList->ThumGrroup != u"文字選択")
    if (auto *page = dynamic_cast<QWidget *>(SystemOf(*FThumbnailList).ObjBase())) page->setFocus();
}

void TSlideTable::mousePressEvent(QMouseEvent *aEvent) {
  TThumbnail *entry = ThumbAt(EventPoint(aEvent));
  FActiveThumb = entry;
  const int index = FThumbnailList->IndexOfThumb(entry);
  // A press on an empty spot moves the window, which watches its tables.
  if (entry && index < ScrollMax()) {
    // The list may refuse the change; then the press chooses nothing and OnMouseDown is not
    // called.
    if (!FThumbnailList->ChangeActive(ScrollPosition(), FThumbnailList->ThumbsAtPage(), index)) {
      ShowHint(QString());
      FActiveThumb = nullptr;
    } else {
      const TObjInfo info = ContextOf(*FThumbnailList).Classes().GetInfo(entry->ObjName);
      const QString &group = FThumbnailList->ThumGrroup;
      if (group == u"機能" &&
          (info.FormType.Contains(otFile) || info.FormType.Contains(otPicture))) {
        // The file of such a class is chosen first.
        if (OnMouseDown) OnMouseDown(entry);
      } else if (group == u"ファイル" && !QFileInfo::exists(entry->FilePath)) {
        MessageBox(ContextOf(*FThumbnailList).Platform())
            .Show(QStringLiteral("ファイルがありません。（") + entry->FilePath +
                      QStringLiteral("）"),
                  QString());
      } else {
        TSysInfo &sys = SystemOf(*FThumbnailList);
        // The selection is complete before OnMouseDown runs, so the handler can read it. A file
        // left from an earlier choice is cleared unless this is a ファイル list.
        sys.SetSelectObj(info.Name);
        sys.SetSelectedFile(group == u"ファイル" ? entry->FilePath : QString());
        if (sys.ObjMode() == omLink)
          if (TCommonObj *active = sys.ActiveObj()) {
            if (TLink *link = active->Link()) link->DragLinkLine(-1, -1);
            if (sys.GrabHandle()) sys.GrabHandle()->SetActiveObj(nullptr);
          }
        if (!sys.SelectObj().isEmpty()) sys.SetObjMode(omCreate);
        ClearProgramButtons(&sys);
        if (OnMouseDown) OnMouseDown(entry);
      }
    }
  }
  update();
}

// ---- TPageTable ----

void TPageTable::mousePressEvent(QMouseEvent *aEvent) {
  TSysInfo &sys = SystemOf(*FThumbnailList);
  if (TCommonObj *active = sys.ActiveObj()) active->Data(QStringLiteral("編集終了"), {});
  sys.SetSelectObj(QString());
  sys.SetObjMode(omNon);
  // The former page is redrawn only while the list still holds it. The number passed on is that of
  // the last place on the page: from 5 with 8 to a page it is 12.
  if (FActiveThumb && FThumbnailList->IndexOfThumb(FActiveThumb) >= 0) {
    FActiveThumb->ReMake();
    FThumbnailList->DrawActiv(ScrollPosition() + FThumbnailList->ThumbsAtPage() - 1);
  }
  TThumbnail *entry = ThumbAt(EventPoint(aEvent));
  FActiveThumb = entry;
  const int index = FThumbnailList->IndexOfThumb(entry);
  // A press on an empty spot moves the window, which watches its tables.
  if (entry && index < ScrollMax()) {
    if (FThumbnailList->ChangeActive(ScrollPosition(), FThumbnailList->ThumbsAtPage(), index)) {
      // Only author mode arms a drag, and not for index 0. A release without a drag leaves gsOpen
      // standing, so a second press with no move between them goes back to gsNormal.
      if (AuthorMode(*FThumbnailList) && index > 0) FState = FState == gsNormal ? gsOpen : gsNormal;
      update();
      if (OnMouseDown) OnMouseDown(entry);
    } else {
      ShowHint(QString());
      FActiveThumb = nullptr;
    }
  }
}

void TPageTable::mouseMoveEvent(QMouseEvent *aEvent) {
  const TPoint point = EventPoint(aEvent);
  if (!(aEvent->buttons() & Qt::LeftButton)) {
    Hover(point);
    FState = gsNormal;
    return;
  }
  switch (FState) {
  case gsOpen:
    // The first move of a drag must still be on the pressed entry; its start point and outline are
    // kept as the base of the later moves.
    FState = gsNormal;
    if (FActiveThumb && ThumbAt(point) == FActiveThumb) {
      FState = gsStandby;
      FDelayCount = 0;
      FOpenPos = point;
      FDragRect = FActiveThumb->Polygon();
    }
    break;
  case gsStandby:
    // The drag begins on the third move counted here, so a slight shake of the hand during a click
    // moves nothing.
    if (++FDelayCount > 2 && FActiveThumb && ThumbAt(point) == FActiveThumb) FState = gsMoving;
    break;
  case gsMoving: {
    if (!FActiveThumb) break;
    TGrabRect rect = FDragRect;
    // Shifted from the starting outline, not from the last one, so no error adds up: from (20, 30)
    // to (50, 35) every corner moves by 30 and 5.
    for (TRealPoint &p : rect)
      p = {p.rx + point.X - FOpenPos.X, p.ry + point.Y - FOpenPos.Y};
    FActiveThumb->DragDraw(FBitmap.Canvas(), FSaveRect, rect);
    update();
    break;
  }
  default:
    Hover(point);
    break;
  }
}

void TPageTable::mouseReleaseEvent(QMouseEvent *aEvent) {
  if (FState != gsMoving) return;
  FState = gsNormal;
  FSaveRect.assign(4, TRealPoint{0, 0});
  TThumbnail *target = ThumbAt(EventPoint(aEvent));
  auto *pages = dynamic_cast<TPageThumbs *>(FThumbnailList);
  int moved = -1;
  if (pages && target && target != FActiveThumb)
    moved = pages->MovePage(pages->IndexOfThumb(FActiveThumb), pages->IndexOfThumb(target));
  if (moved >= 0) {
    const int from = ScrollPosition(), size = FThumbnailList->ThumbsAtPage();
    // The order matters: the page is repainted with the entries in their new order, then the moved
    // one is made active, then it is taken from the list at its new index.
    FThumbnailList->PaintThumbPage(from, from + size - 1);
    FThumbnailList->ChangeActive(from, size, moved);
    FActiveThumb = FThumbnailList->Items(moved);
    update();
    // The page chosen is the moved page at its new place.
    if (OnMouseDown) OnMouseDown(FActiveThumb);
  } else {
    // Dropped on the common page, on itself or beside the pages: the
    // outline goes and nothing moves.
    const int from = ScrollPosition();
    FThumbnailList->PaintThumbPage(from, from + FThumbnailList->ThumbsAtPage() - 1);
    FThumbnailList->DrawActiv(from + FThumbnailList->ThumbsAtPage() - 1);
    update();
  }
}

// ---- TBookTable ----

void TBookTable::DrawPage(int aFrom, int aTo) {
  if (FThumbnailList->Count() == 0) return;
  TCanvas &canvas = FBitmap.Canvas();
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(BackBrush);
  canvas.FillRect({0, 0, FBitmap.Width(), FBitmap.Height()});
  TDrawTable::DrawPage(aFrom, aTo);
}

void TBookTable::DrawThumb(TThumbnail *aThumb, TPoint aPos) {
  const TPoint at = RealPointToPoint(aThumb->Polygon()[0]);
  if (at.X != aPos.X || at.Y != aPos.Y) {
    // Set only when the entry moves, so a plain redraw keeps the frame colour it has.
    SetFrame(aThumb, FBackColor);
    aThumb->FormatGrab(0, aPos, {}, 0);
    if (aThumb->Maker()) aThumb->Maker()->Update();
  }
  aThumb->Paint(FBitmap.Canvas());
  aThumb->SetVisible(true);
}

int TBookTable::GetRange() const {
  const int cols = XNum < 1 ? 1 : XNum;
  const int count = FThumbnailList->Count();
  // A started row counts whole: 10 entries in 4 columns give 2 + 1 = 3 rows.
  const int rows = count / cols + (count % cols > 0 ? 1 : 0);
  return rows * (FThumbnailList->ThumbnailHeight + CapHeight + VGap) + 2 * TopMargin + CapHeight +
         2;
}

void TBookTable::mouseMoveEvent(QMouseEvent *aEvent) {
  FThumb = ThumbAt(EventPoint(aEvent));
  setCursor(FThumb ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (OnMouseMove) OnMouseMove(FThumb);
}

void TBookTable::mousePressEvent(QMouseEvent *aEvent) {
  // Null is passed on for a press beside the entries.
  if (OnMouseDown) OnMouseDown(ThumbAt(EventPoint(aEvent)));
}

void TBookTable::mouseReleaseEvent(QMouseEvent *aEvent) {
  if (aEvent->button() == Qt::RightButton || FThumbnailList->Count() == 0) return;
  // The entry under the release counts, wherever the press was.
  TThumbnail *entry = ThumbAt(EventPoint(aEvent));
  if (!entry) return;
  FActiveThumb = entry;
  if (OnMouseUp) OnMouseUp(entry);
}

} // namespace lumora
