#pragma once
// The link of a group "グループ" and of the distributor: many partners in
// the order they were linked. The first partner makes the owner's partner
// list (the owner's AddObj); later ones are appended to it, so a run visits
// them in link order, not in layer order.
#include "core/model/Link.h"

namespace lumora {

class TGroupLink : public TMultiLink {
public:
  using TMultiLink::TMultiLink;

  // Any object but a group, a page action (awPage) or a copy-and-paste
  // action.
  bool CanLink(TCommonObj *aObj) override;
  // The link gesture: null answers True and changes nothing; a linkable
  // object is unlinked when linked, else linked. The answer is CanLink.
  bool DoLink(TCommonObj *aObj) override;
  // Nothing for null or an object already linked.
  void AddLink(TCommonObj *aObj) override;
};

} // namespace lumora
