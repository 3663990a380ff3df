// The book tool of the card program end-to-end check (tests/e2e/scenarios/cards.py):
//   lumora_cards_book empty FILE    writes an author book of an 800 x 600
//                                   page on a green common page, page 1
//                                   empty;
//   lumora_cards_book program FILE  writes such a book whose page 1 holds a
//                                   program on cards and shapes: the card
//                                   list "ACTカード" at (100, 450) with the
//                                   values 3, 5, 7, 1 (A to D); the start
//                                   block at (100, 100) on the booter below
//                                   it, which runs the card block swapping
//                                   A and C, whose next block is the card
//                                   condition "A>B" at (100, 200); its
//                                   then-launcher starts a second booter
//                                   (450, 100) whose end block (450, 130)
//                                   runs an action turning over the shape
//                                   list "ACT図形リスト" at (450, 300),
//                                   whose shapes have yellow backs;
//   lumora_cards_book read FILE     lists the values of the cards of the
//                                   first card list of page 1 in pool
//                                   order: "cards V0 V1 ...";
//   lumora_cards_book read-drag FILE
//                                   whether that list and its cards may be
//                                   dragged: "drag L C0 C1 ...", each "yes"
//                                   or "no".
// Exits 1 when the book is not written or does not read.
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "presentation/ForAction.h"
#include "programs/ActCardBlock.h"
#include "programs/ActCards.h"
#include "programs/ActConditions.h"
#include "programs/ActLaunch.h"
#include "programs/ActMotion.h"
#include "programs/ActShapes.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "tests/smoke/BookTool.h"
#include "tests/support/StartedContext.h"

namespace {

using namespace lumora;

template <class T> T *Place(TCustomCompo *aPage, const char16_t *aKind, TRealPoint aAt) {
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QString::fromUtf16(aKind));
  if (!dynamic_cast<T *>(made.get())) return nullptr;
  made->ReName(0);
  made->Name = made->CreateName(true);
  auto *obj = static_cast<T *>(aPage->AddObj(std::move(made)));
  obj->Move(aAt);
  obj->SetVisible(true);
  obj->ReMake();
  return obj;
}

bool WriteProgram(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = tool::GreenBook();
  TCustomCompo *page = book->Pages(1);
  auto *cards = Place<TCardListBlock>(page, TCardListBlock::kKindName, {100, 450});
  auto *start = Place<TActStart>(page, TActStart::kKindName, {100, 100});
  auto *booter = Place<TActBooter>(page, TActBooter::kKindName, {100, 130});
  auto *swap = Place<TActCardBlock>(page, TActCardBlock::kKindName, {100, 160});
  auto *judge = Place<TActIF_Card>(page, TActIF_Card::kKindName, {100, 200});
  auto *booter2 = Place<TActBooter>(page, TActBooter::kKindName, {450, 100});
  auto *end2 = Place<TActTerminate>(page, TActTerminate::kKindName, {450, 130});
  auto *shapes = Place<TShapeSpriteList>(page, TShapeSpriteList::kKindName, {450, 300});
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("アクション"));
  auto *turn = dynamic_cast<TFor_Action *>(made.get());
  if (!cards || !start || !booter || !swap || !judge || !booter2 || !end2 || !shapes || !turn)
    return false;
  turn->ReName(0);
  turn->Name = turn->CreateName(true);
  page->AddObj(std::move(made));
  turn->Move(TRealPoint{650, 130});
  turn->SetVisible(true);

  // Its two card sprites, as a placing from the palette gives them.
  cards->Data(QStringLiteral("ファイル名"), {QStringLiteral("ACTCARD.bmp")});
  if (!cards->CardSprite(1)) return false;
  const char *values[] = {"3", "5", "7", "1"};
  for (int i = 0; i < 4; ++i) {
    if (!cards->getCard(i)) return false;
    cards->getCard(i)->FValue = QString::fromLatin1(values[i]);
  }
  for (int i = 0; TActShape *shape = shapes->getShape(i); ++i)
    shape->FBackColor = 0x00FFFF; // $00BBGGRR: yellow
  shapes->ReMake();

  TActCommands &c = *swap->Commands();
  c.Command = {coSwap};
  c.Option.SetChars(0, u'A');
  c.Option.SetChars(1, u'C');
  for (int i = 0; i < 3; ++i)
    judge->Judgement()->Commands()->Option.SetChars(i, u"A>B"[i]);
  turn->ActParam.ExeType = {exTurnUpside};
  bool linked = start->GetLink()->DoLink(booter) && booter->GetLink()->DoLink(swap);
  linked = linked && swap->GetLink()->DoLink(judge);
  linked = linked && judge->ThenLaunch()->GetLink()->DoLink(booter2) &&
           booter2->GetLink()->DoLink(end2) && end2->GetLink()->DoLink(turn) &&
           turn->GetLink()->DoLink(shapes);
  if (!linked) return false;
  return tool::SaveAndClose(*book, aFile);
}

bool Read(const QString &aFile) {
  return tool::ReadPageOne(aFile, [](TMetaPage &aPage) {
    for (int i = 0; i < aPage.Count(); ++i) {
      auto *cards = dynamic_cast<TCardListBlock *>(aPage.Items(i));
      if (!cards) continue;
      std::printf("cards");
      for (int k = 0; TNumberCard *card = cards->getCard(k); ++k)
        std::printf(" %s", card->FValue.toUtf8().constData());
      std::printf("\n");
      return;
    }
  });
}

bool ReadDrag(const QString &aFile) {
  return tool::ReadPageOne(aFile, [](TMetaPage &aPage) {
    const auto can = [](const TCommonObj &aObj) {
      return aObj.Param.ActType.Contains(atDrag) ? "yes" : "no";
    };
    for (int i = 0; i < aPage.Count(); ++i) {
      auto *cards = dynamic_cast<TCardListBlock *>(aPage.Items(i));
      if (!cards) continue;
      std::printf("drag %s", can(*cards));
      for (int k = 0; TNumberCard *card = cards->getCard(k); ++k)
        std::printf(" %s", can(*card));
      std::printf("\n");
      return;
    }
  });
}

} // namespace

int main(int argc, char **argv) {
  return tool::RunBookTool(argc, argv, "lumora_cards_book",
                           {{"empty",
                             [](const QString &aFile) {
                               std::unique_ptr<TAuthorBook> book = tool::GreenBook();
                               return tool::SaveAndClose(*book, aFile);
                             }},
                            {"program", WriteProgram},
                            {"read", Read},
                            {"read-drag", ReadDrag}});
}
