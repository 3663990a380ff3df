/*
 * Shows an analogue clock whose hands can be dragged, set from a value or run by a timer. The time
 * exists twice, as seconds in F表示時刻 and as the directions of three hand points in the polygon:
 * PlaceHands turns seconds into points and TimeFromHands turns points back into seconds. Ticks,
 * drags and set values go through PlaceHands, while reading the value starts from the hands.
 * EventParam.Option1 keeps the time Open starts from and Option2 the speed. Open starts the timer
 * in presentation, the executor pauses it during a drag, and Close or the destructor ends it.
 */
#include "teaching_tools/Clock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "platform/system/Exception.h"
#include "shell/timer/AmmTimer.h"
#include "teaching_tools/DialGeometry.h"
#include "teaching_tools/ToolClasses.h"

namespace lumora {

namespace {

// Points 0 to 3 are the ends of the face's two diameters, 4 is the minute hand, 5 the hour hand
// and 6 the second hand. This order is used as an index throughout.
constexpr int kClockGrabCount = 7;
constexpr int32_t kStartTime = 3 * 3600;
// Within this many pixels of a hand's segment a press picks the hand.
constexpr double kHandReach = 14;

// The clock the running clocks' timers count with, kept in the program's
// context (none: the system clock).
struct TClockTickClock {
  ITickClock *Clock = nullptr;
};

// The clock of the context aClock was made in.
ITickClock *ClockTickClock(const TCommonObj &aClock) {
  // Without a context or a slot the result is null, which stands for the system clock.
  const TCoreContext *context = aClock.Context();
  const TClockTickClock *slot = context ? context->Find<TClockTickClock>() : nullptr;
  return slot ? slot->Clock : nullptr;
}

// A filled polygon of one hand, or a line for a very thin one.
void DrawHand(TCanvas &aCanvas, TRealPoint aCentre, TColor aColor, double w, double L, double b) {
  // The bearing b is 0 for straight up, while DialPoint has that direction at 180, as PlaceHands
  // also assumes.
  const double a = b + 180;
  const TRealPoint T = DialPoint(aCentre, a, L);
  const TRealPoint E = DialPoint(aCentre, a + 180, w / 1.4);
  aCanvas.Pen().SetStyle(psSolid);
  aCanvas.Pen().SetColor(aColor);
  if (w >= 1) {
    // The sides end 1.8 w short of the tip and taper from there. The second line runs the opposite
    // way, so the same shift w puts it on the other side of the hand; a short tail behind the
    // centre closes the outline.
    const TRealPoint Q = DialPoint(aCentre, a, L - 1.8 * w);
    const TRealLine A = ParallelRealLine(RealLine(aCentre, Q), w);
    const TRealLine B = ParallelRealLine(RealLine(Q, aCentre), w);
    const std::array<TPoint, 6> hand{RealPointToPoint(A.rPointA()), RealPointToPoint(A.rPointB()),
                                     RealPointToPoint(T),           RealPointToPoint(B.rPointA()),
                                     RealPointToPoint(B.rPointB()), RealPointToPoint(E)};
    aCanvas.Pen().SetWidth(1);
    aCanvas.Brush().SetStyle(bsSolid);
    aCanvas.Brush().SetColor(aColor);
    aCanvas.Polygon(hand);
  } else {
    // A width below 1 cannot form a useful polygon. The pen is at least 1 wide: w = 0.2 gives
    // Round(0.9) = 1 and w = 0.8 gives Round(1.5) = 2.
    aCanvas.Pen().SetWidth(std::max(1, Round(w + 0.7)));
    const TPoint e = RealPointToPoint(E);
    const TPoint t = RealPointToPoint(T);
    aCanvas.MoveTo(e.X, e.Y);
    aCanvas.LineTo(t.X, t.Y);
  }
}

// The shown hands of the seven points P, hour, minute and second in this
// order.
void DrawHands(TCanvas &aCanvas, std::span<const TRealPoint> P, uint8_t aFlags) {
  if (P.size() < size_t(kClockGrabCount)) return;
  const TRealPoint c = DialCentre(P);
  const double r = RealDistance(c, P[0]);
  if (!std::isfinite(r)) return;
  // Widths and lengths follow the face's radius; of the hand points just the direction is used.
  // For r = 180, hw is Round(5.994) = 6, which makes the hour hand 8.4, the minute hand 5.4 and
  // the second hand 1.2 in w.
  const int hw = std::max(1, Round(0.0333 * r));
  const auto bearing = [&](int i) { return RealPointAngle(c, P[size_t(i)]) * 180 / kPi; };
  if (aFlags & TClockModel::kHourHand)
    DrawHand(aCanvas, c, 0xFF0000, 1.4 * hw, 0.5 * r, bearing(5));
  if (aFlags & TClockModel::kMinuteHand)
    DrawHand(aCanvas, c, 0x0000FF, 0.9 * hw, 0.9 * r, bearing(4));
  if (aFlags & TClockModel::kSecondHand)
    DrawHand(aCanvas, c, 0x808080, hw / 5.0, 0.9 * r, bearing(6));
}

int32_t WrapFace(int64_t t) {
  // The remainder of a negative time is negative, so a turn is added: -1 becomes kFaceSeconds - 1.
  // The 64-bit argument lets a caller add to a 32-bit time without overflow.
  const int64_t m = t % TClockModel::kFaceSeconds;
  return int32_t(m < 0 ? m + TClockModel::kFaceSeconds : m);
}

} // namespace

// ---- TClockModel ----

TObjInfo TClockModel::GetObjInfo() {
  TObjInfo info = MeasuringToolInfo(1315, QString::fromUtf16(kKindName),
                                    QStringLiteral("時計を作成"), QStringLiteral("Clock.jpg"));
  info.FormType = {otSurface, otStamp};
  return info;
}

TObjParam TClockModel::DefaultParam() {
  TObjParam param = DialToolParam(QString::fromUtf16(kKindName), kClockGrabCount);
  param.Text = QString::fromUtf16(kFacePicture);
  return param;
}

TClockModel::TClockModel() : TClockModel(DefaultParam()) {
  // Raises when the face cannot be had; drawing looks it up by its name.
  DialPicture(MakingContextOf(*this), Param.Text);
}

TClockModel::TClockModel(const TObjParam &pParam) : TDialTool(pParam, kClockGrabCount) {
  FRCenter = {0, 0};
  EventParam.Adsorb = TObjOption::kDefaultAdsorb;
  FClockBmp = std::make_unique<TStillbmp>(this);
  Param.ObjName = QString::fromUtf16(kKindName);
  Param.Grabs = kClockGrabCount;
  F表示時刻 = kStartTime;
  EventParam.Option1 = kStartTime;
  EventParam.Option2 = 1;
  // The hand points start empty because PlaceHands needs just the face points 0 and 2 to compute
  // them.
  std::vector<TRealPoint> P{{0, -180}, {180, 0}, {0, 180}, {-180, 0}, {}, {}, {}};
  PlaceHands(kStartTime, P);
  FPolygon = std::move(P);
  FVisible = true;
}

TClockModel::~TClockModel() {
  StopTimer();
}

void TClockModel::AfterConstruction() {
  TDrawObj::AfterConstruction();
  // The hands take their own grip form; PtInGrab answers for these numbers along the whole hand.
  for (int i = 4; i < FGrabInfo->Count(); ++i)
    FGrabInfo->SetGrabForm(i, TGrabType::gfOwn);
  ShowHandGrabs();
}

void TClockModel::ShowHandGrabs() {
  // Has to follow a change of F時針有無, or a hidden hand would keep its grip. The test lets a call
  // pass while no full grip list exists.
  if (!FGrabInfo || FGrabInfo->Count() < kClockGrabCount) return;
  FGrabInfo->SetVisible(4, F時針有無 & kMinuteHand);
  FGrabInfo->SetVisible(5, F時針有無 & kHourHand);
  FGrabInfo->SetVisible(6, F時針有無 & kSecondHand);
}

void TClockModel::SetTickClock(TCoreContext &aContext, ITickClock *aClock) {
  // The context owns the slot but not the clock, which is a plain pointer and must outlive the
  // timers counting with it. The slot is read when Open creates a timer, so a later change does
  // not reach a timer that exists.
  aContext.Put(std::make_unique<TClockTickClock>(TClockTickClock{aClock}));
}

// The result is in milliseconds for one tick, and a tick moves the clock on by one second: speed 1
// gives 1000 and speed 60 gives Round(16.67) = 17.
uint32_t TClockModel::TickInterval(int64_t aSpeed) {
  // A stored 0 would divide by zero and a negative speed wrap the timer's
  // unsigned interval: the run goes at 1 to 500 times real speed.
  return uint32_t(Round(1000.0 / double(std::clamp<int64_t>(aSpeed, 1, kMaxSpeed))));
}

void TClockModel::SetHandsShown(bool aMinute, bool aHour, bool aSecond) {
  F時針有無 =
      uint8_t((aMinute ? kMinuteHand : 0) | (aHour ? kHourHand : 0) | (aSecond ? kSecondHand : 0));
  ShowHandGrabs();
}

// Stores the choice without starting or stopping a timer; Open reads both settings. A negative
// speed is kept as given, and TickInterval counts it as 1.
void TClockModel::SetRealClock(bool aOn, int64_t aSpeed) {
  if (aOn)
    Param.ActType.Include(awCustom);
  else
    Param.ActType.Exclude(awCustom);
  EventParam.Option2 = aSpeed;
  if (aOn) {
    if (EventParam.Option2 == 0) EventParam.Option2 = 1;
    if (EventParam.Option2 > kMaxSpeed) EventParam.Option2 = kMaxSpeed;
  }
}

void TClockModel::ClockTick() {
  // One tick is one second whatever the speed, since the speed lies in the interval. Option1 is
  // not touched, so opening the clock again begins at the stored time and not where the run
  // stopped.
  F表示時刻 = WrapFace(int64_t(F表示時刻) + 1);
  std::vector<TRealPoint> P(FPolygon.begin(), FPolygon.end());
  if (P.size() < size_t(kClockGrabCount)) return;
  PlaceHands(F表示時刻, P);
  SetPolygon(P);
  ReMake();
  if (FMaker) FMaker->Invalidate(false);
}

// Expects a time that is not negative; Value wraps it to one turn of the face first, so the hours
// read 00 to 11. For example, 39909 gives "11:05:09".
QString TClockModel::TimeText(int32_t t) {
  const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  return two(t / 3600) + u':' + two((t / 60) % 60) + u':' + two(t % 60);
}

int32_t TClockModel::ParseTime(const QString &aText) {
  QString rest = aText;
  static constexpr int kLimit[3] = {24, 60, 60};
  static constexpr int kWeight[3] = {3600, 60, 1};
  int64_t t = 0;
  for (int i = 0; i < 3; ++i) {
    QString piece;
    CutFirstToken(QStringLiteral(":"), rest, piece);
    piece = piece.trimmed();
    bool ok = false;
    int64_t v = piece.isEmpty() ? 0 : piece.toInt(&ok);
    if (!ok) v = 0;
    // The limit itself is kept and just larger numbers are reduced, so "24" stays 24 hours.
    // "25:70:5" becomes 1, 10 and 5, that is 3600 + 600 + 5 = 4205. Missing or unreadable pieces
    // count as 0.
    if (v > kLimit[i]) v %= kLimit[i];
    t += v * kWeight[i];
  }
  // A large negative piece is not reduced above, and times 3600 it can leave the 32-bit range; the
  // sum is therefore kept in 64 bits and limited here.
  return int32_t(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX));
}

