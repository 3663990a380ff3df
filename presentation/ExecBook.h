#pragma once
// The presentation-mode book "ルモラブック" and page "ルモラ頁": the copy of
// the author book that presentation shows, one page at a time, fitted to the
// presentation window's drawing panel; page reset from the snapshot stream
// of the author book; the hit test of presentation input. Beside it the
// saved-pages book "保存ブック", which keeps copies of pages the teacher
// saved (at most 30 and the common page) and writes them as a book file of
// their own. The openers finish loading both books; TPageZoomEx fits pages.
#include <QString>
#include <memory>
#include <vector>

#include "core/book/MetaBook.h"
#include "core/model/KindNames.h"

namespace lumora {

class TObjClassList;
class TStream;

class TExecBook : public TMetaBook {
  LUMORA_OBJECT(TExecBook, TMetaBook)
public:
  static constexpr const char16_t *kKindName = kinds::Book.utf16();
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();
  // Forgets the program-wide reference when it names this book.
  ~TExecBook() override;

  // Frees the page fitter, then the base close.
  void CloseBook() override;
  // The work page, unless the mouse handler is moving a grab.
  void Paint(TCanvas &aCanvas) override;
  // Out of range ignored. Leaving another page records the page change on
  // the presentation undo and closes the old page; the page is opened
  // (and fitted with a fitter) even when it is the shown one; OnPage.
  void SetPage(int aValue) override;
  // The base setter, then a new fitter for the panel.
  void SetGraphicPanel(IGraphicPanel *aPanel) override;
  // Page aValue becomes the work page and is brought back to zoom 1.
  void SetPrintPage(int aValue) override;
  // With a panel: the fitter is pointed at it (made when missing); then
  // the page is refitted. Null refits on the current panel.
  void Resize(IGraphicPanel *aPanel) override;
  // Puts the work page back to its state in aStream (the book as written
  // by SaveToStream when presentation began); a page the stream does not
  // hold is only reopened. The old state is pushed on the undo first.
  void ResetPage(TStream &aStream);

protected:
  TExecBook();
  explicit TExecBook(const TObjParam &aParam);
  void AfterConstruction() override;
};

class TExecPage : public TMetaPage {
  LUMORA_OBJECT(TExecPage, TMetaPage)
public:
  static constexpr const char16_t *kKindName = kinds::Page.utf16();
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // Takes aPNo as its number and (re)opens its objects at rate 1; the
  // first time after loading or closing also opens the page, makes its
  // system objects and enters the snapping map.
  void Open(int aPNo) override;
  // The common page is never closed; another page closes and is loaded
  // again.
  void Close() override;
  // Drops the print settings from the holder, reads the page, closes the
  // holder's maker; the page is not opened afterwards.
  void LoadFromStream(TStream &aStream) override;
  // Every object rescaled by aRate (when not 1), its maker opened and
  // refreshed, and its visibility set; then the memo panels repaint.
  void OpenObjects(long double aRate);
  // Closes every object's maker.
  void CloseObjects();
  void ZoomShow(long double aDelta) { OpenObjects(aDelta); }
  // The visible, showable objects but the page itself.
  void DrawObj(TCanvas &aCanvas) override;
  using TMetaPage::DrawObj;
  // Page colour or common page, the objects back to front (trays left
  // out), and an orange dot on every object held in a tray.
  void Paint(TCanvas &aCanvas) override;
  // The same dot where the screen paints the page (through its cache):
  // on an object held in a tray, on a page that has a common page.
  void PaintObjectMark(TCanvas &aCanvas, TCommonObj &aObj) override;
  // The object presentation input may act on at aPos; on the common page
  // only actions and objects that start something on a click.
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  // Opened since it was last loaded or closed.
  bool Opened() const { return FOpened; }
  void SetOpened(bool aValue) { FOpened = aValue; }
  // The page's own zoom alone (not the common page's, not the global one).
  void SetOwnZoom(long double aZoom) { FZoom = aZoom; }

protected:
  TExecPage();
  explicit TExecPage(const TObjParam &aParam);

private:
  // Whether o, found at aPos on aPage, may be acted on (aKind's test).
  static bool Accept(TMetaPage *aPage, TCommonObj *o, TRealPoint aPos, TSearch aKind);
  bool FOpened = false;
};

class TSaveBook : public TMetaBook {
  LUMORA_OBJECT(TSaveBook, TMetaBook)
public:
  static constexpr bool kNotPagedThrough = true;
  static constexpr const char16_t *kKindName = kinds::SaveBook.utf16();
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();
  // Forgets the program-wide reference when it names this book.
  ~TSaveBook() override;

