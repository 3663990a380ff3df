/*
 * Draws a box, open on the side between points 0 and 1, that is split into equal parts by lines
 * parallel to its side 0-3. The number of parts lives in Param's ObjValue: SetParts, Data and
 * ReMake write it, and DrawObj reads it at each drawing. Nothing else about the lines is stored,
 * so a change shows once the maker has drawn again.
 */
#include "teaching_tools/DivisionLines.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/model/ClassRegistry.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"

namespace lumora {

namespace {

// Lines beyond any page (a damaged record) are left out.
void DrawDivisionLine(TCanvas &aCanvas, TRealPoint a, TRealPoint b) {
  // The test is written as a negated "within range" so that NaN, which fails every comparison, is
  // left out too.
  for (double v : {a.rx, a.ry, b.rx, b.ry})
    if (!(std::abs(v) <= kMaxCoordinate)) return;
  const std::array<TPoint, 2> line{RealPointToPoint(a), RealPointToPoint(b)};
  aCanvas.Polyline(line);
}

} // namespace

TObjInfo TNumbers2::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 1210;
  info.ClassName = QStringLiteral("教具");
  info.Name = QString::fromUtf16(kKindName);
  info.Caption = info.Name;
  info.Hint = QStringLiteral("等分線をかく");
  info.FilePath = QStringLiteral("SUCHOKU.bmp");
  info.FormType = {otAtLine};
  info.ActType = {atShow, atDrag, atSize, atRotate};
  info.Origin64 = 0;
  return info;
}

TObjParam TNumbers2::DefaultParam() {
  TObjParam param;
  param.ObjName = QString::fromUtf16(kKindName);
  param.Layer = 10;
  param.Priority = 50;
  param.Rocking = false;
  param.ActType = {atShow, atSize};
  param.Width = 1;
  param.Grabs = 8;
  param.LineColor = 0x000000;
  param.FaceColor = 0xFFFFFF;
  param.Transparency = 0;
  param.Coating = true;
  // Ten parts, the same number ReMake falls back on.
  param.SetObjValue(10);
  return param;
}

TNumbers2::TNumbers2(const TObjParam &pParam) : TRectangle(pParam) {
  Param = pParam;
  Param.ObjName = QString::fromUtf16(kKindName);
  const TRealPoint corners[4] = {{0, 0}, {132, 0}, {132, 66}, {0, 66}};
  SetPolygon(corners);
  FBoundsRect = RealPointsBounds(FPolygon);
  FVisible = true;
}

// A count outside kMinParts to kMaxParts changes nothing and answers false.
bool TNumbers2::SetParts(int32_t aParts) {
  if (aParts < kMinParts || aParts > kMaxParts) return false;
  Param.SetObjValue(aParts);
  if (FMaker) FMaker->Update();
  return true;
}

void TNumbers2::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> P) {
  PrepareCanvas(aCanvas);
  if (Param.LineColor == clNone || P.size() < 4) return;
  // Starting at point 1 and ending at 0 gives three sides: right, bottom and left for the starting
  // corners.
  const std::array<TPoint, 4> open{RealPointToPoint(P[1]), RealPointToPoint(P[2]),
                                   RealPointToPoint(P[3]), RealPointToPoint(P[0])};
  // Each side as a line of its own, so that every corner is drawn.
  for (size_t k = 0; k + 1 < open.size(); ++k) {
    const std::array<TPoint, 2> side{open[k], open[k + 1]};
    aCanvas.Polyline(side);
  }
  const int64_t n = Param.ObjValue();
  // A single part needs no inner line, but the sides are already drawn.
  if (n < 2) return;
  const TRealLine left = RealLine(P[0], P[3]);
  const TRealLine top = RealLine(P[0], P[1]);
  const TRealLine bottom = RealLine(P[2], P[3]);
  const double width = DistanceToRealLine(left, P[1]);
  if (!std::isfinite(width)) return;
  // More parts than pixels of width would draw the same columns again and
  // again (a computed count may be 2^31): the lines then stand a pixel apart.
  const double columns = std::min(std::ceil(std::abs(width)), double(kMaxLines));
  const int64_t parts = std::min<int64_t>(n, std::max<int64_t>(1, int64_t(columns)));
  for (int64_t k = 1; k < parts; ++k) {
    const TRealLine l = ParallelRealLine(left, width * double(k) / double(parts));
    // The offset is measured at right angles to the left side; crossing with the top and bottom
    // lines makes each line end on them even when they slant.
    DrawDivisionLine(aCanvas, RealLineCrossPoint(l, top), RealLineCrossPoint(l, bottom));
  }
}

bool TNumbers2::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TRectangle::Data(aCommand, aArg);
  if (aArg.size() < 2) return false;
  const int32_t v = VarRecToInt(aArg[1]);
  // Unlike SetParts, this checks only the lower bound; DrawObj limits what a huge count can draw.
  if (v < 1) return false;
  Param.SetObjValue(v);
  if (FMaker) FMaker->Refresh();
  return true;
}

bool TNumbers2::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TRectangle::Value(aCommand, aArg);
  // The answer replaces the whole argument list and stands at index 0, whereas Data reads the
  // count at index 1.
  aArg = {QVariant(int32_t(Param.ObjValue()))};
  return true;
}

void TNumbers2::ReMake() {
  // A missing count is taken from the text, or is 10 if that is no number. This comes before the
  // inherited ReMake so that it already finds a usable count.
  if (Param.ObjValue() <= 0) Param.SetObjValue(StrToIntDef(Param.Text, 10));
  TRectangle::ReMake();
}

void RegisterDivisionLines(TObjClassList &aList) {
  aList.Add<TNumbers2>();
}

} // namespace lumora