void TClockModel::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TDialMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TClockExe>(this);
}

void TClockModel::DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) {
  if (pRect.size() < size_t(kClockGrabCount)) return;
  const TPoint m = RealPointToPoint(DialCentre(pRect));
  static constexpr std::pair<int, uint8_t> kHands[3] = {
      {4, kMinuteHand}, {5, kHourHand}, {6, kSecondHand}};
  for (const auto &[i, flag] : kHands) {
    if (!(F時針有無 & flag)) continue;
    const TPoint tip = RealPointToPoint(pRect[size_t(i)]);
    pCanvas.MoveTo(m.X, m.Y);
    pCanvas.LineTo(tip.X, tip.Y);
  }
  // The circle comes after the hand lines, so it must not be filled or it would cover them.
  pCanvas.Brush().SetStyle(bsClear);
  const int a = Round(RealDistance(pRect[2], pRect[0]) / 2);
  pCanvas.Ellipse(m.X - a, m.Y - a, m.X + a, m.Y + a);
}

void TClockModel::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) {
  if (pPolygon.size() < size_t(kClockGrabCount)) return;
  // Set before the face is drawn, because the drawing takes its place from ImageInfo. A missing
  // picture leaves out the face, and the hands are still recorded.
  ImageInfo.Rect = FaceRect(pPolygon);
  if (TStamp_ *face = DialPicture(Context(), Param.Text, false))
    face->Draw(pCanvas, *FClockBmp, ImageInfo);
  RecordHands(pPolygon);
}

