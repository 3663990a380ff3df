#pragma once
// The drawing tables of the thumbnail lists: controls that lay the
// thumbnails of their list out in a grid on one off-screen bitmap, copy it
// to the screen when painted, and turn the mouse into hovering, choosing
// and (page table) dragging a page to another place.
//
//   TSlideTable  a page of entries at a time, scrolled by a vertical scroll
//                bar; highlights the active entry
//   TPageTable   the slide table of the page list: a page dragged onto
//                another page moves there in the book
//   TBookTable   the whole list at once inside a scrolling area; no
//                highlight
//
// What the window holding a table does with a choice it learns through the
// three callbacks, each given the entry concerned (or null).
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "core/geometry/Geometry.h"
#include "core/params/ObjTypes.h"
#include "core/system/SysInterfaces.h"
#include "platform/graphics/Bitmap.h"

namespace lumora {

class TCommonObj;
class TEmptyThumb;
class TThumbnail;
class TThumbnails;

class TDrawTable : public QWidget {
public:
  using TNotify = std::function<void(TCommonObj *aSender)>;

  TDrawTable(QWidget *aOwner, TThumbnails *aThumbnails);
  ~TDrawTable() override;

  // Nothing in the base and the book table.
  virtual void DrawActiv(TThumbnail *aItem, int aPos, bool aActive);
  // Lays entries aFrom .. aTo (1-based, inclusive) out on the bitmap, the
  // empty cell past the end of the list.
  virtual void DrawPage(int aFrom, int aTo);
  virtual void DrawThumb(TThumbnail *aThumb, TPoint aPos) = 0;
  virtual void SetScroller(QScrollBar *aBar) = 0;

  // The bitmap's height.
  void SetDrawHeight(int aHeight);
  // The notice an empty slide table shows in place of its entries (none
  // when empty): wrapped to the table's width, never cut, and drawn smaller
  // when it does not fit at the usual size.
  void SetEmptyNotice(const QString &aText) { FEmptyNotice = aText; }
  const QString &EmptyNotice() const { return FEmptyNotice; }
  // The lines the notice takes at the table's width, and the pixel height
  // of the font they are drawn in.
  QStringList EmptyNoticeLines(int &aSize) const;
  TBitmap &Bitmap() { return FBitmap; }
  TColor BackColor() const { return FBackColor; }
  TThumbnails *ThumbnailList() const { return FThumbnailList; }
  QStatusBar *HintBar() const { return FHintBar; }
  void SetHintBar(QStatusBar *aBar) { FHintBar = aBar; }
  TCommonObj *ActiveThumb() const { return FActiveThumb; }
  TCommonObj *HoverThumb() const { return FThumb; }

  // Drops the entries under the last press and the mouse (the list is
  // being emptied).
  void ForgetEntries() { FActiveThumb = FThumb = nullptr; }
  // The entry under a point of the control; null when none.
  TThumbnail *ThumbAt(TPoint aPoint) const;
  // The bitmap takes the control's size; the columns and rows follow it.
  // Also run when the control is resized while hidden (Qt delivers that
  // resize only when it shows).
  virtual void Relayout();

  int XNum = 1;
  int YNum = 1;
  int LeftMargin = 1;
  int TopMargin = 1;
  int CapHeight = 14;
  int HGap = 18;
  int VGap = 14;
  TColor HighlightBack = 0x800000;

  TNotify OnMouseDown;
  TNotify OnMouseMove;
  TNotify OnMouseUp;

protected:
  void paintEvent(QPaintEvent *aEvent) override;
  void resizeEvent(QResizeEvent *aEvent) override;
  // The table fills its owner.
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;
  void ShowHint(const QString &aText);
  // Draws the notice on the bitmap.
  void DrawEmptyNotice();

  TThumbnails *FThumbnailList;
  TBitmap FBitmap;
  std::unique_ptr<TEmptyThumb> FEmptyThumb;
  QPointer<QStatusBar> FHintBar;
  TCommonObj *FActiveThumb = nullptr;
  TCommonObj *FThumb = nullptr;
  TColor FBackColor;
  QString FEmptyNotice;
};

class TSlideTable : public TDrawTable {
public:
  using TDrawTable::TDrawTable;

  // Frames the entry in the highlight (or the background) colour and
  // paints it, when slot aPos lies on the visible rows.
  void DrawActiv(TThumbnail *aItem, int aPos, bool aActive) override;
  void DrawPage(int aFrom, int aTo) override;
  void DrawThumb(TThumbnail *aThumb, TPoint aPos) override;
  void SetScroller(QScrollBar *aBar) override { FScroller = aBar; }
  QScrollBar *Scroller() const { return FScroller; }
  // The scroll position (1-based first visible entry) and the scroll
  // maximum; 1 and the list's count without a scroll bar.
  int ScrollPosition() const;
  int ScrollMax() const;

protected:
  void mouseMoveEvent(QMouseEvent *aEvent) override;
  void mousePressEvent(QMouseEvent *aEvent) override;
  void leaveEvent(QEvent *aEvent) override;
  // Hover: cursor, hint, the parent's move callback.
  void Hover(TPoint aPoint);

  QPointer<QScrollBar> FScroller;
};

class TPageTable : public TSlideTable {
public:
  using TSlideTable::TSlideTable;
  TGrabState State() const { return FState; }

protected:
  void mousePressEvent(QMouseEvent *aEvent) override;
  void mouseMoveEvent(QMouseEvent *aEvent) override;
  void mouseReleaseEvent(QMouseEvent *aEvent) override;

  TGrabState FState = gsNone;
  int FDelayCount = 0;
  TGrabRect FDragRect;
  TGrabRect FSaveRect;
  TPoint FOpenPos{};
};

class TBookTable : public TDrawTable {
public:
  using TDrawTable::TDrawTable;

  void DrawPage(int aFrom, int aTo) override;
  void DrawThumb(TThumbnail *aThumb, TPoint aPos) override;
  void SetScroller(QScrollBar *aBar) override { FScroller = aBar; }
  // The height the scrolling area must scroll over.
  int GetRange() const;
  TColor BackBrush = BackColor();

protected:
  void mouseMoveEvent(QMouseEvent *aEvent) override;
  void mousePressEvent(QMouseEvent *aEvent) override;
  void mouseReleaseEvent(QMouseEvent *aEvent) override;

  QPointer<QScrollBar> FScroller;
};

} // namespace lumora
