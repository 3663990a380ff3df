// The book tool of the text table's end-to-end check (tests/e2e/scenarios/table.py):
//   lumora_table_book write FILE    writes an author book of an 800 x 600
//                                   page on a green common page, page 1
//                                   empty;
//   lumora_table_book read FILE     lists page 1 of a saved book, one line
//                                   per object: its kind, then for a text
//                                   table "cols=C rows=R", each child's
//                                   kind with its text as "kind:text" (the
//                                   lines of a text joined by "/"), for any
//                                   other object every point of its
//                                   polygon as x,y and its text as
//                                   text=... when it has one.
// Exits 1 when the book is not written or does not read.
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

#include "core/model/ObjPool.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "tests/smoke/BookTool.h"
#include "tests/support/StartedContext.h"
#include "text/CustomEditor.h"
#include "text/TextStore.h"
#include "text/TextTable.h"

namespace {

using namespace lumora;

bool Write(const QString &aFile) {
  return tool::SaveAndClose(*tool::GreenBook(), aFile);
}

// A text as typed: its lines joined by "/", the breaks wrapping made left
// out.
QString Typed(TCommonObj *aObj) {
  auto *editor = dynamic_cast<TCustomEditor *>(aObj);
  if (!editor || !editor->AbSpec()) return QString();
  TIFStrings &text = editor->AbSpec()->Text();
  QString typed;
  for (int32_t i = 0; i < text.Count(); ++i) {
    typed += text.GetItemText(i);
    if (text.GetItemAttr(i)->EOLAttr == eaCrlf) typed += QLatin1Char('/');
  }
  while (typed.endsWith(QLatin1Char('/')))
    typed.chop(1);
  return typed;
}

bool Read(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  QString header;
  const bool read = book->LoadFromFile(aFile, header) && book->Count() > 1;
  if (read) {
    TMetaPage *page = book->Pages(1);
    for (int i = 0; i < page->Count(); ++i) {
      TCommonObj *obj = page->Items(i);
      std::printf("%s", obj->Param.ObjName.toUtf8().constData());
      if (auto *table = dynamic_cast<TTextTable *>(obj)) {
        std::printf(" cols=%d rows=%d", table->ColCount(), table->RowCount());
        for (TCommonObj *cell : table->Cells())
          std::printf(" %s:%s", cell->Param.ObjName.toUtf8().constData(),
                      Typed(cell).toUtf8().constData());
      } else {
        for (const TRealPoint &p : obj->Polygon())
          std::printf(" %.3f,%.3f", p.rx, p.ry);
        const QString text = Typed(obj);
        if (!text.isEmpty()) std::printf(" text=%s", text.toUtf8().constData());
      }
      std::printf("\n");
    }
  }
  book->CloseBook();
  SetCurrentBook(nullptr);
  return read;
}

} // namespace

int main(int argc, char **argv) {
  return tool::RunBookTool(argc, argv, "lumora_table_book", {{"write", Write}, {"read", Read}});
}
