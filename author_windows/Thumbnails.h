#pragma once
// Thumbnail lists: a composite page object keeping an ordered list of
// thumbnails, painted in a grid by a drawing table of its own (a widget),
// with one active (highlighted) entry.
//
//   TSmallThumbs  small thumbnails of the palette window (stamps, object
//                 classes, media files, user parts), on a TSlideTable
//   TPageThumbs   the thumbnails of the pages of a book (they belong to the
//                 pages; the list only lists them), on a TPageTable
//   TBookshelf    big thumbnails of the book files of a folder, on a
//                 TBookTable
//
// The list owns its table; the table is a child widget of the window that
// made the list and is freed with the list (or with that window, whichever
// goes first).
#include <QPointer>
#include <QString>
#include <QStringList>

#include "author_windows/ThumbTables.h"
#include "core/book/ThumbnailObj.h"
#include "core/model/CustomCompo.h"

class QScrollBar;
class QStatusBar;
class QWidget;

namespace lumora {

class TLmCompo;
class TMetaBook;
class TMetaStream;
class TPicture;
class TStream;
class TStampCatalogue;

class TThumbnails : public TCustomCompo, public IThumbnailWatch {
  LUMORA_ABSTRACT_OBJECT(TThumbnails, TCustomCompo)
public:
  static constexpr const char16_t *kListKind = u"サムネールリスト";

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();
  ~TThumbnails() override;

  // A new entry made from aPicture with aList = file, caption, hint, kind
  // name, and the default width aSize; null when none was made.
  virtual TThumbnail *AddThumb(TPicture *aPicture, const QStringList &aList, int aSize) = 0;
  // Connects the scroll bar and the status bar (either may be null).
  virtual void Construct(QScrollBar *aScroller, QStatusBar *aHint, TMetaBook *aPages) = 0;

  // Empties the list (entries it owns are freed) and forgets the active
  // entry.
  void Clear();
  TThumbnail *Items(int aIndex) const;
  int IndexOfThumb(const TCommonObj *aObj) const;

  // aPosition: the 1-based index of the first visible entry; aActive: a
  // 0-based index, negative for the current one. False when the index is
  // outside the list or not on the visible page.
  bool ChangeActive(int aPosition, int aPageSize, int aActive);
  void DrawActiv(int pEOID);
  void EraseActive(bool aReDraw);
  // The table's page of entries aFrom .. aTo (1-based, inclusive).
  void PaintThumbPage(int aFrom, int aTo);
  TDrawTable *SlideTable() const { return FDrawTable; }

  // ---- The active entry ----
  int ActivId() const { return FActivId; }
  int ActivPos() const { return FActivPos; }
  TThumbnail *ActivThumb() const { return FActivThumb; }
  // Empty when no entry is active.
  QString FileName() const;
  QString Hint() const;
  // Read only while an entry is active.
  QString ObjName() const;
  QString Caption() const;
  int Size() const;

  // ---- The table ----
  int Cols() const;
  int ThumbsAtPage() const;
  void SetWidth(int aWidth);
  void SetHeight(int aHeight);

  // The group under which the palette window shows the list.
  QString ThumGrroup;
  // The picture size the table lays out for.
  int ThumbnailWidth = 41;
  int ThumbnailHeight = 41;

  // ---- TCommonObj ----
  // Every entry is re-made.
  void ReMake() override;
  bool ICan(TActKind aTask) override { return aTask == atShow; }
  // Entries are never removed one by one: raises "サムネール 不正削除".
  bool RemoveObj(TCommonObj *&aObj) override;
  using TCustomCompo::Move;
  void Move(TRealPoint) override {}
  void Move(TRealPoint, TShiftState) override {}
  void Move(TRealPoint, TObjList *, bool) override {}
  void ReadPayload(TMetaStream &) override {}
  void WritePayload(TMetaStream &) override {}

  // An entry the list shows but does not own is being freed (its page has
  // gone): it leaves the list, and the active entry and the table's entries
  // under the mouse are forgotten.
  void ThumbnailFreed(TThumbnail *aThumb) override;

private:
  // The entries it shows stop telling it when they are freed.
  void UnwatchEntries();

protected:
  explicit TThumbnails(const TObjParam &aParam);
  void AfterConstruction() override;
  // Takes the table (made by the list class) as its own.
  void SetTable(TDrawTable *aTable);

