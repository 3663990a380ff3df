/*
 * Keeps the keys of one animation, each a wrapped object with a time, and edits, draws, zooms,
 * saves and reads them for one linked target. A key normally owns its wrapped object; TVirtEntry
 * lends that object to the page as a ghost, and it has to come home before the key is removed.
 * Each key also carries a snapshot with its points at zoom 1, from which ReLoad rebuilds the
 * object at a given zoom. A change to the points therefore needs a new snapshot, or the next zoom
 * brings the old points back.
 */
#include "programs/Animator.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/support/RectOps.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Exception.h"
#include "programs/ProgramContext.h"
#include "shell/undo/AbUndo.h"

namespace lumora {

namespace {

// The program context's note of the animation the author window's mouse
// states act on.
struct TCurrentAnimatorSlot {
  TAnimator *Animator = nullptr;
};

// The preview draws a point every 30 ms of key time.
constexpr int kPreviewStep = 30;

// Zoom factors are multiplied together over time and may miss 1 by a rounding error, so a value
// within kNoZoom of 1 counts as no zoom.
bool NearOne(long double aZoom) {
  return std::fabs(double(aZoom - 1.0L)) <= double(TAnimator::kNoZoom);
}

TPoint Rounded(TRealPoint aPoint) {
  return RealPointToPoint(aPoint);
}

// Zooms a wrapped object's points by aRate (drawable objects only).
void ZoomObj(TCommonObj &aObj, long double aRate) {
  if (NearOne(aRate)) return;
  if (IRepresent *represent = Supports<IRepresent>(&aObj)) {
    represent->ZoomPolygon(aRate);
    if (Supports<IText>(&aObj))
      if (TCustomMaker *maker = aObj.Maker()) {
        maker->Open();
        maker->Refresh();
      }
  }
}

} // namespace

TAnimator *CurrentAnimator(const TCoreContext &aContext) {
  const TCurrentAnimatorSlot *slot = aContext.Find<TCurrentAnimatorSlot>();
  return slot ? slot->Animator : nullptr;
}

// The slot is made on the first call and reused afterwards. Passing null empties it but leaves it
// in the context, so CurrentAnimator answers null in both states.
void SetCurrentAnimator(TCoreContext &aContext, TAnimator *aAnimator) {
  if (TCurrentAnimatorSlot *slot = aContext.Find<TCurrentAnimatorSlot>())
    slot->Animator = aAnimator;
  else
    aContext.Put(std::make_unique<TCurrentAnimatorSlot>(TCurrentAnimatorSlot{aAnimator}));
}

TCustomCompo *AsCompo(TCommonObj *aObj) {
  return dynamic_cast<TCustomCompo *>(aObj);
}

// ---- TCommonPxy ----

TCommonPxy::TCommonPxy(TCommonObj *aSelf) {
  // The id is copied once, here, while GetVersion further down asks the wrapped object each time
  // it is called.
  FSelf = aSelf;
  if (aSelf) {
    FId = aSelf->Id();
    FVersion = aSelf->GetVersion();
  }
}

// From here on the proxy passes calls to the wrapped object. Without one it answers false, null,
// -1, zero or an empty value, so callers need not test for a proxy that wraps nothing.
bool TCommonPxy::GetVisible() const {
  return FSelf && FSelf->GetVisible();
}
void TCommonPxy::SetVisible(bool aVisible) {
  if (FSelf) FSelf->SetVisible(aVisible);
}
TLink *TCommonPxy::GetLink() {
  return FSelf ? FSelf->GetLink() : nullptr;
}
TCommonObj *TCommonPxy::GetLinkedObj() {
  return FSelf ? FSelf->GetLinkedObj() : nullptr;
}
void TCommonPxy::SetLinkedObj(TCommonObj *aObj) {
  if (FSelf) FSelf->SetLinkedObj(aObj);
}
void TCommonPxy::LoadFromMStream(TMetaStream &aStream) {
  if (!FSelf) return;
  // A composite is read through its stream method, another object through its record method.
  // SaveToMStream makes the same choice, and the two must stay paired or the bytes will not match.
  if (TCustomCompo *compo = AsCompo(FSelf))
    compo->LoadFromStream(aStream);
  else
    FSelf->LoadFromMStream(aStream);
}
void TCommonPxy::SaveToMStream(TMetaStream &aStream) {
  if (!FSelf) return;
  if (TCustomCompo *compo = AsCompo(FSelf))
    compo->SaveToStream(aStream);
  else
    FSelf->SaveToMStream(aStream);
}
int TCommonPxy::IndexOf(TCommonObj *aObj) {
  return FSelf ? FSelf->IndexOf(aObj) : -1;
}
TCommonObj *TCommonPxy::LinkObjFrom(TCommonObj *aObj, int aX, int aY) {
  return FSelf ? FSelf->LinkObjFrom(aObj, aX, aY) : nullptr;
}
void TCommonPxy::DrawObj(TCanvas &aCanvas) {
  if (FSelf) FSelf->DrawObj(aCanvas);
}
bool TCommonPxy::Data(const QString &aCommand, const QVariantList &aArg) {
  return FSelf && FSelf->Data(aCommand, aArg);
}
void TCommonPxy::DragDraw(TCanvas &aCanvas, TGrabRect &aSave, const TGrabRect &aRect) {
  if (FSelf) FSelf->DragDraw(aCanvas, aSave, aRect);
}
void TCommonPxy::Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) {
  if (FSelf) FSelf->Move(aOffset, aVList, aRelative);
}
void TCommonPxy::ReMake() {
  if (FSelf) FSelf->ReMake();
}
void TCommonPxy::Paint(TCanvas &aCanvas) {
  if (FSelf) FSelf->Paint(aCanvas);
}
void TCommonPxy::Scaling(double aRate, TRealPoint aOrg) {
  if (FSelf) FSelf->Scaling(aRate, aOrg);
}
TCommonObj *TCommonPxy::Search(TRealPoint aPos, TSearch aKind) {
  return FSelf ? FSelf->Search(aPos, aKind) : nullptr;
}
bool TCommonPxy::TakeBackImage(TPoint aPoint, TCanvas &aCanvas, TCommonObj *aObj, double aZoom) {
  return FSelf && FSelf->TakeBackImage(aPoint, aCanvas, aObj, aZoom);
}
void TCommonPxy::UpdateLink(TCommonObj *aCompo) {
  if (FSelf) FSelf->UpdateLink(aCompo);
}
void TCommonPxy::ZoomDraw(TCanvas &pCanvas, double pZoom, int px, int py) {
  if (FSelf) FSelf->ZoomDraw(pCanvas, pZoom, px, py);
}
const TObjEventClass *TCommonPxy::OwnEvent(TMouseEventHandler *aHandle,
                                           const TObjEventClass *aEvent) {
  return FSelf ? FSelf->OwnEvent(aHandle, aEvent) : nullptr;
}
TRealPoint TCommonPxy::BCenter() const {
  return FSelf ? FSelf->BCenter() : TRealPoint{0, 0};
}
// Whatever action is asked about, the answer is whether the wrapped object can be shown.
bool TCommonPxy::ICan(TActKind) {
  return FSelf && FSelf->ICan(atShow);
}
TRect TCommonPxy::GetBoundsRect() const {
  return FSelf ? FSelf->GetBoundsRect() : TRect{};
}
void TCommonPxy::SetBoundsRect(const TRect &aRect) {
  if (FSelf) FSelf->SetBoundsRect(aRect);
}
TGrabType TCommonPxy::GetGrabForm(int Id) const {
  return FSelf ? FSelf->GetGrabForm(Id) : TGrabType{};
}
void TCommonPxy::SetGrabForm(int Id, TGrabType Value) {
  if (FSelf) FSelf->SetGrabForm(Id, Value);
}
TGraphic *TCommonPxy::GetGraphic() const {
  return FSelf ? FSelf->GetGraphic() : nullptr;
}
int TCommonPxy::GetPoints() const {
  return FSelf ? FSelf->GetPoints() : 0;
}
TCustomMaker *TCommonPxy::GetMaker() const {
  return FSelf ? FSelf->GetMaker() : nullptr;
}
std::unique_ptr<TCommonObj> TCommonPxy::CopySelf(int64_t aId) {
  return FSelf ? FSelf->CopySelf(aId) : nullptr;
}
void TCommonPxy::ReMakeFrontObj(TCommonObj *aObjList, TObjList *) {
  if (FSelf) FSelf->ReMakeFrontObj(aObjList, nullptr);
}
void TCommonPxy::LoadOption_Old(TMetaStream &aStream) {
  if (FSelf) FSelf->LoadOption_Old(aStream);
}
float TCommonPxy::GetVersion() const {
  return FSelf ? FSelf->GetVersion() : TCommonObj::GetVersion();
}

