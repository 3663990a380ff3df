#include "author_windows/AnimatorPages.h"

#include <QPoint>
#include <vector>

#include "core/model/CoreContext.h"
#include "programs/Animator.h"
#include "shell/input/MouseHandler.h"

namespace lumora {

namespace {

constexpr double kDegreesPerRadian = 57.295779513082320877;
constexpr double kRadiansPerDegree = 0.017453292519943295769;

// The target's centre on the screen, encoded X * 1000 + Y, and as the
// mouse pick's origin.
QPoint ScreenCentre(TAnimator &aAnimator) {
  const TRealPoint centre = aAnimator.Target()->BCenter();
  QPoint at(RoundReal(centre.rx), RoundReal(centre.ry));
  if (auto *handler = dynamic_cast<QWidget *>(ContextOf(aAnimator).MakeInfo().GrabHandle))
    at = handler->mapToGlobal(at);
  return at;
}

// The panel's table, shared by every animation: a multiple selection of
// animations matches its panels by it.
const std::vector<TPropInfo> &Fields() {
  static const std::vector<TPropInfo> fields = [] {
    std::vector<TPropInfo> table = PropTables().Sub(SubRotateAt).Input;
    // The number fields take negative values: a turn either way, a centre
    // on either side of the target.
    for (int i : {1, 3, 4}) {
      table[size_t(i)].Val1 = 9999;
      table[size_t(i)].Val2 = -9999;
    }
    return table;
  }();
  return fields;
}

class TAnimatorPages : public TOwnProp {
public:
  explicit TAnimatorPages(TAnimator &aAnimator) : FAnimator(aAnimator) {}

  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    if (aPages.size() < 2 || !FAnimator.Target()) return;
    TPanelValues fields(Fields());
    const TActParam &act = FAnimator.ActParam;
    fields[0] = act.ExeType.Contains(exRotate);
    // The number fields answer whole numbers; a field shown as a real would
    // never count as changed against them.
    fields[1] = int32_t(RoundReal(act.Angle * kDegreesPerRadian));
    fields[3] = int32_t(RoundReal(act.MovePos.rx));
    fields[4] = int32_t(RoundReal(act.MovePos.ry));
    const QPoint origin = ScreenCentre(FAnimator);
    fields[5] = int32_t(origin.x() * 1000 + origin.y());
    fields.Origin = {origin.x(), origin.y()};
    aPropIF.AddPanel(aPages[1], QStringLiteral("回 転"), 99, fields, Rs_Rotate);
  }

private:
  static void Rs_Rotate(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *animator = dynamic_cast<TAnimator *>(aObj);
    if (!animator || !animator->Target() || v.size() < 5) return;
    TActParam &act = animator->ActParam;
    if (!v[1].IsEmpty()) act.Angle = v[1].AsReal() * kRadiansPerDegree;
    if (!v[0].IsEmpty()) {
      if (v[0].AsBool())
        act.ExeType.Include(exRotate);
      else
        act.ExeType.Exclude(exRotate);
    }
    if (!v[3].IsEmpty()) act.MovePos.rx = v[3].AsReal();
    if (!v[4].IsEmpty()) act.MovePos.ry = v[4].AsReal();
    animator->ReMake();
  }

  TAnimator &FAnimator;
};

} // namespace

std::unique_ptr<TOwnProp> AnimatorPages(TCommonObj *aObj) {
  auto *animator = dynamic_cast<TAnimator *>(aObj);
  if (!animator) return nullptr;
  return std::make_unique<TAnimatorPages>(*animator);
}

} // namespace lumora
