/*
 * Adds the property box's own panels for two object classes: a delay in seconds for TLMTimer and a
 * yes/no choice for TPageClearButton. PageActionPages picks the TOwnProp by the object's dynamic
 * type; AddCustomPanels then fills a panel on the second page from the object, and the static
 * callback handed over with that panel writes the entered values back. Values travel by position:
 * entry 1 of a table is the editable one, both when filling and when writing back.
 */
#include "author_windows/PageActionPages.h"

#include <vector>

#include "author_windows/PropTables.h"
#include "presentation/PageActions.h"
#include "presentation/StampButtons.h"

namespace lumora {

namespace {

TPropInfo PageActionField(const char16_t *aCap, int32_t x, int32_t y, TKindNo aKind,
                          TComm_Type aCom, int32_t aLo = 0, int32_t aHi = 0) {
  TPropInfo info;
  info.Cap = QString::fromUtf16(aCap);
  info.Pos = {x, y};
  info.Typ = PropTables().Kind(aKind).InputClass == ecTextOut ? ItNon : ItCustom;
  info.Item = &PropTables().Kind(aKind);
  info.Com = aCom;
  // The bounds go in upper first: for "秒" Val1 is 999 and Val2 is 0.
  info.Val1 = aHi;
  info.Val2 = aLo;
  return info;
}

// The tables, one per panel, shared by every object of the class: a
// multiple selection matches its panels by them.
const std::vector<TPropInfo> &TimerTable() {
  static const std::vector<TPropInfo> table{
      PageActionField(u"適用", 27, 9, InBoolLeft, IaSender),
      PageActionField(u"秒", 50, 9, InNumRight, IaRciver, 0, 999),
  };
  return table;
}

// Entry 0 is a plain caption without a value; the check box is entry 1, which AddCustomPanels and
// Rs_OnPage index directly.
const std::vector<TPropInfo> &ClearTable() {
  static const std::vector<TPropInfo> table{
      PageActionField(u"ON頁で作動", 23, 5, InTextOutL, IaNon),
      PageActionField(u"適用", 3, 23, InBoolRight, IaNon),
  };
  return table;
}

class TTimerPages : public TOwnProp {
public:
  explicit TTimerPages(TLMTimer &aTimer) : FTimer(aTimer) {}

  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    if (aPages.size() < 2) return;
    aPropIF.SetPageCaption(aPages[1], QStringLiteral("実行"));
    const TPanelValues timer(TimerTable(), {true, FTimer.DelaySeconds()});
    aPropIF.AddPanel(aPages[1], QStringLiteral("タイマー"), 40, timer, Rs_TimeValue);
  }

private:
  // The seconds entered: outside 0..999 they are refused with a message
  // and the delay stays as it was.
  static void Rs_TimeValue(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *timer = dynamic_cast<TLMTimer *>(aObj);
    // An empty value leaves the delay untouched, and so does an object of another class.
    if (!timer || v.size() < 2 || v[1].IsEmpty()) return;
    if (!timer->SetDelaySeconds(v[1].AsInt()))
      TellRefused(*timer, QStringLiteral("0～999 を入力して下さい。"));
  }

  TLMTimer &FTimer;
};

class TPageClearPages : public TOwnProp {
public:
  explicit TPageClearPages(TPageClearButton &aButton) : FButton(aButton) {}

  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    if (aPages.size() < 2) return;
    TPanelValues clear(ClearTable());
    clear[1] = FButton.ResetsOnOpen();
    aPropIF.AddPanel(aPages[1], QStringLiteral("実　行"), 50, clear, Rs_OnPage);
  }

private:
  static void Rs_OnPage(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *button = dynamic_cast<TPageClearButton *>(aObj);
    if (!button || v.size() < 2 || v[1].IsEmpty()) return;
    button->SetResetsOnOpen(v[1].AsBool());
  }

  TPageClearButton &FButton;
};

} // namespace

// The panels returned keep a reference to aObj, so it must outlive them.
std::unique_ptr<TOwnProp> PageActionPages(TCommonObj *aObj) {
  if (auto *timer = dynamic_cast<TLMTimer *>(aObj)) return std::make_unique<TTimerPages>(*timer);
  if (auto *button = dynamic_cast<TPageClearButton *>(aObj))
    return std::make_unique<TPageClearPages>(*button);
  return nullptr;
}

} // namespace lumora
