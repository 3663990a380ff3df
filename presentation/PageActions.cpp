/*
 * Carries out the page jumps and the events that start other objects. In CreateMode each action
 * object makes its maker and its link, and in smExec also the executor that does the work. A jump
 * works out a page number, hands it to the page control and drops the circuit of the run. The page
 * event queues its partners with the page control and lets it run them, while the timer keeps the
 * ids of a run and replays it to each partner when the delay is over.
 */
#include "presentation/PageActions.h"

#include <algorithm>
#include <utility>

#include "core/book/MetaBook.h"
#include "core/model/ClassRegistry.h"
#include "core/model/KindNames.h"
#include "core/model/MakeInfo.h"
#include "core/model/NullObj.h"
#include "core/model/ObjPool.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Exception.h"
#include "platform/system/WindowTimer.h"
#include "presentation/ExecBook.h"
#include "presentation/PageControl.h"

namespace lumora {

namespace {

// The labels of the jumps are blue ($00BBGGRR).
constexpr TColor kJumpLabel = 0xFF0000;

TObjInfo ActionInfo(int32_t aIndex, const QString &aName, TFormType aForm, TActType aAct,
                    const QString &aCaption, const QString &aHint, const QString &aIcon) {
  TObjInfo info;
  info.IndexNo = aIndex;
  info.ClassName = QStringLiteral("アクション");
  info.Name = aName;
  info.FormType = aForm;
  info.ActType = aAct;
  info.Caption = aCaption;
  info.Hint = aHint;
  info.FilePath = aIcon;
  return info;
}

TObjParam ActionParam(const QString &aName, uint8_t aLayer, TActType aAct, const QString &aText) {
  TObjParam param;
  param.ObjName = aName;
  param.Layer = aLayer;
  param.Priority = 30;
  param.Width = 1;
  param.Grabs = 1;
  param.LineColor = clBlack;
  param.FaceColor = clNone;
  param.ActType = aAct;
  param.Text = aText;
  return param;
}

// The icon of an action with the ports asked for.
void DrawIcon(TCustomActionObj &aObj, TCanvas &aCanvas, bool aBottom, bool aTop) {
  aCanvas.Pen().SetColor(aObj.Param.LineColor);
  // The ports are drawn before the rectangle, so the icon's frame lies over them.
  const TRect r = aObj.IconRect(aObj.BCenter());
  aObj.DrawPorts(aCanvas, r, aBottom, aTop);
  aCanvas.Rectangle(r);
}

// aText at (x, y) on a clear brush, in aColor when given.
void Label(TCanvas &aCanvas, int x, int y, const QString &aText, const TColor *aColor = nullptr) {
  // Brush style and font colour are put back at the end, so one label does not change what is
  // drawn next on the same canvas.
  const TBrushStyle style = aCanvas.Brush().Style();
  const TColor color = aCanvas.Font().Color();
  aCanvas.Brush().SetStyle(bsClear);
  if (aColor) aCanvas.Font().SetColor(*aColor);
  aCanvas.TextOut(x, y, aText);
  aCanvas.Font().SetColor(color);
  aCanvas.Brush().SetStyle(style);
}

// The label of the jumps: at the centre moved by (-14, -5), in blue.
void DrawJump(TCustomActionObj &aObj, TCanvas &aCanvas, const QString &aText) {
  DrawIcon(aObj, aCanvas, false, true);
  const TRealPoint c = aObj.BCenter();
  Label(aCanvas, RoundReal(c.rx - 14), RoundReal(c.ry - 5), aText, &kJumpLabel);
}

// The label of the events: centred across the centre, 5 above it.
void DrawEvent(TCustomActionObj &aObj, TCanvas &aCanvas, const QString &aText, bool aTop) {
  DrawIcon(aObj, aCanvas, true, aTop);
  const TRealPoint c = aObj.BCenter();
  // The width is measured in the canvas's current font: with the centre at 100 and a text 30 wide,
  // the label starts at 85.
  Label(aCanvas, RoundReal(c.rx) - aCanvas.TextWidth(aText) / 2, RoundReal(c.ry - 5), aText);
}

// Whether an event may link aObj: it exists, is not of the event's own
// class, cannot be shown and is none of aRefused.
bool EventCanLink(TCommonObj *aSelf, TCommonObj *aObj,
                  std::initializer_list<QStringView> aRefused) {
  if (!aObj || !aSelf || aObj->InheritsFrom(aSelf->ClassType()) || aObj->ICan(atShow)) return false;
  // The refused kinds are matched against the stored ObjName, not against the class.
  const QString &kind = aObj->Param.ObjName;
  return std::none_of(aRefused.begin(), aRefused.end(),
                      [&kind](QStringView aKind) { return kind == aKind; });
}

// The pages of aBook, the common page counted; pages still in the file are
// read first.
int PageCount(TMetaBook *aBook) {
  TMetaBook *book = aBook;
  if (!book) return 0;
  book->FinishPages();
  return book->Count();
}

} // namespace

// ---- TPageEx ----

void TPageEx::GoPage(TCoreContext &aContext, int aValue, bool aRelative) {
  TPageControl &control = PageControl(aContext);
  // A step of 0 clears the page instead of going to it again. This needs no book, so it comes
  // before the book is looked up.
  if (aRelative && aValue == 0) {
    control.Execute(TPageAction::ClearPage);
    return;
  }
  TMetaBook *book = CurrentBook(aContext);
  if (!book) return;
  // 64 bits keep a large step added to the current page from overflowing before the clamp.
  int64_t target = aValue;
  if (aRelative) target += book->Page();
  const int count = PageCount(book);
  // A target outside the book stops at its ends: with a count of 10 and page 3 shown, a step of 20
  // gives 23 and goes to 10, a step of -5 gives -2 and goes to 1. A count of 0 still leaves a
  // valid range for the clamp.
  target = std::clamp<int64_t>(target, 1, std::max(count, 1));
  // The page must be set before Execute, which is given only the kind of action.
  control.Page = int(target);
  control.Execute(TPageAction::GotoPage);
}

bool TPageEx::Exec(TCircuit &aCircuit, TCommonObj *) {
  if (auto *act = dynamic_cast<TActionObj *>(FSelf))
    GoPage(FInfo->Context(), act->ActParam.Value, act->ActParam.Text.isEmpty());
  // The caller's circuit is dropped whether or not a jump was made, and the caller gets a null
  // pointer back.
  aCircuit.reset();
  return true;
}

// ---- TRandomPageEx ----

bool TRandomPageEx::Exec(TCircuit &aCircuit, TCommonObj *) {
  // Dropped first, so that each early return and the exception below leave it null as well.
  aCircuit.reset();
  auto *act = dynamic_cast<TActionObj *>(FSelf);
  TCoreContext &context = FInfo->Context();
  TMetaBook *book = CurrentBook(context);
  if (!act || !book) return true;
  TActParam &p = act->ActParam;
  // Word 0 is the first page of the range and 0 means not set. The default is written back, so
  // later runs find 1.
  int low = p.Word(0);
  if (low == 0) {
    low = 1;
    p.SetWord(0, 1);
  }
  int high = p.Word(1);
  // The last page comes from word 1, else from the text, else from the size of the book. The
  // result is kept in word 1, so after the first run neither the text nor a changed page count is
  // looked at again, unless the result was 0.
  if (high == 0) {
    if (!p.Text.isEmpty()) {
      bool number = false;
      const int stored = p.Text.trimmed().toInt(&number);
      if (!number)
        throw Exception(act->Name + QStringLiteral("：終了頁「") + p.Text +
                        QStringLiteral("」は整数ではありません。"));
      // The highest page is kept in 16 bits; none below 1 is kept.
      high = std::clamp(stored, 0, 0xFFFF);
    } else {
      high = std::min(PageCount(book), 0xFFFF);
    }
    p.SetWord(1, uint16_t(high));
  }
  // One draw among the pages of the range other than the one shown, as
  // many redraws would come to; a range without such a page has no draw.
  const int current = book->Page();
  // The page shown is left out by drawing from a range one shorter and stepping over it. With
  // pages 2 to 5 and page 3 shown there are 3 choices and the draw gives 2 to 4: 2 stays, 3
  // becomes 4 and 4 becomes 5.
  const bool holdsCurrent = current >= low && current <= high;
  const int choices = high - low + 1 - (holdsCurrent ? 1 : 0);
  // A range that holds just the page shown has 0 choices and must not reach the draw.
  if (high < low || choices < 1) return true;
  int page = PageControl(context).Random(low, low + choices - 1);
  if (holdsCurrent && page >= current) ++page;
  TPageEx::GoPage(context, page, false);
  return true;
}

// ---- TFor_Page ----

TObjInfo TFor_Page::GetObjInfo() {
  return ActionInfo(1320, kinds::PageControl.toString(), {otAction}, {awPage},
                    QStringLiteral("頁送り"), QStringLiteral("指定した頁に送る"),
                    QStringLiteral("func_page.jpg"));
}

TObjParam TFor_Page::DefaultParam() {
  return ActionParam(kinds::PageControl.toString(), 10, {awPage}, QStringLiteral("Page"));
}

TFor_Page::TFor_Page() : TSingleLinkAction(DefaultParam()) {}

// Executor, link and maker are freed here, in this order, while the object is still whole; in a
// base destructor this class's part would already be gone.
TFor_Page::~TFor_Page() {
  FEx.reset();
  FLink.reset();
  FMaker.reset();
}

void TFor_Page::AfterConstruction() {
  TSingleLinkAction::AfterConstruction();
  // Whether this 1 means one page on or page 1 depends on ActParam.Text, as the executor reads it.
  ActParam.Value = 1;
}

void TFor_Page::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TActMake>(this);
  FLink = std::make_unique<TFor_PageLink>(this, nullptr);
  if (aMode == smExec) FEx = std::make_unique<TPageEx>(this);
}

