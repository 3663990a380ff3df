// The book tool of the papers' part of the tools end-to-end check
// (tests/e2e/scenarios/tools.py):
//   lumora_paper_book write FILE   writes an author book of an 800 x 600
//                                  page on a green common page; page 1
//                                  holds one red circle "真円" at (730, 50),
//                                  radius 20, whose colour the colour
//                                  dropper takes;
//   lumora_paper_book read FILE    prints, for page 1,
//   "lattice 1" when the first "長方形" has its corner 0 a whole number of
//   cells from the corner 0 of the first "方眼紙" (within 0.01 on each
//   axis), else "lattice 0", with both corners and the cell size;
//   "blocks" and the value bytes 0 to 3 of the first "ブロック", then the
//   colours of its cubes in stored order ($00BBGGRR, hexadecimal).
// Exits 1 when the book does not read.
#include <QFileInfo>
#include <QGuiApplication>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/model/ClassRegistry.h"
#include "core/model/Interfaces.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "teaching_tools/Blocks.h"
#include "teaching_tools/SectionPaper.h"
#include "tests/smoke/BookTool.h"
#include "tests/support/StartedContext.h"

namespace {

using namespace lumora;

bool Write(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  NewEmptyBook(*book);
  book->WinWidth = 800;
  book->WinHeight = 600;
  book->Pages(0)->Param.FaceColor = 0x00C000; // $00BBGGRR: green
  std::unique_ptr<TCommonObj> circle = ObjClassList().CreateObject(QStringLiteral("真円"));
  auto *shape = dynamic_cast<IRepresent *>(circle.get());
  bool made = shape != nullptr;
  if (made) {
    const std::vector<TRealPoint> points{{730, 30}, {750, 50}, {730, 70}, {710, 50}};
    shape->SetPolygon(points);
    circle->ReName(0);
    circle->CreateName(true);
    circle->Param.FaceColor = 0x0000FF; // red
    circle->Param.LineColor = 0x0000FF;
    TCommonObj *added = book->Pages(1)->AddObj(std::move(circle));
    added->SetVisible(true);
    added->ReMake();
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
    TSectionPaper *paper = nullptr;
    TCommonObj *rect = nullptr;
    TkBlocks *blocks = nullptr;
    for (int i = 0; i < page->Count(); ++i) {
      TCommonObj *obj = page->Items(i);
      if (auto *p = dynamic_cast<TSectionPaper *>(obj); p && !paper) paper = p;
      if (obj->Param.ObjName == QStringLiteral("長方形") && !rect) rect = obj;
      if (auto *b = dynamic_cast<TkBlocks *>(obj); b && !blocks) blocks = b;
    }
    if (paper && rect && !paper->Polygon().empty() && !rect->Polygon().empty()) {
      const TRealPoint o = paper->Polygon()[0], r = rect->Polygon()[0];
      const double s = paper->Param.ObjValue() / 1000.0;
      const auto off = [s](double d) { return std::fabs(d - std::nearbyint(d / s) * s); };
      const bool on = off(r.rx - o.rx) <= 0.01 && off(r.ry - o.ry) <= 0.01;
      std::printf("lattice %d %.3f,%.3f %.3f,%.3f %.3f\n", on ? 1 : 0, o.rx, o.ry, r.rx, r.ry, s);
    } else {
      std::printf("lattice none\n");
    }
    if (blocks) {
      std::printf("blocks %d %d %d %d", blocks->Param.Byte(0), blocks->Param.Byte(1),
                  blocks->Param.Byte(2), blocks->Param.Byte(3));
      for (int h = 0; h < blocks->上数(); ++h)
        for (int w = 0; w < blocks->横数(); ++w)
          for (int d = 0; d < blocks->奥数(); ++d)
            std::printf(" %06X", unsigned(blocks->Block(h, w, d)->Color()));
      std::printf("\n");
    } else {
      std::printf("blocks none\n");
    }
  }
  book->CloseBook();
  SetCurrentBook(nullptr);
  return read;
}

} // namespace

int main(int argc, char **argv) {
  return tool::RunBookTool(argc, argv, "lumora_paper_book", {{"write", Write}, {"read", Read}});
}
