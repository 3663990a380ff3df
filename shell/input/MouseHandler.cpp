/*
 * Turns Qt mouse events into calls on the current mouse state and swaps one state for the next. A
 * Qt event becomes a button, a shift state and whole-pixel coordinates; Guarded then runs the
 * virtual MouseDown, MouseMove, MouseUp or DblClick, whose base versions fire the installed hook.
 * ChangeEvent replaces the state directly and RunMaker does it through an event maker, and both
 * fall back on TNullEvent when construction throws or gives nothing. MakeNewObj turns the palette
 * choice into an object on the page, and its refusals are exceptions with a text for the user.
 */
#include "shell/input/MouseHandler.h"

#include "core/pictures/StampFactory.h"

#include <QGuiApplication>
#include <QMouseEvent>

#include "core/book/MetaBook.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/ObjPool.h"
#include "core/pictures/StampFactory.h"
#include "core/pictures/StillFactory.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "platform/system/Exception.h"
#include "platform/ui/Cursors.h"
#include "shell/controls/ActionFailure.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/input/Adsorb.h"
#include "shell/input/Drag.h"
#include "shell/input/Grips.h"
#include "shell/input/MouseEvents.h"
#include "shell/input/PaletteChoice.h"

namespace lumora {

namespace {

// Each slot is loaded on the first ask only (see LoadScreenCursor).
void LoadCursors(TPlatformContext &aPlatform) {
  LoadScreenCursor(aPlatform, crPen, "PENCUR", 2, 29);
  LoadScreenCursor(aPlatform, crSpoit, "SPOITCUR", 2, 29);
  LoadScreenCursor(aPlatform, crBrush, "BRUSHCUR", 3, 26);
  LoadScreenCursor(aPlatform, crHand, "HANDCUR", 16, 16);
  LoadScreenCursor(aPlatform, crRound, "ROUNDCUR", 16, 16);
}

} // namespace

// Each flag is set on its own, so a left drag with Ctrl held gives both ssCtrl and ssLeft. The
// caller decides what counts as held: press handlers add the button of the event itself, moves and
// releases do not.
TShiftState ShiftStateOf(Qt::KeyboardModifiers aModifiers, Qt::MouseButtons aButtons) {
  TShiftState shift;
  if (aModifiers & Qt::ShiftModifier) shift.Include(ssShift);
  if (aModifiers & Qt::AltModifier) shift.Include(ssAlt);
  if (aModifiers & Qt::ControlModifier) shift.Include(ssCtrl);
  if (aButtons & Qt::LeftButton) shift.Include(ssLeft);
  if (aButtons & Qt::RightButton) shift.Include(ssRight);
  if (aButtons & Qt::MiddleButton) shift.Include(ssMiddle);
  return shift;
}

// On return the state, the grips and the drag are still null, because Construct is pure here and
// cannot be run from this constructor. Code reached before Construct must therefore test them.
TMouseEventHandler::TMouseEventHandler(TCoreContext &aContext, QWidget *aOwner, TBaseWindow *aBase,
                                       TRootObj aObjList)
    : QWidget(aOwner), RootObj(std::move(aObjList)), FContext(aContext), FKeptContext(&aContext),
      FPlatform(aContext.Platform()), FBaseControl(aOwner), FBase(aBase) {
  // A transparent control: the page under it paints itself, the handler
  // paints nothing of its own.
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TranslucentBackground);
  // Without tracking, Qt reports moves only while a button is held, and OnMouseMove would stay
  // silent as the cursor passes over the page.
  setMouseTracking(true);
  resize(32, 32);
  if (aOwner) setGeometry(aOwner->rect());
  show();
  LoadCursors(aContext.Platform());
}

TMouseEventHandler::~TMouseEventHandler() {
  // A handler is a child of its page window, which may be freed after the
  // program context.
  if (const TCoreContext *context = StandingContext())
    if (TSysInfo *sys = SysInfoOf(*context); sys && sys->GrabHandle() == this)
      sys->SetGrabHandle(nullptr);
  // The state, then the drag, then the grips.
  FMouseEvent.reset();
  // The explicit resets fix the order: left to the members, destruction would run against their
  // declaration and free the drag first and the state last.
  FDrag.reset();
  FGripGrabs.reset();
}

void TMouseEventHandler::SetActiveObj(TCommonObj *aValue) {
  // The close comes before FObj and FActiveObj change, so the old drag ends while the handler
  // still names the old selection. A null aValue stops after this and opens nothing.
  if (FGripGrabs && FGripGrabs->OwnObj() && FDrag) FDrag->Close(true);
  FObj = aValue;
  FActiveObj = aValue;
  if (aValue && FDrag) {
    FDrag->Open(aValue);
    FDrag->RefreshGrabs();
  }
}

TCommonObj *TMouseEventHandler::ParentUseObj(TCommonObj *) {
  return nullptr;
}

IAdsorbMap *TMouseEventHandler::Adsorb() {
  return FGripGrabs ? FGripGrabs->Adsorb() : nullptr;
}

