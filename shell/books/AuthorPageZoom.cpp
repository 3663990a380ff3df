#include "shell/books/AuthorPageZoom.h"

#include <algorithm>
#include <cmath>

#include "core/book/LmCompo.h"
#include "core/book/MetaBook.h"
#include "core/model/CommonObj.h"
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "core/model/ObjPool.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "shell/controls/ShellContext.h"
#include "shell/input/MouseHandler.h"
#include "shell/input/PageSurface.h"

namespace lumora {

namespace {

constexpr long double kNoZoom = 0.0005L;

bool NearOne(long double aZoom) {
  return std::fabs(aZoom - 1.0L) <= kNoZoom;
}

// The objects of aCompo and of the book-file compounds in it; animated
// objects keep their own geometry.
void Collect(TCommonObj *aCompo, std::vector<TOrgObj> &aList) {
  if (!aCompo || !aCompo->Pool()) return;
  for (TCommonObj *obj : *aCompo->Pool()) {
    if (!obj || obj == aCompo) continue;
    // An animation zooms itself and its key objects (IPageZoom).
    if (!obj->Param.ActType.Contains(awAnimate) || dynamic_cast<IPageZoom *>(obj))
      aList.emplace_back(obj);
    if (dynamic_cast<TLmCompo *>(obj)) Collect(obj, aList);
  }
}

// Objects that zoom themselves draw from other objects too (an animation
// its path from its target): they are made again once every object stands
// at the new zoom.
void RemakeSelfZooming(std::vector<TOrgObj> &aList) {
  for (TOrgObj &obj : aList)
    if (dynamic_cast<IPageZoom *>(obj.Obj())) obj.Obj()->ReMake();
}

} // namespace

TOpenAuthorPage *AuthorPageOpener(const TCoreContext &aContext) {
  const TShellContext *shell = ShellContextIfAny(aContext);
  return shell ? shell->PageOpener : nullptr;
}

void SetAuthorPageOpener(TCoreContext &aContext, TOpenAuthorPage *aOpener) {
  if (aOpener)
    ShellContextOf(aContext).PageOpener = aOpener;
  else if (TShellContext *shell = ShellContextIfAny(aContext))
    shell->PageOpener = nullptr;
}

// ---- TOrgObj ----

TOrgObj::TOrgObj(TCommonObj *aObj) : fObj(aObj), fId(aObj->Id()), fPolygon(aObj->Polygon()) {}

void TOrgObj::UpDate(TCommonObj *aObj) {
  if (TCustomMaker *maker = aObj->Maker()) maker->Refresh();
  aObj->ReMake();
}

void TOrgObj::Zoom(long double aZoom) {
  if (NearOne(aZoom)) return;
  if (auto *own = dynamic_cast<IPageZoom *>(fObj)) {
    own->ZoomOnPage(aZoom);
    return;
  }
  IRepresent *represent = Supports<IRepresent>(fObj);
  if (!represent) return;
  std::vector<TRealPoint> points = fObj->Polygon();
  for (TRealPoint &p : points)
    p = TRealPoint{double(p.rx * aZoom), double(p.ry * aZoom)};
  represent->SetPolygon(points);
  UpDate(fObj);
}

void TOrgObj::UnZoom(long double aZoom) {
  if (NearOne(aZoom)) return;
  if (auto *own = dynamic_cast<IPageZoom *>(fObj)) {
    own->ZoomOnPage(1.0L / aZoom);
    return;
  }
  IRepresent *represent = Supports<IRepresent>(fObj);
  if (!represent) return;
  std::vector<TRealPoint> points = fObj->Polygon();
  for (size_t i = 0; i < points.size(); ++i) {
    const TRealPoint back{double(points[i].rx / aZoom), double(points[i].ry / aZoom)};
    const bool untouched = i < fPolygon.size() &&
                           std::fabs(back.rx - fPolygon[i].rx) <= double(kNoZoom) &&
                           std::fabs(back.ry - fPolygon[i].ry) <= double(kNoZoom);
    points[i] = untouched ? fPolygon[i] : back;
  }
  represent->SetPolygon(points);
  UpDate(fObj);
}

// ---- TOpenAuthorPage ----

void TOpenAuthorPage::Open(TMetaPage *aPage) {
  if (!FOrgObjes.empty()) Close();
  TSysInfo *sys = SysInfoOf(FContext);
  if (sys) {
    if (IMouseHandler *handler = sys->GrabHandle()) handler->SetObjMode(omNon);
    FOpenZoom = sys->Zoom();
  }
  FPage = aPage;
  Collect(aPage, FOrgObjes);
  if (NearOne(FOpenZoom)) return;
  if (sys) sys->ClosePage();
  for (TOrgObj &obj : FOrgObjes)
    obj.Zoom(FOpenZoom);
  RemakeSelfZooming(FOrgObjes);
}

bool TOpenAuthorPage::Zoomed() const {
  return FPage && !FOrgObjes.empty() && !NearOne(FOpenZoom);
}

void TOpenAuthorPage::Close() {
  if (const TSysInfo *sys = SysInfoOf(FContext))
    if (IMouseHandler *handler = sys->GrabHandle()) {
      handler->SetActiveObj(nullptr);
      handler->SetObjMode(omNon);
    }
  // The page as it is now: objects recorded at the open go back to their
  // recorded points; objects made while the page was open (drawn, pasted,
  // a guide line) are divided by the zoom; recorded objects no longer on
  // the page (deleted, perhaps freed) are left alone. An object is the
  // recorded one only with the same address and id, as a freed object's
  // address may be taken by a new one.
  std::vector<TOrgObj> now;
  if (FPage) Collect(FPage, now);
  for (TOrgObj &obj : now) {
    const auto recorded = std::find_if(FOrgObjes.begin(), FOrgObjes.end(), [&](const TOrgObj &o) {
      return o.Obj() == obj.Obj() && o.Id() == obj.Id();
    });
    if (recorded != FOrgObjes.end())
      recorded->UnZoom(FOpenZoom);
    else
      obj.UnZoom(FOpenZoom);
  }
  RemakeSelfZooming(now);
  FOrgObjes.clear();
  FPage = nullptr;
}

// ---- TAuthPageZoomEx ----

TAuthPageZoomEx::TAuthPageZoomEx(IGraphicPanel *aPanel, TMetaBook *aParent)
    : TPageZoom(aPanel, aParent), FPage(aParent ? std::max(aParent->Page(), 0) : 0) {}

bool TAuthPageZoomEx::ComputeZoom(long double &aDelta) {
  if (!FGraphicPanel || !FBook || !FBook->WorkPage) return false;
  const TRect client = FGraphicPanel->ClientRect();
  const TCoreContext *context = FBook->Context();
  if (!context) return false;
  const long double w = CurrentWinWidth(*context), h = CurrentWinHeight(*context);
  if (w <= 0 || h <= 0) return false;
  const long double a = w < h ? (client.Bottom - client.Top) / h : (client.Right - client.Left) / w;
  if (a <= 0) return false;
  TMetaPage *page = FBook->WorkPage;
  aDelta = a / page->Zoom();
  if (NearOne(aDelta)) {
    TSysInfo *sys = SysInfoOf(*FBook);
    const long double system = sys ? sys->Zoom() : 1.0L;
    aDelta = a / system;
    if (NearOne(aDelta)) return false;
    if (sys) sys->SetZoom(a);
    return true;
  }
  page->SetZoom(a);
  return true;
}

void TAuthPageZoomEx::ZoomPage() {
  if (!Showing() || !FBook || !FBook->WorkPage) return;
  TMetaPage *page = FBook->WorkPage;
  long double delta = 1;
  if (ComputeZoom(delta)) {
    page->OpenMakers();
    if (TSysInfo *sys = SysInfoOf(*FBook)) sys->UpdateAdsorb(page->Page0(), page);
  } else {
    page->OpenMakers();
  }
}

void TAuthPageZoomEx::ResizePage() {
  if (!Showing() || !FBook || !FBook->WorkPage) return;
  long double delta = 1;
  if (!ComputeZoom(delta)) return;
  TMetaPage *page = FBook->WorkPage;
  TSysInfo *sys = SysInfoOf(*FBook);
  if (TMouseEventHandler *handler = PageHandlerOf(sys)) handler->CreateNormalEvent();
  if (TMetaPage *common = page->Page0()) common->OpenMakers();
  page->OpenMakers();
  if (sys) sys->UpdateAdsorb(page->Page0(), page);
}

void TAuthPageZoomEx::OpenPage(TMetaPage *aPage, int aNo) {
  FPage = aNo;
  if (aPage) aPage->Open(aNo);
  ZoomPage();
}

} // namespace lumora
