// The book tool of the user-part end-to-end check (tests/e2e/scenarios/userparts.py):
//   lumora_userpart_book write FILE  writes an author book of an 800 x 600
//                                    page on a green common page; page 1
//                                    holds a red "定規" from (100, 100)
//                                    to (340, 160) whose click runs a
//                                    conductor "伝送路" (values passed on)
//                                    linked to the input of a user part
//                                    "オリジナル" standing at (400, 100):
//                                    inside it a blue "定規" from
//                                    (420, 110) to (580, 150), its input,
//                                    output and centre; the part may be
//                                    dragged; a "グループ化" part at
//                                    (100, 300) holds a yellow "長方形"
//                                    from (120, 310) to (180, 350);
//   lumora_userpart_book read FILE   lists page 1 of a saved book, one line
//                                    per object: its kind (a part's name
//                                    for a part), its face colour
//                                    as R,G,B and its first point as x,y;
//                                    the children of a part follow it, each
//                                    line starting with ">".
//   lumora_userpart_book read-part PART
//                                    lists the part of a part file as the
//                                    part's line followed by its children;
//                                    then "name:" and the part's name line;
//   lumora_userpart_book write-part PART BOOK
//                                    writes the part file PART holding a
//                                    magenta "定規" from (0, 0) to
//                                    (160, 40) that its input feeds, and an
//                                    empty book BOOK of the same page;
// The read lines of objects of three points or more end with their third
// point (a part's bottom-right corner).
// Exits 1 when the book is not written or does not read.
#include <QFileInfo>
#include <QGuiApplication>
#include <array>
#include <cstdio>
#include <cstring>

#include "core/model/ClassRegistry.h"
#include "core/model/Interfaces.h"
#include "core/model/ObjPool.h"
#include "media/userparts/UserObj.h"
#include "presentation/Conductor.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "tests/smoke/BookTool.h"
#include "tests/support/StartedContext.h"

namespace {

using namespace lumora;

// The eight points of a figure from (aX0, aY0) to (aX1, aY1): the corners
// from the top left clockwise, then the middles of the left, right, top
// and bottom sides (the layout of rectangles and rulers alike).
std::array<TRealPoint, 8> Box(double aX0, double aY0, double aX1, double aY1) {
  const double mx = (aX0 + aX1) / 2, my = (aY0 + aY1) / 2;
  return {TRealPoint{aX0, aY0},
          {aX1, aY0},
          {aX1, aY1},
          {aX0, aY1},
          {aX0, my},
          {aX1, my},
          {mx, aY0},
          {mx, aY1}};
}

// A new part holding one figure of kind aKind from aInner (8 points, part
// coordinates) with face aFace that may not be dragged by itself, moved by
// aAt and added to aPage; null when a kind is missing.
TUserObjDe *AddPart(TMetaPage *aPage, const QString &aKind, std::span<const TRealPoint> aInner,
                    TColor aFace, TRealPoint aAt) {
  CreatingFileName().clear();
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("オリジナル"));
  auto *part = dynamic_cast<TUserObjDe *>(made.get());
  std::unique_ptr<TCommonObj> inner = ObjClassList().CreateObject(aKind);
  auto *innerShape = dynamic_cast<IRepresent *>(inner.get());
  if (!part || !innerShape) return nullptr;
  innerShape->SetPolygon(aInner);
  inner->Param.FaceColor = aFace;
  // Opaque, so that the screen shows its face colour as it is.
  inner->Param.Transparency = 0;
  // Neither dragged, sized nor turned by itself: a press on it takes the
  // part.
  inner->Param.ActType = {atShow};
  inner->ReName(0);
  part->AddObj(std::move(inner));
  part->Param.ActType.Include(atDrag);
  part->FrontRect(false);
  part->Move(aAt, nullptr, true);
  part->FrontRect(false);
  aPage->AddObj(std::move(made));
  return part;
}

// A part file holding a magenta "定規" from (0, 0) to (160, 40), its
// input feeding it; the book around it an empty 800 x 600 page on green.
bool WritePart(const QString &aPartFile, const QString &aBookFile) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  NewEmptyBook(*book);
  book->WinWidth = 800;
  book->WinHeight = 600;
  book->Pages(0)->Param.FaceColor = 0x00C000;
  CreatingFileName().clear();
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("オリジナル"));
  auto *part = dynamic_cast<TUserObjDe *>(made.get());
  std::unique_ptr<TCommonObj> inner = ObjClassList().CreateObject(QStringLiteral("定規"));
  auto *innerShape = dynamic_cast<IRepresent *>(inner.get());
  if (!part || !innerShape) return false;
  innerShape->SetPolygon(Box(0, 0, 160, 40));
  inner->Param.FaceColor = 0xFF00FF;
  inner->Param.Transparency = 0;
  inner->ReName(0);
  TCommonObj *figure = part->AddObj(std::move(inner));
  for (TCommonObj *child : part->Children())
    if (child->Param.ObjName == QStringLiteral("オリジ入力")) {
      // The input sits inside the ruler's left end.
      child->Move(TRealPoint{20, 20}, nullptr, false);
      if (child->GetLink()) child->GetLink()->SetLinkedObj(figure);
    } else if (child->Param.ObjName == QStringLiteral("オリジ出力")) {
      child->Move(TRealPoint{140, 20}, nullptr, false);
    } else if (child->Param.ObjName == QStringLiteral("User中心")) {
      child->Move(TRealPoint{80, 20}, nullptr, false);
    }
  part->SetDescription({QStringLiteral("テスト部品")});
  const bool partSaved = part->SaveToFile(aPartFile, QString());
  const bool saved = partSaved && book->SaveToFile(aBookFile, QString());
  book->CloseBook();
  SetCurrentBook(nullptr);
  return saved;
}

