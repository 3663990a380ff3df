#include "presentation/PenSelector.h"

#include <QCloseEvent>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "presentation/ExecContext.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/input/MouseHandler.h"

namespace lumora {

namespace {

const TPenSpec &DefaultPenSpec() {
  static const TPenSpec spec;
  return spec;
}

// The highlighted cell of the board when none was chosen: preset 9.
constexpr QRect kDefaultCell{QPoint(152, 50), QPoint(171, 80)};

// The figure kind each pen draws with while a line is being drawn.
QString DrawingKind(const QString &aPen) {
  if (aPen == QStringLiteral("直線")) return QStringLiteral("実直線");
  if (aPen == QStringLiteral("折れ線")) return QStringLiteral("実折れ線");
  if (aPen == QStringLiteral("曲線")) return QStringLiteral("トレース");
  return {};
}

bool Registered(const QString &aKind) {
  return !aKind.isEmpty() && TCoreContext::Started() && ObjClassList().ClassOf(aKind) != nullptr;
}

void ReleaseModeButtons() {
  if (TSysContext::Started() && SysInfo().BtnMediator) SysInfo().BtnMediator->ClearState(false);
}

TMouseEventHandler *PageHandler() {
  return TSysContext::Started() ? dynamic_cast<TMouseEventHandler *>(SysInfo().GrabHandle())
                                : nullptr;
}

} // namespace

TPenSelctor::TPenSelctor(QWidget *aParent)
    : QWidget(aParent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("ペン選択"));
  setFixedSize(184, 251);
  FPenSpec = DefaultPenSpec();
  FPenSpec.ObjNmae = QStringLiteral("曲線");
  // Home at the first opening, the last place afterwards.
  TExecContext &exec = ExecContext();
  if (exec.PenSelectorTopLeft.x() == -50) {
    if (TSysContext::Started() && SysInfo().GetHomeRect) {
      const TRect home = SysInfo().GetHomeRect(this);
      move(home.Left, home.Top);
    }
  } else {
    move(exec.PenSelectorTopLeft);
  }
  exec.PenSelector = this;
}

TPenSelctor::~TPenSelctor() {
  if (TExecContext *exec = ExecContextIfAny(); exec && exec->PenSelector == this)
    exec->PenSelector = nullptr;
  // Pen mode ends with the selector.
  ReleaseModeButtons();
  if (TMouseEventHandler *handler = PageHandler()) handler->CreateNormalEvent();
}

TCommonObj *TPenSelctor::ConstructObj(const QString &aCaption) {
  FPenSpec.ObjNmae = aCaption;
  if (FPenSpec.Parette.isEmpty()) FPenSpec.Parette = kDefaultCell;
  if (!Registered(DrawingKind(aCaption))) {
    // Nothing to draw with: the button that asked for the pen is released.
    ReleaseModeButtons();
    return nullptr;
  }
  // The pens' drawing states come with their drawing kinds.
  return nullptr;
}

bool TPenSelctor::Close() {
  return close();
}

void TPenSelctor::closeEvent(QCloseEvent *aEvent) {
  if (TExecContext *exec = ExecContextIfAny()) exec->PenSelectorTopLeft = pos();
  // A line being drawn keeps the selector open.
  if (TMouseEventHandler *handler = PageHandler(); handler && handler->GrabState() == gsMoving) {
    aEvent->ignore();
    return;
  }
  aEvent->accept();
}

QPoint TPenSelctor::LastTopLeft() {
  const TExecContext *exec = ExecContextIfAny();
  return exec ? exec->PenSelectorTopLeft : TExecContext().PenSelectorTopLeft;
}

void TPenSelctor::InitTopLeft() {
  if (TExecContext *exec = ExecContextIfAny()) exec->PenSelectorTopLeft = {-50, -50};
}

TPenSelctor *PenSelector() {
  const TExecContext *exec = ExecContextIfAny();
  return exec ? exec->PenSelector : nullptr;
}

const TPenSpec &CurrentPenSpec() {
  const TPenSelctor *selector = PenSelector();
  return selector ? selector->FPenSpec : DefaultPenSpec();
}

} // namespace lumora
