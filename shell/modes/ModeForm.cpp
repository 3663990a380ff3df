#include "shell/modes/ModeForm.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>

#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/system/Exception.h"
#include "platform/ui/MessageBox.h"
#include "shell/books/BaseForm.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/controls/ToolGlyphs.h"
#include "shell/input/MouseHandler.h"

namespace lumora {

TModeForm::TModeForm(TBaseForm *aBase, QWidget *aParent) : QMainWindow(aParent), FBase(aBase) {}

TModeForm::~TModeForm() {
  ReleaseBase();
  DropMediator();
}

void TModeForm::ReleaseBase() {
  if (!FBase || !FBaseHost || FBase->parentWidget() != FBaseHost) return;
  FBase->hide();
  FBase->setParent(nullptr);
}

void TModeForm::DropMediator() {
  if (FBtnMediator) {
    FBtnMediator->Cleanup();
    if (TSysContext::Started() && SysInfo().BtnMediator == FBtnMediator.get())
      SysInfo().BtnMediator = nullptr;
    FBtnMediator.reset();
  }
  ForgetHomeRect();
}

namespace {

// The window whose home rectangle the system state holds; compared, never
// followed.
const TModeForm *gHomeRectOwner = nullptr;

} // namespace

void TModeForm::SetHomeRect(std::function<TRect(QWidget *aForm)> aHomeRect) {
  if (!TSysContext::Started()) return;
  SysInfo().GetHomeRect = std::move(aHomeRect);
  gHomeRectOwner = this;
}

void TModeForm::ForgetHomeRect() {
  if (gHomeRectOwner != this) return;
  gHomeRectOwner = nullptr;
  if (TSysContext::Started()) SysInfo().GetHomeRect = nullptr;
}

bool TModeForm::QuitOrRest() {
  if (CanQuit) {
    if (QuitAll) QuitAll();
    return true;
  }
  if (TMouseEventHandler *handler = PageHandler()) handler->CreateNullEvent();
  return false;
}

TMouseEventHandler *TModeForm::PageHandler() {
  if (!TSysContext::Started()) return nullptr;
  return dynamic_cast<TMouseEventHandler *>(SysInfo().GrabHandle());
}

void TModeForm::ShowMessage(const QString &aText) {
  MessageBox().Show(aText, ProgramTitle(), TMsgButtons::mbOK);
}

void TModeForm::DropFiles(const QStringList &aFiles) {
  if (!AcceptDropFiles) return;
  try {
    AcceptDropFiles(aFiles);
  } catch (const Exception &e) {
    ShowMessage(e.Message());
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
  if (files.isEmpty() || !AcceptDropFiles) return;
  aEvent->acceptProposedAction();
  DropFiles(files);
}

} // namespace lumora
