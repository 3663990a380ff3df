#include "programs/ActCards.h"

#include <algorithm>
#include <cmath>

#include "core/drawable/DummyDrawObj.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "platform/graphics/Canvas.h"
#include "programs/ActBlock.h"
#include "programs/ActCardBlock.h"
#include "programs/ActCommands.h"
#include "programs/ActSprite.h"

namespace lumora {

namespace {

const QString kCardFont = QStringLiteral("ＭＳ ゴシック");

TObjParam CardParam(const char16_t *aKind) {
  TObjParam param;
  param.ObjName = QString::fromUtf16(aKind);
  param.Layer = 10;
  param.Priority = 50;
  param.ActType = {atShow, atDrag, atSize, atAdsorb};
  param.Width = 1;
  param.Grabs = 4;
  param.LineColor = 0x000000;
  param.FaceColor = 0xFAFAFF;
  param.Coating = true;
  return param;
}

TRect ScreenRect(std::span<const TRealPoint> aPolygon) {
  if (aPolygon.size() < 3) return {};
  const TPoint a = RealPointToPoint(aPolygon[0]);
  const TPoint b = RealPointToPoint(aPolygon[2]);
  return {a.X, a.Y, b.X, b.Y};
}

// Pen and brush of a figure from its parameters.
void FigurePenBrush(TCanvas &aCanvas, const TObjParam &aParam) {
  SetPenBrush(aCanvas, aParam);
}

} // namespace

// ---- TNumberCard ----

TObjInfo TNumberCard::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("プログラム");
  info.Name = QString::fromUtf16(kKindName);
  info.Caption = QStringLiteral("カード");
  info.Hint = QStringLiteral("文字カード");
  info.FilePath = QStringLiteral("fig_rectangle.jpg");
  info.FormType = {otLine, otSurface};
  info.ActType = {atShow, atDrag, atSize, atAdsorb};
  return info;
}

TObjParam TNumberCard::DefaultParam() {
  return CardParam(kKindName);
}

TNumberCard::TNumberCard(const TObjParam &aParam) : TCustomRect(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  FPolygon = {{0, 0}, {60, 0}, {60, 77}, {0, 77}};
  FBoundsRect = RealPointsBounds(FPolygon);
  FVisible = true;
}

TNumberCard::~TNumberCard() {
  if (TActBlockList *registry = TCoreContext::Optional<TActBlockList>()) registry->RemoveInfo(this);
}

QString TNumberCard::LetterOf(int aOrder) {
  const QStringView letters(kLetters);
  if (aOrder < 0 || aOrder >= letters.size()) return {};
  return letters.mid(aOrder, 1).toString();
}

void TNumberCard::DoRaise() {
  Param.SetTransform({tfRaise});
  ReMake();
  if (FMaker) FMaker->Invalidate(false);
}

void TNumberCard::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  const TRect r = ScreenRect(aPolygon);
  if (r.Right <= r.Left && r.Bottom <= r.Top) return;
  const int e = std::min(r.Right - r.Left, r.Bottom - r.Top);
  int f = Round(e / 5.0);
  if (f < 10) f = 9;
  const int corner = f < 45 ? f + 9 : 54;
  if (Raised()) {
    aCanvas.Pen().SetColor(0x808080);
    aCanvas.Pen().SetWidth(3);
    aCanvas.Brush().SetStyle(bsClear);
    aCanvas.RoundRect(r.Left + 2, r.Top + 2, r.Right + 2, r.Bottom + 2, corner, corner);
  }
  FigurePenBrush(aCanvas, Param);
  aCanvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, corner, corner);

  const TRect s{r.Left + 5, r.Top + 5, r.Right - 5, r.Bottom - 5};
  const int textHeight = s.Bottom - s.Top;
  aCanvas.Font().SetName(kCardFont);
  aCanvas.Font().SetStyle(fsBold);
  aCanvas.Font().SetColor(Param.LineColor);
  aCanvas.Font().SetHeight(14 - textHeight);
  const QString value = FValue.isEmpty() ? QStringLiteral("0") : FValue;
  aCanvas.Brush().SetStyle(bsClear);
  const int w = aCanvas.TextWidth(value);
  const int h = std::max(textHeight - 14, 1);
  aCanvas.TextOut(s.Left + (s.Right - s.Left - w) / 2, s.Top + (textHeight - h) / 2, value);

  const QString letter = Letter();
  if (letter.isEmpty()) return;
  aCanvas.Font().SetStyle(0);
  aCanvas.Font().SetHeight((14 - textHeight) / 2);
  const int lh = std::max(h / 2, 1);
  const int lw = aCanvas.TextWidth(letter);
  aCanvas.TextOut(s.Left + (s.Right - s.Left - lw) / 2, s.Top - lh * 6 / 5, letter);
}

