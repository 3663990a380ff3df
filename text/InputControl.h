#pragma once
// The in-place input control of the text editor: a borderless control that
// covers the text of a text object while it is edited. It turns keys, typed
// characters, input-method text, mouse input and clipboard requests into
// edits through the caret object and the selector, records the undo steps,
// repaints only the area an edit changed and keeps an optional vertical
// scroll bar in step. It draws its own caret (2 pixels wide, as high as the
// font at the caret, blinking) and, while the input method composes, the
// composition underlined at the caret; the composition never enters the
// text or the undo stack.
//
// Text enters only as code page 932 can store it: a typed character, an
// input-method result or a paste holding a character the code page cannot
// hold inserts nothing, and the control reports the character through
// OnRefused (by default a tooltip at the caret, which leaves the focus where
// it is: losing the focus ends the edit).
#include <QPoint>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/model/CoreContext.h"
#include "text/Caret.h"
#include "text/CaretInterfaces.h"

class QScrollBar;
class QTimer;

namespace lumora {

class IDrawer;
class IIFStrings;
class TBitmap;
class TFont;
struct TTextContext;

// The face of the arithmetic symbol font, which has no kana or kanji.
bool IsLumoraFace(const QString &aFace);

// The window an in-place editor lives in, with an optional vertical scroll
// bar along its right edge.
class TEditorForm : public QWidget {
  Q_OBJECT
public:
  // The window of an edit opened in aContext (none: a bare editor).
  explicit TEditorForm(QWidget *aParent = nullptr, TCoreContext *aContext = nullptr);

  QScrollBar *ScrollBar() const { return FScrollBar; }
  // Makes the scroll bar (a child of the form, along its right edge).
  QScrollBar *CreateScrollBar();
  // The text part of the context the edit was opened in while that runs;
  // null without one, and once it has ended (a window freed from the event
  // loop may outlive it, and still see events meanwhile).
  TTextContext *LiveText() const;

protected:
  void resizeEvent(QResizeEvent *aEvent) override;

  QScrollBar *FScrollBar = nullptr;

private:
  TKeptContext FContext;
};

class TAbIO : public QWidget, public IAbIO {
  Q_OBJECT
public:
  // A control over the painter and the caret object, not read-only; makes
  // its selector and installs it in the painter.
  TAbIO(QWidget *aOwner, IDrawer &aDrawer, TAbCaret &aCaret);
  ~TAbIO() override;

  // Gives the undo stack to the control and to its selector.
  void SetUndoIF(IUndo *aUndo);
  ILCCaret &LCCaret() const { return *FCaret; }

  // Repaints what the last transaction of the caret's log changed.
  virtual void RepaintChanged(ILCCaret &aCaret) = 0;
  virtual void ScrollLines(int32_t aDelta) = 0;
  // Records the text again and repaints aRect.
  virtual void RedrawRect(const QRect &aRect) = 0;
  // The store's change notification.
  virtual void UpdateDraw() = 0;

  bool ReadOnly() const override { return FReadOnly; }
  IUndo *GetUndo() override { return FUndo; }

protected:
  TAbCaret *FCaret;
  IIFStrings *FIFText;
  IDrawer *FDrawer;
  std::unique_ptr<TAbSelector> FSelector;
  TCaretPos FSaveLC;
  IUndo *FUndo = nullptr;
  bool FReadOnly = false;
};

class TBaseIO : public TAbIO, public ICaretIO {
  Q_OBJECT
public:
  // A child of aOwner, sized to its client area less 5 pixels, in front.
  // aScroller (not owned) is the owner's scroll bar, when there is one.
  TBaseIO(QWidget *aOwner, IDrawer &aDrawer, TAbCaret &aCaret, QScrollBar *aScroller = nullptr);
  ~TBaseIO() override;

  // What a refused character is reported to; the default shows the message
  // as a tooltip at the caret.
  std::function<void(const QString &aMessage)> OnRefused;
  const QString &LastRefusal() const { return FLastRefusal; }

  // The area invalidated since the last ResetInvalidated, for the tests of
  // the partial repaint.
  const QRegion &Invalidated() const { return FInvalidated; }
  void ResetInvalidated() { FInvalidated = QRegion(); }
  // The caret in the text: its top-left pixel, height and visibility.
  QPoint CaretPoint() const { return FCaretPoint; }
  // How far the view has slid along a line that runs past the right edge,
  // in pixels: the text is shown that much to the left.
  int ScrollX() const { return FScrollX; }
  int32_t CaretHeight() const { return FCaretHeight; }
  bool CaretShown() const { return FCaretVisible; }
  // The composition the input method shows at the caret.
  const QString &Preedit() const { return FPreedit; }