void TFor_Page::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint>) {
  DrawJump(*this, aCanvas, QStringLiteral("ﾍﾟｰｼﾞ"));
}

// ---- TRandom_Page ----

TObjInfo TRandom_Page::GetObjInfo() {
  return ActionInfo(1321, QString::fromUtf16(kKindName), {otAction}, {awRandomPage},
                    QStringLiteral("ランダム頁"), QStringLiteral("ランダムな頁に送る"),
                    QStringLiteral("func_page.jpg"));
}

TObjParam TRandom_Page::DefaultParam() {
  return ActionParam(QString::fromUtf16(kKindName), 10, {awRandomPage}, QStringLiteral("Page"));
}

TRandom_Page::TRandom_Page() : TSingleLinkAction(DefaultParam()) {}

TRandom_Page::~TRandom_Page() {
  FEx.reset();
  FLink.reset();
  FMaker.reset();
}

void TRandom_Page::AfterConstruction() {
  TSingleLinkAction::AfterConstruction();
  ActParam.Value = 1;
}

void TRandom_Page::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TActMake>(this);
  FLink = std::make_unique<TFor_PageLink>(this, nullptr);
  if (aMode == smExec) FEx = std::make_unique<TRandomPageEx>(this);
}

void TRandom_Page::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint>) {
  DrawJump(*this, aCanvas, QStringLiteral("R_頁"));
}

