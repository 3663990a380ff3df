#pragma once
// Several objects moved at once while presenting: a rubber band collects the
// free objects it meets (group members move with their group instead), a
// press on one of them brings them all to the front as one undo step, and a
// drag moves them together on the sprite layer.
#include <QPoint>
#include <memory>
#include <vector>

#include "core/geometry/Geometry.h"
#include "shell/clipboard/Copier.h"
#include "shell/input/MultiTrac.h"
#include "shell/input/SimpleHandler.h"

namespace lumora {

class TExGrabs;
class TTrayHandling;

// Collects the objects of a page in a rectangle that no group links.
class TMultiDrag : public TMultiCopy {
public:
  explicit TMultiDrag(TCustomCompo *aRootObj) : TMultiCopy(aRootObj, nullptr), FPage(aRootObj) {}
  void CreateObjList(const TRect &aRect) override;
  // Whether an action object of kind "グループ" on aPage links aObj.
  static bool IsGroupMember(TCustomCompo *aPage, TCommonObj *aObj);

private:
  TCustomCompo *FPage;
};

// The presentation selection tracker: the objects move themselves on the
// sprite layer while dragged.
class TExeMultiTrac : public TMultiTrac {
public:
  TExeMultiTrac(TBaseWindow *aBaseControl, TMouseEventHandler *aHandler);

  // Tracks the members of aList that may be dragged, in page order.
  int Add(TCustomCompo *aList) override;
  // Whether the tracker keeps aObj: visible, with atShow and atDrag.
  static bool Takes(TCommonObj *aObj);
  // Keeps aObj only when it Takes it.
  void AddObj(TCommonObj *aObj, TMouseEventHandler *aHandler) override;
  // Moves every dragged object by the offset from the last point.
  void DragDraw(int aX, int aY) override;
  // Ends the sprite drag of every dragged object; each snaps where it lies.
  void CloseDrag() override;
  // One page-snapshot undo step, then every selected object but a tray to
  // the front with recording halted meanwhile.
  void MoveFront() override;
  // Every selected object re-made.
  void ReMake() override;
  // Nothing: the objects move themselves in DragDraw.
  void Move(TRealPoint) override {}
  void SetOpenPos(QPoint aPos) override { FOpenPos = aPos; }
  QPoint OpenPos() const { return FOpenPos; }
  // Starts the sprite drag of every selected object that is not held by a
  // selected push pin.
  void OpenDrag(int aX, int aY);
  // The objects that started a sprite drag.
  const std::vector<TCommonObj *> &Dragged() const { return FDragged; }

  // Filled by the tray handling: the object lay on its tray at the press.
  std::vector<bool> FOnTheTray;

private:
  TMouseEventHandler *FHandler;
  std::vector<TGrabRect> FSaveRect;
  std::vector<TCommonObj *> FDragged;
  // Their bounds when the drag opened: shown again when it closes.
  std::vector<TRect> FOpenRects;
  QPoint FOpenPos;
};

// The presentation multi-selection.
class TExecMultiObjEvent : public TCustomMultiObjEvent {
  LUMORA_EVENT(TExecMultiObjEvent, TCustomMultiObjEvent)
public:
  // The selection over the objects aList collected.
  static std::unique_ptr<TCustomEvent> OverList(TMouseEventHandler *aOwner, TCustomCompo *aList);
  ~TExecMultiObjEvent() override;

  // Only while selecting: the object under the point becomes the state's,
  // and the press stays here when it is selected.
  bool IsContinue(TMouseEventHandler *, TShiftState, int X, int Y) override;
  void ChangeObj(TCommonObj *aObj) override { FObj = aObj; }
  void MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  void MouseMove(TShiftState aShift, int X, int Y) override;
  void MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  TEventMakerClass EventMaker() override;
  void ResetObj() override;
  void GetObjList(TObjList &aList) override;

  TExeMultiTrac *Tracker() const { return static_cast<TExeMultiTrac *>(FMultiTrac.get()); }

protected:
  TExecMultiObjEvent(TMouseEventHandler *aOwner, TCommonObj *aObj);
  TExecMultiObjEvent(TMouseEventHandler *aOwner, TCustomCompo *aList);
  // Whether a selected object may be dragged (counting the tracker's delay).
  bool AnyDraggable();

  std::unique_ptr<TTrayHandling> FTrayHandling;
};

} // namespace lumora
