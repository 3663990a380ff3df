#pragma once
// The key-frame animation "アニメ編集" of author mode: a small framed badge
// linked to one page object (the target) that holds one key object per key
// position. A key wraps a copy of the target, placed, sized, turned or
// recoloured as it should look at that key, with the time in milliseconds
// the movement towards it takes. One key at a time may be placed on the
// page as the ghost, so that the ordinary editing tools act on it.
//
// Animator record: the action container's record (Int32 56, the 56-byte
// action record with its text reference zeroed, the text, the Int64 target
// id), then Int32 n and n key records in playing order.
//
// Key record:
//   wrapped object not a composite: Int32 size (the time included), the
//     wrapped object's record without its own size field, Int32 time;
//   wrapped composite: the composite's stream (record, count, children),
//     then Int32 time, which no size covers.
// A key whose wrapped object read the time as option bytes takes it from
// the record's last four bytes (a still picture reads its record again
// with the missing option byte put in).
//
// Ownership: the animator owns its keys (its pool owns them), a key owns
// its wrapped object; while a key's wrapped object stands on the page as
// the ghost, the page holds it and hands it back when the ghost leaves.
#include <QString>
#include <cstdint>
#include <memory>

#include "core/book/LegacyBook.h"
#include "core/drawable/LinkableContnr.h"
#include "core/model/CoreContext.h"
#include "core/model/Interfaces.h"
#include "core/model/KindNames.h"
#include "core/model/NullObj.h"
#include "core/stream/MetaStream.h"
#include "shell/books/AuthorPageZoom.h"

namespace lumora {

class TAnimator;
class TCanvas;
class TCustomCompo;
class TObjClassList;

// A page object that stands for another, the wrapped object, and forwards
// what the editing tools do to it. It takes the wrapped object's id and
// record version.
class TCommonPxy : public TProxy {
  LUMORA_ABSTRACT_OBJECT(TCommonPxy, TProxy)
public:
  bool GetVisible() const override;
  void SetVisible(bool aVisible) override;
  TLink *GetLink() override;
  TCommonObj *GetLinkedObj() override;
  void SetLinkedObj(TCommonObj *aObj) override;
  // A composite wrapped object reads and writes its whole stream.
  void LoadFromMStream(TMetaStream &aStream) override;
  void SaveToMStream(TMetaStream &aStream) override;
  int IndexOf(TCommonObj *aObj) override;
  TCommonObj *LinkObjFrom(TCommonObj *aObj, int aX, int aY) override;
  using TCommonObj::DrawObj;
  void DrawObj(TCanvas &aCanvas) override;
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  void DragDraw(TCanvas &aCanvas, TGrabRect &aSave, const TGrabRect &aRect) override;
  using TCommonObj::Move;
  void Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) override;
  void ReMake() override;
  using TCommonObj::Paint;
  void Paint(TCanvas &aCanvas) override;
  void Scaling(double aRate, TRealPoint aOrg) override;
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  bool TakeBackImage(TPoint aPoint, TCanvas &aCanvas, TCommonObj *aObj, double aZoom) override;
  void UpdateLink(TCommonObj *aCompo) override;
  void ZoomDraw(TCanvas &pCanvas, double pZoom, int px, int py) override;
  const TObjEventClass *OwnEvent(TMouseEventHandler *aHandle,
                                 const TObjEventClass *aEvent) override;
  TRealPoint BCenter() const override;
  // Whether the wrapped object can show itself, whatever is asked.
  bool ICan(TActKind aTask) override;
  TRect GetBoundsRect() const override;
  void SetBoundsRect(const TRect &aRect) override;
  TGrabType GetGrabForm(int Id) const override;
  void SetGrabForm(int Id, TGrabType Value) override;
  TGraphic *GetGraphic() const override;
  int GetPoints() const override;
  TCustomMaker *GetMaker() const override;
  std::unique_ptr<TCommonObj> CopySelf(int64_t aId) override;
  void ReMakeFrontObj(TCommonObj *aObjList, TObjList *aOverTopList) override;
  void LoadOption_Old(TMetaStream &aStream) override;
  float GetVersion() const override;

protected:
  explicit TCommonPxy(TCommonObj *aSelf);
};

