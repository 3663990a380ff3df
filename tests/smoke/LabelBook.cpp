// The book tool of the label end-to-end check (tests/e2e/scenarios/label.py):
//   lumora_label_book write FILE   writes an author book of an 800 x 600
//                                  page on a green common page; page 1
//                                  holds an empty label "ラベル" from
//                                  (150, 120) to (450, 270) with a magenta
//                                  face, by which the check finds it;
//   lumora_label_book read FILE    lists the runs of the labels of page 1,
//                                  one line per run: "plain" or "fraction",
//                                  a tab, its text, a tab, its font face.
// Exits 1 when the book is not written or does not read.
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

#include "core/model/ClassRegistry.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "tests/smoke/BookTool.h"
#include "tests/support/StartedContext.h"
#include "text/Label.h"

namespace {

using namespace lumora;

bool Write(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  NewEmptyBook(*book);
  book->WinWidth = 800;
  book->WinHeight = 600;
  book->Pages(0)->Param.FaceColor = 0x00C000; // $00BBGGRR: green
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("ラベル"));
  auto *label = dynamic_cast<TLabelObj *>(made.get());
  bool done = label != nullptr;
  if (done) {
    label->SetDefBounds({150, 120, 450, 270});
    label->Param.FaceColor = 0xFF00FF;
    label->ReName(0);
    label->CreateName(true);
    TCommonObj *added = book->Pages(1)->AddObj(std::move(made));
    added->SetVisible(true);
    added->ReMake();
  }
  const bool saved = done && book->SaveToFile(aFile, QString());
  book->CloseBook();
  SetCurrentBook(nullptr);
  return saved;
}

bool Read(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  QString header;
  const bool read = book->LoadFromFile(aFile, header) && book->Count() > 1;
  if (read) {
    TMetaPage *page = book->Pages(1);
    for (int i = 0; i < page->Count(); ++i) {
      auto *label = dynamic_cast<TLabelObj *>(page->Items(i));
      if (!label) continue;
      TIFStrings &text = label->AbSpec()->Text();
      for (int32_t k = 0; k < text.Count(); ++k) {
        const TStrAttr *attr = text.GetItemAttr(k);
        std::printf("%s\t%s\t%s\n", attr->EOLAttr == eaCustom ? "fraction" : "plain",
                    text.GetItemText(k).toUtf8().constData(),
                    attr->Font() ? attr->Font()->Name().toUtf8().constData() : "");
      }
    }
  }
  book->CloseBook();
  SetCurrentBook(nullptr);
  return read;
}

} // namespace

int main(int argc, char **argv) {
  return tool::RunBookTool(argc, argv, "lumora_label_book", {{"write", Write}, {"read", Read}});
}
