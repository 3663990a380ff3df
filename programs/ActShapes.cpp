/*
 * Keeps two-faced shapes and the list that groups them: a shape draws the side its transform flags
 * pick and stores both texts and a back colour, while the list passes show, hide and turn actions
 * to its shapes and adds up their numbers. In presentation an action that reaches a shape sprite
 * goes through its executor to the list's executor and on to ActOn, and a hit found by Search ends
 * in RaiseOnly. The list's own front and back flags are the master copy: a turn changes them there
 * first and then writes them to the shapes.
 */
#include "programs/ActShapes.h"

#include <algorithm>

#include "core/drawable/DrawExe.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/LeafObj.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "platform/graphics/Canvas.h"
#include "programs/ActSprite.h"
#include "programs/ProgramContext.h"
#include "shell/input/MouseEvents.h"

namespace lumora {

namespace {

// Shared by a shape and its list; each DefaultParam adds its own part afterwards, so a change here
// reaches both.
TObjParam ShapeParam(const char16_t *aKind) {
  TObjParam param;
  param.ObjName = QString::fromUtf16(aKind);
  param.Layer = 10;
  param.Priority = 50;
  param.ActType = {atShow, atDrag, atSelectable};
  param.Width = 1;
  param.Grabs = 4;
  param.LineColor = 0x000000;
  param.FaceColor = 0xFAFAFF;
  param.Coating = true;
  param.SetValue2(16); // {tfFront}
  return param;
}

// The executor of a shape list in presentation: an action shows, hides or
// turns over the shapes; the run ends at the list.
class TShapeSpriteListExe : public TDrawExe {
public:
  using TDrawExe::TDrawExe;
  // The result is false even after ActOn has done its work, and TActShapeSpriteEx::Exec passes it
  // on, so false does not mean that the action failed.
  bool Exec(TCircuit &, TCommonObj *aAction) override {
    auto *action = dynamic_cast<TActionObj *>(aAction);
    auto *list = dynamic_cast<TShapeSpriteList *>(Owner());
    if (action && list) list->ActOn(action->ActParam.ExeType);
    return false;
  }
};

} // namespace

// ---- TActShape ----

TObjInfo TActShape::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("プログラム");
  info.Name = QString::fromUtf16(kKindName);
  info.Caption = QStringLiteral("図形");
  info.Hint = QStringLiteral("文字&図形");
  info.FilePath = QStringLiteral("fig_rectangle.jpg");
  info.FormType = {otLine, otSurface, otActBlock};
  info.ActType = {atShow, atDrag, atSize, atSelectable, atAdsorb, atAdsorbPos, atCenter};
  return info;
}

TObjParam TActShape::DefaultParam() {
  TObjParam param = ShapeParam(kKindName);
  param.ActType.Include(atCenter);
  return param;
}

// Both faces start with the same colour; FBackColor is not part of Param and has to be set and
// stored on its own.
TActShape::TActShape(const TObjParam &aParam) : TListItem(aParam, kKindName, 50, 50) {
  FBackColor = aParam.FaceColor;
}

void TActShape::DoRaise(bool aRaise) {
  TTransform t = Param.Transform();
  if (aRaise)
    t.Include(tfRaise);
  else
    t.Exclude(tfRaise);
  Param.SetTransform(t);
  ReMake();
  if (FMaker) FMaker->Invalidate(false);
}

