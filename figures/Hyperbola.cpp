#include "figures/Hyperbola.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/model/ClassRegistry.h"
#include "core/model/GrabInfo.h"
#include "core/stream/MetaStream.h"
#include "core/support/RectOps.h"
#include "core/system/Utilities.h"
#include "figures/FigureClasses.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Exception.h"

namespace lumora {

namespace {

constexpr int kPoints = THyperbola::kPoints;
// A turn this small is not made: the figure counts as not turned.
constexpr long double kLeastTurn = 0.001;
// The vertex never comes nearer the centre than this (in either local
// coordinate).
constexpr double kLeastVertex = 0.1;
// The ends of the branch stay at least this far apart.
constexpr double kLeastEnds = 5;
// A click this near the curve hits it.
constexpr double kHitRange = 9;

// -1 for a negative value, else +1: a zero coordinate changes nothing.
double SignOf(double v) {
  return v < 0 ? -1 : 1;
}

// Two samples differ by at least a pixel in both directions.
bool Apart(TRealPoint a, TRealPoint b) {
  return std::fabs(a.rx - b.rx) >= 1 && std::fabs(a.ry - b.ry) >= 1;
}

} // namespace

// ---- TBolaFrame ----

TBolaFrame TBolaFrame::Of(std::span<const TRealPoint> aPoly, TTransform aFlags) {
  TBolaFrame frame;
  frame.Flags = aFlags;
  if (aPoly.size() < size_t(kPoints)) return frame;
  std::array<TRealPoint, kPoints> w;
  std::copy_n(aPoly.begin(), kPoints, w.begin());
  // A mirrored figure is worked on mirrored back, about the middle of the
  // extent of its vertex and ends.
  const auto mirror = [&w](double TRealPoint::*aCoord) {
    double lo = 2147483647.0, hi = 0;
    for (size_t i = 1; i <= 3; ++i) {
      lo = std::min(lo, w[i].*aCoord);
      hi = std::max(hi, w[i].*aCoord);
    }
    const double m = (lo + hi) / 2;
    for (TRealPoint &p : w)
      p.*aCoord = m - (p.*aCoord - m);
    return m;
  };
  if (aFlags.Contains(tfLineSym)) frame.Mirror.rx = mirror(&TRealPoint::rx);
  if (aFlags.Contains(tfUpend)) frame.Mirror.ry = mirror(&TRealPoint::ry);
  frame.Org = w[0];
  // The axis point lies up and to the right of the centre, 45 degrees, in a
  // figure that is not turned.
  // An axis point on the centre gives no direction: the figure counts as
  // not turned.
  const TRealPoint axis{w[4].rx - w[0].rx, w[0].ry - w[4].ry};
  if (axis.rx != 0 || axis.ry != 0)
    frame.Angle = (long double)RealPointAngle({0, 0}, {100, 100}) - RealPointAngle({0, 0}, axis);
  return frame;
}

TRealPoint TBolaFrame::ToLocal(TRealPoint aPage) const {
  TRealPoint p = aPage;
  if (Flags.Contains(tfLineSym)) p.rx = Mirror.rx - (p.rx - Mirror.rx);
  if (Flags.Contains(tfUpend)) p.ry = Mirror.ry - (p.ry - Mirror.ry);
  if (std::fabs(Angle) > kLeastTurn) p = RotateRealPoint(p, Org, double(-Angle));
  return TBolaData::AxisTransform(p, Org);
}

TRealPoint TBolaFrame::ToPage(TRealPoint aLocal) const {
  TRealPoint p{aLocal.rx + Org.rx, Org.ry - aLocal.ry};
  if (std::fabs(Angle) > kLeastTurn) p = RotateRealPoint(p, Org, double(Angle));
  if (Flags.Contains(tfLineSym)) p.rx = Mirror.rx - (p.rx - Mirror.rx);
  if (Flags.Contains(tfUpend)) p.ry = Mirror.ry - (p.ry - Mirror.ry);
  return p;
}

// ---- TBolaData ----

TRealPoint TBolaData::AxisTransform(TRealPoint aPoint, TRealPoint aOrg) {
  return {aPoint.rx - aOrg.rx, aOrg.ry - aPoint.ry};
}

void TBolaData::AxisTransform(std::span<TRealPoint> aPoints) {
  if (aPoints.empty()) return;
  const TRealPoint org = aPoints[0];
  for (TRealPoint &p : aPoints)
    p = AxisTransform(p, org);
}

TRealPoint TBolaData::ProjectOnCurve(TRealPoint aPoint, TRealPoint aVertex) {
  const double k = aVertex.rx * aVertex.ry;
  TRealPoint p = aPoint;
  if (std::fabs(p.rx) > std::fabs(p.ry))
    p.ry = p.rx != 0 ? k / p.rx : 0;
  else
    p.rx = p.ry != 0 ? k / p.ry : 0;
  return p;
}

void TBolaData::ResetArc(std::span<const TRealPoint> aPoly, const TObjParam &aParam) {
  FBola.clear();
  FCount = 0;
  FTransform = aParam.Transform();
  if (aPoly.size() < size_t(kPoints)) return;
  const TBolaFrame frame = TBolaFrame::Of(aPoly, FTransform);
  FAngle = frame.Angle;
  FCenter = frame.Mirror;
  FOrg = frame.Org;
  FFocus = frame.ToLocal(aPoly[1]);
  FPosA = frame.ToLocal(aPoly[2]);
  FPosB = frame.ToLocal(aPoly[3]);
  FPosC = frame.ToLocal(aPoly[4]);
  Sample();
  for (TRealPoint &p : FBola)
    p = frame.ToPage(p);
}

void TBolaData::Sample() {
  const double k = FFocus.rx * FFocus.ry;
  const double count =
      std::fabs(std::trunc(FPosA.ry - FFocus.ry)) + std::fabs(std::trunc(FPosB.rx - FFocus.rx));
  FCount = count < kMaxCount ? std::max(1, int(count)) : kMaxCount;
  FBola.assign(size_t(FCount) + 1, TRealPoint{});
  const size_t last = FBola.size() - 1;
  FBola[0] = ProjectOnCurve(FPosA, FFocus);
  size_t j = 0;

  // From A to the vertex, a pixel of y at a time; a sample is kept once it
  // lies a pixel away from the last one kept in both directions.
  if (std::fabs(FFocus.ry) < std::fabs(FPosA.ry)) {
    const double s = FFocus.ry >= 0 ? 1 : -1;
    j = 1;
    for (int i = 0; i <= FCount; ++i) {
      const double y = FPosA.ry - s * i;
      // At or across the asymptote there is no more curve.
      if (y == 0 || (y > 0) != (FPosA.ry > 0)) break;
      const double x = k / y;
      FBola[j] = {x, y};
      if (std::fabs(x) > std::fabs(FPosB.rx)) break;
      if (std::fabs(y) == std::fabs(FFocus.ry)) break;
      if (std::fabs(y) < std::fabs(FFocus.ry)) {
        FBola[j] = FFocus;
        break;
      }
      if (std::fabs(x) < std::fabs(FPosA.rx) || !Apart(FBola[j], FBola[j - 1])) continue;
      if (j == last) break;
      FBola[++j] = FFocus;
    }
    FBola[j] = FFocus;
  }

  // From the vertex to B, a pixel of x at a time.
  if (std::fabs(FFocus.rx) < std::fabs(FPosB.rx)) {
    const double s = FPosB.rx >= 0 ? 1 : -1;
    if (j < last) ++j;
    for (int i = 1; i <= FCount; ++i) {
      const double x = FFocus.rx + s * i;
      if (x == 0 || (FFocus.rx != 0 && (x > 0) != (FFocus.rx > 0))) break;
      const double y = k / x;
      FBola[j] = {x, y};
      if (std::fabs(x) == std::fabs(FPosB.rx)) break;
      if (std::fabs(x) > std::fabs(FPosB.rx)) {
        FBola[j] = FPosB;
        break;
      }
      if (std::fabs(x) < std::fabs(FBola[j - 1].rx) || !Apart(FBola[j], FBola[j - 1])) continue;
      if (j == last) break;
      FBola[++j] = FPosB;
    }
  }

  j = std::max<size_t>(j, 1);
  FBola[j] = {FPosB.rx, FPosB.rx != 0 ? k / FPosB.rx : 0};
  FBola.resize(j + 1);
}

double TBolaData::ArcSize() const {
  double length = 0;
  for (size_t i = 1; i < FBola.size(); ++i)
    length += RealDistance(FBola[i - 1], FBola[i]);
  return length;
}

TRealPoint TBolaData::Top() const {
  return FBola.empty() ? TRealPoint{} : FBola.front();
}

TRealPoint TBolaData::Last() const {
  return FBola.empty() ? TRealPoint{} : FBola.back();
}

TRect TBolaData::ArcBounds() const {
  if (FBola.empty()) return {};
  int32_t left = 2147483647, top = 2147483647, right = -2147483647, bottom = -2147483647;
  for (const TRealPoint &p : FBola) {
    const TPoint q = RealPointToPoint(p);
    left = std::min(left, q.X);
    top = std::min(top, q.Y);
    right = std::max(right, q.X);
    bottom = std::max(bottom, q.Y);
  }
  return {left, top, right, bottom};
}

bool TBolaData::Sound() const {
  // The vertex on an asymptote gives the asymptotes themselves, no branch.
  if (FBola.size() < 2 || !(FFocus.rx * FFocus.ry != 0)) return false;
  if (!std::all_of(FBola.begin(), FBola.end(), InPageRange)) return false;
  const double length = ArcSize();
  return length > 0 && std::isfinite(length);
}

// ---- THyperbola ----

TObjInfo THyperbola::GetObjInfo() {
  const QString kind = QString::fromUtf16(kKindName);
  TObjInfo info = FigureInfo(511, kind, kind, QStringLiteral("双曲線をかく"),
                             QStringLiteral("Hyperbola.emf"), 0);
  info.FormType = TFormType{otAtLine};
  return info;
}

TObjParam THyperbola::DefaultParam() {
  TObjParam param = FigureParam(QString::fromUtf16(kKindName), kPoints);
  param.Coating = false;
  return param;
}

std::vector<TRealPoint> THyperbola::DefaultPolygon() {
  const double a = 27, h = 150;
  return {{0, h}, {a, h - a}, {a * a / h, 0}, {250, h - a * a / 250}, {100, h - 100}};
}

THyperbola::THyperbola(const TObjParam &aParam) : TDrawObj(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  SetPolygon(DefaultPolygon());
  FVisible = true;
  ResetBola();
}

void THyperbola::AfterConstruction() {
  TDrawObj::AfterConstruction();
  if (!FGrabInfo) return;
  FGrabInfo->SetGrabForm(0, TGrabType::gfCross);
  FGrabInfo->SetGrabMode(0, TGrabMode{gmSmall, gmAdsorb});
  // The axis point is no grip to take.
  FGrabInfo->SetGrabForm(4, TGrabType::gfOwn);
}

void THyperbola::ResetBola() {
  FBolaCalc.ResetArc(FPolygon, Param);
}

std::vector<TRealPoint> THyperbola::FivePoints(std::span<const TRealPoint> aPoints) const {
  std::vector<TRealPoint> five(
      aPoints.begin(), aPoints.begin() + std::ptrdiff_t(std::min<size_t>(aPoints.size(), kPoints)));
  if (five.size() == size_t(kPoints)) return five;
  std::vector<TRealPoint> model =
      FPolygon.size() >= size_t(kPoints)
          ? std::vector<TRealPoint>(FPolygon.begin(), FPolygon.begin() + kPoints)
          : DefaultPolygon();
  // Without an axis of its own the figure takes the default one.
  if (model[4] == model[0]) model[4] = AddRealPoint(model[0], {100, -100});
  const TRealPoint shift = five.empty() ? TRealPoint{} : SubRealPoint(five[0], model[0]);
  for (size_t i = five.size(); i < size_t(kPoints); ++i)
    five.push_back(AddRealPoint(model[i], shift));
  return five;
}

void THyperbola::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  FPolygon = FivePoints(aGrab);
  Param.Grabs = kPoints;
  if (FGrabInfo && FGrabInfo->Count() != kPoints) {
    const int had = FGrabInfo->Count();
    FGrabInfo->SetCount(kPoints);
    if (had <= 4) FGrabInfo->SetGrabForm(4, TGrabType::gfOwn);
  }
}

