// The book tool of the program-chain end-to-end check (tests/e2e/scenarios/chain.py):
//   lumora_chain_book write FILE  writes an author book of an 800 x 600
//                                 page on a green common page; page 1 holds
//                                 the stamp "kuruma.png" of the stamp
//                                 folder (80 x 60) with its top left corner
//                                 at (300, 400) and a sprite "スプライト"
//                                 at (600, 450) whose target is the stamp;
//   lumora_chain_book read FILE   lists the program of page 1 of a saved
//                                 book, links resolved as the page opens:
//                                 "start BOOTER SPRITE" (the kinds in the
//                                 start block's two slots, "-" when empty),
//                                 "booter NEXT", "mover NEXT DISTANCE
//                                 SPEED RIGHT" (its "移動R" distance, its
//                                 speed in px/ms and 1 when it goes right),
//                                 "end", "sprite TARGET", and one line
//                                 "KIND LEFT TOP" per block;
//   lumora_chain_book tile CAPTION  the colour "r,g,b" of the face of the
//                                 palette tile drawn for a caption.
// Run with LUMORA_DATA naming the data folder whose stamp folder holds the
// picture. Exits 1 when the book is not written or does not read.
#include <QFileInfo>
#include <QGuiApplication>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "author_windows/ObjectIcons.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/system/Utilities.h"
#include "programs/ActLaunch.h"
#include "programs/ActMotion.h"
#include "programs/ActSprite.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "tests/smoke/BookTool.h"
#include "tests/support/StartedContext.h"

namespace {

using namespace lumora;

bool Write(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = tool::GreenBook();
  TMetaPage *page = book->Pages(1);

  TCommonObj *stamp = tool::PlaceStamp(page, QStringLiteral("kuruma.png"), 80, 300, 400);
  if (!stamp) return false;

  std::unique_ptr<TCommonObj> made =
      ObjClassList().CreateObject(QString::fromUtf16(TActSprite::kKindName));
  if (!made) return false;
  made->ReName(0);
  made->Name = made->CreateName(true);
  TCommonObj *sprite = page->AddObj(std::move(made));
  sprite->Move(TRealPoint{600, 450});
  if (!sprite->GetLink() || !sprite->GetLink()->DoLink(stamp)) return false;
  sprite->SetVisible(true);
  sprite->ReMake();
  return tool::SaveAndClose(*book, aFile);
}

const char *KindOf(TCommonObj *aObj) {
  static QByteArray kind;
  kind = aObj ? aObj->Param.ObjName.toUtf8() : QByteArray("-");
  return kind.constData();
}

bool Read(const QString &aFile) {
  return tool::ReadPageOne(aFile, [](TMetaPage &aPage) {
    aPage.UpdateLink(nullptr);
    for (int i = 0; i < aPage.Count(); ++i) {
      TCommonObj *obj = aPage.Items(i);
      if (auto *start = dynamic_cast<TActStart *>(obj)) {
        auto *link = dynamic_cast<TActStartLink *>(start->GetLink());
        std::printf("start %s", KindOf(link ? link->Slot(0) : nullptr));
        std::printf(" %s\n", KindOf(link ? link->Slot(1) : nullptr));
      } else if (dynamic_cast<TActBooter *>(obj)) {
        std::printf("booter %s\n", KindOf(obj->GetLinkedObj()));
      } else if (auto *mover = dynamic_cast<TActMoverBlock *>(obj)) {
        const TActCommands *c = mover->Commands();
        if (!c) continue;
        std::printf("mover %s %g %g %d\n", KindOf(obj->GetLinkedObj()), c->MoveVal, c->frSpeed,
                    c->Command.Contains(coMove_Lft) ? 1 : 0);
      } else if (dynamic_cast<TActTerminate *>(obj)) {
        std::printf("end\n");
      } else if (auto *sprite = dynamic_cast<TActSprite *>(obj)) {
        std::printf("sprite %s\n", KindOf(sprite->GetLinkedObj()));
        continue;
      } else {
        continue;
      }
      const TRect r = obj->BoundsRect();
      std::printf("%s %d %d\n", KindOf(obj), r.Left, r.Top);
    }
  });
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "tile") == 0) {
    QGuiApplication app(argc, argv);
    const QImage tile = CaptionTile(QString::fromUtf8(argv[2]));
    const QColor face = tile.pixelColor(tile.width() / 2, 4);
    std::printf("%d,%d,%d\n", face.red(), face.green(), face.blue());
    return 0;
  }
  return tool::RunBookTool(argc, argv, "lumora_chain_book", {{"write", Write}, {"read", Read}},
                           " | tile CAPTION");
}
