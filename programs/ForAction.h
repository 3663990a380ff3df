#pragma once
// The base of the action objects that block programs build on: a
// single-link action whose link takes a showable object, a group, a
// conductor, a distributor, an original input or a tray; and the base of
// their executors.
#include "core/drawable/ActionObj.h"

namespace lumora {

class TFor_Action : public TSingleLinkAction {
  LUMORA_ABSTRACT_OBJECT(TFor_Action, TSingleLinkAction)
public:
  ~TFor_Action() override;

protected:
  explicit TFor_Action(const TObjParam &aParam) : TSingleLinkAction(aParam) {}
};

class TFor_ActLink : public TActLink {
public:
  using TActLink::TActLink;
  // A showable object, "グループ", "伝送路", "分配器", "オリジ入力", or an
  // object that answers awTray.
  bool CanLink(TCommonObj *aObj) override;
};

class TForActEx : public TActEx {
public:
  using TActEx::TActEx;
};

} // namespace lumora