  int FActivId = -1;
  int FActivPos = -1;
  TThumbnail *FActivThumb = nullptr;
  QPointer<TDrawTable> FDrawTable;
};

class TSmallThumbs : public TThumbnails {
  LUMORA_OBJECT(TSmallThumbs, TThumbnails)
public:
  // A new TSmallThumb registered with the picture and added.
  TThumbnail *AddThumb(TPicture *aPicture, const QStringList &aList, int aSize) override;
  void Construct(QScrollBar *aScroller, QStatusBar *aHint, TMetaBook *aPages) override;

  // The stamp cache aFName (a path) in the order of the catalogue's
  // current walk; entries whose stamp picture is gone are left out.
  void LoadFromFile(const QString &aFName, TStampCatalogue &aList);
  // The same from a stream holding a whole stamp cache.
  void LoadStampCache(TStream &aFile, TStampCatalogue &aList);
  // The object classes of aList (the palette's object list) in its walk,
  // each with its icon (LoadObjectIcon); stamps, SVG pictures and classes
  // outside the palette (palette number 0 or below) are left out.
  void LoadThumbFromResource(TCoreContext &aContext, TStampCatalogue &aList);
  // The recent stamps of the registry.
  void LoadFromRegistry();

protected:
  explicit TSmallThumbs(QWidget *aParent = nullptr);
};

class TPageThumbs : public TThumbnails {
  LUMORA_OBJECT(TPageThumbs, TThumbnails)
public:
  // Not used: a page list lists the pages' own thumbnails.
  TThumbnail *AddThumb(TPicture *, const QStringList &, int) override { return nullptr; }
  // Lists a page's thumbnail; its caption becomes its index in the list.
  TCommonObj *AddPageThumb(TCommonObj *aThumb);
  void Construct(QScrollBar *aScroller, QStatusBar *aHint, TMetaBook *aPages) override;
  // Lists the thumbnail of every page of the book, in order.
  void Fill();
  // Moves page aCurPage to aNewPage in the book and lists the pages again;
  // -1 (nothing moved) when they are equal or either is the common page 0
  // or outside the book. Answers aNewPage.
  int MovePage(int aCurPage, int aNewPage);
  // Re-makes the active entry and paints it on the table.
  void Update();
  TMetaBook *Pages() const { return FPages; }
  QWidget *Parent() const { return FParent; }

protected:
  explicit TPageThumbs(QWidget *aParent = nullptr);
  TMetaBook *FPages = nullptr;
  QWidget *FParent = nullptr;
};

class TBookshelf : public TThumbnails {
  LUMORA_OBJECT(TBookshelf, TThumbnails)
public:
  // A new TBigThumb registered with the picture, file and caption.
  TThumbnail *AddThumb(TPicture *aPicture, const QStringList &aList, int aSize) override;
  void Construct(QScrollBar *aScroller, QStatusBar *aHint, TMetaBook *aPages) override;
  // "登録" with a TMetaStream * holding a tagged picture in place of the
  // picture (then default width, file, caption, hint, kind name) adds a
  // big thumbnail of that picture; other commands go to the composite.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // Appends the books of aHolder with the extensions aExt (sorted when
  // aSort) by their stored thumbnails; a file that is not a book of the
  // program, or does not read, is skipped silently. aBook reads the files.
  void CreateThumb(TLmCompo &aBook, const QString &aHolder, const QStringList &aExt, bool aSort);

protected:
  explicit TBookshelf(QWidget *aParent = nullptr);
};

// The maker of a list: its canvas and painting are the table's.
class TMakeThumList : public TCustomMaker {
public:
  explicit TMakeThumList(TThumbnails *aSelf) : TCustomMaker(aSelf) {}
  void Open() override {}
  void Close() override {}
  TCanvas *Canvas() override;
  void Paint(TCanvas &aCanvas) override;
  void SetCenter() override {}
  void Update() override {}
  void UpdateDraw(const TGraphic *) override {}
};

} // namespace lumora