bool Write(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  NewEmptyBook(*book);
  book->WinWidth = 800;
  book->WinHeight = 600;
  book->Pages(0)->Param.FaceColor = 0x00C000; // $00BBGGRR: green
  TMetaPage *page = book->Pages(1);

  std::unique_ptr<TCommonObj> ruler = ObjClassList().CreateObject(QStringLiteral("定規"));
  auto *shape = dynamic_cast<IRepresent *>(ruler.get());
  if (!shape) return false;
  shape->SetPolygon(Box(100, 100, 340, 160));
  ruler->Param.FaceColor = 0x0000FF;
  ruler->Param.Transparency = 0;
  ruler->Param.ActType.Include(atAction);
  ruler->ReName(0);
  TCommonObj *source = page->AddObj(std::move(ruler));

  TUserObjDe *part =
      AddPart(page, QStringLiteral("定規"), Box(20, 10, 180, 50), 0xFF0000, {400, 100});
  TUserObjDe *group =
      AddPart(page, QStringLiteral("長方形"), Box(20, 10, 80, 50), 0x00FFFF, {100, 300});
  if (!part || !group) return false;
  group->Name.replace(QStringLiteral("オリジナル"), QStringLiteral("グループ化"));
  TCommonObj *input = nullptr;
  for (TCommonObj *child : part->Children())
    if (child->Param.ObjName == QStringLiteral("オリジ入力")) input = child;
  if (!input) return false;

  std::unique_ptr<TCommonObj> conductor = ObjClassList().CreateObject(QStringLiteral("伝送路"));
  auto *c = dynamic_cast<TConductor *>(conductor.get());
  if (!c) return false;
  c->ReName(0);
  c->SetAnchor({300, 500});
  c->Param.SetObjValue(TConductor::kValue);
  page->AddObj(std::move(conductor));
  if (!c->Link() || !c->Link()->DoLink(input)) return false;
  source->SetLinkedObj(c);
  for (int i = 0; i < page->Count(); ++i) {
    page->Items(i)->SetVisible(true);
    page->Items(i)->ReMake();
  }
  const bool saved = book->SaveToFile(aFile, QString());
  book->CloseBook();
  SetCurrentBook(nullptr);
  return saved;
}

void Print(TCommonObj *aObj, const char *aPrefix) {
  const TColor face = aObj->Param.FaceColor;
  const QString kind =
      dynamic_cast<TCustomUserObj *>(aObj) ? aObj->Name.section(u'[', 0, 0) : aObj->Param.ObjName;
  const TRealPoint first = aObj->Polygon().empty() ? TRealPoint{} : aObj->Polygon()[0];
  std::printf("%s%s %d,%d,%d %.3f,%.3f", aPrefix, kind.toUtf8().constData(), GetRValue(face),
              GetGValue(face), GetBValue(face), first.rx, first.ry);
  if (aObj->Polygon().size() > 2)
    std::printf(" %.3f,%.3f", aObj->Polygon()[2].rx, aObj->Polygon()[2].ry);
  std::printf("\n");
}

bool Read(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  QString header;
  const bool read = book->LoadFromFile(aFile, header) && book->Count() > 1;
  if (read) {
    TMetaPage *page = book->Pages(1);
    for (int i = 0; i < page->Count(); ++i) {
      TCommonObj *obj = page->Items(i);
      Print(obj, "");
      if (auto *part = dynamic_cast<TCustomUserObj *>(obj))
        for (TCommonObj *child : part->Children())
          Print(child, ">");
    }
  }
  book->CloseBook();
  SetCurrentBook(nullptr);
  return read;
}

bool ReadPart(const QString &aFile) {
  CreatingFileName() = aFile;
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("オリジナル"));
  CreatingFileName().clear();
  auto *part = dynamic_cast<TUserObjDe *>(made.get());
  if (!part || part->IsNewObj()) return false;
  Print(part, "");
  for (TCommonObj *child : part->Children())
    Print(child, ">");
  std::printf("name: %s\n", part->Description().value(1).toUtf8().constData());
  return true;
}

} // namespace

int main(int argc, char **argv) {
  const bool write = argc == 3 && std::strcmp(argv[1], "write") == 0;
  const bool writePart = argc == 4 && std::strcmp(argv[1], "write-part") == 0;
  const bool readPart = argc == 3 && std::strcmp(argv[1], "read-part") == 0;
  if ((argc != 3 && !writePart) ||
      (!write && !writePart && !readPart && std::strcmp(argv[1], "read") != 0)) {
    std::fprintf(stderr,
                 "usage: lumora_userpart_book write|read|read-part FILE | write-part PART BOOK\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  // Start-up may change the current folder.
  const QString file = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  tool::StartBookTool();
  const bool done =
      writePart  ? WritePart(file, QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath())
      : write    ? Write(file)
      : readPart ? ReadPart(file)
                 : Read(file);
  if (!done) std::fprintf(stderr, "lumora_userpart_book: %s failed\n", argv[1]);
  TCoreContext::Reset();
  return done ? 0 : 1;
}
