/*
 * Gives drawable objects their common behaviour: event data in the stream, drawing at a zoom,
 * grabs, turning, mirroring and area. FPolygon is the shared state; the grab methods copy points
 * in and out of it, and the drawing and measuring methods read it. Changes of shape go through the
 * polygon first and then the maker, which renews the centre or the picture. TPolyObj reuses this
 * with a free number of points, limited by Param.Grabs.
 */
#include "core/drawable/DrawObj.h"
#include "core/model/CoreContext.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <typeinfo>

#include "core/drawable/DrawExe.h"
#include "core/drawable/DrawLink.h"
#include "core/drawable/MakeObj.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"

namespace lumora {

namespace {

// A grab count read from a book is not trusted for an allocation: no
// drawable object has nearly this many outline points.
constexpr int kMaxOutlinePoints = 1 << 20;

// Grabs 0 to 3 pair as 0 with 2 and 1 with 3, grabs 4 to 7 as 4 with 5 and 6 with 7. Applying it
// twice gives the first grab back. Other numbers give -1, which callers must test before using it
// as an index.
int OppositeOf(int aGrab) {
  static constexpr int kOpposite[8] = {2, 3, 0, 1, 5, 4, 7, 6};
  return aGrab >= 0 && aGrab < 8 ? kOpposite[aGrab] : -1;
}

// Mirrors one coordinate of every point about the middle of its extent.
template <class Coord> void MirrorPoints(std::vector<TRealPoint> &aPolygon, Coord aCoord) {
  // Coordinates 10, 20 and 40 have their axis at 25 and become 40, 30 and 10. The extent stays the
  // same, so mirroring twice restores the points, apart from rounding.
  if (aPolygon.empty()) return;
  double lo = 2147483647.0;
  double hi = -2147483647.0;
  for (TRealPoint &p : aPolygon) {
    lo = std::min(lo, aCoord(p));
    hi = std::max(hi, aCoord(p));
  }
  const double axis = lo + (hi - lo) / 2;
  for (TRealPoint &p : aPolygon)
    aCoord(p) = axis - (aCoord(p) - axis);
}

} // namespace

bool IsTransmitObj(TCommonObj *aObj) {
  if (!aObj) return false;
  return aObj->ClassType().PassesSignal();
}

// False for no object, no partner, and partners that pass signals, pin or carry awTray.
bool HasPlainLinkTarget(TCommonObj *aObj) {
  if (!aObj) return false;
  TCommonObj *linked = aObj->GetLinkedObj();
  if (!linked) return false;
  if (IsTransmitObj(linked) || linked->ClassType().Pins()) return false;
  return !linked->Param.ActType.Contains(awTray);
}

// ---- TDrawObj ----

TDrawObj::TDrawObj() : TDrawObj(TObjParam{}) {}

TDrawObj::TDrawObj(const TObjParam &aParam) : TRepreLeaf(aParam) {
  EventParam.Adsorb = TObjOption::kDefaultAdsorb;
  // The link is built in the object's own storage FOwnLink, not on the heap, so its memory must
  // never be given to delete.
  FLink = TLinkPtr(new (FOwnLink) TDrawLink(this), TLinkDeleter(false));
}

TDrawObj::~TDrawObj() {
  // The three are freed here, while the TDrawObj they were made for is still whole; the base
  // destructors run after this.
  FEx.reset();
  FMaker.reset();
  FLink.reset();
}

TDrawLink *TDrawObj::DrawLink() const {
  // Nearly every object keeps the plain link, which is known without a
  // cast through the bases of its class (each record written asks).
  TLink *link = FLink.get();
  // The exact type is compared, so a link class derived from TDrawLink, like a null link, goes on
  // to the cast below.
  if (link && typeid(*link) == typeid(TDrawLink)) return static_cast<TDrawLink *>(link);
  return dynamic_cast<TDrawLink *>(link);
}

int64_t TDrawObj::GetLinkedId() const {
  return EventParam.Click;
}

// An id of 0 or less means "take it from the partner": with a partner of id 42 the call
// SetLinkedId(0) stores 42, without one 0. An object left with no target also loses atAction, so
// the flag never outlasts the id here.
void TDrawObj::SetLinkedId(int64_t aId) {
  if (aId > 0) {
    EventParam.Click = aId;
  } else {
    TCommonObj *linked = GetLinkedObj();
    EventParam.Click = linked ? linked->Id() : 0;
  }
  if (EventParam.Click <= 0) Param.ActType.Exclude(atAction);
}

void TDrawObj::CreateMode(TSysMode aMode) {
  MakeOwnMaker<TDrawMake>();
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TDrawObj::LoadOption(TMetaStream &aStream) {
  if (FVersion >= 2.0f) {
    EventParam.Read(aStream);
    return;
  }
  // The oldest event form: the click target's name and three strings no
  // longer used.
  FOldEvent = std::make_unique<TOldEvent>(this);
  QString click;
  aStream.ReadBuffer(click);
  FOldEvent->Click = click;
  // The strings have to be read even though they are dropped, or the next reader would start in
  // the middle of them.
  for (int i = 0; i < 3; ++i) {
    QString skipped;
    aStream.ReadBuffer(skipped);
  }
}

void TDrawObj::SaveOption(TMetaStream &aStream) {
  // The click target counts only while it is still the partner: a target
  // replaced through SetLinkedObj may have been freed since.
  if (TDrawLink *link = DrawLink()) {
    // The pointers are compared before act is used, so a stale target is never followed. When they
    // differ or ClickAct is null, as after loading, the Click already in EventParam is written.
    TCommonObj *act = link->ClickAct();
    if (act && act == link->GetLinkedObj()) EventParam.Click = act->Id();
  }
  EventParam.Write(aStream);
}

bool TDrawObj::ICan(TActKind aTask) {
  if (aTask > awNoSave) return false;
  return ObjInfo().ActType.Contains(aTask);
}

// The counterpart of Value for the area: every length is scaled by the root of the ratio of the
// areas. At 4 pixels per mm an area of 1600 square pixels is 1.00; asking for 4 gives 4 x 16 x 100
// / 1600 = 4, so a rate of 2.
bool TDrawObj::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TRepreLeaf::Data(aCommand, aArg);
  bool result = false;
  const double target = aArg.size() > 1 ? VarRecToFloat(aArg[1]) : 0;
  const double area = Area();
  // Without an area there is nothing to scale from.
  if (target > 0 && area > 0) {
    const double ppmm = GetPixelsPerMM();
    const double rate = std::sqrt(target * ppmm * ppmm * 100 / area);
    // A figure scaled beyond any page (a sliver asked for a large area) is
    // refused: its coordinates would leave the range painting can hold.
    bool fits = std::isfinite(rate);
    for (const TRealPoint &p : FPolygon)
      fits = fits && std::abs(FBCenter.rx + rate * (p.rx - FBCenter.rx)) <= kMaxCoordinate &&
             std::abs(FBCenter.ry + rate * (p.ry - FBCenter.ry)) <= kMaxCoordinate;
    if (fits) {
      Scaling(rate, FBCenter);
      result = true;
    }
  }
  // The maker refreshes after a refused value too.
  if (FMaker) FMaker->Refresh();
  return result;
}

void TDrawObj::Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) {
  // Both offsets must be tiny for the move to be skipped; a move along one axis alone still goes
  // through.
  if (std::fabs(aOffset.rx) < 0.001 && std::fabs(aOffset.ry) < 0.001) return;
  TRepreLeaf::Move(aOffset, aVList, aRelative);
  if (FMaker) FMaker->SetCenter();
}