  // Set when a new book is started: the next presentation start empties
  // the saved pages.
  bool ClearFlag = false;

  // Frees the pages and lowers ClearFlag.
  void Clear() override;
  // No work page, every entry closed, no remembered page.
  void CloseBook() override;
  // Refits the shown page (the panel argument is not used).
  void Resize(IGraphicPanel *aPanel) override;
  // Shows saved page aValue on the presentation window's panel (nothing
  // without a window).
  void SetPage(int aValue) override;
  // Adds a copy of the presentation book's work page (with its own copy
  // of the common page), at zoom 1; the first also makes entry 0. Nothing
  // when the book already holds Param.ObjValue entries.
  void SavePage();
  // Writes the book beside the document as "<name>[保存<id>]<ext>" with
  // the save option "頁保存"; answers the file name, "" when it failed.
  QString SaveToFile();
  using TMetaBook::SaveToFile;

protected:
  TSaveBook();
  explicit TSaveBook(const TObjParam &aParam);
  void AfterConstruction() override;

private:
  // aPage and its common page back to zoom 1 (aZoom 0: the page's own).
  void UnzoomPage(TExecPage *aPage, long double aZoom);
  // Entry 0 becomes aCommon (a kept copy); the replaced entry is kept.
  void ShowCommonCopy(TMetaPage *aCommon);
  // The common-page copies of the saved pages that are not entry 0 (and
  // entries 0 replaced), kept until the book is emptied, since saved pages
  // show them.
  std::vector<std::unique_ptr<TCommonObj>> FKept;
};

// Finishes loading the presentation book: the base re-linking, then the
// saved-pages book (emptied when aClearBook is given) and the undo.
class TOpenExecBook : public TOpenBook {
public:
  using TOpenBook::TOpenBook;
  // Re-applies the window's minimum size.
  ~TOpenExecBook() override;
  void Open(TMetaBook *aClearBook) override;
};

// Finishes loading the saved-pages book.
class TOpenSaveBook : public TOpenBook {
public:
  // The name is kept but not written into the book; no remembered page.
  TOpenSaveBook(TMetaBook *aBook, const QString &aFileName);
  // Closes and empties a book that has entries.
  void Clear();
  // Every entry re-linked and brought to the global zoom; entry 0 opened.
  void Open(TMetaBook *aClearBook) override;

private:
  QString FFileName;
};

// Fits presentation pages to a panel: the book's longer side fills it.
class TPageZoomEx : public TPageZoom {
public:
  // Remembers the book's current page.
  TPageZoomEx(IGraphicPanel *aPanel, TMetaBook *aParent);
  void SetPanel(IGraphicPanel *aPanel) { FGraphicPanel = aPanel; }
  // Opens page aNo, then fits it.
  void OpenPage(TMetaPage *aPage, int aNo) override;
  // After the panel changed: both pages rescaled.
  void ResizePage() override;
  // The work page fitted, or its objects reopened at rate 1.
  void ZoomPage() override;
  // The factor from the page's (or the global) zoom to the panel's; false
  // when neither changes.
  bool CalcRate(long double &aRate);
  int Page() const { return FPage; }

private:
  int FPage = 0;
};

// The objects of aObj's pool other than aObj itself, in pool order (a
// copy, so that the pool may change meanwhile).
TObjList PoolOf(const TCommonObj *aObj);

// The books of aContext (null when none); the presentation creator makes
// and frees them.
TExecBook *ExecBook(const TCoreContext &aContext);
void SetExecBook(TCoreContext &aContext, TExecBook *aBook);
void SetSaveBook(TCoreContext &aContext, TSaveBook *aBook);

// Registers the presentation book, then the page.
void RegisterExecBookClasses(TObjClassList &aList);

} // namespace lumora
