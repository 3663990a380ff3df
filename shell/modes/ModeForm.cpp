/*
 * Manages what a mode window borrows and must give back: the base form, the program-wide button
 * mediator and the home rectangle. Each is released only while it still belongs to this window,
 * because the next mode window may already have taken it over. Close events run FormClose only
 * after FormCloseQuery agrees, and dropped files go through DropFiles to AcceptDropFiles.
 */
#include "shell/modes/ModeForm.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>

#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/system/Exception.h"
#include "shell/books/BaseForm.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/controls/ToolGlyphs.h"
#include "shell/input/MouseHandler.h"
#include "shell/input/PageSurface.h"
#include "shell/modes/ModeWindows.h"

namespace lumora {

TModeForm::TModeForm(TCoreContext &aContext, TBaseForm *aBase, QWidget *aParent)
    : QMainWindow(aParent), FModeContext(aContext), FModeKept(&aContext), FBase(aBase) {}

TModeForm::~TModeForm() {
  ReleaseBase();
  DropMediator();
}

// A window deletes its child widgets, so the base form has to be unparented before the window
// goes. Once it has no parent or lies in another host, the call does nothing, so repeating it is
// harmless.
void TModeForm::ReleaseBase() {
  if (!FBase || !FBaseHost || FBase->parentWidget() != FBaseHost) return;
  FBase->hide();
  FBase->setParent(nullptr);
}

void TModeForm::DropMediator() {
  if (FBtnMediator) {
    FBtnMediator->Cleanup();
    // The context is checked first since FModeContext may no longer be valid here; a mediator set
    // by another window stays.
    if (TSysInfo *sys = StandingContext() ? SysInfoOf(FModeContext) : nullptr;
        sys && sys->BtnMediator == FBtnMediator.get())
      sys->BtnMediator = nullptr;
    FBtnMediator.reset();
  }
  ForgetHomeRect();
}

void TModeForm::SetHomeRect(std::function<TRect(QWidget *aForm)> aHomeRect) {
  TSysInfo *sys = SysInfoOf(FModeContext);
  if (!sys) return;
  sys->GetHomeRect = std::move(aHomeRect);
  // Recorded so that ForgetHomeRect can tell whether the rectangle is still this window's.
  MonitorSetter(FModeContext).HomeRectOwner = this;
}

void TModeForm::ForgetHomeRect() {
  TMonitorSetter *setter = StandingContext() ? FModeContext.Find<TMonitorSetter>() : nullptr;
  if (!setter || setter->HomeRectOwner != this) return;
  setter->HomeRectOwner = nullptr;
  if (TSysInfo *sys = SysInfoOf(FModeContext)) sys->GetHomeRect = nullptr;
}

bool TModeForm::QuitOrRest() {
  if (CanQuit) {
    if (QuitAll) QuitAll();
    return true;
  }
  if (TMouseEventHandler *handler = OwnPageHandler()) handler->CreateNullEvent();
  return false;
}

TMouseEventHandler *TModeForm::OwnPageHandler() const {
  return PageHandlerOf(FModeContext);
}

void TModeForm::ShowOwnMessage(const QString &aText) const {
  SayToUser(FModeContext, aText);
}

void TModeForm::DropFiles(const QStringList &aFiles) {
  if (!AcceptDropFiles) return;
  // Only Exception is turned into a message; other exception types pass through.
  try {
    AcceptDropFiles(aFiles);
  } catch (const Exception &e) {
    ShowOwnMessage(e.Message());
  }
}

void TModeForm::closeEvent(QCloseEvent *aEvent) {
  if (!FormCloseQuery()) {
    aEvent->ignore();
    return;
  }
  aEvent->accept();
  FormClose();
}

void TModeForm::dragEnterEvent(QDragEnterEvent *aEvent) {
  AcceptUrlDrag(aEvent);
}

void TModeForm::dropEvent(QDropEvent *aEvent) {
  const QStringList files = DroppedLocalFiles(aEvent->mimeData());
  // Without local files or a receiver the proposed action is not accepted.
  if (files.isEmpty() || !AcceptDropFiles) return;
  aEvent->acceptProposedAction();
  DropFiles(files);
}

} // namespace lumora
