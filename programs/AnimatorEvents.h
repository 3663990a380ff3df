#pragma once
// The author mouse states of the key-frame animation. An animator hands
// them out for the ordinary selection and link states (TAnimator's
// OwnEvent): selected, a click on its badge cycles the ghost through the
// keys and the ghost itself is dragged with the ordinary tools; in link
// mode the first release links the target, and each further left release
// adds a key at that point (with Ctrl held more keys follow). While one of
// them acts, the author undo records key edits inside the animation.
#include <memory>

#include "shell/modes/AuthorHandler.h"

namespace lumora {

class TAnimator;
class TVirtEntry;

// The animator selected.
class TAmnObjEvent : public TAuthorObjEvent {
  LUMORA_EVENT(TAmnObjEvent, TAuthorObjEvent)
public:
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
};

// Link mode on an animator: its target, then keys by clicking.
class TAnmLinkEvent : public TLinkEvent {
  LUMORA_EVENT(TAnmLinkEvent, TLinkEvent)
public:
  ~TAnmLinkEvent() override;
  void MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) override;

protected:
  TAnmLinkEvent(TMouseEventHandler *aOwner, TCommonObj *aObj);

  TAnimator *FSelf = nullptr;
  std::unique_ptr<TVirtEntry> FVirtEntry;
};

} // namespace lumora
