#pragma once
// The copy action "コピー＆複数ペースト": pupils pull numbered copies out of a
// model object (counters, blocks) while presenting. Each run that reaches
// the action copies the object that started the run, up to a limit. Linked
// to a target, the copies are laid out from the target in steps of a fixed
// offset; unlinked, the new copy is handed to the mouse and dragged away.
//
// It stores the single-link action record (ActionObj.h); the offset and the
// limit travel in Param.Text as "<code>*<limit>", the code being
// |x| * 1000 + |y|, plus 2000000 when x < 0, plus 3000000 when y < 0
// (5000000 when both are).
#include <QString>
#include <span>

#include "core/drawable/ActionObj.h"
#include "core/geometry/Geometry.h"

namespace lumora {

class TObjClassList;

class TFor_Copy : public TSingleLinkAction {
  LUMORA_OBJECT(TFor_Copy, TSingleLinkAction)
public:
  static constexpr bool kRelaysAction = true;
  static constexpr bool kLinkPanel = false;
  static constexpr int32_t kDefaultLimit = 999;
  static constexpr TPoint kDefaultOffset{25, 10};

  static TObjInfo GetObjInfo();
  // Layer 10, priority 30, no abilities, line width 1 in black, no face
  // colour, no grabs.
  static TObjParam DefaultParam();

  ~TFor_Copy() override;

  // The maker and the copy link; in presentation also the executor.
  void CreateMode(TSysMode aMode) override;
  using TSingleLinkAction::DrawObj;
  // The action icon, then "コピー" at the centre moved by (-16, -5).
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // A link drawn from any object ends at the action itself.
  TCommonObj *LinkObjFrom(TCommonObj *, int, int) override { return this; }
  // The single-link action's options, then the offset and the limit from
  // Param.Text. A text that is no code takes the defaults (offset (25, 10),
  // limit 999), is written again as their code, and the object's name is
  // noted among the objects read with default settings (ReadNotes.h), so
  // that one bad text neither stops the book nor goes unsaid.
  void LoadOption(TMetaStream &aStream) override;
  // The offset from Param.Text, the icon re-made, then Param.Text written
  // again as code and limit ("25010" becomes "25010*999").
  void ReMake() override;

  // The offset Param.Text gives, and CoPyLimit from it: the current offset
  // when the text is empty; without "*" the limit is 999. False (nothing
  // changed) when the text is no code.
  bool DecodeParam(const QString &aText, TPoint &aOffset);
  // The code of aOffset, "*" and CoPyLimit.
  QString EncodeParam(TPoint aOffset) const;
  // The offset times the global zoom, each coordinate rounded.
  TPoint ZoomedOffset() const;

  TPoint OffsetPos() const { return FOffsetPos; }
  void SetOffsetPos(TPoint aOffset) { FOffsetPos = aOffset; }

  // Copies made since the object was made (a page reset makes it anew).
  int32_t CopyCount = 0;
  // The most copies.
  int32_t CoPyLimit = kDefaultLimit;
  // The last displacement given to a laid-out copy.
  TRealPoint endPos;

protected:
  TFor_Copy();

  // The step between copies, in page pixels at zoom 1.
  TPoint FOffsetPos = kDefaultOffset;
};

// The copy action's link: the action link's rule, and never an animated
// class (awAnimate in its catalogue record).
class TCopyLink : public TActLink {
public:
  using TActLink::TActLink;
  bool CanLink(TCommonObj *aObj) override;
};

// The run of the copy action. It neither ends nor frees the circuit.
class TCopyEx : public TActEx {
public:
  using TActEx::TActEx;

  // Copies the last showable object of the circuit, below the limit: the
  // copy joins the page shown (scaled when the action scales), never runs
  // actions itself nor keeps the model's link, and is laid out from the
  // target or handed to the mouse. True when a copy was made and counted.
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
  bool ActExec(TCommonObj *) override { return false; }
};

// Registers "コピー＆複数ペースト" in the class registry.
void RegisterCopyClasses(TObjClassList &aList);

} // namespace lumora
