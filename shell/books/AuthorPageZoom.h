#pragma once
// The zoom of the author page: while a page is open at a zoom other than 1,
// its objects' geometry is scaled in place, so that drawing, hit tests and
// grips all work in screen pixels; closing the page puts the geometry back.
// A point the teacher moved while zoomed keeps the move; an untouched point
// returns exactly, without drift.
#include <cstdint>
#include <vector>

#include "core/book/MetaBook.h"
#include "core/geometry/Geometry.h"

namespace lumora {

class TCommonObj;
class TCoreContext;
class TMetaPage;

// An object that follows the author page's zoom by a rule of its own
// instead of point by point: it is zoomed by aZoom when the page opens and
// by 1 / aZoom when it closes.
class IPageZoom {
public:
  virtual void ZoomOnPage(long double aZoom) = 0;

protected:
  ~IPageZoom() = default;
};

// One zoomed object and its polygon as it was when the page opened.
class TOrgObj {
public:
  explicit TOrgObj(TCommonObj *aObj);
  // Every point times aZoom; nothing within 0.0005 of 1. An object with
  // its own rule (IPageZoom) follows that instead.
  void Zoom(long double aZoom);
  // Every point divided by aZoom; a point that then lies within 0.0005 of
  // its recorded place takes that place exactly. An object with its own
  // rule is zoomed by 1 / aZoom.
  void UnZoom(long double aZoom);
  TCommonObj *Obj() const { return fObj; }
  // The object's id when it was recorded.
  int64_t Id() const { return fId; }

private:
  // Makes the object again from its new points.
  static void UpDate(TCommonObj *aObj);

  TCommonObj *fObj;
  int64_t fId;
  std::vector<TRealPoint> fPolygon;
};

// Opens and closes the author pages at the system zoom.
class TOpenAuthorPage {
public:
  // Opens the pages shown in aContext, at its zoom.
  explicit TOpenAuthorPage(TCoreContext &aContext) : FContext(aContext) {}
  // Records every object of aPage (and of the compounds in it, but not
  // animated ones) and zooms them by the system zoom.
  void Open(TMetaPage *aPage);
  // Puts every recorded object back and forgets them.
  void Close();
  int Count() const { return int(FOrgObjes.size()); }
  // The page open, and whether its objects are scaled.
  TMetaPage *Page() const { return FPage; }
  bool Zoomed() const;

private:
  TCoreContext &FContext;
  TMetaPage *FPage = nullptr;
  std::vector<TOrgObj> FOrgObjes;
  long double FOpenZoom = 1.0L;
};

// Fits the author page to the panel that shows it: the page's longer side
// fills the panel.
class TAuthPageZoomEx : public TPageZoom {
public:
  // Remembers the book's current page.
  TAuthPageZoomEx(IGraphicPanel *aPanel, TMetaBook *aParent);
  // Opens page aNo and zooms it for the panel.
  void OpenPage(TMetaPage *aPage, int aNo) override;
  // After the panel changed its size: the common and the work page shown
  // at the zoom the panel now asks for.
  void ResizePage() override;
  // The work page at the zoom of the panel, or made again at its own.
  void ZoomPage() override;
  void SetPanel(IGraphicPanel *aPanel) { FGraphicPanel = aPanel; }
  // The zoom the panel asks for: false when neither the work page's nor
  // the system zoom changes; aDelta the factor from the page's zoom.
  bool ComputeZoom(long double &aDelta);
  int Page() const { return FPage; }

private:
  int FPage = 0;
};

// The page opener of aContext, made with its first author book; null
// while there is none.
TOpenAuthorPage *AuthorPageOpener(const TCoreContext &aContext);
void SetAuthorPageOpener(TCoreContext &aContext, TOpenAuthorPage *aOpener);

} // namespace lumora