void TClockModel::RecordHands(std::span<const TRealPoint> aPolygon) {
  TMetafile *hands = HandPicture();
  if (!hands) return;
  TMetafileCanvas canvas(*hands);
  DrawHands(canvas, aPolygon, F時針有無);
}

void TClockModel::ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) {
  if (aPolygon.size() < size_t(kClockGrabCount)) return;
  if (TStamp_ *face = DialPicture(Context(), Param.Text, false))
    face->ZoomDraw(aCanvas, ImageInfo, aPolygon.first(4), aZoom);
  // Draws the hands afresh from the given points instead of enlarging the recorded picture, so
  // their widths are worked out for the zoomed radius.
  DrawHands(aCanvas, aPolygon, F時針有無);
}

void TClockModel::Open(int aPNo) {
  TDrawObj::Open(aPNo);
  // Takes the low 32 bits, so a negative time comes back the same whether it was stored
  // sign-extended or as an unsigned number: 0xFFFFFFFF gives -1.
  F表示時刻 = int32_t(uint64_t(EventParam.Option1) & 0xFFFFFFFFu);
  if (!dynamic_cast<TClockExe *>(Ex()) || !Param.ActType.Contains(awCustom)) return;
  // The timer is made once and started again on later calls; StopTimer clears it, so the next Open
  // after that picks up a new speed.
  if (!FTimer) {
    FTimer = TAmmTimer::Create(-1, TickInterval(EventParam.Option2), ClockTickClock(*this));
    FTimer->SetOnTimer([this](TAmmTimer *) { ClockTick(); });
  }
  FTimer->Start();
}

