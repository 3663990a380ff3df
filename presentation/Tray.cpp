/*
 * Keeps a tray's pool in one shape, the board first and the filters behind it, and reads and
 * writes the ids that rebuild it. The free functions hold the rules for index 0, and the base
 * class and the author tray's link go through them to find or change the board. Loading only
 * collects filter ids in FFilters; UpdateLink turns them into pool entries later, when a composite
 * can look the objects up. The author tray draws a captioned box and leaves linking and naming to
 * the helpers that CreateMode builds.
 */
#include "presentation/Tray.h"

#include <algorithm>

#include "core/drawable/ActionObj.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CustomMaker.h"
#include "core/model/KindNames.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "platform/graphics/Canvas.h"

namespace lumora {

namespace {

// The fill of the author tray's box when its flag bit 5 is set.
constexpr TColor kLooseFill = 0xF0F3F5;
// The tray's caption colour: blue.
constexpr TColor kCaptionColor = 0xFF0000;
constexpr float kVersion = 3.2f;
// Records older than this carry no flags: they take $1F.
constexpr float kFlagsVersion = 2.2f;

// Goes by a property of the class, not of the single object. Null is no filter, so callers may
// pass pool entries unchecked.
bool IsFilter(const TCommonObj *aObj) {
  return aObj && aObj->ClassType().TrayFilter();
}

} // namespace

// ---- The board beside the filters ----

TCommonObj *TrayBoardOf(TCommonObj *aTray) {
  TAbObjPool *pool = aTray ? aTray->ListPool() : nullptr;
  if (!pool || pool->Count() == 0) return nullptr;
  TCommonObj *first = pool->Items(0);
  // A pool that starts with a filter has entries but no board: [F1, F2] gives null, not F1.
  return first == aTray || IsFilter(first) ? nullptr : first;
}

// Swaps index 0 and leaves the order of the other entries alone. With pool [B, F, H] and H as the
// new board, deleting index 0 gives [F, H], removing H gives [F], and inserting gives [H, F].
void SetTrayBoard(TCommonObj *aTray, TCommonObj *aBoard) {
  if (!aTray) return;
  TAbObjPool *pool = aTray->ListPool();
  if (!pool) {
    // The pool is made with the first entry.
    if (aBoard) aTray->AddObj(aBoard);
    return;
  }
  TCommonObj *board = TrayBoardOf(aTray);
  if (board == aBoard) return;
  // Deletes by position, so it has to run while the old board is still at index 0. Without a
  // board, index 0 may be a filter, which must stay.
  if (board) pool->Delete(0);
  if (!aBoard) return;
  // The board may have been listed elsewhere in the pool (as a held
  // object): it is listed once, first.
  pool->Remove(aBoard);
  pool->Insert(0, aBoard);
}

bool TrayListsObj(TCommonObj *aTray, TCommonObj *aObj) {
  TAbObjPool *pool = aTray ? aTray->ListPool() : nullptr;
  return pool && aObj && aObj != aTray && aObj != TrayBoardOf(aTray) && pool->IndexOf(aObj) >= 0;
}

// Does nothing for the board, which TrayListsObj leaves out; the board goes through SetTrayBoard
// with null.
void TrayUnlist(TCommonObj *aTray, TCommonObj *aObj) {
  if (TrayListsObj(aTray, aObj)) aTray->ListPool()->Remove(aObj);
}

// ---- TTrayBase ----

TObjParam TTrayBase::DefaultParam() {
  // The action container's defaults, holding trays rather than actions.
  TObjParam param = TActContnr::DefaultParam();
  param.ObjName = QStringLiteral("トレー");
  param.ActType = {awTray};
  return param;
}

TTrayBase::TTrayBase() : TTrayBase(DefaultParam()) {}

TTrayBase::TTrayBase(const TObjParam &aParam) : TActContnr(aParam) {}

bool TTrayBase::AllowsMode(int aMode) const {
  // The range test comes before the shift, which is undefined for a negative count. With flags
  // 0x1F, mode 4 passes (0x10 is set) and mode 5 does not (0x20 is clear).
  return aMode >= 0 && aMode <= 7 && (TrayFlags() & (1u << aMode)) != 0;
}

TCommonObj *TTrayBase::Board() {
  return TrayBoardOf(this);
}

TObjList TTrayBase::FilterObjs() {
  TObjList filters;
  for (TCommonObj *obj : Children())
    if (IsFilter(obj)) filters.push_back(obj);
  return filters;
}

void TTrayBase::SaveOption(TMetaStream &aStream) {
  TActContnr::SaveOption(aStream);
  // Taken from the live pool rather than FFilters, so filters linked or unlinked since loading are
  // stored as they are now. Two filters take 4 + 2 * 8 = 20 bytes.
  const TObjList filters = FilterObjs();
  aStream.WriteBuffer(int32_t(filters.size()));
  for (TCommonObj *filter : filters)
    aStream.WriteBuffer(int64_t(filter->Id()));
}

void TTrayBase::LoadOption(TMetaStream &aStream) {
  TActContnr::LoadOption(aStream);
  // Runs after the base class has read its options, so the default wins over whatever low byte
  // that left. The higher bits of ActParam.Value stay.
  if (FVersion < kFlagsVersion) SetTrayFlags(kAllModes);
  // A record that ends after the count 0 (or before it) keeps the
  // filters as they are.
  if (!Readable(aStream, 5)) return;
  int32_t n = 0;
  aStream.ReadBuffer(n);
  // The count comes from the file: it must fit in what is left before the
  // list is sized.
  CheckReadable(aStream, n, 8);
  std::vector<int64_t> ids(size_t(n), 0);
  for (int64_t &id : ids)
    aStream.ReadBuffer(id);
  // Replaced only when all ids were read, so an exception halfway leaves the earlier list intact.
  FFilters = std::move(ids);
}

void TTrayBase::LoadFromStream(TStream &aStream) {
  try {
    // Names TCommonObj to pass over the container's own loading.
    TCommonObj::LoadFromStream(aStream);
  } catch (const std::exception &e) {
    // The stream already stands at the end of the record: the book keeps
    // it as it was read.
    throw EUnreadRecord(QString::fromUtf8(e.what()));
  }
}

void TTrayBase::SaveToStream(TStream &aStream) {
  TCommonObj::SaveToStream(aStream);
}

void TTrayBase::UpdateLink(TCommonObj *aCompo) {
  TActContnr::UpdateLink(aCompo);
  if (TCommonObj *board = Board())
    if (FMaker) FMaker->MoveBack(board);
  auto *compo = dynamic_cast<TCustomCompo *>(aCompo);
  if (!compo) return;
  // FFilters is not emptied here, so a second call relies on the IndexOf test to add nothing
  // twice. Ids {12, 0, 12} list object 12 once and skip the 0.
  for (const int64_t id : FFilters) {
    if (id <= 0) continue;
    TCommonObj *filter = compo->GetObjs(id);
    if (!filter || filter == this) continue;
    // Fetched anew in each round, because the first AddObj may have made the pool.
    TAbObjPool *pool = ListPool();
    if (pool && pool->IndexOf(filter) >= 0) continue;
    if (pool)
      pool->Add(filter);
    else
      AddObj(filter);
  }
}

// ---- TTray ----

TObjInfo TTray::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 1570;
  info.ClassName = QStringLiteral("アクション");
  info.Name = kinds::TrayBoard.toString();
  info.FormType = {otAuthor};
  info.ActType = {awTray};
  info.Caption = QStringLiteral("トレー");
  info.Hint = QStringLiteral("オブジェクト台");
  info.FilePath = QStringLiteral("TRAY.bmp");
  return info;
}

