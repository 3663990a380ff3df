#pragma once
// The text editor setup of one text object: what joins its text store to
// the layout, painter, input control, caret and undo, and through which the
// text objects, the block programs' property panel and the character palette
// reach a text. The concrete editor setup implements every operation.
#include <memory>

#include "core/geometry/Geometry.h"
#include "platform/graphics/Types.h"
#include "text/EditorTypes.h"

namespace lumora {

class IAbIO;
class IDrawer;
class IIFStrings;
class TBaseIO;
class TCanvas;
class TEditorForm;
class TFont;
class TMetaStream;
class TPopupMenu;
class TScrollBar;
class TStrAttr;

class TEditorIf {
public:
  virtual ~TEditorIf();
  TEditorIf(const TEditorIf &) = delete;
  TEditorIf &operator=(const TEditorIf &) = delete;

  int32_t BevelWidth() const { return FBevelWidth; }
  const std::shared_ptr<TFont> &Font() const { return FFont; }
  bool Kinsoku() const { return FKinsoku; }
  bool BorderLine() const { return FBorderLine; }
  TTextAlign TextAlign() const { return FTextAlign; }
  TTextLayout Layout() const { return FLayout; }
  bool LabelObj() const { return FLabelObj; }
  TTextWrap WordWrap() const { return FWordWrap; }
  const TRealRect &Margin() const { return FMargin; }
  IDrawer *Drawer() const { return FDrawer.get(); }
  IIFStrings *TextIF() const { return FIFText.get(); }

  virtual TRect ClipRect() const = 0;
  virtual bool Modified() const = 0;
  virtual bool ReadOnly() const = 0;
  virtual bool SymbolIndicate() const = 0;
  virtual void SetModified(bool aValue) = 0;
  virtual void SetMargin(const TRealRect &aValue) = 0;
  virtual void SetPopupMenu(TPopupMenu *aValue) = 0;
  virtual void SetReadOnly(bool aValue) = 0;
  virtual void SetSymbolIndicate(bool aValue) = 0;
  // aDrawClass names the painter class of the text object.
  virtual IDrawer *CreateDrawer(int aDrawClass, const TRect &aDrawRect,
                                const TRealRect &aMargin) = 0;
  // Creates caret, input control and undo over the editor window for
  // in-place editing.
  virtual IAbIO *Construct(TEditorForm *aParent) = 0;
  // Ends in-place editing.
  virtual void Close() = 0;
  // The attributes of the item at the caret or at the selection.
  virtual TStrAttr *CurrentAttr() = 0;
  virtual void Draw(TCanvas &aCanvas, int aX, int aY) = 0;
  // No item besides the end-of-text item.
  virtual bool Empty() const = 0;
  virtual IAbIO *IO() = 0;
  virtual void RefreshCaret() = 0;
  virtual void SetBoundsRect(const TRect &aRect) = 0;
  virtual void SetFocus() = 0;
  virtual void TextChanged() = 0;
  virtual void LoadFromStream(TMetaStream &aStream) = 0;
  virtual void SaveToStream(TMetaStream &aStream) = 0;

  // Frees the painter.
  void FreeDrawer();

protected:
  TEditorIf();

  float FSpecVersion = 0;
  int32_t FBevelWidth = 0;
  TRect FCanvasRect;
  std::shared_ptr<TFont> FFont; // the base font, shared with the first item of a new text
  int32_t FCharExtra = 0;       // base character spacing, percent
  TRealRect FMargin;            // millimetres
  TTextWrap FWordWrap;
  bool FKinsoku = false;
  bool FBorderLine = false;
  TTextAlign FTextAlign = taNone;
  TTextLayout FLayout = tlNone;
  bool FReadOnly = false;
  bool FLabelObj = false;
  IAbIO *FIO = nullptr;        // the input control while editing in place
  TBaseIO *FControl = nullptr; // not owned
  TScrollBar *FScroller = nullptr;
  std::unique_ptr<IIFStrings> FIFText;
  std::shared_ptr<IDrawer> FDrawer;
};

} // namespace lumora