void TClockModel::StopTimer() {
  if (!FTimer) return;
  // The handler holds this object, so it is removed before the timer is stopped, and no tick can
  // reach a clock that is closing. A second call finds no timer and does nothing, which lets both
  // Close and the destructor call it.
  FTimer->SetOnTimer(nullptr);
  FTimer->Stop(true);
  FTimer = nullptr;
}

void TClockModel::Close() {
  StopTimer();
  TDrawObj::Close();
}

void TClockModel::LoadOption(TMetaStream &aStream) {
  TDrawObj::LoadOption(aStream);
  // A record that ends after the inherited options keeps the shown hands in the low byte of its
  // object value. From version 2.2 on they have a byte of their own, the one SaveOption writes;
  // older records with further bytes get the fixed set.
  if (aStream.Remaining() <= 0)
    F時針有無 = uint8_t(Param.ObjValue() & 0xFF);
  else if (FVersion >= 2.2f)
    aStream.ReadBuffer(&F時針有無, 1);
  else
    F時針有無 = 3;
  ShowHandGrabs();
}

void TClockModel::SaveOption(TMetaStream &aStream) {
  TDrawObj::SaveOption(aStream);
  aStream.WriteBuffer(&F時針有無, 1);
}

bool TClockModel::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand) || aArg.size() < 2) return false;
  const QVariant &v = aArg[1];
  int32_t t = 0;
  switch (v.metaType().id()) {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Char:
  case QMetaType::SChar:
  case QMetaType::UChar:
    t = v.toInt();
    break;
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
    // Cutting to 32 bits keeps the sign of a small negative number: -1 arrives with every bit set
    // and becomes -1 again.
    t = int32_t(uint32_t(v.toULongLong() & 0xFFFFFFFFu));
    break;
  case QMetaType::QString:
  case QMetaType::QChar:
  case QMetaType::QByteArray:
    t = ParseTime(v.toString());
    break;
  default:
    return false;
  }
  F表示時刻 = t;
  // The hands are placed within one turn of the face, while F表示時刻 and Option1 keep the time as it
  // was given.
  if (FPolygon.size() >= size_t(kClockGrabCount)) PlaceHands(t, FPolygon);
  EventParam.Option1 = t;
  return false;
}

