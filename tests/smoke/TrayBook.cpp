// The book tool of the tray end-to-end check (tests/e2e/scenarios/tray.py):
//   lumora_tray_book write FILE  writes an author book of an 800 x 600 page
//                                on a green common page; page 1 holds an
//                                orange model stamp "スタンプ" of 80 x 80
//                                from (40, 40), draggable, whose click runs
//                                a copy action "コピー＆複数ペースト" (its
//                                icon at (700, 550)) linked to the model
//                                itself with a step of (100, 0); a light
//                                blue "長方形" board from (200, 250) to
//                                (600, 500), draggable; and a tray "OBJ台"
//                                (its icon at (700, 480)) linked to the
//                                board. The stamp's picture is written
//                                beside the book as "model.png".
//   lumora_tray_book read FILE   lists page 1 of a saved book as the
//                                presentation reads it, its tray opened:
//                                one line per object, its kind, its centre
//                                as x,y in page pixels and, when it has
//                                one, its linked object's kind as
//                                linked=...; for a tray also its pool as
//                                pool=kind,kind,...
// Exits 1 when the book is not written or does not read.
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstring>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "presentation/CopyPaste.h"
#include "presentation/Tray.h"
#include "presentation/TrayEx.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "tests/smoke/BookTool.h"
#include "tests/support/StartedContext.h"

namespace {

using namespace lumora;

TCommonObj *Added(TMetaPage *aPage, std::unique_ptr<TCommonObj> aObj) {
  if (!aObj) return nullptr;
  aObj->ReName(0);
  aObj->Name = aObj->CreateName(true);
  TCommonObj *added = aPage->AddObj(std::move(aObj));
  added->SetVisible(true);
  return added;
}

bool AddTrayPage(TMetaPage *aPage, const QString &aPicture) {
  // The model: an orange stamp of its picture's size, clicked to copy.
  QImage picture(80, 80, QImage::Format_RGB32);
  picture.fill(QColor(255, 140, 0));
  if (!picture.save(aPicture)) return false;
  // Found by its bare name, as a stamp of the user's stamp folder.
  TCoreContext::Get().StampFolder = QFileInfo(aPicture).absolutePath() + u'/';
  CreatingFileName() = aPicture;
  TCoreContext::Get().CreatingStampSize = 80;
  TCommonObj *model = Added(aPage, ObjClassList().CreateObject(QStringLiteral("スタンプ")));
  CreatingFileName().clear();
  auto *stamp = dynamic_cast<IRepresent *>(model);
  if (!stamp) return false;
  model->Param.ActType = {atShow, atDrag, atAction};
  const TRect at = model->BoundsRect();
  model->Move({40.0 - at.Left, 40.0 - at.Top});
  model->Maker()->SetCenter();
  model->ReMake();

  auto *copy = dynamic_cast<TFor_Copy *>(
      Added(aPage, ObjClassList().CreateObject(QStringLiteral("コピー＆複数ペースト"))));
  if (!copy) return false;
  copy->SetAnchor({700, 550});
  copy->Param.Text = QStringLiteral("100000*999");
  copy->ReMake();
  if (!copy->Link()->DoLink(model)) return false;
  model->Link()->DoLink(copy);

  TCommonObj *board = Added(aPage, ObjClassList().CreateObject(QStringLiteral("長方形")));
  auto *shape = dynamic_cast<IRepresent *>(board);
  if (!shape) return false;
  // The corners, then the middles of the left, right, top and bottom edges.
  const TRealPoint grabs[] = {{200, 250}, {600, 250}, {600, 500}, {200, 500},
                              {200, 375}, {600, 375}, {400, 250}, {400, 500}};
  shape->SetPolygon(grabs);
  board->Param.ActType = {atShow, atDrag};
  board->Param.FaceColor = 0xFFC080; // $00BBGGRR: light blue
  board->Param.Coating = true;
  board->ReMake();

  auto *tray =
      dynamic_cast<TTray *>(Added(aPage, ObjClassList().CreateObject(QStringLiteral("OBJ台"))));
  if (!tray) return false;
  tray->SetAnchor({700, 480});
  tray->ReMake();
  if (!tray->Link()->DoLink(board)) return false;
  if (board->GetLinkedObj() != tray) board->SetLinkedObj(tray);
  return tray->Board() == board && board->Param.ActType.Contains(awTray);
}

bool Write(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  NewEmptyBook(*book);
  book->WinWidth = 800;
  book->WinHeight = 600;
  book->Pages(0)->Param.FaceColor = 0x00C000; // $00BBGGRR: green
  const QString picture = QFileInfo(aFile).absoluteDir().filePath(QStringLiteral("model.png"));
  const bool saved = AddTrayPage(book->Pages(1), picture) && book->SaveToFile(aFile, QString());
  book->CloseBook();
  SetCurrentBook(nullptr);
  return saved;
}

bool Read(const QString &aFile) {
  // The page's objects are made as presentation makes them.
  TMakeInfo2::Get().SysMode = smExec;
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  QString header;
  const bool read = book->LoadFromFile(aFile, header) && book->Count() > 1;
  if (read) {
    TMetaPage *page = book->Pages(1);
    TMakeInfo2::Get().RootObj = [page] { return page; };
    page->UpdateLink(nullptr);
    page->ReMake();
    for (int i = 0; i < page->Count(); ++i)
      if (auto *tray = dynamic_cast<TTrayEx *>(page->Items(i))) tray->Open(1);
    for (int i = 0; i < page->Count(); ++i) {
      TCommonObj *obj = page->Items(i);
      const TRect r = obj->BoundsRect();
      std::printf("%s %.1f,%.1f", obj->Param.ObjName.toUtf8().constData(),
                  (double(r.Left) + r.Right) / 2, (double(r.Top) + r.Bottom) / 2);
      if (TCommonObj *linked = obj->GetLinkedObj())
        std::printf(" linked=%s", linked->Param.ObjName.toUtf8().constData());
      if (auto *tray = dynamic_cast<TTrayEx *>(obj)) {
        QStringList pool;
        for (TCommonObj *member : *tray->Pool())
          if (member != tray) pool << member->Param.ObjName;
        std::printf(" pool=%s", pool.join(u',').toUtf8().constData());
      }
      std::printf("\n");
    }
    TMakeInfo2::Get().RootObj = nullptr;
  }
  book->CloseBook();
  SetCurrentBook(nullptr);
  return read;
}

} // namespace

int main(int argc, char **argv) {
  return tool::RunBookTool(argc, argv, "lumora_tray_book", {{"write", Write}, {"read", Read}});
}
