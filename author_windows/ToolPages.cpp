/*
 * Builds the extra property pages of the clock, the dial scales, the charts, the litre box and the
 * movie. Each adapter keeps a reference to its tool; AddCustomPanels captions the third page and
 * pairs a field table, built once and shared, with values read from the tool at that moment. The
 * release callbacks are static and get the object as an argument, so they cast it again and then
 * call the tool's setter. Value number i belongs to row i of the table, so a table and the
 * callback that reads it must change together.
 */
#include "author_windows/ToolPages.h"

#include <vector>

#include "core/model/CustomMaker.h"
#include "media/movie/MoviePlay.h"
#include "teaching_tools/BarGraph.h"
#include "teaching_tools/CircleGraph.h"
#include "teaching_tools/Clock.h"
#include "teaching_tools/Hakari.h"
#include "teaching_tools/Masu.h"

namespace lumora {

namespace {

// PropTables decides the field's type: a kind whose InputClass is ecTextOut becomes a plain label
// (ItNon), the rest take input (ItCustom). Item points into those tables and not to a copy, so
// they must outlive the field.
TPropInfo ToolField(const char16_t *aCap, int32_t x, int32_t y, TKindNo aKind, int32_t aGid = 0) {
  TPropInfo info;
  info.Cap = QString::fromUtf16(aCap);
  info.Pos = {x, y};
  info.Typ = PropTables().Kind(aKind).InputClass == ecTextOut ? ItNon : ItCustom;
  info.Item = &PropTables().Kind(aKind);
  info.Gid = aGid;
  return info;
}

// The speed field's bounds.
constexpr int32_t kSpeedBound = 43200;

// A field coupled as aCom within the bounds -aBound..aBound (none for 0).
TPropInfo Coupled(TPropInfo aInfo, TComm_Type aCom, int32_t aBound = 0) {
  // Val1 is the upper bound and Val2 the lower: 43200 gives 43200 and -43200, and the default 0
  // leaves both at 0.
  aInfo.Com = aCom;
  aInfo.Val1 = aBound;
  aInfo.Val2 = -aBound;
  return aInfo;
}

// The tables, one per panel, shared by every clock: a multiple selection of
// clocks matches its panels by them.
struct TClockTables {
  std::vector<TPropInfo> Hands{
      ToolField(u"長針を表示", 1, 5, InBoolRight, 9),
      ToolField(u"短針を表示", 1, 23, InBoolRight, 10),
      ToolField(u"秒針を表示", 1, 41, InBoolRight, 11),
  };
  // The labels take rows too: the switch is value 1 and the speed value 2, with 0 and 3 left to
  // text. AddCustomPanels and RunRelease both index by these positions.
  std::vector<TPropInfo> Run{
      ToolField(u"-実時間動作-", 32, 5, InTextOut),
      Coupled(ToolField(u"有効", 0, 23, InBoolRight), IaSender),
      Coupled(ToolField(u"倍速(最大500)", 0, 41, InNumRightPos), IaRciver, kSpeedBound),
      ToolField(u"(精度は値に反比例)", 104, 63, InTextOut),
  };
};

const TClockTables &ClockTables() {
  static const TClockTables tables;
  return tables;
}

class TClockPages : public TOwnProp {
public:
  explicit TClockPages(TClockModel &aClock) : FClock(aClock) {}

  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    // The tool's page is the third one, index 2; a caller that offers fewer pages gets no panel.
    if (aPages.size() < 3) return;
    const TClockTables &t = ClockTables();
    aPropIF.SetPageCaption(aPages[2], QStringLiteral("針表示"));
    const uint8_t flags = FClock.HandFlags();
    const TPanelValues hands(t.Hands, {bool(flags & TClockModel::kMinuteHand),
                                       bool(flags & TClockModel::kHourHand),
                                       bool(flags & TClockModel::kSecondHand)});
    aPropIF.AddPanel(aPages[2], QStringLiteral("針表示"), 63, hands, HandsRelease);

