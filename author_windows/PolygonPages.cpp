#include "author_windows/PolygonPages.h"

#include <vector>

#include "author_windows/PropTables.h"
#include "figures/Polygons.h"

namespace lumora {

namespace {

// The one field, shared by every n-gon: a multiple selection of n-gons
// matches its panels by it.
const std::vector<TPropInfo> &CornerTable() {
  static const std::vector<TPropInfo> table = [] {
    TPropInfo info;
    info.Cap = QStringLiteral("3～50");
    info.Pos = {40, 23};
    info.Typ = ItCustom;
    info.Item = &PropTables().Kind(InNumAbove);
    return std::vector<TPropInfo>{info};
  }();
  return table;
}

class TPolygonPages : public TOwnProp {
public:
  explicit TPolygonPages(TkOctagonfs &aPolygon) : FPolygon(aPolygon) {}

  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    if (aPages.size() < 3) return;
    aPropIF.SetPageCaption(aPages[2], QStringLiteral("正n角形"));
    aPropIF.AddPanel(aPages[2], QStringLiteral("正n角形"), 50,
                     TPanelValues(CornerTable(), {int32_t(FPolygon.F角数)}), NumberSpec);
  }

private:
  // The count entered: outside 3..50 it is refused with a message and the
  // n-gon stays as it was.
  static void NumberSpec(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *polygon = dynamic_cast<TkOctagonfs *>(aObj);
    if (!polygon || v.empty() || v[0].IsEmpty()) return;
    const int32_t count = v[0].AsInt();
    if (count == polygon->F角数) return;
    if (!polygon->SetCorners(count))
      TellRefused(*polygon, QStringLiteral("3～50 を入力して下さい。"));
  }

  TkOctagonfs &FPolygon;
};

} // namespace

std::unique_ptr<TOwnProp> PolygonPages(TCommonObj *aObj) {
  return OwnPagesOf<TkOctagonfs, TPolygonPages>(aObj);
}

} // namespace lumora