void TMouseEventHandler::ClearGrips() {
  if (FGripGrabs) FGripGrabs->Clear();
}

TSysInfo *TMouseEventHandler::Sys() const {
  return SysInfoOf(FContext);
}

// The unique_ptr owns the new object until AddObj takes it over; the result is the pointer the
// pool answers with. An unknown kind returns before the drag is touched.
TCommonObj *TMouseEventHandler::CreateObject(const QString &aClass, TCustomCompo *aPool) {
  std::unique_ptr<TCommonObj> made = FContext.Classes().CreateObject(aClass);
  if (!made) return nullptr;
  if (FDrag) FDrag->Open(made.get());
  return aPool ? aPool->AddObj(std::move(made)) : nullptr;
}

void TMouseEventHandler::CreateNullEvent() {
  ChangeEvent(TNullEvent::StaticClass());
}

void TMouseEventHandler::ChangeEvent(TEventClass aEvent) {
  if (!aEvent) return;
  // The test runs one way: asking for a base class keeps a current subclass state, while asking
  // for a subclass replaces a current base state.
  if (FMouseEvent && FMouseEvent->ClassType()->InheritsFrom(aEvent)) return;
  if (FMouseEvent) {
    // OnDestroy runs while the old state is still current, so the callback can reach it through
    // MouseEvent().
    if (FMouseEvent->OnDestroy) FMouseEvent->OnDestroy(this);
    FMouseEvent.reset();
  }
  try {
    FMouseEvent = aEvent->Create(this, FObj);
  } catch (...) {
    // The old state is already freed here, so the null state fills the gap before the failure goes
    // on. It is built without an object, not on FObj.
    FMouseEvent = TNullEvent::StaticClass()->Create(this, nullptr);
    throw;
  }
  if (!FMouseEvent) FMouseEvent = TNullEvent::StaticClass()->Create(this, nullptr);
}

void TMouseEventHandler::SetMouseEvent(std::unique_ptr<TCustomEvent> aEvent) {
  // The move assignment destroys a state still held, without calling its OnDestroy. One that must
  // survive has to be taken out with TakeMouseEvent first.
  FMouseEvent = std::move(aEvent);
}

std::unique_ptr<TCustomEvent> TMouseEventHandler::TakeMouseEvent() {
  // FMouseEvent is null from here until the next SetMouseEvent, which is why RunMaker and
  // StepObject test it.
  return std::move(FMouseEvent);
}

void TMouseEventHandler::RunMaker(TEventClass aEvent, TCommonObj *aObj) {
  // The current state picks its own maker, so this is asked before ConstructEvent can remove that
  // state. With no state the plain maker serves.
  TEventMakerClass makerClass = FMouseEvent ? FMouseEvent->EventMaker() : &TMouseEventMaker::Make;
  std::unique_ptr<TEventMaker> maker = makerClass(this, aEvent, aObj);
  try {
    SetMouseEvent(maker->ConstructEvent());
  } catch (...) {
    // The old state may already be gone: the handler is never left
    // without a current state.
    if (!FMouseEvent) FMouseEvent = TNullEvent::StaticClass()->Create(this, nullptr);
    throw;
  }
  if (!FMouseEvent) FMouseEvent = TNullEvent::StaticClass()->Create(this, nullptr);
}

void TMouseEventHandler::SetCursor(TCursor aCursor) {
  FCursor = aCursor;
  setCursor(ScreenCursor(FPlatform, aCursor));
}

void TMouseEventHandler::ClearHooks() {
  OnMouseDown = nullptr;
  OnMouseMove = nullptr;
  OnMouseUp = nullptr;
  OnDblClick = nullptr;
}

void TMouseEventHandler::DoMouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  // A copy: the hook may replace itself while it runs.
  if (auto hook = OnMouseDown) hook(aButton, aShift, X, Y);
}

void TMouseEventHandler::DoMouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  if (auto hook = OnMouseUp) hook(aButton, aShift, X, Y);
}

void TMouseEventHandler::MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  DoMouseDown(aButton, aShift, X, Y);
}

void TMouseEventHandler::MouseMove(TShiftState aShift, int X, int Y) {
  // Assigning to a std::function destroys its old target, so a hook that changes the state must
  // run from a copy here too.
  if (auto hook = OnMouseMove) hook(aShift, X, Y);
}

void TMouseEventHandler::MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  DoMouseUp(aButton, aShift, X, Y);
}

void TMouseEventHandler::DblClick() {
  if (auto hook = OnDblClick) hook();
}

namespace {

TMouseButton ButtonOf(Qt::MouseButton aButton) {
  switch (aButton) {
  case Qt::RightButton:
    return mbRight;
  case Qt::MiddleButton:
    return mbMiddle;
  // Every other button, such as a side button, is treated as the left one.
  default:
    return mbLeft;
  }
}

} // namespace