// ---- TOnPage ----

TObjInfo TOnPage::GetObjInfo() {
  return ActionInfo(1580, QString::fromUtf16(kKindName), {otEvent}, {}, QStringLiteral("ON-頁"),
                    QStringLiteral("頁開イベント"), QStringLiteral("OnPage.bmp"));
}

TObjParam TOnPage::DefaultParam() {
  return ActionParam(QString::fromUtf16(kKindName), 11, {}, QString());
}

TOnPage::TOnPage() : TMultiLinkAction(DefaultParam()) {}

TOnPage::~TOnPage() {
  FEx.reset();
  FLink.reset();
  FMaker.reset();
}

void TOnPage::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TActMake>(this);
  FLink = std::make_unique<TOnPageLink>(this, nullptr);
  if (aMode == smExec) FEx = std::make_unique<TOnPageEx>(this);
}

void TOnPage::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint>) {
  DrawEvent(*this, aCanvas, QStringLiteral("ON頁"), false);
}

void TOnPage::Open(int) {
  // The executor exists only in smExec; in any other mode opening the page starts nothing.
  if (!FEx) return;
  // Opening a page begins a run of its own, so there is no circuit and no action to hand on.
  TCircuit none;
  FEx->Exec(none, nullptr);
}

TCommonObj *TOnPage::LinkObjFrom(TCommonObj *aObj, int, int) {
  return aObj ? nullptr : this;
}

