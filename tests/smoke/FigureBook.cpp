// The book tool of the figure end-to-end check (tests/e2e/scenarios/figures.py):
//   lumora_figure_book write FILE    writes an author book of an 800 x 600
//                                    page on a green common page, page 1
//                                    empty;
//   lumora_figure_book write-adsorbing FILE
//                                    the same, but page 1 holds a
//                                    rectangle "長方形" from (191, 115) to
//                                    (323, 181) with atAdsorb among its
//                                    abilities;
//   lumora_figure_book write-group FILE
//                                    the same, but page 1 holds, all with
//                                    atDrag, a red "長方形" from (100, 100)
//                                    to (200, 160), a blue "真円" of
//                                    radius 32 around (300, 130), and a
//                                    "グループ" (its icon at (600, 500))
//                                    linking a yellow "正方形" from
//                                    (100, 350) to (160, 410) and a magenta
//                                    "楕円" of radii 60 x 30 around
//                                    (400, 380);
//   lumora_figure_book read FILE     lists page 1 of a saved book, one line
//                                    per object: its kind, then every point
//                                    of its polygon as x,y in page pixels,
//                                    and its text as text=... when it has
//                                    one, a dimension line's label as
//                                    label=...;
//   lumora_figure_book read-style FILE
//                                    the same lines as read, each with its
//                                    kind followed by line=R,G,B (its line
//                                    colour), width=N (its line width) and
//                                    count=N (its own value: the point count
//                                    of a trace) before the points;
//   lumora_figure_book tile CAPTION  prints R,G,B: the colour of the
//                                    palette's caption tile of CAPTION, by
//                                    which the check finds that entry;
//   lumora_figure_book icon KIND FILE
//                                    writes the palette's icon of the
//                                    registered kind KIND (PPM), as the
//                                    palette makes it, by which the check
//                                    finds that entry.
// Exits 1 when the book is not written or does not read.
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstring>
#include <vector>

#include "author_windows/ObjectIcons.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Interfaces.h"
#include "figures/DimensionLine.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "presentation/ForGroup.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "tests/smoke/BookTool.h"
#include "tests/support/StartedContext.h"

namespace {

using namespace lumora;

enum class TBookKind { Empty, Adsorbing, Group };

// Adds a new figure of kind aKind with the polygon aPoints to aPage; null
// when the kind makes no figure.
TCommonObj *AddFigure(TMetaPage *aPage, const QString &aKind, std::span<const TRealPoint> aPoints) {
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(aKind);
  auto *shape = dynamic_cast<IRepresent *>(made.get());
  if (shape == nullptr) return nullptr;
  shape->SetPolygon(aPoints);
  made->ReName(0);
  made->CreateName(true);
  TCommonObj *added = aPage->AddObj(std::move(made));
  added->SetVisible(true);
  added->ReMake();
  return added;
}

// Page 1 of the group book: two free figures and a group of two more, all
// draggable, each face of its own colour ($00BBGGRR) so that a screenshot
// tells them apart.
bool AddGroupPage(TMetaPage *aPage) {
  struct Figure {
    const char16_t *Kind;
    std::vector<TRealPoint> Points;
    int32_t Face;
  };
  const Figure figures[] = {
      // The corners, then the middles of the left, right, top and bottom
      // edges.
      {u"長方形",
       {{100, 100},
        {200, 100},
        {200, 160},
        {100, 160},
        {100, 130},
        {200, 130},
        {150, 100},
        {150, 160}},
       0x0000FF},
      {u"真円", {{300, 98}, {332, 130}, {300, 162}, {268, 130}}, 0xFF0000},
      {u"正方形", {{100, 350}, {160, 350}, {160, 410}, {100, 410}}, 0x00FFFF},
      {u"楕円", {{400, 350}, {460, 380}, {400, 410}, {340, 380}}, 0xFF00FF},
  };
  std::vector<TCommonObj *> added;
  for (const Figure &figure : figures) {
    TCommonObj *obj = AddFigure(aPage, QString::fromUtf16(figure.Kind), figure.Points);
    if (obj == nullptr) return false;
    obj->Param.ActType.Include(atDrag);
    obj->Param.FaceColor = figure.Face;
    obj->ReMake();
    added.push_back(obj);
  }
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("グループ"));
  auto *group = dynamic_cast<TFor_Group *>(made.get());
  if (group == nullptr) return false;
  group->ReName(0);
  group->CreateName(true);
  group->SetAnchor({600, 500});
  aPage->AddObj(std::move(made));
  group->SetVisible(true);
  return group->Link() != nullptr && group->Link()->DoLink(added[2]) &&
         group->Link()->DoLink(added[3]);
}

