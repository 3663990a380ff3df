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
#include "programs/ActCards.h"
#include "programs/ActSprite.h"
#include "shell/input/MouseEvents.h"

namespace lumora {

namespace {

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

TActBlockList *Registry() {
  return TCoreContext::Optional<TActBlockList>();
}

// The executor of a shape list in presentation: an action shows, hides or
// turns over the shapes; the run ends at the list.
class TShapeSpriteListExe : public TDrawExe {
public:
  using TDrawExe::TDrawExe;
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

TActShape::TActShape(const TObjParam &aParam) : TCustomRect(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  FBackColor = aParam.FaceColor;
  FPolygon = {{0, 0}, {50, 0}, {50, 50}, {0, 50}};
  FBoundsRect = RealPointsBounds(FPolygon);
  FVisible = true;
}

TActShape::~TActShape() {
  if (TActBlockList *registry = Registry()) registry->RemoveInfo(this);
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

void TActShape::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (aPolygon.size() < 3) return;
  const TPoint a = RealPointToPoint(aPolygon[0]);
  const TPoint b = RealPointToPoint(aPolygon[2]);
  TRect r{a.X, a.Y, b.X, b.Y};
  const TColor colour = ShowsBack() ? FBackColor : Param.FaceColor;
  const int e0 = Round(std::min(r.Right - r.Left, r.Bottom - r.Top) / 5.0);
  const int e = e0 < 10 ? 9 : e0;
  const int corner = e < 45 ? e + 9 : 54;
  const int lift = Form() == 0 ? 1 : 2;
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
  aCanvas.Brush().SetColor(colour);
  if (Form() == 0)
    aCanvas.Ellipse(r);
  else if (Form() == 1)
    aCanvas.Rectangle(r);
  else
    aCanvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, corner, corner);

