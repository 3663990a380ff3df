#pragma once
// Condition blocks: a container of three program blocks stacked on the
// page, the judgement ("  もし") on top, the then-launcher (" なら") and
// the else-launcher (" でなければ") below it. When a program reaches the
// container, the judgement's condition (two card letters and "<", "=" or
// ">" in its work's command record) picks the launcher that runs. The three
// registered kinds differ only in the judgement they hold.
//
// Stored record of a container: its own record, the child count and the
// children in judgement, then, else order. A container read with fewer
// than three children of the right classes gets new ones. The judgement's
// work adds three strings after the work's options.
#include "core/drawable/RepreContnr.h"
#include "programs/ActBlock.h"

namespace lumora {

class TActStart;
class TObjClassList;

class TACTJudgWork : public TActWork {
  LUMORA_OBJECT(TACTJudgWork, TActWork)
public:
  static constexpr const char16_t *kKindName = u"ACT判定ワーク";
  static TObjInfo GetObjInfo();
  // The work's options, then the three strings when at least 3 bytes are
  // left.
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;

  QString FLeftItem;
  QString FOp;
  QString FRightItem;

protected:
  TACTJudgWork() = default;
};

class TACTJudg : public TActBlock {
  LUMORA_OBJECT(TACTJudg, TActBlock)
public:
  static constexpr const char16_t *kKindName = u"ACTJudg";
  static TObjInfo GetObjInfo();
  void InitFace() override;
  TCommonObj *CreateActWork() override;
  // The card condition of its work's command record.
  bool Judge() const;

protected:
  TACTJudg();
  explicit TACTJudg(const TObjParam &aParam);
};

class TActCardJudg : public TACTJudg {
  LUMORA_OBJECT(TActCardJudg, TACTJudg)
public:
  static constexpr const char16_t *kKindName = u"ACTCardJudg";
  static TObjInfo GetObjInfo();

protected:
  TActCardJudg();
};

class TACTShapeJudg : public TACTJudg {
  LUMORA_OBJECT(TACTShapeJudg, TACTJudg)
public:
  static constexpr const char16_t *kKindName = u"ACTShapeJudg";
  static TObjInfo GetObjInfo();

protected:
  TACTShapeJudg();
};

class TActCustom_IF : public TExContnr, public IFActProg {
  LUMORA_ABSTRACT_OBJECT(TActCustom_IF, TExContnr)
public:
  ~TActCustom_IF() override;

  TACTJudg *Judgement() const;
  TActStart *ThenLaunch() const;
  TActStart *ElseLaunch() const;
  // Judgement on top, then-launcher 9 px right below it, else-launcher
  // below that, enclosed with a margin of 1; the container never narrows.
  void ArrangeChildren();

  void CreateMode(TSysMode aMode) override;
  using TExContnr::DrawObj;
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  TRect GetBoundsRect() const override;
  bool ICan(TActKind aTask) override { return ObjInfo().ActType.Contains(aTask); }
  using TExContnr::Move;
  void Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) override;
  // The container itself at a point on it, unless it is the active object
  // of the author window: then the block under the point, so that its text
  // and properties can be reached.
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  void LoadChildren(TStream &aStream) override;
  void LoadFromStream(TStream &aStream) override;
  void UpdateLink(TCommonObj *aCompo) override;

  TActClass GetActClass() override { return acStatement; }
  TCommonObj *GetActBlock() override { return this; }
  TCommonObj *GetActWork() override { return nullptr; }
  TCommonObj *GetActSprite() override { return nullptr; }
  void SetActSprite(TCommonObj *aSprite) override;

protected:
  explicit TActCustom_IF(const TObjParam &aParam);
  void AfterConstruction() override;
  virtual const char16_t *JudgementKind() const = 0;
  // New judgement and launchers in place of any there were.
  void MakeChildren();
};

class TActIfUnit : public TActCustom_IF {
  LUMORA_OBJECT(TActIfUnit, TActCustom_IF)
public:
  static constexpr const char16_t *kKindName = u"ACT判定";
  static TObjInfo GetObjInfo();
  bool ICan(TActKind) override { return false; }

protected:
  TActIfUnit();
  const char16_t *JudgementKind() const override { return TACTJudg::kKindName; }
};

class TActIF_Card : public TActCustom_IF {
  LUMORA_OBJECT(TActIF_Card, TActCustom_IF)
public:
  static constexpr const char16_t *kKindName = u"ACTカード判定";
  static TObjInfo GetObjInfo();

protected:
  TActIF_Card();
  const char16_t *JudgementKind() const override { return TActCardJudg::kKindName; }
};

class TActShape_IF : public TActCustom_IF {
  LUMORA_OBJECT(TActShape_IF, TActCustom_IF)
public:
  static constexpr const char16_t *kKindName = u"ACT図形判定";
  static TObjInfo GetObjInfo();

protected:
  TActShape_IF();
  const char16_t *JudgementKind() const override { return TACTShapeJudg::kKindName; }
};

void RegisterConditionClasses(TObjClassList &aList);

} // namespace lumora
