#pragma once
// The book model: a book of pages (TMetaBook) whose page 0 is the common
// page "共通頁", shown behind every other page; pages (TMetaPage) with their
// objects in paint order, a link to their common page by id, a page colour,
// a thumbnail and a holder of system objects (TSysObjes: the two page memos
// and the print settings); the re-linking of a book after it was read
// (TOpenBook); the base of the page-zoom objects of the mode books
// (TPageZoom).
//
// The mode books and pages of the author and presentation modes derive from
// these classes; nothing here registers a class.
//
// The current book is a program-wide reference, kept in the program's
// context, that the mode creators set; pages take their size from it, and
// its work page is the making context's root object (CurrentWorkPage).
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/book/LmCompo.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/KindNames.h"

namespace lumora {

class TBitmap;

class TCanvas;
class TCoreContext;
class TMetaBook;
class TMetaPage;
class TPageZoom;
class TSysObjes;

// Objects of a priority below this come to the front while the system
// state's FunctionTopDraw is on.
inline constexpr int kTopDrawPriority = 40;

// The kind names of the objects a page holds for itself.
inline constexpr const char16_t *kCommonPageName = u"共通頁";
inline constexpr const char16_t *kSysHolderKind = kinds::SysHolder.utf16();
inline constexpr const char16_t *kSysTextKind = kinds::SysText.utf16();
inline constexpr const char16_t *kPrintSetKind = kinds::PrintSet.utf16();
inline constexpr const char16_t *kThumbnailKind = kinds::Thumbnail.utf16();

// The current book of aContext (null when none); a book that is freed
// while current is forgotten.
TMetaBook *CurrentBook(const TCoreContext &aContext);
// Sets the current book of aContext and installs CurrentWorkPage as its
// making context's root object.
void SetCurrentBook(TCoreContext &aContext, TMetaBook *aBook);
// The work page of the current book of aContext; null without one.
TCommonObj *CurrentWorkPage(const TCoreContext &aContext);
// The page size of the current book of aContext; 800 x 600 without one.
int32_t CurrentWinWidth(const TCoreContext &aContext);
int32_t CurrentWinHeight(const TCoreContext &aContext);

// The registry of the action blocks of the open book, kept by the block
// programs; the book clears it when it closes and has it re-link itself
// after a book was read.
class IActBlockList {
public:
  virtual ~IActBlockList() = default;
  virtual void Clear() = 0;
  // Links the entries again to the objects named in their Param.Text.
  virtual void UpdateLink() = 0;
};
// The registry aContext's books serve (the start of the context installs
// the block programs' one; not owned); null when none is installed.
IActBlockList *ActBlockList(const TCoreContext &aContext);
void SetActBlockList(TCoreContext &aContext, IActBlockList *aList);

// The current-book slot, a store of the program's context: the current
// book and the action-block registry books serve (neither owned).
struct TCurrentBook {
  TMetaBook *Book = nullptr;
  IActBlockList *ActBlocks = nullptr;
  // The TThumbnailsHeldBack scopes open.
  int ThumbnailsHeldBack = 0;
};

// The panel a page-zoom object fits the page into (a window of the mode
// books).
class IGraphicPanel {
public:
  virtual ~IGraphicPanel() = default;
  virtual TRect ClientRect() const = 0;
  virtual bool Showing() const = 0;
};

// The maker of system objects: does nothing.
class TSysObjMake : public TCustomMaker {
public:
  using TCustomMaker::TCustomMaker;
  void Open() override {}
  void Close() override {}
  QString CreateName(bool aForce) override { return TCustomMaker::CreateName(aForce); }
  TCanvas *Canvas() override { return nullptr; }
  void Invalidate(bool) override {}
  void Paint(TCanvas &) override {}
  void ReMake(const TGrabRect &) override {}
  void SetCenter() override {}
  void Update() override {}
  void UpdateDraw(const TGraphic *) override {}
};

// The maker of the holder: closing it closes the makers of the held
// objects.
class TSysPageMake : public TSysObjMake {
public:
  using TSysObjMake::TSysObjMake;
  void Close() override;
};

// The maker of pages: "頁[" + id + "]" names; open, centre and close do
// nothing.
class TPageMake : public TMakeBmpObj {
public:
  using TMakeBmpObj::TMakeBmpObj;
  QString CreateName(bool aForce) override;
  void Open() override {}
  void SetCenter() override {}
  void Close() override {}
};

// The maker of books; its bitmap is the book's thumbnail picture.
class TBookMake : public TMakeBmpObj {
public:
  using TMakeBmpObj::TMakeBmpObj;
};

// The holder of a page's system objects ("SysObjesホルダ"); it owns them.
class TSysObjes : public TCustomCompo {
  LUMORA_OBJECT(TSysObjes, TCustomCompo)
public:
  LUMORA_OWNS_CHILDREN;
  static TObjInfo GetObjInfo();

