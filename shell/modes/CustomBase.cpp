/*
 * Lets a drawing surface stand in for the page while objects are edited on it. Making a form saves
 * the making context and the system's drawing base and handler, Construct then puts the form and
 * its handler in their place, and the destructor restores what was saved. Painting goes into an
 * off-screen picture first, which paintEvent copies to the screen.
 */
#include "shell/modes/CustomBase.h"

#include <QPaintEvent>
#include <QPainter>

#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Exception.h"

namespace lumora {

namespace {

// The board made last, in the program's context.
struct TCurrentBoard {
  TCustomBaseForm *Form = nullptr;
};

} // namespace

// ---- TPrintMakeInfo ----

void TPrintMakeInfo::Assign(const TMakeInfo &aSource) {
  SysMode = aSource.SysMode;
  Base = aSource.Base;
  Canvas = aSource.Canvas;
  GrabHandle = aSource.GrabHandle;
  RootObj = aSource.RootObj;
  if (const TSysInfo *sys = SysInfoOf(aSource.Context())) {
    ObjBase = sys->ObjBase();
    SysHandle = sys->GrabHandle();
  }
}

// ObjBase and SysHandle are not part of aSource; the form's destructor puts them back into the
// system state itself.
void TPrintMakeInfo::SetBack(TMakeInfo &aSource) const {
  aSource.SysMode = SysMode;
  aSource.Base = Base;
  aSource.Canvas = Canvas;
  aSource.GrabHandle = GrabHandle;
  aSource.RootObj = RootObj;
}

// ---- TBasePool ----

TObjInfo TBasePool::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  return info;
}

bool TBasePool::RemoveObj(TCommonObj *&) {
  throw Exception(QStringLiteral("不正削除"));
}

// ---- TCustomBaseForm ----

TCustomBaseForm::TCustomBaseForm(TCoreContext &aContext, QWidget *aOwner)
    : QWidget(nullptr), FContext(aContext), FKeptContext(&aContext), FOwner(aOwner) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  // Has to come before Construct, which overwrites the system's drawing base and handler that are
  // saved here.
  SaveInfo.Assign(aContext.MakeInfo());
  TCurrentBoard &current = aContext.Need<TCurrentBoard>();
  // Boards nest through this link: with A open, making B keeps A here, and freeing B makes A
  // current again.
  FPrevious = current.Form;
  current.Form = this;
}

TCustomBaseForm::~TCustomBaseForm() {
  // The handler laid over the form belongs to the board's window; the form
  // must not free it with its children.
  if (FBaseHandle && FBaseHandle->parent() == this) FBaseHandle->setParent(nullptr);
  // Freed with its window, which may go after the program context: then
  // there is nothing to put back.
  TCoreContext *context = FKeptContext.Get();
  if (!context) return;
  SaveInfo.SetBack(context->MakeInfo());
  if (TSysInfo *sys = SysInfoOf(*context)) {
    sys->SetObjBase(SaveInfo.ObjBase);
    sys->SetGrabHandle(SaveInfo.SysHandle);
  }
  if (auto *current = context->Find<TCurrentBoard>(); current && current->Form == this)
    current->Form = FPrevious;
}

void TCustomBaseForm::Construct(QWidget *aParent, TMouseEventHandler *aHandle,
                                TCustomCompo *aObjPool) {
  // Qt hides a widget when its parent is set, so the form and its handler both need the show()
  // calls below.
  setParent(aParent);
  FBaseHandle = aHandle;
  FBaseObjPool = aObjPool;
  if (aParent) setGeometry(aParent->contentsRect());
  if (aHandle) {
    aHandle->setParent(this);
    aHandle->setGeometry(rect());
  }
  if (TSysInfo *sys = SysInfoOf(FContext)) {
    sys->SetGrabHandle(aHandle);
    sys->SetObjBase(this);
  }
  show();
  if (aHandle) {
    aHandle->show();
    aHandle->raise();
  }
}

// The rectangle is ignored and the whole form is repainted later, from the event loop.
void TCustomBaseForm::Invalidate(const TRect &, bool) {
  update();
}

// This is the picture's canvas, not the widget's. What is drawn on it between paints is covered by
// the fill at the start of the next FormPaint.
TCanvas *TCustomBaseForm::Canvas() {
  return &FPicture.Canvas();
}

void TCustomBaseForm::FormPaint() {
  // An empty form still gets a 1 x 1 picture; a form of 0 x 40 paints into 1 x 40.
  const int w = std::max(width(), 1), h = std::max(height(), 1);
  if (FPicture.Width() != w || FPicture.Height() != h) FPicture.SetSize(w, h);
  TCanvas &canvas = FPicture.Canvas();
  canvas.Brush().SetColor(clSilver);
  canvas.Brush().SetStyle(bsSolid);
  canvas.FillRect(Rect(0, 0, w, h));
  if (FBaseObjPool) FBaseObjPool->Paint(canvas);
  if (FBaseHandle) FBaseHandle->PaintGrab(canvas);
  if (OnOwnerPaint) OnOwnerPaint(canvas);
}

void TCustomBaseForm::paintEvent(QPaintEvent *aEvent) {
  FormPaint();
  QPainter painter(this);
  painter.drawImage(aEvent->rect(), FPicture.Image(), aEvent->rect());
}

// Keeps the handler covering the whole form. The picture follows at the next FormPaint, which
// compares sizes.
void TCustomBaseForm::resizeEvent(QResizeEvent *) {
  if (FBaseHandle) FBaseHandle->setGeometry(rect());
}

TCustomCompo *GetBaseObjPool(const TCoreContext &aContext) {
  TCustomBaseForm *form = CurrentBaseForm(aContext);
  return form ? form->BaseObjPool() : nullptr;
}

TCustomBaseForm *CurrentBaseForm(const TCoreContext &aContext) {
  const TCurrentBoard *current = aContext.Find<TCurrentBoard>();
  return current ? current->Form : nullptr;
}

// ---- TBaseHandler ----

void TBaseHandler::Construct(TMouseEventHandler *) {
  // TakeObjClass is set after the base Construct, so this choice stands over one made there. The
  // handler passed in is not used.
  TSimpleHandler::Construct(nullptr);
  TakeObjClass = TBaseObjEvent::StaticClass();
  ChangeEvent(NormalClass);
}

// ---- TBaseObjEvent ----

void TBaseObjEvent::MouseUp(TMouseButton, TShiftState, int, int) {
  // Standby means no drag is under way, so the release just opens the grips. After a move the drag
  // is closed and its grips refreshed before the state and mode are reset. In other states the
  // release changes nothing.
  if (GrabState() == gsStandby) {
    SetGrabState(gsOpen);
  } else if (GrabState() == gsMoving) {
    if (FObj && FObj->Maker()) FObj->Maker()->Invalidate(true);
    SetCursor(crDefault);
    if (FDrag) {
      FDrag->Close(true);
      FDrag->RefreshGrabs();
    }
    SetGrabState(gsOpen);
    SetObjMode(omNon);
  }
}

} // namespace lumora