TTray::TTray() : TTrayBase(DefaultParam()) {
  ActParam.ExeType = {exExec};
  SetTrayFlags(kAllModes);
}

TTray::~TTray() {
  // Both helpers were built with a pointer to this tray, so they go while it is still a whole
  // TTray.
  FLink.reset();
  FMaker.reset();
}

void TTray::CreateMode(TSysMode) {
  FMaker = std::make_unique<TTrayMake>(this);
  FLink = std::make_unique<TTrayLink>(this, nullptr);
}

TCommonObj *TTray::LinkObjFrom(TCommonObj *aObj, int, int) {
  if (!aObj || aObj->ObjInfo().FormType.Contains(otConductor)) return this;
  return nullptr;
}

void TTray::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint>) {
  aCanvas.Pen().SetColor(Param.LineColor);
  aCanvas.Pen().SetWidth(1);
  if (TrayFlags() & kLooseBit) {
    aCanvas.Brush().SetStyle(bsSolid);
    aCanvas.Brush().SetColor(kLooseFill);
  }
  DrawFrame(aCanvas, true, true);
  const TRealPoint c = BCenter();
  const TColor color = aCanvas.Font().Color();
  aCanvas.Font().SetColor(kCaptionColor);
  DrawFrameCaption(aCanvas, GetFrameRect(c), RoundReal(c.ry - 5), QStringLiteral("トレー"));
  aCanvas.Font().SetColor(color);
}