TRect TNumberCard::GetBoundsRect() const {
  const TRect r = TCustomRect::GetBoundsRect();
  // The letter stands up to two fifths of the card's height above it.
  return {r.Left, r.Top - (r.Bottom - r.Top) * 2 / 5 - 2, r.Right, r.Bottom};
}

void TNumberCard::Open(int aPNo) {
  TCustomRect::Open(aPNo);
  if (GetMakeInfo().SysMode == smExec && !FPolygon.empty()) FOrgPos = FPolygon[0];
}

void TNumberCard::LoadOption(TMetaStream &aStream) {
  TCustomRect::LoadOption(aStream);
  QString value;
  aStream.ReadBuffer(value);
  FValue = value;
  if (aStream.Remaining() <= 0) return;
  aStream.ReadBuffer(FOrder);
  std::vector<TRealPoint> home;
  aStream.ReadBuffer(home);
  if (!home.empty()) FOrgPos = home.front();
}

void TNumberCard::SaveOption(TMetaStream &aStream) {
  TCustomRect::SaveOption(aStream);
  aStream.WriteBuffer(FValue);
  aStream.WriteBuffer(FOrder);
  aStream.WriteBuffer(std::vector<TRealPoint>{FOrgPos});
}

// ---- TCardListBlock ----

TObjInfo TCardListBlock::GetObjInfo() {
  TObjInfo info;
  // Placed from the palette: the palette's placement hands the list its
  // file name ("ファイル名"), as for every kind it places.
  info.IndexNo = 8100;
  info.ClassName = QStringLiteral("プログラム");
  info.Name = QString::fromUtf16(kKindName);
  info.Caption = QStringLiteral("カード");
  info.Hint = QStringLiteral("文字カード");
  info.FilePath = QStringLiteral("ACTCARD.bmp");
  info.FormType = {otLine, otSurface, otActBlock, otActList};
  info.ActType = {atShow, atDrag, atSize, atAdsorb};
  return info;
}

TObjParam TCardListBlock::DefaultParam() {
  TObjParam param = CardParam(kKindName);
  param.SetObjValue(4);
  return param;
}

TCardListBlock::TCardListBlock(const TObjParam &aParam) : TExContnr(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  FPolygon = {{50, 50}, {110, 50}, {110, 127}, {50, 127}};
  FBoundsRect = RealPointsBounds(FPolygon);
  FVisible = true;
}

TCardListBlock::~TCardListBlock() {
  if (TActBlockList *registry = TCoreContext::Optional<TActBlockList>()) registry->RemoveInfo(this);
}

void TCardListBlock::AfterConstruction() {
  TExContnr::AfterConstruction();
  InitGrabInfo();
  LayOut();
}

TNumberCard *TCardListBlock::getCard(int aid) const {
  return NthOfClass<TNumberCard>(Pool(), aid);
}

int TCardListBlock::CardCount() const {
  return std::clamp(Param.ObjValue(), 1, kMaxCards);
}

void TCardListBlock::SetCardCount(int aCount) {
  Param.SetObjValue(std::clamp(aCount, 1, kMaxCards));
}

void TCardListBlock::LayOut() {
  if (FPolygon.size() < 4) return;
  const int count = CardCount();
  int x = RoundReal(FPolygon[0].rx);
  const double top = FPolygon[0].ry;
  int w = 60;
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<TCommonObj> made =
        TCoreContext::Get().Classes().CreateObject(QString::fromUtf16(TNumberCard::kKindName));
    auto *card = dynamic_cast<TNumberCard *>(made.get());
    if (!card || card->Polygon().size() < 3) return;
    w = RoundReal(card->Polygon()[2].rx - card->Polygon()[0].rx);
    const TRealPoint at = card->Polygon()[0];
    card->Move({x - at.rx, top - at.ry}, nullptr, true);
    card->FValue = QString::number(i);
    card->FOrder = i;
    x = RoundReal(double(w / 7) + card->Polygon()[2].rx);
    if (TNumberCard *old = getCard(i)) {
      const std::vector<TRealPoint> &place = card->Polygon();
      const TRealPoint d = SubRealPoint(place[0], old->Polygon()[0]);
      old->Move(d, nullptr, true);
    } else {
      card->Name = card->CreateName(true);
      TCommonObj *added = OwnedPool()->Add(std::move(made));
      ActBlockRegistry().AddAct(added);
    }
  }
  const double right = x - w / 7;
  FPolygon[1].rx = right;
  FPolygon[2].rx = right;
}

