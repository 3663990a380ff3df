#pragma once
// Program blocks: captioned rounded rectangles chained top to bottom, each
// with a hidden work object that holds the block's command record. In
// presentation a clicked block hands its commands to the sprite bound to
// it; when the sprite's animation ends the block starts the next block of
// its chain, unless it ran alone or its commands run in parallel.
//
// Blocks chain by snapping the lower connector of one onto the upper
// connector of the next (the snapping engine calls AdsorbFrom and
// UnAdsorbFrom) or by linking; the upper block keeps the next one's name in
// Param.Text.
//
// Stored record of a block: its own object record whose size field counts
// everything up to the end of the embedded work record; inside its options,
// after the text object's (the drawable options and the editor block with
// the caption), the link tail of the kinds that have one; then the work's
// own object record, whose options are the single-link action's followed
// by the command record.
#include <memory>
#include <vector>

#include "core/book/ActBlockList.h"
#include "core/drawable/DrawExe.h"
#include "core/drawable/DrawLink.h"
#include "core/model/CoreContext.h"
#include "presentation/ForAction.h"
#include "programs/ActCommands.h"
#include "text/BalloonMemo.h"

namespace lumora {

class TActBlockExe;
class TActWork;
class TActWorkExec;

// The run mode of a block.
enum TActExecMode : uint8_t { actNormal, actSingle, actMulti };

class TCustomActBlock : public TBalloonMemo, public IFActProg {
  LUMORA_ABSTRACT_OBJECT(TCustomActBlock, TBalloonMemo)
public:
  // A block drawn as small as a palette cell is a bar whose caption cannot
  // be read: the palette shows the caption itself.
  static constexpr bool kDrawnInPalette = false;
  // Its copy is not laid out again.
  static constexpr bool kReMadeAfterCopy = false;
  static constexpr TColor kPortColor = 0xC0C0C0;
  static constexpr TColor kLinkedPortColor = 0x00FF00;
  // The connector dots: this far from the left edge, this wide and high at
  // zoom 1.
  static constexpr int kPortLeft = 14;
  static constexpr int kPortSize = 14;
  // Smallest width and height a reshape may leave.
  static constexpr double kMinWidth = 50;
  static constexpr double kMinHeight = 5;

  ~TCustomActBlock() override;

  // ---- Virtual operations added here ----
  virtual void CreateLink();
  // The work made through the class registry ("ACTワーク").
  virtual TCommonObj *CreateActWork();
  // Sets the caption.
  virtual void InitFace() = 0;
  // The first block among the block's link partners.
  virtual TCustomActBlock *GetNextBlock();
  virtual void DrawInPort(TCanvas &aCanvas, const TRect &aRect);
  virtual void DrawOutPort(TCanvas &aCanvas, const TRect &aRect);

  // ---- IFActProg ----
  TActClass GetActClass() override { return acStatement; }
  TCommonObj *GetActBlock() override { return this; }
  TCommonObj *GetActWork() override;
  TCommonObj *GetActSprite() override;
  void SetActSprite(TCommonObj *aSprite) override;

