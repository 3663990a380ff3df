#pragma once
// The own property-box panels of the timer event and the page-clear
// button: the timer's "タイマー" (its delay in seconds, 0 to 999) on the
// page it names "実行", and the button's "実 行" (whether it resets its page
// each time the page is opened again, "ON頁で作動").
#include <memory>

#include "author_windows/StdPanels.h"

namespace lumora {

class TCommonObj;

// The panels for aObj when it is a timer event or a page-clear button;
// null otherwise.
std::unique_ptr<TOwnProp> PageActionPages(TCommonObj *aObj);

} // namespace lumora