bool TClockModel::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TDrawObj::Value(aCommand, aArg);
  if (FPolygon.size() < size_t(kClockGrabCount)) return false;
  // Forgets the last drag step, so that TimeFromHands reads hour, minute and second straight from
  // the three hands instead of carrying on from an earlier time.
  fOldTime = -1;
  const TRealPoint c = MidRealPoint(FPolygon[0], FPolygon[2]);
  const int32_t t = TimeFromHands(RealPointAngle(c, FPolygon[5]), RealPointAngle(c, FPolygon[4]),
                                  RealPointAngle(c, FPolygon[6]));
  const QString text = TimeText(WrapFace(t));
  if (aArg.isEmpty())
    aArg.append(text);
  else
    aArg[0] = text;
  return true;
}

void TClockModel::ReMake() {
  if (FPolygon.size() < size_t(kClockGrabCount)) return;
  // The bounds come first, then the image data, and the maker's update last, so that it works with
  // the new place.
  SetBoundsRect(FaceRect(FPolygon));
  UpdateImageInfo();
  if (FMaker) FMaker->Update();
}

TCommonObj *TClockModel::Search(TRealPoint aPos, TSearch aKind) {
  TCommonObj *hit = TDrawObj::Search(aPos, aKind);
  if (!hit || FPolygon.size() < size_t(kClockGrabCount)) return hit;
  const TPoint p{RoundReal(aPos.rx), RoundReal(aPos.ry)};
  const TRect square = FaceRect(FPolygon);
  // Inside the face's square a hit counts just within the round dial, which leaves the corners
  // free; outside the square the inherited answer stands.
  if (!square.Contains(p)) return hit;
  return PtInDial(FPolygon, p) ? hit : nullptr;
}

bool TClockModel::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pNo < 0 || pNo >= kClockGrabCount || pRect.size() < size_t(kClockGrabCount)) return false;
  if (pNo >= 4) return true;
  return DialFaceStepFits(pNo, pRect, pOffset, kMinDiameter);
}

void TClockModel::PlaceHands(int64_t aTime, std::span<TRealPoint> P) const {
  // The face shows t and t + 12 hours alike; any time is brought into one
  // turn of the face before the hands are placed.
  const int32_t t = WrapFace(aTime);
  const TRealPoint c = MidRealPoint(P[0], P[2]);
  const double R = RealDistance(c, P[0]);
  // The rotation of the face is added to the hands' angles, so a turned clock still shows the same
  // time.
  const double g = ImageInfo.Angle * 180 / kPi;
  const int s = t % 60;
  const int q = t / 60;
  const int m = q % 60;
  const int h = q / 60;
  P[6] = DialPoint(c, (s / 60.0) * 360 + 180 + g, 0.9 * R);
  // The hands creep as on a real clock. For 3:10:05 (11405), fm is 10/60 + 5/3600 = 0.16806, which
  // puts the minute hand at 60.5 degrees, and fh is 3/12 + fm/12 = 0.26400, about 95 degrees for
  // the hour hand.
  const double fm = m / 60.0 + (s / 60.0) / 60.0;
  P[4] = DialPoint(c, fm * 360 + 180 + g, 0.9 * R);
  const double fh = h / 12.0 + fm / 12.0;
  P[5] = DialPoint(c, fh * 360 + 180 + g, 0.5 * R);
}