void TCardListBlock::UpDate() {
  const int count = CardCount();
  Param.SetObjValue(count);
  for (TCommonObj *extra = getCard(count); extra; extra = getCard(count)) {
    int last = count;
    while (getCard(last + 1))
      ++last;
    TCommonObj *gone = getCard(last);
    RemoveObj(gone);
  }
  LayOut();
  ReMake();
}

void TCardListBlock::ReMake() {
  const int count = CardCount();
  for (int i = 0; i < count; ++i) {
    TNumberCard *card = getCard(i);
    if (!card) break;
    card->FOrder = i;
  }
  TExContnr::ReMake();
}

TCommonObj *TCardListBlock::Search(TRealPoint aPos, TSearch aKind) {
  return TExContnr::Search(aPos, aKind) ? this : nullptr;
}

TCommonObj *TCardListBlock::LinkObjFrom(TCommonObj *, int, int) {
  return Pool() && Pool()->Count() > 0 ? Pool()->Items(0) : nullptr;
}

void TCardListBlock::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  if (aGrab.empty() || FPolygon.empty()) return;
  const TRealPoint d = SubRealPoint(aGrab[0], FPolygon[0]);
  FPolygon.assign(aGrab.begin(), aGrab.end());
  for (TCommonObj *child : Children())
    child->Move(d, nullptr, true);
  ReMake();
}

bool TCardListBlock::RemoveObj(TCommonObj *&aObj) {
  if (!aObj || !OwnedPool() || OwnedPool()->IndexOf(aObj) < 0) return false;
  for (TCommonObj *child : Children())
    if (child != aObj && child->Link()) child->Link()->RemoveLink(aObj);
  ActBlockRegistry().RemoveInfo(aObj);
  if (aObj == FSprite) FSprite = nullptr;
  std::erase(FTargets, aObj);
  OwnedPool()->Remove(aObj);
  aObj = nullptr;
  return true;
}

bool IsDamagedEntry(TCommonObj *aChild) {
  auto *placeholder = dynamic_cast<TDummyDrawObj *>(aChild);
  return placeholder && placeholder->Unreadable();
}

void TCardListBlock::LoadChildren(TStream &aStream) {
  TExContnr::LoadChildren(aStream);
  // Only cards and card sprites belong in the list; anything else read
  // from a damaged book is let go, except a child whose entry could not be
  // read, which keeps its bytes for the next save.
  std::vector<TCommonObj *> strangers;
  for (TCommonObj *child : Children())
    if (!dynamic_cast<TNumberCard *>(child) && !dynamic_cast<TActSprite *>(child) &&
        !IsDamagedEntry(child))
      strangers.push_back(child);
  for (TCommonObj *child : strangers)
    OwnedPool()->Remove(child);
  FSprite = nullptr;
  for (TCommonObj *child : Children())
    if (auto *sprite = dynamic_cast<TCardSprite *>(child)) FSprite = sprite;
}

bool TCardListBlock::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringLiteral("ファイル名")) return TExContnr::Data(aCommand, aArg);
  if (GetMakeInfo().SysMode != smExec && !aArg.value(0).toString().isEmpty())
    AddListSprites(*this, TCardSprite::kKindName);
  return false;
}

TCardSprite *TCardListBlock::CardSprite(int aIndex) const {
  return NthOfClass<TCardSprite>(Pool(), aIndex);
}

void TCardListBlock::Open(int aPNo) {
  TExContnr::Open(aPNo);
  if (GetMakeInfo().SysMode != smExec) return;
  const int32_t value = Param.ObjValue();
  const int32_t value2 = Param.Value2();
  if (TCardSprite *first = CardSprite(0)) {
    first->Param.SetObjValue(value);
    first->Param.SetValue2(value2);
  }
  if (TCardSprite *second = CardSprite(1)) {
    second->Param.SetObjValue(value2);
    second->Param.SetValue2(value);
  }
  if (TActProc *proc = FSprite ? FSprite->Proc() : nullptr)
    if (auto *work = dynamic_cast<TActWork *>(proc->Action()))
      work->ActCommand().Command = {coMove_absxy, coSwap};
}

