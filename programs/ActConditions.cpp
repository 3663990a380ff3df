/*
 * Builds and runs condition blocks, containers whose pool holds a judgement at 0, a then-launcher
 * at 1 and an else-launcher at 2. AfterConstruction makes and stacks the three parts; loading
 * keeps the parts that were read or replaces them all when they do not fit. When a circuit reaches
 * the container, its executor asks the judgement and hands the circuit to the executor of one
 * launcher. Containers and parts are also entered in a block registry, which may be absent.
 */
#include "programs/ActConditions.h"

#include <algorithm>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "programs/ActCards.h"
#include "programs/ActLaunch.h"
#include "programs/ProgramContext.h"

namespace lumora {

namespace {

TObjInfo JudgInfo(const char16_t *aKind) {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("プログラム");
  info.Name = QString::fromUtf16(aKind);
  info.FormType = {otLine, otSurface, otActBlock};
  info.ActType = {atShow, atSize};
  info.Caption = QStringLiteral("条件判定");
  info.Hint = QStringLiteral("IF文の条件判定");
  return info;
}

// ActType repeats the pair in JudgInfo; change both together.
TObjParam JudgParam(const char16_t *aKind) {
  TObjParam param = TActBlock::DefaultParam(QString::fromUtf16(aKind));
  param.ActType = {atShow, atSize};
  return param;
}

TObjInfo IfInfo(const char16_t *aKind, const QString &aCaption, const QString &aHint,
                const QString &aIcon, TActType aActType) {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("プログラム");
  info.Name = QString::fromUtf16(aKind);
  info.FormType = {otLine, otSurface, otActBlock};
  info.ActType = aActType;
  info.Caption = aCaption;
  info.Hint = aHint;
  info.FilePath = aIcon;
  return info;
}

TObjParam IfParam(const char16_t *aKind, TActType aActType) {
  TObjParam param;
  param.ObjName = QString::fromUtf16(aKind);
  param.Layer = 10;
  param.Priority = 50;
  param.ActType = aActType;
  param.Width = 1;
  param.Grabs = 4;
  param.LineColor = 0;
  param.FaceColor = 0xFFFFFF;
  param.Coating = true;
  return param;
}

// Takes points 0 and 2 as the top-left and bottom-right corners, so it suits upright rectangles.
// Fewer than 3 points give an empty rectangle.
TRealRect Extent(TCommonObj *aObj) {
  const std::vector<TRealPoint> &p = aObj->Polygon();
  if (p.size() < 3) return {};
  return {p[0].rx, p[0].ry, p[2].rx, p[2].ry};
}

// Move wants an offset, so the target is turned into its distance from the object's first polygon
// point. An object without points stays where it is.
void PlaceAt(TCommonObj *aObj, TRealPoint aAt) {
  if (aObj->Polygon().empty()) return;
  aObj->Move(SubRealPoint(aAt, aObj->Polygon()[0]), nullptr, true);
}

// The container's executor: the judgement picks the launcher that runs.
class TActIfExe : public TDrawExe {
public:
  using TDrawExe::TDrawExe;
  // Answers false, and runs nothing, when the judgement, the chosen launcher or that launcher's
  // executor is absent; otherwise the launcher's own result is passed on.
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override {
    auto *container = dynamic_cast<TActCustom_IF *>(Owner());
    if (!container || !container->Judgement()) return false;
    TCommonObj *launcher =
        container->Judgement()->Judge() ? container->ThenLaunch() : container->ElseLaunch();
    if (!launcher || !launcher->Ex()) return false;
    return launcher->Ex()->Exec(aCircuit, aAction);
  }
};

} // namespace

// ---- TACTJudgWork ----

TObjInfo TACTJudgWork::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("プログラム");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otAction, otActBlock};
  info.ActType = {awAction};
  info.Caption = QStringLiteral("ACT判定ワーク");
  info.Hint = QStringLiteral("ACT判定処理");
  info.FilePath = QStringLiteral("func_action.jpg");
  return info;
}

void TACTJudgWork::LoadOption(TMetaStream &aStream) {
  TActWork::LoadOption(aStream);
  // Options that end before the strings leave the three members as they were. The reading order
  // must match SaveOption.
  if (aStream.Remaining() < 3) return;
  aStream.ReadBuffer(FLeftItem);
  aStream.ReadBuffer(FOp);
  aStream.ReadBuffer(FRightItem);
}

void TACTJudgWork::SaveOption(TMetaStream &aStream) {
  TActWork::SaveOption(aStream);
  aStream.WriteBuffer(FLeftItem);
  aStream.WriteBuffer(FOp);
  aStream.WriteBuffer(FRightItem);
}

// ---- The judgements ----

