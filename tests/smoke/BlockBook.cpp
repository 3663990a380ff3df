// Writes the book of the block end-to-end check: an author book of an
// 800 x 600 page on a green common page whose page 1 holds two program
// blocks ("ACTブロック"), the first with its top-left at (100, 100), the
// second at (400, 300), neither linked.
// Usage: lumora_block_book FILE.lmm. Exits 1 when the book is not written.
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

#include "app/ProgramClasses.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "programs/ActBlock.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "tests/smoke/BookTool.h"
#include "tests/support/StartedContext.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lumora_block_book FILE\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  // Start-up may change the current folder.
  const QString file = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  using namespace lumora;
  tool::StartBookTool();
  bool saved = false;
  {
    std::unique_ptr<TAuthorBook> book = tool::GreenBook();
    bool made = true;
    for (const TRealPoint at : {TRealPoint{100, 100}, TRealPoint{400, 300}}) {
      std::unique_ptr<TCommonObj> block =
          ObjClassList().CreateObject(QString::fromUtf16(TActBlock::kKindName));
      if (!block) {
        made = false;
        break;
      }
      block->ReName(0);
      block->CreateName(true);
      TCommonObj *added = book->Pages(1)->AddObj(std::move(block));
      added->Move(at);
      added->SetVisible(true);
      added->ReMake();
    }
    saved = made && book->SaveToFile(file, QString());
    book->CloseBook();
    SetCurrentBook(nullptr);
  }
  TCoreContext::Reset();
  return saved ? 0 : 1;
}