// Points 0 and 2 are taken as opposite corners, so the shape is drawn upright in the box they
// span, and a polygon of fewer than three points draws nothing.
void TActShape::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (aPolygon.size() < 3) return;
  const TPoint a = RealPointToPoint(aPolygon[0]);
  const TPoint b = RealPointToPoint(aPolygon[2]);
  TRect r{a.X, a.Y, b.X, b.Y};
  const TColor colour = ShowsBack() ? FBackColor : Param.FaceColor;
  // The corner size follows the shorter side within 18 to 54: a box of 100 by 50 gives e = 10 and
  // corner 19, one of 40 by 40 gives e0 = 8, raised to 9, and corner 18, and from e = 45 on it
  // stays 54.
  const int e0 = Round(std::min(r.Right - r.Left, r.Bottom - r.Top) / 5.0);
  const int e = e0 < 10 ? 9 : e0;
  const int corner = e < 45 ? e + 9 : 54;
  const int lift = Form() == 0 ? 1 : 2;
  // The grey outline stays in place and the face is then drawn over it, shifted up and left by
  // lift, so the outline shows at the lower right like a shadow.
  if (Raised()) {
    aCanvas.Pen().SetColor(0x808080);
    aCanvas.Pen().SetWidth(2);
    aCanvas.Brush().SetStyle(bsClear);
    if (Form() == 0)
      aCanvas.Ellipse(r);
    else if (Form() == 1)
      aCanvas.Rectangle(r);
    else
      aCanvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, corner, corner);
    r = {r.Left - lift, r.Top - lift, r.Right - lift, r.Bottom - lift};
  }
  SetPenBrush(aCanvas, Param);
  // Must follow SetPenBrush, which gets only Param and so cannot know FBackColor.
  aCanvas.Brush().SetColor(colour);
  if (Form() == 0)
    aCanvas.Ellipse(r);
  else if (Form() == 1)
    aCanvas.Rectangle(r);
  else
    aCanvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, corner, corner);

  const bool back = ShowsBack();
  // Each face has its own switch, Value1 for the front and Value2 for the back; a negative one
  // leaves out the text but not the shape.
  const int32_t hide = back ? EventParam.Value2() : EventParam.Value1();
  const QString text = back ? FBackTx : FFrontTx;
  if (hide < 0 || text.isEmpty()) return;
  const int height = r.Bottom - r.Top;
  aCanvas.Brush().SetStyle(bsClear);
  aCanvas.Font().SetName(QStringLiteral("ＭＳ ゴシック"));
  aCanvas.Font().SetStyle(fsBold);
  aCanvas.Font().SetColor(Param.LineColor);
  // The text height leaves 14 pixels of the box free: a box 50 high gives font height -36 and h =
  // 36, so the text starts 7 below the top.
  aCanvas.Font().SetHeight(14 - height);
  const int w = aCanvas.TextWidth(text);
  const int h = std::max(height - 14, 1);
  aCanvas.TextOut(r.Left + (r.Right - r.Left - w) / 2, r.Top + (height - h) / 2, text);
}

// The margin leaves room for what is painted beyond the polygon, such as a raised face shifted by
// up to 2 pixels.
TRect TActShape::GetBoundsRect() const {
  const TRect r = TCustomRect::GetBoundsRect();
  return {r.Left - 10, r.Top - 10, r.Right + 10, r.Bottom + 10};
}

// Answers with the back text as it is, even if it is empty or no number; parsing is left to the
// list's ListValue.
bool TActShape::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TCustomRect::Value(aCommand, aArg);
  aArg = {QVariant(FBackTx)};
  return true;
}

void TActShape::LoadOption(TMetaStream &aStream) {
  TCustomRect::LoadOption(aStream);
  QString front;
  QString back;
  aStream.ReadBuffer(front);
  aStream.ReadBuffer(back);
  FFrontTx = front;
  FBackTx = back;
  // When the record ends here, FBackColor keeps the value it had before loading.
  if (!LoadPlace(aStream) || aStream.Remaining() < 4) return;
  int32_t colour = 0;
  aStream.ReadBuffer(colour);
  FBackColor = TColor(colour);
}

// The order must match LoadOption, which tells old records apart only by what is left in the
// stream, so a new field belongs at the end.
void TActShape::SaveOption(TMetaStream &aStream) {
  TCustomRect::SaveOption(aStream);
  aStream.WriteBuffer(FFrontTx);
  aStream.WriteBuffer(FBackTx);
  SavePlace(aStream);
  aStream.WriteBuffer(int32_t(FBackColor));
}