// ---- TVirtObj ----

TVirtObj::TVirtObj(std::unique_ptr<TCommonObj> aSelf, int32_t aTime)
    : TCommonPxy(aSelf.get()), Time(aTime), FOwned(std::move(aSelf)) {}

// Takes ownership back only for the very object this key points to. Any other object is freed when
// the argument goes out of scope, and the key stays as it was.
void TVirtObj::TakeSelf(std::unique_ptr<TCommonObj> aSelf) {
  if (aSelf && aSelf.get() == FSelf) FOwned = std::move(aSelf);
}

void TVirtObj::LoadFromStream(TStream &aStream) {
  if (TCustomCompo *compo = AsCompo(FSelf)) {
    try {
      compo->LoadFromStream(aStream);
    } catch (const EUnreadRecord &) {
      // The children were read past: the time follows.
      if (Readable(aStream, 4)) aStream.Skip(4);
      // The error travels on only after the stream has been moved behind the time, so ReadKey can
      // drop this key and the next entry still starts at the right byte.
      throw;
    }
    // When the stream ends before the time, Time keeps the value the key was made with.
    if (Readable(aStream, 4)) {
      aStream.ReadBuffer(&Time, 4);
      Time = qFromLittleEndian(Time);
    }
    return;
  }
  TCommonObj::LoadFromStream(aStream);
}

void TVirtObj::SaveToStream(TStream &aStream) {
  if (!FSelf) return;
  // The text has to be changed before either branch below writes the record. It is set on the
  // wrapped object itself and stays changed after the save.
  if (FSelf->ClassType().PictureFormatFollowsBook())
    FSelf->Param.Text = TSysInfo::ChangeEmfPngExt(aStream, FSelf->Param.Text);
  if (TCustomCompo *compo = AsCompo(FSelf)) {
    compo->SaveToStream(aStream);
    const int32_t le = qToLittleEndian(Time);
    aStream.WriteBuffer(&le, 4);
    return;
  }
  TCommonObj::SaveToStream(aStream);
}

void TVirtObj::LoadFromMStream(TMetaStream &aStream) {
  if (!FSelf) return;
  if (TCustomCompo *compo = AsCompo(FSelf)) {
    compo->LoadFromStream(aStream);
    if (Readable(aStream, 4)) aStream.ReadBuffer(Time);
    return;
  }
  ReadKeyRecord(aStream);
}

// Reads a plain object's record with the key time at its end. If the wrapped object leaves four
// bytes, they are the time; if it has read them as its own data, the time is fetched again from
// the tail of the record.
void TVirtObj::ReadKeyRecord(TMetaStream &aRecord) {
  const int64_t start = aRecord.Position();
  const int64_t end = aRecord.Size();
  FSelf->LoadFromMStream(aRecord);
  if (Readable(aRecord, 4)) {
    aRecord.ReadBuffer(Time);
    return;
  }
  // The wrapped object took the time for option bytes of its own.
  if (end - start < 8) return;
  // The last four bytes up to the end of the stream are the time, however far the wrapped object
  // has read, so the stream must end with this record. The test above asks for 8 bytes because a
  // record holds at least a 4-byte size field and the 4-byte time.
  const QByteArray bytes = aRecord.Bytes().mid(qsizetype(start), qsizetype(end - start));
  Time = qFromLittleEndian<int32_t>(bytes.constData() + bytes.size() - 4);
  if (!FSelf->ClassType().RecordMayEndShort()) return;
  // A still picture reads an optional byte before the time: the record is
  // read again with that byte put in.
  TMetaStream mended;
  // The mended record is the old one without its time, then one zero byte, then the time. A record
  // of 40 bytes becomes 36 + 1 + 4 = 41.
  mended.WriteBuffer(bytes.constData(), bytes.size() - 4);
  const char zero = 0;
  mended.WriteBuffer(&zero, 1);
  mended.WriteBuffer(Time);
  mended.SetPosition(0);
  // The size field does not count its own four bytes, so the 41 bytes of the example get the size
  // 37. The stream is rewound before this write and once more before the wrapped object reads it.
  mended.WriteBuffer(int32_t(mended.Size() - 4));
  mended.SetPosition(0);
  FSelf->LoadFromMStream(mended);
}

