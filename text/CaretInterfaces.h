#pragma once
// The interfaces through which the text store, the caret object, the input
// control and the undo stack reach one another. Only the operations the
// store calls are declared here; the caret, input-control and undo parts add
// theirs beside them. None of them owns what it refers to.
#include <QString>
#include <cstdint>

#include "text/EditorTypes.h"

namespace lumora {

class ILCCaret;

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

// The caret object as the store sees it.
class ILCCaret {
public:
  // The log's position while a transaction is open, else the caret's.
  virtual TCaretPos Current() = 0;
  // The line-column position of the system caret, and moving it.
  virtual TCaretPos LCPos() = 0;
  virtual void SetLCPos(TCaretPos aPos) = 0;
  virtual TAbLog &Log() = 0;

protected:
  ~ILCCaret() = default;
};

// The caret object as the selection reaches it: the editing primitives that
// work at the log's position inside an open transaction.
class TAbCaret : public ILCCaret {
public:
  // The text of the line-column range aFrom to aTo (aFrom not after aTo),
  // lines joined by CR LF.
  virtual void GetRangeText(TCaretPos aFrom, TCaretPos aTo, QString &aText) = 0;
  // Deletes the range, the log standing at aFrom; aText receives what was
  // cut. Answers the store's Count afterwards.
  virtual int32_t DeleteRange(TCaretPos aFrom, TCaretPos aTo, QString &aText) = 0;
  // Splits the line at the log's position (Return).
  virtual void SplitLine() = 0;

protected:
  ~TAbCaret() = default;
};

// The caret side of the input control, which the caret object drives.
class ICaretIO {
protected:
  ~ICaretIO() = default;
};

// The input interface of the input control: how the text editor setup,
// the fraction input box and the character palette insert text.
class IAbIO {
public:
  virtual ~IAbIO() = default;
};

// The undo stack of one edited text.
class IUndo {
public:
  virtual ~IUndo() = default;
  // Records the state before operation aOperator at the line-column position aPos.
  virtual void Add(uint16_t aOperator, TCaretPos aPos) = 0;
};

// The undo operation of deleting characters or a selection.
inline constexpr uint16_t kUndoDelete = 15;

} // namespace lumora
