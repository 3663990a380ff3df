/*
 * Builds the third page of the property box for stacked blocks, grid paper or geoboard, and graph
 * paper. Each adapter holds a reference to its object and fills a panel with the object's present
 * counts or line flags. The static Rs_ handlers get the object and the entered values as
 * arguments, cast the object to the type they need and write the values back, so they do not use
 * the adapter. The field tables are function-local statics, so objects of one kind share the same
 * table.
 */
#include "author_windows/PaperPages.h"

#include <vector>

#include "author_windows/PropTables.h"
#include "teaching_tools/Blocks.h"
#include "teaching_tools/ChartPaper.h"
#include "teaching_tools/SectionPaper.h"

namespace lumora {

namespace {

// A text-only kind gets ItNon, so a caption takes no input; any other kind gets ItCustom. Item
// points into the shared PropTables entry and is not owned here.
TPropInfo PaperField(const char16_t *aCap, int32_t x, int32_t y, TKindNo aKind) {
  TPropInfo info;
  info.Cap = QString::fromUtf16(aCap);
  info.Pos = {x, y};
  info.Typ = PropTables().Kind(aKind).InputClass == ecTextOut ? ItNon : ItCustom;
  info.Item = &PropTables().Kind(aKind);
  return info;
}

// ---- Blocks ----

// One table per panel, shared by every blocks object: a multiple selection
// matches its panels by them.
struct TBlockTables {
  std::vector<TPropInfo> Layers{PaperField(u"1～10 個", 50, 12, InNumLeft)};
  std::vector<TPropInfo> Across{PaperField(u"1～10 個", 50, 12, InNumLeft)};
  std::vector<TPropInfo> Depth{PaperField(u"1～10 個", 50, 12, InNumLeft)};
};

const TBlockTables &BlockTables() {
  static const TBlockTables tables;
  return tables;
}

class TBlockPages : public TOwnProp {
public:
  explicit TBlockPages(TkBlocks &aBlocks) : FBlocks(aBlocks) {}

  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    if (aPages.size() < 3) return;
    const TBlockTables &t = BlockTables();
    aPropIF.SetPageCaption(aPages[2], QStringLiteral("個 数"));
    FBlocks.FsvColor = FBlocks.Param.FaceColor;
    aPropIF.AddPanel(aPages[2], QStringLiteral("高さ数"), 51,
                     TPanelValues(t.Layers, {int32_t(FBlocks.上数())}), Rs_RectSpec);
    aPropIF.AddPanel(aPages[2], QStringLiteral("よこ数"), 51,
                     TPanelValues(t.Across, {int32_t(FBlocks.横数())}), Rs_RectSpecy);
    aPropIF.AddPanel(aPages[2], QStringLiteral("奥　数"), 51,
                     TPanelValues(t.Depth, {int32_t(FBlocks.奥数())}), Rs_RectSpech);
  }

private:
  // Returns null for an object of another type, or when the entry is missing or empty; each
  // handler then leaves the object unchanged.
  static TkBlocks *Target(TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *blocks = dynamic_cast<TkBlocks *>(aObj);
    return blocks && !v.empty() && !v[0].IsEmpty() ? blocks : nullptr;
  }
  static void Rs_RectSpec(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    TkBlocks *b = Target(aObj, v);
    if (!b) return;
    const int n = v[0].AsInt();
    if (n < 1 || n > 10) return TellRefused(*b, QStringLiteral("1～10 を入力して下さい。"));
    // SetCounts takes all three counts, so the two not entered here are passed back as they stand.
    if (n != b->上数()) b->SetCounts(n, b->横数(), b->奥数());
  }
  static void Rs_RectSpecy(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    TkBlocks *b = Target(aObj, v);
    if (!b) return;
    const int n = v[0].AsInt();
    if (n < 1 || n > 10) return TellRefused(*b, QStringLiteral("1～10 を入力して下さい。"));
    if (n != b->横数()) b->SetCounts(b->上数(), n, b->奥数());
  }
  static void Rs_RectSpech(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    TkBlocks *b = Target(aObj, v);
    if (!b) return;
    const int n = v[0].AsInt();
    // Depth is the one count that may be negative: -3 is accepted, while 0 and 11 are refused and
    // the old depth stays.
    if (n == 0 || n < -10 || n > 10)
      return TellRefused(*b, QStringLiteral("0以外、-10～10 を入力して下さい。"));
    if (n != b->奥数()) b->SetCounts(b->上数(), b->横数(), n);
  }