void TDrawObj::ReMake() {
  if (FMaker) FMaker->Update();
}

void TDrawObj::Paint(TCanvas &aCanvas, TCommonObj *) {
  TRepreLeaf::Paint(aCanvas);
}

TCommonObj *TDrawObj::Search(TRealPoint aPos, TSearch aKind) {
  TCommonObj *found = TRepreLeaf::Search(aPos, aKind);
  // The base's find stands only if the point also passes PtInObj.
  return found && PtInObj(RealPointToPoint(aPos)) ? found : nullptr;
}

void TDrawObj::PrintObj(TCanvas &aCanvas, double aZoom, int ax, int ay) {
  ZoomDraw(aCanvas, aZoom, ax, ay);
}

void TDrawObj::ZoomDraw(TCanvas &pCanvas, double pZoom, int px, int py) {
  // The width is the zoomed one for this call only, whatever happens.
  struct WidthRestore {
    TObjParam &param;
    uint8_t width;
    ~WidthRestore() { param.Width = width; }
  } restore{Param, Param.Width};
  // The stored width is a byte: a zoomed width beyond it draws at 255.
  Param.Width = uint8_t(std::clamp(RoundReal(pZoom * Param.Width), 1, 255));
  pCanvas.Pen().SetStyle(psClear);
  if (Param.Coating && Param.Transparency != 0) {
    ClearDraw_(&pCanvas, TPoint{px, py}, pZoom);
    return;
  }
  // A copy is zoomed, so the stored polygon stays at its own scale: at zoom 2 with offset (5, 5)
  // the point (10, 20) is drawn at (25, 45).
  std::vector<TRealPoint> points = FPolygon;
  for (TRealPoint &p : points)
    p = {p.rx * pZoom + px, p.ry * pZoom + py};
  ZMDrawObj(pCanvas, points, pZoom);
}