void TVirtObj::SaveToMStream(TMetaStream &aStream) {
  if (!FSelf) return;
  if (TCustomCompo *compo = AsCompo(FSelf)) {
    compo->SaveToStream(aStream);
    aStream.WriteBuffer(Time);
    return;
  }
  // A ghost stands on the page marked not to be saved with it; its key
  // record carries its own flags.
  const bool ghost = FSelf->Param.ActType.Contains(awNoSave) && !FOwned;
  // The flag is taken off only while the record is written and put back right after, because the
  // object is still standing on the page as a ghost.
  if (ghost) FSelf->Param.ActType.Exclude(awNoSave);
  // The wrapped object writes a size that does not cover the time added behind it, so the size
  // field at the start is rewritten. A record starting at 100 whose object part ends at 160 ends
  // at 164 with the time, and gets 164 - 100 - 4 = 60. Afterwards the position returns to the end
  // for the next writer.
  const int64_t start = aStream.Position();
  FSelf->SaveToMStream(aStream);
  if (ghost) FSelf->Param.ActType.Include(awNoSave);
  aStream.WriteBuffer(Time);
  const int64_t end = aStream.Position();
  aStream.SetPosition(start);
  aStream.WriteBuffer(int32_t(end - start - 4));
  aStream.SetPosition(end);
}

void TVirtObj::SaveToMyStream(long double aPageZoom) {
  // A key without a wrapped object is left with an empty snapshot, which ReLoad takes to mean that
  // there is nothing to rebuild.
  FMyStream.Clear();
  if (!FSelf) return;
  if (NearOne(aPageZoom) || !Supports<IRepresent>(FSelf)) {
    // The qualified call matters. The override in TVirtObjEx may call ReLoad, which reads
    // FMyStream, the very stream being filled here.
    TVirtObj::SaveToStream(FMyStream);
    return;
  }
  // The snapshot keeps the points at zoom 1: a copy is unzoomed.
  std::unique_ptr<TCommonObj> copy = FSelf->CopySelf(0);
  if (!copy) {
    TVirtObj::SaveToStream(FMyStream);
    return;
  }
  // At page zoom 2 the copy is zoomed by 0.5, so a point at 300 is stored as 150. The live object
  // on the page is not touched.
  ZoomObj(*copy, 1.0L / aPageZoom);
  // A temporary key takes the copy together with the current time, so the snapshot has the same
  // layout as one written straight from this key.
  std::unique_ptr<TVirtObj> key = NewObject<TVirtObj>(std::move(copy), Time);
  key->SaveToStream(FMyStream);
}

// Rebuilds the wrapped object from the snapshot and zooms it to aZoom, which counts from the
// stored points and not from the present size. Going to 2 and back to 1 thus returns the stored
// points without adding up rounding errors. Without a snapshot nothing changes.
TCommonObj *TVirtObj::ReLoad(long double aZoom) {
  if (!FSelf || FMyStream.Size() == 0) return FSelf;
  // Time, flags and visibility may have changed since the snapshot was taken. The present values
  // are kept over the read, or a zoom would undo them.
  const int32_t time = Time;
  const bool visible = FSelf->GetVisible();
  const TActType acts = FSelf->Param.ActType;
  FMyStream.SetPosition(0);
  try {
    LoadFromStream(FMyStream);
  } catch (const std::exception &) {
    // The snapshot was written by this key: it reads back.
  }
  Time = time;
  FSelf->Param.ActType = acts;
  FSelf->SetVisible(visible);
  FZoom = aZoom;
  if (TCustomMaker *maker = FSelf->Maker()) {
    ZoomObj(*FSelf, aZoom);
    maker->SetCenter();
  }
  if (AsCompo(FSelf)) FSelf->ReMake();
  return FSelf;
}

// ---- TVirtObjCo ----

TVirtObjCo::TVirtObjCo(std::unique_ptr<TCommonObj> aSelf, int32_t aTime)
    : TVirtObj(std::move(aSelf), aTime) {
  // Keys for authoring mark their object with awAnimate; keys for playing leave the flags alone.
  // Reading a record overwrites the flags, so ReadKey sets this one again.
  if (FSelf) FSelf->Param.ActType.Include(awAnimate);
}

// ---- TVirtObjEx ----

TVirtObjEx::TVirtObjEx(std::unique_ptr<TCommonObj> aSelf, int32_t aTime)
    : TVirtObj(std::move(aSelf), aTime) {}

void TVirtObjEx::SaveToStream(TStream &aStream) {
  // The wrapped object may stand at the page zoom (read or played there):
  // the book keeps the key as stored, at zoom 1, and the key stands where
  // it stood.
  const long double zoom = Zoom();
  if (NearOne(zoom)) {
    TVirtObj::SaveToStream(aStream);
    return;
  }
  // Both ReLoad calls rebuild the object from its snapshot, so a change of points that was never
  // put into the snapshot is neither saved nor kept on the page.
  ReLoad(1.0L);
  TVirtObj::SaveToStream(aStream);
  ReLoad(zoom);
}

// ---- TVirtEntry ----

TVirtEntry::TVirtEntry(TAnimator *aAnimator) : FAnimator(aAnimator) {
  TCoreContext *context = aAnimator ? aAnimator->Context() : nullptr;
  FPage = context ? AsCompo(context->MakeInfo().Root()) : nullptr;
  if (!FAnimator || FAnimator->Count() == 0) return;
  // Starts with the key now visible, or with the last key when none is, and tries to put its
  // object on the page.
  TVirtObj *key = FAnimator->ActiveVirt(0);
  if (!key) key = FAnimator->GetVirtObj(FAnimator->Count() - 1);
  if (key) GetEntry(key->OneSelf());
}

// The ghost goes back to its key first. The animation's pointer is cleared only if it still names
// this entry, since another one may have taken its place.
TVirtEntry::~TVirtEntry() {
  DeleteEntry();
  if (FAnimator && FAnimator->VirtObjEntry() == this) FAnimator->SetVirtObjEntry(nullptr);
}

// Lends the wrapped object of a key to the page and answers whether it stands there. One object is
// lent at a time: the previous ghost goes home first, even when a later check then fails. An
// object already in the page's pool gives true with nothing changed.
bool TVirtEntry::GetEntry(TCommonObj *aObj) {
  if (!aObj || !FPage || !FPage->Pool()) return false;
  if (FPage->Pool()->IndexOf(aObj) >= 0) return true;
  DeleteEntry();
  TCommonObj *target = FAnimator->Target();
  const int at = target ? FPage->Pool()->IndexOf(target) : -1;
  if (at < 0) return false;
  TVirtObj *key = FAnimator->GetProxy(aObj);
  if (!key || !key->HoldsSelf()) return false;
  // Ownership passes from the key to the page, while the key goes on pointing to the object.
  // GetProxy can therefore still find the key from the ghost.
  std::unique_ptr<TCommonObj> ghost = key->GiveSelf();
  ghost->Param.ActType.Include(awNoSave);
  // With equal priority the ghost goes directly behind the target, so a target at index 4 puts it
  // at 5. With another priority AddObj is left to choose the place.
  if (ghost->Param.Priority == target->Param.Priority)
    FPage->Insert(at + 1, std::move(ghost));
  else
    FPage->AddObj(std::move(ghost));
  FVartObj = aObj;
  return true;
}

