#pragma once
// The analogue clock "時計": a round face picture ("Clock.EMF" from the
// stamp store) with an hour, a minute and a second hand over it. Pupils set
// the time by dragging the hands, which stay consistent with one time of
// day (the minute hand carries the hour hand over twelve, the second hand
// the minute hand). The time is read as "固有値" ("HH:MM:SS") and set by
// Data with seconds or "h:m:s" text. In presentation the clock can run by
// itself, one second per tick of a timer, at 1 to 500 times real speed.
//
// Polygon: seven points. 0 top, 1 right, 2 bottom, 3 left end of the face's
// two axes (the face is the circle on the diameter 0-2), then the tips of
// the minute (4), hour (5) and second (6) hands. Grabs: one on each point;
// the hand grabs (4 to 6) are hit-tested by the clock and visible only
// while their hand is shown.
//
// Options: Option1 the time set, in seconds (what every page opening starts
// from); Option2 the speed factor; awCustom in Param.ActType switches the
// real-time run on. After the drawable options the record holds one byte of
// hand flags (1 hour, 2 minute, 4 second).
#include <cstdint>
#include <memory>
#include <optional>

#include "core/drawable/DrawExe.h"
#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"
#include "core/model/Interfaces.h"
#include "core/pictures/StampFactory.h"
#include "teaching_tools/DialGeometry.h"

namespace lumora {

class ITickClock;
class TAmmTimer;
class TCoreContext;
class TMetafile;
class TObjClassList;

class TClockModel : public TDialTool {
  LUMORA_OBJECT(TClockModel, TDialTool)
public:
  static constexpr const char *kIconSvg = "clock.svg";
  static constexpr const char16_t *kKindName = u"時計";
  static constexpr bool kGrabRecordsOwnUndo = true;
  static constexpr const char16_t *kFacePicture = u"Clock.EMF";
  // Hand flags.
  static constexpr uint8_t kHourHand = 1;
  static constexpr uint8_t kMinuteHand = 2;
  static constexpr uint8_t kSecondHand = 4;
  // Seconds in the twelve hours the face shows.
  static constexpr int32_t kFaceSeconds = 43200;
  // The fastest real-time run, in times real speed.
  static constexpr int64_t kMaxSpeed = 500;

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();
  float GetVersion() const override { return 2.2f; }

  ~TClockModel() override;

  // The time shown, in seconds after 0:00:00.
  int32_t ShownTime() const { return F表示時刻; }
  uint8_t HandFlags() const { return F時針有無; }
  // The real-time timer while the clock runs; null otherwise.
  TAmmTimer *Timer() const { return FTimer; }
  // The clock the real-time timers of the clocks made in aContext count
  // with (null: the system clock), kept in aContext until it is reset; tests
  // hand their own. It must outlive every running clock.
  static void SetTickClock(TCoreContext &aContext, ITickClock *aClock);
  // The milliseconds of one tick at speed aSpeed: Round(1000 / speed) with
  // the speed brought into 1..500.
  static uint32_t TickInterval(int64_t aSpeed);

  // What the property page "針表示" sets: the hands shown.
  void SetHandsShown(bool aMinute, bool aHour, bool aSecond);
  // What the panel "時計" sets: the real-time switch and the speed; while
  // the switch is on, 0 becomes 1 and above 500 becomes 500.
  void SetRealClock(bool aOn, int64_t aSpeed);
  // One tick of the real-time run: a second more, hands placed, re-made.
  void ClockTick();
  // The text "HH:MM:SS" of a time in seconds.
  static QString TimeText(int32_t aSeconds);
  // "h:m:s" in seconds (see Data).
  static int32_t ParseTime(const QString &aText);

  // ---- Overrides ----

  // The maker TDialMake; in smExec also the executor TClockExe.
  void CreateMode(TSysMode aMode) override;
  // A line from the centre to each shown hand's tip, and the face circle.
  void DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) override;
  using TDrawObj::DrawObj;
  // The face through its render cache (origin at the object's top-left),
  // then the hands recorded into the maker's hand picture.
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  // The time shown := Option1; in presentation with awCustom the timer
  // starts.
  void Open(int aPNo) override;
  // The timer stops and is dropped.
  void Close() override;
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;
  // "固有値": sets the time (an integer, a 64-bit integer's low half, or
  // "h:m:s" text); answers False always. Other commands: False.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // "固有値": the time read from the three hands as "HH:MM:SS".
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  void ReMake() override;
  // The drawable hit, kept only inside the face circle.
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  void ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) override;
  int CreateAnchorGrab() override { return 6; }
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  int MinGrabs() override;

  // ---- IOwnGrab ----
  bool PtInGrab(int aNo, int X, int Y) override;

  // ---- TDialTool ----
  TStillbmp &FaceBmp() const override { return *FClockBmp; }
  void RecordHands(std::span<const TRealPoint> aPolygon) override;

protected:
  // The clock without its face picture: "Not Create Image" comes from the
  // parameterless construction only.
  explicit TClockModel(const TObjParam &pParam);
  TClockModel();
  void AfterConstruction() override;

private:
  // Points 4 to 6 of aPoints for the time t (taken into 0..43199).
  void PlaceHands(int64_t t, std::span<TRealPoint> aPoints) const;
  int32_t TimeFromHands(std::optional<double> H, std::optional<double> M,
                        std::optional<double> S) const;
  void ShowHandGrabs();
  void StopTimer();

  std::unique_ptr<TStillbmp> FClockBmp;
  int32_t fOldTime = -1;
  int32_t F表示時刻 = 0;
  uint8_t F時針有無 = 3;
  TAmmTimer *FTimer = nullptr;

  friend class TClockExe;
};

// The clock's presentation executor: a drag pauses the real-time run.
class TClockExe : public TDrawExe {
public:
  using TDrawExe::TDrawExe;
  void StartDrag() override;
  void EndDrag() override;
};

void RegisterClock(TObjClassList &aList);

} // namespace lumora
