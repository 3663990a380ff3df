// Writes the book of the actions end-to-end check: an 800 x 600 author book
// whose page 1 holds a ruler with the priority of a function object (30)
// under a protractor of a figure's priority (60), the two overlapping, so
// that drawing function objects in front shows the ruler over the
// protractor. Usage: lumora_actions_book FILE.lmm
#include <QGuiApplication>
#include <cstdio>

#include "app/ProgramClasses.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "teaching_tools/Protractor.h"
#include "teaching_tools/Ruler.h"
#include "tests/smoke/BookTool.h"
#include "tests/support/StartedContext.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lumora_actions_book FILE\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  using namespace lumora;
  tool::StartBookTool();
  bool saved = false;
  {
    std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
    NewEmptyBook(*book);
    std::unique_ptr<TRuler> ruler = NewObject<TRuler>();
    ruler->ReName(0);
    ruler->Param.Priority = 30;
    ruler->PlaceAt({100, 80});
    book->Pages(1)->AddObj(std::move(ruler));
    std::unique_ptr<TProtractor> protractor = NewObject<TProtractor>();
    protractor->ReName(0);
    protractor->Param.Priority = 60;
    protractor->PlaceAt({250, 180});
    book->Pages(1)->AddObj(std::move(protractor));
    saved = book->SaveToFile(QString::fromLocal8Bit(argv[1]), QString());
    book->CloseBook();
    SetCurrentBook(nullptr);
  }
  TCoreContext::Reset();
  return saved ? 0 : 1;
}
