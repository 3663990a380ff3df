#include "author_windows/TablePages.h"

#include <vector>

#include "author_windows/PropTables.h"
#include "text/TextTable.h"

namespace lumora {

namespace {

// The two fields, shared by every table: a multiple selection of tables
// matches its panels by them.
const std::vector<TPropInfo> &CountTable() {
  static const std::vector<TPropInfo> table = [] {
    TPropInfo rows;
    rows.Cap = QStringLiteral("行");
    rows.Pos = {18, 7};
    rows.Typ = ItCustom;
    rows.Item = &PropTables().Kind(InNumLeft);
    rows.Val1 = TTextTable::kMaxRows;
    rows.Val2 = 1;
    TPropInfo cols = rows;
    cols.Cap = QStringLiteral("列");
    cols.Pos = {72, 7};
    cols.Val1 = TTextTable::kMaxCols;
    return std::vector<TPropInfo>{rows, cols};
  }();
  return table;
}

class TTablePages : public TOwnProp {
public:
  explicit TTablePages(TTextTable &aTable) : FTable(aTable) {}

  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    if (aPages.size() < 3) return;
    TPanelValues counts(CountTable());
    aPropIF.SetPageCaption(aPages[2], QStringLiteral("項目"));
    counts[0] = int32_t(FTable.RowCount());
    counts[1] = int32_t(FTable.ColCount());
    aPropIF.AddPanel(aPages[2], QStringLiteral("項目数"), 32, counts, Rs_TableXY);
  }

private:
  // The counts entered, rows then columns: one outside its range is
  // refused with a message and the table stays as it was.
  static void Rs_TableXY(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *table = dynamic_cast<TTextTable *>(aObj);
    if (!table || v.size() < 2) return;
    const int32_t rows = v[0].IsEmpty() ? table->RowCount() : v[0].AsInt();
    const int32_t cols = v[1].IsEmpty() ? table->ColCount() : v[1].AsInt();
    const auto refuse = [table](int aMax) {
      TellRefused(*table, QStringLiteral("1～%1 を入力して下さい。").arg(aMax));
    };
    if (rows < 1 || rows > TTextTable::kMaxRows) return refuse(TTextTable::kMaxRows);
    if (cols < 1 || cols > TTextTable::kMaxCols) return refuse(TTextTable::kMaxCols);
    table->Rs_TableXY(rows, cols);
  }

  TTextTable &FTable;
};

} // namespace

std::unique_ptr<TOwnProp> TablePages(TCommonObj *aObj) {
  return OwnPagesOf<TTextTable, TTablePages>(aObj);
}

} // namespace lumora