// One key of an animation: the wrapped object and the time of the movement
// that ends at it, with a snapshot of its record (taken at page zoom 1)
// that page zoom reloads it from.
class TVirtObj : public TCommonPxy, public IKeyFrame {
  LUMORA_ABSTRACT_OBJECT(TVirtObj, TCommonPxy)
public:
  int32_t Time = 0;

  void LoadFromStream(TStream &aStream) override;
  void SaveToStream(TStream &aStream) override;
  void LoadFromMStream(TMetaStream &aStream) override;
  void SaveToMStream(TMetaStream &aStream) override;

  // The snapshot: the key record as SaveToStream writes it with the
  // wrapped object's points at page zoom 1 (aPageZoom is the zoom they
  // stand at now).
  void SaveToMyStream(long double aPageZoom = 1.0L);
  // The wrapped object read again from the snapshot (nothing without one),
  // re-centred; with aZoom different from 1 its points are zoomed by it.
  TCommonObj *ReLoad(long double aZoom);
  const TMetaStream &MyStream() const { return FMyStream; }
  // The zoom the wrapped object was last read again at (1 until then).
  long double Zoom() const { return FZoom; }

  // While the page holds the wrapped object as the ghost the key hands its
  // ownership over and takes it back.
  std::unique_ptr<TCommonObj> GiveSelf() { return std::move(FOwned); }
  void TakeSelf(std::unique_ptr<TCommonObj> aSelf);
  bool HoldsSelf() const { return FOwned != nullptr; }

protected:
  // Wraps aSelf (owned) with aTime.
  TVirtObj(std::unique_ptr<TCommonObj> aSelf, int32_t aTime);

private:
  // Reads the key from a record that holds its size field first.
  void ReadKeyRecord(TMetaStream &aRecord);

  std::unique_ptr<TCommonObj> FOwned;
  TMetaStream FMyStream;
  long double FZoom = 1.0L;
};

// The author-side key: the wrapped object is animated.
class TVirtObjCo : public TVirtObj {
  LUMORA_ABSTRACT_OBJECT(TVirtObjCo, TVirtObj)
protected:
  TVirtObjCo(std::unique_ptr<TCommonObj> aSelf, int32_t aTime);
};

// The presentation key: the wrapped object keeps its stored abilities and
// stands at the page zoom.
class TVirtObjEx : public TVirtObj {
  LUMORA_ABSTRACT_OBJECT(TVirtObjEx, TVirtObj)
public:
  // Written from its snapshot's state (zoom 1), whatever zoom the page
  // shows it at.
  void SaveToStream(TStream &aStream) override;

protected:
  TVirtObjEx(std::unique_ptr<TCommonObj> aSelf, int32_t aTime);
};

// Places one key's wrapped object (the ghost) on the page that holds the
// animator, and takes it off again.
class TVirtEntry {
public:
  // Places the shown key's wrapped object, or the last key's when none is
  // shown, without changing its visibility.
  explicit TVirtEntry(TAnimator *aAnimator);
  // Takes the ghost off the page.
  ~TVirtEntry();
  TVirtEntry(const TVirtEntry &) = delete;
  TVirtEntry &operator=(const TVirtEntry &) = delete;

  // Puts aObj (a key's wrapped object) on the page behind the target's
  // place; the previous ghost leaves first. False for null or when the
  // target is not on the page.
  bool GetEntry(TCommonObj *aObj);
  // The ghost leaves the page hidden and goes back to its key.
  void DeleteEntry();
  // Places aObj and shows it.
  void RemakeVirt(TCommonObj *aObj);
  void HideVirt();
  TCommonObj *VartObj() const { return FVartObj; }

private:
  TAnimator *FAnimator;
  TCommonObj *FVartObj = nullptr;
  TCustomCompo *FPage = nullptr;
};

// The animator's link to its one target.
class TAmnDeLink : public TContnrLink {
public:
  using TContnrLink::TContnrLink;