void TDrawObj::AdsorbFrom(TRealPoint aPoint, IRepresent *aObj) {
  TRepreLeaf::AdsorbFrom(aPoint, aObj);
  // A see-through picture depends on what lies under it, so it is made again once the base is
  // done.
  if (Param.Coating && Param.Transparency != 0) ReMake();
}

void TDrawObj::ReMakeFrontObj(TCommonObj *aObjList, TObjList *aOverTopList) {
  ContextOf(*this).MakeInfo().ReMakeFrontObj(this, aObjList, aOverTopList);
}

bool TDrawObj::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TRepreLeaf::Value(aCommand, aArg);
  const double ppmm = GetPixelsPerMM();
  // This is in square millimetres; dividing by 100 after rounding gives square centimetres with
  // two decimals, so 123.4 answers 1.23. Without an area the answer is the class's Origin64 from
  // the catalogue.
  const double mm2 = Area() / (ppmm * ppmm);
  if (mm2 > 0)
    aArg = {double(int64_t(std::nearbyint(mm2))) / 100.0};
  else
    aArg = {QVariant(qint64(ObjInfo().Origin64))};
  return true;
}

void TDrawObj::Update() {
  ReMake();
  if (FMaker) FMaker->Invalidate(false);
}

void TDrawObj::DrawCenterCross(TCanvas &aCanvas) {
  if (!Param.ActType.Contains(atCenter) || !ObjInfo().FormType.Contains(otSurface)) return;
  // Kept inside the Integer range so that the cross's ends can be computed.
  const int x = std::clamp(RoundReal(FBCenter.rx), INT32_MIN + 5, INT32_MAX - 5);
  const int y = std::clamp(RoundReal(FBCenter.ry), INT32_MIN + 5, INT32_MAX - 5);
  aCanvas.Pen().SetWidth(Param.Width);
  aCanvas.Pen().SetColor(Param.LineColor);
  aCanvas.MoveTo(x - 5, y);
  aCanvas.LineTo(x + 5, y);
  aCanvas.MoveTo(x, y - 5);
  aCanvas.LineTo(x, y + 5);
}

double TDrawObj::GetAdsorbRange() {
  // The stored range is for zoom 1: a range of 8 answers 16 at zoom 2.
  return EventParam.Adsorb * ZoomOf(*this);
}

void TDrawObj::SetAdsorbRange(double aRange) {
  EventParam.Adsorb = aRange;
}

int TDrawObj::OppositeGrab(int pGrab) {
  return OppositeOf(pGrab);
}

// The forms are tested in order, so an object that is both line and surface is treated as a line.
// An object of none of these forms answers 0 and aPoints stays untouched; otherwise the answer is
// the number of points really copied, which may be less than Param.Grabs.
int TDrawObj::OutlinePoints(std::span<TRealPoint> aPoints) {
  const TFormType form = ObjInfo().FormType;
  int count = 0;
  if (form.Contains(otLine) || form.Contains(otAtLine))
    count = Param.Grabs;
  else if (form.Contains(otStamp) || form.Contains(otText))
    count = 4;
  else if (form.Contains(otAction))
    count = 0;
  else if (form.Contains(otSurface))
    count = Param.Grabs;
  if (count <= 0) return count;
  // Only points the polygon has are copied.
  count = int(std::min({size_t(count), aPoints.size(), FPolygon.size()}));
  std::copy_n(FPolygon.begin(), count, aPoints.begin());
  return count;
}

