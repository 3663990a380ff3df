/*
 * Builds the panels through which the property box shows and changes a copy action, and writes the
 * entered values back into the action. CopyPages wraps the object in a TCopyPages, whose
 * AddCustomPanels pairs a shared field table with the action's current values and a static
 * callback. The callbacks get the object and the values as arguments, so they work on the object
 * handed in and not on FCopy. An empty value means no change, and a number outside its range is
 * answered with a message before anything is stored.
 */
#include "author_windows/CopyPages.h"

#include <vector>

#include "author_windows/PropTables.h"
#include "presentation/CopyPaste.h"

namespace lumora {

namespace {

// The limits are passed low first but stored the other way round: Val1 takes the upper limit and
// Val2 the lower one.
TPropInfo CopyField(const char16_t *aCap, int32_t x, int32_t y, TKindNo aKind, TComm_Type aCom,
                    int32_t aLo, int32_t aHi) {
  TPropInfo info;
  info.Cap = QString::fromUtf16(aCap);
  info.Pos = {x, y};
  info.Typ = ItCustom;
  info.Item = &PropTables().Kind(aKind);
  info.Com = aCom;
  info.Val1 = aHi;
  info.Val2 = aLo;
  return info;
}

// The tables, one per panel, shared by every copy action: a multiple
// selection of copy actions matches its panels by them.
struct TCopyTables {
  std::vector<TPropInfo> Zoom{
      CopyField(u"適用", 32, 7, InBoolRight, IaSender, 0, 0),
      CopyField(u"％", 59, 7, InNumRight, IaRciver, 1, 10000),
  };
  // The limits of a number field stand in its caption, in its table entry and in the callback that
  // checks the input, so a change of range has to reach all three.
  std::vector<TPropInfo> OffsetX{CopyField(u"-800～800", 60, 12, InNumRight, IaNon, -800, 800)};
  std::vector<TPropInfo> OffsetY{CopyField(u"-600～600", 60, 12, InNumRight, IaNon, -600, 600)};
  std::vector<TPropInfo> Limit{CopyField(u"1～999", 60, 12, InNumRight, IaNon, 1, 999)};
};

// The tables are built on the first call, and later calls return the same objects, so their
// addresses stay the same for the whole run.
const TCopyTables &CopyTables() {
  static const TCopyTables tables;
  return tables;
}

// aValue when it lies in aLo..aHi; otherwise the message that asks for the
// range, in aObj's context, and false.
bool InRange(const TCommonObj &aObj, int32_t aValue, int32_t aLo, int32_t aHi) {
  // Both ends belong to the range: for 1 to 999, the values 1 and 999 pass while 0 and 1000 bring
  // up the message.
  if (aValue >= aLo && aValue <= aHi) return true;
  TellRefused(aObj, QStringLiteral("%1～%2 を入力して下さい。").arg(aLo).arg(aHi));
  return false;
}

class TCopyPages : public TOwnProp {
public:
  explicit TCopyPages(TFor_Copy &aCopy) : FCopy(aCopy) {}

  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    if (aPages.size() < 2) return;
    const TCopyTables &t = CopyTables();
    QObject *page = aPages[1];
    aPropIF.SetPageCaption(page, QStringLiteral("実行"));
    // The action keeps a factor and the box shows a whole percentage, so a Scaling of 1.5 appears
    // as 150.
    const TPanelValues zoom(t.Zoom, {FCopy.ActParam.ExeType.Contains(exScaling),
                                     RoundReal(FCopy.ActParam.Scaling * 100)});
    aPropIF.AddPanel(page, QStringLiteral("拡 縮"), 40, zoom, Rs_ZoomSpec1);
    aPropIF.AddPanel(page, QStringLiteral("増幅X"), 40,
                     TPanelValues(t.OffsetX, {FCopy.OffsetPos().X}), Rs_NumberSpec1);
    aPropIF.AddPanel(page, QStringLiteral("増幅Y"), 40,
                     TPanelValues(t.OffsetY, {FCopy.OffsetPos().Y}), Rs_NumberSpec2);
    aPropIF.AddPanel(page, QStringLiteral("制限数"), 40, TPanelValues(t.Limit, {FCopy.CoPyLimit}),
                     Rs_NumberSpec3);
  }

private:
  // Scaling on or off, and the factor in percent (1..10000).
  static void Rs_ZoomSpec1(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *copy = dynamic_cast<TFor_Copy *>(aObj);
    if (!copy || v.size() < 2) return;
    // The percentage is checked before either value is stored, so a refused number leaves the
    // on/off setting untouched too.
    if (!v[1].IsEmpty() && !InRange(*copy, v[1].AsInt(), 1, 10000)) return;
    if (!v[0].IsEmpty()) {
      if (v[0].AsBool())
        copy->ActParam.ExeType.Include(exScaling);
      else
        copy->ActParam.ExeType.Exclude(exScaling);
    }
    // Dividing by 100.0 keeps the fraction: 150 becomes 1.5, where an integer division would give
    // 1.
    if (!v[1].IsEmpty()) copy->ActParam.Scaling = v[1].AsInt() / 100.0;
  }
  // The step's x, its y and the limit: each checked against its range,
  // then written back into the action's text.
  static void SetNumber(TCommonObj *aObj, const std::vector<TPropVariant> &v, int aWhich,
                        int32_t aLo, int32_t aHi) {
    auto *copy = dynamic_cast<TFor_Copy *>(aObj);
    if (!copy || v.empty() || v[0].IsEmpty()) return;
    const int32_t value = v[0].AsInt();
    if (!InRange(*copy, value, aLo, aHi)) return;
    // The whole offset is read first so that the coordinate not being edited survives: with (10,
    // 20), aWhich 1 and the value -30, the result is (10, -30). The text is encoded last, when the
    // limit and the offset already hold their new values.
    TPoint offset = copy->OffsetPos();
    if (aWhich == 0) offset.X = value;
    if (aWhich == 1) offset.Y = value;
    if (aWhich == 2) copy->CoPyLimit = value;
    copy->SetOffsetPos(offset);
    copy->Param.Text = copy->EncodeParam(offset);
  }
  static void Rs_NumberSpec1(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    SetNumber(aObj, v, 0, -800, 800);
  }
  static void Rs_NumberSpec2(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    SetNumber(aObj, v, 1, -600, 600);
  }
  static void Rs_NumberSpec3(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    SetNumber(aObj, v, 2, 1, 999);
  }

  TFor_Copy &FCopy;
};

} // namespace

std::unique_ptr<TOwnProp> CopyPages(TCommonObj *aObj) {
  return OwnPagesOf<TFor_Copy, TCopyPages>(aObj);
}

} // namespace lumora
