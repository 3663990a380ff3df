#pragma once
// The interfaces through which the text store, the caret object, the input
// control and the undo stack reach one another while a text is edited in
// place. None of them owns what it refers to.
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/graphics/Types.h"
#include "text/EditorTypes.h"

namespace lumora {

class ILCCaret;
class TAbSelector;
class TCanvas;
class TStrAttr;

// The position log of a caret object: while a transaction is open, edits
// work at the log's line-column position, and the log keeps the smallest and
// largest line and column it took (component by component) for the repaint
// that follows.
class TAbLog {
public:
  virtual ~TAbLog() = default;
  virtual int32_t Col() const = 0;
  virtual int32_t Line() const = 0;
  virtual TCaretPos LogLC() const = 0;
  virtual void SetCol(int32_t aValue) = 0;
  virtual void SetLine(int32_t aValue) = 0;
  virtual void SetLogLC(TCaretPos aValue) = 0;
  virtual TCaretPos BottomRight() const = 0;
  virtual bool MultiLine() const = 0;
  virtual TCaretPos TopLeft() const = 0;
  // Transactions nest; only the outermost EndLog moves and shows the caret.
  virtual void BeginLog(ILCCaret *aLCCaret) = 0;
  virtual void EndLog() = 0;
  virtual bool Loging() const = 0;
  // Moves the log by (aLine, aCol); refused (False) when either would become negative.
  virtual bool Move(int32_t aLine, int32_t aCol) = 0;
};

// Opens a transaction of the log for one scope and closes it also when an
// exception passes.
class TLogScope {
public:
  TLogScope(TAbLog &aLog, ILCCaret *aCaret) : fLog(aLog) { fLog.BeginLog(aCaret); }
  ~TLogScope() { fLog.EndLog(); }
  TLogScope(const TLogScope &) = delete;
  TLogScope &operator=(const TLogScope &) = delete;

private:
  TAbLog &fLog;
};

// The caret object: where the caret stands in line-column terms, and the
// editing primitives the input control, the selection, the undo stack and
// the editor setup use. Edits work at the log's position inside an open
// transaction of its position log.
class ILCCaret {
public:
  // Empties the text: one empty item in the end item's format; caret and log at (0, 0).
  virtual void Clear() = 0;
  // Removes the line break before display line aLine.
  virtual void JoinLine(int32_t aLine) = 0;
  // The log's position while a transaction is open, else the caret's.
  virtual TCaretPos Current() = 0;
  // Deletes aCount characters (a line break counts as one) at the log's
  // position; aText receives what the first step cut.
  virtual void DeleteChars(int32_t aCount, QString &aText) = 0;
  // Deletes the line-column range aFrom to aTo (aFrom not after aTo), the log
  // standing at aFrom; aText receives what was cut, lines joined by CR LF.
  // Answers the store's Count.
  virtual int32_t DeleteRange(TCaretPos aFrom, TCaretPos aTo, QString &aText) = 0;
  // Deletes the item of the current line; with aUnwrap its paragraph is unwrapped first.
  virtual void DeleteLine(bool aUnwrap) = 0;
  // Splits the line at the log's position (Return).
  virtual void SplitLine() = 0;
  // Replaces the whole text; lines split at CR LF, CR or LF.
  virtual void SetText(const QString &aText) = 0;
  // Inserts at the log's position and moves the log behind the text.
  virtual void InsertString(const QString &aText) = 0;
  // As InsertString, then rewraps the paragraph and carries the log's column
  // onto the wrapped lines (typed text).
  virtual void InsertStringWrap(const QString &aText) = 0;
  // Inserts an item at the start of the line below the log's line.
  virtual TCaretPos InsertItemBelow(const QString &aText, std::unique_ptr<TStrAttr> aAttr) = 0;
  virtual bool AtTextEnd() = 0;
  virtual bool OnEndItem() = 0;
  virtual bool AtLineStart() = 0;
  // The pixel area the last transaction touched.
  virtual TRect ChangedRect() = 0;
  // Moves the system caret; answers whether its pixel position changed.
  virtual bool Move(int32_t aLine, int32_t aCol) = 0;
  // The line-column position of a pixel point of the input control.
  virtual TCaretPos PosToLC(TPoint aPoint) = 0;
  // Inserts a text of several lines at the log's position (a paste).
  virtual void InsertLines(const QString &aText) = 0;
  // Selects the format of the current line's item into aCanvas.
  virtual void ApplyFont(TCanvas &aCanvas) = 0;
  // Formats a line-column range.
  virtual void SetRangeAttr(const TRange &aRange, const TStrAttr &aAttr) = 0;
  // The text of the line-column range aFrom to aTo, hard line ends as CR LF.
  virtual void GetRangeText(TCaretPos aFrom, TCaretPos aTo, QString &aText) = 0;
  // The line-column position of the system caret, and moving it.
  virtual TCaretPos LCPos() = 0;
  virtual void SetLCPos(TCaretPos aPos) = 0;
  // The text of the current display line.
  virtual QString GetLineText() = 0;
  virtual TAbLog &Log() = 0;
  // Replaces the text of the current line's item.
  virtual void SetLineText(const QString &aText) = 0;
  virtual void SetCaretVisible(bool aValue) = 0;

protected:
  ~ILCCaret() = default;
};

// The caret side of the input control, which the caret object drives.
class ICaretIO {
public:
  // The control's canvas, with the format at the caret selected.
  virtual TCanvas &Canvas() = 0;
  // The caret's point at half its height.
  virtual TPoint GetCaretPos() = 0;
  virtual TAbSelector &Selector() = 0;
  // Moves the caret to the pixel point aPos, as high as the font of the
  // first item with text at or after item aL.
  virtual void SetCaret(int32_t aL, TPoint aPos) = 0;
  virtual void CreateCaret(int32_t aHeight) = 0;
  virtual void SetCaretVisible(bool aValue) = 0;

protected:
  ~ICaretIO() = default;
};

class IUndo;

// The input interface of the input control: how the text editor setup,
// the fraction input box and the character palette insert text.
class IAbIO {
public:
  virtual ~IAbIO() = default;
  virtual void CopySelection() = 0;
  virtual bool ReadOnly() const = 0;
  virtual IUndo *GetUndo() = 0;
  // Arrow-key codes (37 to 40), each a character of aKeys.
  virtual void MoveCaret(const QString &aKeys) = 0;
  virtual void PaintTo(TCanvas &aCanvas) = 0;
  virtual void PasteClipboard() = 0;
  // Backspace (8), Tab (9), Return (13) and Delete (46), each a character of aKeys.
  virtual void ProcessKeys(const QString &aKeys, bool aBeginLog) = 0;
  // Inserts an atomic item (a fraction notation) in face aFontName.
  virtual void InsertCustom(const QString &aText, const QString &aFontName) = 0;
  // Typed or input-method text.
  virtual void InsertText(const QString &aText) = 0;
  virtual void InsertFontText(const QString &aText, const QString &aFontName) = 0;
  // Replaces the selection with aText in face aFontName.
  virtual void AddFontText(const QString &aText, const QString &aFontName) = 0;
  // A text that may hold line breaks.
  virtual void InsertPasteText(const QString &aText) = 0;
  virtual void SetSelectionAttr(const TStrAttr &aAttr) = 0;
  virtual void SelectAll() = 0;
  virtual void CancelSelect() = 0;
  virtual void CreateCaret(int32_t aHeight) = 0;
  virtual void SetCaretVisible(bool aValue) = 0;
  virtual void SetReadOnly(bool aValue) = 0;
  // Repaints the control at once.
  virtual void Update() = 0;
  virtual void SaveLC() = 0;
  virtual void SetSavedLC() = 0;
};

// The undo stack of one edited text.
class IUndo {
public:
  virtual ~IUndo() = default;
  // Records the state before operation aOperator at the line-column
  // position aPos, with a snapshot of the whole text.
  virtual void Add(uint16_t aOperator, TCaretPos aPos) = 0;
  // Records at the caret's position; a snapshot only for a font change.
  virtual void Add(uint16_t aOperator) = 0;
  virtual bool CanUndo() const = 0;
  virtual void Clear() = 0;
  virtual void ExecuteUndo() = 0;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool aValue) = 0;
  // Whether any record changed the text (not only moved the caret).
  virtual bool Modified() const = 0;
};

// The operations the editor records on its undo stack.
inline constexpr uint16_t kUndoClick = 1;   // a left-button press
inline constexpr uint16_t kUndoMove = 2;    // an arrow key that moved the caret
inline constexpr uint16_t kUndoPaste = 11;  // a paste of several lines
inline constexpr uint16_t kUndoType = 12;   // typed or input-method text
inline constexpr uint16_t kUndoReturn = 13; // Return
inline constexpr uint16_t kUndoBackspace = 14;
inline constexpr uint16_t kUndoFont = 17; // the font command
// The undo operation of deleting characters or a selection.
inline constexpr uint16_t kUndoDelete = 15;

} // namespace lumora
