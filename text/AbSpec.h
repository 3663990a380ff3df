#pragma once
// The editor setup behind every text object: it makes the text store with
// the object's layout class and the painter, and, while the object is
// edited in place, the caret object, the input control and the text undo
// stack. It holds the margins, wrapping, kinsoku, border, alignment,
// vertical layout and read-only flag of the text, and writes and reads
// them, followed by the text store, as the editor block of the object's
// record.
//
// Editor block (little-endian, fields back to back):
//   Single version (written 1.0); Boolean kinsoku; four Doubles, the left,
//   top, right and bottom margins in millimetres; Boolean border line;
//   wrap set byte (bit n for TWrap n); Boolean symbol display; align byte;
//   layout byte; Boolean read-only; then the text store's record.
// A block written before the version existed starts with the kinsoku flag:
// a first Single below 1.0 is read again from its first byte as the flag,
// and such a block has no read-only byte. On reading, a stored label layout
// becomes tlCenter, align and layout bytes out of range read as
// taLeftJustify and tlCenter, unknown wrap bits are dropped, margins that
// are not finite read as 0, and an item without a font takes the base font.
#include <QPointer>
#include <QScrollBar>
#include <functional>
#include <memory>

#include "text/EditorIf.h"
#include "text/EditorWin.h"
#include "text/InputControl.h"
#include "text/TextStore.h"
#include "text/TextUndo.h"

class QWidget;

namespace lumora {

class TAbCaret;
class TBaseIO;

// The painter classes a text object chooses from (CreateDrawer).
enum TDrawClass : int {
  dcDrawer = 0,   // the text box's author painter
  dcDrawerEx = 1, // the text box's presentation painter
};

// Makes a text object's own painter over a box of aRect's size for its
// store (in place of the painter classes above).
using TDrawerClass = std::function<std::shared_ptr<IDrawer>(const TRect &aRect, IIFStrings &aText)>;

class TAbSpec : public TEditorIf {
public:
  // The version written into every block.
  static constexpr float kSpecVersion = 1.0f;

  // A setup with the defaults (base font "ＭＳ ゴシック" 24, spacing 5,
  // automatic return, left aligned, centred, margins 0), a store of layout
  // class aAttrClass and a painter of class aDrawClass over aDrawRect.
  TAbSpec(const TAttrClass &aAttrClass, int aDrawClass, const TRect &aDrawRect);
  // The same with a painter that aDrawerClass makes, also when the painter
  // is made again.
  TAbSpec(const TAttrClass &aAttrClass, TDrawerClass aDrawerClass, const TRect &aDrawRect);
  // The same without a painter.
  TAbSpec(const TAttrClass &aAttrClass, const TRect &aDrawRect);
  ~TAbSpec() override;

  // ---- TEditorIf ----
  TRect ClipRect() const override;
  bool Modified() const override;
  bool ReadOnly() const override;
  bool SymbolIndicate() const override;
  // False also clears the undo stack.
  void SetModified(bool aValue) override;
  // Stores the margins, lets the painter convert them, takes its text area
  // as the canvas rectangle and re-wraps; while editing also resizes the
  // input control.
  void SetMargin(const TRealRect &aValue) override;
  void SetPopupMenu(TPopupMenu *aValue) override;
  void SetReadOnly(bool aValue) override;
  void SetSymbolIndicate(bool aValue) override;
  IDrawer *CreateDrawer(int aDrawClass, const TRect &aDrawRect, const TRealRect &aMargin) override;
  IAbIO *Construct(TEditorForm *aParent) override;
  void Close() override;
  TStrAttr *CurrentAttr() override;
  void Draw(TCanvas &aCanvas, int aX, int aY) override;
  bool Empty() const override;
  IAbIO *IO() override;
  void RefreshCaret() override;
  // While the input control shows: the painter takes the window's client
  // area, the control its bounds, and the text is wrapped and drawn again.
  void SetBoundsRect(const TRect &aRect) override;
  void SetFocus() override;
  void TextChanged() override;
  void LoadFromStream(TMetaStream &aStream) override;
  void SaveToStream(TMetaStream &aStream) override;

  // ---- Settings ----
  void SetKinsoku(bool aValue);
  void SetBorderLine(bool aValue) { FBorderLine = aValue; }
  void SetTextAlign(TTextAlign aValue) { FTextAlign = aValue; }
  void SetLayout(TTextLayout aValue) { FLayout = aValue; }
  void SetWordWrap(TTextWrap aValue) { FWordWrap = aValue; }
  void SetLabelObj(bool aValue) { FLabelObj = aValue; }
  float SpecVersion() const { return FSpecVersion; }
  int32_t CharExtra() const { return FCharExtra; }
  TIFStrings &Text() const { return static_cast<TIFStrings &>(*FIFText); }
  // The layout object of the store.
  TAttr &LayoutObj() const { return *FIFText->Attr(); }

  // ---- While editing ----
  TAbCaret *Caret() const { return FCaret.get(); }
  textundo::TAbUndo *Undo() const { return FUndo.get(); }
  TBaseIO *Control() const { return FControlRef.data(); }
  QScrollBar *Scroller() const { return FScrollBar.data(); }
  // The scroll bar's step: aAction is a QAbstractSlider::SliderAction,
  // aPos the position it moves to; aPos is set back when the text cannot
  // scroll further down.
  void ScrollBarScroll(int aAction, int &aPos);
  // The input control's wheel; always handled.
  bool MouseWheel(int aDelta);

private:
  void Init(const TAttrClass &aAttrClass);

  TDrawerClass FDrawerClass; // the object's own painter class; empty for the standard ones
  std::unique_ptr<TAbCaret> FCaret;
  std::unique_ptr<textundo::TAbUndo> FUndo;
  QPointer<TBaseIO> FControlRef; // the window owns the control
  QPointer<QWidget> FParent;
  QPointer<QScrollBar> FScrollBar;
  QPointer<QObject> FFilter;       // the wheel filter installed on the control
  QPointer<TPopupMenu> FPopupMenu; // the editor window's, which owns it
  bool FModified = false;
};

} // namespace lumora