  // Removes and frees every held object but the print settings.
  void ClearEditObj();
  // Closes the maker of every held object.
  void HideObj();
  // Every held object with a maker: the maker's SetCenter, then ReMake.
  void ReMake() override;
  // Always raises lumora::Exception "不正削除": system objects are never
  // removed one by one.
  bool RemoveObj(TCommonObj *&aObj) override;
  // The held object aNo; null out of range.
  TCommonObj *Items(int aNo) const;
  // The stored holder's objects replace the held ones.
  void LoadFromStream(TStream &aStream) override;
  // A holder made bare that no stored holder was read into gets the
  // objects it would have been made with (less the memos when
  // ClearEditObj ran in between); nothing for any other holder.
  void CompleteParts();

protected:
  TSysObjes();
  // The composite with the maker TSysPageMake, then two "Sys文字編集"
  // objects and, when aParam.ObjValue is 0, one "印刷設定" object (author
  // class); a kind no class bears is left out. A holder made for a page
  // being read (MakingStored) is left bare: the stored holder replaces
  // those objects, and making them would only use up ids, of which the
  // clock gives 56 a millisecond.
  explicit TSysObjes(const TObjParam &aParam);
  void AfterConstruction() override;
  // A pool that owns the system objects.
  std::unique_ptr<TAbObjectPool> NewPool() const override;

private:
  // The memos (when aMemos) and the print settings of a new holder.
  void AddDefaultParts(bool aMemos);

  TObjParam FMadeFrom;
  bool FPartsPending = false; // made bare; no stored holder read yet
  bool FMemosDropped = false; // ClearEditObj ran while bare
};

// While one exists, a page made (ReMake) leaves its thumbnail to be
// rendered later (ThumbnailOwed): the book's thumbnail walk
// (DrawThumbnailsLater) or the next re-make renders it. Opening a book holds
// them back, so that the first page shows without waiting for its thumbnail.
// Scopes nest, counted in the current-book slot of the program's context
// (without a context, nothing is held back); main thread only.
class TThumbnailsHeldBack {
public:
  // Held back in aContext.
  explicit TThumbnailsHeldBack(const TCoreContext &aContext);
  ~TThumbnailsHeldBack();
  TThumbnailsHeldBack(const TThumbnailsHeldBack &) = delete;
  TThumbnailsHeldBack &operator=(const TThumbnailsHeldBack &) = delete;
  // Whether one holds them back in aContext.
  static bool Active(const TCoreContext &aContext);

private:
  explicit TThumbnailsHeldBack(TCurrentBook *aSlot);

  int *FDepth;
};

class TMetaPage : public TLmPage {
  LUMORA_ABSTRACT_OBJECT(TMetaPage, TLmPage)
public:
  LUMORA_OWNS_CHILDREN;
  // Frees the thumbnail, the maker and the holder, in this order.
  ~TMetaPage() override;

  // ---- Properties ----
  bool PageMove() const { return FPageMove; }
  void SetPageMove(bool aValue) { FPageMove = aValue; }
  // The common page; never the page itself; null for page 0.
  TMetaPage *Page0() const { return F0Page; }
  // Ignored for the page itself and for a page whose own chain of common
  // pages leads back to this one; otherwise the common page, and its id
  // when it is not null.
  void SetPage0(TMetaPage *aValue);
  int64_t Page0Id() const { return F0PageId; }
  long double Zoom() const { return FZoom; }
  // The system state's zoom, the page's and the common page's.
  virtual void SetZoom(long double aZoom);
  // (0, 0, Round(WinWidth x Zoom), Round(WinHeight x Zoom)) of the current
  // book, rounded half to even.
  TRect WinRect() const;
  TRect ShownArea() const override { return WinRect(); }
  // The object at a pool index; null out of range.
  TCommonObj *Items(int aId) const;
  TSysObjes *SysObjs() const { return FSysObjs.get(); }

