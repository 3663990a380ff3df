#pragma once
// Where a page object puts the widgets it shows over the page (an editor,
// a movie, a note's controls, a label) and whose drag it asks about: the
// page window and its mouse handler of the context the object was made in.
class QWidget;

namespace lumora {

class TCommonObj;
class TCoreContext;
class TMouseEventHandler;
class TSysInfo;

// The mouse handler of the page of the system state aSys; null without
// either.
TMouseEventHandler *PageHandlerOf(const TSysInfo *aSys);
// The same of aContext's system state: the page shown in aContext.
TMouseEventHandler *PageHandlerOf(const TCoreContext &aContext);
// The same in the context aObj was made in; null when it has none.
TMouseEventHandler *PageHandlerOf(const TCommonObj &aObj);

// The surface the pages are drawn on in aContext: the parent of the page's
// mouse handler (whose widget covers the page), else the page window; null
// without either.
QWidget *PageSurfaceOf(const TCoreContext &aContext);
// The same in the context aObj was made in; null when it has none.
QWidget *PageSurfaceOf(const TCommonObj &aObj);

} // namespace lumora
