#pragma once
// What the small book tools of the end-to-end checks share: the program's
// classes and system state started as the program starts them.
#include <QFileInfo>
#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>

#include "app/ProgramClasses.h"
#include "core/book/MetaBook.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/system/SysContext.h"
#include "core/system/Utilities.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "tests/support/StartedContext.h"

namespace lumora::tool {

// Registers every class of the program and starts its system state and
// shell, so that books are written and read as the program does.
inline void StartBookTool() {
  TCoreStartup startup;
  startup.RegisterClasses = RegisterProgramClasses;
  startup.StartSystem = StartSystemState;
  StartShell(startup);
}

// A new author book of one empty 800 x 600 page on a green common page.
inline std::unique_ptr<TAuthorBook> GreenBook() {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  NewEmptyBook(*book);
  book->WinWidth = 800;
  book->WinHeight = 600;
  book->Pages(0)->Param.FaceColor = 0x00C000; // $00BBGGRR: green
  return book;
}

// Writes aBook to aFile and closes it; whether it was written.
inline bool SaveAndClose(TAuthorBook &aBook, const QString &aFile) {
  const bool saved = aBook.SaveToFile(aFile, QString());
  aBook.CloseBook();
  SetCurrentBook(nullptr);
  return saved;
}

// Reads aFile and hands its page 1 to aList; false when the book does not
// read or has no page 1.
inline bool ReadPageOne(const QString &aFile, const std::function<void(TMetaPage &)> &aList) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  QString header;
  const bool read = book->LoadFromFile(aFile, header) && book->Count() > 1;
  if (read) aList(*book->Pages(1));
  book->CloseBook();
  SetCurrentBook(nullptr);
  return read;
}

// The data folder's stamp aFile at aSize pixels, with its top-left corner
// at (x, y), added to aPage; null when it cannot be made.
inline TCommonObj *PlaceStamp(TMetaPage *aPage, const QString &aFile, int aSize, double x,
                              double y) {
  TCoreContext::Get().StampFolder = GetDataFolder(TCoreContext::Get()) + QStringLiteral("/Stamp/");
  CreatingFileName() = aFile;
  TCoreContext::Get().CreatingStampSize = aSize;
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("スタンプ"));
  CreatingFileName().clear();
  if (!made) return nullptr;
  made->ReName(0);
  const TRect at = made->BoundsRect();
  made->Move(TRealPoint{x - at.Left, y - at.Top});
  made->ReMake();
  return aPage->AddObj(std::move(made));
}

// The box of aObj's points as stored (its drawn bounds are made only when
// it is drawn); its bounds when it has no points.
inline TRect StoredBox(const TCommonObj &aObj) {
  if (aObj.Polygon().empty()) return aObj.BoundsRect();
  const TRealPoint first = aObj.Polygon().front();
  double left = first.rx, top = first.ry, right = first.rx, bottom = first.ry;
  for (const TRealPoint &p : aObj.Polygon()) {
    left = std::min(left, p.rx);
    top = std::min(top, p.ry);
    right = std::max(right, p.rx);
    bottom = std::max(bottom, p.ry);
  }
  return {int(std::floor(left)), int(std::floor(top)), int(std::ceil(right)),
          int(std::ceil(bottom))};
}

// One command of a book tool: `TOOL NAME FILE` runs Run on FILE made
// absolute (start-up may change the current folder), or on the argument as
// given when Raw.
struct TToolCommand {
  const char *Name;
  std::function<bool(const QString &)> Run;
  bool Raw = false;
};

// The whole `main` of a book tool taking `COMMAND FILE`: checks the
// arguments (usage and 2 otherwise), starts the program's classes, runs the
// command and says when it failed (1) or not (0). aMoreUsage is appended to
// the usage line for commands the tool handles itself.
inline int RunBookTool(int argc, char **argv, const char *aTool,
                       std::initializer_list<TToolCommand> aCommands, const char *aMoreUsage = "") {
  const TToolCommand *command = nullptr;
  for (const TToolCommand &c : aCommands)
    if (argc == 3 && std::strcmp(argv[1], c.Name) == 0) command = &c;
  if (!command) {
    std::fprintf(stderr, "usage: %s ", aTool);
    const char *bar = "";
    for (const TToolCommand &c : aCommands) {
      std::fprintf(stderr, "%s%s", bar, c.Name);
      bar = "|";
    }
    std::fprintf(stderr, " FILE%s\n", aMoreUsage);
    return 2;
  }
  QGuiApplication app(argc, argv);
  const QString arg = QString::fromLocal8Bit(argv[2]);
  const QString file = command->Raw ? arg : QFileInfo(arg).absoluteFilePath();
  StartBookTool();
  const bool done = command->Run(file);
  if (!done) std::fprintf(stderr, "%s: %s failed\n", aTool, argv[1]);
  TCoreContext::Reset();
  return done ? 0 : 1;
}

} // namespace lumora::tool
