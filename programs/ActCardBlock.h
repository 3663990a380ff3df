#pragma once
// The card operation block "ACTカード操作": swaps two cards of a card list
// (both glide to each other's places at once and take their letters with
// their new places) or raises two cards. Its work "ACTカードワーク" keeps
// the two card letters in the first two option characters of its command
// record. The next block of the program starts when both moves have ended.
#include "core/model/CoreContext.h"
#include "programs/ActBlock.h"

namespace lumora {

class TActTimer;
class TCardListBlock;
class TItemList;
class TObjClassList;

class TActCardBlock : public TActBlock {
  LUMORA_OBJECT(TActCardBlock, TActBlock)
public:
  static constexpr const char16_t *kKindName = u"ACTカード操作";
  static TObjInfo GetObjInfo();
  void InitFace() override;
  TCommonObj *CreateActWork() override;

protected:
  TActCardBlock();
};

class TActCardWork : public TActWork {
  LUMORA_OBJECT(TActCardWork, TActWork)
public:
  static constexpr const char16_t *kKindName = u"ACTカードワーク";
  static TObjInfo GetObjInfo();
  void CreateMode(TSysMode aMode) override;

protected:
  TActCardWork() = default;
};

// The executor of a card work (and of a shape work): raises cards, or has
// the list's two sprites play the two moves of a swap (a list stored
// without its sprites has its moves played here on tick timers); the last
// move to end hands over to the next block.
class TActCardWorkExec : public TActWorkExec {
public:
  using TActWorkExec::TActWorkExec;
  // Stops the moves still running, without handing over.
  ~TActCardWorkExec() override;
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
  // The list the work acts on: the card list (for a shape work the shape
  // list) bound to the block, else the first of the book.
  TCommonObj *ListOf() const;
  // The card moves still running.
  int RunCount() const { return FRunCount; }
  // The timers of the moves still running.
  const std::vector<TActTimer *> &Timers() const { return FTimers; }

  // ---- The card sprites' moves ----
  // A move started on aTimer: counted until its end event, undo waits
  // while it runs.
  void AddMove(TActTimer *aTimer);
  // aTimer stops (or its process goes): it is no longer waited for.
  void ForgetMove(TActTimer *aTimer);
  // The end event of every card move: the last one hands over.
  void ActCardTerminate() { MoveEnded(); }
  // Lets a card process see that the executor is gone.
  std::weak_ptr<int> Alive() const { return FAlive; }

private:
  // The items of letters a and b swap places: both sprites of aList play
  // the moves, or, for a list stored without its sprites, the executor
  // itself on tick timers.
  bool ExecSwapCard(TItemList &aList, int a, int b);
  // The named cards are raised; a list with card sprites runs its first
  // without motion, which the run waits for. With coMove_absxy the first
  // named card also glides to MovePos (its top left, page coordinates),
  // and the run waits for that move as well.
  bool ExecCardAct(TCardListBlock &aList, int a, int b);
  // aSprite plays the work on a copy of its commands, so that the move's
  // destination is not kept in the work.
  bool CardSpriteAct(TCommonObj *aSprite);
  // One card glides to aDest; its timer's end lowers the run count.
  void StartMove(TCommonObj *aCard, TRealPoint aDest);
  void MoveEnded();

  // While a card moves, undo waits (it would replace the card under the
  // move); the locks taken by the moves still running, and the context
  // whose undo stack holds them.
  void Lock();
  void Unlock();
  int FLocks = 0;
  TKeptContext FLockedIn;
  int FRunCount = 0;
  std::vector<TActTimer *> FTimers;
  // The timers the executor made itself (the others are the card
  // processes').
  std::vector<TActTimer *> FOwnTimers;
  // Lets a timer's end event see that the executor is gone.
  std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};

// The shape operation block "ACT図形操作": its work "ACT図形ワーク" runs
// as a card work on the shape list, swapping two shapes.
class TActShapeBlock : public TActBlock {
  LUMORA_OBJECT(TActShapeBlock, TActBlock)
public:
  static constexpr const char16_t *kKindName = u"ACT図形操作";
  static TObjInfo GetObjInfo();
  void InitFace() override;
  TCommonObj *CreateActWork() override;

protected:
  TActShapeBlock();
};

// Stored options: the work's, then Int64 source and destination list ids
// (kept for the property page; no run reads them).
class TActShapeWork : public TActWork {
  LUMORA_OBJECT(TActShapeWork, TActWork)
public:
  static constexpr const char16_t *kKindName = u"ACT図形ワーク";
  static TObjInfo GetObjInfo();
  void CreateMode(TSysMode aMode) override;
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;

  int64_t FFromItem = 0;
  int64_t FToItem = 0;

protected:
  TActShapeWork() = default;
};

void RegisterCardBlockClasses(TObjClassList &aList);

} // namespace lumora
