#pragma once
// The teaching tools' own pages of the property box. The tools are built
// before the property box, so the box offers their panels through adapters
// (OwnPropAdapters): each tool exposes plain setters, and the adapter here
// builds its panels and calls those setters from the release callbacks.
#include <memory>

#include "author_windows/StdPanels.h"

namespace lumora {

class TCommonObj;

// The clock's page "針表示" (hands shown, real-time run); null for any
// other object.
std::unique_ptr<TOwnProp> ClockPages(TCommonObj *aObj);
// The dial scales' (and the balance's) page "針表示": the needle shown or
// not; null for any other object.
std::unique_ptr<TOwnProp> DialScalePages(TCommonObj *aObj);
// The pie and band charts' page "目盛": the ticks shown or hidden; null for
// any other object.
std::unique_ptr<TOwnProp> ChartScalePages(TCommonObj *aObj);
// The litre box's page "目盛": the number of graduations, 1 to 50; null for
// any other object.
std::unique_ptr<TOwnProp> LitreBoxPages(TCommonObj *aObj);
// The movie's page "ﾌｧｲﾙ名": its file, chosen with the file-name field (the
// file must exist); null for any other object.
std::unique_ptr<TOwnProp> MoviePages(TCommonObj *aObj);

} // namespace lumora
