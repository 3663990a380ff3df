// Writes the book of the launch end-to-end check: an 800 x 600 author book
// on a green common page whose page 1 holds a red square at (300, 400), a
// sprite on it, and a program: the start block "ACTローンチ" at (100, 100)
// linked to the booter "ACT開始" (at (100, 130)) and to the sprite, a move
// block "ACT移動ブロック" going 100 pixels to the right ("移動R" "右") at
// 100 pixels a second, standing apart at (400, 300) and linked to nothing,
// and the end block "ACT終端" at (100, 190), one block's height below the
// booter: the move block dragged onto the booter's lower port while
// presenting closes the chain.
// Usage: lumora_launch_book FILE.lmm. Exits 1 when the book is not written.
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

#include "app/ProgramClasses.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "programs/ActLaunch.h"
#include "programs/ActMotion.h"
#include "programs/ActSprite.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "tests/smoke/BookTool.h"
#include "tests/support/StartedContext.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lumora_launch_book FILE\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  // Start-up may change the current folder.
  const QString file = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  using namespace lumora;
  tool::StartBookTool();
  bool saved = false;
  {
    std::unique_ptr<TAuthorBook> book = tool::GreenBook();
    TCustomCompo *page = book->Pages(1);
    const auto make = [page](const char16_t *aKind) -> TCommonObj * {
      std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QString::fromUtf16(aKind));
      if (!made) return nullptr;
      made->ReName(0);
      made->Name = made->CreateName(true);
      return page->AddObj(std::move(made));
    };
    TCommonObj *square = make(u"長方形");
    auto *sprite = dynamic_cast<TActSprite *>(make(TActSprite::kKindName));
    auto *start = dynamic_cast<TActStart *>(make(TActStart::kKindName));
    auto *booter = dynamic_cast<TActBooter *>(make(TActBooter::kKindName));
    auto *mover = dynamic_cast<TActMoverBlock *>(make(TActMoverBlock::kKindName));
    auto *end = dynamic_cast<TActTerminate *>(make(TActTerminate::kKindName));
    if (square && sprite && start && booter && mover && end) {
      if (auto *shape = dynamic_cast<TDrawObj *>(square)) {
        const std::vector<TRealPoint> corners = {{300, 400}, {360, 400}, {360, 460}, {300, 460}};
        shape->SetPolygon(corners);
        if (shape->Maker()) shape->Maker()->SetCenter();
      }
      square->Param.FaceColor = 0x0000FF; // red
      square->Param.Coating = true;
      sprite->Move(TRealPoint{600, 100});
      sprite->GetLink()->DoLink(square);
      start->Move(TRealPoint{100, 100});
      booter->Move(TRealPoint{100, 130});
      mover->Move(TRealPoint{400, 300});
      end->Move(TRealPoint{100, 190});
      start->GetLink()->DoLink(booter);
      start->GetLink()->DoLink(sprite);
      TActCommands &c = *mover->Commands();
      c.Command = {coMove_Lft, coMove_frSpeed};
      c.MoveVal = 100;
      c.frSpeed = 0.1;
      for (TCommonObj *obj :
           std::initializer_list<TCommonObj *>{square, sprite, start, booter, mover, end}) {
        obj->SetVisible(true);
        obj->ReMake();
      }
      saved = book->SaveToFile(file, QString());
    }
    book->CloseBook();
    SetCurrentBook(nullptr);
  }
  TCoreContext::Reset();
  return saved ? 0 : 1;
}
