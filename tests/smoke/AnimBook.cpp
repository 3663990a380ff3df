// The book tool of the key-frame animation end-to-end check
// (tests/e2e/scenarios/anim.py):
//   lumora_anim_book write FILE  writes an author book of an 800 x 600 page
//                                on a green common page; page 1 holds the
//                                stamp "kuruma.png" of the stamp folder
//                                (80 wide) with its top left corner at
//                                (100, 100), and an "アニメ編集" without a
//                                target whose badge stands at (600, 100);
//   lumora_anim_book read FILE   lists the animations of page 1 of a saved
//                                book: "animator KEYS TARGET" (the target's
//                                kind, or "-") then one line per key,
//                                "key TIME X Y" (its time in ms and its
//                                centre rounded), and "same-target" when
//                                the target is the page's stamp by its id.
// Run with LUMORA_DATA naming the data folder whose stamp folder holds the
// picture. Exits 1 when the book is not written or does not read.
#include <QFileInfo>
#include <QGuiApplication>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/system/Utilities.h"
#include "programs/Animator.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "tests/smoke/BookTool.h"
#include "tests/support/StartedContext.h"

namespace {

using namespace lumora;

bool Write(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = tool::GreenBook();
  TMetaPage *page = book->Pages(1);

  if (!tool::PlaceStamp(page, QStringLiteral("kuruma.png"), 80, 100, 100)) return false;

  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("アニメ編集"));
  auto *animator = dynamic_cast<TAnimator *>(made.get());
  if (!animator) return false;
  animator->ReName(0);
  animator->SetAnchor({600, 100});
  if (TCustomMaker *maker = animator->Maker()) maker->SetCenter();
  animator->ReMake();
  page->AddObj(std::move(made));
  return tool::SaveAndClose(*book, aFile);
}

bool Read(const QString &aFile) {
  return tool::ReadPageOne(aFile, [](TMetaPage &aPage) {
    // Links are found again as the page opens.
    aPage.UpdateLink(nullptr);
    int64_t stampId = 0;
    for (int i = 0; i < aPage.Count(); ++i)
      if (aPage.Items(i)->Param.ObjName == QStringLiteral("スタンプ"))
        stampId = aPage.Items(i)->Id();
    for (int i = 0; i < aPage.Count(); ++i) {
      auto *animator = dynamic_cast<TAnimator *>(aPage.Items(i));
      if (!animator) continue;
      TCommonObj *target = animator->Target();
      std::printf("animator %d %s\n", animator->Count(),
                  target ? target->Param.ObjName.toUtf8().constData() : "-");
      for (int k = 0; k < animator->Count(); ++k) {
        const TRealPoint centre = animator->GetPosition(k);
        std::printf("key %d %ld %ld\n", animator->GetTime(k), std::lround(centre.rx),
                    std::lround(centre.ry));
      }
      if (target && target->Id() == stampId) std::printf("same-target\n");
    }
  });
}

} // namespace

int main(int argc, char **argv) {
  return tool::RunBookTool(argc, argv, "lumora_anim_book", {{"write", Write}, {"read", Read}});
}