TObjInfo TACTJudg::GetObjInfo() {
  return JudgInfo(kKindName);
}
TACTJudg::TACTJudg() : TACTJudg(JudgParam(kKindName)) {}
TACTJudg::TACTJudg(const TObjParam &aParam) : TActBlock(aParam) {}

void TACTJudg::InitFace() {
  TFont font;
  font.SetName(QStringLiteral("ＭＳ Ｐゴシック"));
  font.SetSize(14);
  Import(QStringLiteral("  もし"), &font);
}

TCommonObj *TACTJudg::CreateActWork() {
  std::unique_ptr<TCommonObj> work = MakeKind(*this, TACTJudgWork::kKindName);
  // The cast also fails on null, so a missing work and one of another class are both replaced. The
  // static_cast below relies on this.
  if (!dynamic_cast<TACTJudgWork *>(work.get())) work = NewObject<TACTJudgWork>();
  static_cast<TActWork *>(work.get())->FOwnerBlock = this;
  work->ReMake();
  // The block owns the work; the pointer returned is valid until another call replaces it.
  FActWork = std::move(work);
  return FActWork.get();
}

// Without a command record the answer is false, which makes the container run its else-launcher.
bool TACTJudg::Judge() const {
  TActCommands *commands = Commands();
  return commands && JudgeCards(BlockRegistryOf(*this), *commands);
}

TObjInfo TActCardJudg::GetObjInfo() {
  return JudgInfo(kKindName);
}
TActCardJudg::TActCardJudg() : TACTJudg(JudgParam(kKindName)) {}

TObjInfo TACTShapeJudg::GetObjInfo() {
  return JudgInfo(kKindName);
}
TACTShapeJudg::TACTShapeJudg() : TACTJudg(JudgParam(kKindName)) {}

// ---- TActCustom_IF ----

TActCustom_IF::TActCustom_IF(const TObjParam &aParam) : TExContnr(aParam) {
  // Four corners clockwise from the top left, then the centres of the upper and lower port at x =
  // 21. ArrangeChildren and DrawObj rely on this order.
  FPolygon = {{0, 0}, {105, 0}, {105, 100}, {0, 100}, {21, 0}, {21, 100}};
  FBoundsRect = RealPointsBounds(FPolygon);
  FVisible = true;
}

TActCustom_IF::~TActCustom_IF() {
  if (TActBlockList *registry = LiveBlockRegistry(FMadeIn)) registry->RemoveInfo(this);
}

// The children are made here and not in the constructor because JudgementKind is pure virtual and
// needs the finished object.
void TActCustom_IF::AfterConstruction() {
  TExContnr::AfterConstruction();
  InitGrabInfo();
  MakeChildren();
  ArrangeChildren();
}

void TActCustom_IF::CreateMode(TSysMode aMode) {
  TExContnr::CreateMode(aMode);
  // Set after the base call, so that in smExec this executor is the one that stays.
  if (aMode == smExec) FEx = std::make_unique<TActIfExe>(this);
}

// The three accessors go by pool position, so the order in which MakeChildren adds the parts
// matters. A part that is absent or of another class gives null, and the pool keeps ownership.
TACTJudg *TActCustom_IF::Judgement() const {
  return Pool() && Pool()->Count() > 0 ? dynamic_cast<TACTJudg *>(Pool()->Items(0)) : nullptr;
}

TActStart *TActCustom_IF::ThenLaunch() const {
  return Pool() && Pool()->Count() > 1 ? dynamic_cast<TActStart *>(Pool()->Items(1)) : nullptr;
}

TActStart *TActCustom_IF::ElseLaunch() const {
  return Pool() && Pool()->Count() > 2 ? dynamic_cast<TActStart *>(Pool()->Items(2)) : nullptr;
}

// Can stop early: without a judgement the pool stays empty, and without a launcher it holds fewer
// than three parts. ArrangeChildren then does nothing.
void TActCustom_IF::MakeChildren() {
  TOwnedObjPool *pool = OwnedPool();
  if (!pool) return;
  TActBlockList *registry = FoundBlockRegistryOf(*this);
  // The old children leave the registry first, because Clear destroys them and their pointers
  // could no longer be used.
  if (registry)
    for (TCommonObj *child : Children())
      registry->RemoveInfo(child);
  pool->Clear();
  std::unique_ptr<TCommonObj> judgement = MakeKind(*this, JudgementKind());
  if (!dynamic_cast<TACTJudg *>(judgement.get())) return;
  // The launchers take over this reduced set, so the two exclusions hold for all three parts. It
  // is copied before the judgement is moved into the pool.
  judgement->Param.ActType.Exclude(atDrag);
  judgement->Param.ActType.Exclude(atAdsorb);
  const TActType launcherAct = judgement->Param.ActType;
  judgement->Name = judgement->CreateName(true);
  TCommonObj *judg = pool->Add(std::move(judgement));
  if (registry) registry->AddAct(judg);
  // The order of the texts puts the then-launcher at position 1 and the else-launcher at 2.
  for (const char16_t *text : {u" なら", u" でなければ"}) {
    std::unique_ptr<TCommonObj> made = MakeKind(*this, TActStart::kKindName);
    auto *launcher = dynamic_cast<TActStart *>(made.get());
    if (!launcher) return;
    launcher->Param.ActType = launcherAct;
    // Selectable, as every read of a launcher's record makes it: a new
    // container is saved as it is read back.
    launcher->Param.ActType.Include(atSelectable);
    TFont font;
    font.SetName(QStringLiteral("ＭＳ Ｐゴシック"));
    font.SetSize(14);
    launcher->Import(QString::fromUtf16(text), &font);
    launcher->Name = launcher->CreateName(true);
    TCommonObj *added = pool->Add(std::move(made));
    if (registry) registry->AddAct(added);
  }
}

