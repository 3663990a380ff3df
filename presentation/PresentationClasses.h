#pragma once
// The classes of presentation mode: its books and pages, the conductor and
// the distributor.

namespace lumora {

class TObjClassList;

void RegisterPresentationClasses(TObjClassList &aList);

} // namespace lumora
