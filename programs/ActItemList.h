#pragma once
// What the card lists and the shape lists have in common: a row of up to
// ten items (number cards, two-faced shapes) lettered "A" to "J" from the
// left, each with its place in the row and its home, and two sprites of
// the list's own kind that play a swap of two items: the first moves the
// item of the command's first letter to the home of the second, the second
// the other way round, both at once, counted by the card work's executor.
//
// The concrete kinds say only what differs: which item and sprite kinds
// the list holds and what a new item shows.
#include <memory>
#include <vector>

#include "core/book/ActBlockList.h"
#include "core/drawable/RepreContnr.h"
#include "figures/CustomRect.h"
#include "programs/ActSprite.h"

namespace lumora {

class TActCardWorkExec;
class TItemList;

// One item of a list: its place in the row and its home.
class TListItem : public TCustomRect, public IFActProg {
  LUMORA_ABSTRACT_OBJECT(TListItem, TCustomRect)
public:
  ~TListItem() override;

  bool Raised() const { return Param.Transform().Contains(tfRaise); }
  // In presentation the first polygon point becomes the item's home.
  void Open(int aPNo) override;
  // The rectangle figure's shape rule (TCustomRect::RectangleCheck and
  // RectangleFormat).
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;

  // ---- IFActProg: an item is only a target ----
  TActClass GetActClass() override { return acTarget; }
  TCommonObj *GetActBlock() override { return nullptr; }
  TCommonObj *GetActWork() override { return nullptr; }
  TCommonObj *GetActSprite() override { return nullptr; }
  void SetActSprite(TCommonObj *) override {}

  int32_t FOrder = 0;
  TRealPoint FOrgPos;

protected:
  // A visible item of aKind, the rectangle (0, 0) - (aWidth, aHeight).
  TListItem(const TObjParam &aParam, const char16_t *aKind, double aWidth, double aHeight);
  // The stored tail of an item: Int32 order and the home point (Int32 16,
  // two Doubles), read only when bytes remain; False for an older item
  // that stops before it.
  bool LoadPlace(TMetaStream &aStream);
  void SavePlace(TMetaStream &aStream);
};

// The kinds a list holds: its items and its sprites.
struct TListKinds {
  const char16_t *Item;
  const char16_t *Sprite;
  bool (*IsItem)(const TCommonObj *);
  bool (*IsSprite)(const TCommonObj *);
};

template <class T> bool IsKindOf(const TCommonObj *aObj) {
  return dynamic_cast<const T *>(aObj) != nullptr;
}

// A sprite a list keeps in its pool, linked to the list. In it
// Param.ObjValue is the index of the item it moves and Param.Value2 that
// of the partner item.
class TListSprite : public TActSprite {
  LUMORA_ABSTRACT_OBJECT(TListSprite, TActSprite)
public:
  // The list the sprite is linked to; null when none.
  TItemList *ItemList();
  // In presentation the executor plays the list's moves.
  void CreateMode(TSysMode aMode) override;
  // The list that keeps the sprite among its children drags with it: the
  // sprite's link back to it holds no drag of it back. Any other object
  // as every object's pool says.
  bool CanDrag(TCommonObj *aObj) override;

protected:
  explicit TListSprite(const char16_t *aKind);
  // A sprite's catalogue record with the kind's own name, caption and hint;
  // not on the palette, no icon.
  static TObjInfo SpriteInfo(const char16_t *aKind, const char16_t *aCaption,
                             const char16_t *aHint);
  // The kind's executor.
  virtual std::unique_ptr<TActEx> NewSpriteEx() = 0;
};

// The process of a list's sprite: one item glides in a straight line to
// its partner's home on a tick timer, counted by the card work's executor,
// whose last ended move hands over to the next block.
class TListItemProc : public TActProc {
public:
  using TActProc::TActProc;
  // Forgets a move still running, without handing over.
  ~TListItemProc() override;
  // Sets the sprite's (ObjValue, Value2) from the command's letters (the
  // list's first sprite takes them in order, the second reversed), the
  // command's MovePos to the partner's home and the target to the item
  // ObjValue. No target when either item is missing or both are one.
  void Prepare(TCommonObj *aAction) override;
  // The item's move: the second item to start in a swap exchanges the two
  // items' homes and places in the list. False when nothing moves.
  bool StartMove() override;
  // Only the move step: the item takes its start outline shifted by the
  // progress of the way to its destination.
  void TimerProc(TAmmTimer *Sender) override;
  // The item ends exactly on its destination.
  void CountProc(TAmmTimer *Sender, bool &aContinue) override;
  // The bookkeeping of Prepare without a move, then a timer of a tenth of
  // a second that only counts as one of the run's moves.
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
  // The target takes its start outline shifted by aProgress of the way,
  // kept in the work space when aKeepInSpace.
  void PlaceAt(double aProgress, bool aKeepInSpace);
  TActCardWorkExec *FExec = nullptr;
  std::weak_ptr<int> FExecAlive;
};

// The executor of a list's sprite.
class TListSpriteEx : public TActSpriteEx {
public:
  // Prepare, then the item's move (never a pause). False when anything
  // fails.
  bool ActExec(TCommonObj *aAction) override;
  bool NoExec(TCommonObj *aAction);
  TListItemProc *ItemProc() const;

protected:
  TListSpriteEx(TCommonObj *aSelf, std::unique_ptr<TListItemProc> aProc);
};

// The executor of a sprite of a kind, playing through its process TProc.
template <class TProc> class TListSpriteExOf : public TListSpriteEx {
public:
  explicit TListSpriteExOf(TCommonObj *aSelf)
      : TListSpriteEx(aSelf, std::make_unique<TProc>(aSelf)) {}
};

// A row of items and the two sprites that play its swaps.
class TItemList : public TExContnr, public IFActProg {
  LUMORA_ABSTRACT_OBJECT(TItemList, TExContnr)
public:
  static constexpr int kMaxItems = 10;
  ~TItemList() override;

