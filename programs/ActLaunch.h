#pragma once
// The blocks that start a program by running another block by name.
//
// The launcher "ACTランチャー" names the block it starts in Param.Text; the
// booter "ACT開始" is the head of a program, linked to its first block; the
// start block "ACTローンチ" is linked to a booter (slot 0) and to a sprite
// (slot 1) and is the block a pupil clicks to run the program on that
// sprite. Before a run that comes from outside a program, the launcher
// binds the program's sprite to every block of its chain, sets the running
// flag and hands the run to the named block.
//
// Stored records: the launcher and the booter write the block record
// without a link tail; the start block's tail is Int32 n (2) and, for each
// slot in order, the Int64 id of its object (0 for an empty slot).
#include "core/model/KindNames.h"
#include "programs/ActBlock.h"

namespace lumora {

class TActLaunch : public TActBlock {
  LUMORA_OBJECT(TActLaunch, TActBlock)
public:
  static constexpr const char16_t *kKindName = u"ACTランチャー";
  static TObjInfo GetObjInfo();

  void InitFace() override;
  void CreateLink() override;
  // The block maker; in presentation the launch executor, and the block
  // becomes selectable.
  void CreateMode(TSysMode aMode) override;
  // In presentation the program is bound (and not running) when its page
  // opens.
  void Open(int aPNo) override;
  TActClass GetActClass() override { return acLauncher; }

protected:
  TActLaunch();
  explicit TActLaunch(const TObjParam &aParam);
  // No link tail.
  void ActLoadOption(TMetaStream &) override {}
  void ActSaveOption(TMetaStream &) override {}
  // The catalogue caption after the face's blanks.
  QString FaceText();
};

class TActBooter : public TActLaunch {
  LUMORA_OBJECT(TActBooter, TActLaunch)
public:
  static constexpr const char16_t *kKindName = u"ACT開始";
  static TObjInfo GetObjInfo();

  TActClass GetActClass() override { return acBooter; }
  // The head of a program has no upper connector.
  void DrawInPort(TCanvas &, const TRect &) override {}

protected:
  TActBooter();
};

class TActStart : public TActLaunch {
  LUMORA_OBJECT(TActStart, TActLaunch)
public:
  static constexpr const char16_t *kKindName = kinds::Launcher.utf16();
  static TObjInfo GetObjInfo();

  // The slots are let go before the base unlinks: a partner freed before
  // the block must not be looked at.
  ~TActStart() override;

  TActClass GetActClass() override { return acBooter; }
  void CreateLink() override;
  void CreateMode(TSysMode aMode) override;
  void DrawInPort(TCanvas &, const TRect &) override {}
  void DrawOutPort(TCanvas &, const TRect &) override {}
  // The registry re-links it by name; after a read its slots are filled
  // again from the stored ids.
  void UpdateLink(TCommonObj *aCompo) override;
  void ActUpdateLink(TCommonObj *aCompo) override;

  // The booter of slot 0 and the sprite of slot 1 (null when empty).
  TCommonObj *Booter();
  TCommonObj *Sprite();

protected:
  TActStart();
  void LoadOption(TMetaStream &aStream) override;
  void ActLoadOption(TMetaStream &aStream) override;
  void ActSaveOption(TMetaStream &aStream) override;
};

// The link of launchers and booters: any block, by name.
class TActLaunchLink : public TActBlockLink {
public:
  using TActBlockLink::TActBlockLink;
  bool CanLink(TCommonObj *aObj) override;
};

// The start block's link: slot 0 a booter block, slot 1 a sprite. The
// slots are the block's partners, the block in front of the sprite, so
// that the linked object is slot 0, or slot 1 when slot 0 is empty.
class TActStartLink : public TActLaunchLink {
public:
  using TActLaunchLink::TActLaunchLink;
  // A booter or a sprite.
  bool CanLink(TCommonObj *aObj) override;
  // A block toggles slot 0 (its name into Param.Text); a sprite toggles
  // slot 1; anything else is refused without change.
  bool DoLink(TCommonObj *aObj) override;
  // Only aObj leaves; the other slot stays.
  void RemoveLink(TCommonObj *aObj) override;
  // A block takes slot 0 and a sprite slot 1; null empties slot 0.
  void SetLinkedObj(TCommonObj *Value) override;
  // 0: slot 0, else slot 1; 1: slot 1.
  TCommonObj *GetLink(int i) override;

  TCommonObj *Slot(int i);
};

// The executor of launchers and booters.
class TLaunchExe : public TDrawExe {
public:
  using TDrawExe::TDrawExe;
  // Nothing while the program runs.
  void ExecRoot(TPoint aPos) override;
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
  // The program's sprite bound to every block of the chain, its running
  // flag cleared.
  virtual void BindSprite();

  // The sprite found by walking the chain from aStart (a sprite or card
  // list in it, or what an end block links to); null when none.
  static TCommonObj *FindSprite(TCommonObj *aStart);
  // Binds aSprite to aStart and every block after it.
  static void BindChain(TCommonObj *aStart, TCommonObj *aSprite);
};

// The start block's executor: slot 1's sprite when there is one.
class TActStartExe : public TLaunchExe {
public:
  using TLaunchExe::TLaunchExe;
  void BindSprite() override;
};

} // namespace lumora