  // ---- TLmPage ----
  TCommonObj *Thumbnail() override { return FThumbnail.get(); }
  // Fills WinRect with Param.FaceColor unless it is clNone.
  virtual void PaintBackground(TCanvas &aCanvas);

  // ---- TCommonObj ----
  void Open(int aPNo) override;
  // The system state's ClosePage, the holder's HideObj, the composite's
  // close, then CloseMakers.
  void Close() override;
  // Grabs := 0, the composite's re-make, the holder's and the thumbnail's.
  // The page is made from then on.
  void ReMake() override;
  // A page read from a stream is made when it is first shown, not when it
  // is read: until then its objects' makers have neither set their centres
  // and bounds nor made their drawings, and its thumbnail is not rendered.
  bool Unmade() const { return FUnmade; }
  // Makes the page when it is unmade (ReMake), its common pages first;
  // true when this page was made here. Whatever shows, prints or renders a
  // page read from a stream calls this first (the book's SetPage does).
  bool MakeIfUnmade();
  // The picture the page's thumbnail shows; null when it has none.
  const TBitmap *ThumbnailPicture() const;
  // An unmade page shows aPicture as its thumbnail, one rendered from the
  // same page before: the book's thumbnail walk then leaves the page
  // unmade, and making it renders the thumbnail again.
  void KeepThumbnailPicture(const TBitmap &aPicture);
  bool ThumbnailKept() const { return FThumbnailKept; }
  // Whether the page was made while thumbnails were held back
  // (TThumbnailsHeldBack) and its thumbnail is still to be rendered.
  bool ThumbnailOwed() const { return FThumbnailOwed; }
  // Renders the thumbnail now; nothing without one.
  void DrawThumbnail();
  // The composite's; then the common page's id := aId when positive, else
  // the common page's id when there is one, else 0.
  void SetLinkedId(int64_t aId) override;
  // Common page (or the own colour when the page hides it), then the
  // objects back to front, each followed by the active object when it is
  // linked to it; without a common page the own colour and the objects.
  void Paint(TCanvas &aCanvas) override;
  // The two halves of Paint, for the page cache: what lies under the
  // objects, and the visible objects from the aFrom-th up to (not
  // including) the aTo-th (all from aFrom when aTo is negative) whose
  // painted area meets aArea (every one when aArea is empty).
  void PaintBack(TCanvas &aCanvas);
  void PaintObjects(TCanvas &aCanvas, const TRect &aArea, int aFrom, int aTo);
  // What a page shows on an object of its own right after PaintObjects
  // painted it: nothing here.
  virtual void PaintObjectMark(TCanvas &, TCommonObj &) {}
  void PrintObj(TCanvas &aCanvas, double aZoom, int ax, int ay) override;
  void ZoomDraw(TCanvas &pCanvas, double pZoom, int px, int py) override;
  virtual void ZoomPrint(TCanvas &pCanvas, double pZoom, int px, int py);
  bool TakeBackImage(TPoint aPoint, TCanvas &aCanvas, TCommonObj *aObj, double aZoom) override;
  // False for an empty page. An own object has every link to it removed
  // and is freed (aObj := null, true); otherwise the child compounds are
  // asked in turn.
  bool RemoveObj(TCommonObj *&aObj) override;
  // The composite's copy with this page's common page, its links resolved
  // in the copy, new names and the link ids refreshed.
  std::unique_ptr<TCommonObj> CopySelf(int64_t aId) override;
  // The record and the objects; the holder's objects when bytes remain;
  // then the common page's id from Param.Text and PageMove from
  // Param.LineColor. The page is unmade afterwards.
  void LoadFromStream(TStream &aStream) override;
  // Param.Text := the common page's id in decimal (empty without one);
  // Param.LineColor := 0 for PageMove, else clNone; the record and the
  // objects, then the holder.
  void SaveToStream(TStream &aStream) override;
  // A page record has no payload.
  void ReadPayload(TMetaStream &) override {}
  void WritePayload(TMetaStream &) override {}

protected:
  TMetaPage();
  explicit TMetaPage(const TObjParam &aParam);
  // The page's companions (after the composite's): bounds from the current
  // book, the holder, the maker TPageMake, the thumbnail "サムネール" linked
  // to the page (when that class is registered), no page move. A page made
  // for a stored record leaves its holder bare and unnamed until it is read
  // (LoadFromStream completes it when the stream holds no holder).
  void AfterConstruction() override;
  void CreateMode(TSysMode aMode) override;
  // A pool that owns the page's objects.
  std::unique_ptr<TAbObjectPool> NewPool() const override;
  // The objects read are placed when the page is made (ReMake).
  bool PlaceChildrenOnRead() const override { return false; }

