#include "media/stamps/Stamp.h"

#include <cmath>

#include "core/geometry/Geometry.h"
#include "core/model/CoreContext.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Color.h"

namespace lumora {

namespace {

// Turns every point about aCentre by aAngle (y grows downwards, so a
// positive angle turns clockwise on the screen).
void TurnPoints(TGrabRect &aRect, TRealPoint aCentre, double aAngle) {
  const double c = std::cos(aAngle), s = std::sin(aAngle);
  for (TRealPoint &p : aRect) {
    const double dx = p.rx - aCentre.rx, dy = p.ry - aCentre.ry;
    p = {aCentre.rx + dx * c - dy * s, aCentre.ry + dx * s + dy * c};
  }
}

} // namespace

TObjInfo TStamp::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 0;
  info.ClassName = QString::fromUtf16(kStampKind);
  info.Name = QString::fromUtf16(kStampKind);
  info.FormType = {otSurface, otStamp};
  info.ActType = {atShow, atDrag, atSize, atRotate, atAdsorb};
  info.Caption = QString::fromUtf16(kStampKind);
  info.Hint = QStringLiteral("スタンプのサンプル");
  return info;
}

TObjParam TStamp::DefaultParam() {
  TObjParam param;
  param.ObjName = QString::fromUtf16(kStampKind);
  param.Layer = 10;
  param.Priority = 50;
  param.Rocking = false;
  param.ActType = {atShow};
  param.Width = 1;
  param.Grabs = 8;
  param.LineColor = clNone;
  param.FaceColor = clNone;
  param.Transparency = 0;
  param.Coating = true;
  param.SetObjValue(0);
  return param;
}

TStamp::TStamp() : TStamp(DefaultParam()) {
  FMakeImage = true;
}

TStamp::TStamp(const TObjParam &aParam) : TCustomStamp(aParam) {}

void TStamp::AfterConstruction() {
  // The file handed to the object made next is the making context's.
  if (const TCoreContext *context = MakingContextOf(*this);
      context && !context->CreatingFileName.isEmpty())
    Param.Text = BareFileName(context->CreatingFileName);
  TCustomStamp::AfterConstruction();
  if (FMakeImage) CreateImage();
}

TGrabRect TStamp::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) {
  const TGrabRect result = TCustomStamp::FormatGrab(pNo, pOffset, pDragRect, pWidth);
  if (result.size() < 8) return result;
  TGrabRect r = result;
  const TRealPoint centre{(r[4].rx + r[5].rx) / 2, (r[4].ry + r[5].ry) / 2};
  // The stamp's own axes are those it had before the drag: the axis of the
  // dragged rectangle turns round with the very crossing that is tested (a
  // side dragged past the other would count as a turn, not a flip).
  const TGrabRect &axes = pDragRect.size() >= 8 ? pDragRect : r;
  double a = std::atan2(axes[5].rx - axes[4].rx, axes[4].ry - axes[5].ry);
  // The stamp's own axes: left to right along +x.
  TurnPoints(r, centre, kPi / 2 - a);
  bool reverse = ImageInfo.Reverse;
  bool upside = ImageInfo.TurnUpside;
  if (r[2].ry < r[0].ry && !reverse) {
    TurnPoints(r, centre, kPi);
    a += kPi;
    reverse = true;
  } else if (r[2].ry > r[0].ry && reverse) {
    TurnPoints(r, centre, kPi);
    a += kPi;
    reverse = false;
  }
  if (r[2].rx < r[0].rx && !upside) {
    a += kPi;
    upside = true;
  } else if (r[2].rx > r[0].rx && upside) {
    a += kPi;
    upside = false;
  }
  // The turns add up to whole turns: the base's rectangle is answered as it
  // is, free of the rounding the turns would leave in it.
  ImageInfo.Reverse = reverse;
  ImageInfo.TurnUpside = upside;
  // The mirror commands toggle from the parameter's flags: they follow.
  TTransform transform = Param.Transform();
  if (reverse)
    transform.Include(tfLineSym);
  else
    transform.Exclude(tfLineSym);
  if (upside)
    transform.Include(tfUpend);
  else
    transform.Exclude(tfUpend);
  Param.SetTransform(transform);
  return result;
}

void RegisterStampClasses(TObjClassList &aList) {
  aList.Add<TStamp>();
}

} // namespace lumora