  TCommonObj *GetLink(int id) override;
  void SetLink(int id, TCommonObj *Value) override;
  TCommonObj *GetLinkedObj() override;
  void SetLinkedObj(TCommonObj *Value) override;
  bool IsLinked(TCommonObj *aObj) override;
  void AddLink(TCommonObj *aObj) override;
  // Unlinking the target frees every key.
  void RemoveLink(TCommonObj *aObj) override;
  int LinkCount() override;
  // Null: True. Refused by CanLink: False. The target again: unlinked. No
  // target: aObj becomes it. Another target: nothing changes.
  bool DoLink(TCommonObj *aObj) override;
  // The rubber line starts at the animator's anchor.
  void DrawDragLine(TCanvas &aCanvas, const TRealPoint &aFrom) override;
  // The rotation preview, then the ordinary link lines.
  TRect DrawLinkLine(TCanvas &aCanvas, const TRect &aClipRect) override;
};

class TAnimateCoMake : public TActContnrMake {
public:
  using TActContnrMake::TActContnrMake;
};

class TAnimator : public TActContnr,
                  public IQvTimer,
                  public IKeyAnimator,
                  public IOldAnimator,
                  public IPageZoom {
  LUMORA_OBJECT(TAnimator, TActContnr)
public:
  using TCustomCompo::AddObj;
  TCommonObj *AddObj(TCommonObj *) = delete;

  static constexpr const char16_t *kKindName = kinds::Animator.utf16();
  static constexpr bool kUndoneAtAnchor = true;
  static constexpr bool kScalesWithPart = true;
  static constexpr bool kSelectedAfterLinking = true;
  static constexpr bool kNotOnCommonPage = true;
  static constexpr int32_t kKeyTime = 1000;
  // Zoom rates within this of 1 count as no zoom.
  static constexpr long double kNoZoom = 5e-4L;

  static TObjInfo GetObjInfo();
  // Layer 10, priority 30, awAnimate, width 1, black line, no face.
  static TObjParam DefaultParam();

  // The ghost leaves the page, then the link, the maker and the keys go.
  ~TAnimator() override;

  // ---- Keys ----
  // Hides aObj, wraps it in a key of aTime, hooks the animator's drawing
  // onto its maker and appends the key. Answers the key.
  TVirtObj *AddKey(std::unique_ptr<TCommonObj> aObj, int32_t aTime);
  // The same at aIdx (appended when aIdx is not below the count).
  TVirtObj *InsertNewObj(int aIdx, std::unique_ptr<TCommonObj> aObj, int32_t aTime);
  // A key at a page point: a copy of the last key's wrapped object (of the
  // target without keys) named "仮想" + its default name and centred on
  // aPos; its creation is recorded as an animation undo step. Answers the
  // new wrapped object, shown; null without a target.
  TCommonObj *AddVirtObj(TRealPoint aPos);
  TVirtObj *GetVirtObj(int aIdx) const;
  TRealPoint GetPosition(int aIdx) const;
  // The key wrapping aObj; null when none.
  TVirtObj *GetProxy(const TCommonObj *aObj) const;
  // Takes the key wrapping aObj out and frees it (with aObj).
  bool RemoveKey(TCommonObj *aObj);
  // Every object put into an animator becomes a key of 1000 ms; answers
  // the object.
  TCommonObj *AddObj(std::unique_ptr<TCommonObj> aObj);
  // Frees every key (a ghost on the page comes back first).
  void ClearKeys();
  // Re-takes every key's snapshot (after an edit of a key).
  void SnapKeys();

  // ---- The ghost ----
  // The key aid steps after the shown one (cyclic); null when none shows.
  TVirtObj *ActiveVirt(int aid) const;
  // Hides every shown key's wrapped object.
  void HideVirtObj();
  // The next key after aObj1 becomes the ghost.
  void UpdateVartObj(TVirtObj *aObj1);
  TVirtEntry *VirtObjEntry() const { return FVirtObjEntry; }
  void SetVirtObjEntry(TVirtEntry *aEntry) { FVirtObjEntry = aEntry; }

  // ---- Rotation ----
  TCommonObj *Target() const { return FLinkedObj; }
  TRealPoint RotateCenter() const;
  void SetRotateCenter(TRealPoint aPoint);
  // Angle / the sum of all key times (radians per ms); 0 for a sum of 0.
  double AngleRate() const;
  // The sum of the times of keys 0..n (all keys for n < 0).
  int64_t SumTime(int n) const;
  // The rotation preview on aCanvas; the rectangle drawn (empty: none).
  TRect DrawRotation(TCanvas &aCanvas);
  // The hook on every wrapped object's maker.
  void KeyDraw(TCanvas &aCanvas, TCommonObj *aSelf);
  long double PageZoom() const { return FPageZoom; }

  // ---- IQvTimer ----
  int GetTime(int idx) override;
  void SetTime(int idx, int Value) override;
  int Count() override { return TCustomCompo::Count(); }
  int Count() const override { return TCustomCompo::Count(); }

  // ---- IKeyAnimator ----
  TCommonObj *AnimTarget() override { return FLinkedObj; }
  int KeyIndexOf(int64_t aId) override;
  TCommonObj *KeyObj(int64_t aId) override;
  void DeleteKeyObj(TCommonObj *aObj) override;
  TCommonObj *RestoreKeyObj(int aIdx, std::unique_ptr<TCommonObj> aObj, int32_t aTime) override;
  void KeysChanged() override;

  // ---- IOldAnimator ----
  QString &LinkedName() override { return FLinkedName; }
  void SetLinkId(int64_t aId) override { FTargetId = aId; }
  void AddNewObj(std::unique_ptr<TCommonObj> aObj, int32_t aTime) override;

  // ---- IPageZoom ----
  // The anchor zooms by aZoom, every key is read again from its snapshot
  // at the zoom the page now stands at.
  void ZoomOnPage(long double aZoom) override;

  // ---- TCommonObj ----
  void SetVisible(bool aVisible) override { FVisible = aVisible; }
  TCommonObj *GetLinkedObj() override { return FLinkedObj; }
  // Null frees every key.
  void SetLinkedObj(TCommonObj *aObj) override;
  void CreateMode(TSysMode aMode) override;
  using TActContnr::DrawObj;
  // The frame, "ｱﾆﾒ" and the dotted path through the target's and the
  // keys' centres.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  using TActContnr::Paint;
  void Paint(TCanvas &aCanvas) override;
  void ReMake() override;
  void Scaling(double aRate, TRealPoint aOrg) override;
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  void UpdateLink(TCommonObj *aCompo) override;
  void LoadOption_Old(TMetaStream &aStream) override;
  // In author mode: TAmnObjEvent for the selection states, TAnmLinkEvent
  // for link mode; the animator becomes the current one.
  const TObjEventClass *OwnEvent(TMouseEventHandler *aHandle,
                                 const TObjEventClass *aEvent) override;

  // ---- TCustomCompo ----
  // Reads the keys; a damaged key is passed over, an incomplete entry ends
  // the keys. Never raises.
  void LoadChildren(TStream &aStream) override;
  // The target: every key goes. A key: it goes. False otherwise.
  bool RemoveObj(TCommonObj *&aObj) override;
  void RotateInside(double aAngle, TRealPoint aCenter) override;

protected:
  TAnimator();
  explicit TAnimator(const TObjParam &aParam);
  std::unique_ptr<TAbObjectPool> NewPool() const override;
  // Author keys mark their wrapped objects as animated, unlock them and
  // draw the rotation preview; presentation keys keep them as stored.
  virtual bool AuthorKeys() const { return true; }

private:
  void ReadKey(TStream &aStream, TMetaStream &aScratch);

  TCommonObj *FLinkedObj = nullptr;
  TVirtEntry *FVirtObjEntry = nullptr;
  QString FLinkedName;
  long double FPageZoom = 1.0L;
};

// The animation the author window's mouse states act on, kept in the
// program context; null when there is none.
TAnimator *CurrentAnimator(const TCoreContext &aContext);
void SetCurrentAnimator(TCoreContext &aContext, TAnimator *aAnimator);

// aObj as a composite (a page or a group); null for any other object.
TCustomCompo *AsCompo(TCommonObj *aObj);

void RegisterAnimatorClasses(TObjClassList &aList);

} // namespace lumora