void TTray::Paint(TCanvas &aCanvas) {
  if (FMaker) FMaker->Paint(aCanvas);
}

void TTray::Move(TRealPoint aOffset, TObjList *, bool aRelative) {
  const TRealPoint anchor = Anchor();
  // From anchor (100, 40), an aOffset of (5, -3) gives (105, 37) when relative; otherwise aOffset
  // itself is the new anchor.
  SetAnchor(aRelative ? AddRealPoint(anchor, aOffset) : aOffset);
  if (FMaker) {
    FMaker->SetCenter();
    FMaker->Update();
    FMaker->Invalidate(false);
  }
}

void TTray::ReMake() {
  if (FMaker) FMaker->Update();
}

float TTray::GetVersion() const {
  // A record of 2.2 is raised to 3.2, while one of 4.0 stays 4.0.
  return std::max(kVersion, FVersion);
}

// ---- TTrayMake ----

QString TTrayMake::CreateName(bool aForce) {
  if (!aForce && FSelf->Id() > 0) return FSelf->Name;
  return FInfo->CreateName(*FSelf, QStringLiteral("トレー"));
}

// ---- TTrayLink ----

TCommonObj *TTrayLink::GetLinkedObj() {
  return TrayBoardOf(FSelf);
}

void TTrayLink::SetLinkedObj(TCommonObj *Value) {
  SetTrayBoard(FSelf, Value);
}

bool TTrayLink::IsLinked(TCommonObj *aObj) {
  return TContnrLink::IsLinked(aObj) || TrayListsObj(FSelf, aObj);
}

void TTrayLink::RemoveLink(TCommonObj *aObj) {
  // Asks the base class, since this class's IsLinked is also true for filters and would let the
  // board go when a filter leaves.
  if (TContnrLink::IsLinked(aObj))
    SetTrayBoard(FSelf, nullptr);
  else
    TrayUnlist(FSelf, aObj);
}

bool TTrayLink::CanLink(TCommonObj *aObj) {
  if (!aObj) return false;
  if (IsFilter(aObj)) return true;
  TCommonObj *linked = aObj->GetLinkedObj();
  return TContnrLink::CanLink(aObj) && (!linked || linked == FSelf) &&
         !aObj->ObjInfo().FormType.Contains(otTable);
}

bool TTrayLink::DoLink(TCommonObj *aObj) {
  if (!aObj) return false;
  // Linking a conductor works as a toggle: a second DoLink with the same one takes it out again
  // and returns false.
  if (IsFilter(aObj)) {
    TAbObjPool *pool = FSelf->ListPool();
    if (pool && pool->IndexOf(aObj) >= 0) {
      pool->Remove(aObj);
      return false;
    }
    if (pool)
      pool->Add(aObj);
    else
      FSelf->AddObj(aObj);
    return true;
  }
  TContnrLink::DoLink(aObj);
  // The result of the base call is not used; the link is asked afterwards, so awTray follows the
  // state really reached.
  const bool linked = IsLinked(aObj);
  if (linked) {
    aObj->Param.ActType.Include(awTray);
    // Without this test the two links could keep calling each other; once aObj names the tray as
    // its partner, nothing more is called.
    if (aObj->GetLinkedObj() != FSelf)
      if (TLink *back = aObj->GetLink()) back->DoLink(FSelf);
    if (TCustomMaker *maker = FSelf->Maker()) maker->MoveBack(aObj);
  } else {
    aObj->Param.ActType.Exclude(awTray);
    if (aObj->GetLinkedObj() == FSelf)
      if (TLink *back = aObj->GetLink()) back->RemoveLink(FSelf);
  }
  return linked;
}

void RegisterTrayClasses(TObjClassList &aList) {
  aList.Add<TTray>();
}

} // namespace lumora
