#include "app/ProgramMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>

#include "author_windows/BookMenu.h"
#include "author_windows/PaletteWindow.h"
#include "author_windows/PrintSetup.h"
#include "author_windows/PropBox.h"
#include "author_windows/UserObjBoard.h"
#include "core/geometry/Geometry.h"
#include "core/model/CoreContext.h"
#include "figures/DimensionInput.h"
#include "platform/system/HeapTidy.h"
#include "presentation/ExecCreator.h"
#include "programs/ProgramClasses.h"
#include "shell/books/FileAlertDlg.h"
#include "shell/controls/QtMessageBox.h"
#include "shell/startup/Opening.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/QtTranslations.h"
#include "text/TextObjects.h"

namespace lumora {

TCoreContext &StartProgramContext(QApplication &aApp,
                                  const std::function<void(TObjClassList &)> &aRegisterClasses) {
  // A mode switch frees the book it leaves, tens of thousands of objects,
  // after the next mode's first paint: merged as they are freed, the
  // blocks need no merging pass afterwards.
  MergeFreedBlocksAsFreed();
  // Qt's standard dialogs and buttons in Japanese, as the rest of the program.
  InstallQtTranslations(aApp);
  auto messageBox = std::make_unique<TQtMessageBox>();
  TQtMessageBox &box = *messageBox;
  SetMessageBox(std::move(messageBox));
  SetPixelsPerInch(QApplication::primaryScreen()
                       ? qRound(QApplication::primaryScreen()->logicalDotsPerInch())
                       : 96);

  // The program's context, in the order StartProgram documents: the
  // object model with every class of the program, the system state, the
  // temporary media folder and the program-wide stores. Reset frees them
  // in the reverse order.
  TCoreContext &context = StartProgram(aRegisterClasses);
  // A message shown during start-up (a missing book) closes the start-up
  // picture first, which stays above all other windows. The box lives as
  // long as the process: it closes the picture of this context while that
  // stands.
  box.BeforeShow = [kept = TKeptContext(&context)] {
    if (const TCoreContext *shown = kept.Get()) CloseStartupPicture(*shown);
  };
  // The book file's version questions ask through their own form.
  InstallFileAlertDlg(context);
  // Presentation mode: its creator, and the snapper of its page that block
  // programs bring.
  InstallPresentation(context);
  InstallBlockPrograms(context);
  // The text settings, the text boxes' format dialog and the editor
  // window's use of the author window.
  InstallTextObjects(context);
  // The property box of the author window.
  InstallPropertyBox(context);
  // The palette window with the user-stamp entry form, and the book menu.
  InstallPaletteWindow(context);
  InstallBookMenu(context);
  InstallPrintSetup(context);
  // The user-part board, opened from a part or the "ユーザーオリジナル" command.
  InstallUserObjBoard(context);
  // The digit-and-symbol palette of the dimension lines' labels.
  InstallDimensionInput(context);
  return context;
}

void EndProgramContext() {
  TCoreContext::Reset();
  SetMessageBox(nullptr);
}

QString CommandLineDocument() {
  const QStringList arguments = QApplication::arguments();
  return arguments.size() > 1 && !arguments.at(1).isEmpty()
             ? QFileInfo(arguments.at(1)).absoluteFilePath()
             : QString();
}

} // namespace lumora
