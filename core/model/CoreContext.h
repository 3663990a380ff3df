#pragma once
// The program's context: all program-wide state lives here. It holds the
// class registry, the making context (with its id generator), the small
// program-wide values of the object model, and the stores of the layers
// above the object model (system state, picture stores, ...), which this
// layer cannot name: each store is made by the layer that defines it and
// kept under its type, in the order made.
//
// StartCore (core/book/CoreStart.h) makes the whole context in its
// documented order; the running program starts it through the shell's
// StartProgram. Reset() frees the stores in the reverse order of making,
// then the making context and the registry: shut-down calls it, and tests
// call it for a clean state. Start() alone makes a bare context (registry
// and making context, no stores).
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/geometry/StyleLine.h"
#include "core/model/ClassRegistry.h"
#include "core/model/KeptContext.h"
#include "core/model/MakeInfo.h"
#include "platform/system/StoreList.h"

namespace lumora {

class TCanvas;
class TCommonObj;
class TPlatformContext;

class TCoreContext {
public:
  // Makes a fresh context (an existing one is freed first): an empty
  // registry and a making context in author mode; answers it.
  static TCoreContext &Start();
  // Frees the context: the making context first, then the registry.
  static void Reset();
  static bool Started();
  // The context; raises lumora::Exception when Start() has not run.
  static TCoreContext &Get();
  // The context when one is started, else null: for what is made or freed
  // outside any context given.
  static TCoreContext *StartedOrNull();

  TObjClassList &Classes() { return classes_; }
  TMakeInfo2 &MakeInfo() const { return *makeInfo_; }
  // The platform the program runs on (its message box, registry, ...).
  TPlatformContext &Platform() const { return *platform_; }

  // The store of type T of the started context, or null when the context
  // has not started or holds none (for destructors and for code that does
  // without the store).
  template <class T> static T *Optional() {
    const TCoreContext *context = StartedOrNull();
    return context ? context->Find<T>() : nullptr;
  }

  // The stores, kept as TStoreList keeps them (see there): a store keeps
  // the place where its type was first made or reserved.
  template <class T> T &Put(std::unique_ptr<T> aStore) { return stores_.Put<T>(std::move(aStore)); }
  template <class T> std::unique_ptr<T> Take() { return stores_.Take<T>(); }
  template <class T> void Reserve() { stores_.Reserve<T>(); }
  template <class T> void Free() { stores_.Free<T>(); }
  template <class T> T *Find() const { return stores_.Find<T>(); }
  // The store of type T, made empty when there is none.
  template <class T> T &Need() {
    if (T *store = Find<T>()) return *store;
    return Put(std::make_unique<T>());
  }
  // The store of type T; raises lumora::Exception when there is none.
  template <class T> T &Store() const { return stores_.Store<T>("program-wide"); }

  // Called once after a zoomed (zoom >= 5) blended redraw so the window
  // system can catch up; the shell installs it. Does nothing by default.
  std::function<void()> ProcessMessages = [] {};
  // The canvas of the page window, on which gestures draw their feedback
  // (the rubber line of a link); null when there is none. The system state
  // installs it when it starts.
  std::function<TCanvas *()> ScreenCanvas = [] { return nullptr; };
  // The objects that list others in their pools without owning them (the
  // push pins), each while it exists: an object freed leaves every one of
  // their lists. Freed after the stores, so it outlives every object they
  // hold.
  std::vector<TCommonObj *> Listers;

  // The search by id over nested composites counts its depth here and
  // notes the names of the first and second composite it passes, to name
  // the culprit of a composite that contains itself.
  int GetObjsDepth = 0;
  QString GetObjsName1;
  QString GetObjsName2;

  // Counts the places where reading objects met damage it went on past: a
  // record whose size cannot be right (what follows it cannot be found) or
  // a composite whose stored count promises more children than its stream
  // holds. The book reader compares it before and after each page.
  int ReadFaults = 0;
  // Set while the book reader reads a page from its own bytes (their end
  // known from the page table): a compound on it whose count runs past
  // them took only objects of this page, which it then keeps whole (as a
  // damaged placeholder), and their number is added to ObjectsSwallowed;
  // an entry whose kind cannot be read is kept whole as a leaf.
  bool PageBounded = false;
  int ObjectsSwallowed = 0;

  // What the palette, a drop or the book reader hands to the next object
  // created: the file it shows (empty for none) and, for a stamp, its
  // default width in pixels.
  QString CreatingFileName;
  int CreatingStampSize = 100;
  // Set when a book is chosen with Shift and Ctrl held: the stored
  // pictures of the book being read are replaced by their files.
  bool ReloadPictures = false;
  // The user stamp folder (with a trailing separator), set when the
  // palette window is made; empty until then.
  QString StampFolder;

  ~TCoreContext();
  TCoreContext(const TCoreContext &) = delete;
  TCoreContext &operator=(const TCoreContext &) = delete;

private:
  friend class TKeptContext;
  TCoreContext();

  TPlatformContext *platform_;
  TObjClassList classes_;
  std::unique_ptr<TMakeInfo2> makeInfo_;
  TStoreList stores_;
  // Expires once the stores are freed (see TKeptContext).
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace lumora
