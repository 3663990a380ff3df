#pragma once
// What a page object reaches through the program context it was made in
// (TCommonObj::Context, ContextOf), which its maker holds from the object's
// construction on, rather than by looking the context up. What an object
// makes for itself (a work, the parts of a container) is made in that same
// context.
#include <memory>

namespace lumora {

class TCommonObj;
class TCoreContext;
class TSysInfo;

// An object of kind aKind made through the class registry of aObj's
// context; null when aObj has no context or the registry does not know the
// kind.
std::unique_ptr<TCommonObj> MakeKind(const TCommonObj &aObj, const char16_t *aKind);
// The system state of aObj's context, or null when it has none.
TSysInfo *SysInfoOf(const TCommonObj &aObj);
// The same; raises lumora::Exception when aObj has no context or its
// context no system state.
TSysInfo &SystemOf(const TCommonObj &aObj);
// The zoom of the page shown in aObj's context (SystemZoom); 1 without one.
double ZoomOf(const TCommonObj &aObj);

} // namespace lumora
