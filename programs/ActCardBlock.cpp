#include "programs/ActCardBlock.h"

#include <algorithm>
#include <cmath>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/ObjPool.h"
#include "platform/graphics/Font.h"
#include "programs/ActCards.h"
#include "programs/ActTimer.h"

namespace lumora {

// ---- TActCardBlock ----

TObjInfo TActCardBlock::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("プログラム");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otAtLine, otSurface, otText, otActBlock};
  info.ActType = {atShow, atAction, atDrag, atSize, atLineColor, atFaceColor, atAdsorb, awAction};
  info.Caption = QStringLiteral("カード操作");
  info.Hint = QStringLiteral("カードの表示/移動の指示");
  info.FilePath = QStringLiteral("ACTOPECARD.bmp");
  return info;
}

TActCardBlock::TActCardBlock()
    : TActBlock([] {
        TObjParam param = TActBlock::DefaultParam(QString::fromUtf16(kKindName));
        param.ActType = GetObjInfo().ActType;
        return param;
      }()) {}

void TActCardBlock::InitFace() {
  TFont font;
  font.SetName(QStringLiteral("ＭＳ Ｐゴシック"));
  font.SetSize(14);
  Import(QStringLiteral(" カード操作"), &font);
}

TCommonObj *TActCardBlock::CreateActWork() {
  std::unique_ptr<TCommonObj> work;
  if (TCoreContext::Started())
    work = TCoreContext::Get().Classes().CreateObject(QString::fromUtf16(TActCardWork::kKindName));
  if (!dynamic_cast<TActCardWork *>(work.get())) work = NewObject<TActCardWork>();
  static_cast<TActWork *>(work.get())->FOwnerBlock = this;
  work->ReMake();
  FActWork = std::move(work);
  return FActWork.get();
}

// ---- TActCardWork ----

TObjInfo TActCardWork::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("プログラム");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otAction};
  info.ActType = {awAction};
  info.Caption = QStringLiteral("ACTカード処理");
  info.Hint = QStringLiteral("ACTカード処理");
  info.FilePath = QStringLiteral("ACTCARD.bmp");
  return info;
}

void TActCardWork::CreateMode(TSysMode aMode) {
  TActWork::CreateMode(aMode);
  if (aMode == smExec) FEx = std::make_unique<TActCardWorkExec>(this);
}

// ---- TActCardWorkExec ----

TActCardWorkExec::~TActCardWorkExec() {
  for (TActTimer *timer : FTimers) {
    timer->SetOnTerminate({});
    timer->Stop(true);
  }
}

TCardListBlock *TActCardWorkExec::CardList() const {
  if (auto *list = dynamic_cast<TCardListBlock *>(ActSprite())) return list;
  return FirstCardList();
}

bool TActCardWorkExec::Exec(TCircuit &aCircuit, TCommonObj *) {
  auto *work = dynamic_cast<TActWork *>(Owner());
  if (!work) return false;
  if (aCircuit) aCircuit->push_back(work);
  FRunCount = 0;
  TActCommands &commands = work->ActCommand();
  TCardListBlock *list = CardList();
  const int a = CardIndexOf(commands.Option.Chars(0));
  const int b = CardIndexOf(commands.Option.Chars(1));
  bool done = false;
  if (list && commands.Command.Contains(coRaise)) {
    for (int i : {a, b})
      if (TNumberCard *card = list->getCard(i)) {
        card->DoRaise();
        done = true;
      }
  }
  if (list && commands.Command.Contains(coSwap)) done = ExecSwapCard(list, a, b) || done;
  // Nothing moves: the program goes on at once.
  if (FRunCount == 0) MoveEnded();
  return done;
}

bool TActCardWorkExec::ExecSwapCard(TCardListBlock *aList, int a, int b) {
  TNumberCard *first = aList->getCard(a);
  TNumberCard *second = aList->getCard(b);
  if (!first || !second || first == second) return false;
  const TRealPoint firstHome = first->FOrgPos;
  const TRealPoint secondHome = second->FOrgPos;
  StartMove(first, secondHome);
  StartMove(second, firstHome);
  // The homes and the places in the list change at once, so that the
  // letters follow the new order.
  first->FOrgPos = secondHome;
  second->FOrgPos = firstHome;
  if (TOwnedObjPool *pool = aList->OwnedPool()) {
    const int i = pool->IndexOf(first);
    const int j = pool->IndexOf(second);
    if (i >= 0 && j >= 0) {
      pool->Move(i, j);
      pool->Move(j + (i < j ? -1 : 1), i);
    }
  }
  aList->ReMake();
  return true;
}

void TActCardWorkExec::StartMove(TCommonObj *aCard, TRealPoint aDest) {
  auto *work = dynamic_cast<TActWork *>(Owner());
  const double speed = work ? work->ActCommand().xySpeed : TActCommands::kSpeed;
  const uint32_t interval = 32;
  double ticks = speed > 0 ? std::hypot(aDest.rx, aDest.ry) / speed / interval : 0;
  if (!(ticks > 0) || !std::isfinite(ticks)) ticks = 3;
  const int32_t stop = std::max(Round(ticks), 1);
  const std::vector<TRealPoint> from = aCard->Polygon();
  if (from.empty()) return;
  const TRealPoint shift = SubRealPoint(aDest, from[0]);
  auto place = [aCard, from, shift](double p) {
    const TRealPoint at = AddRealPoint(from[0], {shift.rx * p, shift.ry * p});
    aCard->Move(SubRealPoint(at, aCard->Polygon()[0]), nullptr, true);
    aCard->ReMake();
    if (TCustomMaker *maker = aCard->Maker()) maker->Invalidate(false);
  };
  TActTimer *timer = TActTimer::Create(work, ActSprite(), stop, interval);
  const double rate = 1.0 / ticks;
  std::weak_ptr<int> alive = FAlive;
  timer->SetEvent(
      [place, rate](TAmmTimer *Sender) { place(std::min(Sender->Count() * rate, 1.0)); },
      [this, place, alive](TAmmTimer *Sender, bool &) {
        // The card ends exactly on its new home.
        place(1.0);
        if (alive.lock()) std::erase(FTimers, Sender);
        Sender->Stop(true);
      },
      [this, alive] {
        if (alive.lock()) MoveEnded();
      });
  ++FRunCount;
  FTimers.push_back(timer);
  timer->Start();
}

void TActCardWorkExec::MoveEnded() {
  if (FRunCount > 0) --FRunCount;
  if (FRunCount > 0) return;
  auto *work = dynamic_cast<TActWork *>(Owner());
  TCustomActBlock *block = work ? work->FOwnerBlock : nullptr;
  if (auto *exe = block ? dynamic_cast<TActBlockExe *>(block->Ex()) : nullptr) exe->ActTerminate();
}

void RegisterCardBlockClasses(TObjClassList &aList) {
  aList.Add<TActCardWork>();
  aList.Add<TActCardBlock>();
}

} // namespace lumora
