#pragma once
// The undo stack of a text edited in place. Every editing step first leaves
// a record: its operation, the line-column position to return to and, for
// changes of the text, a snapshot of the whole store in its stream format.
// Undo pops one record, puts the snapshot back and returns the caret to the
// recorded position; there is no redo. A run of like operations keeps only
// its first record, so one undo takes back a whole run of typing.
#include <memory>
#include <vector>

#include "text/CaretInterfaces.h"

namespace lumora {

class IIFStrings;
class TMetaStream;

// The author undo of the shell has classes of the same names: these live in
// a namespace of their own, named wherever they are used.
namespace textundo {

class TUndoObj {
public:
  TUndoObj(uint16_t aOperator, TCaretPos aPos);
  ~TUndoObj();

  uint16_t FOperator;
  int32_t Fx;                           // column of the recorded position
  int32_t Fy;                           // line of the recorded position
  std::unique_ptr<TMetaStream> FStream; // the store's snapshot; none for caret moves
};

// The records, newest last.
class TUndoStack {
public:
  void Push(std::unique_ptr<TUndoObj> aObj) { fItems.push_back(std::move(aObj)); }
  std::unique_ptr<TUndoObj> Pop();
  const TUndoObj *Peek() const { return fItems.empty() ? nullptr : fItems.back().get(); }
  int32_t Count() const { return int32_t(fItems.size()); }
  void Clear() { fItems.clear(); }
  // Whether any record changed the text: codes other than 1, 2 and 5 to 8.
  bool Modified() const;

private:
  std::vector<std::unique_ptr<TUndoObj>> fItems;
};

// Whether records of operation aOperator only move the caret.
bool IsPositionRecord(uint16_t aOperator);

class TAbUndo final : public IUndo {
public:
  // aUndoCount is kept but does not limit the stack.
  TAbUndo(IAbIO *aIO, IIFStrings &aText, ILCCaret &aCaret, int32_t aUndoCount);
  ~TAbUndo() override;

  // The input control the stack was made for; null in tests without one.
  IAbIO *IO() const { return FIO; }
  const TUndoStack &Stack() const { return FStack; }
  int32_t MaxCount() const { return FMax; }

  void Add(uint16_t aOperator, TCaretPos aPos) override;
  void Add(uint16_t aOperator) override;
  bool CanUndo() const override { return FEnabled && FStack.Count() > 0; }
  void Clear() override { FStack.Clear(); }
  // Pops the newest record, puts its snapshot back and moves the caret to
  // its position. Nothing on an empty stack.
  void ExecuteUndo() override;
  bool Enabled() const override { return FEnabled; }
  void SetEnabled(bool aValue) override { FEnabled = aValue; }
  bool Modified() const override { return FStack.Modified(); }

private:
  // Pushes aObj unless it repeats the newest record.
  void Push(std::unique_ptr<TUndoObj> aObj);

  ILCCaret *FCaret;
  bool FEnabled = true;
  IAbIO *FIO;
  IIFStrings *FIFText;
  int32_t FMax;
  TUndoStack FStack;
};

} // namespace textundo

} // namespace lumora