  // The aid-th item of the list's kind in pool order; null when none.
  TListItem *Item(int aid) const;
  // The number of items, kept within 1..kMaxItems.
  int ItemCount() const;
  void SetItemCount(int aCount);
  // Items beyond the count are freed, the items laid out again, re-made.
  void UpDate();
  // The places in the row follow the pool order.
  void ReMake() override;
  // The aIndex-th sprite of the pool in pool order; null when none.
  TListSprite *ListSprite(int aIndex) const;
  // aFirst and aSecond exchange their homes and their places in the pool.
  void SwapItems(TListItem &aFirst, TListItem &aSecond);

  using TExContnr::DrawObj;
  // The list draws nothing of its own: its items draw themselves.
  void DrawObj(TCanvas &, std::span<const TRealPoint>) override {}
  // Every task but awNoSave: a list is always saved (the saved pages of a
  // presentation leave out what can do awNoSave).
  bool ICan(TActKind aTask) override { return aTask != awNoSave; }
  // The list keeps the shape its items lay out: no grab takes a move, and
  // none follows the mouse while it is placed (a drag places it as a click
  // does).
  bool CheckForm(int, std::span<const TRealPoint>, TPoint &) override { return false; }
  int ActiveGrab(int) override { return -1; }
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  // A child is freed with every link to it.
  bool RemoveObj(TCommonObj *&aObj) override;
  // "ファイル名" with a file (a placing from the palette) in author mode
  // adds the list's two sprites.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // In presentation the list's first sprite takes the list's (ObjValue,
  // Value2), the second the reverse; the work last driving the stored
  // sprite becomes a swap.
  void Open(int aPNo) override;
  // The composite's reader, then the list registers itself.
  void LoadFromStream(TStream &aStream) override;
  // Only items of the list's kind and sprites are kept, and a child whose
  // entry could not be read (it keeps its bytes for the next save).
  void LoadChildren(TStream &aStream) override;
  void UpdateLink(TCommonObj *aCompo) override;

  // ---- IFActProg ----
  TCommonObj *GetActBlock() override { return this; }
  TCommonObj *GetActWork() override { return nullptr; }
  TCommonObj *GetActSprite() override { return nullptr; }
  void SetActSprite(TCommonObj *) override {}

  // The sprite last read from the stored record.
  TListSprite *FSprite = nullptr;
  // The items whose moves have started in the current swap.
  std::vector<TCommonObj *> FTargets;

protected:
  TItemList(const TObjParam &aParam, const char16_t *aKind, const TListKinds &aKinds,
            std::vector<TRealPoint> aOutline);
  void AfterConstruction() override;

  // A new item's own text for row position aIndex.
  virtual void Number(TListItem &aItem, int aIndex) const = 0;

private:
  void LayOut();
  TCommonObj *Nth(int aIndex, bool (*aIs)(const TCommonObj *)) const;
  TListKinds FKinds;
};

// Adds the two sprites of kind aKind a list placed from the palette keeps,
// each at the list's first point plus (18, 18), linked to the list, the
// first with the list's (ObjValue, Value2), the second with the reverse;
// nothing when the list has sprites already.
void AddListSprites(TCustomCompo &aList, const char16_t *aKind);

// Whether a list's child stands for an entry of a known kind that could not
// be read (the placeholder keeping its bytes); the card and shape lists
// keep such children so that saving loses nothing.
bool IsDamagedEntry(TCommonObj *aChild);

// The item index of a letter: "A" to "J" give 0 to 9, anything else -1.
int CardIndexOf(char16_t aLetter);

} // namespace lumora
