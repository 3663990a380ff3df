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
#include "core/book/ActBlockList.h"
#include "core/drawable/RepreContnr.h"
#include "figures/CustomRect.h"
#include "programs/ActSprite.h"

namespace lumora {

class TActCommands;
class TObjClassList;

class TNumberCard : public TCustomRect, public IFActProg {
  LUMORA_OBJECT(TNumberCard, TCustomRect)
public:
  static constexpr const char16_t *kKindName = u"ナンバーカード";
  static constexpr const char16_t *kLetters =
      u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();
  ~TNumberCard() override;

  // The letter of a row position; empty outside the letters.
  static QString LetterOf(int aOrder);
  QString Letter() const { return LetterOf(FOrder); }
  bool Raised() const { return Param.Transform().Contains(tfRaise); }
  // Param.Transform := [tfRaise], re-made.
  void DoRaise();

  using TCustomRect::DrawObj;
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // The card and its letter above it, so that the letter is painted and
  // repainted with the card.
  TRect GetBoundsRect() const override;
  // In presentation the first polygon point becomes the card's home.
  void Open(int aPNo) override;
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;

  // ---- IFActProg: a card is only a target ----
  TActClass GetActClass() override { return acTarget; }
  TCommonObj *GetActBlock() override { return nullptr; }
  TCommonObj *GetActWork() override { return nullptr; }
  TCommonObj *GetActSprite() override { return nullptr; }
  void SetActSprite(TCommonObj *) override {}

  QString FValue = QStringLiteral("0");
  int32_t FOrder = 0;
  TRealPoint FOrgPos;

protected:
  TNumberCard() : TNumberCard(DefaultParam()) {}
  explicit TNumberCard(const TObjParam &aParam);
};

class TActCardWorkExec;
class TCardListBlock;

// A card sprite "カードスプライト": one of the two sprites a card list keeps
// in its pool, linked to the list. A swap of the list's cards is played by
// both at once: the first moves the card of the command's first letter to
// the home of the second, the second the other way round. In a card
// sprite Param.ObjValue is the index of the card it moves and
// Param.Value2 that of the partner card.
class TCardSprite : public TActSprite {
  LUMORA_OBJECT(TCardSprite, TActSprite)
public:
  static constexpr const char16_t *kKindName = u"カードスプライト";
  static TObjInfo GetObjInfo();
  // In presentation the executor is a TCardSpriteEx.
  void CreateMode(TSysMode aMode) override;
  // The card list the sprite is linked to; null when none.
  TCardListBlock *CardList();

protected:
  TCardSprite();
};

// The process of a card sprite: one card glides in a straight line to its
// partner's home on a tick timer, counted by the card work's executor,
// whose last ended move hands over to the next block.
class TCardProc : public TActProc {
public:
  using TActProc::TActProc;
  // Forgets a move still running, without handing over.
  ~TCardProc() override;
  // Sets the sprite's (ObjValue, Value2) from the command's letters (the
  // list's first sprite takes them in order, the second reversed), the
  // command's MovePos to the partner card's home and the target to the
  // card ObjValue. No target when either card is missing or both are one.
  void Prepare(TCommonObj *aAction) override;
  // The card's move: the second card to start in a swap exchanges the two
  // cards' homes and places in the list. False when nothing moves.
  bool StartMove() override;
  // Only the move step: the card takes its start outline shifted by the
  // progress of the way to its destination.
  void TimerProc(TAmmTimer *Sender) override;
  // The card ends exactly on its destination.
  void CountProc(TAmmTimer *Sender, bool &aContinue) override;
  // The card bookkeeping of Prepare without a move, then a timer of a
  // tenth of a second that only counts as one of the run's moves.
  bool NoExec(TCommonObj *aAction);

private:
  void Bookkeep(bool aSetMove);
  TActCardWorkExec *CardExec() const;
  // A timer counted by the card executor and ending in its terminate
  // handler.
  void StartCounted(TActCardWorkExec &aExec, int32_t aStop, bool aMove);
  // Stops the running timer and tells the executor it is gone (its end
  // event still lowers the run count).
  void DropTimer();
  TActCardWorkExec *FExec = nullptr;
  std::weak_ptr<int> FExecAlive;
};

class TCardSpriteEx : public TActSpriteEx {
public:
  explicit TCardSpriteEx(TCommonObj *aSelf);
  // Prepare, then the card's move (never a pause). False when anything
  // fails.
  bool ActExec(TCommonObj *aAction) override;
  bool NoExec(TCommonObj *aAction);
  TCardProc *CardProc() const;
};

// Adds the two sprites of kind aKind a list placed from the palette keeps,
// each at the list's first point plus (18, 18), linked to the list, the
// first with the list's (ObjValue, Value2), the second with the reverse;
// nothing when the list has sprites already.
void AddListSprites(TCustomCompo &aList, const char16_t *aKind);

class TCardListBlock : public TExContnr, public IFActProg {
  LUMORA_OBJECT(TCardListBlock, TExContnr)
public:
  static constexpr const char16_t *kKindName = u"ACTカード";
  static constexpr int kMaxCards = 10;
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();
  ~TCardListBlock() override;

