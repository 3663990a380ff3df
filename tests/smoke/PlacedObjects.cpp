// Lists the objects of a book's page for the end-to-end checks: one line
// per object, "kind left top right bottom": the box of its points in page
// pixels.
// Usage: lumora_placed_objects FILE.lmm [PAGE] (page 1 when not given).
// Exits 1 when the book does not read.
#include <QFileInfo>
#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/ProgramClasses.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "shell/books/AuthorBook.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "teaching_tools/ToolClasses.h"
#include "tests/smoke/BookTool.h"
#include "tests/support/StartedContext.h"
#include "text/TextObjects.h"

int main(int argc, char **argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: lumora_placed_objects FILE [PAGE]\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  // Start-up may change the current folder.
  const QString file = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  using namespace lumora;
  tool::StartBookTool();
  int result = 1;
  {
    std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
    QString header;
    const int pageNo = argc == 3 ? std::atoi(argv[2]) : 1;
    if (book->LoadFromFile(file, header) && pageNo >= 0 && pageNo < book->Count()) {
      TMetaPage *page = book->Pages(pageNo);
      for (int i = 0; i < page->Count(); ++i) {
        TCommonObj *obj = page->Items(i);
        const TRect r = tool::StoredBox(*obj);
        std::printf("%s %d %d %d %d\n", obj->Param.ObjName.toUtf8().constData(), r.Left, r.Top,
                    r.Right, r.Bottom);
      }
      result = 0;
    } else {
      std::fprintf(stderr, "lumora_placed_objects: %s does not read\n", argv[1]);
    }
    book->CloseBook();
    SetCurrentBook(nullptr);
  }
  TCoreContext::Reset();
  return result;
}