void THyperbola::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TBolaMake>(this);
  if (aMode == smExec) FEx = std::make_unique<THyperbolaExe>(this);
}

void THyperbola::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) {
  PrepareCanvas(pCanvas);
  // The own polygon draws the kept curve, rebuilt; zoomed or printed
  // points draw a curve of their own.
  const bool own = pPolygon.data() == FPolygon.data() && pPolygon.size() == FPolygon.size();
  TBolaData other;
  if (own)
    ResetBola();
  else
    other.ResetArc(pPolygon, Param);
  const TBolaData &curve = own ? FBolaCalc : other;
  if (!curve.Sound()) return;
  PolylineReal(pCanvas, curve.Bola());
}

void THyperbola::LoadOption(TMetaStream &aStream) {
  TDrawObj::LoadOption(aStream);
  ResetBola();
}

void THyperbola::ReadPayload(TMetaStream &aStream) {
  TDrawObj::ReadPayload(aStream);
  if (FPolygon.size() < size_t(kPoints - 1))
    throw EReadError(QStringLiteral("A hyperbola of %1 points").arg(FPolygon.size()));
  std::vector<TRealPoint> read;
  read.swap(FPolygon);
  // With no polygon of its own yet, a missing axis point is the default
  // one: the figure as not turned.
  GrabToPolygon(read);
  const TBolaData check(FPolygon, Param);
  if (!check.Sound()) throw EReadError(QStringLiteral("A hyperbola that has no curve"));
}

