// The book of the page-button end-to-end check and its reader:
//   lumora_pagebtn_book write FILE  writes an author book of three pages on
//     a green common page: page 1 shows the common page and holds a ruler
//     with its zero at (100, 380); page 2 is magenta, page 3 cyan;
//   lumora_pagebtn_book check FILE  reads the book as the program does and
//     prints, one line each, every object of page 1 ("object KIND LEFT TOP
//     RIGHT BOTTOM", the box of its stored points), for a stamp-faced button also its members
//     ("member KIND PICTURE") and the picture its face shows, and then the name of every entry of
//     the file's stamp list ("stamp NAME"); exits 1 when the file does not read.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "platform/system/Stream.h"
#include "presentation/StampButtons.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "teaching_tools/Ruler.h"
#include "tests/smoke/BookTool.h"
#include "tests/support/StartedContext.h"

namespace {

using namespace lumora;

void Print(const QString &aLine) {
  std::printf("%s\n", aLine.toUtf8().constData());
}

bool Write(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  NewEmptyBook(*book);
  book->Pages(0)->Param.FaceColor = 0x00C000; // $00BBGGRR: green
  for (int number = 2; number <= 3; ++number)
    book->CreatePageAt(number - 1);
  const TColor colours[] = {0xFF00FF, 0xFFFF00}; // magenta, cyan
  for (int number = 2; number <= 3; ++number) {
    TMetaPage *page = book->Pages(number);
    page->Param.FaceColor = colours[number - 2];
    page->Param.Coating = true;
  }
  std::unique_ptr<TRuler> ruler = NewObject<TRuler>();
  ruler->ReName(0);
  ruler->PlaceAt({100, 380});
  book->Pages(1)->AddObj(std::move(ruler));
  const bool saved = book->SaveToFile(aFile, QString());
  book->CloseBook();
  SetCurrentBook(nullptr);
  return saved;
}

// The names of the entries of the file's stamp list, read from the file
// itself: the header string, the main index (its slot 3 the list), the
// list's head, its count and offsets, and each entry's name.
QStringList StampList(const QString &aFile) {
  QFile file(aFile);
  if (!file.open(QIODevice::ReadOnly)) return {};
  TMemoryStream stream;
  stream.SetBytes(file.readAll());
  QStringList names;
  try {
    QString header;
    ReadSizedString(stream, 1000, header);
    int32_t index[7] = {};
    stream.ReadBuffer(index, sizeof index);
    if (index[3] <= 0) return {};
    stream.SetPosition(index[3]);
    QString head;
    ReadSizedString(stream, 100, head);
    int32_t count = 0;
    stream.ReadBuffer(&count, 4);
    std::vector<int32_t> offsets(size_t(std::clamp(count, 0, 1000)));
    for (int32_t &offset : offsets)
      stream.ReadBuffer(&offset, 4);
    for (const int32_t offset : offsets) {
      stream.SetPosition(offset);
      QString name;
      ReadSizedString(stream, 1000, name);
      names << name;
    }
  } catch (const std::exception &) {
    names << QStringLiteral("(damaged list)");
  }
  return names;
}

int Check(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  SetCurrentBook(book.get());
  QString header;
  bool read = false;
  try {
    read = book->LoadFromFile(aFile, header);
  } catch (const std::exception &) {
    read = false;
  }
  if (read) book->FinishPages();
  if (!read || book->Count() < 2) {
    SetCurrentBook(nullptr);
    return 1;
  }
  TMetaPage *page = book->Pages(1);
  for (TCommonObj *obj : *page->Pool()) {
    if (!obj || obj == page) continue;
    const TRect r = tool::StoredBox(*obj);
    Print(QStringLiteral("object %1 %2 %3 %4 %5")
              .arg(obj->Param.ObjName)
              .arg(r.Left)
              .arg(r.Top)
              .arg(r.Right)
              .arg(r.Bottom));
    if (auto *button = dynamic_cast<TStampCompo *>(obj))
      for (TCommonObj *member : *button->Pool())
        if (member && member != button)
          Print(QStringLiteral("member %1 %2").arg(member->Param.ObjName, member->Param.Text));
  }
  book->CloseBook();
  SetCurrentBook(nullptr);
  for (const QString &name : StampList(aFile))
    Print(QStringLiteral("stamp ") + name);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: lumora_pagebtn_book write|check FILE\n");
    return 2;
  }
  const QString mode = QString::fromLocal8Bit(argv[1]);
  // Start-up may change the current folder.
  const QString file = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  tool::StartBookTool();
  int status = 2;
  if (mode == QStringLiteral("write"))
    status = Write(file) ? 0 : 1;
  else if (mode == QStringLiteral("check"))
    status = Check(file);
  TCoreContext::Reset();
  return status;
}