void TOnPage::LoadOption(TMetaStream &aStream) {
  TMultiLinkAction::LoadOption(aStream);
  // A stored layer of 10 is lifted to 11, the layer DefaultParam gives. This must follow the
  // inherited read, which would otherwise overwrite it.
  if (Param.Layer == 10) Param.Layer = 11;
}

bool TOnPageLink::CanLink(TCommonObj *aObj) {
  // Page jumps are refused here but not by the timer's link, which refuses groups instead.
  return EventCanLink(FSelf, aObj, {kinds::PageControl, kinds::CopyPaste});
}

bool TOnPageE::Exec(TCircuit &, TCommonObj *) {
  const TObjList linked = FSelf ? PoolOf(FSelf) : TObjList{};
  // A null FSelf gives an empty list, so this return also guards the dereference below.
  if (linked.empty()) return false;
  TPageControl &control = PageControl(ContextOf(*FSelf));
  // All partners are queued before the single Execute, so the page control starts with the full
  // list.
  for (TCommonObj *obj : linked)
    control.AddOnPage(obj);
  control.Execute(TPageAction::OnPage);
  return true;
}

// ---- TLMTimer ----

TObjInfo TLMTimer::GetObjInfo() {
  return ActionInfo(1530, QString::fromUtf16(kKindName), {otEvent}, {}, QStringLiteral("タイマー"),
                    QStringLiteral("タイマー"), QStringLiteral("TIMER.BMP"));
}

TObjParam TLMTimer::DefaultParam() {
  TObjParam param = ActionParam(QString::fromUtf16(kKindName), 10, {}, QString());
  param.SetObjValue(kDefaultDelay);
  return param;
}

TLMTimer::TLMTimer() : TMultiLinkAction(DefaultParam()) {}

TLMTimer::~TLMTimer() {
  FEx.reset();
  FLink.reset();
  FMaker.reset();
}

void TLMTimer::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TActMake>(this);
  FLink = std::make_unique<TLMTimeLink>(this, nullptr);
  if (aMode == smExec) FEx = std::make_unique<TLMTimerEx>(this);
}

void TLMTimer::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint>) {
  DrawEvent(*this, aCanvas, QStringLiteral("ﾀｲﾏｰ"), true);
}

void TLMTimer::Close() {
  // The cast of a null executor gives null, so closing does nothing outside smExec.
  if (auto *exe = dynamic_cast<TLMTimerEx *>(FEx.get())) exe->Disarm();
}

int32_t TLMTimer::DelaySeconds() const {
  // The delay is stored in milliseconds: 2600 reads as 3 seconds. SetDelaySeconds writes whole
  // seconds back, so a fraction is lost when the value read is set again.
  return Round(Param.ObjValue() / 1000.0);
}

bool TLMTimer::SetDelaySeconds(int32_t aSeconds) {
  // The upper limit keeps the product at 999000, well within 32 bits. A refused value leaves the
  // old delay in place.
  if (aSeconds < 0 || aSeconds > 999) return false;
  Param.SetObjValue(aSeconds * 1000);
  return true;
}

bool TLMTimeLink::CanLink(TCommonObj *aObj) {
  return EventCanLink(FSelf, aObj, {kinds::Group, kinds::CopyPaste});
}

// ---- TLMTimerEx ----

TLMTimerEx::TLMTimerEx(TCommonObj *aSelf)
    : TActEx(aSelf),
      FPageTimer(std::make_unique<TWindowTimer>(PageControl(FInfo->Context()).Clock)) {
  // The handler holds a bare pointer to this executor, which owns the timer.
  FPageTimer->OnTimer = [this] { Fire(); };
}

// Fire holds its own share of this flag and can still read it after the executor is gone.
TLMTimerEx::~TLMTimerEx() {
  *FAlive = false;
}

bool TLMTimerEx::Armed() const {
  return FPageTimer->Enabled();
}

