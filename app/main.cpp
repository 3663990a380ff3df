#include <QApplication>
#include <QFileInfo>
#include <QScreen>

#include "app/ProgramClasses.h"
#include "author_windows/BookMenu.h"
#include "author_windows/PaletteWindow.h"
#include "author_windows/PropBox.h"
#include "core/geometry/Geometry.h"
#include "core/model/CoreContext.h"
#include "presentation/ExecCreator.h"
#include "shell/books/FileAlertDlg.h"
#include "shell/controls/QtMessageBox.h"
#include "shell/startup/Opening.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/QtTranslations.h"
#include "shell/startup/Startup.h"
#include "text/TextObjects.h"

// Starts the program's context, runs the entry sequence, and tears the
// context down at the end.
int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  // Qt's standard dialogs and buttons in Japanese, as the rest of the program.
  lumora::InstallQtTranslations(app);
  // The document named on the command line, kept as a full path: start-up
  // makes the program folder the current folder.
  const QStringList arguments = QApplication::arguments();
  const QString document = arguments.size() > 1 && !arguments.at(1).isEmpty()
                               ? QFileInfo(arguments.at(1)).absoluteFilePath()
                               : QString();
  // A message shown during start-up (a missing book) closes the start-up
  // picture first, which stays above all other windows.
  auto messageBox = std::make_unique<lumora::TQtMessageBox>();
  messageBox->BeforeShow = lumora::CloseStartupPicture;
  lumora::SetMessageBox(std::move(messageBox));
  lumora::SetPixelsPerInch(QApplication::primaryScreen()
                               ? qRound(QApplication::primaryScreen()->logicalDotsPerInch())
                               : 96);

  // The program's context, in the order StartProgram documents: the
  // object model with every class of the program, the system state, the
  // temporary media folder and the program-wide stores. Reset frees them
  // in the reverse order.
  lumora::StartProgram(lumora::RegisterProgramClasses);
  // The book file's version questions ask through their own form.
  lumora::InstallFileAlertDlg();
  // Presentation mode: its creator.
  lumora::InstallPresentation();
  // The text settings, the text boxes' format dialog and the editor
  // window's use of the author window.
  lumora::InstallTextObjects();
  // The property box of the author window.
  lumora::InstallPropertyBox();
  // The palette window with the user-stamp entry form, and the book menu.
  lumora::InstallPaletteWindow();
  lumora::InstallBookMenu();

  const int result = lumora::RunProgram(app, document);
  lumora::TCoreContext::Reset();
  lumora::SetMessageBox(nullptr);
  return result;
}