void TVirtEntry::DeleteEntry() {
  if (!FVartObj) return;
  TCommonObj *ghost = FVartObj;
  // The pointer is cleared before the page is touched, so a further call while this one is at work
  // finds nothing to do.
  FVartObj = nullptr;
  if (!FPage || !FPage->Pool() || FPage->Pool()->IndexOf(ghost) < 0) return;
  ghost->SetVisible(false);
  std::unique_ptr<TCommonObj> owned = FPage->Extract(ghost);
  if (!owned) return;
  owned->Param.ActType.Exclude(awNoSave);
  // The key takes its object back. If no key points to the ghost any more, the object is freed at
  // the end of this method.
  if (TVirtObj *key = FAnimator->GetProxy(ghost)) key->TakeSelf(std::move(owned));
}

// Shows a key's object on the page. When GetEntry cannot put it there, the object is left as it
// is.
void TVirtEntry::RemakeVirt(TCommonObj *aObj) {
  if (!aObj || !GetEntry(aObj)) return;
  aObj->SetVisible(true);
  aObj->ReMake();
  aObj->ReMakeFrontObj(nullptr, nullptr);
  if (TCustomMaker *maker = aObj->Maker()) maker->Invalidate(false);
}

void TVirtEntry::HideVirt() {
  if (FAnimator) FAnimator->HideVirtObj();
}

// ---- TAmnDeLink ----

namespace {
TAnimator *AnimatorOf(TCommonObj *aSelf) {
  return dynamic_cast<TAnimator *>(aSelf);
}
} // namespace

// The link has a single place, the animation's target, so only id 0 can answer an object.
TCommonObj *TAmnDeLink::GetLink(int id) {
  return id == 0 ? GetLinkedObj() : nullptr;
}
void TAmnDeLink::SetLink(int, TCommonObj *Value) {
  SetLinkedObj(Value);
}
TCommonObj *TAmnDeLink::GetLinkedObj() {
  TAnimator *animator = AnimatorOf(FSelf);
  return animator ? animator->Target() : nullptr;
}
void TAmnDeLink::SetLinkedObj(TCommonObj *Value) {
  if (TAnimator *animator = AnimatorOf(FSelf)) animator->SetLinkedObj(Value);
}
bool TAmnDeLink::IsLinked(TCommonObj *aObj) {
  return aObj && aObj == GetLinkedObj();
}
// A target already linked is not replaced; it has to be removed first.
void TAmnDeLink::AddLink(TCommonObj *aObj) {
  if (!GetLinkedObj()) SetLinkedObj(aObj);
}
// Unlinking the target costs the animation its keys too, because SetLinkedObj clears them when it
// is given null.
void TAmnDeLink::RemoveLink(TCommonObj *aObj) {
  if (aObj && aObj == GetLinkedObj()) SetLinkedObj(nullptr);
}
int TAmnDeLink::LinkCount() {
  return GetLinkedObj() ? 1 : 0;
}

// Linking works as a switch: the present target is unlinked, and a new object is linked only while
// there is none. True also comes back for null and for a second object that was ignored; false
// means that CanLink refused.
bool TAmnDeLink::DoLink(TCommonObj *aObj) {
  if (!aObj) return true;
  if (!CanLink(aObj)) return false;
  if (IsLinked(aObj))
    RemoveLink(aObj);
  else if (!GetLinkedObj())
    SetLinkedObj(aObj);
  return true;
}

void TAmnDeLink::DrawDragLine(TCanvas &aCanvas, const TRealPoint &aFrom) {
  (void)aFrom;
  // A negative coordinate means there is no drag position to draw to. The line starts at the
  // animation's anchor, not at the point passed in.
  if (FLinkPos.X < 0 || FLinkPos.Y < 0) return;
  TAnimator *animator = AnimatorOf(FSelf);
  const TPoint from = Rounded(animator ? animator->Anchor() : FSelf->BCenter());
  aCanvas.MoveTo(from.X, from.Y);
  aCanvas.LineTo(FLinkPos.X, FLinkPos.Y);
}

TRect TAmnDeLink::DrawLinkLine(TCanvas &aCanvas, const TRect &aClipRect) {
  TRect drawn;
  if (TAnimator *animator = AnimatorOf(FSelf)) drawn = animator->DrawRotation(aCanvas);
  const TRect links = TContnrLink::DrawLinkLine(aCanvas, aClipRect);
  return drawn.IsEmpty() ? links : UnionRect(drawn, links);
}

// ---- TAnimateCoMake ----

// ---- TAnimator ----

TObjInfo TAnimator::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 1450;
  info.ClassName = QStringLiteral("アクション");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otAction, otAuthor};
  info.ActType = {awAnimate};
  info.Caption = QStringLiteral("アニメ");
  info.Hint = QStringLiteral("アニメーションの作成");
  info.FilePath = QStringLiteral("func_anima.jpg");
  return info;
}

TObjParam TAnimator::DefaultParam() {
  TObjParam param = TActContnr::DefaultParam();
  param.ObjName = QString::fromUtf16(kKindName);
  param.ActType = {awAnimate};
  return param;
}

TAnimator::TAnimator() : TAnimator(DefaultParam()) {}

TAnimator::TAnimator(const TObjParam &aParam) : TActContnr(aParam) {}

TAnimator::~TAnimator() {
  // The ghost has to leave the page while the keys still exist to take it back. The entry object
  // itself is only forgotten here, not freed.
  if (FVirtObjEntry) {
    FVirtObjEntry->DeleteEntry();
    FVirtObjEntry = nullptr;
  }
  // The context may be gone already, in which case there is no slot and no undo stack left to
  // clear.
  if (TCoreContext *context = FMadeIn.Get()) {
    if (auto *slot = context->Find<TCurrentAnimatorSlot>(); slot && slot->Animator == this)
      slot->Animator = nullptr;
    // The undo stack must not keep recording into a freed animation.
    if (auto *undo = dynamic_cast<TAbUndo *>(AuthorUndo(*context)); undo && undo->Anim() == this)
      undo->SetAnim(nullptr);
  }
  FLink.reset();
  FMaker.reset();
  ClearKeys();
}

std::unique_ptr<TAbObjectPool> TAnimator::NewPool() const {
  return std::make_unique<TOwnedObjPool>();
}