bool THyperbola::Data(const QString &aCommand, const QVariantList &aArg) {
  if (!IsValueCommand(aCommand)) return TDrawObj::Data(aCommand, aArg);
  if (aArg.size() < 2) return false;
  const double target = VarRecToFloat(aArg[1]);
  if (!(target > 0)) return false;
  ResetBola();
  if (!FBolaCalc.Sound()) return false;
  const double length = FBolaCalc.ArcSize() / GetPixelsPerMM();
  const double rate = target / length;
  if (!(rate > 0) || !std::isfinite(rate)) return false;
  // Refused when the scaled figure would leave the page's range or lose
  // its curve (a length so small that the vertex meets the centre).
  std::vector<TRealPoint> scaled = FPolygon;
  for (TRealPoint &p : scaled) {
    p = {FBCenter.rx + rate * (p.rx - FBCenter.rx), FBCenter.ry + rate * (p.ry - FBCenter.ry)};
    if (!InPageRange(p)) return false;
  }
  if (!TBolaData(scaled, Param).Sound()) return false;
  if (FMaker) FMaker->Invalidate(false);
  Scaling(rate, FBCenter);
  if (FMaker)
    FMaker->Refresh();
  else
    ResetBola();
  return true;
}

bool THyperbola::Value(const QString &aCommand, QVariantList &aArg) {
  if (!IsValueCommand(aCommand)) return TDrawObj::Value(aCommand, aArg);
  ResetBola();
  if (!FBolaCalc.Sound()) return false;
  aArg = {QVariant(Round(FBolaCalc.ArcSize() / GetPixelsPerMM()))};
  return true;
}