  TkBlocks &FBlocks;
};

// ---- Grid paper and geoboard ----

std::vector<TPropInfo> GridCountTable() {
  const auto number = [](int32_t y) {
    TPropInfo info = PaperField(u" 1～100", 23, y, InNumRight);
    info.Val1 = 100;
    info.Val2 = 1;
    return info;
  };
  // Labels and numbers alternate, so the numbers sit at index 1 (across) and 3 (down);
  // AddCustomPanels and Apply rely on that order.
  return {PaperField(u"横", 18, 5, InTextOut), number(5), PaperField(u"縦", 18, 32, InTextOut),
          number(32)};
}

const std::vector<TPropInfo> &CellTable() {
  static const std::vector<TPropInfo> table = GridCountTable();
  return table;
}

// Equal in content to CellTable but a separate vector, so pin panels and cell panels have
// different tables.
const std::vector<TPropInfo> &PinTable() {
  static const std::vector<TPropInfo> table = GridCountTable();
  return table;
}

class TSectionPaperPages : public TOwnProp {
public:
  explicit TSectionPaperPages(TSectionPaper &aPaper) : FPaper(aPaper) {}

  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    if (aPages.size() < 3) return;
    const bool pins = dynamic_cast<TGeoBoard *>(&FPaper) != nullptr;
    TPanelValues counts(pins ? PinTable() : CellTable());
    aPropIF.SetPageCaption(aPages[2], pins ? QStringLiteral("点の数") : QStringLiteral("マス数"));
    // The geoboard shows one less than its cell count, and Rs_NumberSpec3 adds that one back: 11
    // cells are shown as 10, and entering 10 stores 11 again.
    const int less = pins ? 1 : 0;
    counts[1] = int32_t(FPaper.CellsAcross() - less);
    counts[3] = int32_t(FPaper.CellsDown() - less);
    aPropIF.AddPanel(aPages[2], QStringLiteral("個 数"), 63, counts,
                     pins ? Rs_NumberSpec3 : Rs_NumberSpec1);
  }

private:
  // An empty field keeps the paper's present count, without aMore, since that count is already in
  // cells. Both counts are set before Reckeisan runs once for the two.
  static void Apply(TCommonObj *aObj, const std::vector<TPropVariant> &v, int aMore) {
    auto *paper = dynamic_cast<TSectionPaper *>(aObj);
    if (!paper || v.size() < 4) return;
    paper->xcnt = v[1].IsEmpty() ? paper->CellsAcross() : v[1].AsInt() + aMore;
    paper->ycnt = v[3].IsEmpty() ? paper->CellsDown() : v[3].AsInt() + aMore;
    paper->Reckeisan();
  }
  static void Rs_NumberSpec1(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    Apply(aObj, v, 0);
  }
  static void Rs_NumberSpec3(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    Apply(aObj, v, 1);
  }

  TSectionPaper &FPaper;
};

// ---- Graph paper ----

const std::vector<TPropInfo> &LineTable() {
  static const std::vector<TPropInfo> table = [] {
    std::vector<TPropInfo> t;
    const char16_t *caps[6] = {u"外枠", u"10cm", u" 5cm", u" 1cm", u" 5mm", u" 1mm"};
    for (int i = 0; i < 6; ++i) {
      TPropInfo info = PaperField(caps[i], 5, 5 + 18 * i, InBoolRight);
      // Replaces the type PaperField chose. The six rows are 18 apart, at y 5, 23, 41, 59, 77 and
      // 95.
      info.Typ = ItExeType;
      t.push_back(info);
    }
    return t;
  }();
  return table;
}

// Same order as the captions in LineTable and the arguments of LineSetOf; a change to one must be
// made in all three.
constexpr int32_t kLineBits[6] = {TChartPaper::kFrame, TChartPaper::k10cm, TChartPaper::k5cm,
                                  TChartPaper::k1cm,   TChartPaper::k5mm,  TChartPaper::k1mm};

class TChartPaperPages : public TOwnProp {
public:
  explicit TChartPaperPages(TChartPaper &aPaper) : FPaper(aPaper) {}

  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    if (aPages.size() < 3) return;
    TPanelValues lines(LineTable());
    aPropIF.SetPageCaption(aPages[2], QStringLiteral("罫線"));
    lines[0] = bool(FPaper.LineSet() & TChartPaper::kFrame);
    for (size_t i = 1; i < 6; ++i)
      lines[i] = FPaper.FamilyShown(kLineBits[i]);
    aPropIF.AddPanel(aPages[2], QStringLiteral("間 隔"), 118, lines, Rs_LineSpec);
  }

private:
  static void Rs_LineSpec(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *paper = dynamic_cast<TChartPaper *>(aObj);
    if (!paper || v.size() < 6) return;
    bool on[6];
    // An empty box keeps the paper's present state, read as in AddCustomPanels: the frame from its
    // bit, the families through FamilyShown.
    for (size_t i = 0; i < 6; ++i)
      on[i] = v[i].IsEmpty() ? (i == 0 ? bool(paper->LineSet() & TChartPaper::kFrame)
                                       : paper->FamilyShown(kLineBits[i]))
                             : v[i].AsBool();
    paper->SetLineSet(TChartPaper::LineSetOf(on[0], on[1], on[2], on[3], on[4], on[5]));
    paper->ReMake();
  }

  TChartPaper &FPaper;
};

} // namespace

std::unique_ptr<TOwnProp> BlockPages(TCommonObj *aObj) {
  return OwnPagesOf<TkBlocks, TBlockPages>(aObj);
}

std::unique_ptr<TOwnProp> SectionPaperPages(TCommonObj *aObj) {
  return OwnPagesOf<TSectionPaper, TSectionPaperPages>(aObj);
}

std::unique_ptr<TOwnProp> ChartPaperPages(TCommonObj *aObj) {
  return OwnPagesOf<TChartPaper, TChartPaperPages>(aObj);
}

} // namespace lumora
