#pragma once
// Shape lists: the shape counterpart of the card lists. The list
// "ACT図形リスト" is a row of up to ten two-faced shapes ("ACT図形"): a
// circle, a square or a rounded square with a front face (a colour and a
// short text) and a back face (a colour and a number). In presentation an
// action on the list shows, hides or turns over all its shapes, and a click
// on a shape raises it and lowers the others. The list's value ("固有値")
// is the sum of the back numbers of its visible shapes that have a front
// text. A shape block swaps two shapes: the list's two shape sprites play
// the two moves at once, as the card sprites do for the cards.
//
// Stored record of a shape: the drawable options, the front and back
// strings, Int32 order, the home point (Int32 16, two Doubles) and Int32
// back colour; an older shape stops after the strings or after the home.
// The list: its own record (the object options and the Double snap radius),
// the child count and the children.
#include "core/model/KindNames.h"
#include "programs/ActItemList.h"

namespace lumora {

class TObjClassList;

class TActShape : public TListItem {
  LUMORA_OBJECT(TActShape, TListItem)
public:
  static constexpr const char16_t *kKindName = u"ACT図形";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // 0 circle, 1 square, 2 rounded square.
  int Form() const { return Param.ObjValue() & 0xFF; }
  void SetForm(int aForm) { Param.SetObjValue(aForm & 0xFF); }
  bool ShowsBack() const { return Param.Transform().Contains(tfBack); }
  // Adds or removes tfRaise; re-made.
  void DoRaise(bool aRaise);

  using TCustomRect::DrawObj;
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  TRect GetBoundsRect() const override;
  // "固有値": the back number as text.
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;

  QString FFrontTx;
  QString FBackTx = QStringLiteral("0");
  TColor FBackColor = 0xFAFAFF;

protected:
  TActShape() : TActShape(DefaultParam()) {}
  explicit TActShape(const TObjParam &aParam);
};

// A shape sprite "図形スプライト": one of the two sprites a shape list keeps
// in its pool. A swap of the list's shapes is played by both at once.
class TActShapeSprite : public TListSprite {
  LUMORA_OBJECT(TActShapeSprite, TListSprite)
public:
  static constexpr const char16_t *kKindName = u"図形スプライト";
  static TObjInfo GetObjInfo();

protected:
  TActShapeSprite();
  std::unique_ptr<TActEx> NewSpriteEx() override;
};

// The process of a shape sprite: a shape glides to its partner's home.
class TActShapeProc : public TListItemProc {
public:
  using TListItemProc::TListItemProc;
};

class TActShapeSpriteEx : public TListSpriteExOf<TActShapeProc> {
public:
  using TListSpriteExOf::TListSpriteExOf;
  // A run reaching the sprite goes on to its shape list, which shows,
  // hides or turns its shapes by the action; False when the run has been
  // here already or fails.
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
};

class TShapeSpriteList : public TItemList {
  LUMORA_OBJECT(TShapeSpriteList, TItemList)
public:
  static constexpr const char16_t *kKindName = kinds::ShapeList.utf16();
  static constexpr bool kHitsItsMember = true;
  static constexpr int kMaxShapes = kMaxItems;
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  TActShape *getShape(int aid) const { return static_cast<TActShape *>(Item(aid)); }
  int ShapeCount() const { return ItemCount(); }
  void SetShapeCount(int aCount) { SetItemCount(aCount); }
  // The aIndex-th shape sprite of the pool in pool order; null when none.
  TActShapeSprite *ShapeSprite(int aIndex) const {
    return static_cast<TActShapeSprite *>(ListSprite(aIndex));
  }
  // The sum of the back numbers of the visible shapes with a front text.
  int32_t ListValue() const;
  // Shows, hides or turns over every shape by the action's ExeType.
  void ActOn(TExeType aExeType);
  // Lowers every shape registered in the list's context and raises aShape.
  void RaiseOnly(TActShape *aShape);

  void CreateMode(TSysMode aMode) override;
  // A click on a shape in presentation raises it.
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;
  TActClass GetActClass() override { return acShapeList; }
  // Every shape is shown and dragged as the list is (atShow and atDrag set
  // or cleared); its other abilities stay.
  void SetProperty() override;

  double FAdsorbBound = 23.0;

protected:
  TShapeSpriteList() : TShapeSpriteList(DefaultParam()) {}
  explicit TShapeSpriteList(const TObjParam &aParam);

  // A new shape shows its row position on its back.
  void Number(TListItem &aItem, int aIndex) const override;
};

void RegisterShapeListClasses(TObjClassList &aList);

} // namespace lumora
