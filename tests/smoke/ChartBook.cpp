// The book tool of the charts' end-to-end check (tests/e2e/scenarios/tools.py):
//   lumora_chart_book write FILE   an author book of an 800 x 600 page on a
//                                  green common page, page 1 holding only
//                                  a red rectangle 132 x 66 at (640, 480)
//                                  (the dropper takes pure red from it);
//   lumora_chart_book band FILE    the same with, on page 1, a band chart
//                                  "帯グラフ" 400 x 120 at (100, 200) at
//                                  "50:50", sizeable, its boundary grip
//                                  shown while presenting, whose click
//                                  passes its value through a conductor
//                                  "伝送路" to an empty yellow text box;
//   lumora_chart_book read FILE    one line for each chart and text box of
//                                  page 1 (the last page of a book of saved
//                                  page states): "円グラフ" with its grabs,
//                                  its sector count, the colour of the
//                                  spare's sector (six hex digits, $BBGGRR)
//                                  and its value; "帯グラフ" with its value;
//                                  "文字" with the text box's text.
// Exits 1 when the book is not written or does not read.
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

#include "core/book/MetaBook.h"
#include "core/model/ObjPool.h"
#include "figures/Rectangles.h"
#include "presentation/Conductor.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "teaching_tools/BarGraph.h"
#include "teaching_tools/CircleGraph.h"
#include "tests/smoke/BookTool.h"
#include "tests/support/StartedContext.h"
#include "text/TextBox.h"

namespace {

using namespace lumora;

// Grip aNo of aObj dragged by aOffset and the object made again, as an
// author drag ends.
void Drag(TDrawObj &aObj, int aNo, TPoint aOffset) {
  TGrabRect grabs(size_t(aObj.Param.Grabs));
  aObj.PolygonToGrab(grabs);
  aObj.Maker()->ReMake(aObj.FormatGrab(aNo, aOffset, grabs, 0));
}

bool WritePie(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = tool::GreenBook();
  std::unique_ptr<TRectangle> made = NewObject<TRectangle>();
  made->ReName(0);
  made->Param.FaceColor = 0x0000FF;
  made->Param.Coating = true;
  auto *red = static_cast<TRectangle *>(
      static_cast<TCustomCompo *>(book->Pages(1))->AddObj(std::move(made)));
  red->Move({640, 480}, nullptr, false);
  red->ReMake();
  return tool::SaveAndClose(*book, aFile);
}

bool WriteBand(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = tool::GreenBook();
  auto *page = static_cast<TCustomCompo *>(book->Pages(1));
  std::unique_ptr<TBarGraph> made = NewObject<TBarGraph>();
  made->ReName(0);
  auto *band = static_cast<TBarGraph *>(page->AddObj(std::move(made)));
  // Its top left corner put on (100, 200), made 400 x 120 by its bottom
  // right corner, then the spare (at (100, 300)) dragged to the middle.
  band->Move({100, 200}, nullptr, false);
  Drag(*band, 2, {400 - 132, 120 - 66});
  Drag(*band, 8, {200, -40});
  band->Param.ActType.Include(atDrag);
  band->Param.ActType.Include(atSize);
  TGrabInfo *grabs = band->GrabInfo();
  for (const TBarGraph::TGraph &g : band->Graphs())
    if (!TBarGraph::IsSpare(band->Polygon(), g.FGrabNo)) {
      TGrabMode mode = grabs->GetGrabMode(g.FGrabNo);
      mode.Include(gmShow);
      grabs->SetGrabMode(g.FGrabNo, mode);
    }
  band->ReMake();

  std::unique_ptr<TEditorObj> box = NewObject<TEditorObj>();
  box->ReName(0);
  box->Param.FaceColor = 0x00FFFF; // yellow
  box->AbSpec()->SetLayout(tlTop);
  box->SetDefBounds({560, 220, 760, 300});
  auto *target = static_cast<TEditorObj *>(page->AddObj(std::move(box)));
  target->ReMake();

  std::unique_ptr<TConductor> conductor = NewObject<TConductor>();
  conductor->ReName(0);
  conductor->SetAnchor({530, 420});
  conductor->Param.SetObjValue(TConductor::kValue);
  auto *c = static_cast<TConductor *>(page->AddObj(std::move(conductor)));
  c->Link()->SetLinkedObj(target);
  band->SetLinkedObj(c);
  band->Param.ActType.Include(atAction);
  return tool::SaveAndClose(*book, aFile);
}

QString Value(TCommonObj &aObj) {
  QVariantList v;
  return aObj.Value(QStringLiteral("固有値"), v) ? v.value(0).toString() : QStringLiteral("-");
}

bool Read(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  QString header;
  const bool read = book->LoadFromFile(aFile, header) && book->Count() > 1;
  if (read) {
    TMetaPage *page = book->Pages(book->Count() - 1);
    for (int i = 0; i < page->Count(); ++i) {
      TCommonObj *obj = page->Items(i);
      if (auto *pie = dynamic_cast<TCircleGraph *>(obj)) {
        TColor spare = -1;
        for (const TCircleGraph::TGraph &g : pie->Graphs())
          if (TCircleGraph::IsSpare(pie->Polygon(), g.FGrabNo)) spare = g.FColor;
        std::printf("円グラフ %d %zu %06X %s\n", pie->Param.Grabs, pie->Graphs().size(),
                    unsigned(spare) & 0xFFFFFFu, qPrintable(Value(*pie)));
      } else if (dynamic_cast<TBarGraph *>(obj)) {
        std::printf("帯グラフ %s\n", qPrintable(Value(*obj)));
      } else if (dynamic_cast<TEditorObj *>(obj)) {
        std::printf("文字 %s\n", qPrintable(Value(*obj)));
      }
    }
  }
  book->CloseBook();
  SetCurrentBook(nullptr);
  return read;
}

} // namespace

int main(int argc, char **argv) {
  return tool::RunBookTool(argc, argv, "lumora_chart_book",
                           {{"write", WritePie}, {"band", WriteBand}, {"read", Read}});
}
