// The book tool of the set squares' and number lines' part of the tools
// end-to-end check (tests/e2e/scenarios/tools.py):
//   lumora_squares_book write FILE   an author book of an 800 x 600 page
//                                    on a green common page, page 1 empty;
//   lumora_squares_book read FILE    one line per number line, equal-division
//                                    lines and set square of page 1, sorted:
//                                    "数直線 TEXT", "等分線 COUNT",
//                                    "三角定規60 ANGLES" with ANGLES "30/60/90"
//                                    when its angles are those within 1e-6,
//                                    else "other";
//   lumora_squares_book present FILE an author book as "write" whose page 1
//                                    holds a number line clicked to run a
//                                    value-passing conductor "伝送路" to
//                                    equal-division lines of 10 parts;
//   lumora_squares_book saved FILE   the count of every equal-division
//                                    lines of a book's pages, one line each:
//                                    "等分線 COUNT".
// Exits 1 when the book is not written or does not read.
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "core/model/ClassRegistry.h"
#include "presentation/Conductor.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "teaching_tools/DivisionLines.h"
#include "teaching_tools/NumberLine.h"
#include "teaching_tools/SetSquares.h"
#include "tests/smoke/BookTool.h"
#include "tests/support/StartedContext.h"

namespace {

using namespace lumora;

TCommonObj *Added(TMetaPage *aPage, std::unique_ptr<TCommonObj> aObj) {
  if (!aObj) return nullptr;
  aObj->ReName(0);
  return aPage->AddObj(std::move(aObj));
}

// The number line from (150, 100), the equal-division lines from (150,
// 300), the conductor passing the value between them.
bool AddConductedPage(TMetaPage *aPage) {
  TCommonObj *line = Added(aPage, ObjClassList().CreateObject(QStringLiteral("数直線")));
  TCommonObj *parts = Added(aPage, ObjClassList().CreateObject(QStringLiteral("等分線")));
  auto *conductor = dynamic_cast<TConductor *>(
      Added(aPage, ObjClassList().CreateObject(QString::fromUtf16(TConductor::kKindName))));
  if (!line || !parts || !conductor) return false;
  const TRect l = line->BoundsRect();
  line->Move({150.0 - l.Left, 100.0 - l.Top});
  line->Param.ActType.Include(atAction);
  const TRect p = parts->BoundsRect();
  parts->Move({150.0 - p.Left, 300.0 - p.Top});
  for (TCommonObj *obj : {line, parts}) {
    obj->Maker()->SetCenter();
    obj->ReMake();
  }
  conductor->SetAnchor({700, 500});
  conductor->Param.SetObjValue(TConductor::kValue);
  conductor->ReMake();
  if (!conductor->Link()->DoLink(parts)) return false;
  line->SetLinkedObj(conductor);
  return true;
}

bool Write(const QString &aFile, bool aConducted) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  NewEmptyBook(*book);
  book->WinWidth = 800;
  book->WinHeight = 600;
  book->Pages(0)->Param.FaceColor = 0x00C000; // $00BBGGRR: green
  const bool saved =
      (!aConducted || AddConductedPage(book->Pages(1))) && book->SaveToFile(aFile, QString());
  book->CloseBook();
  SetCurrentBook(nullptr);
  return saved;
}

double AngleAt(TRealPoint a, TRealPoint b, TRealPoint c) {
  const double ux = b.rx - a.rx, uy = b.ry - a.ry, vx = c.rx - a.rx, vy = c.ry - a.ry;
  return std::acos((ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy))) * 180 /
         std::numbers::pi;
}

bool Read(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  QString header;
  const bool read = book->LoadFromFile(aFile, header) && book->Count() > 1;
  QStringList lines;
  if (read) {
    TMetaPage *page = book->Pages(1);
    for (int i = 0; i < page->Count(); ++i) {
      TCommonObj *obj = page->Items(i);
      if (auto *line = dynamic_cast<TNumbers1 *>(obj))
        lines << QStringLiteral("数直線 ") + line->Param.Text;
      else if (auto *parts = dynamic_cast<TNumbers2 *>(obj))
        lines << QStringLiteral("等分線 %1").arg(parts->Parts());
      else if (auto *square = dynamic_cast<TkTriangle1 *>(obj)) {
        const auto &P = square->Polygon();
        const bool right = std::abs(AngleAt(P[0], P[1], P[2]) - 30) < 1e-6 &&
                           std::abs(AngleAt(P[1], P[0], P[2]) - 90) < 1e-6 &&
                           std::abs(AngleAt(P[2], P[0], P[1]) - 60) < 1e-6;
        lines << QStringLiteral("三角定規60 ") + (right ? QStringLiteral("30/60/90") : "other");
      }
    }
  }
  lines.sort();
  for (const QString &line : lines)
    std::printf("%s\n", line.toUtf8().constData());
  book->CloseBook();
  SetCurrentBook(nullptr);
  return read;
}

bool Saved(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  QString header;
  const bool read = book->LoadFromFile(aFile, header);
  if (read)
    for (int k = 0; k < book->Count(); ++k)
      for (int i = 0; i < book->Pages(k)->Count(); ++i)
        if (auto *parts = dynamic_cast<TNumbers2 *>(book->Pages(k)->Items(i)))
          std::printf("等分線 %d\n", parts->Param.ObjValue());
  book->CloseBook();
  SetCurrentBook(nullptr);
  return read;
}

} // namespace

int main(int argc, char **argv) {
  return tool::RunBookTool(argc, argv, "lumora_squares_book",
                           {{"write", [](const QString &aFile) { return Write(aFile, false); }},
                            {"present", [](const QString &aFile) { return Write(aFile, true); }},
                            {"saved", Saved},
                            {"read", Read}});
}
