#pragma once
// Shape lists: the shape counterpart of the card lists. The list
// "ACT図形リスト" is a row of up to ten two-faced shapes ("ACT図形"): a
// circle, a square or a rounded square with a front face (a colour and a
// short text) and a back face (a colour and a number). In presentation an
// action on the list shows, hides or turns over all its shapes, and a click
// on a shape raises it and lowers the others. The list's value ("固有値")
// is the sum of the back numbers of its visible shapes that have a front
// text.
//
// Stored record of a shape: the drawable options, the front and back
// strings, Int32 order, the home point (Int32 16, two Doubles) and Int32
// back colour; an older shape stops after the strings or after the home.
// The list: its own record (the object options and the Double snap radius),
// the child count and the children.
#include "core/book/ActBlockList.h"
#include "core/drawable/RepreContnr.h"
#include "figures/CustomRect.h"
#include "programs/ActSprite.h"

namespace lumora {

class TObjClassList;

class TActShape : public TCustomRect, public IFActProg {
  LUMORA_OBJECT(TActShape, TCustomRect)
public:
  static constexpr const char16_t *kKindName = u"ACT図形";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();
  ~TActShape() override;

  // 0 circle, 1 square, 2 rounded square.
  int Form() const { return Param.ObjValue() & 0xFF; }
  void SetForm(int aForm) { Param.SetObjValue(aForm & 0xFF); }
  bool Raised() const { return Param.Transform().Contains(tfRaise); }
  bool ShowsBack() const { return Param.Transform().Contains(tfBack); }
  // Adds or removes tfRaise; re-made.
  void DoRaise(bool aRaise);

  using TCustomRect::DrawObj;
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // In presentation the first polygon point becomes the shape's home.
  void Open(int aPNo) override;
  TRect GetBoundsRect() const override;
  // "固有値": the back number as text.
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;

  TActClass GetActClass() override { return acTarget; }
  TCommonObj *GetActBlock() override { return nullptr; }
  TCommonObj *GetActWork() override { return nullptr; }
  TCommonObj *GetActSprite() override { return nullptr; }
  void SetActSprite(TCommonObj *) override {}

  QString FFrontTx;
  QString FBackTx = QStringLiteral("0");
  TColor FBackColor = 0xFAFAFF;
  int32_t FOrder = 0;
  TRealPoint FOrgPos;

protected:
  TActShape() : TActShape(DefaultParam()) {}
  explicit TActShape(const TObjParam &aParam);
};

// A shape sprite "図形スプライト": one of the two sprites a shape list keeps
// in its pool, linked to the list (as the card list's card sprites).
class TActShapeSprite : public TActSprite {
  LUMORA_OBJECT(TActShapeSprite, TActSprite)
public:
  static constexpr const char16_t *kKindName = u"図形スプライト";
  static TObjInfo GetObjInfo();

protected:
  TActShapeSprite();
};

class TShapeSpriteList : public TExContnr, public IFActProg {
  LUMORA_OBJECT(TShapeSpriteList, TExContnr)
public:
  static constexpr const char16_t *kKindName = u"ACT図形リスト";
  static constexpr int kMaxShapes = 10;
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();
  ~TShapeSpriteList() override;

  TActShape *getShape(int aid) const;
  int ShapeCount() const;
  void SetShapeCount(int aCount);
  // Shapes beyond the count freed, the shapes laid out again, re-made.
  void UpDate();
  void ReMake() override;
  // The sum of the back numbers of the visible shapes with a front text.
  int32_t ListValue() const;
  // Shows, hides or turns over every shape by the action's ExeType.
  void ActOn(TExeType aExeType);
  // Lowers every registered shape and raises aShape.
  static void RaiseOnly(TActShape *aShape);

  void CreateMode(TSysMode aMode) override;
  using TExContnr::DrawObj;
  void DrawObj(TCanvas &, std::span<const TRealPoint>) override {}
  // Every task but awNoSave: a list is always saved (the saved pages of a
  // presentation leave out what can do awNoSave).
  bool ICan(TActKind aTask) override { return aTask != awNoSave; }
  bool CheckForm(int, std::span<const TRealPoint>, TPoint &) override { return false; }
  // A click on a shape in presentation raises it.
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  bool RemoveObj(TCommonObj *&aObj) override;
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  // "ファイル名" with a file (a placing from the palette) in author mode
  // adds the list's two shape sprites.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  void LoadFromStream(TStream &aStream) override;
  void LoadChildren(TStream &aStream) override;
  void UpdateLink(TCommonObj *aCompo) override;
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;

  TActClass GetActClass() override { return acShapeList; }
  TCommonObj *GetActBlock() override { return this; }
  TCommonObj *GetActWork() override { return nullptr; }
  TCommonObj *GetActSprite() override { return nullptr; }
  void SetActSprite(TCommonObj *) override {}

  double FAdsorbBound = 23.0;

protected:
  TShapeSpriteList() : TShapeSpriteList(DefaultParam()) {}
  explicit TShapeSpriteList(const TObjParam &aParam);
  void AfterConstruction() override;

private:
  void LayOut();
};

void RegisterShapeListClasses(TObjClassList &aList);

} // namespace lumora
