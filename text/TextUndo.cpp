#include "text/TextUndo.h"

#include "core/stream/MetaStream.h"
#include "text/TextStore.h"

namespace lumora {
namespace textundo {

TUndoObj::TUndoObj(uint16_t aOperator, TCaretPos aPos)
    : FOperator(aOperator), Fx(aPos.Col), Fy(aPos.Line) {}

TUndoObj::~TUndoObj() = default;

bool IsPositionRecord(uint16_t aOperator) {
  // Besides a click and a move, the codes 5 to 8 only move the caret too.
  constexpr uint16_t kFirstOtherPosition = 5, kLastOtherPosition = 8;
  return aOperator == kUndoClick || aOperator == kUndoMove ||
         (aOperator >= kFirstOtherPosition && aOperator <= kLastOtherPosition);
}

std::unique_ptr<TUndoObj> TUndoStack::Pop() {
  if (fItems.empty()) return nullptr;
  std::unique_ptr<TUndoObj> top = std::move(fItems.back());
  fItems.pop_back();
  return top;
}

bool TUndoStack::Modified() const {
  for (const auto &item : fItems)
    if (!IsPositionRecord(item->FOperator)) return true;
  return false;
}

TAbUndo::TAbUndo(IAbIO *aIO, IIFStrings &aText, ILCCaret &aCaret, int32_t aUndoCount)
    : FCaret(&aCaret), FIO(aIO), FIFText(&aText), FMax(aUndoCount) {}

TAbUndo::~TAbUndo() = default;

void TAbUndo::Push(std::unique_ptr<TUndoObj> aObj) {
  // A run of like operations keeps only the record made before its first
  // step; clicks repeat only at the same spot, font changes never.
  if (const TUndoObj *top = FStack.Peek(); top && top->FOperator == aObj->FOperator) {
    const bool repeats = aObj->FOperator == kUndoClick ? top->Fx == aObj->Fx && top->Fy == aObj->Fy
                                                       : aObj->FOperator != kUndoFont;
    if (repeats) return;
  }
  FStack.Push(std::move(aObj));
}

void TAbUndo::Add(uint16_t aOperator, TCaretPos aPos) {
  if (!FEnabled) return;
  auto obj = std::make_unique<TUndoObj>(aOperator, aPos);
  TMetaStream snapshot;
  FIFText->SaveToStream(snapshot);
  if (snapshot.Size() > 0) {
    obj->FStream = std::make_unique<TMetaStream>();
    snapshot.SetPosition(0);
    obj->FStream->CopyFrom(snapshot, snapshot.Size());
  }
  Push(std::move(obj));
}

void TAbUndo::Add(uint16_t aOperator) {
  if (!FEnabled) return;
  const TCaretPos pos = FCaret->LCPos();
  if (aOperator == kUndoFont) {
    Add(aOperator, pos);
    return;
  }
  Push(std::make_unique<TUndoObj>(aOperator, pos));
}

void TAbUndo::ExecuteUndo() {
  if (FStack.Count() == 0) return;
  // Nothing is recorded while the text is put back.
  struct TResume {
    TAbUndo &Undo;
    ~TResume() { Undo.FEnabled = true; }
  } resume{*this};
  FEnabled = false;
  TLogScope scope(FCaret->Log(), FCaret);
  const std::unique_ptr<TUndoObj> obj = FStack.Pop();
  if (!IsPositionRecord(obj->FOperator) && obj->FStream) {
    obj->FStream->SetPosition(0);
    FIFText->LoadFromStream(*obj->FStream);
  }
  FCaret->Log().SetLogLC({obj->Fy, obj->Fx});
}

} // namespace textundo
} // namespace lumora