void TCardListBlock::LoadFromStream(TStream &aStream) {
  TExContnr::LoadFromStream(aStream);
  ActBlockRegistry().AddAct(this);
}

void TCardListBlock::UpdateLink(TCommonObj *aCompo) {
  TExContnr::UpdateLink(aCompo);
  ActBlockRegistry().AddAct(this);
  for (TCommonObj *child : Children())
    if (dynamic_cast<TNumberCard *>(child)) ActBlockRegistry().AddAct(child);
}

// ---- TVerBlock ----

TObjInfo TVerBlock::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("プログラム");
  info.Name = QString::fromUtf16(kKindName);
  info.Caption = QStringLiteral("変数");
  info.Hint = QStringLiteral("値を保持する");
  info.FilePath = QStringLiteral("fig_rectangle.jpg");
  info.FormType = {otLine, otSurface};
  info.ActType = {atShow, atDrag, atSize, atRotate, atAdsorb};
  return info;
}

TObjParam TVerBlock::DefaultParam() {
  TObjParam param = CardParam(kKindName);
  param.ActType = {atShow, atDrag, atSize, atRotate, atAdsorb};
  return param;
}

TVerBlock::TVerBlock(const TObjParam &aParam) : TCustomRect(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  FPolygon = {{0, 0}, {105, 0}, {105, 32}, {0, 32}};
  FBoundsRect = RealPointsBounds(FPolygon);
  FVisible = true;
}

void TVerBlock::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  const TRect r = ScreenRect(aPolygon);
  int corner = Round(std::min(r.Right - r.Left, r.Bottom - r.Top) / 4.5);
  if (corner < 10) corner = 9;
  if (corner > 44) corner = 45;
  FigurePenBrush(aCanvas, Param);
  aCanvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, corner, corner);
}

// ---- The card condition ----

int CardIndexOf(char16_t aLetter) {
  if (aLetter >= u'A' && aLetter <= u'J') return aLetter - u'A';
  return -1;
}

TCardListBlock *FirstCardList() {
  TActBlockList &registry = ActBlockRegistry();
  for (int i = 0; i < registry.Count(); ++i) {
    const TActInfo &info = registry.Items(i);
    if (info.ActClass() != acCardList) continue;
    if (auto *list = dynamic_cast<TCardListBlock *>(info.ActObj())) return list;
  }
  return nullptr;
}

namespace {

// The whole number a card shows; -1 for no card or a value that is not one.
int CardNumber(TCardListBlock *aList, char16_t aLetter) {
  TNumberCard *card = aList->getCard(CardIndexOf(aLetter));
  if (!card) return -1;
  bool ok = false;
  const int value = card->FValue.trimmed().toInt(&ok);
  return ok ? value : -1;
}

} // namespace

bool JudgeCards(const TActCommands &aCommands) {
  TCardListBlock *list = FirstCardList();
  if (!list) return false;
  const int left = CardNumber(list, aCommands.Option.Chars(0));
  const int right = CardNumber(list, aCommands.Option.Chars(2));
  if (left < 0 || right < 0) return false;
  switch (aCommands.Option.Chars(1)) {
  case u'<':
    return left < right;
  case u'=':
    return left == right;
  case u'>':
    return left > right;
  default:
    return false;
  }
}

// ---- Card and shape sprites of the lists ----

TObjInfo TCardSprite::GetObjInfo() {
  TObjInfo info = TActSprite::GetObjInfo();
  info.IndexNo = -1;
  info.Name = QString::fromUtf16(kKindName);
  info.Caption = QStringLiteral("カードスプライト");
  info.Hint = QStringLiteral("カード移動アニメーション");
  info.FilePath.clear();
  return info;
}

TCardSprite::TCardSprite() {
  Param.ObjName = QString::fromUtf16(kKindName);
}

void TCardSprite::CreateMode(TSysMode aMode) {
  TActSprite::CreateMode(aMode);
  if (aMode == smExec) FEx = std::make_unique<TCardSpriteEx>(this);
}

TCardListBlock *TCardSprite::CardList() {
  return dynamic_cast<TCardListBlock *>(GetLinkedObj());
}

// ---- TCardProc ----

namespace {

// A card move's tick, in ms.
constexpr uint32_t kCardInterval = 32;
// The time a sprite run without motion takes, in ms.
constexpr double kNoMoveTime = 100;

} // namespace

TCardProc::~TCardProc() {
  if (FTimer && FExecAlive.lock()) FExec->ForgetMove(FTimer);
}

