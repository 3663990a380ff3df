#pragma once
// Presentation's part of the program's context (TCoreContext): the
// program-wide objects of presentation mode, reached through their
// accessors (ExecBook(aContext), ExecForm(aContext), ...); its undo stack
// is reached through ExecUndo(aContext).
//
// The presentation creator owns the presentation book, the saved-pages
// book, the undo stack and the window; each registers itself here when it
// is made and forgets itself when it goes. The drag tracer and the sprite
// layer belong to the context and go with it.
//
// InstallPresentation makes it after the shell's stores; a context started
// without it makes it on first use. TCoreContext::Reset() frees it.
#include <QPoint>
#include <map>
#include <memory>

#include "platform/graphics/Types.h"

namespace lumora {

class IExecWindow;
class TCommonObj;
class TCoreContext;
class TDragTracer;
class TExecBook;
class TExecForm;
class TPenSelctor;
struct TPenSpec;
class TSaveBook;
class TSpriteList;
class TTracer;

struct TExecContext {
  // Presentation's part of aCore, which holds it.
  explicit TExecContext(TCoreContext &aCore);
  ~TExecContext();
  TExecContext(const TExecContext &) = delete;
  TExecContext &operator=(const TExecContext &) = delete;

  // The program context this part belongs to.
  TCoreContext &Core;

  // ---- Reached through the context, owned elsewhere (null when none).
  TExecBook *ExecBook = nullptr;
  TSaveBook *SaveBook = nullptr;
  TExecForm *ExecForm = nullptr;
  IExecWindow *ExecWindow = nullptr;
  TPenSelctor *PenSelector = nullptr;
  // The pen the pen states draw with: the selector's.
  TPenSpec *PenSpec = nullptr;

  // ---- Owned by the context.
  // The tracer of the drag under way; null between drags.
  std::unique_ptr<TDragTracer> DragTracer;
  // The pen tracer (made on first use) and whether a pen trace runs.
  std::unique_ptr<TTracer> PenTracer;
  bool PenTraceRunning = false;
  // The sprite layer of the presentation window, made on first use.
  std::unique_ptr<TSpriteList> SpriteList;
  // Where the pen selector was last closed; (-50, -50) before its first
  // closing.
  QPoint PenSelectorTopLeft{-50, -50};
  // Objects the page paints only inside a rectangle (page pixels): the
  // frames of a sliding flip-book, inside its first frame's place.
  std::map<const TCommonObj *, TRect> PaintClips;
};

// Presentation's part of aContext, made when there is none.
TExecContext &ExecContextOf(TCoreContext &aContext);
// The same, or null when aContext has no presentation part.
TExecContext *ExecContextIfAny(const TCoreContext &aContext);

} // namespace lumora