void THyperbola::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  FDragBola.clear();
  if (aRect.size() < size_t(kPoints - 1)) return;
  const TBolaData band(FivePoints(aRect), Param);
  if (!band.Sound()) return;
  FDragBola.reserve(band.Bola().size());
  for (const TRealPoint &p : band.Bola()) {
    const TPoint q = RealPointToPoint(p);
    if (FDragBola.empty() || FDragBola.back() != q) FDragBola.push_back(q);
  }
  aCanvas.Polyline(FDragBola);
}

void THyperbola::HideDragImage(TCanvas &aCanvas, const TGrabRect &) {
  if (!FDragBola.empty()) aCanvas.Polyline(FDragBola);
}

void THyperbola::ReMake() {
  if (!FPolygon.empty()) TDrawObj::ReMake();
}

TCommonObj *THyperbola::Search(TRealPoint aPos, TSearch aKind) {
  if (SkipSearch(aKind)) return nullptr;
  return PtInObj(RealPointToPoint(aPos)) ? this : nullptr;
}

std::unique_ptr<TCommonObj> THyperbola::CopySelf(int64_t aId) {
  std::unique_ptr<TCommonObj> copy = TDrawObj::CopySelf(aId);
  ResetBola();
  return copy;
}

int THyperbola::OppositeGrab(int) {
  return 0;
}

