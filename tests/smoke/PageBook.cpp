// The books of the end-to-end checks that need many pages.
//   lumora_page_book write FILE PAGES NOTES  writes an author book of PAGES
//     pages, the common page included (a green common page), each page
//     after it holding NOTES placeholder notes, so that making its
//     thumbnail takes a while;
//   lumora_page_book colours FILE PAGES  writes an author book of PAGES
//     pages, the common page included, each page after it filled with a
//     colour of its own: red, blue, yellow, magenta, cyan, then again;
//   lumora_page_book count FILE  prints the number of pages of a book file,
//     the common page included, read whole as the program reads it; exits
//     1 when the file does not read as a whole book;
//   lumora_page_book printspec FILE  prints the print settings kept by the
//     book's print-layout object: "ACROSS DOWN LEFT" (the left margin in
//     millimetres, two decimals), or "none".
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "app/ProgramClasses.h"
#include "core/book/Iterators.h"
#include "core/book/PrintInfoObj.h"
#include "core/drawable/DummyDrawObj.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "teaching_tools/ToolClasses.h"
#include "tests/smoke/BookTool.h"
#include "tests/support/StartedContext.h"

namespace {

using namespace lumora;

// The colours of the pages of a coloured book, page 1 first ($00BBGGRR).
constexpr TColor kPageColours[] = {0x0000FF, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00};

bool Write(const QString &aFile, int aPages, int aNotes, bool aColoured = false) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  NewEmptyBook(*book);
  book->Pages(0)->Param.FaceColor = 0x00C000; // $00BBGGRR: green
  for (int number = 2; number < aPages; ++number) {
    std::unique_ptr<TAuthorPage> page = NewObject<TAuthorPage>();
    page->Name = page->CreateName(true);
    page->Param.SetObjValue(number);
    book->AddObj(std::move(page));
  }
  if (aColoured)
    for (int number = 1; number < aPages; ++number) {
      TMetaPage *page = book->Pages(number);
      page->Param.FaceColor = kPageColours[(number - 1) % std::size(kPageColours)];
      page->Param.Coating = true;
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

// The print settings of the book file, or "none"; empty when it does not
// read.
QString PrintSpec(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  SetCurrentBook(book.get());
  QString header, result;
  try {
    if (book->LoadFromFile(aFile, header)) {
      result = QStringLiteral("none");
      // The system objects are reached through the work page's common page,
      // linked when the book is opened.
      TOpenBook opener(book.get(), QString());
      opener.Open(nullptr);
      for (int no = 0; TCommonObj *obj = book->GetSysObj0(no); ++no) {
        if (auto *prt = dynamic_cast<TPrtInf *>(obj); prt && prt->Spec()) {
          result = QStringLiteral("%1 %2 %3")
                       .arg(prt->Spec()->横頁数)
                       .arg(prt->Spec()->縦頁数)
                       .arg(double(prt->Spec()->余白左), 0, 'f', 2);
          break;
        }
      }
    }
  } catch (const std::exception &) {
    result.clear();
  }
  book->CloseBook();
  SetCurrentBook(nullptr);
  return result;
}

} // namespace

int main(int argc, char **argv) {
  const QByteArray command = argc > 1 ? QByteArray(argv[1]) : QByteArray();
  const bool write =
      command == "write" && argc == 5 && std::atoi(argv[3]) >= 2 && std::atoi(argv[4]) >= 0;
  const bool coloured = command == "colours" && argc == 4 && std::atoi(argv[3]) >= 2;
  const bool printspec = command == "printspec" && argc == 3;
  if (!write && !coloured && !printspec && !(command == "count" && argc == 3)) {
    std::fprintf(stderr,
                 "usage: lumora_page_book write FILE PAGES NOTES | colours FILE PAGES | count "
                 "FILE | printspec FILE\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  tool::StartBookTool();
  const QString file = QString::fromLocal8Bit(argv[2]);
  int result = 0;
  if (write) {
    result = Write(file, std::atoi(argv[3]), std::atoi(argv[4])) ? 0 : 1;
  } else if (coloured) {
    result = Write(file, std::atoi(argv[3]), 0, true) ? 0 : 1;
  } else if (printspec) {
    const QString spec = PrintSpec(file);
    std::printf("%s\n", qPrintable(spec));
    result = spec.isEmpty() ? 1 : 0;
  } else if (const int pages = Count(file); pages >= 0) {
    std::printf("%d\n", pages);
  } else {
    std::fprintf(stderr, "lumora_page_book: %s does not read whole\n", argv[2]);
    result = 1;
  }
  TCoreContext::Reset();
  return result;
}