  bool FPageMove = false;
  bool FUnmade = false;
  bool FThumbnailKept = false;
  bool FThumbnailOwed = false;
  std::unique_ptr<TCommonObj> FThumbnail;
  TMetaPage *F0Page = nullptr;
  int64_t F0PageId = 0;
  std::unique_ptr<TSysObjes> FSysObjs;
  long double FZoom = 1.0L;

private:
  // After a read: a holder the page made bare gets what a new page's
  // holder has that the stream did not give, its objects and its name.
  void CompleteHolder();

  // The holder was made unnamed: the page was made for a stored record.
  bool FHolderUnread = false;

  friend class TMetaBook;
  friend class TOpenBook;
};

class TMetaBook : public TLmBook {
  LUMORA_ABSTRACT_OBJECT(TMetaBook, TLmBook)
public:
  LUMORA_OWNS_CHILDREN;
  // Forgets the current-book reference when it names this book.
  ~TMetaBook() override;
  // The book file; the pages' links and uses of the stores are stored as
  // each page is written (StoreLinkIds).
  void SaveToBookStream(TStream &aStream, const QString &aOption) override;

  // Makes the pages read but not made yet, which renders their thumbnails:
  // after kThumbnailDelayMs, one page each time the event loop comes round;
  // ThumbnailsDrawn when the last is done. A book opened shows its first
  // page without waiting for all the others. Pages still in the file that
  // wait for the first paint (FinishPagesAfterPaint) are waited for.
  // In authoring, a page made here that does not show (the work page shows,
  // and page 0 and every other common page show behind pages) lets go of
  // its objects' drawings once its thumbnail is drawn (CloseMakers), as a
  // page turned away from does: opening it draws them again, and its
  // thumbnail is drawn from the objects themselves. A book of many pages so
  // holds the drawings of the pages shown, not of every page.
  void DrawThumbnailsLater();
  // Whether pages are still waiting for DrawThumbnailsLater.
  bool DrawingThumbnails() const;
  // With pages still in the file (SetReadFirstPagesOnly), reads them in
  // the event loop's round after aPainted's first paint, so that the first
  // page shows without waiting for them; or at once when the teacher acts
  // first (a key, a button, the wheel, a touch, a pen, a drop, a close).
  // Nothing when no pages wait. aFirst, when given, runs just before they
  // are read so.
  void FinishPagesAfterPaint(QObject *aPainted, std::function<void()> aFirst = nullptr);
  // How long DrawThumbnailsLater lets the window show before the first page.
  static constexpr int kThumbnailDelayMs = 100;

  // Fired after every successful page change.
  std::function<void(TMetaBook *aSender)> OnPage;
  // Fired, once, when the pages read after the first ones (FinishPages)
  // are in and linked: whatever shows the page count or the page list is
  // to be brought up to date. Cleared before it is called.
  std::function<void(TMetaBook *aSender)> OnPagesRead;
  // The page-zoom object of the book (made by the mode books).
  std::unique_ptr<TPageZoom> FPageZoom;
  // The page shown or edited; null when none.
  TMetaPage *WorkPage = nullptr;
  int PrintPerPage = 1;
  // Filled from the description when reading; the loaders set DocName to
  // the file name. They hide the container's fields of the same names.
  QString CreaterName;
  QString DocName;
  // The folder of the book file (set by the loaders).
  QString FilePath;

  // ---- Properties ----
  // The work page's pool index; -1 without a work page.
  int Page() const;
  // "" without a work page, "共通頁" on page 0, else "n/count-1".
  QString StrPage() const;
  // The page at pool index aId; null out of range.
  TMetaPage *Pages(int aId) const;

