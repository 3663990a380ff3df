#pragma once
// The stamp "スタンプ": a page object showing one stamp picture, chosen in
// the palette window from the stamp catalogue or a picture folder. It is
// the stamp object base with its own catalogue record, the way a new stamp
// takes its picture file, and the rule that flips the stamp when a grip is
// dragged across the opposite edge. The same class serves both modes.
//
// A new stamp takes the bare name of the making context's CreatingFileName
// as its picture name; the book reader puts the stored name there before
// each object is made, so a stored stamp finds its picture the same way.
#include "core/model/ClassRegistry.h"
#include "core/model/KindNames.h"
#include "core/pictures/CustomStamp.h"

namespace lumora {

// The kind name of the stamp.
inline constexpr const char16_t *kStampKind = kinds::Stamp.utf16();

class TStamp : public TCustomStamp {
  LUMORA_OBJECT(TStamp, TCustomStamp)
public:
  static constexpr bool kListedByPictures = true;
  static TObjInfo GetObjInfo();
  // The parameters a new stamp starts with.
  static TObjParam DefaultParam();

  double GetObjAngle() override { return TDrawObj::GetObjAngle(); }
  void SetObjAngle(double aAngle) override { TDrawObj::SetObjAngle(aAngle); }

  // The base's reshaping, then the flip rule: the dragged rectangle is
  // looked at in the stamp's own axes (its left-to-right axis, from grab 4
  // to grab 5 of the rectangle before the drag, along +x). Corner 2 above
  // corner 0 toggles Reverse towards
  // True (below: towards False); then, on the points as that test left
  // them (turned half round when it flipped), corner 2 left of corner 0
  // toggles TurnUpside towards True (right: towards False). Both turns are
  // whole turns in the end, so the rectangle answered is the base's own.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;

protected:
  // The registry's constructor: the default parameters, then the picture
  // laid out (CreateImage, which raises "Can't Create Image" without a
  // picture).
  TStamp();
  explicit TStamp(const TObjParam &aParam);
  // The picture name becomes the bare name of the making context's
  // CreatingFileName when that is set; then the base's companions.
  void AfterConstruction() override;

private:
  bool FMakeImage = false;
};

// Enters the stamp into the class registry.
void RegisterStampClasses(TObjClassList &aList);

} // namespace lumora