    TPanelValues run(t.Run);
    run[1] = FClock.Param.ActType.Contains(awCustom);
    // Clamping in 64 bits comes before the narrowing cast, so a large stored speed stops at the
    // bound instead of wrapping: 50000 is shown as 43200.
    run[2] = int32_t(std::clamp<int64_t>(FClock.EventParam.Option2, -kSpeedBound, kSpeedBound));
    aPropIF.AddPanel(aPages[2], QStringLiteral("時計"), 81, run, RunRelease);
  }

private:
  static void HandsRelease(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *clock = dynamic_cast<TClockModel *>(aObj);
    if (!clock || v.size() < 3) return;
    // An empty value leaves its hand at the present flag. With the minute and hour hands shown and
    // only value 2 given, as true, all three are shown afterwards.
    const uint8_t old = clock->HandFlags();
    const auto shown = [&](size_t i, uint8_t flag) {
      return v[i].IsEmpty() ? bool(old & flag) : v[i].AsBool();
    };
    clock->SetHandsShown(shown(0, TClockModel::kMinuteHand), shown(1, TClockModel::kHourHand),
                         shown(2, TClockModel::kSecondHand));
  }
  static void RunRelease(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *clock = dynamic_cast<TClockModel *>(aObj);
    if (!clock || v.size() < 3) return;
    // Switch and speed go to the clock as one pair, so an empty field is filled from the clock's
    // present state; otherwise changing one would overwrite the other.
    const bool on = v[1].IsEmpty() ? clock->Param.ActType.Contains(awCustom) : v[1].AsBool();
    const int64_t speed = v[2].IsEmpty() ? clock->EventParam.Option2 : v[2].AsInt();
    clock->SetRealClock(on, speed);
  }

  TClockModel &FClock;
};

// The needle box, shared by every scale.
const std::vector<TPropInfo> &NeedleTable() {
  static const std::vector<TPropInfo> table{[] {
    // The type set by ToolField is replaced before the table is stored; the lambda runs once, at
    // the first call.
    TPropInfo info = ToolField(u"有　無", 1, 5, InBoolRight, 10);
    info.Typ = ItExeType;
    return info;
  }()};
  return table;
}

class TDialScalePages : public TOwnProp {
public:
  explicit TDialScalePages(THakari &aScale) : FScale(aScale) {}

  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    if (aPages.size() < 3) return;
    aPropIF.SetPageCaption(aPages[2], QStringLiteral("針表示"));
    aPropIF.AddPanel(aPages[2], QStringLiteral("針表示"), 28,
                     TPanelValues(NeedleTable(), {FScale.NeedleShown()}), Release);
  }

private:
  static void Release(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *scale = dynamic_cast<THakari *>(aObj);
    if (!scale || v.empty() || v[0].IsEmpty()) return;
    scale->SetNeedleShown(v[0].AsBool());
  }

  THakari &FScale;
};

// The tick boxes of the charts, one exclusive group.
const std::vector<TPropInfo> &TickTable() {
  // Both rows carry group 9, and row 0 alone holds the answer, so the release callback reads only
  // v[0].
  static const std::vector<TPropInfo> table{ToolField(u"表示", 0, 5, InBoolRight, 9),
                                            ToolField(u"非表示", 0, 23, InBoolRight, 9)};
  return table;
}

// The ticks of a pie or band chart: Param.Text "1" shown, "2" hidden.
class TChartScalePages : public TOwnProp {
public:
  explicit TChartScalePages(TCommonObj &aChart) : FChart(aChart) {}

  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    if (aPages.size() < 3) return;
    aPropIF.SetPageCaption(aPages[2], QStringLiteral("目盛"));
    // A text other than "1" or "2" leaves both boxes unticked.
    const TPanelValues ticks(TickTable(), {FChart.Param.Text == QStringLiteral("1"),
                                           FChart.Param.Text == QStringLiteral("2")});
    aPropIF.AddPanel(aPages[2], QStringLiteral("目盛り"), 45, ticks, Rs_NumberSpec);
  }

private:
  static void Rs_NumberSpec(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    if (!aObj || v.empty() || v[0].IsEmpty()) return;
    const bool shown = v[0].AsBool();
    // One callback serves both chart classes, so the object is tried as a pie first and as a band
    // second; an object of neither class is left unchanged.
    if (auto *pie = dynamic_cast<TCircleGraph *>(aObj))
      pie->SetTicksShown(shown);
    else if (auto *band = dynamic_cast<TBarGraph *>(aObj))
      band->SetTicksShown(shown);
  }

  TCommonObj &FChart;
};