void TAnimator::CreateMode(TSysMode) {
  FMaker = std::make_unique<TAnimateCoMake>(this);
  FLink = std::make_unique<TAmnDeLink>(this, nullptr);
}

// Appends, because an index equal to the count falls outside the range that InsertNewObj inserts
// into.
TVirtObj *TAnimator::AddKey(std::unique_ptr<TCommonObj> aObj, int32_t aTime) {
  return InsertNewObj(TCustomCompo::Count(), std::move(aObj), aTime);
}

// Wraps aObj in a key of the kind that fits the mode and gives it to the pool. The object is
// hidden at first, and its key has no snapshot yet. Null comes back without an object or a pool,
// and aObj is freed in the latter case.
TVirtObj *TAnimator::InsertNewObj(int aIdx, std::unique_ptr<TCommonObj> aObj, int32_t aTime) {
  if (!aObj || !OwnedPool()) return nullptr;
  aObj->SetVisible(false);
  TCommonObj *obj = aObj.get();
  std::unique_ptr<TVirtObj> key =
      AuthorKeys() ? std::unique_ptr<TVirtObj>(NewObject<TVirtObjCo>(std::move(aObj), aTime))
                   : std::unique_ptr<TVirtObj>(NewObject<TVirtObjEx>(std::move(aObj), aTime));
  if (TCustomMaker *maker = obj->Maker()) {
    // The handler captures this animation, so a wrapped object carrying it must not be drawn after
    // the animation is gone. The destructor clears the keys for that reason among others.
    if (AuthorKeys())
      maker->SetExtDraw([this](TCanvas &aCanvas, TCommonObj *aSelf) { KeyDraw(aCanvas, aSelf); });
    maker->Close();
  }
  TVirtObj *made = key.get();
  const int count = TCustomCompo::Count();
  // With 3 keys, index 1 inserts before the second key, while 3 or -1 appends.
  if (aIdx < 0 || aIdx >= count)
    OwnedPool()->Add(std::move(key));
  else
    OwnedPool()->Insert(aIdx, std::move(key));
  return made;
}

void TAnimator::AddNewObj(std::unique_ptr<TCommonObj> aObj, int32_t aTime) {
  AddKey(std::move(aObj), aTime);
}

// Makes the next key as a copy of the last key's object, or of the target while there are no keys,
// and centres it on aPos. Null comes back without a target or when the copy fails.
TCommonObj *TAnimator::AddVirtObj(TRealPoint aPos) {
  if (!FLinkedObj) return nullptr;
  const int count = TCustomCompo::Count();
  TVirtObj *last = count > 0 ? GetVirtObj(count - 1) : nullptr;
  TCommonObj *source = last ? last->OneSelf() : FLinkedObj;
  if (!source) return nullptr;
  std::unique_ptr<TCommonObj> copy = source->CopySelf(0);
  if (!copy) return nullptr;
  copy->Name = QStringLiteral("仮想") + copy->CreateName(true);
  // The offset is aPos minus the copy's centre: from a centre of (100, 100) to (160, 90) the copy
  // moves by (60, -10).
  copy->Move(SubRealPoint(aPos, copy->BCenter()));
  if (TCustomMaker *maker = copy->Maker()) {
    maker->SetCenter();
    maker->Update();
  }
  copy->SetVisible(true);
  copy->ReMake();
  TCommonObj *obj = copy.get();
  AddKey(std::move(copy), kKeyTime);
  // The copy stands at the page zoom like its source; the snapshot divides that zoom out again.
  if (TVirtObj *key = GetProxy(obj)) key->SaveToMyStream(FPageZoom);
  if (TCoreContext *context = Context())
    if (auto *undo = dynamic_cast<TAbUndo *>(AuthorUndo(*context))) undo->AddAnim(auCreate, obj);
  // AddKey has hidden the object, so it has to be made visible a second time.
  obj->SetVisible(true);
  if (TCustomMaker *maker = FMaker.get()) maker->Update();
  return obj;
}

// An index outside the pool gives null. Callers such as KeyObj rely on this and pass on -1 without
// a test.
TVirtObj *TAnimator::GetVirtObj(int aIdx) const {
  const TAbObjectPool *pool = Pool();
  if (!pool || aIdx < 0 || aIdx >= pool->Count()) return nullptr;
  return dynamic_cast<TVirtObj *>(pool->Items(aIdx));
}

TRealPoint TAnimator::GetPosition(int aIdx) const {
  TVirtObj *key = GetVirtObj(aIdx);
  return key ? key->BCenter() : TRealPoint{0, 0};
}

// Searches by the address of the wrapped object, which also works while that object is lent to the
// page.
TVirtObj *TAnimator::GetProxy(const TCommonObj *aObj) const {
  if (!aObj || !Pool()) return nullptr;
  for (TCommonObj *item : *Pool())
    if (auto *key = dynamic_cast<TVirtObj *>(item); key && key->OneSelf() == aObj) return key;
  return nullptr;
}

bool TAnimator::RemoveKey(TCommonObj *aObj) {
  TVirtObj *key = GetProxy(aObj);
  if (!key) return false;
  // The ghost comes home before the key goes; otherwise the page would keep an object that no key
  // belongs to.
  if (FVirtObjEntry && FVirtObjEntry->VartObj() == aObj) FVirtObjEntry->DeleteEntry();
  // A ghost whose entry is gone is still the page's: it comes back first.
  if (!key->HoldsSelf())
    if (auto *page = AsCompo(ContextOf(*this).MakeInfo().Root()))
      if (std::unique_ptr<TCommonObj> owned = page->Extract(aObj)) key->TakeSelf(std::move(owned));
  // The key leaves the owning pool here together with the object it holds, so callers must not use
  // aObj afterwards.
  OwnedPool()->Remove(key);
  return true;
}

void TAnimator::ClearKeys() {
  if (FVirtObjEntry) FVirtObjEntry->DeleteEntry();
  // Runs from the end because each RemoveKey shortens the pool and would shift the indices still
  // to come. ClearChildren then takes whatever in the pool was not a key.
  for (int i = TCustomCompo::Count() - 1; i >= 0; --i)
    if (TVirtObj *key = GetVirtObj(i)) RemoveKey(key->OneSelf());
  ClearChildren();
}

TCommonObj *TAnimator::AddObj(std::unique_ptr<TCommonObj> aObj) {
  TVirtObj *key = AddKey(std::move(aObj), kKeyTime);
  return key ? key->OneSelf() : nullptr;
}

void TAnimator::SnapKeys() {
  for (int i = 0; i < TCustomCompo::Count(); ++i)
    if (TVirtObj *key = GetVirtObj(i)) key->SaveToMyStream(FPageZoom);
}

