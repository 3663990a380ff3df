// The book tool of the figure end-to-end check (scripts/figures-e2e):
//   lumora_figure_book write FILE    writes an author book of an 800 x 600
//                                    page on a green common page, page 1
//                                    empty;
//   lumora_figure_book write-adsorbing FILE
//                                    the same, but page 1 holds a
//                                    rectangle "長方形" from (191, 115) to
//                                    (323, 181) with atAdsorb among its
//                                    abilities;
//   lumora_figure_book read FILE     lists page 1 of a saved book, one line
//                                    per object: its kind, then every point
//                                    of its polygon as x,y in page pixels,
//                                    and its text as text=... when it has
//                                    one, a dimension line's label as
//                                    label=...;
//   lumora_figure_book tile CAPTION  prints R,G,B: the colour of the
//                                    palette's caption tile of CAPTION, by
//                                    which the check finds that entry.
// Exits 1 when the book is not written or does not read.
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstring>

#include "author_windows/ObjectIcons.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Interfaces.h"
#include "figures/DimensionLine.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "tests/smoke/BookTool.h"

namespace {

using namespace lumora;

bool Write(const QString &aFile, bool aAdsorbing) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  NewEmptyBook(*book);
  book->WinWidth = 800;
  book->WinHeight = 600;
  book->Pages(0)->Param.FaceColor = 0x00C000; // $00BBGGRR: green
  bool made = true;
  if (aAdsorbing) {
    std::unique_ptr<TCommonObj> rect = ObjClassList().CreateObject(QStringLiteral("長方形"));
    auto *shape = dynamic_cast<IRepresent *>(rect.get());
    made = shape != nullptr;
    if (made) {
      const TRealPoint corners[] = {{191, 115}, {323, 115}, {323, 181}, {191, 181}};
      shape->SetPolygon(corners);
      rect->Param.ActType.Include(atAdsorb);
      rect->ReName(0);
      rect->CreateName(true);
      TCommonObj *added = book->Pages(1)->AddObj(std::move(rect));
      added->SetVisible(true);
      added->ReMake();
    }
  }
  const bool saved = made && book->SaveToFile(aFile, QString());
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
      TCommonObj *obj = page->Items(i);
      std::printf("%s", obj->Param.ObjName.toUtf8().constData());
      for (const TRealPoint &p : obj->Polygon())
        std::printf(" %.3f,%.3f", p.rx, p.ry);
      if (!obj->Param.Text.isEmpty()) std::printf(" text=%s", obj->Param.Text.toUtf8().constData());
      if (auto *line = dynamic_cast<TDimensionLine *>(obj))
        std::printf(" label=%s", line->LabelText().toUtf8().constData());
      std::printf("\n");
    }
  }
  book->CloseBook();
  SetCurrentBook(nullptr);
  return read;
}

} // namespace

int main(int argc, char **argv) {
  const bool write = argc == 3 && std::strcmp(argv[1], "write") == 0;
  const bool adsorbing = argc == 3 && std::strcmp(argv[1], "write-adsorbing") == 0;
  if (argc != 3 || (!write && !adsorbing && std::strcmp(argv[1], "read") != 0 &&
                    std::strcmp(argv[1], "tile") != 0)) {
    std::fprintf(stderr,
                 "usage: lumora_figure_book write|write-adsorbing|read FILE | tile CAPTION\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  if (std::strcmp(argv[1], "tile") == 0) {
    // Inside the tile's rounded frame, clear of the caption.
    const QColor colour = CaptionTile(QString::fromUtf8(argv[2])).pixelColor(6, 6);
    std::printf("%d,%d,%d\n", colour.red(), colour.green(), colour.blue());
    return 0;
  }
  // Start-up may change the current folder.
  const QString file = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  tool::StartBookTool();
  const bool done = write || adsorbing ? Write(file, adsorbing) : Read(file);
  if (!done) std::fprintf(stderr, "lumora_figure_book: %s failed\n", argv[1]);
  TCoreContext::Reset();
  return done ? 0 : 1;
}
