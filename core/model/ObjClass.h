#pragma once
// Class descriptors of page objects and the one path by which page objects
// are made.
//
// Every page-object class carries LUMORA_OBJECT (a class that can be made)
// or LUMORA_ABSTRACT_OBJECT (a base class) as the first line of its body:
//
//   class TMyFigure : public TRepreLeaf {
//     LUMORA_OBJECT(TMyFigure, TRepreLeaf)
//   public:
//     static TObjInfo GetObjInfo();   // the catalogue record
//   protected:
//     TMyFigure();                    // the parameterless constructor
//     explicit TMyFigure(const TObjParam &aParam);
//     void AfterConstruction() override;
//   };
//
// A class whose stored entry is followed by its children's entries (a
// composite's count and children) says so with
//   static constexpr bool kEntryHoldsChildren = true;
// which its descendants inherit (and may turn off again); a reader that only
// walks entries, making no object, asks the descriptor.
//
// A kind's palette cell shows its default object drawn small. A class whose
// default object shows nothing a cell could show (it needs a file, is
// invisible, is a block of a program) says so with
//   static constexpr bool kDrawnInPalette = false;
// (inherited likewise); its cell keeps a designed picture or its caption.
// A kind the program has drawn an icon of names it (inherited likewise):
//   static constexpr const char *kIconSvg = "ruler.svg";
// The other facts of TObjClassFacts are said the same way, each by the
// constant named beside it; the kind's class is the one place that says
// them, and code elsewhere asks the descriptor instead of comparing kind
// names. A derived class of another kind that must not share a fact turns
// it back.
//
// Construction has two phases. C++ constructors only set fields; the set-up
// that must reach the most derived class (grab record, companions for the
// system mode, defaults) runs in the virtual AfterConstruction, which
// NewObject calls right after the constructor. Constructors are protected,
// so NewObject (and the descriptor's factory, which uses it) is the only way
// to make an object.
#include <QString>
#include <memory>
#include <type_traits>

#include "core/params/ObjParam.h"
#include "core/params/ObjTypes.h"

namespace lumora {

class TObjClass;
class TCommonObj;
class TCommonObj_;

// The catalogue record a class answers (its static GetObjInfo). An empty
// record (Name empty, ObjClass null) stands for "no class".
struct TObjInfo {
  int32_t IndexNo = 0; // palette number; -1 for classes not in the palette
  QString ClassName;   // palette section
  QString Name;        // kind name: the registry key, stored as Param.ObjName
  TFormType FormType;
  TActType ActType; // abilities a new object starts with
  QString Caption;
  QString Hint;
  QString FilePath; // palette icon among the program's resources
  const TObjClass *ObjClass = nullptr;
  // The class's own value: figures hold their number of corners in Origin64.
  QString OriginTx;
  int64_t Origin64 = 0;
  double OriginRv = 0;
};

// The creation path: constructs, then runs AfterConstruction.
class TObjectFactory {
public:
  template <class T, class... A> static std::unique_ptr<T> New(A &&...args) {
    std::unique_ptr<T> obj(new T(std::forward<A>(args)...));
    obj->AfterConstruction();
    return obj;
  }
};

template <class T, class... A> std::unique_ptr<T> NewObject(A &&...args) {
  return TObjectFactory::New<T>(std::forward<A>(args)...);
}

// Which panels a kind's property box shows beyond those its catalogue
// record decides.
enum class TKindPanels : uint8_t {
  Standard,  // as its record says
  NamesOnly, // its name panels and no more
  Group,     // the group's members
  Filter,    // a filter's conditions
};

// The folder where the palette's chooser starts for a kind's files.
enum class TFilesFolder : uint8_t {
  Documents, // the shared documents folder
  Sounds,    // the data folder's sounds
  Stills,    // the data folder's still pictures
};

// What a class says of itself beyond its catalogue record; ObjClassOf
// reads each from the class's constant of the same name, when it has one
// (a derived class takes its base's).
struct TObjClassFacts {
  bool EntryHoldsChildren = false; // kEntryHoldsChildren
  bool DrawnInPalette = true;      // kDrawnInPalette
  const char *IconSvg = nullptr;   // kIconSvg
  // Links and signals.
  bool Pins = false;                // kPins
  bool PassesSignal = false;        // kPassesSignal
  bool SendsSignal = false;         // kSendsSignal
  bool TakesSignal = false;         // kTakesSignal
  bool RelaysAction = false;        // kRelaysAction
  bool HoldsDropped = false;        // kHoldsDropped
  bool TrayFilter = false;          // kTrayFilter
  bool MovesMembers = false;        // kMovesMembers
  bool PartOfUserPart = false;      // kPartOfUserPart
  bool UserMadePart = false;        // kUserMadePart
  bool HitsItsMember = false;       // kHitsItsMember
  bool ReachedByOwnLinks = false;   // kReachedByOwnLinks
  bool LinkersStayInactive = false; // kLinkersStayInactive
  bool RecordsTrack = false;        // kRecordsTrack
  bool JumpsToPage = false;         // kJumpsToPage
  // Presenting and undo.
  bool DraggedAsTool = false;      // kDraggedAsTool
  bool Undoable = true;            // kUndoable
  bool UndoneByMembers = false;    // kUndoneByMembers
  bool UndoneAtAnchor = false;     // kUndoneAtAnchor
  bool GrabRecordsOwnUndo = false; // kGrabRecordsOwnUndo
  bool ScalesWithPart = false;     // kScalesWithPart
  bool CentredOnOpen = false;      // kCentredOnOpen
  bool NotPagedThrough = false;    // kNotPagedThrough
  // Storing.
  bool PictureFormatFollowsBook = false; // kPictureFormatFollowsBook
  bool RecordMayEndShort = false;        // kRecordMayEndShort
  bool ReMadeAfterCopy = false;          // kReMadeAfterCopy
  // Authoring.
  bool HasPropBox = true;                             // kHasPropBox
  TKindPanels Panels = TKindPanels::Standard;         // kPanels
  bool LinkPanel = true;                              // kLinkPanel
  bool PageFace = false;                              // kPageFace
  bool CentrePanel = false;                           // kCentrePanel
  bool CopiedAlone = true;                            // kCopiedAlone
  bool OnePerPage = false;                            // kOnePerPage
  bool SelectedAfterLinking = false;                  // kSelectedAfterLinking
  bool HoldsDigitsOnly = false;                       // kHoldsDigitsOnly
  bool ListedByPictures = false;                      // kListedByPictures
  bool NotOnCommonPage = false;                       // kNotOnCommonPage
  TFilesFolder FilesFolder = TFilesFolder::Documents; // kFilesFolder
};

// The descriptor of one page-object class: its catalogue record, its
// factory (none for base classes) and its parent's descriptor.
class TObjClass {
public:
  using TFactory = std::unique_ptr<TCommonObj> (*)();