int32_t TClockModel::TimeFromHands(std::optional<double> H, std::optional<double> M,
                                   std::optional<double> S) const {
  const auto fraction = [this](double a) { return DialFraction(a, ImageInfo.Angle); };
  int h = 0, m = 0, s = 0;
  if (H) {
    const double f = fraction(*H);
    // The small addend guards against a fraction just under a whole step: a quarter turn that
    // arrives as 0.24999999999999 would otherwise read as 2 hours. The hour hand alone yields a
    // full time: 0.264005 gives 3 hours, then 10 minutes, then 5 seconds.
    h = int(std::trunc(12 * f + 1e-10));
    m = int(std::trunc((f - h / 12.0) * 720 + 1e-10));
    s = Round((f - h / 12.0 - m / 720.0) * 43200);
  }
  if (M) {
    const double f = fraction(*M);
    m = int(std::trunc(60 * f + 1e-10));
    s = Round((f - m / 60.0) * 3600);
  }
  if (S) s = Round(60 * fraction(*S));
  if (fOldTime < 0) return 3600 * h + 60 * m + s;
  const int32_t O = fOldTime;
  // Carries the second hand's passage over the top into the minute: from 3:10:50 to second 5 the
  // minute becomes 11, and back from second 5 to 50 it drops by one. This must precede the minute
  // step below, so that 3:59:50 moved to second 5 gives minute 0 and then hour 4.
  if (S) {
    m = (O / 60) % 60;
    if (s < 15 && O % 60 > 45)
      m = (m + 1) % 60;
    else if (s > 45 && O % 60 < 15)
      m = (m + 59) % 60;
  }
  if (M) {
    h = O / 3600;
    if (m < 15 && O % 3600 > 2700)
      h = (h + 1) % 12;
    else if (m > 45 && O % 3600 < 900)
      h = (h + 11) % 12;
  }
  return 3600 * h + 60 * m + s;
}

TGrabRect TClockModel::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  TGrabRect g = pDragRect;
  if (g.size() < size_t(kClockGrabCount) || pNo < 0 || pNo >= kClockGrabCount) return g;
  const TRealPoint N = AddRealPoint(g[size_t(pNo)], PointToRealPoint(pOffset));
  const TRealPoint C = MidRealPoint(g[0], g[2]);
  const auto bearing = [&C](TRealPoint p) { return RealPointAngle(C, p); };
  F表示時刻 = 0;
  // The first step of a drag has no earlier time, so it is read from the hands as they stand.
  if (fOldTime < 0) fOldTime = WrapFace(TimeFromHands(bearing(g[5]), bearing(g[4]), bearing(g[6])));
  if (pNo < 4) {
    F表示時刻 = fOldTime;
    fOldTime = -1;
    // Moving a face point keeps the time. The new face has to be in place before PlaceHands below,
    // which takes centre and radius from it.
    DialFaceStep(pNo, N, g);
  } else if (pNo == 4) {
    // The seconds are left out, so they follow from the minute hand's place between two minute
    // marks and the second hand turns along with it.
    F表示時刻 = TimeFromHands(bearing(g[5]), bearing(N), std::nullopt);
  } else if (pNo == 5) {
    F表示時刻 = TimeFromHands(bearing(N), std::nullopt, std::nullopt);
  } else {
    F表示時刻 = TimeFromHands(bearing(g[5]), bearing(g[4]), bearing(N));
  }
  F表示時刻 = WrapFace(F表示時刻);
  // Kept for the next step of the drag, where TimeFromHands compares against it to notice a hand
  // passing the top.
  if (pNo >= 4) fOldTime = F表示時刻;
  PlaceHands(F表示時刻, g);
  EventParam.Option1 = F表示時刻;
  return g;
}

int TClockModel::MinGrabs() {
  Param.Grabs = kClockGrabCount;
  return kClockGrabCount;
}

bool TClockModel::PtInGrab(int aNo, int X, int Y) {
  uint8_t flag = 0;
  if (aNo == 4) flag = kMinuteHand;
  if (aNo == 5) flag = kHourHand;
  if (aNo == 6) flag = kSecondHand;
  // A hidden hand cannot be picked, nor can the face points be reached through this test.
  if (!flag || !(F時針有無 & flag) || FPolygon.size() < size_t(kClockGrabCount)) return false;
  return PtNearHand(FPolygon, FPolygon[size_t(aNo)], {X, Y}, kHandReach);
}

// ---- TClockExe ----

void TClockExe::StartDrag() {
  auto *clock = dynamic_cast<TClockModel *>(FSelf);
  // Ticks would otherwise move the hands while one of them is being dragged.
  if (clock && clock->FTimer) clock->FTimer->SetEnabled(false);
}

void TClockExe::EndDrag() {
  auto *clock = dynamic_cast<TClockModel *>(FSelf);
  // Runs on from the time the drag left in F表示時刻, and just when the real-clock setting is still
  // on.
  if (clock && clock->FTimer && clock->Param.ActType.Contains(awCustom))
    clock->FTimer->SetEnabled(true);
}

void RegisterClock(TObjClassList &aList) {
  aList.Add<TClockModel>();
}

} // namespace lumora
