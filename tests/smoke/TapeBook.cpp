// The tape diagram's book tool of the tools end-to-end check
// (tests/e2e/scenarios/tools.py):
//   lumora_tape_book write FILE    an author book of an 800 x 600 page on a
//                                  green common page, page 1 holding only a
//                                  red rectangle "長方形" (600, 420) to
//                                  (720, 500), a colour to take with the
//                                  dropper;
//   lumora_tape_book read FILE     one line per tape diagram "テープ図" of
//                                  page 1: the stored cell count less one
//                                  and the third cell's colour ($BBGGRR in
//                                  hex, "none" for none);
//   lumora_tape_book linked FILE   the same page with a litre box (corners
//                                  (100, 100) and (199, 299), sized and run
//                                  by a click) whose click passes its value
//                                  through a conductor "伝送路" to a tape
//                                  diagram of unit 10 at (300, 400), 100
//                                  long;
//   lumora_tape_book read-linked FILE
//                                  the litre box's level in per cent, the
//                                  tape's length and its coloured cells
//                                  ("index:$BBGGRR" each), one line.
// Exits 1 when the book is not written or does not read.
#include <QFileInfo>
#include <QGuiApplication>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "presentation/Conductor.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "teaching_tools/Masu.h"
#include "teaching_tools/NumberLines.h"
#include "tests/smoke/BookTool.h"
#include "tests/support/StartedContext.h"

namespace {

using namespace lumora;

bool WriteRed(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = tool::GreenBook();
  std::unique_ptr<TCommonObj> rect = ObjClassList().CreateObject(QStringLiteral("長方形"));
  auto *shape = dynamic_cast<IRepresent *>(rect.get());
  if (!shape) return false;
  const TRealPoint corners[] = {{600, 420}, {720, 420}, {720, 500}, {600, 500}};
  shape->SetPolygon(corners);
  rect->Param.FaceColor = 0x0000FF;
  rect->Param.Coating = true;
  rect->ReName(0);
  rect->CreateName(true);
  TCommonObj *added = book->Pages(1)->AddObj(std::move(rect));
  added->SetVisible(true);
  added->ReMake();
  return tool::SaveAndClose(*book, aFile);
}

bool WriteLinked(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = tool::GreenBook();
  TMetaPage *page = book->Pages(1);
  std::unique_ptr<TkMasu> box = NewObject<TkMasu>();
  box->ReName(0);
  box->Move({100 - box->Polygon()[0].rx, 100 - box->Polygon()[0].ry});
  box->Param.ActType.Include(atSize);
  box->Param.ActType.Include(atAction);
  box->ReMake();
  TCommonObj *source = page->AddObj(std::move(box));

  std::unique_ptr<TNumberLines> tape = NewObject<TNumberLines>();
  tape->ReName(0);
  TGrabRect grabs(9);
  tape->PolygonToGrab(grabs);
  grabs[8] = {grabs[4].rx + 10, grabs[4].ry};
  tape->GrabToPolygon(grabs);
  tape->Data(QStringLiteral("固有値"), {QVariant(), 10});
  tape->Move({300 - tape->Polygon()[0].rx, 400 - tape->Polygon()[0].ry});
  tape->ReMake();
  TCommonObj *target = page->AddObj(std::move(tape));

  std::unique_ptr<TConductor> conductor = NewObject<TConductor>();
  conductor->ReName(0);
  conductor->SetAnchor({600, 150});
  conductor->Param.SetObjValue(TConductor::kValue);
  auto *link = static_cast<TConductor *>(page->AddObj(std::move(conductor)));
  link->Link()->SetLinkedObj(target);
  source->SetLinkedObj(link);
  return tool::SaveAndClose(*book, aFile);
}

QString Hex(int32_t aColor) {
  return aColor == -1 ? QStringLiteral("none") : QString::asprintf("%06x", uint32_t(aColor));
}

bool Read(const QString &aFile, bool aLinked) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  QString header;
  const bool read = book->LoadFromFile(aFile, header) && book->Count() > 1;
  if (read) {
    TMetaPage *page = book->Pages(1);
    QString line;
    for (int i = 0; i < page->Count(); ++i) {
      if (auto *tape = dynamic_cast<TNumberLines *>(page->Items(i))) {
        const std::vector<int32_t> &colors = tape->Colors();
        if (!aLinked) {
          std::printf("%d %s\n", int(colors.size()) - 1,
                      qPrintable(Hex(colors.size() > 2 ? colors[2] : -1)));
          continue;
        }
        line += QStringLiteral(" %1").arg(
            std::lround(RealDistance(tape->Polygon()[0], tape->Polygon()[1])));
        for (int k = 0; k < tape->Cells() && k < int(colors.size()); ++k)
          if (colors[size_t(k)] != -1) line += QStringLiteral(" %1:%2").arg(k).arg(Hex(colors[k]));
      } else if (auto *box = dynamic_cast<TkMasu *>(page->Items(i)); box && aLinked) {
        line.prepend(QString::number(Round(box->Level() / box->BoxHeight() * 100)));
      }
    }
    if (aLinked) std::printf("%s\n", qPrintable(line));
  }
  book->CloseBook();
  SetCurrentBook(nullptr);
  return read;
}

} // namespace

int main(int argc, char **argv) {
  return tool::RunBookTool(argc, argv, "lumora_tape_book",
                           {{"write", WriteRed},
                            {"read", [](const QString &f) { return Read(f, false); }},
                            {"linked", WriteLinked},
                            {"read-linked", [](const QString &f) { return Read(f, true); }}});
}
