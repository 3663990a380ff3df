#pragma once
// The blocks between the head and the end of a program. The move, rotate
// and halt blocks hand their command record to the sprite, which animates;
// they differ only in their face, catalogue entry and property pages. The
// setup block "SpriteParam設定" changes the sprite's target and parameters
// at once, without animation, and goes straight on to the next block. The
// end block "ACT終端" ends a program: it clears the running flag and passes
// the run to the object it links to.
//
// Link tail of motion, setup and end blocks: Int32 count (0 or 1) and,
// when 1, the Int64 id of the block's first partner.
#include "programs/ActBlock.h"

namespace lumora {

class TActMotion : public TActBlock {
  LUMORA_ABSTRACT_OBJECT(TActMotion, TActBlock)
public:
  // The partners are let go before the base unlinks: a partner freed
  // before the block must not be looked at.
  ~TActMotion() override;
  void CreateLink() override;
  // In presentation the block executor (the setup block's its own).
  void CreateMode(TSysMode aMode) override;
  // A sprite among the partners (the first in pool order) is bound in
  // place of aSprite.
  void SetActSprite(TCommonObj *aSprite) override;

protected:
  // Selectable from the start, as every read of its record makes it.
  explicit TActMotion(const TObjParam &aParam);
  // The text-object options, atSelectable, then the tail when data is
  // left.
  void LoadOption(TMetaStream &aStream) override;
  void ActSaveOption(TMetaStream &aStream) override;
};

class TActMoverBlock : public TActMotion {
  LUMORA_OBJECT(TActMoverBlock, TActMotion)
public:
  static constexpr const char16_t *kKindName = u"ACT移動ブロック";
  static TObjInfo GetObjInfo();
  void InitFace() override;

protected:
  TActMoverBlock();
};

class TActRotatorBlock : public TActMotion {
  LUMORA_OBJECT(TActRotatorBlock, TActMotion)
public:
  static constexpr const char16_t *kKindName = u"ACT回転ブロック";
  static TObjInfo GetObjInfo();
  void InitFace() override;

protected:
  TActRotatorBlock();
};

class TActHaltBlock : public TActMotion {
  LUMORA_OBJECT(TActHaltBlock, TActMotion)
public:
  static constexpr const char16_t *kKindName = u"ACT停止ブロック";
  static TObjInfo GetObjInfo();
  void InitFace() override;

protected:
  TActHaltBlock();
};

class TActSetupBlock : public TActMotion {
  LUMORA_OBJECT(TActSetupBlock, TActMotion)
public:
  static constexpr const char16_t *kKindName = u"SpriteParam設定";
  static TObjInfo GetObjInfo();
  void InitFace() override;
  // "SpriteParam設定ワーク".
  TCommonObj *CreateActWork() override;
  void CreateMode(TSysMode aMode) override;

protected:
  TActSetupBlock();
};

class TActTerminate : public TActBlock {
  LUMORA_OBJECT(TActTerminate, TActBlock)
public:
  static constexpr const char16_t *kKindName = u"ACT終端";
  static TObjInfo GetObjInfo();

  void InitFace() override;
  void CreateLink() override;
  // "ACT終端ワーク".
  TCommonObj *CreateActWork() override;
  // In presentation the end executor, and the block becomes selectable.
  void CreateMode(TSysMode aMode) override;
  TActClass GetActClass() override { return acTerminator; }
  // The end of a program has no lower connector.
  void DrawOutPort(TCanvas &, const TRect &) override {}

protected:
  TActTerminate();
  // The tail is always there.
  void ActLoadOption(TMetaStream &aStream) override;
  void ActSaveOption(TMetaStream &aStream) override;
};

// The motion link: the next block, a sprite and the copy-and-paste object.
class TActMotionLink : public TActBlockLink {
public:
  using TActBlockLink::TActBlockLink;
  bool CanLink(TCommonObj *aObj) override;
  // A partner is removed; the first partner, or a first sprite, is added
  // quietly; anything else becomes the click target named in Param.Text.
  bool DoLink(TCommonObj *aObj) override;
  // Only aObj leaves the partners.
  void RemoveLink(TCommonObj *aObj) override;
  // Value becomes partner 0 (the others stay); null lets go of the first
  // partner that is no sprite.
  void SetLinkedObj(TCommonObj *Value) override;
  TCommonObj *GetLink(int i) override;
  int LinkCount() override;
};

// The end link: one object that acts, never a sprite.
class TActTermLink : public TActBlockLink {
public:
  using TActBlockLink::TActBlockLink;
  bool CanLink(TCommonObj *aObj) override;
};

// The setup block's executor: its work runs at once, then the next block.
class TActSetupBlockExe : public TActBlockExe {
public:
  using TActBlockExe::TActBlockExe;
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
};

// The end block's executor.
class TTerminateExe : public TDrawExe {
public:
  using TDrawExe::TDrawExe;
  // Clears the running flag, then runs the linked object; False.
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
};

// The work of the setup block.
class TActSetupWork : public TActWork {
  LUMORA_OBJECT(TActSetupWork, TActWork)
public:
  static constexpr const char16_t *kKindName = u"SpriteParam設定ワーク";
  static TObjInfo GetObjInfo();
  void CreateMode(TSysMode aMode) override;

protected:
  TActSetupWork();
};

// The work of the end block.
class TTerminateWork : public TActWork {
  LUMORA_OBJECT(TTerminateWork, TActWork)
public:
  static constexpr const char16_t *kKindName = u"ACT終端ワーク";
  static TObjInfo GetObjInfo();
  void CreateMode(TSysMode aMode) override;

protected:
  TTerminateWork();
};

// Puts the sprite's target where the record says, turns it, hands speeds to
// the next block and switches the trace, all in one step.
class TSetupWorkExec : public TActWorkExec {
public:
  using TActWorkExec::TActWorkExec;
  bool ActExec(TCommonObj *aSprite) override;
};

// The end work run directly by a program object: the sprite reached from
// the work plays it, then every sprite stops.
class TTerminateWorkExec : public TActWorkExec {
public:
  using TActWorkExec::TActWorkExec;
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
};

} // namespace lumora
