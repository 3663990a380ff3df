/*
 * Shows a flip-book's timing, overlap and repeat settings in three panels of the property box and
 * stores what is entered there. FlipBookPages wraps the object in a TFlipBookPages, which fills
 * the panels from the flip-book's parameters. Each panel is tied to a static callback that
 * receives the values in the order of the panel's table, so the index of a field in the table, in
 * AddCustomPanels and in the callback must agree.
 */
#include "author_windows/FlipBookPages.h"

#include <vector>

#include "author_windows/PropTables.h"
#include "programs/FlipBook.h"

namespace lumora {

namespace {

// As in the copy action's tables, the upper limit goes to Val1 and the lower one to Val2. Fields
// with the same non-zero aGid form one group.
TPropInfo FlipBookField(const char16_t *aCap, int32_t x, int32_t y, TKindNo aKind, TItemType aType,
                        int32_t aGid = 0, int32_t aLo = 0, int32_t aHi = 0) {
  TPropInfo info;
  info.Cap = QString::fromUtf16(aCap);
  info.Pos = {x, y};
  info.Typ = aType;
  info.Item = &PropTables().Kind(aKind);
  info.Gid = aGid;
  info.Val1 = aHi;
  info.Val2 = aLo;
  return info;
}

// "繰返し" and "往 復" are one pair of radio buttons.
constexpr int32_t kRepeatGroup = 10;

// The tables, one per panel, shared by every flip-book: a multiple
// selection matches its panels by them.
struct TFlipBookTables {
  // The interval counts tenths of a second, so its limits of 1 and 5000 stand for 0.1 s and 500 s.
  // The third field is plain text, and Rs_TimerSpec reads the first two values alone.
  std::vector<TPropInfo> Time{
      FlipBookField(u"×0.1秒", 5, 9, InNumRight, ItCustom, 0, 1, 5000),
      FlipBookField(u"間隔優先", 5, 32, InBoolRight, ItExeType),
      FlipBookField(u"(OFF: 終了後次へ)", 90, 50, InTextOut, ItNon),
  };
  std::vector<TPropInfo> Overlap{FlipBookField(u"重ねて実行", 5, 5, InBoolRight, ItExeType)};
  std::vector<TPropInfo> Repeat{
      FlipBookField(u"繰返し", 5, 5, InBoolRight, ItExeType, kRepeatGroup),
      FlipBookField(u"往 復", 5, 23, InBoolRight, ItExeType, kRepeatGroup),
      FlipBookField(u"回 数", 59, 45, InNumLeft, ItCustom),
  };
};

// One set of tables serves the whole run, which keeps the table addresses equal for all
// flip-books.
const TFlipBookTables &FlipBookTables() {
  static const TFlipBookTables tables;
  return tables;
}

class TFlipBookPages : public TOwnProp {
public:
  explicit TFlipBookPages(TParara &aBook) : FBook(aBook) {}

  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    // The panels go on the second page. An interval of 0 or less is replaced in the flip-book
    // itself before the time panel reads it, so the box and the object show the same number.
    if (aPages.size() < 2) return;
    // A stored interval of 0 or less would run at 1.8 s: the box shows 1 s.
    if (FBook.Param.ObjValue() <= 0) FBook.Param.SetObjValue(TParara::kInterval);
    const TFlipBookTables &t = FlipBookTables();
    aPropIF.SetPageCaption(aPages[1], QStringLiteral("間隔等"));
    TPanelValues time(t.Time);
    time[0] = FBook.Param.ObjValue();
    time[1] = FBook.Param.ActType.Contains(etOrder);
    aPropIF.AddPanel(aPages[1], QStringLiteral("時 間"), 70, time, Rs_TimerSpec);
    TPanelValues overlap(t.Overlap);
    overlap[0] = FBook.ActParam.ExeType.Contains(exMove);
    aPropIF.AddPanel(aPages[1], QStringLiteral("重ねる"), 30, overlap, Rs_Overlap);
    // Two things together encode the repeat: exExec says whether there is one, and the sign of
    // Value says which kind. With exExec set, a Value of 1 ticks the first button and -1 the
    // second; without exExec both stay off whatever Value holds.
    const bool repeat = FBook.ActParam.ExeType.Contains(exExec);
    TPanelValues repeats(t.Repeat);
    repeats[0] = repeat && FBook.ActParam.Value > 0;
    repeats[1] = repeat && FBook.ActParam.Value < 0;
    repeats[2] = FBook.ActParam.Value2();
    aPropIF.AddPanel(aPages[1], QStringLiteral("繰返し"), 70, repeats, Rs_Repeat);
  }

private:
  static void Rs_TimerSpec(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *book = dynamic_cast<TParara *>(aObj);
    if (!book) return;
    // The number is stored as typed, in tenths of a second: 15 means 1.5 s.
    if (!v[0].IsEmpty()) book->Param.SetObjValue(v[0].AsInt());
    if (!v[1].IsEmpty()) {
      if (v[1].AsBool())
        book->Param.ActType.Include(etOrder);
      else
        book->Param.ActType.Exclude(etOrder);
    }
  }
  static void Rs_Overlap(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *book = dynamic_cast<TParara *>(aObj);
    if (!book || v[0].IsEmpty()) return;
    if (v[0].AsBool())
      book->ActParam.ExeType.Include(exMove);
    else
      book->ActParam.ExeType.Exclude(exMove);
  }
  static void Rs_Repeat(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *book = dynamic_cast<TParara *>(aObj);
    if (!book) return;
    // The repeat is first switched off and then built up again from the buttons. With neither
    // button on, the callback ends with exExec cleared and Value 0, while the number of rounds
    // keeps its old value.
    book->ActParam.ExeType.Exclude(exExec);
    book->ActParam.Value = 0;
    const bool repeat = !v[0].IsEmpty() && v[0].AsBool();
    const bool both = !v[1].IsEmpty() && v[1].AsBool();
    if (!repeat && !both) return;
    // The sign set here is what AddCustomPanels reads back: 1 for the first button, -1 for the
    // second. Should both arrive ticked, the first one wins.
    book->ActParam.Value = repeat ? 1 : -1;
    book->ActParam.ExeType.Include(exExec);
    if (!v[2].IsEmpty()) book->ActParam.SetValue2(v[2].AsInt());
  }

  TParara &FBook;
};

} // namespace

std::unique_ptr<TOwnProp> FlipBookPages(TCommonObj *aObj) {
  return OwnPagesOf<TParara, TFlipBookPages>(aObj);
}

} // namespace lumora
