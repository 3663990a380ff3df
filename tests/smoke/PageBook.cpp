// The books of the end-to-end checks that need many pages.
//   lumora_page_book write FILE PAGES NOTES  writes an author book of PAGES
//     pages, the common page included (a green common page), each page
//     after it holding NOTES placeholder notes, so that making its
//     thumbnail takes a while;
//   lumora_page_book count FILE  prints the number of pages of a book file,
//     the common page included, read whole as the program reads it; exits
//     1 when the file does not read as a whole book.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "core/drawable/DummyDrawObj.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "teaching_tools/ToolClasses.h"

namespace {

using namespace lumora;

bool Write(const QString &aFile, int aPages, int aNotes) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  NewEmptyBook(*book);
  book->Pages(0)->Param.FaceColor = 0x00C000; // $00BBGGRR: green
  for (int number = 2; number < aPages; ++number) {
    std::unique_ptr<TAuthorPage> page = NewObject<TAuthorPage>();
    page->Name = page->CreateName(true);
    page->Param.SetObjValue(number);
    book->AddObj(std::move(page));
  }
  for (int number = 1; number < aPages; ++number)
    for (int n = 0; n < aNotes; ++n) {
      std::unique_ptr<TDummyDrawObj> note = NewObject<TDummyDrawObj>();
      note->ReName(0);
      TCommonObj *added = book->Pages(number)->AddObj(std::move(note));
      added->Move({60.0 + 30 * (n % 20), 30.0 + 25 * (n / 20)});
    }
  const bool saved = book->SaveToFile(aFile, QString());
  book->CloseBook();
  SetCurrentBook(nullptr);
  return saved;
}

int Count(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  SetCurrentBook(book.get());
  QString header;
  bool read = false;
  try {
    read = book->LoadFromFile(aFile, header);
  } catch (const std::exception &) {
    read = false;
  }
  const int pages = read && book->ReadResult == TBookRead::brComplete ? book->Count() : -1;
  book->CloseBook();
  SetCurrentBook(nullptr);
  return pages;
}

} // namespace

int main(int argc, char **argv) {
  const QByteArray command = argc > 1 ? QByteArray(argv[1]) : QByteArray();
  const bool write =
      command == "write" && argc == 5 && std::atoi(argv[3]) >= 2 && std::atoi(argv[4]) >= 0;
  if (!write && !(command == "count" && argc == 3)) {
    std::fprintf(stderr, "usage: lumora_page_book write FILE PAGES NOTES | count FILE\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  TCoreStartup startup;
  startup.RegisterClasses = [](TObjClassList &aList) {
    RegisterProgramClasses(aList);
    RegisterTeachingTools(aList);
  };
  startup.StartSystem = StartSystemState;
  StartShell(startup);
  const QString file = QString::fromLocal8Bit(argv[2]);
  int result = 0;
  if (write) {
    result = Write(file, std::atoi(argv[3]), std::atoi(argv[4])) ? 0 : 1;
  } else if (const int pages = Count(file); pages >= 0) {
    std::printf("%d\n", pages);
  } else {
    std::fprintf(stderr, "lumora_page_book: %s does not read whole\n", argv[2]);
    result = 1;
  }
  TCoreContext::Reset();
  return result;
}