int TDrawObj::CreateAnchorGrab() {
  return 2;
}

void TDrawObj::SetPolygon(std::span<const TRealPoint> aObjRect) {
  TRepreLeaf::SetPolygon(aObjRect);
}

void TDrawObj::ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) {
  if (IQvScale *scale = Supports<IQvScale>(this))
    scale->ScaleDrawObj(aCanvas, aPolygon, aZoom);
  else
    DrawObj(aCanvas, aPolygon);
}

void TDrawObj::ZoomPolygon(long double aRate) {
  for (TRealPoint &p : FPolygon)
    p = {double(p.rx * aRate), double(p.ry * aRate)};
}

void TDrawObj::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  FPolygon.assign(aGrab.begin(), aGrab.end());
}

void TDrawObj::PolygonToGrab(std::span<TRealPoint> aGrab) {
  // Entries of aGrab beyond the polygon keep what the caller put there.
  const size_t n = std::min(aGrab.size(), FPolygon.size());
  std::copy_n(FPolygon.begin(), n, aGrab.begin());
}

int TDrawObj::AnchorGrab(int pGrab) {
  return OppositeOf(pGrab);
}

int TDrawObj::ActiveGrab(int pSequence) {
  return OppositeGrab(pSequence);
}

bool TDrawObj::TakeColor(TPoint, TColor pColor, bool &pMore) {
  Param.FaceColor = pColor;
  // clNone is stored as the face colour but does not switch an existing coating off.
  if (pColor != clNone) Param.Coating = true;
  pMore = true;
  return true;
}

bool TDrawObj::IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint> pRect,
                           TPoint pNew) {
  // The form is checked first, even for the right button, which then ends the creation whatever
  // the check says.
  return IsCreateEnd_(pSequence, pRect, pNew) || pButton == mbRight;
}

int TDrawObj::MinGrabs() {
  return 8;
}

// Without a centre object in the pool, the answer is the bearing of the moved grab less its
// bearing before, both seen from the opposite grab. FRCenter is set on the way. Grabs without an
// opposite, or beyond aRect, answer 0 and leave it alone.
double TDrawObj::RotateAngle(int aGrabNo, TRealPoint aOffSet, TGrabRect &aRect) {
  const int p = OppositeGrab(aGrabNo);
  if (p < 0) return 0;
  const auto n = int(aRect.size());
  if (aGrabNo < 0 || aGrabNo >= n || p >= n) return 0;
  const TRealPoint moved = AddRealPoint(aRect[size_t(aGrabNo)], aOffSet);
  FRCenter = aRect[size_t(p)];
  return AngleAroundCenter(moved, FRCenter) -
         RealPointAngle(aRect[size_t(aGrabNo)], aRect[size_t(p)]);
}

TRealPoint TDrawObj::RotateCenter(int aGrabNo, TRealPoint) {
  const int p = OppositeGrab(aGrabNo);
  // The polygon may have fewer grabs than the pairing expects, so the opposite one must exist
  // before it is read.
  if (p < 0 || Param.Grabs <= p || Param.Grabs > kMaxOutlinePoints) return {0, 0};
  std::vector<TRealPoint> grabs(size_t(Param.Grabs));
  PolygonToGrab(grabs);
  return grabs[size_t(p)];
}

double TDrawObj::GetObjAngle() {
  if (FPolygon.size() < 2) return 0;
  const double bearing = RealPointAngle(FPolygon[0], FPolygon[1]);
  // A bearing of pi/2 is the zero position; a bearing of pi answers 90 degrees.
  return (bearing - std::numbers::pi / 2) / (2 * std::numbers::pi) * 360;
}

void TDrawObj::SetObjAngle(double aAngle) {
  RotateRealPoints(FPolygon, FRCenter, aAngle);
}