  const bool back = ShowsBack();
  const int32_t hide = back ? EventParam.Value2() : EventParam.Value1();
  const QString text = back ? FBackTx : FFrontTx;
  if (hide < 0 || text.isEmpty()) return;
  const int height = r.Bottom - r.Top;
  aCanvas.Brush().SetStyle(bsClear);
  aCanvas.Font().SetName(QStringLiteral("ＭＳ ゴシック"));
  aCanvas.Font().SetStyle(fsBold);
  aCanvas.Font().SetColor(Param.LineColor);
  aCanvas.Font().SetHeight(14 - height);
  const int w = aCanvas.TextWidth(text);
  const int h = std::max(height - 14, 1);
  aCanvas.TextOut(r.Left + (r.Right - r.Left - w) / 2, r.Top + (height - h) / 2, text);
}

void TActShape::Open(int aPNo) {
  TCustomRect::Open(aPNo);
  if (GetMakeInfo().SysMode == smExec && !FPolygon.empty()) FOrgPos = FPolygon[0];
}

TRect TActShape::GetBoundsRect() const {
  const TRect r = TCustomRect::GetBoundsRect();
  return {r.Left - 10, r.Top - 10, r.Right + 10, r.Bottom + 10};
}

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
  if (aStream.Remaining() <= 0) return;
  aStream.ReadBuffer(FOrder);
  std::vector<TRealPoint> home;
  aStream.ReadBuffer(home);
  if (!home.empty()) FOrgPos = home.front();
  if (aStream.Remaining() < 4) return;
  int32_t colour = 0;
  aStream.ReadBuffer(colour);
  FBackColor = TColor(colour);
}

void TActShape::SaveOption(TMetaStream &aStream) {
  TCustomRect::SaveOption(aStream);
  aStream.WriteBuffer(FFrontTx);
  aStream.WriteBuffer(FBackTx);
  aStream.WriteBuffer(FOrder);
  aStream.WriteBuffer(std::vector<TRealPoint>{FOrgPos});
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

TShapeSpriteList::TShapeSpriteList(const TObjParam &aParam) : TExContnr(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  FPolygon = {{50, 50}, {350, 50}, {350, 100}, {50, 100}};
  FBoundsRect = RealPointsBounds(FPolygon);
  FVisible = true;
}

TShapeSpriteList::~TShapeSpriteList() {
  if (TActBlockList *registry = Registry()) registry->RemoveInfo(this);
}

void TShapeSpriteList::AfterConstruction() {
  TExContnr::AfterConstruction();
  InitGrabInfo();
  LayOut();
}

void TShapeSpriteList::CreateMode(TSysMode aMode) {
  TExContnr::CreateMode(aMode);
  if (aMode == smExec) FEx = std::make_unique<TShapeSpriteListExe>(this);
}

TActShape *TShapeSpriteList::getShape(int aid) const {
  return NthOfClass<TActShape>(Pool(), aid);
}

int TShapeSpriteList::ShapeCount() const {
  return std::clamp(Param.ObjValue(), 1, kMaxShapes);
}

void TShapeSpriteList::SetShapeCount(int aCount) {
  Param.SetObjValue(std::clamp(aCount, 1, kMaxShapes));
}

void TShapeSpriteList::LayOut() {
  if (FPolygon.size() < 4) return;
  const int count = ShapeCount();
  int x = RoundReal(FPolygon[0].rx);
  const double top = FPolygon[0].ry;
  int w = 50;
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<TCommonObj> made =
        TCoreContext::Get().Classes().CreateObject(QString::fromUtf16(TActShape::kKindName));
    auto *shape = dynamic_cast<TActShape *>(made.get());
    if (!shape || shape->Polygon().size() < 3) return;
    w = RoundReal(shape->Polygon()[2].rx);
    const TRealPoint at = shape->Polygon()[0];
    shape->Move({x - at.rx, top - at.ry}, nullptr, true);
    shape->FBackTx = QString::number(i);
    shape->FOrder = i;
    x = RoundReal(double(w / 7) + shape->Polygon()[2].rx);
    if (TActShape *old = getShape(i)) {
      std::vector<TRealPoint> place = shape->Polygon();
      old->SetPolygon(place);
      old->ReMake();
    } else {
      shape->Name = shape->CreateName(true);
      TCommonObj *added = OwnedPool()->Add(std::move(made));
      ActBlockRegistry().AddAct(added);
    }
  }
  const double right = x - w / 7;
  FPolygon[1].rx = right;
  FPolygon[2].rx = right;
}

void TShapeSpriteList::UpDate() {
  const int count = ShapeCount();
  Param.SetObjValue(count);
  while (TActShape *extra = getShape(count)) {
    int last = count;
    while (getShape(last + 1))
      ++last;
    TCommonObj *gone = getShape(last);
    (void)extra;
    RemoveObj(gone);
  }
  LayOut();
  ReMake();
}

void TShapeSpriteList::ReMake() {
  const int count = ShapeCount();
  for (int i = 0; i < count; ++i) {
    TActShape *shape = getShape(i);
    if (!shape) break;
    shape->FOrder = i;
  }
  TExContnr::ReMake();
}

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
      if (aExeType.Contains(exAlt)) v = !v;
      if (aExeType.Contains(exShow)) v = true;
      if (aExeType.Contains(exHide)) {
        if (!shape->Polygon().empty()) {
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
      shape->Param.SetTransform(t);
      shape->ReMake();
    }
  }
  if (FMaker) FMaker->Invalidate(false);
}

void TShapeSpriteList::RaiseOnly(TActShape *aShape) {
  TActBlockList &registry = ActBlockRegistry();
  for (int i = 0; i < registry.Count(); ++i)
    if (auto *shape = dynamic_cast<TActShape *>(registry.Items(i).ActObj()))
      if (shape != aShape && shape->Raised()) shape->DoRaise(false);
  if (aShape) aShape->DoRaise(true);
}