// ---- TShapeSpriteList ----

TObjInfo TShapeSpriteList::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("プログラム");
  info.Name = QString::fromUtf16(kKindName);
  info.Caption = QStringLiteral("図形リスト");
  info.Hint = QStringLiteral("文字&図形リスト");
  info.FilePath = QStringLiteral("ACTCARD.bmp");
  info.FormType = {otLine, otSurface, otActBlock, otActList};
  info.ActType = {atShow, atDrag, atSize};
  return info;
}

TObjParam TShapeSpriteList::DefaultParam() {
  TObjParam param = ShapeParam(kKindName);
  param.SetObjValue(4);
  return param;
}

namespace {

// Tells the common item list which classes are its items and its sprites. getShape and ShapeSprite
// cast without a test, so these entries must stay in step with those casts.
const TListKinds kShapeKinds{TActShape::kKindName, TActShapeSprite::kKindName, IsKindOf<TActShape>,
                             IsKindOf<TActShapeSprite>};

} // namespace

TShapeSpriteList::TShapeSpriteList(const TObjParam &aParam)
    : TItemList(aParam, kKindName, kShapeKinds, {{50, 50}, {350, 50}, {350, 100}, {50, 100}}) {}

void TShapeSpriteList::Number(TListItem &aItem, int aIndex) const {
  static_cast<TActShape &>(aItem).FBackTx = QString::number(aIndex);
}

bool TActShapeSpriteEx::Exec(TCircuit &aCircuit, TCommonObj *aAction) {
  if (aCircuit && std::find(aCircuit->begin(), aCircuit->end(), Owner()) != aCircuit->end())
    return false;
  try {
    if (!aCircuit) aCircuit = std::make_unique<TObjList>();
    // Entered before the list runs, so a link leading back to this sprite is stopped by the test
    // above.
    aCircuit->push_back(Owner());
    auto *sprite = dynamic_cast<TListSprite *>(Owner());
    TItemList *list = sprite ? sprite->ItemList() : nullptr;
    return list && list->Ex() && list->Ex()->Exec(aCircuit, aAction);
  } catch (const std::exception &) {
    return false;
  }
}

void TShapeSpriteList::CreateMode(TSysMode aMode) {
  TItemList::CreateMode(aMode);
  // Set after the base call so that this executor is the one that stays.
  if (aMode == smExec) FEx = std::make_unique<TShapeSpriteListExe>(this);
}

// Text that is no whole number adds nothing: with front texts on all and backs "1", " 7 " and "x"
// the sum is 8. As in the other loops here, the first null from getShape ends the walk.
int32_t TShapeSpriteList::ListValue() const {
  int64_t sum = 0;
  for (int i = 0; TActShape *shape = getShape(i); ++i) {
    if (!shape->Visible() || shape->FFrontTx.isEmpty()) continue;
    bool ok = false;
    const int value = shape->FBackTx.trimmed().toInt(&ok);
    if (ok) sum += value;
  }
  return int32_t(sum);
}