// Stacks the parts and fits the frame to them. With the frame at (0, 0) to (105, 100), a judgement
// of 90 x 30 and launchers of 80 x 30, the parts start at (1, 1), (10, 32) and (10, 63); the frame
// becomes (0, 0) to (105, 94).
void TActCustom_IF::ArrangeChildren() {
  TACTJudg *judg = Judgement();
  TActStart *then = ThenLaunch();
  TActStart *other = ElseLaunch();
  if (!judg || !then || !other || FPolygon.size() < 4) return;
  // One pixel inside the frame, so that arranging again leaves it where
  // it is.
  PlaceAt(judg, {FPolygon[0].rx + 1, FPolygon[0].ry + 1});
  const TRealRect j = Extent(judg);
  PlaceAt(then, {j.rLeft + 9, j.rBottom + 1});
  const TRealRect t = Extent(then);
  PlaceAt(other, {t.rLeft, t.rBottom + 1});
  const TRealRect e = Extent(other);
  const double left = j.rLeft - 1;
  const double top = j.rTop - 1;
  // The frame's own right edge takes part, so repeated calls neither shrink nor widen it. The
  // bottom has no such term and follows the else-launcher.
  const double right = std::max({j.rRight, FPolygon[2].rx, t.rRight, e.rRight});
  const double bottom = e.rBottom + 1;
  FPolygon[0] = {left, top};
  FPolygon[1] = {right, top};
  FPolygon[2] = {right, bottom};
  FPolygon[3] = {left, bottom};
  if (FPolygon.size() >= 6) {
    FPolygon[4] = {left + 21, top};
    FPolygon[5] = {left + 21, bottom};
  }
  // Only the corners count: the port points stand at left + 21 even if the frame is narrower than
  // that.
  FBoundsRect = RealPointsBounds(std::span(FPolygon).first(4));
}

TRect TActCustom_IF::GetBoundsRect() const {
  // Taking the first 4 of a shorter polygon would be undefined, so the base answers then.
  if (FPolygon.size() < 4) return TExContnr::GetBoundsRect();
  return RealPointsBounds(std::span(FPolygon).first(4));
}

void TActCustom_IF::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (aPolygon.size() < 3) return;
  const TPoint a = RealPointToPoint(aPolygon[0]);
  const TPoint b = RealPointToPoint(aPolygon[2]);
  const TRect r{a.X, a.Y, b.X, b.Y};
  // The corner size follows the shorter side and stays within 14 to 50: a side of 94 gives 21, 45
  // gives 10 and so 14, and 300 gives 67 and so 50.
  int corner = Round(std::min(r.Right - r.Left, r.Bottom - r.Top) / 4.5);
  if (corner < 15) corner = 14;
  if (corner > 49) corner = 50;
  // The lower port first, under the frame.
  aCanvas.Pen().SetColor(Param.LineColor);
  aCanvas.Brush().SetStyle(bsSolid);
  aCanvas.Brush().SetColor(Param.LineColor);
  aCanvas.Ellipse(r.Left + 14, r.Bottom - 1 - 7, r.Left + 28, r.Bottom - 1 + 7);
  SetPenBrush(aCanvas, Param);
  aCanvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, corner, corner);
  // The frame was drawn with its own brush, so the line colour is set again for the upper port,
  // which lies over the frame.
  aCanvas.Brush().SetStyle(bsSolid);
  aCanvas.Brush().SetColor(Param.LineColor);
  aCanvas.Ellipse(r.Left + 14, r.Top - 7, r.Left + 28, r.Top + 7);
}