  TObjClass(const char *className, const TObjInfo &info, TFactory factory, const TObjClass *parent,
            const TObjClassFacts &facts = TObjClassFacts());
  TObjClass(const TObjClass &) = delete;
  TObjClass &operator=(const TObjClass &) = delete;

  // The C++ class name ("TNullObj").
  const char *ClassName() const { return className_; }
  // The catalogue record, with ObjClass pointing at this descriptor.
  const TObjInfo &GetObjInfo() const { return info_; }
  const TObjClass *ClassParent() const { return parent_; }
  bool IsAbstract() const { return factory_ == nullptr; }
  // True for this class and its descendants.
  bool InheritsFrom(const TObjClass &other) const;
  // A new object through the parameterless constructor; null for a base
  // class.
  std::unique_ptr<TCommonObj> Create() const;
  // Whether an entry of the class goes on with its children's entries.
  bool EntryHoldsChildren() const { return facts_.EntryHoldsChildren; }
  // Whether its palette cell may show its default object, drawn.
  bool DrawnInPalette() const { return facts_.DrawnInPalette; }
  // The file name of the program's own drawing of the kind for its palette
  // cell (an SVG among the icons); null when the kind has none.
  const char *IconSvg() const { return facts_.IconSvg; }

  // Links and signals.
  // It pins: what it links, or what shares its pool, turns about it and
  // drags with it; it is pressed as itself, even over a selection's grip,
  // and is never brought to the front.
  bool Pins() const { return facts_.Pins; }
  // It carries a signal on to what it links (a conductor, a part's input
  // or output).
  bool PassesSignal() const { return facts_.PassesSignal; }
  // A group or a distributor takes its signal from it.
  bool SendsSignal() const { return facts_.SendsSignal; }
  // An action may send its signal to it.
  bool TakesSignal() const { return facts_.TakesSignal; }
  // It hands on the action it is given (a copy and multiple paste): an
  // action passes through it, a program block links it, and no conductor,
  // group or distributor links it.
  bool RelaysAction() const { return facts_.RelaysAction; }
  // It holds what is dropped into it (a tray): what it holds links to it,
  // its links go on over its members, a conductor sends nothing into it.
  bool HoldsDropped() const { return facts_.HoldsDropped; }
  // It filters what a tray takes; a tray's links pass it by.
  bool TrayFilter() const { return facts_.TrayFilter; }
  // What it links moves with it as one (a group).
  bool MovesMembers() const { return facts_.MovesMembers; }
  // It belongs to the user part that holds it (its input, output and
  // centre): it stays with the part when the part is taken apart, and no
  // table links it.
  bool PartOfUserPart() const { return facts_.PartOfUserPart; }
  // A part the author made of other objects, which act inside it as one:
  // a search that answers the part itself hits it, a link from it starts at
  // the member under the pointer, its conductors send through its outputs,
  // and it may be taken apart again.
  bool UserMadePart() const { return facts_.UserMadePart; }
  // A press inside it hits the member under the pointer, not the whole.
  bool HitsItsMember() const { return facts_.HitsItsMember; }
  // It takes its signal through its own links (a group), never as the end
  // of another's: no conductor or other group links it.
  bool ReachedByOwnLinks() const { return facts_.ReachedByOwnLinks; }
  // What links to it is a switch of its run: such an object becomes the
  // last active object only when it can be selected itself.
  bool LinkersStayInactive() const { return facts_.LinkersStayInactive; }
  // It records the track of the object that links to it (a trace
  // recorder): it follows that object, which moves it, and is not run
  // after it.
  bool RecordsTrack() const { return facts_.RecordsTrack; }
  // Its action jumps to the page its value numbers, which deleting a page
  // may take away.
  bool JumpsToPage() const { return facts_.JumpsToPage; }