  // The aid-th number card in pool order; null when there is none.
  TNumberCard *getCard(int aid) const;
  // The number of cards, kept within 1..kMaxCards.
  int CardCount() const;
  void SetCardCount(int aCount);
  // Cards beyond the count are freed, the cards laid out again, re-made.
  void UpDate();
  // Letters follow the pool order.
  void ReMake() override;

  using TExContnr::DrawObj;
  // The list draws nothing of its own: its cards draw themselves.
  void DrawObj(TCanvas &, std::span<const TRealPoint>) override {}
  // Every task but awNoSave: a list is always saved (the saved pages of a
  // presentation leave out what can do awNoSave).
  bool ICan(TActKind aTask) override { return aTask != awNoSave; }
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  TCommonObj *LinkObjFrom(TCommonObj *, int, int) override;
  bool CheckForm(int, std::span<const TRealPoint>, TPoint &) override { return false; }
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  // A child is freed with every link to it.
  bool RemoveObj(TCommonObj *&aObj) override;
  // "ファイル名" with a file (a placing from the palette) in author mode
  // adds the list's two card sprites.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // In presentation the list's first card sprite takes the list's
  // (ObjValue, Value2), the second the reverse; the work last driving the
  // stored sprite becomes a swap.
  void Open(int aPNo) override;
  // The composite's reader, then the list registers itself.
  void LoadFromStream(TStream &aStream) override;
  void LoadChildren(TStream &aStream) override;
  void UpdateLink(TCommonObj *aCompo) override;

  // ---- IFActProg ----
  TActClass GetActClass() override { return acCardList; }
  TCommonObj *GetActBlock() override { return this; }
  TCommonObj *GetActWork() override { return nullptr; }
  TCommonObj *GetActSprite() override { return nullptr; }
  void SetActSprite(TCommonObj *) override {}

  // The aIndex-th card sprite of the pool in pool order; null when none.
  TCardSprite *CardSprite(int aIndex) const;
  // The card sprite last read from the stored record.
  TCardSprite *FSprite = nullptr;
  // The cards whose moves have started in the current swap.
  std::vector<TCommonObj *> FTargets;

protected:
  TCardListBlock() : TCardListBlock(DefaultParam()) {}
  explicit TCardListBlock(const TObjParam &aParam);
  void AfterConstruction() override;

private:
  void LayOut();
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

protected:
  TVerBlock() : TVerBlock(DefaultParam()) {}
  explicit TVerBlock(const TObjParam &aParam);
};

// The card index of a letter: "A" to "J" give 0 to 9, anything else -1.
int CardIndexOf(char16_t aLetter);
// The first card list registered in the program registry; null when none.
TCardListBlock *FirstCardList();
// The condition of a card judgement: Chars[0] and Chars[2] name the cards,
// Chars[1] is "<", "=" or ">". False without a card list, for a missing
// card, a value that is not a whole number or is negative, and any other
// operator.
bool JudgeCards(const TActCommands &aCommands);

// Whether a list's child stands for an entry of a known kind that could not
// be read (the placeholder keeping its bytes); the card and shape lists
// keep such children so that saving loses nothing.
bool IsDamagedEntry(TCommonObj *aChild);

void RegisterCardClasses(TObjClassList &aList);

} // namespace lumora
