/*
 * Supplies the property-box panels of three number-line tools: a choice of scale, a count of equal
 * parts and a switch for the ticks. The three classes follow one pattern. AddCustomPanels shows
 * the object's current state on the third page, and a static NumberSpec callback casts the object
 * it is given and applies the entered values through the tool's own setter. The field tables are
 * shared by all objects of a kind, and the order of their fields fixes the meaning of the indexes
 * in the callbacks.
 */
#include "author_windows/NumberLinePages.h"

#include <algorithm>
#include <vector>

#include "author_windows/PropTables.h"
#include "teaching_tools/DivisionLines.h"
#include "teaching_tools/NumberLine.h"
#include "teaching_tools/ProportionalLine.h"

namespace lumora {

namespace {

// No value limits are taken here, unlike in the copy action's tables; the count of parts is
// checked when it is set.
TPropInfo NumberLineField(const char16_t *aCap, int32_t x, int32_t y, TKindNo aKind,
                          int32_t aGid = 0) {
  TPropInfo info;
  info.Cap = QString::fromUtf16(aCap);
  info.Pos = {x, y};
  info.Typ = ItCustom;
  info.Item = &PropTables().Kind(aKind);
  info.Gid = aGid;
  return info;
}

// The tables, one per panel, shared by every object of a kind: a multiple
// selection matches its panels by them.
const std::vector<TPropInfo> &ScaleTable() {
  // One exclusive group: ticking one box clears the others.
  static const std::vector<TPropInfo> table{NumberLineField(u"粗", 35, 5, InBoolRight, 9),
                                            NumberLineField(u"中", 35, 22, InBoolRight, 9),
                                            NumberLineField(u"細", 35, 39, InBoolRight, 9)};
  return table;
}

// The caption states the range for the user, but the check itself is the result of SetParts in the
// callback.
const std::vector<TPropInfo> &PartsTable() {
  static const std::vector<TPropInfo> table{NumberLineField(u"1～50 等分", 40, 23, InNumAbove)};
  return table;
}

const std::vector<TPropInfo> &TicksTable() {
  static const std::vector<TPropInfo> table{NumberLineField(u"表示", 35, 5, InBoolRight, 9)};
  return table;
}

// A missing value, an empty one and an unticked box all answer false. A caller that must tell
// empty from unticked has to test for that before calling.
bool Ticked(const std::vector<TPropVariant> &v, size_t i) {
  return i < v.size() && !v[i].IsEmpty() && v[i].AsBool();
}

class TNumberLinePages : public TOwnProp {
public:
  explicit TNumberLinePages(TNumbers1 &aLine) : FLine(aLine) {}

  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    // The panel goes on the page with index 2, so with fewer than three pages nothing is added.
    if (aPages.size() < 3) return;
    TPanelValues scale(ScaleTable());
    aPropIF.SetPageCaption(aPages[2], QStringLiteral("目盛"));
    // Scales count from 1 and boxes from 0: a scale of 2 ticks the box with index 1, the middle
    // one. A scale outside 1 to 3 leaves all boxes clear.
    for (size_t k = 0; k < ScaleTable().size(); ++k)
      scale[k] = FLine.Scale() == int(k) + 1;
    aPropIF.AddPanel(aPages[2], QStringLiteral("目盛り"), 61, scale, NumberSpec);
  }

private:
  static void NumberSpec(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *line = dynamic_cast<TNumbers1 *>(aObj);
    // Boxes left mixed by a multiple selection change nothing.
    if (!line || std::all_of(v.begin(), v.end(), [](const auto &x) { return x.IsEmpty(); })) return;
    // The boxes are tried in table order and 3 is what remains: {false, true, false} gives 2 and
    // {false, false, true} gives 3.
    line->SetScale(Ticked(v, 0) ? 1 : Ticked(v, 1) ? 2 : 3);
  }

  TNumbers1 &FLine;
};

// FLines supplies the count shown when the panel is built; the callback changes the object it is
// passed.
class TDivisionLinePages : public TOwnProp {
public:
  explicit TDivisionLinePages(TNumbers2 &aLines) : FLines(aLines) {}

  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    if (aPages.size() < 3) return;
    aPropIF.SetPageCaption(aPages[2], QStringLiteral("目盛"));
    aPropIF.AddPanel(aPages[2], QStringLiteral("目盛り"), 51,
                     TPanelValues(PartsTable(), {FLines.Parts()}), NumberSpec);
  }

private:
  // Outside 1..50 the count is refused with a message and stays.
  static void NumberSpec(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *lines = dynamic_cast<TNumbers2 *>(aObj);
    if (!lines || v.empty() || v[0].IsEmpty()) return;
    // SetParts decides whether the count is acceptable and answers false when it refuses, so the
    // message has to name the same range that SetParts enforces.
    if (!lines->SetParts(v[0].AsInt()))
      TellRefused(*lines, QStringLiteral("1～50 を入力して下さい。"));
  }

  TNumbers2 &FLines;
};

class TProportionalLinePages : public TOwnProp {
public:
  explicit TProportionalLinePages(TNumbersH &aLine) : FLine(aLine) {}

  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    if (aPages.size() < 3) return;
    aPropIF.SetPageCaption(aPages[2], QStringLiteral("等分線"));
    aPropIF.AddPanel(aPages[2], QStringLiteral("等分線"), 61,
                     TPanelValues(TicksTable(), {FLine.TicksShown()}), NumberSpec);
  }

private:
  static void NumberSpec(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *line = dynamic_cast<TNumbersH *>(aObj);
    // An empty value has to be caught here, because Ticked would read it as false and the ticks
    // would be hidden.
    if (!line || v.empty() || v[0].IsEmpty()) return;
    line->SetTicksShown(Ticked(v, 0));
  }

  TNumbersH &FLine;
};

} // namespace

// Each factory ties one tool class to its page class; a further tool needs its own pair and its
// own function.
std::unique_ptr<TOwnProp> NumberLinePages(TCommonObj *aObj) {
  return OwnPagesOf<TNumbers1, TNumberLinePages>(aObj);
}

std::unique_ptr<TOwnProp> DivisionLinePages(TCommonObj *aObj) {
  return OwnPagesOf<TNumbers2, TDivisionLinePages>(aObj);
}

std::unique_ptr<TOwnProp> ProportionalLinePages(TCommonObj *aObj) {
  return OwnPagesOf<TNumbersH, TProportionalLinePages>(aObj);
}

} // namespace lumora
