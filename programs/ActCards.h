#pragma once
// Card lists and the condition that reads them.
//
// The card list "ACTカード" is a row of up to ten number cards lettered
// "A" to "J" from the left, each showing a short value ("0", "1", ... for a
// new list). Condition blocks compare the values of two cards of the first
// card list of the book. The variable block "ACT変数" is a plain rounded
// rectangle among the program objects.
//
// Stored record of a number card: the drawable options, the value string,
// then Int32 order and the home point (Int32 16, two Doubles); an older card
// holds the string only. A card list is a composite: its own record, the
// child count and the children (cards and card sprites).
#include "figures/CustomRect.h"
#include "programs/ActItemList.h"

namespace lumora {

class TActBlockList;
class TActCommands;
class TObjClassList;

class TNumberCard : public TListItem {
  LUMORA_OBJECT(TNumberCard, TListItem)
public:
  static constexpr const char16_t *kKindName = u"ナンバーカード";
  static constexpr const char16_t *kLetters =
      u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // The letter of a row position; empty outside the letters.
  static QString LetterOf(int aOrder);
  QString Letter() const { return LetterOf(FOrder); }
  // Param.Transform := [tfRaise], re-made.
  void DoRaise();

  using TCustomRect::DrawObj;
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // The card and its letter above it, so that the letter is painted and
  // repainted with the card.
  TRect GetBoundsRect() const override;
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;

  QString FValue = QStringLiteral("0");

protected:
  TNumberCard() : TNumberCard(DefaultParam()) {}
  explicit TNumberCard(const TObjParam &aParam);
};

class TCardListBlock;

// A card sprite "カードスプライト": one of the two sprites a card list keeps
// in its pool. A swap of the list's cards is played by both at once.
class TCardSprite : public TListSprite {
  LUMORA_OBJECT(TCardSprite, TListSprite)
public:
  static constexpr const char16_t *kKindName = u"カードスプライト";
  static TObjInfo GetObjInfo();

protected:
  TCardSprite();
  std::unique_ptr<TActEx> NewSpriteEx() override;
};

// The process of a card sprite: a card glides to its partner's home.
class TCardProc : public TListItemProc {
public:
  using TListItemProc::TListItemProc;
};

class TCardSpriteEx : public TListSpriteExOf<TCardProc> {
public:
  using TListSpriteExOf::TListSpriteExOf;
};

class TCardListBlock : public TItemList {
  LUMORA_OBJECT(TCardListBlock, TItemList)
public:
  static constexpr const char16_t *kKindName = u"ACTカード";
  static constexpr int kMaxCards = kMaxItems;
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // The aid-th number card in pool order; null when there is none.
  TNumberCard *getCard(int aid) const { return static_cast<TNumberCard *>(Item(aid)); }
  int CardCount() const { return ItemCount(); }
  void SetCardCount(int aCount) { SetItemCount(aCount); }
  // The aIndex-th card sprite of the pool in pool order; null when none.
  TCardSprite *CardSprite(int aIndex) const {
    return static_cast<TCardSprite *>(ListSprite(aIndex));
  }

  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  TCommonObj *LinkObjFrom(TCommonObj *, int, int) override;
  TActClass GetActClass() override { return acCardList; }
  // Every card takes the list's abilities.
  void SetProperty() override;

protected:
  TCardListBlock() : TCardListBlock(DefaultParam()) {}
  explicit TCardListBlock(const TObjParam &aParam);

  // A new card shows its row position.
  void Number(TListItem &aItem, int aIndex) const override;
};

// The variable block: a 105 x 32 rounded rectangle that keeps no value.
class TVerBlock : public TCustomRect {
  LUMORA_OBJECT(TVerBlock, TCustomRect)
public:
  static constexpr const char16_t *kKindName = u"ACT変数";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();
  using TCustomRect::DrawObj;
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // The rectangle figure's shape rule (TCustomRect::RectangleCheck and
  // RectangleFormat).
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;

protected:
  TVerBlock() : TVerBlock(DefaultParam()) {}
  explicit TVerBlock(const TObjParam &aParam);
};

// The first card list registered in aRegistry; null when none.
TCardListBlock *FirstCardList(const TActBlockList &aRegistry);
// The condition of a card judgement on the first card list of aRegistry:
// Chars[0] and Chars[2] name the cards,
// Chars[1] is "<", "=" or ">". False without a card list, for a missing
// card, a value that is not a whole number or is negative, and any other
// operator.
bool JudgeCards(const TActBlockList &aRegistry, const TActCommands &aCommands);

void RegisterCardClasses(TObjClassList &aList);

} // namespace lumora