bool Write(const QString &aFile, TBookKind aKind) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  NewEmptyBook(*book);
  book->WinWidth = 800;
  book->WinHeight = 600;
  book->Pages(0)->Param.FaceColor = 0x00C000; // $00BBGGRR: green
  bool made = true;
  if (aKind == TBookKind::Group) made = AddGroupPage(book->Pages(1));
  if (aKind == TBookKind::Adsorbing) {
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

bool Read(const QString &aFile, bool aStyle) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  QString header;
  const bool read = book->LoadFromFile(aFile, header) && book->Count() > 1;
  if (read) {
    TMetaPage *page = book->Pages(1);
    for (int i = 0; i < page->Count(); ++i) {
      TCommonObj *obj = page->Items(i);
      std::printf("%s", obj->Param.ObjName.toUtf8().constData());
      if (aStyle) {
        const TColor c = obj->Param.LineColor;
        std::printf(" line=%d,%d,%d width=%d count=%d", GetRValue(c), GetGValue(c), GetBValue(c),
                    int(obj->Param.Width), int(obj->Param.ObjValue()));
      }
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

// The palette's icon of kind aKind, from its record as the palette lists
// it, written to aFile.
bool WriteIcon(const QString &aKind, const QString &aFile) {
  tool::StartBookTool();
  const TObjInfo info = ObjClassList().GetInfo(aKind);
  TPicture picture;
  if (info.Name == aKind)
    LoadObjectIcon(TCoreContext::Get(), picture, aKind, info.FilePath, info.Caption);
  const auto *bitmap = dynamic_cast<const TBitmap *>(picture.Graphic());
  const bool written =
      bitmap && bitmap->Image().convertToFormat(QImage::Format_RGB888).save(aFile, "PPM");
  TCoreContext::Reset();
  return written;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 4 && std::strcmp(argv[1], "icon") == 0) {
    QGuiApplication app(argc, argv);
    const QString kind = QString::fromUtf8(argv[2]);
    if (WriteIcon(kind, QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath())) return 0;
    std::fprintf(stderr, "lumora_figure_book: no icon of %s\n", argv[2]);
    return 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "tile") == 0) {
    QGuiApplication app(argc, argv);
    // Inside the tile's rounded frame, clear of the caption.
    const QColor colour = CaptionTile(QString::fromUtf8(argv[2])).pixelColor(6, 6);
    std::printf("%d,%d,%d\n", colour.red(), colour.green(), colour.blue());
    return 0;
  }
  const auto write = [](TBookKind aKind) {
    return [aKind](const QString &aFile) { return Write(aFile, aKind); };
  };
  return tool::RunBookTool(argc, argv, "lumora_figure_book",
                           {{"write", write(TBookKind::Empty)},
                            {"write-adsorbing", write(TBookKind::Adsorbing)},
                            {"write-group", write(TBookKind::Group)},
                            {"read", [](const QString &aFile) { return Read(aFile, false); }},
                            {"read-style", [](const QString &aFile) { return Read(aFile, true); }}},
                           " | tile CAPTION | icon KIND FILE");
}
