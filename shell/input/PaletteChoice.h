#pragma once
// The palette window as the mouse handler needs it: after a placement the
// palette drops its highlighted entry with the chosen kind and file name
// (kept in the system object) and repaints its thumbnails, so that one
// palette choice places at most one object.
#include <QString>
#include <functional>

namespace lumora {

class TCommonObj;
class TCoreContext;
class TEditorIf;

class IPaletteWindow {
public:
  virtual ~IPaletteWindow() = default;
  // Clears the highlighted thumbnail, the chosen file name and the chosen
  // kind name.
  virtual void EraseActive1() = 0;
  virtual void RepaintThumbs() = 0;
  // Shows the thumbnails of the current book's pages under aTitle, page
  // aActive highlighted.
  virtual void SetPageList(const QString &aTitle, int aActive) = 0;
  virtual void SetActivePage(int aPage) = 0;
  virtual void Show() = 0;
  // Whether it shows; its move to the home place the mode window gives
  // (the system state's home rectangle); closing it.
  virtual bool Showing() const { return false; }
  virtual void GoHomePosition() {}
  // Whether it was put at its home and the teacher has not dragged it away
  // since: such a palette follows the author window when that moves.
  virtual bool AtHome() const { return false; }
  virtual void Close() {}
  // The character-entry box for aObj, edited in place through its editor
  // setup aSpec: the palette shows the math font's characters (and, for a
  // label, the fraction entry), which a click puts into the edited text.
  // Hiding it closes the box and brings back the page list when the
  // palette showed a list before.
  virtual void ShowLetterWin(TEditorIf *, TCommonObj *) {}
  virtual void HideLetterWin() {}
  // The group of the list shown ("文字選択" while the box shows).
  virtual QString GetThumGrroup() const { return {}; }
};

// The group of the character-entry box.
inline constexpr const char16_t *kLetterGroup = u"文字選択";

// The title of the palette's list of the book's pages.
inline constexpr const char16_t *kPageListTitle = u"ページ一覧";

// The one palette window of aContext; null while there is none. A palette
// the program makes later (SetPaletteMaker) is made here when it is asked
// for first.
IPaletteWindow *PaletteWindow(const TCoreContext &aContext);
// The palette window when it has been made; never makes it (for what only
// moves, repaints or closes a palette).
IPaletteWindow *PaletteWindowIfMade(const TCoreContext &aContext);
void SetPaletteWindow(TCoreContext &aContext, IPaletteWindow *aWindow);
// What makes the palette window of aContext (and sets it) on the first
// PaletteWindow; empty for none. The program shows its first page
// without waiting for it.
void SetPaletteMaker(TCoreContext &aContext, std::function<void()> aMake);
// The palette lists the current book's pages, page aActive highlighted; a
// palette still to be made lists them when it is made.
void ListPagesInPalette(const TCoreContext &aContext, int aActive);

// Drops the palette's choice: through the palette window when there is
// one, else in the system object itself.
void ErasePaletteChoice(const TCoreContext &aContext);

} // namespace lumora