  // Presenting and undo.
  // A pupil drags it as a tool even when it acts, and it drops into no tray.
  bool DraggedAsTool() const { return facts_.DraggedAsTool; }
  // Its changes while presenting are undone; false for a tool whose use
  // leaves nothing to undo.
  bool Undoable() const { return facts_.Undoable; }
  // Its undo while presenting is that of its members, as one step.
  bool UndoneByMembers() const { return facts_.UndoneByMembers; }
  // It stands at its first point, its anchor: a move's undo puts the
  // anchor back, and its members are no measure.
  bool UndoneAtAnchor() const { return facts_.UndoneAtAnchor; }
  // A grab of it records its own undo step when let go; other edits keep
  // no copy of it.
  bool GrabRecordsOwnUndo() const { return facts_.GrabRecordsOwnUndo; }
  // It scales with the part that holds it, though it has no grabs.
  bool ScalesWithPart() const { return facts_.ScalesWithPart; }
  // A book opened for presenting puts its centre anew.
  bool CentredOnOpen() const { return facts_.CentredOnOpen; }
  // A book of kept page states: the next and previous page do not page
  // through it.
  bool NotPagedThrough() const { return facts_.NotPagedThrough; }

  // Storing.
  // Its text names a picture kept as an EMF in a desktop book and as a PNG
  // in a tablet book: a copy written into a book names the file of that
  // book's format.
  bool PictureFormatFollowsBook() const { return facts_.PictureFormatFollowsBook; }
  // Its record may end before its last option byte, so that bytes that
  // follow the record may be taken for it.
  bool RecordMayEndShort() const { return facts_.RecordMayEndShort; }
  // Its text is laid out at the screen's zoom: it is laid out again once
  // a copy of it is written.
  bool ReMadeAfterCopy() const { return facts_.ReMadeAfterCopy; }

