// The book tool of the tools end-to-end check (tests/e2e/scenarios/tools.py):
//   lumora_clock_book write FILE   writes an author book of an 800 x 600
//                                  page on a green common page, page 1
//                                  empty;
//   lumora_clock_book read FILE    lists the clocks "時計" of page 1, one
//                                  line each: Option1 (the time set),
//                                  Option2 (the speed), 1 or 0 for the
//                                  real-time switch (awCustom) and the hand
//                                  flags.
// Exits 1 when the book is not written or does not read.
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

#include "core/model/CoreContext.h"
#include "core/pictures/StampFactory.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "teaching_tools/Clock.h"
#include "tests/smoke/BookTool.h"
#include "tests/support/StartedContext.h"

namespace {

using namespace lumora;

bool Write(const QString &aFile) {
  return tool::SaveAndClose(*tool::GreenBook(), aFile);
}

bool Read(const QString &aFile) {
  // The face picture, should the book not carry it: the clock cannot be
  // made without it.
  try {
    StampMaker(TCoreContext::Get())._Create(QStringLiteral(LUMORA_STAMPS "/Clock.EMF"));
  } catch (const Exception &) {
  }
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  QString header;
  const bool read = book->LoadFromFile(aFile, header) && book->Count() > 1;
  if (read) {
    TMetaPage *page = book->Pages(1);
    for (int i = 0; i < page->Count(); ++i)
      if (auto *clock = dynamic_cast<TClockModel *>(page->Items(i)))
        std::printf("%lld %lld %d %d\n", static_cast<long long>(clock->EventParam.Option1),
                    static_cast<long long>(clock->EventParam.Option2),
                    clock->Param.ActType.Contains(awCustom) ? 1 : 0, int(clock->HandFlags()));
  }
  book->CloseBook();
  SetCurrentBook(nullptr);
  return read;
}

} // namespace

int main(int argc, char **argv) {
  return tool::RunBookTool(argc, argv, "lumora_clock_book", {{"write", Write}, {"read", Read}});
}