// The graduation field, shared by every litre box. Its bounds are the input
// kind's, wider than 1 to 50, so that the release sees a value out of range
// and says so.
const std::vector<TPropInfo> &DivisionTable() {
  static const std::vector<TPropInfo> table{ToolField(u"1～50 等分", 40, 23, InNumAbove)};
  return table;
}

class TLitreBoxPages : public TOwnProp {
public:
  explicit TLitreBoxPages(TkMasu &aBox) : FBox(aBox) {}

  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    if (aPages.size() < 3) return;
    aPropIF.SetPageCaption(aPages[2], QStringLiteral("目盛"));
    aPropIF.AddPanel(aPages[2], QStringLiteral("目盛り"), 51,
                     TPanelValues(DivisionTable(), {int32_t(FBox.Divisions())}), Rs_NumberSpec);
  }

private:
  // A count outside 1 to 50 is refused with a message; the box keeps its own.
  static void Rs_NumberSpec(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *box = dynamic_cast<TkMasu *>(aObj);
    if (!box || v.empty() || v[0].IsEmpty()) return;
    // The count stays 64 bits wide until it has passed the range test, so the cast to int can't
    // cut it. 0 and 51 are refused before SetDivisions is called; 50 reaches it, and a false from
    // it is refused in the same way.
    const int64_t count = v[0].AsInt();
    if (count < TkMasu::kMinDivisions || count > TkMasu::kMaxDivisions ||
        !box->SetDivisions(int(count))) {
      TellRefused(*box, QStringLiteral("1～50 を入力して下さい。"));
      return;
    }
    if (TCustomMaker *maker = box->Maker()) maker->Update();
  }

  TkMasu &FBox;
};

// The movie's file: one file-name field (an edit with a browse button).
const std::vector<TPropInfo> &MovieFileTable() {
  static const std::vector<TPropInfo> table{[] {
    TPropInfo info = ToolField(u"", 5, 5, InFileName);
    info.Typ = ItText;
    return info;
  }()};
  return table;
}

class TMoviePages : public TOwnProp {
public:
  explicit TMoviePages(TMoviePlay &aMovie) : FMovie(aMovie) {}

  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    if (aPages.size() < 3) return;
    aPropIF.SetPageCaption(aPages[2], QStringLiteral("ﾌｧｲﾙ名"));
    aPropIF.AddPanel(aPages[2], QStringLiteral("ﾌｧｲﾙ名"), 100,
                     TPanelValues(MovieFileTable(), {FMovie.Param.Text}), Rs_NumberSpec);
  }

private:
  // The file named becomes the movie's.
  static void Rs_NumberSpec(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *movie = dynamic_cast<TMoviePlay *>(aObj);
    if (!movie || v.empty() || v[0].IsEmpty()) return;
    movie->SetFileName(v[0].AsText());
  }

  TMoviePlay &FMovie;
};

} // namespace

std::unique_ptr<TOwnProp> ChartScalePages(TCommonObj *aObj) {
  // A null aObj fails both casts as well, so the dereference below is reached only with a real
  // chart.
  if (!dynamic_cast<TCircleGraph *>(aObj) && !dynamic_cast<TBarGraph *>(aObj)) return nullptr;
  return std::make_unique<TChartScalePages>(*aObj);
}

std::unique_ptr<TOwnProp> LitreBoxPages(TCommonObj *aObj) {
  return OwnPagesOf<TkMasu, TLitreBoxPages>(aObj);
}

std::unique_ptr<TOwnProp> MoviePages(TCommonObj *aObj) {
  return OwnPagesOf<TMoviePlay, TMoviePages>(aObj);
}

std::unique_ptr<TOwnProp> DialScalePages(TCommonObj *aObj) {
  return OwnPagesOf<THakari, TDialScalePages>(aObj);
}

std::unique_ptr<TOwnProp> ClockPages(TCommonObj *aObj) {
  return OwnPagesOf<TClockModel, TClockPages>(aObj);
}

} // namespace lumora