TActCardWorkExec *TCardProc::CardExec() const {
  auto *work = dynamic_cast<TActWork *>(FAction);
  return work ? dynamic_cast<TActCardWorkExec *>(work->WorkExec()) : nullptr;
}

void TCardProc::Bookkeep(bool aSetMove) {
  FTargetObj = nullptr;
  FOrgPos.clear();
  auto *sprite = static_cast<TCardSprite *>(FSelf);
  TCardListBlock *block = sprite->CardList();
  TActCommands *commands = Commands();
  if (!block || !block->CardSprite(0) || !block->CardSprite(1) || !commands) return;
  const int a = CardIndexOf(commands->Option.Chars(0));
  const int b = CardIndexOf(commands->Option.Chars(1));
  const bool first = block->CardSprite(0) == sprite;
  if (!first && block->CardSprite(1) != sprite) return;
  const int mine = first ? a : b;
  const int partner = first ? b : a;
  sprite->Param.SetObjValue(mine);
  sprite->Param.SetValue2(partner);
  TNumberCard *card = block->getCard(mine);
  TNumberCard *other = block->getCard(partner);
  if (!card || !other || card == other) return;
  if (aSetMove) commands->MovePos = other->FOrgPos;
  FTargetObj = card;
  FOrgPos = card->Polygon();
  const double zoom = SystemZoom();
  const TRect space = sprite->WorkSpace();
  FSpace = {space.Left * zoom, space.Top * zoom, space.Right * zoom, space.Bottom * zoom};
}

void TCardProc::Prepare(TCommonObj *aAction) {
  if (aAction) FAction = aAction;
  Bookkeep(true);
}

void TCardProc::DropTimer() {
  if (FTimer && FExecAlive.lock()) FExec->ForgetMove(FTimer);
  KillTimer();
}

void TCardProc::StartCounted(TActCardWorkExec &aExec, int32_t aStop, bool aMove) {
  DropTimer();
  FExec = &aExec;
  FExecAlive = aExec.Alive();
  FTimer = TActTimer::Create(FAction, aExec.ActSprite(), aStop, kCardInterval);
  TActCardWorkExec *exec = &aExec;
  std::weak_ptr<int> alive = FExecAlive;
  TActTimer::TTerminateEvent terminate = [exec, alive] {
    if (alive.lock()) exec->ActCardTerminate();
  };
  if (aMove)
    FTimer->SetEvent([this](TAmmTimer *aSender) { TimerProc(aSender); },
                     [this](TAmmTimer *aSender, bool &aContinue) { CountProc(aSender, aContinue); },
                     terminate);
  else
    FTimer->SetEvent(
        {},
        [this](TAmmTimer *, bool &aContinue) {
          if (!aContinue) DropTimer();
        },
        terminate);
  aExec.AddMove(FTimer);
  FTimer->Start();
}

bool TCardProc::StartMove() {
  FHalt = false;
  FMoving = false;
  TActCommands *commands = Commands();
  TActCardWorkExec *exec = CardExec();
  auto *sprite = static_cast<TCardSprite *>(FSelf);
  TCardListBlock *block = sprite->CardList();
  if (!commands || !exec || !block || !FTargetObj || FOrgPos.empty()) return false;
  static_cast<TActWork *>(FAction)->ActParam.Angle = 0;
  FMovePos = commands->MovePos;
  // The time is taken from the destination's distance from the page's
  // origin, as the card moves always have been timed.
  const double speed = commands->xySpeed;
  double ticks = speed > 0 ? std::hypot(FMovePos.rx, FMovePos.ry) / speed / kCardInterval : 0;
  if (!(ticks > 0) || !std::isfinite(ticks)) ticks = 3;
  FAnimRate = 1 / ticks;
  block->FTargets.push_back(FTargetObj);
  if (block->FTargets.size() > 1) {
    if (commands->Command.Contains(coSwap)) {
      auto *first = dynamic_cast<TNumberCard *>(block->FTargets[0]);
      auto *second = dynamic_cast<TNumberCard *>(block->FTargets[1]);
      if (first && second && first != second) {
        std::swap(first->FOrgPos, second->FOrgPos);
        // The places in the list change at once, so that the letters
        // follow the new order.
        TOwnedObjPool *pool = block->OwnedPool();
        const int i = pool ? pool->IndexOf(first) : -1;
        const int j = pool ? pool->IndexOf(second) : -1;
        if (i >= 0 && j >= 0) {
          pool->Move(i, j);
          pool->Move(j + (i < j ? -1 : 1), i);
        }
        block->ReMake();
      }
    }
    block->FTargets.clear();
  }
  StartCounted(*exec, std::max(int32_t(std::lround(ticks)), 1), true);
  return true;
}