std::vector<int64_t> TLMTimerEx::KeptIds() const {
  std::vector<int64_t> ids;
  for (const TKept &kept : FCircuit)
    ids.push_back(kept.Id);
  return ids;
}

void TLMTimerEx::Disarm() {
  FPageTimer->SetEnabled(false);
  FCircuit.clear();
  FAction = 0;
}

// Keeps the run and starts the delay. There is one slot only: a further run before the timer fires
// replaces the kept ids and the action.
bool TLMTimerEx::Exec(TCircuit &aCircuit, TCommonObj *aAction) {
  if (!FSelf || PoolOf(FSelf).empty()) return false;
  // This check comes before the circuit is dereferenced below.
  if (IsCircuitEnd(aCircuit, aAction)) return false;
  // The timer joins the circuit before the ids are taken, so the replayed run contains it too.
  aCircuit->push_back(FSelf);
  // The objects of the run may be gone when the timer runs out (the start
  // is freed as soon as the click's run is over): only their ids are kept.
  FCircuit.clear();
  for (TCommonObj *obj : *aCircuit) {
    if (!obj) continue;
    TKept kept;
    if (auto *start = dynamic_cast<TNullObj *>(obj)) {
      kept.Start = true;
      // A start object is kept as its point, since its id would find nothing once it is freed.
      kept.At = RealPointToPoint(start->RCenter());
    } else {
      kept.Id = obj->Id();
    }
    FCircuit.push_back(kept);
  }
  FAction = aAction ? aAction->Id() : 0;
  const int32_t delay = FSelf->Param.ObjValue();
  // A delay of 0 or less falls back to the shortest one.
  FPageTimer->SetInterval(uint32_t(delay > 0 ? delay : TLMTimer::kShortestDelay));
  FPageTimer->SetEnabled(true);
  return true;
}

void TLMTimerEx::Fire() {
  // A window timer would go on firing; switched off here, it runs once for each arming.
  FPageTimer->SetEnabled(false);
  // The kept run moves into locals before any partner runs, so a partner that leads back to this
  // timer can arm it again without disturbing the loop. The clear is needed because a moved-from
  // vector has no promised content.
  const std::vector<TKept> kept = std::move(FCircuit);
  FCircuit.clear();
  const int64_t actionId = std::exchange(FAction, 0);
  if (!FSelf) return;
  const std::shared_ptr<bool> alive = FAlive;
  // The linked objects by id: a run may change the page under them.
  std::vector<int64_t> targets;
  for (TCommonObj *obj : PoolOf(FSelf))
    targets.push_back(obj->Id());
  TCoreContext &context = FInfo->Context();
  for (const int64_t id : targets) {
    TCommonObj *target = ShownObject(context, id);
    // A partner that an earlier one took off the page, or one without an executor, is passed over
    // and the rest still run.
    if (!target || !target->Ex()) continue;
    // The start of the run, made again at its click point, for this copy.
    std::vector<std::unique_ptr<TNullObj>> starts;
    // Each partner gets a circuit of its own, because an executor may reset or extend the one it
    // is given, as the jumps and this timer do.
    TCircuit copy = std::make_unique<TObjList>();
    for (const TKept &entry : kept) {
      if (entry.Start) {
        // The circuit holds plain pointers, so starts must keep the objects alive until Exec has
        // returned.
        starts.push_back(NewObject<TNullObj>(entry.At));
        copy->push_back(starts.back().get());
      } else if (TCommonObj *obj = ShownObject(context, entry.Id)) {
        copy->push_back(obj);
      }
    }
    // The action is looked up for each partner again, as an earlier run may have removed it.
    target->Ex()->Exec(copy, ShownObject(context, actionId));
    // The run may have freed this executor (a page reset).
    if (!*alive) return;
  }
  // Reached also when no partner ran, but not when a run freed this executor.
  if (OnEndEx()) OnEndEx()(*this);
}

// ---- Registration ----

void RegisterPageActionClasses(TObjClassList &aList) {
  aList.Add<TFor_Page>();
  aList.Add<TRandom_Page>();
  aList.Add<TOnPage>();
  aList.Add<TLMTimer>();
}

} // namespace lumora
