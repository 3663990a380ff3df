#include "shell/modes/AuthorForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMoveEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>

#include "core/book/MetaBook.h"
#include "platform/graphics/Color.h"
#include "shell/startup/BaseForm.h"
#include "shell/startup/Startup.h"

namespace lumora {

TAuthorForm::TAuthorForm(TBaseForm *aBase) : FBase(aBase), FArea(new QScrollArea(this)) {
  FArea->setFrameShape(QFrame::NoFrame);
  FArea->setWidgetResizable(false);
  // Beyond a page smaller than the window: the form's colour, as the base
  // form paints it around the page.
  QWidget *viewport = FArea->viewport();
  QPalette palette = viewport->palette();
  palette.setColor(viewport->backgroundRole(), ToQColor(TBaseForm::kFormColor));
  viewport->setPalette(palette);
  setCentralWidget(FArea);
  setWindowTitle(ProgramTitle());
}

TAuthorForm::~TAuthorForm() {
  ReleaseBase();
}

TRect TAuthorForm::getClient(TMetaBook *aBook) const {
  return aBook ? TRect{0, 0, aBook->WinWidth, aBook->WinHeight} : TRect{};
}

void TAuthorForm::TakeBase(TMetaBook *aBook) {
  if (aBook) FPage = QSize(aBook->WinWidth, aBook->WinHeight);
  if (FArea->widget() != FBase) FArea->setWidget(FBase);
  FBase->resize(FPage);
  FBase->show();
}

void TAuthorForm::ReleaseBase() {
  if (!FBase || FArea->widget() != FBase) return;
  FArea->takeWidget();
  FBase->hide();
  FBase->setParent(nullptr);
}

void TAuthorForm::FitToScreen() {
  const QScreen *screen = this->screen();
  FFrame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  if (!screen) {
    resize(FPage);
    return;
  }
  const QRect available = screen->availableGeometry();
  const QSize size =
      FittedWindowSize(FPage, available, FFrame, style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  resize(size);
  if (size != FPage) move(available.topLeft());
}

void TAuthorForm::PagePaint() {
  setWindowTitle(ProgramTitle());
  if (FBase) FBase->update();
}

void TAuthorForm::moveEvent(QMoveEvent *aEvent) {
  QMainWindow::moveEvent(aEvent);
  // A window manager frames the window only once it shows: the first move
  // that brings the frame fits the window again with the real frame (once,
  // so that the teacher's own moving and sizing stay).
  if (FFramed || !windowHandle()) return;
  const QMargins frame = windowHandle()->frameMargins();
  if (frame.isNull()) return;
  FFramed = true;
  if (frame != FFrame) FitToScreen();
}

void TAuthorForm::closeEvent(QCloseEvent *aEvent) {
  if (!CanQuit) {
    aEvent->accept();
    return;
  }
  if (!FBase->FormCloseQuery()) {
    aEvent->ignore();
    return;
  }
  FBase->FormClose();
  aEvent->accept();
  QApplication::quit();
}

} // namespace lumora