  // ---- TCommonObj and drawable overrides ----
  void CreateMode(TSysMode aMode) override;
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  using TBalloonMemo::DrawObj;
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  void ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) override;
  // Stops a running animation of the block's sprite without handing over.
  void Close() override;
  // The block's record, its registration, then the work's record.
  void LoadFromMStream(TMetaStream &aStream) override;
  // The block's record and the work's, under one size.
  void SaveToMStream(TMetaStream &aStream) override;
  void UpdateLink(TCommonObj *aCompo) override;
  void SetLinkedId(int64_t aId) override;
  bool ICan(TActKind aTask) override;
  TCommonObj *LinkObjFrom(TCommonObj *, int, int) override { return this; }
  bool CanDrag(TCommonObj *aObj) override;
  // Width at least kMinWidth, height at least kMinHeight, point 2 right of
  // and below point 0.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // The rectangle re-laid after corner pNo moved; the connectors keep their
  // x on the top and bottom edges.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  int MinGrabs() override { return 6; }
  // Points 4 and 5 are the connectors, not a balloon's tail: a block keeps
  // the text object's hit test (its lower connector counts), creation,
  // opposite grabs and values.
  bool PtInObj(TPoint pPoint) override { return TCustomEditor::PtInObj(pPoint); }
  bool IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint> pRect,
                   TPoint pNew) override {
    return TCustomEditor::IsCreateEnd(pButton, pSequence, pRect, pNew);
  }
  int OppositeGrab(int pGrab) override { return TCustomEditor::OppositeGrab(pGrab); }
  bool Data(const QString &aCommand, const QVariantList &aArg) override {
    return TCustomEditor::Data(aCommand, aArg);
  }
  // Links the partner when the connectors met are this block's lower and
  // the partner's upper one, or the other way round.
  void AdsorbFrom(TRealPoint aPoint, IRepresent *aObj) override;
  // Releases the forward (kind 10), back (9) or both links (8); a null
  // partner stands for the block's own next block.
  void UnAdsorbFrom(int aKind, TRealPoint aPoint, IRepresent *aObj) override;

  // ---- Properties ----
  bool Running();
  void SetRunning(bool aValue);
  TCommonObj *ActBackLink() const { return FActBackLink; }
  void SetActBackLink(TCommonObj *aBlock) { FActBackLink = aBlock; }
  TActWork *Work() const;
  TActCommands *Commands() const;
  // "A links B": the link, the name, B's back link; both re-made.
  void LinkBlock(TCustomActBlock *aNext);
  void UnlinkNext();

  double FZMZoom = 1.0;

protected:
  TCustomActBlock();
  explicit TCustomActBlock(const TObjParam &aParam);
  void AfterConstruction() override;
  // Link tail inside the options.
  virtual void ActLoadOption(TMetaStream &) {}
  virtual void ActSaveOption(TMetaStream &) {}
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;
  // The grab mode of the block's grab at aPoint; empty when none.
  TGrabMode ModeAt(IRepresent *aRep, TRealPoint aPoint);

  TCommonObj *FActBackLink = nullptr;
  std::unique_ptr<TCommonObj> FActWork;
};

class TActBlock : public TCustomActBlock {
  LUMORA_OBJECT(TActBlock, TCustomActBlock)
public:
  static constexpr const char16_t *kKindName = u"ACTブロック";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam(const QString &aKind);

  void InitFace() override;
  float GetVersion() const override;
  bool CanDrag(TCommonObj *aObj) override;
  // Authoring: the text object's own state. Presenting: the block state
  // (TExActBlockEvent) when it is of the class asked for, else none.
  const TObjEventClass *OwnEvent(TMouseEventHandler *aHandle,
                                 const TObjEventClass *aEvent) override;
  void UpdateLink(TCommonObj *aCompo) override;
  // Snapping in presentation re-makes the blocks of the page shown.
  void AdsorbFrom(TRealPoint aPoint, IRepresent *aObj) override;
  void UnAdsorbFrom(int aKind, TRealPoint aPoint, IRepresent *aObj) override;

  // The first stored link-tail id until it is resolved.
  const std::vector<int64_t> &TargetArray() const { return FTargetId; }
  // Adds the object of the first stored id in aCompo's pool.
  virtual void ActUpdateLink(TCommonObj *aCompo);

protected:
  TActBlock();
  explicit TActBlock(const TObjParam &aParam);
  // Int32 count: 0 nothing, 1 one Int64 id; another count is left unread.
  void ActLoadOption(TMetaStream &aStream) override;
  // A plain block writes no tail.
  void ActSaveOption(TMetaStream &) override {}

  std::vector<int64_t> FTargetId;
};

// The block that a block factory makes.
class TActionBlock : public TActBlock {
  LUMORA_OBJECT(TActionBlock, TActBlock)
protected:
  TActionBlock() = default;
};

// The link of a block: one partner, normally the next block.
class TActBlockLink : public TDrawLink {
public:
  using TDrawLink::TDrawLink;
  bool CanLink(TCommonObj *aObj) override;
  bool DoLink(TCommonObj *aObj) override;
  void RemoveLink(TCommonObj *aObj) override;
};

// The presentation executor of statement blocks.
class TActBlockExe : public TDrawExe {
public:
  explicit TActBlockExe(TCommonObj *aSelf);
  ~TActBlockExe() override;