  // Authoring.
  // Whether the author may open a property box on it.
  bool HasPropBox() const { return facts_.HasPropBox; }
  TKindPanels Panels() const { return facts_.Panels; }
  // Whether its property box shows the panel of its link.
  bool LinkPanel() const { return facts_.LinkPanel; }
  // Its face is set as a table's: a colour and whether it is filled.
  bool PageFace() const { return facts_.PageFace; }
  // A figure that is no surface but may still turn about its centre.
  bool CentrePanel() const { return facts_.CentrePanel; }
  // Whether it goes to the clipboard on its own; a table's cell does not.
  bool CopiedAlone() const { return facts_.CopiedAlone; }
  // A page holds at most one of it.
  bool OnePerPage() const { return facts_.OnePerPage; }
  // The author's link from it ends with it selected again, whatever the
  // link reached.
  bool SelectedAfterLinking() const { return facts_.SelectedAfterLinking; }
  // It holds digits only: its letter window offers no fraction.
  bool HoldsDigitsOnly() const { return facts_.HoldsDigitsOnly; }
  // Its palette cells are its pictures, listed from the stamp catalogue,
  // not one cell for the kind.
  bool ListedByPictures() const { return facts_.ListedByPictures; }
  // It cannot be placed on the common page (page 0).
  bool NotOnCommonPage() const { return facts_.NotOnCommonPage; }
  // Where its files are chosen from.
  TFilesFolder FilesFolder() const { return facts_.FilesFolder; }

private:
  const char *className_;
  TObjInfo info_;
  TFactory factory_;
  const TObjClass *parent_;
  TObjClassFacts facts_;
};

// The descriptor of class T, made on first use.
template <class T> const TObjClass &ObjClassOf() {
  static const TObjClass descriptor = [] {
    const TObjClass *parent = nullptr;
    if constexpr (!std::is_void_v<typename T::Inherited>)
      parent = &ObjClassOf<typename T::Inherited>();
    typename TObjClass::TFactory factory = nullptr;
    if constexpr (T::kConcreteObjClass)
      factory = []() -> std::unique_ptr<TCommonObj> { return TObjectFactory::New<T>(); };
    TObjClassFacts facts;
#define LUMORA_CLASS_FACT_(Fact)                                                                   \
  if constexpr (requires { T::k##Fact; }) facts.Fact = T::k##Fact;
    LUMORA_CLASS_FACT_(EntryHoldsChildren)
    LUMORA_CLASS_FACT_(DrawnInPalette)
    LUMORA_CLASS_FACT_(IconSvg)
    LUMORA_CLASS_FACT_(Pins)
    LUMORA_CLASS_FACT_(PassesSignal)
    LUMORA_CLASS_FACT_(SendsSignal)
    LUMORA_CLASS_FACT_(TakesSignal)
    LUMORA_CLASS_FACT_(RelaysAction)
    LUMORA_CLASS_FACT_(HoldsDropped)
    LUMORA_CLASS_FACT_(TrayFilter)
    LUMORA_CLASS_FACT_(MovesMembers)
    LUMORA_CLASS_FACT_(PartOfUserPart)
    LUMORA_CLASS_FACT_(UserMadePart)
    LUMORA_CLASS_FACT_(HitsItsMember)
    LUMORA_CLASS_FACT_(ReachedByOwnLinks)
    LUMORA_CLASS_FACT_(LinkersStayInactive)
    LUMORA_CLASS_FACT_(RecordsTrack)
    LUMORA_CLASS_FACT_(JumpsToPage)
    LUMORA_CLASS_FACT_(DraggedAsTool)
    LUMORA_CLASS_FACT_(Undoable)
    LUMORA_CLASS_FACT_(UndoneByMembers)
    LUMORA_CLASS_FACT_(UndoneAtAnchor)
    LUMORA_CLASS_FACT_(GrabRecordsOwnUndo)
    LUMORA_CLASS_FACT_(ScalesWithPart)
    LUMORA_CLASS_FACT_(CentredOnOpen)
    LUMORA_CLASS_FACT_(NotPagedThrough)
    LUMORA_CLASS_FACT_(PictureFormatFollowsBook)
    LUMORA_CLASS_FACT_(RecordMayEndShort)
    LUMORA_CLASS_FACT_(ReMadeAfterCopy)
    LUMORA_CLASS_FACT_(HasPropBox)
    LUMORA_CLASS_FACT_(Panels)
    LUMORA_CLASS_FACT_(LinkPanel)
    LUMORA_CLASS_FACT_(PageFace)
    LUMORA_CLASS_FACT_(CentrePanel)
    LUMORA_CLASS_FACT_(CopiedAlone)
    LUMORA_CLASS_FACT_(OnePerPage)
    LUMORA_CLASS_FACT_(SelectedAfterLinking)
    LUMORA_CLASS_FACT_(HoldsDigitsOnly)
    LUMORA_CLASS_FACT_(ListedByPictures)
    LUMORA_CLASS_FACT_(NotOnCommonPage)
    LUMORA_CLASS_FACT_(FilesFolder)
#undef LUMORA_CLASS_FACT_
    return TObjClass(T::kObjClassName, T::GetObjInfo(), factory, parent, facts);
  }();
  return descriptor;
}

#define LUMORA_OBJECT_BODY_(Class, Parent, Concrete)                                               \
public:                                                                                            \
  using Inherited = Parent;                                                                        \
  static constexpr bool kConcreteObjClass = Concrete;                                              \
  static constexpr const char *kObjClassName = #Class;                                             \
  const ::lumora::TObjClass &ClassType() const override {                                          \
    return ::lumora::ObjClassOf<Class>();                                                          \
  }                                                                                                \
                                                                                                   \
private:                                                                                           \
  friend class ::lumora::TObjectFactory;

// A page-object class that can be made (registered or made by code).
#define LUMORA_OBJECT(Class, Parent) LUMORA_OBJECT_BODY_(Class, Parent, true)
// A base class: its descriptor has no factory.
#define LUMORA_ABSTRACT_OBJECT(Class, Parent) LUMORA_OBJECT_BODY_(Class, Parent, false)

} // namespace lumora
