#pragma once
// The editing-board base: a drawing surface of its own, with its own object
// pool and mouse handler, on which some objects are edited instead of on the
// page (a user part, the print layout). While a board is open the making
// context, the system's drawing base and the system's mouse handler are the
// board's; freeing the board puts back what was there when it was made.
//
// Exactly one board is current: the last one made (GetBaseObjPool answers
// its pool; a board's handler uses that as its root object).
#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/model/BaseWindow.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/MakeInfo.h"
#include "platform/graphics/Bitmap.h"
#include "shell/input/SimpleHandler.h"

namespace lumora {

class TCoreContext;
class TMakeInfo2;

// The making context kept while a board is open, with the system's mouse
// handler of that time.
class TPrintMakeInfo {
public:
  // Takes aSource's mode, drawing base, canvas, handler and root object,
  // and the drawing base and handler of the system state of aSource's
  // context.
  void Assign(const TMakeInfo &aSource);
  // Copies itself back into aSource.
  void SetBack(TMakeInfo &aSource) const;

  TSysMode SysMode = smAuthor;
  TBaseWindow *Base = nullptr;
  TCanvas *Canvas = nullptr;
  TMouseEventHandler *GrabHandle = nullptr;
  TRootObj RootObj;
  // The system's drawing base and mouse handler of that time.
  TBaseWindow *ObjBase = nullptr;
  IMouseHandler *SysHandle = nullptr;
};

// A board's object pool whose objects must not be removed.
class TBasePool : public TCustomCompo {
  LUMORA_OBJECT(TBasePool, TCustomCompo)
public:
  static TObjInfo GetObjInfo();
  // Raises lumora::Exception "不正削除".
  bool RemoveObj(TCommonObj *&aObj) override;

protected:
  TBasePool() = default;
  // The pool stores nothing of its own.
  void ReadPayload(TMetaStream &) override {}
  void WritePayload(TMetaStream &) override {}
};

class TCustomBaseForm : public QWidget, public TBaseWindow {
  Q_OBJECT
public:
  // Keeps the making context of aContext and the system's drawing base and
  // handler, and becomes the current board of aContext. aOwner is the
  // window holding the board.
  TCustomBaseForm(TCoreContext &aContext, QWidget *aOwner);
  // Puts back what the constructor kept; the board is no longer current.
  ~TCustomBaseForm() override;

  // The form goes into aParent; the system draws on it, routes the mouse to
  // aHandle (laid over it) and aObjPool is what it shows.
  void Construct(QWidget *aParent, TMouseEventHandler *aHandle, TCustomCompo *aObjPool);

  TMouseEventHandler *GrabHandle() const { return FBaseHandle; }
  void SetGrabHandle(TMouseEventHandler *aHandle) { FBaseHandle = aHandle; }
  TCustomCompo *BaseObjPool() const { return FBaseObjPool; }
  // Called after the board painted (the owner's own paint).
  std::function<void(TCanvas &)> OnOwnerPaint;

  // ---- TBaseWindow ----
  void Invalidate(const TRect &aRect, bool aErase) override;
  TCanvas *Canvas() override;

  // Paints the pool, then the handler's grips, then the owner's paint,
  // into the form's picture.
  void FormPaint();
  // The form's picture as last painted.
  const TBitmap &Picture() const { return FPicture; }

protected:
  void paintEvent(QPaintEvent *aEvent) override;
  void resizeEvent(QResizeEvent *aEvent) override;

private:
  TCoreContext &FContext;
  // The same, for the board freed with its window after it has ended.
  TKeptContext FKeptContext;
  QPointer<QWidget> FOwner;
  TCustomCompo *FBaseObjPool = nullptr;
  TMouseEventHandler *FBaseHandle = nullptr;
  TPrintMakeInfo SaveInfo;
  TCustomBaseForm *FPrevious = nullptr;
  TBitmap FPicture;
};

// The pool of the current board of aContext; null when no board is open.
TCustomCompo *GetBaseObjPool(const TCoreContext &aContext);
// The current board of aContext; null when none.
TCustomBaseForm *CurrentBaseForm(const TCoreContext &aContext);

// A board's mouse handler: the simple handler's states, with TBaseObjEvent
// for a pressed object.
class TBaseHandler : public TSimpleHandler {
  Q_OBJECT
public:
  using TSimpleHandler::TSimpleHandler;
  void Construct(TMouseEventHandler *aHandler) override;
};

// A pressed object on a board: a click keeps it selected; a drag ends as
// the simple handler's, without an undo entry.
class TBaseObjEvent : public TTakeObjEvent {
  LUMORA_EVENT(TBaseObjEvent, TTakeObjEvent)
public:
  void MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) override;

protected:
  using TTakeObjEvent::TTakeObjEvent;
};

} // namespace lumora