  // Nothing while the block is running.
  void ExecRoot(TPoint aPos) override;
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
  // The end of the block's animation: saved commands back, then the next
  // block unless the block ran alone.
  virtual void ActTerminate();
  // The end event a timer holds for this executor: it does nothing once
  // the executor is gone.
  std::function<void()> TerminateEvent();

  TActExecMode FExecMode = actNormal;

private:
  std::shared_ptr<TActBlockExe *> FAlive;
};

// The work object "ACTワーク": the hidden action that carries a block's
// command record.
class TActWork : public TFor_Action, public IFActProg {
  LUMORA_OBJECT(TActWork, TFor_Action)
public:
  static constexpr const char16_t *kKindName = u"ACTワーク";
  // A program's work step sends nothing to a group.
  static constexpr bool kSendsSignal = false;
  static TObjInfo GetObjInfo();

  ~TActWork() override;

  void CreateMode(TSysMode aMode) override;
  // Draws nothing and is never hit.
  using TFor_Action::DrawObj;
  void DrawObj(TCanvas &, std::span<const TRealPoint>) override {}
  void Paint(TCanvas &) override {}
  using TFor_Action::Paint;
  bool PtinSelf(TRealPoint, TSearch) override { return false; }
  TCommonObj *Search(TRealPoint, TSearch) override { return nullptr; }
  // The single-link action's options, then the command record.
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;

  // ---- IFActProg ----
  TActClass GetActClass() override { return acWork; }
  // The block that owns the work, from the registry.
  TCommonObj *GetActBlock() override;
  TCommonObj *GetActWork() override { return this; }
  TCommonObj *GetActSprite() override;
  void SetActSprite(TCommonObj *aSprite) override;

  TActCommands &ActCommand() { return *FActCommand; }
  TActWorkExec *WorkExec() const;

  // Set at each run: the commands hold coParable.
  bool FParable = false;
  // The block that owns the work (set by the block).
  TCustomActBlock *FOwnerBlock = nullptr;

protected:
  TActWork();

  std::unique_ptr<TActCommands> FActCommand;
};

// The work's link: what an action links, and works.
class TActWorkLink : public TFor_ActLink {
public:
  using TFor_ActLink::TFor_ActLink;
  bool CanLink(TCommonObj *aObj) override;
};

// The executor of a work.
class TActWorkExec : public TForActEx {
public:
  using TForActEx::TForActEx;
  ~TActWorkExec() override;

  // Appends the work and plays it on the bound sprite.
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
  bool ActExec(TCommonObj *aSprite) override;
  // FSprite := aSprite, then ActExec; False when anything fails.
  virtual bool SpriteActExec(TCommonObj *aSprite);
  // One command alone (coShow, coRaise, ...): the sprite's target acts it.
  void SingleCommand(TAct aCommand, TCommonObj *aSprite);
  // The commands saved for a converted run go back into the work.
  void RestoreCommands();

  TCommonObj *ActSprite() const { return FSprite; }
  void SetActSprite(TCommonObj *aSprite) { FSprite = aSprite; }
  bool HasSavedCommands() const { return FSaveCommand != nullptr; }

  bool FContinue = false;

private:
  TCommonObj *FSprite = nullptr;
  std::unique_ptr<TActCommands> FSaveCommand;
};

// The block factory "Blockファクトリ": a balloon that makes one block.
class TActionBlockFactory : public TBalloonMemo, public IFActProg {
  LUMORA_OBJECT(TActionBlockFactory, TBalloonMemo)
public:
  // Its copy is not laid out again.
  static constexpr bool kReMadeAfterCopy = false;
  static constexpr const char16_t *kKindName = u"Blockファクトリ";
  static TObjInfo GetObjInfo();

  TActClass GetActClass() override { return acStatement; }
  TCommonObj *GetActBlock() override { return FActBlock.get(); }
  TCommonObj *GetActWork() override;
  TCommonObj *GetActSprite() override;
  void SetActSprite(TCommonObj *aSprite) override;

protected:
  TActionBlockFactory();
  void AfterConstruction() override;

  std::unique_ptr<TActBlock> FActBlock;
};

} // namespace lumora