  // ---- Virtual operations ----
  virtual void SetGraphicPanel(IGraphicPanel *aPanel);
  // Reads the pages still in the file first when aValue is not among
  // those read. Ignored out of 0 .. count-1. Closes a work page of another
  // number, makes page aValue the work page, opens it, makes it when it is
  // unmade and fires OnPage.
  virtual void SetPage(int aValue);
  // The same as SetPage.
  virtual void SetPrintPage(int aValue);
  // Puts aPage (handed to the book) at the index of its page
  // number Param.ObjValue, freeing the page it replaces (or adds it when
  // the number is not below the count), then SetPage to that number. The
  // work page is closed before it is replaced, and pages whose common page
  // was replaced take aPage as their common page.
  // Answers the page.
  virtual TMetaPage *ExchangePage(std::unique_ptr<TMetaPage> aPage);
  virtual void Resize(IGraphicPanel *aPanel);
  // Closes the work page, frees the pages (and forgets those still in the
  // file), clears Param.Text, Param.Value2 := -1, and clears the
  // action-block registry. The thumbnail walk, the reading after the first
  // paint and OnPagesRead stop with the pages.
  virtual void CloseBook();
  // CloseBook, except that the pages, out of the book at once all the same,
  // are freed later: in the event loop's round after aPainted's next paint,
  // or at once when the teacher acts first (a key, a button, the wheel, a
  // touch, a pen, a drop, a close), or when the book is closed, read,
  // cleared or freed. A mode switch leaving thousands of objects behind
  // shows the next window's page without waiting for them to be freed.
  void CloseBookFreeingAfterPaint(QObject *aPainted);
  // Frees now the pages CloseBookFreeingAfterPaint left; whether there were
  // any.
  bool FreeLeftPages();
  // Whether pages CloseBookFreeingAfterPaint left wait to be freed.
  bool LeftPagesPending() const { return !FLeftPages.empty(); }
  // Runs once just before the pages CloseBookFreeingAfterPaint left are
  // freed, whenever that comes: the last moment anything may read them.
  // Cleared before it runs.
  std::function<void()> BeforeLeftPagesFreed;
  // Clears the stamp store and the still-picture store.
  virtual void Clear();
  // The container's description read, then ParseDescription.
  void ReadDescription(TStream &aStream) override;
  // Only with more than 5 lines: DocName, CreaterName, WinWidth (800 when
  // not a number or not positive), WinHeight (600 likewise).
  void ParseDescription(const QString &aText);
  // The opener's linking of one page: its common page by id (page 0 when
  // the id names no page), then its links by id. Leaves aPage the work
  // page.
  void LinkPage(TMetaPage &aPage);

  // ---- Pages and system objects ----
  // The Name of page aId; empty out of range.
  QString GetPageName(int aId) const;
  // System object aNo of the work page / of its common page; null when
  // missing or out of range.
  TCommonObj *GetSysObj(int aNo) const;
  TCommonObj *GetSysObj0(int aNo) const;
  // The work page's memo aNo paints when it holds text (or on page 0);
  // else the common page's memo aNo.
  void MemoPaint(int aNo, TCanvas &aCanvas);
  // For every page whose holder has more than aId objects: object aId gets
  // the bounds and is re-made.
  void SetSysObjRect(int aId, const TRect &aRect);
  // A new "印刷設定" object, added to the common page's holder of the work
  // page when there is one (the book then owns it). Null when no class
  // bears the kind.
  TCommonObj *AddPrintObj();

  // ---- TCommonObj and the container ----
  // Paints the work page.
  void Paint(TCanvas &aCanvas) override;
  // Drops every link to aObj from the objects of the work page, then the
  // work page's RemoveObj.
  bool RemoveObj(TCommonObj *&aObj) override;
  // A thumbnail object of the work page drawn into the book's picture.
  void MakeThumbnail() override;
  // The container's read; then page 0 is the work page (not opened), with
  // Param.Layer 0.
  void LoadFromStream(TStream &aStream) override;

  // Book walks (TBookIterator) over every page.
  std::unique_ptr<TLmIterator> CreateIterator(const QString &aObj);
  std::unique_ptr<TLmIterator> CreateIterator(TObjType aType, const QString &aObj) override;
  std::unique_ptr<TLmIterator> CreateIterator(TActKind aAct) override;
  std::unique_ptr<TLmIterator> CreateIterator(TObjType aType, const QString &aObj,
                                              TStream *aStream) override;

protected:
  // Clears the uses of both stores; each page's links (UpdateLinkId) and
  // its uses of the stores (CountPictureUses) are then done just before the
  // page is written, while its objects are in the cache, rather than in a
  // walk of the whole book of its own.
  bool StoreLinkIds() override;
  void PageToBeSaved(TCommonObj &aPage) override;