// A failure inside a state ends that event and is shown once: it never
// leaves the Qt event loop.
template <class F> void TMouseEventHandler::Guarded(F aStep) {
  try {
    aStep();
  } catch (const std::exception &e) {
    // The object is looked up before AbandonStep, which may replace the state that knows it. Its
    // caption is used without blanks, then its ObjName; with no object the name stays empty.
    TCommonObj *obj = StepObject();
    QString name;
    if (obj) {
      name = obj->ObjInfo().Caption;
      name.remove(QLatin1Char(' '));
      if (name.isEmpty()) name = obj->Param.ObjName;
    }
    ShowHandlerMessage(ObjectFailureText(name, e));
    try {
      AbandonStep();
    } catch (const std::exception &) {
      // Nothing more is said: the one message is out.
    }
  }
}

TCommonObj *TMouseEventHandler::StepObject() const {
  if (FMouseEvent && FMouseEvent->TergetObj()) return FMouseEvent->TergetObj();
  return FObj ? FObj : FActiveObj;
}

void TMouseEventHandler::ShowHandlerMessage(const QString &aText) const {
  SayToUser(FContext, aText);
}

void TMouseEventHandler::mousePressEvent(QMouseEvent *aEvent) {
  // toPoint rounds to the nearest pixel, so 10.6 becomes 11.
  const QPoint at = aEvent->position().toPoint();
  // The button pressed counts as held, as the platform reports it.
  const TShiftState shift = ShiftStateOf(aEvent->modifiers(), aEvent->buttons() | aEvent->button());
  Guarded([&] { MouseDown(ButtonOf(aEvent->button()), shift, at.x(), at.y()); });
}

void TMouseEventHandler::mouseMoveEvent(QMouseEvent *aEvent) {
  const QPoint at = aEvent->position().toPoint();
  Guarded([&] { MouseMove(ShiftStateOf(aEvent->modifiers(), aEvent->buttons()), at.x(), at.y()); });
}

void TMouseEventHandler::mouseReleaseEvent(QMouseEvent *aEvent) {
  const QPoint at = aEvent->position().toPoint();
  Guarded([&] {
    // Qt leaves the released button out of buttons(): letting go of the left button with the right
    // still down gives mbLeft with only ssRight among the buttons.
    MouseUp(ButtonOf(aEvent->button()), ShiftStateOf(aEvent->modifiers(), aEvent->buttons()),
            at.x(), at.y());
  });
}

void TMouseEventHandler::mouseDoubleClickEvent(QMouseEvent *aEvent) {
  const QPoint at = aEvent->position().toPoint();
  TShiftState shift = ShiftStateOf(aEvent->modifiers(), aEvent->buttons() | aEvent->button());
  shift.Include(ssDouble);
  Guarded([&] {
    // Qt sends the second press of a double click as this event instead of a press, so MouseDown
    // has to run here as well. If it throws, DblClick is skipped.
    MouseDown(ButtonOf(aEvent->button()), shift, at.x(), at.y());
    DblClick();
  });
}

TCommonObj *TMouseEventHandler::MakeNewObj() {
  const TSysInfo *sys = Sys();
  if (!sys) return nullptr;
  const QString kind = sys->SelectObj();
  const QString file = sys->SelectedFile();
  // These returns come before the reset guard exists, so an incomplete choice is not erased. From
  // the guard on, every exit erases it, the exceptions included.
  if (kind.isEmpty() || file.isEmpty()) return nullptr;
  // One palette choice makes at most one object, whatever happens.
  struct Reset {
    const TCoreContext &Context;
    ~Reset() { ErasePaletteChoice(Context); }
  } reset{FContext};
  TCommonObj *root = Root();
  const TObjClass *cls = FContext.Classes().ClassOf(kind);
  // Only the direct members of the page's pool are compared, by ObjName against the kind.
  if (cls && cls->OnePerPage() && root && root->Pool()) {
    for (TCommonObj *child : *root->Pool())
      if (child && child != root && child->Param.ObjName == kind)
        throw Exception(QStringLiteral("%1は一つしか置けません。").arg(kind));
  }
  if (cls && cls->NotOnCommonPage()) {
    TMetaBook *book = CurrentBook(FContext);
    // Page 0 of the book is the common page; the count is tested first because a book may be
    // empty.
    if (book && book->Count() > 0 && root == book->Pages(0))
      throw Exception(QStringLiteral("アニメは共通ページに置けません。"));
  }
  TCommonObj *made = nullptr;
  try {
    made = CreateObject(kind, dynamic_cast<TCustomCompo *>(root));
  } catch (const ENoStampImage &e) {
    // Image failures are reworded to name both the file and the kind. During an input step,
    // Guarded shows the text.
    throw Exception(
        QStringLiteral("絵のファイル「%1」がないため、%2を置けません。").arg(e.File, kind));
  } catch (const ENoStillImage &e) {
    const QString file = BareFileName(e.File);
    throw Exception((e.Unreadable
                         ? QStringLiteral("絵のファイル「%1」が読めないため、%2を置けません。")
                         : QStringLiteral("絵のファイル「%1」がないため、%2を置けません。"))
                        .arg(file, kind));
  }
  if (made) made->Data(QStringLiteral("ファイル名"), {QVariant(file)});
  return made;
}

} // namespace lumora