void TCardProc::TimerProc(TAmmTimer *) {
  if (FStopSW) {
    FStopSW = false;
    return;
  }
  if (FMoving || FHalt || !FTargetObj || !FTimer || FOrgPos.empty()) return;
  FMoving = true;
  const double p = std::min(FTimer->Count() * FAnimRate, 1.0);
  const TRealPoint d = SubRealPoint(FMovePos, FOrgPos[0]);
  std::vector<TRealPoint> points = FOrgPos;
  for (TRealPoint &point : points)
    point = AddRealPoint(point, {d.rx * p, d.ry * p});
  KeepInWorkSpace(points);
  // The place the card leaves is painted again too, so that no edge of it
  // stays on the cards it passes over.
  if (FTargetObj->Maker()) FTargetObj->Maker()->Invalidate(false);
  TargetTakes(points);
  if (FTargetObj->Maker()) FTargetObj->Maker()->Invalidate(false);
  FMoving = false;
}

void TCardProc::CountProc(TAmmTimer *, bool &aContinue) {
  if (aContinue) return;
  if (FTargetObj && !FOrgPos.empty()) {
    const TRealPoint d = SubRealPoint(FMovePos, FOrgPos[0]);
    std::vector<TRealPoint> points = FOrgPos;
    for (TRealPoint &point : points)
      point = AddRealPoint(point, d);
    if (FTargetObj->Maker()) FTargetObj->Maker()->Invalidate(false);
    TargetTakes(points);
    if (FTargetObj->Maker()) FTargetObj->Maker()->Invalidate(false);
  }
  DropTimer();
}

bool TCardProc::NoExec(TCommonObj *aAction) {
  if (aAction) FAction = aAction;
  FHalt = false;
  FMoving = false;
  TActCardWorkExec *exec = CardExec();
  if (!exec || !Commands()) return false;
  Bookkeep(false);
  FMovePos = Commands()->MovePos;
  const double ticks = kNoMoveTime / kCardInterval;
  StartCounted(*exec, std::max(int32_t(std::lround(ticks)), 1), false);
  return true;
}

// ---- TCardSpriteEx ----

TCardSpriteEx::TCardSpriteEx(TCommonObj *aSelf)
    : TActSpriteEx(aSelf, std::make_unique<TCardProc>(aSelf)) {}

TCardProc *TCardSpriteEx::CardProc() const {
  return static_cast<TCardProc *>(Proc());
}

bool TCardSpriteEx::ActExec(TCommonObj *aAction) {
  try {
    CardProc()->Prepare(aAction);
    return CardProc()->StartMove();
  } catch (const std::exception &) {
    return false;
  }
}

bool TCardSpriteEx::NoExec(TCommonObj *aAction) {
  try {
    return CardProc()->NoExec(aAction);
  } catch (const std::exception &) {
    return false;
  }
}

void AddListSprites(TCustomCompo &aList, const char16_t *aKind) {
  if (TAbObjectPool *pool = aList.Pool())
    for (TCommonObj *child : *pool)
      if (dynamic_cast<TActSprite *>(child)) return;
  if (!TCoreContext::Started() || aList.Polygon().empty()) return;
  const int32_t value = aList.Param.ObjValue();
  const int32_t value2 = aList.Param.Value2();
  for (const bool first : {true, false}) {
    std::unique_ptr<TCommonObj> made =
        TCoreContext::Get().Classes().CreateObject(QString::fromUtf16(aKind));
    if (!dynamic_cast<TActSprite *>(made.get())) return;
    made->Move(AddRealPoint(aList.Polygon()[0], {18, 18}));
    // Linked past the sprite link, which takes no program objects.
    made->SetLinkedObj(&aList);
    made->Name = made->CreateName(false);
    made->Param.SetObjValue(first ? value : value2);
    made->Param.SetValue2(first ? value2 : value);
    aList.AddObj(std::move(made));
  }
}

void RegisterCardClasses(TObjClassList &aList) {
  aList.Add<TCardListBlock>();
  aList.Add<TNumberCard>();
  aList.Add<TCardSprite>();
  aList.Add<TVerBlock>();
}

} // namespace lumora