void TDrawObj::PrepareCanvas(TCanvas &aCanvas) {
  if (Param.Coating) {
    aCanvas.Brush().SetStyle(bsSolid);
    aCanvas.Brush().SetColor(Param.FaceColor);
  } else {
    aCanvas.Brush().SetStyle(bsClear);
  }
  if (Param.LineColor == clNone)
    aCanvas.Pen().SetStyle(psClear);
  else if (TSysInfo *system = SysInfoOf(*this))
    system->SetPen(aCanvas, Param);
  else
    TSysInfo::ApplyPen(aCanvas, Param.LineColor, clNone, Param.Width);
}

// The first point, sequence 0, cannot end the creation. An anchor of -1 means there is no form to
// check, while an anchor beyond pRect means its point is not there yet, so the creation goes on.
bool TDrawObj::IsCreateEnd_(int pSequence, std::span<TRealPoint> pRect, TPoint pNew) {
  if (pSequence < 1) return false;
  const int b = CreateAnchorGrab();
  if (b == -1) return true;
  if (b < 0 || size_t(b) >= pRect.size()) return false;
  TPoint offset = SubPoint(RealPointToPoint(pRect[size_t(b)]), pNew);
  return CheckForm(b, pRect, offset);
}

// aCenter goes in as the fallback and comes out as the centre really used: the first other object
// in the pool with otCenter replaces it.
double TDrawObj::AngleAroundCenter(TRealPoint aPoint, TRealPoint &aCenter) {
  if (FPool)
    for (TCommonObj *obj : *FPool)
      if (obj && obj != this && obj->ObjInfo().FormType.Contains(otCenter)) {
        aCenter = obj->RCenter();
        break;
      }
  return RealPointAngle(aPoint, aCenter);
}

// The flag and the points are turned together, so that the recorded transform keeps matching the
// polygon; a second call undoes both.
void TDrawObj::ReverseObj() {
  TTransform t = Param.Transform();
  if (t.Contains(tfLineSym))
    t.Exclude(tfLineSym);
  else
    t.Include(tfLineSym);
  Param.SetTransform(t);
  MirrorPoints(FPolygon, [](TRealPoint &p) -> double & { return p.rx; });
}

void TDrawObj::TurnUpside() {
  TTransform t = Param.Transform();
  if (t.Contains(tfUpend))
    t.Exclude(tfUpend);
  else
    t.Include(tfUpend);
  Param.SetTransform(t);
  MirrorPoints(FPolygon, [](TRealPoint &p) -> double & { return p.ry; });
}

// The area is in square pixels. Fewer than three points, or an object without an outline, answer
// 0, which Data treats as nothing to scale.
double TDrawObj::Area() {
  const int n = Param.Grabs;
  if (n < 3 || n > kMaxOutlinePoints) return 0;
  std::vector<TRealPoint> points(static_cast<size_t>(n));
  PolygonToGrab(points);
  int b = OutlinePoints(points);
  if (b <= 0) return 0;
  // OutlinePoints of TDrawObj never answers more than it was given room for, but an override may.
  // The list is then enlarged and filled by a second call.
  if (b > n) {
    points.resize(size_t(std::min(b, kMaxOutlinePoints)));
    b = OutlinePoints(points);
    if (b <= 0) return 0;
  }
  points.resize(std::min(size_t(b), points.size()));
  return PolygonArea(points);
}

// ---- TPolyObj ----

void TPolyObj::CreateMode(TSysMode aMode) {
  MakeOwnMaker<TPolyObjMake>();
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

bool TPolyObj::Value(const QString &aCommand, QVariantList &aArg) {
  return TDrawObj::Value(aCommand, aArg);
}

bool TPolyObj::CheckForm(int, std::span<const TRealPoint>, TPoint &) {
  return true;
}

TGrabRect TPolyObj::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  TGrabRect result = pDragRect;
  // Only the dragged point moves; a number outside the list returns the points unchanged.
  if (pNo >= 0 && size_t(pNo) < result.size())
    result[size_t(pNo)] = AddRealPoint(result[size_t(pNo)], PointToRealPoint(pOffset));
  return result;
}

void TPolyObj::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  // Surplus points are cut off: 12 points with Param.Grabs at 10 keep the first 10. A negative
  // count is taken as 0 and empties the polygon.
  const size_t n = std::min(aGrab.size(), size_t(std::max(Param.Grabs, 0)));
  FPolygon.assign(aGrab.begin(), aGrab.begin() + std::ptrdiff_t(n));
}

} // namespace lumora