TCommonObj *TActCustom_IF::Search(TRealPoint aPos, TSearch aKind) {
  const bool authoring = ContextOf(*this).MakeInfo().SysMode == smAuthor;
  const TSysInfo *system = SysInfoOf(*this);
  const bool active = system && system->ActiveObj() == this;
  // Without system info the container counts as not active. A point that misses the container goes
  // on to the base search in either case.
  if ((!authoring || !active) && PtinSelf(aPos, aKind)) return this;
  return TExContnr::Search(aPos, aKind);
}

void TActCustom_IF::Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) {
  TExContnr::Move(aOffset, aVList, aRelative);
  // Arranging can change FPolygon, so ReMake has to follow it.
  ArrangeChildren();
  TExContnr::ReMake();
}

// Whatever height the grabs give, ArrangeChildren puts the bottom edge just below the
// else-launcher; the width cannot fall below what the parts need.
void TActCustom_IF::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  if (!TakeGrabsWithChildren(aGrab)) return;
  ArrangeChildren();
  TExContnr::ReMake();
}

void TActCustom_IF::LoadChildren(TStream &aStream) {
  TExContnr::LoadChildren(aStream);
  // The class alone does not tell the kinds apart, since a TActCardJudg is also a TACTJudg; hence
  // the comparison of names. One mismatch, or a fourth child, replaces all the children, including
  // the ones that were read correctly.
  const bool whole = Pool() && Pool()->Count() == 3 && Judgement() && ThenLaunch() &&
                     ElseLaunch() && Judgement()->Param.ObjName == QStringView(JudgementKind());
  if (!whole) {
    MakeChildren();
    ArrangeChildren();
  }
}

void TActCustom_IF::LoadFromStream(TStream &aStream) {
  TExContnr::LoadFromStream(aStream);
  // Comes after the base has read the record, so that the children entered are the ones that
  // remain.
  if (TActBlockList *registry = FoundBlockRegistryOf(*this)) {
    registry->AddAct(this);
    for (TCommonObj *child : Children())
      registry->AddAct(child);
  }
}

void TActCustom_IF::UpdateLink(TCommonObj *aCompo) {
  for (TCommonObj *child : Children())
    child->UpdateLink(aCompo);
  // LoadFromStream may have entered this container already, so AddAct has to accept the same
  // object twice.
  if (TActBlockList *registry = FoundBlockRegistryOf(*this)) registry->AddAct(this);
}

// The container keeps no sprite itself, and GetActSprite answers null; the sprite only goes on to
// the children that are program parts.
void TActCustom_IF::SetActSprite(TCommonObj *aSprite) {
  for (TCommonObj *child : Children())
    if (auto *prog = dynamic_cast<IFActProg *>(child)) prog->SetActSprite(aSprite);
}

// ---- The registered containers ----

namespace {
// Each set serves both the object info and the constructor's parameters, which keeps the two
// equal. ICan answers from the info, so the card kind also accepts atAction and awAction, while
// TActIfUnit refuses everything.
const TActType kIfPlain{atShow, atDrag, atSize, atAdsorb};
const TActType kIfCard{atShow, atAction, atDrag, atSize, atAdsorb, awAction};
} // namespace

TObjInfo TActIfUnit::GetObjInfo() {
  return IfInfo(kKindName, QStringLiteral("判定"), QStringLiteral("条件判定"),
                QStringLiteral("Hishigata.bmp"), kIfPlain);
}
TActIfUnit::TActIfUnit() : TActCustom_IF(IfParam(kKindName, kIfPlain)) {}

TObjInfo TActIF_Card::GetObjInfo() {
  TObjInfo info = IfInfo(kKindName, QStringLiteral("カード判定"),
                         QStringLiteral("カードの条件判定"), QStringLiteral("ACTIF.bmp"), kIfCard);
  // On the palette beside the card list it judges.
  info.IndexNo = 8300;
  return info;
}
TActIF_Card::TActIF_Card() : TActCustom_IF(IfParam(kKindName, kIfCard)) {}

TObjInfo TActShape_IF::GetObjInfo() {
  return IfInfo(kKindName, QStringLiteral("図形判定"), QStringLiteral("図形の条件判定"),
                QStringLiteral("ACTIF.bmp"), kIfPlain);
}
TActShape_IF::TActShape_IF() : TActCustom_IF(IfParam(kKindName, kIfPlain)) {}

// MakeKind asks for the judgements and their work by kind name, so they are registered beside the
// containers. TActCustom_IF is abstract and stays out.
void RegisterConditionClasses(TObjClassList &aList) {
  aList.Add<TACTJudgWork>();
  aList.Add<TActIfUnit>();
  aList.Add<TACTJudg>();
  aList.Add<TActIF_Card>();
  aList.Add<TActCardJudg>();
  aList.Add<TActShape_IF>();
  aList.Add<TACTShapeJudg>();
}

} // namespace lumora