int THyperbola::CreateAnchorGrab() {
  return 3;
}

bool THyperbola::PtInObj(TPoint pPoint) {
  if (!InflateRect(BoundsRect(), int(kHitRange)).Contains(pPoint)) return false;
  const std::vector<TRealPoint> &bola = FBolaCalc.Bola();
  const TRealPoint p = PointToRealPoint(pPoint);
  for (size_t i = 1; i < bola.size(); ++i) {
    if (bola[i - 1] == bola[i]) {
      if (RealDistance(bola[i], p) < kHitRange) return true;
    } else if (PtNearRealLine(RealLine(bola[i - 1], bola[i]), p, kHitRange)) {
      return true;
    }
  }
  return false;
}

bool THyperbola::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pNo < 0 || pNo > 3 || pRect.size() < size_t(kPoints - 1)) return false;
  if (pNo == 0) return true;
  const std::vector<TRealPoint> five = FivePoints(pRect);
  const TBolaFrame frame = TBolaFrame::Of(five, Param.Transform());
  std::array<TRealPoint, 4> L;
  for (size_t i = 0; i < 4; ++i)
    L[i] = frame.ToLocal(five[i]);
  TRealPoint M = frame.ToLocal(AddRealPoint(five[size_t(pNo)], PointToRealPoint(pOffset)));
  // Worked in the quarter of the branch, whichever it is.
  M.rx *= SignOf(L[3].rx);
  M.ry *= SignOf(L[2].ry);
  for (TRealPoint &p : L)
    p = {std::fabs(p.rx), std::fabs(p.ry)};
  const TRealPoint V = L[1];
  TRealPoint &A = L[2];
  TRealPoint &B = L[3];
  if (!(M.rx >= 0 && M.ry >= 0)) return false;
  if (pNo == 1) return M.rx <= std::max(A.rx, B.rx) && M.ry <= std::max(A.ry, B.ry);
  L[size_t(pNo)] = TBolaData::ProjectOnCurve(M, V);
  // An end past the vertex would leave its arm and draw back over the other.
  const bool ownArm = pNo == 2 ? A.rx <= V.rx : B.rx >= V.rx;
  return ownArm && B.rx >= A.rx && B.ry <= A.ry && RealDistance(A, B) >= kLeastEnds;
}

TGrabRect THyperbola::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  TGrabRect result = pDragRect;
  if (pNo < 0 || pNo > 3 || pDragRect.size() < size_t(kPoints - 1)) return result;
  const TRealPoint offset = PointToRealPoint(pOffset);
  if (pNo == 0) {
    for (TRealPoint &p : result)
      p = AddRealPoint(p, offset);
    return result;
  }
  const std::vector<TRealPoint> five = FivePoints(pDragRect);
  const TBolaFrame frame = TBolaFrame::Of(five, Param.Transform());
  const TRealPoint V = frame.ToLocal(five[1]);
  const double sx = SignOf(frame.ToLocal(five[3]).rx);
  const double sy = SignOf(frame.ToLocal(five[2]).ry);
  const TRealPoint M = frame.ToLocal(AddRealPoint(five[size_t(pNo)], offset));
  if (pNo == 1) {
    // On the 45-degree line of the branch's quarter.
    double v = std::min(std::fabs(M.rx), std::fabs(M.ry));
    if (!(v > kLeastVertex)) v = kLeastVertex;
    result[1] = frame.ToPage({v * sx, v * sy});
  } else {
    const TRealPoint inQuarter{sx * std::fabs(M.rx), sy * std::fabs(M.ry)};
    result[size_t(pNo)] = frame.ToPage(TBolaData::ProjectOnCurve(inQuarter, V));
  }
  // The ends sit on the new curve, so that the grips shown after the drag
  // are where the curve ends.
  const TBolaData curve(FivePoints(result), Param);
  if (curve.Sound()) {
    result[2] = curve.Top();
    result[3] = curve.Last();
  }
  return result;
}