// Finds the first visible key and answers the one aid places further, going round at both ends.
// With 3 keys and the first visible, aid -1 gives ((0 - 1) % 3 + 3) % 3 = 2, the last key. Null
// means that no key is visible.
TVirtObj *TAnimator::ActiveVirt(int aid) const {
  const int n = TCustomCompo::Count();
  for (int i = 0; i < n; ++i) {
    TVirtObj *key = GetVirtObj(i);
    if (key && key->GetVisible()) {
      const int at = int(((int64_t(i) + aid) % n + n) % n);
      return GetVirtObj(at);
    }
  }
  return nullptr;
}

// Only visibility changes here: a ghost stays on the page, hidden, until its entry takes it back.
void TAnimator::HideVirtObj() {
  for (int i = 0; i < TCustomCompo::Count(); ++i) {
    TVirtObj *key = GetVirtObj(i);
    if (!key || !key->GetVisible()) continue;
    TCommonObj *obj = key->OneSelf();
    obj->SetVisible(false);
    ContextOf(*this).MakeInfo().ReMakeFrontObj(obj, nullptr, nullptr);
    if (TCustomMaker *maker = obj->Maker()) maker->Invalidate(false);
  }
}

void TAnimator::UpdateVartObj(TVirtObj *aObj1) {
  // The next key must be looked up before the shown one is hidden, because ActiveVirt counts from
  // the visible key.
  TVirtObj *next = ActiveVirt(1);
  if (!next || !aObj1) return;
  TCommonObj *shown = aObj1->OneSelf();
  if (TCustomMaker *maker = shown->Maker()) maker->Close();
  shown->SetVisible(false);
  ContextOf(*this).MakeInfo().ReMakeFrontObj(shown, nullptr, nullptr);
  if (TCustomMaker *maker = shown->Maker()) maker->Invalidate(false);
  // With an entry the next object is put on the page and painted there. Without one the flag is
  // enough, since Paint draws visible keys that hold their own object.
  if (FVirtObjEntry)
    FVirtObjEntry->RemakeVirt(next->OneSelf());
  else
    next->SetVisible(true);
}

// The rotation centre is kept as an offset from the target's centre and so follows the target. A
// centre at (200, 150) with MovePos (30, 0) gives (230, 150); without a target the offset counts
// from the origin.
TRealPoint TAnimator::RotateCenter() const {
  const TRealPoint centre = FLinkedObj ? FLinkedObj->BCenter() : TRealPoint{0, 0};
  return AddRealPoint(centre, ActParam.MovePos);
}

void TAnimator::SetRotateCenter(TRealPoint aPoint) {
  const TRealPoint centre = FLinkedObj ? FLinkedObj->BCenter() : TRealPoint{0, 0};
  ActParam.MovePos = SubRealPoint(aPoint, centre);
}

// Adds the times of the keys up to and including n; a negative n or one past the end takes them
// all. Times of 500, 300 and 200 give 800 for n = 1 and 1000 for n = -1.
int64_t TAnimator::SumTime(int n) const {
  const int count = TCustomCompo::Count();
  const int last = n < 0 || n >= count ? count - 1 : n;
  int64_t sum = 0;
  for (int i = 0; i <= last; ++i)
    if (TVirtObj *key = GetVirtObj(i)) sum += key->Time;
  return sum;
}

// The turn per unit of key time: an angle of 90 over a total of 1000 gives 0.09. A total of 0
// gives 0 and avoids the division.
double TAnimator::AngleRate() const {
  const int64_t sum = SumTime(-1);
  return sum == 0 ? 0.0 : ActParam.Angle / double(sum);
}

// Draws the path of the target's centre while it moves from key to key and turns, then the last
// key in its final angle. The result is the area drawn, empty when there is no rotation, key or
// target.
TRect TAnimator::DrawRotation(TCanvas &aCanvas) {
  const int count = TCustomCompo::Count();
  if (!ActParam.ExeType.Contains(exRotate) || ActParam.Angle == 0 || count == 0 || !FLinkedObj)
    return {};
  TPen &pen = aCanvas.Pen();
  pen.SetStyle(psSolid);
  pen.SetMode(pmCopy);
  pen.SetWidth(1);
  pen.SetColor(0);
  TPoint p = Rounded(FLinkedObj->BCenter());
  aCanvas.MoveTo(p.X, p.Y);
  TRect drawn{p.X, p.Y, p.X + 1, p.Y + 1};
  const double rate = AngleRate();
  double angle = 0;
  for (int k = 0; k < count; ++k) {
    TVirtObj *key = GetVirtObj(k);
    const TPoint q = Rounded(key->BCenter());
    const int32_t t = key->Time;
    // A key of no time adds no step (and no division by zero).
    if (t > 0) {
      const TRealPoint from = PointToRealPoint(p);
      // The turning centre lies at the same offset from the start of each leg, so it moves along
      // from key to key.
      const TRealPoint centre = AddRealPoint(from, ActParam.MovePos);
      const TRealPoint way = SubRealPoint(PointToRealPoint(q), from);
      // A time of 100 gives 3 steps, the last at 90 / 100 of the way. The next leg starts from the
      // key's own centre, so this rounding does not add up along the path.
      const int steps = int(std::nearbyint(double(t) / kPreviewStep));
      double reached = angle;
      for (int i = 0; i <= steps; ++i) {
        // The angle goes on from where the previous leg ended. At a rate of 0.09 each step adds
        // 2.7.
        reached = angle + rate * kPreviewStep * i;
        const double part = double(kPreviewStep) * i / t;
        // The start of the leg is turned about its centre, and the part of the straight way
        // covered so far is added to that.
        const TRealPoint at = AddRealPoint(RotateRealPoint(from, centre, reached),
                                           TRealPoint{way.rx * part, way.ry * part});
        const TPoint r = Rounded(at);
        // Odd and even steps differ in colour, so the single time steps can be told apart along
        // the line.
        pen.SetColor(i % 2 ? TColor(0x808080) : TColor(0x008000));
        aCanvas.LineTo(r.X, r.Y);
        drawn = UnionRect(drawn, TRect{r.X, r.Y, r.X + 1, r.Y + 1});
      }
      angle = reached;
    }
    p = q;
  }
  drawn.Right += 1;
  drawn.Bottom += 1;
  // The last key as the animation ends: a copy turned by the whole angle
  // about its centre and the rotation centre's offset. The copy stays off
  // the page: the page is being painted.
  TCommonObj *last = GetVirtObj(count - 1)->OneSelf();
  std::unique_ptr<TCommonObj> turned = last ? last->CopySelf(0) : nullptr;
  IRepresent *represent = turned ? Supports<IRepresent>(turned.get()) : nullptr;
  // An object that does not offer IRepresent cannot be turned here, and the result then covers the
  // path alone.
  if (represent) {
    turned->SetRCenter(AddRealPoint(last->BCenter(), ActParam.MovePos));
    represent->Rotate(ActParam.Angle, {});
    if (TCustomMaker *maker = turned->Maker()) {
      maker->SetCenter();
      maker->Update();
    }
    turned->SetVisible(true);
    turned->ReMake();
    turned->DrawObj(aCanvas);
    drawn = UnionRect(drawn, turned->BoundsRect());
  }
  return drawn;
}

