#pragma once
// The classes of the media subsystem: the user parts, the stamps and the
// still pictures.

namespace lumora {

class TObjClassList;

void RegisterMediaClasses(TObjClassList &aList);

} // namespace lumora
