#pragma once
// The classes of the media subsystem: the user parts and the stamps.

namespace lumora {

class TObjClassList;

void RegisterMediaClasses(TObjClassList &aList);

} // namespace lumora