void TShapeSpriteList::ActOn(TExeType aExeType) {
  if (aExeType.Contains(exShow) || aExeType.Contains(exHide) || aExeType.Contains(exAlt)) {
    TAbObjectPool *page = Owner();
    for (int i = 0; TActShape *shape = getShape(i); ++i) {
      bool v = shape->Visible();
      // The tests run in rising order of strength: exShow overrides the toggle, and exHide
      // overrides both.
      if (aExeType.Contains(exAlt)) v = !v;
      if (aExeType.Contains(exShow)) v = true;
      if (aExeType.Contains(exHide)) {
        if (!shape->Polygon().empty()) {
          // A hidden shape goes home first, so it reappears there: with home (50, 50) and first
          // point (120, 80) the shift is (-70, -30).
          const TRealPoint d = SubRealPoint(shape->FOrgPos, shape->Polygon()[0]);
          shape->Move(d, nullptr, true);
          shape->ReMake();
        }
        if (page)
          for (TCommonObj *obj : *page)
            if (auto *tray = dynamic_cast<ITray *>(obj)) tray->TakeOut(shape, 3);
        v = false;
      }
      shape->SetVisible(v);
    }
  }
  TTransform t = Param.Transform();
  // A turn flips the side once, even if exShow comes with it; exShow alone leaves a list that
  // already shows its front as it is.
  if (aExeType.Contains(exTurnUpside) || (aExeType.Contains(exShow) && !t.Contains(tfFront))) {
    if (t.Contains(tfBack)) {
      t.Exclude(tfBack);
      t.Include(tfFront);
    } else {
      t.Include(tfBack);
      t.Exclude(tfFront);
    }
    Param.SetTransform(t);
    for (int i = 0; TActShape *shape = getShape(i); ++i) {
      // The whole set is replaced, not just the side, so a raised shape loses tfRaise unless the
      // list has it too.
      shape->Param.SetTransform(t);
      shape->ReMake();
    }
  }
  if (FMaker) FMaker->Invalidate(false);
}

// Walks the block registry instead of this list's items, so shapes of other lists in the same
// context are lowered too. A null aShape lowers them all.
void TShapeSpriteList::RaiseOnly(TActShape *aShape) {
  TActBlockList &registry = BlockRegistryOf(*this);
  for (int i = 0; i < registry.Count(); ++i)
    if (auto *shape = dynamic_cast<TActShape *>(registry.Items(i).ActObj()))
      if (shape != aShape && shape->Raised()) shape->DoRaise(false);
  if (aShape) aShape->DoRaise(true);
}

TCommonObj *TShapeSpriteList::Search(TRealPoint aPos, TSearch aKind) {
  TCommonObj *hit = TItemList::Search(aPos, aKind);
  if (!hit) return nullptr;
  if (ContextOf(*this).MakeInfo().SysMode == smExec) {
    // The search itself has this side effect, whatever aKind is; a shape with a linked object is
    // found but not raised.
    if (auto *shape = dynamic_cast<TActShape *>(hit); shape && !shape->LinkedObj())
      RaiseOnly(shape);
  }
  return hit;
}

void TShapeSpriteList::SetProperty() {
  for (int i = 0; TActShape *shape = getShape(i); ++i)
    for (TActKind kind : {atShow, atDrag}) {
      if (Param.ActType.Contains(kind))
        shape->Param.ActType.Include(kind);
      else
        shape->Param.ActType.Exclude(kind);
    }
}

bool TShapeSpriteList::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(u"固有値")) return TItemList::Value(aCommand, aArg);
  aArg = {QVariant(ListValue())};
  return true;
}

void TShapeSpriteList::LoadOption(TMetaStream &aStream) {
  TItemList::LoadOption(aStream);
  // A record without the eight bytes of the Double keeps the present radius, 23.0 on a new list.
  if (aStream.Remaining() >= 8) aStream.ReadBuffer(FAdsorbBound);
}

void TShapeSpriteList::SaveOption(TMetaStream &aStream) {
  TItemList::SaveOption(aStream);
  aStream.WriteBuffer(FAdsorbBound);
}

TObjInfo TActShapeSprite::GetObjInfo() {
  return SpriteInfo(kKindName, u"図形スプライト", u"図形アニメーション");
}

TActShapeSprite::TActShapeSprite() : TListSprite(kKindName) {}

std::unique_ptr<TActEx> TActShapeSprite::NewSpriteEx() {
  return std::make_unique<TActShapeSpriteEx>(this);
}

void RegisterShapeListClasses(TObjClassList &aList) {
  aList.Add<TShapeSpriteList>();
  aList.Add<TActShape>();
  aList.Add<TActShapeSprite>();
}

} // namespace lumora