  // ICaretIO
  TCanvas &Canvas() override;
  TPoint GetCaretPos() override;
  TAbSelector &Selector() override { return *FSelector; }
  void SetCaret(int32_t aL, TPoint aPos) override;
  void CreateCaret(int32_t aHeight) override;
  void SetCaretVisible(bool aValue) override;

  // IAbIO
  void CopySelection() override;
  void MoveCaret(const QString &aKeys) override;
  void PaintTo(TCanvas &aCanvas) override;
  void PasteClipboard() override;
  void ProcessKeys(const QString &aKeys, bool aBeginLog) override;
  void InsertCustom(const QString &aText, const QString &aFontName) override;
  void InsertText(const QString &aText) override;
  void InsertFontText(const QString &aText, const QString &aFontName) override;
  void AddFontText(const QString &aText, const QString &aFontName) override;
  void InsertPasteText(const QString &aText) override;
  void SetSelectionAttr(const TStrAttr &aAttr) override;
  void SelectAll() override;
  void CancelSelect() override;
  void SetReadOnly(bool aValue) override;
  void Update() override;
  void SaveLC() override;
  void SetSavedLC() override;

  void RepaintChanged(ILCCaret &aCaret) override;
  void ScrollLines(int32_t aDelta) override;
  void RedrawRect(const QRect &aRect) override;
  void UpdateDraw() override;
  // Brings the scroll bar's range and position up to date; without one,
  // brings the caret's line into the lines shown.
  void UpdateScrollBar();

  // The face of the editor setup's base font.
  QString BaseFace() const;

  QVariant inputMethodQuery(Qt::InputMethodQuery aQuery) const override;

protected:
  bool event(QEvent *aEvent) override;
  bool focusNextPrevChild(bool aNext) override;
  void keyPressEvent(QKeyEvent *aEvent) override;
  void inputMethodEvent(QInputMethodEvent *aEvent) override;
  void mousePressEvent(QMouseEvent *aEvent) override;
  void mouseMoveEvent(QMouseEvent *aEvent) override;
  void mouseReleaseEvent(QMouseEvent *aEvent) override;
  void mouseDoubleClickEvent(QMouseEvent *aEvent) override;
  void focusInEvent(QFocusEvent *aEvent) override;
  void focusOutEvent(QFocusEvent *aEvent) override;
  void changeEvent(QEvent *aEvent) override;
  void paintEvent(QPaintEvent *aEvent) override;

private:
  // The text part of the edit's window (TEditorForm::LiveText); null when
  // the control stands in no such window.
  TTextContext *Text() const;
  // Backspace (8) or Delete (46) at the log's position.
  void DeleteChar(uint16_t aKey);
  // Return at the log's position.
  void NewLine();
  // A typed character or an input-method result.
  void TypeText(const QString &aText);
  // aText as it may enter the text; reports and answers false when it holds
  // a character code page 932 cannot hold.
  bool Admit(QString &aText);
  void Refuse(const QString &aMessage);
  // Invalidates aRect (and remembers it for the tests).
  void Invalidate(const QRect &aRect);
  // The caret's rectangle as shown in the control.
  QRect CaretRect() const;
  // The width of the composition as shown, 0 when there is none.
  int PreeditWidth() const;
  // Slides the view along the line so that the caret, and the composition
  // after it, stay in sight; repaints when it moves.
  void FollowCaretAcross();
  // Without a scroll bar: shows the caret's line when it has left the view.
  void FollowCaretLines();
  // The composition's height, and the area it is shown in at the caret.
  int PreeditHeight() const;
  QRect PreeditArea() const;
  // The font the composition is shown in: the caret's font, the base face
  // for the arithmetic symbol font.
  TFont CompositionFont() const;
  // Whether the display line aLine ends softly (the paragraph goes on below).
  bool LineEndsSoft(int32_t aLine) const;
  // Repaints, after an edit, from the top of the changed area to the bottom
  // when the paragraph edited was wrapped before or after it.
  void NoteWrappedParagraph();
  void ResetBlink();

  QScrollBar *FScrollBar;
  // Where the left button went down while a drag may go on; (-1, -1) when
  // none.
  QPoint FOpenPos{-1, -1};
  int32_t FCaretHeight = 20;
  int32_t FBarMax = -1;     // the line count the scroll bar was last set up for
  QPoint FCaretPoint{0, 0}; // in the text's pixels, before the slide
  int FScrollX = 0;
  bool FCaretVisible = false;
  bool FBlinkOn = true;
  bool FRepaintBelow = false; // the next repaint reaches to the bottom
  QTimer *FBlink;
  QString FPreedit;
  int FPreeditCursor = 0;
  QString FLastRefusal;
  QRegion FInvalidated;
  std::unique_ptr<TBitmap> FCanvasBitmap; // the canvas the caret object measures on
};

} // namespace lumora
