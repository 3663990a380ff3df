#pragma once
// What the system state needs of the shell's pieces that sit above the
// object model: the mouse handler of the page surface, the snapping map of
// its grip set, the property-box server and the mode creators. The shell's
// classes implement these; the system state never owns them.
#include <QString>
#include <cstdint>

namespace lumora {

class TCommonObj;

// The selection state of a mouse handler.
enum TGrabState : uint8_t {
  gsNone,
  gsNormal,
  gsOpen,
  gsStandby,
  gsRubber,
  gsSizing,
  gsMoving,
  gsMultiSelect,
  gsMultiMoving,
  gsKeyin,
  gsSpoit,
  gsCoating,
};

// The editing mode of a mouse handler.
enum TObjMode : uint8_t {
  omNon,
  omCreate,
  omActive,
  omSpoit,
  omCoating,
  omLink,
  omRotate,
  omEdit,
  omProperty,
  omSizing,
  omMoving,
  omQuit,
};

// The snapping map of a grip set: the snap points of the objects on the
// shown page.
class IAdsorbMap {
public:
  virtual ~IAdsorbMap() = default;
  // Builds the map from a page.
  virtual void OpenPage(TCommonObj *aPage) = 0;
  // Builds the map again from the common page and the page.
  virtual void UpdateMap(TCommonObj *aPage0, TCommonObj *aPage) = 0;
  virtual void ClosePage() = 0;
  // Adds an object's snap points.
  virtual void AddObj(TCommonObj *aObj) = 0;
};

// The mouse handler of a page surface. The grab state and the editing mode
// belong to it, not to the mouse state in progress.
class IMouseHandler {
public:
  virtual ~IMouseHandler() = default;
  virtual TGrabState GrabState() const = 0;
  virtual void SetGrabState(TGrabState aState) = 0;
  virtual TObjMode ObjMode() const = 0;
  virtual void SetObjMode(TObjMode aMode) = 0;
  // The selected object.
  virtual TCommonObj *ActiveObj() const = 0;
  virtual void SetActiveObj(TCommonObj *aObj) = 0;
  // The user part that encloses aObj; null when none.
  virtual TCommonObj *ParentUseObj(TCommonObj *aObj) = 0;
  // The snapping map of the handler's grip set; null without a grip set.
  virtual IAdsorbMap *Adsorb() = 0;
  // Removes the grips shown on the page.
  virtual void ClearGrips() = 0;
};

// The server of the one property window.
class IPropServer {
public:
  virtual ~IPropServer() = default;
  // Whether the property window exists and is showing.
  virtual bool Showing() const = 0;
  // Closes the property window and forgets it.
  virtual void Close() = 0;
};

// A mode creator: owns its mode's book, mouse handler and window, and takes
// the book over from the other mode through the book stream.
class IModeCreator {
public:
  virtual ~IModeCreator() = default;
  // Whether the mode's window exists / shows.
  virtual bool WindowExists() const = 0;
  virtual bool WindowShowing() const = 0;
  // The page shown in the mode's book (-1 without a work page).
  virtual int ModePage() const = 0;
  // Closes the mode's window and lets go of its book (the author book is
  // written into the book stream first); closing quits the program only
  // with aCanQuit.
  virtual void CloseMode(bool aCanQuit) = 0;
  // Switches the program into this mode from the other one.
  virtual void EnterMode() = 0;
  // The mode window's close question; true when it may close.
  virtual bool CloseQuery() = 0;
};

// The presentation creator also holds whether its window may be resized,
// and resets the shown page from the book stream.
class IExecCreator : public IModeCreator {
public:
  virtual bool Sizeable() const = 0;
  virtual void SetSizeable(bool aValue) = 0;
  virtual void ResetPage() = 0;
  // After the current book (the presentation book) was read from
  // aFileName: its links resolved, the saved pages of the document
  // reopened, page 1 shown fitted to the window, the book stream filled.
  virtual void OpenExecBook(const QString &aFileName) = 0;
  // Empties the saved-pages book (a book opened in author mode starts
  // without saved pages).
  virtual void ClearSavedPages() = 0;
  // In presentation, unless animations run: the saved-pages book keeps the
  // state of the shown page.
  virtual void SavePage() = 0;
};

} // namespace lumora
