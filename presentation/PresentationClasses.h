#pragma once
// The classes of presentation mode: its books and pages, the conductor,
// the distributor, the action, the group, the trace and its shapes.

namespace lumora {

class TObjClassList;

void RegisterPresentationClasses(TObjClassList &aList);

} // namespace lumora
