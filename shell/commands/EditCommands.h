#pragma once
// The effects of the editing, mode and key commands of the author window:
// delete, copy, cut, paste, select all, clear the selection, the editing
// lock, undo, mirror and upside-down turn; the rotate, eyedropper, brush,
// link, snapping and property modes; the arrow keys and Tab. Each effect
// takes the mouse handler and the actions it reads or checks; the action
// table binds them to its actions.
#include <QPoint>
#include <functional>

namespace lumora {

class TAction;
class TButtonMediator;
class TCommonObj;
class TMouseEventHandler;
class TP1PicButton;

// Repaints the whole page shown under aHandler.
void RepaintPage(TMouseEventHandler &aHandler);

// ---- Editing ----

// Removes the selected object(s), unless text is being typed, something is
// moving or a tool mode other than the plain and active modes is on;
// aDelete (may be null) is the action the handler's next state is made for.
void DeleteExecute(TMouseEventHandler &aHandler, TAction *aDelete);
// Empties the clipboard and copies the selection.
void ObjCopyExecute(TMouseEventHandler &aHandler);
// Copies the selection for a cut, then deletes it.
void ObjCutExecute(TMouseEventHandler &aHandler);
void ObjPasteExecute(TMouseEventHandler &aHandler);
void ObjTextTablePasteExecute(TMouseEventHandler &aHandler);
// Selects every object of the page as one multi-selection; aSelectAll (may
// be null) is checked.
void SelectAllExecute(TMouseEventHandler &aHandler, TAction *aSelectAll);
// Clears the mode buttons, snapping and the selection; aSelectAll (may be
// null) is unchecked.
void ClearSelectExecute(TMouseEventHandler &aHandler, TAction *aSelectAll);
// Toggles the editing lock of aPopupObj (or else of the active object); a
// multi-selection toggles each of its objects. Anything else disables
// aObjRock (may be null). aPopupObj is cleared.
void ObjRockExecute(TMouseEventHandler &aHandler, TCommonObj *&aPopupObj, TAction *aObjRock);
// One step of the author undo stack; the object it gives back is selected.
void EditUndo1Execute(TMouseEventHandler &aHandler);
// Mirrors / turns upside down the active drawable object, recorded on the
// undo stack of the current mode.
void RevesingExecute(TMouseEventHandler &aHandler);
void TurnUpsideExecute(TMouseEventHandler &aHandler);

// ---- Modes ----

// Whether a mode command is on: the state of the picture button that
// triggered it (aSender), else the action's checked state, which aMediator
// (may be null) then takes too. False without an action.
bool ActionIsDown(TAction *aAction, TP1PicButton *aSender, TButtonMediator *aMediator);
void ObjRotateExecute(TMouseEventHandler &aHandler, TAction *aAction, TP1PicButton *aSender);

// The eyedropper and brush actions and the buttons that show them.
struct TPaintTools {
  TAction *Spoit = nullptr;
  TAction *Coating = nullptr;
  TP1PicButton *SpoitButton = nullptr;
  TP1PicButton *BrushButton = nullptr;
};
// aSender: the action that triggered the command; aButton: the picture
// button that triggered it, or null.
void SpoitExecute(TMouseEventHandler &aHandler, const TPaintTools &aTools, TAction *aSender,
                  TP1PicButton *aButton);
void CoatingExecute(TMouseEventHandler &aHandler, const TPaintTools &aTools, TAction *aSender,
                    TP1PicButton *aButton);
// Link mode on (with aShowProperty as the mode's action) or off.
void LinkExecute(TMouseEventHandler &aHandler, TAction *aObjLink, TP1PicButton *aSender,
                 TAction *aShowProperty);
void AdsorbModeExecute(TMouseEventHandler &aHandler, TAction *aAction, TP1PicButton *aSender);
// The property box of the active object, else of aPopupObj, else of the
// page.
void ShowPropertyBoxExecute(TMouseEventHandler &aHandler, TCommonObj *aPopupObj);

// ---- Keys ----

// The offset of an arrow key: Left, Up, Right, Down by one pixel, with
// Shift by ten. False for any other key.
bool ArrowKeyOffset(int aKey, bool aShift, QPoint &aOffset);

// The arrow keys and Tab. A key repeat that arrives while a move runs is
// dropped; the key list is suspended meanwhile (OnSuspend(true)) and
// resumed afterwards, also when the move failed.
class TKeyCommands {
public:
  // Moves or resizes the active object, or moves the multi-selection, by
  // aOffset, as one undo step.
  void ArrowKeyExecute(TMouseEventHandler &aHandler, QPoint aOffset);
  // Steps the multi-selection to its next alternative.
  void TabKeyExecute(TMouseEventHandler &aHandler);
  // True clears the re-entry flag and resumes the key list; false
  // suspends it.
  void SetArrowKeyEnabled(bool aValue);
  bool Handling() const { return FArrowKeyHandling; }

  std::function<void(bool aSuspended)> OnSuspend;

private:
  void ArrowKeyMove(TMouseEventHandler &aHandler, QPoint aOffset);
  bool FArrowKeyHandling = false;
};

} // namespace lumora