int THyperbola::AnchorGrab(int pGrab) {
  switch (pGrab) {
  case 0:
    return 1;
  case 1:
    return 0;
  case 2:
    return 3;
  case 3:
    return 2;
  default:
    return -1;
  }
}

int THyperbola::ActiveGrab(int) {
  return 0;
}

int THyperbola::MinGrabs() {
  Param.Grabs = kPoints - 1;
  return kPoints - 1;
}

bool THyperbola::IsCreateEnd_(int pSequence, std::span<TRealPoint> pRect, TPoint pNew) {
  if (pSequence > 0) return true;
  if (pRect.size() < 3) return false;
  // The figure is placed with end A under the point.
  const TRealPoint offset = SubRealPoint(PointToRealPoint(pNew), pRect[2]);
  for (TRealPoint &p : pRect)
    p = AddRealPoint(p, offset);
  return false;
}

void THyperbola::Mirror(double TRealPoint::*aCoord, TTransformKind aFlag) {
  // The middle of the curve's extent as it is drawn now, before the flag
  // turns; without a curve, that of the points.
  ResetBola();
  const TRect bounds = FBolaCalc.ArcBounds();
  double m = 0;
  if (FBolaCalc.Bola().empty()) {
    if (FPolygon.empty()) return;
    double lo = FPolygon[0].*aCoord, hi = lo;
    for (const TRealPoint &p : FPolygon) {
      lo = std::min(lo, p.*aCoord);
      hi = std::max(hi, p.*aCoord);
    }
    m = lo + (hi - lo) / 2;
  } else if (aCoord == &TRealPoint::rx) {
    m = (double(bounds.Left) + bounds.Right) / 2;
  } else {
    m = (double(bounds.Top) + bounds.Bottom) / 2;
  }
  TTransform t = Param.Transform();
  if (t.Contains(aFlag))
    t.Exclude(aFlag);
  else
    t.Include(aFlag);
  Param.SetTransform(t);
  for (TRealPoint &p : FPolygon)
    p.*aCoord = m - (p.*aCoord - m);
  ResetBola();
}

void THyperbola::ReverseObj() {
  Mirror(&TRealPoint::rx, tfLineSym);
}

void THyperbola::TurnUpside() {
  Mirror(&TRealPoint::ry, tfUpend);
}

void THyperbola::PutEndsOnCurve() {
  ResetBola();
  if (!FBolaCalc.Sound() || FPolygon.size() < size_t(kPoints)) return;
  FPolygon[2] = FBolaCalc.Top();
  FPolygon[3] = FBolaCalc.Last();
  ResetBola();
}

// ---- TBolaMake ----

void TBolaMake::Update() {
  SetCenter(); // rebuilds the curve
  TDrawMake::Update();
}

void TBolaMake::SetCenter() {
  auto *owner = dynamic_cast<THyperbola *>(FSelf);
  // The curve of the points as they are now: a move sets the centre
  // without re-making the picture.
  if (owner) owner->ResetBola();
  if (!owner || !owner->BolaCalc().Sound()) {
    TDrawMake::SetCenter();
    return;
  }
  const TBolaData &curve = owner->BolaCalc();
  owner->SetBoundsRect(InflateRect(curve.ArcBounds(), Round(owner->Param.Width / 2.0), 1));
  const TRealPoint centre = PolygonCentroid(curve.Bola());
  owner->SetBCenter(centre);
  owner->SetRCenter(centre);
}

void TBolaMake::ReMake(const TGrabRect &aGrab) {
  auto *owner = dynamic_cast<THyperbola *>(FSelf);
  if (!owner) {
    TDrawMake::ReMake(aGrab);
    return;
  }
  Invalidate(false);
  owner->GrabToPolygon(aGrab);
  // The ends go back onto the curve of the new points.
  owner->PutEndsOnCurve();
  SetCenter();
  Update();
  Invalidate(false);
}

// ---- THyperbolaExe ----

void THyperbolaExe::EndDrag() {
  if (auto *owner = dynamic_cast<THyperbola *>(FSelf)) owner->PutEndsOnCurve();
}

void RegisterHyperbolaFamily(TObjClassList &aList) {
  aList.Add<THyperbola>();
}

} // namespace lumora