// The draw handler of the keys made for authoring. The last key draws the rotation preview along
// with itself, so the preview appears again whenever that key is drawn this way.
void TAnimator::KeyDraw(TCanvas &aCanvas, TCommonObj *aSelf) {
  if (!aSelf) return;
  aSelf->DrawObj(aCanvas);
  const int count = TCustomCompo::Count();
  TVirtObj *last = count > 0 ? GetVirtObj(count - 1) : nullptr;
  if (last && last->OneSelf() == aSelf) DrawRotation(aCanvas);
}

int TAnimator::GetTime(int idx) {
  TVirtObj *key = GetVirtObj(idx);
  return key ? key->Time : 0;
}

// No new snapshot is needed after this, because ReLoad keeps the present Time over the one it
// reads. An index without a key is ignored.
void TAnimator::SetTime(int idx, int Value) {
  if (TVirtObj *key = GetVirtObj(idx)) key->Time = Value;
}

// Compares the id of the wrapped object, not that of the key around it.
int TAnimator::KeyIndexOf(int64_t aId) {
  for (int i = 0; i < TCustomCompo::Count(); ++i)
    if (TVirtObj *key = GetVirtObj(i); key && key->OneSelf() && key->OneSelf()->Id() == aId)
      return i;
  return -1;
}

TCommonObj *TAnimator::KeyObj(int64_t aId) {
  TVirtObj *key = GetVirtObj(KeyIndexOf(aId));
  return key ? key->OneSelf() : nullptr;
}

void TAnimator::DeleteKeyObj(TCommonObj *aObj) {
  RemoveKey(aObj);
}

// The object comes back hidden and its key without a snapshot. KeysChanged or SnapKeys makes one;
// ZoomOnPage also does so for a key that lacks it.
TCommonObj *TAnimator::RestoreKeyObj(int aIdx, std::unique_ptr<TCommonObj> aObj, int32_t aTime) {
  TVirtObj *key = InsertNewObj(aIdx, std::move(aObj), aTime);
  return key ? key->OneSelf() : nullptr;
}

void TAnimator::KeysChanged() {
  for (int i = 0; i < TCustomCompo::Count(); ++i)
    if (TVirtObj *key = GetVirtObj(i)) {
      // A copy read back keeps the ghost's mark only while it is the ghost.
      if (key->HoldsSelf()) key->OneSelf()->Param.ActType.Exclude(awNoSave);
      if (TCustomMaker *maker = key->OneSelf()->Maker()) maker->SetCenter();
    }
  // Without new snapshots the next zoom would bring back the points from before the change.
  SnapKeys();
  ReMake();
}

// aZoom is a factor on the present zoom and not the new zoom itself. The anchor is multiplied by
// it directly, while the keys are rebuilt from their snapshots at the resulting page zoom.
void TAnimator::ZoomOnPage(long double aZoom) {
  if (NearOne(aZoom)) return;
  HideVirtObj();
  SetAnchor(TRealPoint{double(Anchor().rx * aZoom), double(Anchor().ry * aZoom)});
  // At page zoom 2 a factor of 1.5 gives 3, and a snapshot still lacking is then taken at 3 / 1.5
  // = 2. A product close to 1 is set to exactly 1, so that rounding errors are not carried on.
  FPageZoom *= aZoom;
  if (NearOne(FPageZoom)) FPageZoom = 1.0L;
  if (FMaker) {
    FMaker->SetCenter();
    FMaker->Update();
    FMaker->Invalidate(false);
  }
  for (int i = 0; i < TCustomCompo::Count(); ++i)
    if (TVirtObj *key = GetVirtObj(i)) {
      // A key with no snapshot yet takes one at the zoom it stood at.
      if (key->MyStream().Size() == 0) key->SaveToMyStream(FPageZoom / aZoom);
      key->ReLoad(FPageZoom);
    }
  if (FMaker) FMaker->Invalidate(false);
}

// Null removes the target and the keys with it; another object takes over the existing keys. The
// animation cannot be its own target.
void TAnimator::SetLinkedObj(TCommonObj *aObj) {
  if (aObj == this) return;
  FLinkedObj = aObj;
  if (!aObj) {
    ClearKeys();
    FTargetId = 0;
  } else {
    FTargetId = aObj->Id();
  }
  if (FMaker) FMaker->Update();
}

void TAnimator::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint>) {
  aCanvas.Pen().SetStyle(psSolid);
  aCanvas.Pen().SetMode(pmCopy);
  aCanvas.Pen().SetColor(Param.LineColor);
  aCanvas.Pen().SetWidth(1);
  aCanvas.Brush().SetStyle(bsClear);
  DrawFrame(aCanvas, true, true);
  const TPoint at = Rounded(Anchor());
  aCanvas.Font().SetColor(Param.LineColor);
  aCanvas.TextOut(at.X - 9, at.Y - 5, QStringLiteral("ｱﾆﾒ"));
  const int count = TCustomCompo::Count();
  // The dotted path needs a target to start from and at least one key to lead to. It joins the
  // target's centre and the key centres in playing order.
  if (count == 0 || !FLinkedObj) return;
  std::vector<TPoint> path;
  path.reserve(size_t(count) + 1);
  path.push_back(Rounded(FLinkedObj->BCenter()));
  for (int i = 0; i < count; ++i)
    path.push_back(Rounded(GetPosition(i)));
  aCanvas.Pen().SetColor(0);
  aCanvas.Pen().SetStyle(psDot);
  aCanvas.Polyline(path);
  // The pen goes back to solid so that the dots do not carry over into what is drawn next on this
  // canvas.
  aCanvas.Pen().SetStyle(psSolid);
}

void TAnimator::Paint(TCanvas &aCanvas) {
  if (FMaker) FMaker->Paint(aCanvas);
  for (int i = 0; i < TCustomCompo::Count(); ++i) {
    TVirtObj *key = GetVirtObj(i);
    // A ghost on the page is painted by the page.
    if (key && key->GetVisible() && key->HoldsSelf()) key->OneSelf()->Paint(aCanvas);
  }
}

