#pragma once
// The selection of a text being edited in place. The selector keeps the
// anchor and the moving end as line-column positions, in the order the user
// made them, and records the highlighted area into a picture of its own,
// which the input control draws over the text; moving the selection thus
// never records the text again.
#include <cstdint>

#include "core/support/InputTypes.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Types.h"
#include "text/EditorTypes.h"

namespace lumora {

class IDrawer;
class IIFStrings;
class IUndo;
class ILCCaret;
class TCanvas;

class TAbSelector {
public:
  virtual ~TAbSelector() = default;

  // Brings the picture up to date after the end moved (aSelected: the
  // selection is wanted); answers False when there was nothing to do and the
  // selection was cancelled.
  virtual bool Refresh(IDrawer &aDrawer, bool aSelected) = 0;
  // Moves the end to aPos and refreshes.
  virtual void ExtendTo(IDrawer &aDrawer, TCaretPos aPos) = 0;
  virtual void SelectAll() = 0;
  virtual void CopyToClipboard() = 0;
  virtual void DblClick() {}
  virtual void MouseDown(TMouseButton aButton, TShiftState aShift, int32_t aLine, int32_t aCol) = 0;
  virtual void MouseMove(TShiftState aShift) = 0;
  virtual void MouseUp() {}
  virtual void CancelSelect() = 0;
  // Backspace, Return and Delete delete the selection (Return then breaks
  // the line there); other codes do nothing.
  virtual void PutCtlChars(uint16_t aCtrl) = 0;
  virtual void PaintTo(TCanvas &aCanvas, int32_t aLeft, int32_t aTop) = 0;
  // Selects the whole item holding the anchor.
  virtual void SelectCell() = 0;
  virtual bool Selected() const = 0;
  // The selection ordered: top before last.
  virtual TRange SelectRenge() const = 0;
  virtual void SetMargin(const TRect &aDrawRect, const TRect &aMargin) = 0;
  // Records the highlight of the kept range; a begin or end with a line of
  // 0 or more replaces the kept one first.
  virtual void UpdateSelect(IDrawer &aDrawer, TCaretPos aBegin, TCaretPos aEnd) = 0;

  IUndo *FUndo = nullptr; // given by the input control
  bool CanUpdate = false; // the picture must be recorded again
};

class TSelector : public TAbSelector {
public:
  TSelector(ILCCaret &aCaret, IIFStrings &aText);

  bool Refresh(IDrawer &aDrawer, bool aSelected) override;
  void ExtendTo(IDrawer &aDrawer, TCaretPos aPos) override;
  void SelectAll() override;
  void CopyToClipboard() override;
  void MouseDown(TMouseButton aButton, TShiftState aShift, int32_t aLine, int32_t aCol) override;
  void MouseMove(TShiftState aShift) override;
  void CancelSelect() override;
  void PutCtlChars(uint16_t aCtrl) override;
  void PaintTo(TCanvas &aCanvas, int32_t aLeft, int32_t aTop) override;
  void SelectCell() override;
  bool Selected() const override { return FSelected; }
  TRange SelectRenge() const override;
  void SetMargin(const TRect &aDrawRect, const TRect &aMargin) override;
  void UpdateSelect(IDrawer &aDrawer, TCaretPos aBegin, TCaretPos aEnd) override;

  TCaretPos BeginLC() const { return FBeginLC; }
  TCaretPos EndLC() const { return FEndLC; }
  // The recorded highlight.
  const TMetafile &SelectFile() const { return FSelectFile; }

private:
  // Moves the moving end to aPos.
  void SetEnd(TCaretPos aPos);
  // The text of one display line between two columns, atomic items whole.
  QString LineText(int32_t aLine, int32_t aFrom, int32_t aTo) const;

  TSafetyMetafile FSelectFile;
  TRect FDrawRect;
  TRect FMargin;
  bool FSelected = false;
  TCaretPos FBeginLC;
  TCaretPos FEndLC;
  TCaretPos FSelectEnd{-1, -1};
  TCaretPos FSelectTop{-1, -1};
  ILCCaret *FCaret;
  IIFStrings *FText;
};

} // namespace lumora