TCommonObj *TShapeSpriteList::Search(TRealPoint aPos, TSearch aKind) {
  TCommonObj *hit = TExContnr::Search(aPos, aKind);
  if (!hit) return nullptr;
  if (GetMakeInfo().SysMode == smExec) {
    if (auto *shape = dynamic_cast<TActShape *>(hit); shape && !shape->LinkedObj())
      RaiseOnly(shape);
  }
  return hit;
}

void TShapeSpriteList::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  if (aGrab.empty() || FPolygon.empty()) return;
  const TRealPoint d = SubRealPoint(aGrab[0], FPolygon[0]);
  FPolygon.assign(aGrab.begin(), aGrab.end());
  for (TCommonObj *child : Children())
    child->Move(d, nullptr, true);
  ReMake();
}

bool TShapeSpriteList::RemoveObj(TCommonObj *&aObj) {
  if (!aObj || !OwnedPool() || OwnedPool()->IndexOf(aObj) < 0) return false;
  for (TCommonObj *child : Children())
    if (child != aObj && child->Link()) child->Link()->RemoveLink(aObj);
  ActBlockRegistry().RemoveInfo(aObj);
  OwnedPool()->Remove(aObj);
  aObj = nullptr;
  return true;
}

bool TShapeSpriteList::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(u"固有値")) return TExContnr::Value(aCommand, aArg);
  aArg = {QVariant(ListValue())};
  return true;
}

void TShapeSpriteList::LoadChildren(TStream &aStream) {
  TExContnr::LoadChildren(aStream);
  // Only shapes and shape sprites belong in the list, and a child whose
  // entry could not be read, which keeps its bytes for the next save.
  std::vector<TCommonObj *> strangers;
  for (TCommonObj *child : Children())
    if (!dynamic_cast<TActShape *>(child) && !dynamic_cast<TActSprite *>(child) &&
        !IsDamagedEntry(child))
      strangers.push_back(child);
  for (TCommonObj *child : strangers)
    OwnedPool()->Remove(child);
}

void TShapeSpriteList::LoadFromStream(TStream &aStream) {
  TExContnr::LoadFromStream(aStream);
  ActBlockRegistry().AddAct(this);
}

void TShapeSpriteList::UpdateLink(TCommonObj *aCompo) {
  TExContnr::UpdateLink(aCompo);
  ActBlockRegistry().AddAct(this);
  for (TCommonObj *child : Children())
    if (dynamic_cast<TActShape *>(child)) ActBlockRegistry().AddAct(child);
}

void TShapeSpriteList::LoadOption(TMetaStream &aStream) {
  TExContnr::LoadOption(aStream);
  if (aStream.Remaining() >= 8) aStream.ReadBuffer(FAdsorbBound);
}

void TShapeSpriteList::SaveOption(TMetaStream &aStream) {
  TExContnr::SaveOption(aStream);
  aStream.WriteBuffer(FAdsorbBound);
}

TObjInfo TActShapeSprite::GetObjInfo() {
  TObjInfo info = TActSprite::GetObjInfo();
  info.IndexNo = -1;
  info.Name = QString::fromUtf16(kKindName);
  info.Caption = QStringLiteral("図形スプライト");
  info.Hint = QStringLiteral("図形アニメーション");
  info.FilePath.clear();
  return info;
}

TActShapeSprite::TActShapeSprite() {
  Param.ObjName = QString::fromUtf16(kKindName);
}

bool TShapeSpriteList::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringLiteral("ファイル名")) return TExContnr::Data(aCommand, aArg);
  if (GetMakeInfo().SysMode != smExec && !aArg.value(0).toString().isEmpty())
    AddListSprites(*this, TActShapeSprite::kKindName);
  return false;
}

void RegisterShapeListClasses(TObjClassList &aList) {
  aList.Add<TShapeSpriteList>();
  aList.Add<TActShape>();
  aList.Add<TActShapeSprite>();
}

} // namespace lumora
