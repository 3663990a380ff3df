#pragma once
// The author mouse states of the key-frame animation. An animator hands
// them out for the ordinary selection and link states (TAnimator's
// OwnEvent): selected, a click on its badge cycles the ghost through the
// keys and the ghost itself is dragged with the ordinary tools; in link
// mode the first release links the target, and each further left release
// adds a key at that point (with Ctrl held more keys follow). While one of
// them acts, the author undo records key edits inside the animation.
#include <memory>

#include "core/model/CoreContext.h"
#include "shell/modes/AuthorHandler.h"

namespace lumora {

class TAnimator;
class TVirtEntry;

// While a state acts on an animator or its key, the author undo of its
// handler's context records key edits inside the animation; the recording
// ends as the state goes, in that same context while it stands (a state
// may be freed with its handler after the context).
class TRecordingInside {
public:
  TRecordingInside() = default;
  ~TRecordingInside();
  TRecordingInside(const TRecordingInside &) = delete;
  TRecordingInside &operator=(const TRecordingInside &) = delete;

  void Start(const TMouseEventHandler *aHandler, TAnimator *aAnimator);

private:
  TKeptContext FContext;
  TAnimator *FAnimator = nullptr;
};

// Builds the next state while an animation state is current: a selection
// of the shown key's object selects it inside the animation, the paint
// bucket paints the shown key, the eyedropper keeps it on the page to be
// sampled; every other state takes the ordinary way
// (and the ghost leaves the page with the animation state).
class TAmnEventMaker : public TMouseEventMaker {
public:
  static std::unique_ptr<TEventMaker> Make(TMouseEventHandler *aHandler, TEventClass aEvent,
                                           TCommonObj *aObj);
  TAmnEventMaker(TMouseEventHandler *aHandler, TEventClass aEvent, TCommonObj *aObj);

protected:
  // The key that showed shows again for the next animation state (the
  // state before hid it when it took its ghost off the page).
  void BetweenStates() override;

private:
  // Asks for aClass on aObj: the current state is retargeted when it is
  // of that class already.
  void Choose(TEventClass aClass, TCommonObj *aObj);

  TAnimator *FAnimator = nullptr;
  TCommonObj *FShown = nullptr;
};

// The animator selected (made on the shown key's object, the animator
// that shows it is the one acted on, and that object stays selected).
class TAmnObjEvent : public TAuthorObjEvent {
  LUMORA_EVENT(TAmnObjEvent, TAuthorObjEvent)
public:
  TEventMakerClass EventMaker() override { return &TAmnEventMaker::Make; }
  // The ghost leaves the page.
  ~TAmnObjEvent() override;
  // Goes on for a press on the animator or on the shown ghost.
  bool IsContinue(TMouseEventHandler *aHandler, TShiftState aShift, int X, int Y) override;
  // The ghost under the point, else the animator, becomes the object.
  void MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  // A drag of the ghost is recorded inside the animation; a click on the
  // badge shows the next key (the last one when none shows).
  void MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  // The shown ghost is deleted as a key; the animator as an object.
  void RemoveObj() override;

  TAnimator *Animator() const { return FSelf; }
  int ClickCount() const { return Fid; }

protected:
  TAmnObjEvent(TMouseEventHandler *aOwner, TCommonObj *aObj);

  int Fid = -1;
  std::unique_ptr<TVirtEntry> FVirtEntry;
  TAnimator *FSelf = nullptr;
  TRecordingInside FRecording;
};

// Link mode on an animator: its target, then keys by clicking.
class TAnmLinkEvent : public TLinkEvent {
  LUMORA_EVENT(TAnmLinkEvent, TLinkEvent)
public:
  ~TAnmLinkEvent() override;
  TEventMakerClass EventMaker() override { return &TAmnEventMaker::Make; }
  void MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) override;

protected:
  TAnmLinkEvent(TMouseEventHandler *aOwner, TCommonObj *aObj);

  TAnimator *FSelf = nullptr;
  std::unique_ptr<TVirtEntry> FVirtEntry;
  TRecordingInside FRecording;
};

// A grip of the shown key's object (or of the animator) dragged: the key
// is edited inside the animation, its ghost stays on the page, and the
// animator follows the edit.
class TAmnGrabEvent : public TGrabEvent {
  LUMORA_EVENT(TAmnGrabEvent, TGrabEvent)
public:
  // The ghost leaves the page.
  ~TAmnGrabEvent() override;
  void MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  // The grabbed object again opens the grips; any other stands by.
  void ChangeObj(TCommonObj *aObj) override;
  TEventClass ChangeClass() override { return StaticClass(); }
  TEventMakerClass EventMaker() override { return &TAmnEventMaker::Make; }
  // A key's object is deleted as its key.
  void RemoveObj() override;

protected:
  TAmnGrabEvent(TMouseEventHandler *aOwner, TCommonObj *aObj);

  TAnimator *FSelf = nullptr;
  std::unique_ptr<TVirtEntry> FVirtEntry;
  TRecordingInside FRecording;
};

// The paint bucket while a key shows: the shown key's object is painted
// in its key (the animator itself stands for it).
class TAnmCoatingEvent : public TDeCoatingEvent {
  LUMORA_EVENT(TAnmCoatingEvent, TDeCoatingEvent)
public:
  // Every ghost is hidden and leaves the page.
  ~TAnmCoatingEvent() override;
  // Goes on while a key shows and its object lies under the point.
  bool IsContinue(TMouseEventHandler *aHandler, TShiftState aShift, int X, int Y) override;
  void DoCoating(int X, int Y) override;
  TEventMakerClass EventMaker() override { return &TAmnEventMaker::Make; }

protected:
  TAnmCoatingEvent(TMouseEventHandler *aOwner, TCommonObj *aObj);

  TAnimator *FAnimator = nullptr;
  std::unique_ptr<TVirtEntry> FVirtEntry;
  TRecordingInside FRecording;
};

// The eyedropper while a key shows: the shown key's object stays on the
// page, so that its colour can be sampled; it leaves with the state.
class TAnmSpoitEvent : public TDeSpoitEvent {
  LUMORA_EVENT(TAnmSpoitEvent, TDeSpoitEvent)
public:
  // Every ghost is hidden and leaves the page.
  ~TAnmSpoitEvent() override;
  TEventMakerClass EventMaker() override { return &TAmnEventMaker::Make; }

protected:
  TAnmSpoitEvent(TMouseEventHandler *aOwner, TCommonObj *aObj);

  TAnimator *FAnimator = nullptr;
  std::unique_ptr<TVirtEntry> FVirtEntry;
};

} // namespace lumora
