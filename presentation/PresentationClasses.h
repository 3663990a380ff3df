#pragma once
// The classes of presentation mode: its books and pages, the conductor,
// the distributor, the action, the group, the copy action, the trace and
// its shapes, and the tray.

namespace lumora {

class TObjClassList;

void RegisterPresentationClasses(TObjClassList &aList);

} // namespace lumora