void TAnimator::ReMake() {
  if (FMaker) FMaker->Update();
  for (int i = 0; i < TCustomCompo::Count(); ++i)
    if (TVirtObj *key = GetVirtObj(i))
      if (TCustomMaker *maker = key->OneSelf()->Maker()) maker->SetCenter();
}

void TAnimator::Scaling(double aRate, TRealPoint aOrg) {
  if (FMaker) FMaker->Update();
  for (int i = 0; i < TCustomCompo::Count(); ++i)
    if (TVirtObj *key = GetVirtObj(i)) key->OneSelf()->Scaling(aRate, aOrg);
}

// A hit on a visible key answers the animation itself, never the key or its wrapped object.
TCommonObj *TAnimator::Search(TRealPoint aPos, TSearch aKind) {
  if (PtinSelf(aPos, aKind)) return this;
  for (int i = 0; i < TCustomCompo::Count(); ++i) {
    TVirtObj *key = GetVirtObj(i);
    if (key && key->GetVisible() && key->OneSelf()->Search(aPos, k_allObj)) return this;
  }
  return nullptr;
}

// Turns the stored target id into a pointer by searching aCompo, or this animation without one. An
// id of 0 or less means no target, and when the search fails the present link stays.
void TAnimator::UpdateLink(TCommonObj *aCompo) {
  const int64_t id = FTargetId;
  if (id <= 0) return;
  TCommonObj *root = aCompo ? aCompo : this;
  TCommonObj *found = nullptr;
  if (TCustomCompo *compo = AsCompo(root))
    found = compo->GetObjs(id);
  else if (root->Pool())
    found = root->Pool()->GetObjs(id);
  // An id that leads back to the animation itself is refused, as in SetLinkedObj.
  if (!found || found == this || AsCompo(found) == this) return;
  FLinkedObj = found;
  ReMake();
}

void TAnimator::LoadOption_Old(TMetaStream &aStream) {
  // The old option block names the target.
  if (Readable(aStream, 4)) aStream.ReadBuffer(FLinkedName);
}

// Reads one entry in two passes. The object is first made from the copy in aScratch, then the key
// around it reads the entry from aStream, this time with the key time.
void TAnimator::ReadKey(TStream &aStream, TMetaStream &aScratch) {
  const int64_t start = aStream.Position();
  std::unique_ptr<TCommonObj> obj = ContextOf(*this).MakeInfo().LoadFromStream(aScratch);
  if (!obj) {
    int32_t size = 0;
    // No object could be made, so the entry is skipped by its size field, which does not count
    // itself: an entry at 200 with size 96 ends at 200 + 4 + 96 = 300.
    aScratch.SetPosition(0);
    aScratch.ReadBuffer(size);
    aStream.SetPosition(start + 4 + size);
    return;
  }
  TCommonObj *wrapped = obj.get();
  TVirtObj *key = AddKey(std::move(obj), kKeyTime);
  try {
    key->LoadFromStream(aStream);
  } catch (const EUnreadRecord &) {
    // A composite key whose own record is damaged: its entry was read past.
    RemoveKey(wrapped);
    return;
  } catch (const std::exception &) {
    // A composite reads straight from aStream, so after any other error its position is unknown,
    // and the keys behind it cannot be read.
    if (AsCompo(wrapped)) throw;
    // A plain key's record was read from a copy: the stream stands behind it.
    RemoveKey(wrapped);
    return;
  }
  if (AuthorKeys()) {
    // The read has replaced the flags set when the key was made, so they are put right again for
    // authoring.
    wrapped->Param.ActType.Include(awAnimate);
    wrapped->Param.Rocking = false;
  }
  // The snapshot must come before the ReLoad below, which reads it.
  key->SaveToMyStream();
  if (TCustomMaker *maker = wrapped->Maker()) {
    // A played key stands at the page zoom from the start; its snapshot
    // keeps the stored points.
    if (const double zoom = ZoomOf(*this); !AuthorKeys() && !NearOne(zoom)) key->ReLoad(zoom);
    maker->SetCenter();
    maker->Close();
  }
}

void TAnimator::LoadChildren(TStream &aStream) {
  ClearKeys();
  if (!Readable(aStream, 4)) {
    // Without a key count nothing behind this point can be read. The fault is counted, and the
    // stream goes to its end so that no one takes the rest for data.
    ++ContextOf(*this).ReadFaults;
    aStream.Seek(0, TSeekOrigin::soEnd);
    return;
  }
  int32_t n = 0;
  aStream.ReadBuffer(&n, 4);
  // A count of zero or less leaves the animation without keys, as the loop then does not run.
  n = qFromLittleEndian(n);
  TMetaStream scratch;
  TCoreContext &context = ContextOf(*this);
  for (int32_t i = 0; i < n; ++i) {
    // An incomplete entry ends the keys.
    if (!PeekObjRecord(context, aStream, scratch)) break;
    ReadKey(aStream, scratch);
  }
}

// Accepts the target, a key or a key's wrapped object, and answers whether it had to do with this
// animation. Without keys the answer is false, even for the target.
bool TAnimator::RemoveObj(TCommonObj *&aObj) {
  if (!aObj || TCustomCompo::Count() == 0) return false;
  if (aObj == FLinkedObj) {
    // Only the keys go; the target belongs to someone else, so aObj keeps its value. In the two
    // cases below aObj is set to null because the object is removed here.
    ClearKeys();
    return true;
  }
  if (auto *key = dynamic_cast<TVirtObj *>(aObj); key && Pool()->IndexOf(key) >= 0) {
    RemoveKey(key->OneSelf());
    aObj = nullptr;
    return true;
  }
  if (GetProxy(aObj)) {
    RemoveKey(aObj);
    aObj = nullptr;
    return true;
  }
  return false;
}

void TAnimator::RotateInside(double aAngle, TRealPoint aCenter) {
  (void)aCenter;
  for (int i = 0; i < TCustomCompo::Count(); ++i) {
    TVirtObj *key = GetVirtObj(i);
    if (!key) continue;
    TCommonObj *obj = key->OneSelf();
    // Each key's object gets the animation's own rotation centre before it is turned, so that all
    // keys turn about one point and keep their places relative to each other.
    obj->SetRCenter(FRCenter);
    if (IRepresent *represent = Supports<IRepresent>(obj))
      represent->Rotate(aAngle, {});
    else if (TCustomCompo *compo = AsCompo(obj))
      compo->RotateInside(aAngle, FRCenter);
    // The maker follows the turned points only when its centre is set anew and it is updated, so
    // this comes after the turn.
    if (TCustomMaker *maker = obj->Maker()) {
      maker->SetCenter();
      maker->Update();
    }
  }
}

void RegisterAnimatorClasses(TObjClassList &aList) {
  aList.Add<TAnimator>();
}

} // namespace lumora
