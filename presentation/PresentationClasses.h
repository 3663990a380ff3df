#pragma once
// The classes of presentation mode: its books and pages, the conductor,
// the distributor, the action, the group, the copy action, the trace and
// its shapes, the tray, the page actions and the page buttons.

namespace lumora {

class TObjClassList;

void RegisterPresentationClasses(TObjClassList &aList);

} // namespace lumora
