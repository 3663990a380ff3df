/*
 * Places dialogs and runs the open and save dialogs. Both centring functions hang an event filter
 * on the dialog, which works out the position anew at each show. The two file questions share one
 * helper, which must set the folder, the name and the filter before exec shows the dialog.
 */
#include "platform/ui/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace lumora {

namespace {

// Moves its dialog on every show, before the window system places it (the
// show event comes before the window is mapped).
class TDialogPlacer : public QObject {
public:
  // The dialog is the parent and so deletes the placer with itself.
  TDialogPlacer(QWidget &aDialog, QWidget *aOver, bool aDesktop)
      : QObject(&aDialog), FOver(aOver), FDesktop(aDesktop) {
    aDialog.installEventFilter(this);
  }

  bool eventFilter(QObject *aWatched, QEvent *aEvent) override {
    if (aEvent->type() == QEvent::Show)
      if (auto *dialog = qobject_cast<QWidget *>(aWatched); dialog && dialog->isWindow())
        Place(*dialog);
    return false;
  }

private:
  void Place(QWidget &aDialog) const {
    // FOver turns null when its widget is destroyed; the dialog is then centred on its own screen,
    // as for the desktop.
    const QWidget *over = !FDesktop && FOver ? FOver->window() : nullptr;
    QScreen *screen = over ? over->screen() : aDialog.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect bounds = screen->availableGeometry();
    const QRect area = over ? over->frameGeometry() : bounds;
    aDialog.move(CentredRect(aDialog.frameGeometry().size(), area, bounds).topLeft());
  }

  QPointer<QWidget> FOver;
  bool FDesktop;
};

QString AskFile(QWidget *aOver, QFileDialog::AcceptMode aMode, const QString &aTitle,
                const QString &aStart, const QString &aFilter) {
  // With no active window either, this stays null and the dialog is centred on the desktop.
  QWidget *over = aOver ? aOver->window() : QApplication::activeWindow();
  QFileDialog dialog(over, aTitle, QString(), aFilter);
  dialog.setAcceptMode(aMode);
  dialog.setFileMode(aMode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                      : QFileDialog::AnyFile);
  const QString folder = ExistingFolder(aStart);
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  // A path that is no existing folder is taken as a file, so its last part is proposed even when
  // nothing is written there yet.
  if (!aStart.isEmpty() && !QFileInfo(aStart).isDir())
    dialog.selectFile(QFileInfo(aStart).fileName());
  CentreOverWhenShown(dialog, over);
  if (dialog.exec() != QDialog::Accepted) return QString();
  return dialog.selectedFiles().value(0);
}

} // namespace

QRect CentredRect(QSize aSize, const QRect &aOver, const QRect &aBounds) {
  QRect placed(QPoint(), aSize);
  placed.moveCenter(aOver.center());
  // Left and top are corrected last, so they win when the size does not fit: 500 wide in bounds of
  // 0 to 399 first moves to left -100, then back to 0.
  if (placed.right() > aBounds.right()) placed.moveRight(aBounds.right());
  if (placed.bottom() > aBounds.bottom()) placed.moveBottom(aBounds.bottom());
  if (placed.left() < aBounds.left()) placed.moveLeft(aBounds.left());
  if (placed.top() < aBounds.top()) placed.moveTop(aBounds.top());
  return placed;
}

void CentreOverWhenShown(QWidget &aDialog, QWidget *aOver) {
  new TDialogPlacer(aDialog, aOver, !aOver);
}

void CentreOnDesktopWhenShown(QWidget &aDialog) {
  new TDialogPlacer(aDialog, nullptr, true);
}

QString ExistingFolder(const QString &aPath) {
  if (aPath.isEmpty()) return QString();
  QString path = QDir::cleanPath(QFileInfo(aPath).absoluteFilePath());
  while (!QFileInfo(path).isDir()) {
    const QString up = QFileInfo(path).path();
    // A root is its own parent, so the climb stops there. With only /a existing, /a/b/new.pdf goes
    // to /a/b and then to /a.
    if (up == path) break;
    path = up;
  }
  return path;
}

QString AskOpenFileName(QWidget *aOver, const QString &aTitle, const QString &aStart,
                        const QString &aFilter) {
  return AskFile(aOver, QFileDialog::AcceptOpen, aTitle, aStart, aFilter);
}

QString AskSaveFileName(QWidget *aOver, const QString &aTitle, const QString &aStart,
                        const QString &aFilter) {
  return AskFile(aOver, QFileDialog::AcceptSave, aTitle, aStart, aFilter);
}

} // namespace lumora