  TMetaBook();
  explicit TMetaBook(const TObjParam &aParam);
  // The context the book was made in while it stands, else null: a book
  // may outlive its context (a test resets it).
  TCoreContext *StandingContext() const { return FMadeIn.Get(); }
  // The book's companions: the maker TBookMake.
  void AfterConstruction() override;
  void CreateMode(TSysMode aMode) override;
  // A pool that owns the pages.
  std::unique_ptr<TAbObjectPool> NewPool() const override;
  // After DrawThumbnailsLater has made the last page waiting; nothing here.
  virtual void ThumbnailsDrawn() {}
  // The pages read after the first ones are linked as the opener links a
  // book (LinkPage, the action-block registry); then OnPagesRead.
  void PendingPagesRead(int aFirst) override;
  // Without a work page while they are read, as when a book is read whole:
  // what objects find of their owner while they are made is the same.
  void ReadPendingPages(TPendingPages &aPending) override;
  // A new page of the kind the entry names, else of the pages read (the
  // mode's page kind without any), holding the placeholder as a note near
  // its top-left corner.
  std::unique_ptr<TCommonObj> StandInPage(std::unique_ptr<TCommonObj> aUnread) override;
  // The page's objects and those of its holder.
  void CountUnreadObjects(TCommonObj &aPage) override;

private:
  // Whether aPage keeps its drawings after the walk: page 0, the work page
  // and its common pages, a page that is another's common page, and every
  // page in presentation.
  bool KeepsDrawings(const TMetaPage &aPage) const;
  // Makes the next page waiting; stops when none is left.
  void DrawNextThumbnail();

  // Set while a save writes the pages: each page stores its links then.
  bool FStoringPageLinks = false;
  std::unique_ptr<QTimer> FThumbnailTimer;
  std::unique_ptr<QObject> FPagesWatch; // FinishPagesAfterPaint's
  // CloseBookFreeingAfterPaint's: the widget whose paint the close waits
  // for (set only while it closes), the pages left and their watch.
  QObject *FFreeAfterPaint = nullptr;
  std::vector<std::unique_ptr<TCommonObj>> FLeftPages;
  std::unique_ptr<QObject> FLeftPagesWatch;
  int FNextThumbnail = 1; // the page DrawNextThumbnail looks at first
};

// Re-links a book after it was read.
class TOpenBook {
public:
  // A non-empty file name goes into the book's Param.Text; Param.Value2
  // := -1.
  TOpenBook(TMetaBook *aBook, const QString &aFileName);
  virtual ~TOpenBook() = default;

  // Common pages by id (page 0 when the id names no page), links by id on
  // every page, the action-block registry; then page 0 is opened and
  // re-made. aClearBook is for the presentation opener.
  virtual void Open(TMetaBook *aClearBook);
  // The book's SetPage, then Param.Value2 := aPage.
  virtual void SetPage(int aPage);
  // Re-makes the thumbnail of one page; an unmade page is made (which
  // renders its thumbnail).
  void DrawThumbnail(int aPage);
  // The shown page's thumbnail now; the other pages are made, and their
  // thumbnails drawn, once the window shows (DrawThumbnailsLater), rather
  // than every page of the book before the first is painted.
  void DrawThumbnailsShownFirst(int aShown);

  TMetaBook *Book() const { return FBook; }

protected:
  TMetaBook *FBook;
  TRect FOriginRect;
};

// The base of the page-zoom objects of the mode books.
class TPageZoom {
public:
  TPageZoom(IGraphicPanel *aPanel, TMetaBook *aParent);
  virtual ~TPageZoom() = default;

  virtual void OpenPage(TMetaPage *aPage, int aNo) = 0;
  virtual void ResizePage() = 0;
  virtual void ZoomPage() = 0;
  // Whether the panel shows.
  bool Showing() const { return FGraphicPanel && FGraphicPanel->Showing(); }

protected:
  TMetaBook *FBook;
  TRect FOriginRect;
  IGraphicPanel *FGraphicPanel;
};

} // namespace lumora
