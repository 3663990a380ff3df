#include "media/userparts/UserObj.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <utility>

#include "core/book/BookMessages.h"
#include "core/book/ThumbnailObj.h"
#include "core/drawable/ActionObj.h"
#include "core/drawable/DrawExe.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/support/RectOps.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysInfo.h"
#include "core/system/TempFiles.h"
#include "media/userparts/UserIO.h"
#include "media/userparts/UserObjEvent.h"
#include "media/userparts/UserObjEx.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/EmfWriter.h"
#include "platform/graphics/Metafile.h"
#include "platform/system/Exception.h"
#include "platform/system/SafeSave.h"
#include "platform/ui/MessageBox.h"
#include "presentation/TracePath.h"
#include "shell/books/AuthorPageZoom.h"
#include "shell/books/FileAlertDlg.h"

namespace lumora {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// The priority below which children are function objects, drawn on top
// while the part is edited and function objects are put in front.
constexpr int kFunctionPriority = 40;

// What the user parts keep in the program's context: the alert tests put in
// place of the message, and the board the part editor opens on.
struct TUserPartHooks {
  TUserPartAlert Alert;
  TUserObjDe::TBoardOpener BoardOpener;
};

// The hooks of the context aPart was made in; null when there are none.
const TUserPartHooks *HooksOf(const TCommonObj &aPart) {
  const TCoreContext *context = aPart.Context();
  return context ? context->Find<TUserPartHooks>() : nullptr;
}

TUserPartAlert PartAlert(const TCommonObj &aPart) {
  const TUserPartHooks *hooks = HooksOf(aPart);
  return hooks ? hooks->Alert : TUserPartAlert();
}

TUserObjDe::TBoardOpener BoardOpener(const TCommonObj &aPart) {
  const TUserPartHooks *hooks = HooksOf(aPart);
  return hooks ? hooks->BoardOpener : TUserObjDe::TBoardOpener();
}

bool IsKind(const TCommonObj *aObj, const char16_t *aKind) {
  return aObj && aObj->Param.ObjName == QStringView(aKind);
}

bool IsCenter(const TCommonObj *aObj) {
  return IsKind(aObj, kUserCenterKind);
}

bool IsConnector(const TCommonObj *aObj) {
  return IsKind(aObj, kUserInputKind) || IsKind(aObj, kUserOutputKind);
}

bool FunctionTopDraw(const TCommonObj &aPart) {
  const TSysInfo *system = SysInfoOf(aPart);
  return system && system->FunctionTopDraw;
}

TRealPoint Offset(TRealPoint a, TRealPoint b) {
  return {a.rx - b.rx, a.ry - b.ry};
}

// The four corners and the four edge middles of aRect (left, top, right,
// bottom as reals), in the part's polygon order.
std::vector<TRealPoint> OutlinePolygon(double l, double t, double r, double b) {
  const TRealPoint p0{l, t}, p1{r, t}, p2{r, b}, p3{l, b};
  return {p0,
          p1,
          p2,
          p3,
          MidRealPoint(p0, p3),
          MidRealPoint(p1, p2),
          MidRealPoint(p0, p1),
          MidRealPoint(p3, p2)};
}

// A closed polyline through the first four points (the corners).
void DrawCorners(TCanvas &aCanvas, std::span<const TRealPoint> aPoints) {
  if (aPoints.size() < 4) return;
  const std::array<TRealPoint, 5> corners{aPoints[0], aPoints[1], aPoints[2], aPoints[3],
                                          aPoints[0]};
  PolylineReal(aCanvas, corners);
}

// Draws a child of a part where it stands on the page. A stamp's DrawObj
// (also a clickable stamp button's, through its face) draws into the
// stamp's own picture, which starts at the picture's corner: drawn that
// way, every stamp of the part would land on the same spot, the last one
// covering the others. A stamp is drawn at its place instead.
void DrawChildInPlace(TCanvas &aCanvas, TCommonObj &aChild) {
  if (aChild.ObjInfo().FormType.Contains(otStamp))
    aChild.ZoomDraw(aCanvas, 1.0, 0, 0);
  else
    aChild.DrawObj(aCanvas);
}

// The grab opposite a corner or an edge middle; -1 for any other.
int OppositeOf(int aGrab) {
  static constexpr int kOpposite[8] = {2, 3, 0, 1, 5, 4, 7, 6};
  return aGrab >= 0 && aGrab < 8 ? kOpposite[aGrab] : -1;
}

} // namespace

void SetUserPartAlert(TCoreContext &aContext, TUserPartAlert aAlert) {
  if (aAlert)
    aContext.Need<TUserPartHooks>().Alert = std::move(aAlert);
  else if (auto *hooks = aContext.Find<TUserPartHooks>())
    hooks->Alert = nullptr;
}

QString NotUserPartFileMessage(const QString &aFile) {
  return QStringLiteral("このファイル \" ") + QFileInfo(aFile).fileName() +
         QStringLiteral(" \" は\n\rユーザーオブジェクトファイルではないので\n\r開けません。");
}

QStringList EmfDescriptionLines(const QByteArray &aEmf) {
  QStringList lines(6);
  QString creator, description;
  if (!ReadEmfDescription(aEmf, creator, description)) return lines;
  const QStringList parts = description.split(u';');
  // Name, password and date, in this order.
  const int into[3] = {1, 3, 4};
  for (int i = 0; i < 3 && i < parts.size(); ++i)
    lines[into[i]] = parts[i];
  lines[2] = creator;
  return lines;
}

QString EmptyPartMessage(const QString &aPath) {
  return QStringLiteral("空ファイルは保存出来ません。\"") + aPath + u'"';
}

bool IsAuxiliaryObj(TCommonObj *aObj, TCommonObj *aPart) {
  if (!aObj || aObj == aPart) return true;
  if (dynamic_cast<TActionObj *>(aObj)) return true;
  if (!aObj->ICan(atShow) || IsCenter(aObj)) return true;
  return aObj->ObjInfo().FormType.Contains(otSystem);
}

// ---- TCustomUserObj ----

TCustomUserObj::TCustomUserObj(const TObjParam &aParam) : TLmCompo(aParam) {
  FPolygon = OutlinePolygon(0, 0, 140, 50);
  FBoundsRect = Rect(0, 0, 140, 50);
  FScaleRate = 1.0;
  FVisible = true;
}

TCustomUserObj::~TCustomUserObj() {
  FMaker.reset();
}

void TCustomUserObj::AfterConstruction() {
  TLmCompo::AfterConstruction();
  Param.ObjName = ObjInfo().Name;
}

std::unique_ptr<TAbObjectPool> TCustomUserObj::NewPool() const {
  return std::make_unique<TOwnedObjPool>();
}

void TCustomUserObj::CreateMode(TSysMode) {
  FMaker = std::make_unique<TUserObjMaker>(this);
}

TLink *TCustomUserObj::GetLink() {
  return FLink.get();
}

TCommonObj *TCustomUserObj::GetLinkedObj() {
  for (TCommonObj *child : Children())
    if (IsKind(child, kUserOutputKind))
      if (TCommonObj *linked = child->GetLinkedObj()) return linked;
  return nullptr;
}

void TCustomUserObj::AdoptConnectors() {
  for (TCommonObj *child : Children())
    if (auto *connector = dynamic_cast<TUserIO *>(child)) connector->SetOwner(this);
}

void TCustomUserObj::LoadFromStream(TStream &aStream) {
  ClearChildren();
  TLmCompo::LoadFromStream(aStream);
  AdoptConnectors();
  FBoundsRect = FrontRect(false);
  if (FMaker) FMaker->SetCenter();
}

void TCustomUserObj::Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) {
  TRealPoint d = aOffset;
  if (!aRelative && !FPolygon.empty()) d = Offset(aOffset, FPolygon[0]);
  for (TCommonObj *child : Children())
    if (child->IndexOf(this) < 0) child->Move(d, aVList, true);
  for (TRealPoint &p : FPolygon)
    p = AddRealPoint(p, d);
}

void TCustomUserObj::ReMake() {
  TLmCompo::ReMake();
}

void TCustomUserObj::Scaling(double aRate, TRealPoint aOrg) {
  if (aRate < -100) aRate = -100;
  for (TCommonObj *child : Children()) {
    if (child->Param.Grabs >= 1 || child->ClassType().ScalesWithPart()) {
      child->Scaling(aRate, aOrg);
      continue;
    }
    // Fixed-size objects (action icons) keep their size and follow the
    // scaling of their centres.
    const TRealPoint old = child->BCenter();
    const TRealPoint moved{aOrg.rx + (old.rx - aOrg.rx) * aRate,
                           aOrg.ry + (old.ry - aOrg.ry) * aRate};
    child->Move(Offset(moved, old), nullptr, true);
  }
}

void TCustomUserObj::UpdateLink(TCommonObj *aCompo) {
  AdoptConnectors();
  for (TCommonObj *child : Children())
    child->UpdateLink(aCompo ? aCompo : this);
}

TRealPoint TCustomUserObj::BCenter() const {
  if (TCommonObj *centre = GetCenterObj()) return centre->BCenter();
  if (FPolygon.size() < 4) return {};
  double x = 0, y = 0;
  for (int i = 0; i < 4; ++i) {
    x += FPolygon[size_t(i)].rx;
    y += FPolygon[size_t(i)].ry;
  }
  return {x / 4, y / 4};
}

void TCustomUserObj::ReMakeFrontObj(TCommonObj *aObjList, TObjList *) {
  if (!aObjList || !FPool) return;
  const int at = FPool->IndexOf(aObjList);
  if (at < 0) return;
  const TRect target = aObjList->BoundsRect();
  TObjList overlapping;
  for (int i = at + 1; i < FPool->Count(); ++i) {
    TCommonObj *child = FPool->Items(i);
    if (!child || child == this || child == aObjList || !child->ICan(atShow) || !child->Visible())
      continue;
    // A see-through child shows what lies under it further out.
    TRect bounds = child->BoundsRect();
    if (child->Param.Transparency != 0) bounds = InflateRect(bounds, 23);
    if (RectsIntersect(bounds, target) &&
        std::find(overlapping.begin(), overlapping.end(), child) == overlapping.end())
      overlapping.push_back(child);
  }
  for (TCommonObj *child : overlapping)
    child->ReMake();
}

std::unique_ptr<TLmIterator> TCustomUserObj::CreateIterator(TObjType aType, const QString &aObj) {
  return std::make_unique<TSaveIterator>(this, aType, aObj);
}

std::unique_ptr<TLmIterator> TCustomUserObj::CreateIterator(TActKind aAct) {
  return std::make_unique<TSaveIterator>(this, aAct);
}

bool TCustomUserObj::LoadFromFile(const QString &aFile, QString &aHeader) {
  if (!TLmCompo::LoadFromFile(aFile, aHeader)) return false;
  UpdateLink(nullptr);
  return true;
}

void TCustomUserObj::SaveMediaTable(TStream &aStream) {
  TTempFileList *list = TTempFileList::Of(ContextOf(*this));
  if (!list) return TLmCompo::SaveMediaTable(aStream);
  // The table's uses are counted afresh for the part; a name the book
  // uses that the part does not would otherwise seem free for other bytes.
  list->WaitThread();
  const TTempFileList::TUses uses = list->UseCounts();
  const auto restore = qScopeGuard([&] { list->RestoreUseCounts(uses); });
  TLmCompo::SaveMediaTable(aStream);
}

TCommonObj *TCustomUserObj::GetCenterObj() const {
  for (TCommonObj *child : Children())
    if (IsCenter(child)) return child;
  return nullptr;
}

namespace {

// A trace's path keeps its pen lifts as break points far off the page:
// they are no part of what it shows.
bool IsPathBreak(const TRealPoint &aPoint) {
  return aPoint.rx == tracepath::kBreak.rx && aPoint.ry == tracepath::kBreak.ry;
}

} // namespace

TRect TCustomUserObj::FrontRect(bool aExceptAction) {
  // Right and bottom start at the smallest integer: children lying wholly
  // at negative coordinates still give their true outline.
  double l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
  bool any = false;
  const auto extend = [&](double x0, double y0, double x1, double y1) {
    l = std::min(l, x0);
    t = std::min(t, y0);
    r = std::max(r, x1);
    b = std::max(b, y1);
    any = true;
  };
  const auto extendRect = [&](const TRect &aRect) {
    const TRect g = InflateRect(aRect, 1);
    extend(g.Left, g.Top, g.Right, g.Bottom);
  };
  const TObjList children = Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    TCommonObj *child = *it;
    if (aExceptAction && IsAuxiliaryObj(child, this)) continue;
    const std::vector<TRealPoint> &polygon = child->Polygon();
    if (polygon.size() >= 2) {
      const double w = child->Param.Width;
      for (const TRealPoint &p : polygon)
        if (!IsPathBreak(p)) extend(p.rx - w, p.ry - w, p.rx + w, p.ry + w);
      if (!child->Param.ActType.Contains(awTrace)) continue;
    }
    if (auto *compo = dynamic_cast<TCustomCompo *>(child)) extendRect(compo->InsideRect());
    extendRect(child->BoundsRect());
  }
  // A part without children keeps the outline it has.
  if (!any)
    return FPolygon.size() >= 4 ? RealPointsBounds(std::span<const TRealPoint>(FPolygon).first(4))
                                : FBoundsRect;
  FPolygon = OutlinePolygon(l, t, r, b);
  return TRect{RoundReal(l), RoundReal(t), RoundReal(r), RoundReal(b)};
}

double TCustomUserObj::RotateAngle(int aGrabNo, TRealPoint aOffSet, TGrabRect &aRect) {
  if (TCommonObj *centre = GetCenterObj()) {
    FRCenter = centre->BCenter();
  } else {
    const int opposite = OppositeOf(aGrabNo);
    FRCenter = opposite >= 0 && size_t(opposite) < aRect.size() ? aRect[size_t(opposite)]
                                                                : TRealPoint{0, 0};
  }
  if (aGrabNo < 0 || size_t(aGrabNo) >= aRect.size()) return 0;
  const TRealPoint grab = aRect[size_t(aGrabNo)];
  return RealPointAngle(FRCenter, AddRealPoint(grab, aOffSet)) - RealPointAngle(FRCenter, grab);
}

void TCustomUserObj::RotateBy(double aAngle) {
  RotateRealPoints(FPolygon, FRCenter, aAngle);
  for (TCommonObj *child : Children()) {
    child->SetRCenter(FRCenter);
    if (IRepresent *represent = Supports<IRepresent>(child)) {
      represent->Rotate(aAngle, {});
    } else if (auto *compo = dynamic_cast<TCustomCompo *>(child)) {
      compo->RotateInside(aAngle, FRCenter);
    } else {
      // An object without a drawing of its own goes round with its centre.
      const TRealPoint old = child->BCenter();
      child->Move(Offset(RotateRealPoint(old, FRCenter, aAngle), old), nullptr, true);
    }
    if (TCustomMaker *maker = child->Maker()) {
      maker->SetCenter();
      maker->Update();
    }
  }
}

void TCustomUserObj::MoveAndScale(TRealPoint aOffset, TRealPoint aScaleOrg, double aScaleRate) {
  if (std::abs(aScaleRate - 1) <= 0.001) {
    Move(aOffset, nullptr, true);
    return;
  }
  Scaling(aScaleRate, aScaleOrg);
  ReMake();
}

void TCustomUserObj::PriorityChange(int aOld) {
  const int delta = Param.Priority - aOld;
  for (TCommonObj *child : Children())
    if (child->ObjInfo().ActType.Contains(atShow)) child->Param.Priority += delta;
}

TRect TCustomUserObj::DrawLinkLine(TCanvas &, const TRect &aClipRect) {
  return aClipRect;
}

// ---- TUserObjDe ----

TObjInfo TUserObjDe::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("教具");
  info.Name = QString::fromUtf16(kUserObjKind);
  info.FormType = {otAuthor, otComplex};
  info.ActType = {atShow, atDrag, atSize, atRotate};
  info.Caption = QString::fromUtf16(kUserObjKind);
  info.Hint = QStringLiteral("オリジナル部品を作成します。");
  info.FilePath = QStringLiteral("fig_rectangle.jpg");
  return info;
}

TObjParam TUserObjDe::DefaultParam() {
  TObjParam param;
  param.ObjName = QString::fromUtf16(kUserObjKind);
  param.Layer = 10;
  param.Priority = 50;
  param.Rocking = false;
  param.ActType = {atShow, awUser};
  param.Width = 1;
  param.Grabs = 8;
  param.LineColor = 0x000000;
  param.FaceColor = 0xFFFFFF;
  param.Transparency = 0;
  param.Coating = true;
  return param;
}

TUserObjDe::TUserObjDe() : TUserObjDe(DefaultParam()) {
  FFromFile = true;
}

TUserObjDe::TUserObjDe(const TObjParam &aParam) : TCustomUserObj(aParam) {
  FDescription = QStringList(5, QString());
}

void TUserObjDe::AfterConstruction() {
  TCustomUserObj::AfterConstruction();
  FLink = std::make_unique<TUserObjLink>(this);
  InitGrabInfo();
  if (!FFromFile) return;
  FNewObj = false;
  const TCoreContext *context = Context();
  const QString file = context ? context->CreatingFileName : QString();
  bool loaded = false;
  if (!file.isEmpty() && QFileInfo(file).isFile()) {
    if (QFileInfo(file).suffix().toUpper() != QStringLiteral("LMO")) {
      const QString text = NotUserPartFileMessage(file);
      if (const TUserPartAlert alert = PartAlert(*this))
        alert(text);
      else // a file is named only in a context
        ShowFileAlertOk(*context, text);
    } else {
      try {
        loaded = LoadPartFile(file);
      } catch (const std::exception &) {
        loaded = false; // what was read is replaced by a new part below
      }
    }
  }
  if (loaded) {
    ReName(0);
    return;
  }
  FNewObj = true;
  NewConstruct();
}

bool TUserObjDe::LoadPartFile(const QString &aFile) {
  // Reading a part file must not change what the system state says about
  // the book being edited.
  TSysInfo *system = SysInfoOf(*this);
  const float version = system ? system->FileVersion : 0;
  struct Restore {
    TSysInfo *system;
    float version;
    ~Restore() {
      if (system) system->FileVersion = version;
    }
  } restore{system, version};
  QString header;
  return LoadFromFile(aFile, header);
}

void TUserObjDe::NewConstruct() {
  const TRealPoint p0 = FPolygon[0], p1 = FPolygon[1], p2 = FPolygon[2], p3 = FPolygon[3];
  // Makes a connector or the centre; null where the kind is not known.
  const auto make = [this](const char16_t *aKind) -> TCommonObj * {
    std::unique_ptr<TCommonObj> made = MakeKind(*this, aKind);
    if (!made) return nullptr;
    made->Name = made->CreateName(true);
    TCommonObj *child = AddObj(std::move(made));
    AdoptConnectors();
    if (child && child->Maker()) child->Maker()->SetCenter();
    return child;
  };
  const auto place = [](TCommonObj *aChild, TRealPoint aAt) {
    aChild->Move(aAt, nullptr, false);
    if (aChild->Maker()) aChild->Maker()->SetCenter();
  };
  if (TCommonObj *input = make(kUserInputKind)) {
    input->Name = QStringLiteral("入 力");
    const double half = input->BoundsRect().Width() / 2.0;
    const TRealPoint mid = MidRealPoint(p0, p3);
    place(input, {mid.rx + half, mid.ry});
  }
  if (TCommonObj *output = make(kUserOutputKind)) {
    output->Name = QStringLiteral("出 力");
    const double half = output->BoundsRect().Width() / 2.0;
    const TRealPoint mid = MidRealPoint(p1, p2);
    place(output, {mid.rx - half, mid.ry});
  }
  if (TCommonObj *centre = make(kUserCenterKind)) place(centre, MidRealPoint(p0, p2));
}

void TUserObjDe::SetVisible(bool aVisible) {
  FVisible = aVisible;
}

void TUserObjDe::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  DrawCorners(aCanvas, aRect);
}

void TUserObjDe::LoadFromStream(TStream &aStream) {
  TCustomUserObj::LoadFromStream(aStream);
  if (FMaker) {
    FMaker->Close();
    FMaker->Update();
  }
}

TCommonObj *TUserObjDe::LinkObjFrom(TCommonObj *aObj, int aX, int aY) {
  const TRealPoint at{double(aX), double(aY)};
  const TObjList children = Children();
  if (aObj == this) {
    for (TCommonObj *child : children)
      if (IsKind(child, kUserOutputKind) && child->Search(at, k_allObj)) return child;
    return nullptr;
  }
  TCommonObj *connector = nullptr;
  for (auto it = children.rbegin(); it != children.rend() && !connector; ++it)
    if (IsConnector(*it) && (*it)->Search(at, k_allObj)) connector = *it;
  if (!connector) return nullptr;
  TCommonObj *target = connector->LinkObjFrom(aObj, aX, aY);
  if (!target) return nullptr;
  const bool input = IsKind(target, kUserInputKind);
  if (dynamic_cast<TUserObjDe *>(aObj)) {
    if (!input) return nullptr;
    // No output of this part may feed a connector of aObj already.
    for (TCommonObj *child : children)
      if (IsKind(child, kUserOutputKind))
        if (TCommonObj *linked = child->GetLinkedObj(); linked && aObj->IndexOf(linked) >= 0)
          return nullptr;
  }
  if (input && aObj && aObj->ObjInfo().ActType.Contains(awAnimate)) return nullptr;
  return target;
}

void TUserObjDe::DrawObj(TCanvas &aCanvas) {
  DrawObj(aCanvas, FPolygon);
}

void TUserObjDe::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  for (TCommonObj *child : Children())
    DrawChildInPlace(aCanvas, *child);
  TPen &pen = aCanvas.Pen();
  pen.SetWidth(1);
  pen.SetStyle(psDot);
  pen.SetColor(Param.LineColor);
  DrawCorners(aCanvas, aPolygon);
}

bool TUserObjDe::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand == QStringLiteral("編集開始")) {
    const TBoardOpener opener = BoardOpener(*this);
    if (!opener) return false;
    if (!aArg.isEmpty() && aArg.first().metaType() == QMetaType::fromType<bool>())
      FNewObj = aArg.first().toBool();
    UnzoomPage();
    StartEditing();
    if (!opener(*this)) {
      EndEditing();
      RezoomPage();
      return false;
    }
    if (TSysInfo *system = SysInfoOf(*this)) system->OpenAdsorb(this);
    ReMake();
    return true;
  }
  if (aCommand == QStringLiteral("編集終了")) {
    if (TSysInfo *system = SysInfoOf(*this)) system->ClosePage();
    EndEditing();
    RezoomPage();
    return true;
  }
  return false;
}

void TUserObjDe::UnzoomPage() {
  TSysInfo *system = SysInfoOf(*this);
  if (!system || FPageZoom) return;
  FPageZoom = system->Zoom();
  TOpenAuthorPage *opener = AuthorPageOpener(ContextOf(*this));
  FZoomedPage = opener && opener->Zoomed() ? opener->Page() : nullptr;
  if (FZoomedPage) opener->Close();
  system->SetZoom(1);
}

void TUserObjDe::RezoomPage() {
  TSysInfo *system = SysInfoOf(*this);
  if (!FPageZoom || !system) return;
  system->SetZoom(std::exchange(FPageZoom, 0));
  TMetaPage *page = std::exchange(FZoomedPage, nullptr);
  TCoreContext &context = ContextOf(*this);
  TOpenAuthorPage *opener = AuthorPageOpener(context);
  // The page is scaled again only while it is still the book's work page.
  TMetaBook *book = CurrentBook(context);
  if (!page || !opener || !book || book->WorkPage != page) return;
  opener->Open(page);
  system->OpenAdsorb(page);
}

void TUserObjDe::StartEditing() {
  FEditing = true;
  FOpenPos = FPolygon.empty() ? TRealPoint{} : FPolygon[0];
  Move(TRealPoint{-FOpenPos.rx, -FOpenPos.ry}, nullptr, true);
  ReMake();
}

void TUserObjDe::EndEditing() {
  if (!FEditing) return;
  if (Count() > 0) {
    // The board's own objects (guide lines and the like) stay behind.
    for (TCommonObj *child : Children())
      if (child->ObjInfo().FormType.Contains(otSystem)) {
        TCommonObj *gone = child;
        TLmCompo::RemoveObj(gone);
      }
    if (FCaption.isEmpty()) FCaption = Name;
    FEditing = false;
    FrontRect(false);
    Move(FOpenPos, nullptr, false);
    FBoundsRect = FrontRect(false);
    ReMake();
  }
  FEditing = false;
}

void TUserObjDe::Paint(TCanvas &aCanvas) {
  TCustomUserObj::Paint(aCanvas);
  if (!FEditing || !FunctionTopDraw(*this)) return;
  for (TCommonObj *child : Children())
    if (child->Visible() && child->Param.Priority < kFunctionPriority) child->Paint(aCanvas);
}

TCommonObj *TUserObjDe::Search(TRealPoint aPos, TSearch aKind) {
  const TObjList children = Children();
  if (FEditing) {
    if (!FunctionTopDraw(*this)) return TCustomUserObj::Search(aPos, aKind);
    for (const bool functions : {true, false})
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (((*it)->Param.Priority < kFunctionPriority) == functions)
          if (TCommonObj *hit = (*it)->Search(aPos, aKind)) return hit;
    return nullptr;
  }
  if (SkipSearch(aKind)) return nullptr;
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if ((*it)->Search(aPos, k_allObj)) return this;
  return nullptr;
}

TRealPoint TUserObjDe::GetLinkPos() const {
  for (TCommonObj *child : Children())
    if (IsKind(child, kUserInputKind)) return child->BCenter();
  return BCenter();
}

void TUserObjDe::ReName(int64_t aId) {
  UpdateLink(this);
  TCustomUserObj::ReName(aId);
  UpdateLinkId();
}

bool TUserObjDe::RemoveObj(TCommonObj *&aObj) {
  if (IsCenter(aObj) && FPool && FPool->IndexOf(aObj) >= 0) {
    int centres = 0;
    for (TCommonObj *child : Children())
      if (IsCenter(child)) ++centres;
    if (centres < 2) return false;
  }
  return TCustomUserObj::RemoveObj(aObj);
}

TRect TUserObjDe::DrawLinkLine(TCanvas &aCanvas, const TRect &aClipRect) {
  TRect result = aClipRect;
  for (TCommonObj *child : Children())
    if (IsKind(child, kUserOutputKind))
      if (TLink *link = child->GetLink()) result = link->DrawLinkLine(aCanvas, result);
  return result;
}

// ---- The part file ----

void TUserObjDe::SaveDescription(TStream &aStream) {
  QString text;
  for (const QString &line : FDescription)
    text += line + kCrLf;
  WriteSizedString(aStream, text);
}

namespace {

// The cell of the thumbnail a part file holds.
const TGrabRect kFileThumbCell{{0, 0}, {178, 148}, {9, 7}, {169, 127}};

} // namespace

std::unique_ptr<TCommonObj> TUserObjDe::MakeFileThumb() {
  std::unique_ptr<TCommonObj> thumb = MakeKind(*this, TThumbnail::kKindName);
  if (thumb) thumb->SetLinkedObj(this);
  return thumb;
}

void TUserObjDe::SaveThumbnail(TStream &aStream) {
  TMetaStream picture;
  if (std::unique_ptr<TCommonObj> thumb = MakeFileThumb()) {
    if (thumb->Maker()) thumb->Maker()->ReMake(kFileThumbCell);
    picture.SaveGraphic(thumb->Graphic());
  } else {
    picture.SaveGraphic(nullptr);
  }
  aStream.CopyFrom(picture, 0);
}

int64_t TUserObjDe::ThumbnailBytes() {
  const std::unique_ptr<TCommonObj> thumb = MakeFileThumb();
  auto *maker = thumb ? dynamic_cast<TMakeThumbnail *>(thumb->Maker()) : nullptr;
  if (!maker) return -1;
  const QSize size = maker->RenderedSize(kFileThumbCell);
  return size.isEmpty() ? -1 : TMetaStream::SavedBitmapSize(size);
}

void TUserObjDe::ReadDescription(TStream &aStream) {
  QString text = GetDescription(aStream);
  if (text.endsWith(kCrLf)) text.chop(2);
  FDescription = text.isEmpty() ? QStringList() : text.split(kCrLf);
}

void TUserObjDe::SetDescription(const QStringList &aLines) {
  FDescription = aLines;
  const TRect bounds = BoundsRect();
  FDescription << QString::number(bounds.Width()) << QString::number(bounds.Height())
               << QString::fromUtf16(kUserObjReserveLine);
}

bool TUserObjDe::SaveToFile(const QString &aFile, const QString &aOption) {
  const TObjList children = Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if ((*it)->ObjInfo().FormType.Contains(otSystem)) {
      TCommonObj *gone = *it;
      TLmCompo::RemoveObj(gone);
    }
  const TRect outline = FrontRect(false);
  FBoundsRect = outline;
  const TRealPoint origin{double(outline.Left), double(outline.Top)};
  // The part is saved standing at the origin. Its picture is drawn again
  // only where it stays: the file holds none of it (the thumbnail draws
  // the children themselves).
  const auto shift = [this](TRealPoint aBy, bool aRedraw) {
    Move(aBy, nullptr, true);
    if (FMaker) {
      FMaker->SetCenter();
      if (aRedraw) FMaker->Update();
    }
  };
  shift(TRealPoint{-origin.rx, -origin.ry}, false);
  // Once the file holds every byte the part goes back while the disk
  // catches up; when the writing failed, afterwards.
  bool away = true;
  const auto back = [&] {
    if (!std::exchange(away, false)) return;
    shift(origin, true);
    if (FMaker) FMaker->Invalidate(false);
  };
  FWhileSyncing = back;
  bool saved = false;
  try {
    saved = TCustomUserObj::SaveToFile(aFile, aOption);
  } catch (...) {
    FWhileSyncing = nullptr;
    if (away) shift(origin, true);
    throw;
  }
  FWhileSyncing = nullptr;
  back();
  return saved;
}

bool TUserObjDe::HasDrawableChild() {
  for (TCommonObj *child : Children())
    if (!IsAuxiliaryObj(child, this)) return true;
  return false;
}

bool TUserObjDe::SaveToEMF(const QString &aFile) {
  const auto say = [this](const QString &aText) {
    MessageBox(ContextOf(*this).Platform())
        .Show(aText, QString::fromUtf16(kProductName), TMsgButtons::mbOK);
  };
  // Without a figure the outline keeps its start values: nothing to draw.
  if (!HasDrawableChild()) {
    say(EmptyPartMessage(aFile));
    return false;
  }
  const TRect outline = FrontRect(true);
  const TRealPoint origin{double(outline.Left), double(outline.Top)};
  const auto shift = [this](TRealPoint aBy) {
    Move(aBy, nullptr, true);
    ReMake();
    if (FMaker) FMaker->Update();
  };
  shift(TRealPoint{-origin.rx, -origin.ry});
  // Whatever happens, the part stands where it stood, with its own frame.
  const auto back = qScopeGuard([&] {
    shift(origin);
    FBoundsRect = FrontRect(false);
    if (FMaker) FMaker->Invalidate(false);
  });
  const auto line = [this](int aNo) {
    return aNo < FDescription.size() ? FDescription[aNo] : QString();
  };
  QByteArray bytes;
  try {
    TMetafile drawing;
    {
      TMetafileCanvas canvas(drawing);
      for (TCommonObj *child : Children()) {
        if (IsAuxiliaryObj(child, this)) continue;
        if (TCustomMaker *maker = child->Maker()) maker->SetCenter();
        child->ZoomDraw(canvas, 1.0, 0, 0);
      }
    }
    bytes = EmfFromRecording(drawing, QSize(outline.Width(), outline.Height()), line(2),
                             line(1) + u';' + line(3) + u';' + line(4));
  } catch (const std::exception &) {
    say(msg::CannotSave(aFile));
    return false;
  }
  try {
    RemoveStraySaveFiles(aFile);
    SaveFileSafely(aFile, bytes);
  } catch (const EFOpenError &) {
    say(msg::CannotWrite(aFile));
    return false;
  } catch (const std::exception &) {
    say(msg::CannotSave(aFile));
    return false;
  }
  return true;
}

// ---- IRepresent ----

void TUserObjDe::Rotate(double aAngle, std::span<TRealPoint> aPoints) {
  if (aPoints.empty())
    RotateRealPoints(FPolygon, FRCenter, aAngle);
  else
    RotateRealPoints(aPoints, FRCenter, aAngle);
}

void TUserObjDe::AdsorbFrom(TRealPoint aPoint, IRepresent *aObj) {
  TCommonObj::AdsorbFrom(aPoint, aObj);
}

void TUserObjDe::UnAdsorbFrom(int aKind, TRealPoint aPoint, IRepresent *aObj) {
  TCommonObj::UnAdsorbFrom(aKind, aPoint, aObj);
}

TRealPoint TUserObjDe::AdsorbPoint() {
  return {double(INT_MAX), double(INT_MAX)};
}

bool TUserObjDe::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pNo >= 4 && pNo <= 7) return false;
  const TGrabRect rect(pRect.begin(), pRect.end());
  return LimitGrabMoveInt(pNo, rect, pOffset, false);
}

TGrabRect TUserObjDe::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  if (pNo < 0 || pNo > 7 || pDragRect.size() < 8) return pDragRect;
  if (pNo >= 4) return pDragRect;
  const TRealPoint centre = MidRealPoint(pDragRect[0], pDragRect[2]);
  TRealPoint move =
      PointToRealPoint(DiagonalKeyDelta(pNo, pDragRect[size_t(pNo)], pOffset, centre));
  LimitGrabMove(pNo, pDragRect, move);
  const TGrabRect result = TransformGrabRect(pNo, pDragRect, move);
  FScaleRate = 1;
  FScaleOrg = pDragRect[size_t(OppositeOf(pNo))];
  if (FPolygon.size() > size_t(pNo)) {
    const double before = RealDistance(FPolygon[size_t(pNo)], FScaleOrg);
    if (before > 0) FScaleRate = RealDistance(result[size_t(pNo)], FScaleOrg) / before;
  }
  return result;
}

void TUserObjDe::ClearDraw_(TCanvas *aCanvas, TPoint aOffset, double aZoom) {
  TCommonObj::ClearDraw_(aCanvas, aOffset, aZoom);
}

void TUserObjDe::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  const size_t n = std::min(aGrab.size(), FPolygon.size());
  for (size_t i = 0; i < n; ++i)
    FPolygon[i] = aGrab[i];
}

void TUserObjDe::PolygonToGrab(std::span<TRealPoint> aGrab) {
  const size_t n = std::min(aGrab.size(), FPolygon.size());
  for (size_t i = 0; i < n; ++i)
    aGrab[i] = FPolygon[i];
}

void TUserObjDe::SetPolygon(std::span<const TRealPoint> aObjRect) {
  FPolygon.assign(aObjRect.begin(), aObjRect.end());
}

bool TUserObjDe::TakeColor(TPoint, TColor pColor, bool &) {
  Param.FaceColor = pColor;
  return true;
}

void TUserObjDe::ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double) {
  DrawObj(aCanvas, aPolygon);
}

void TUserObjDe::SetBoardOpener(TCoreContext &aContext, TBoardOpener aOpener) {
  if (aOpener)
    aContext.Need<TUserPartHooks>().BoardOpener = std::move(aOpener);
  else if (auto *hooks = aContext.Find<TUserPartHooks>())
    hooks->BoardOpener = nullptr;
}

// ---- TUserObjEx ----

TObjInfo TUserObjEx::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("教具");
  info.Name = QString::fromUtf16(kUserObjKind);
  info.FormType = {otExec, otComplex};
  info.ActType = {atShow, atDrag, atSize};
  return info;
}

TUserObjEx::TUserObjEx() : TUserObjEx(DefaultParam()) {}

void TUserObjEx::CreateMode(TSysMode aMode) {
  TUserObjDe::CreateMode(aMode);
  FEx = std::make_unique<TUserExe>(this);
}

void TUserObjEx::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint>) {
  for (TCommonObj *child : Children())
    if (child->Visible()) DrawChildInPlace(aCanvas, *child);
}

void TUserObjEx::Open(int aPNo) {
  TUserObjDe::Open(aPNo);
  for (TCommonObj *child : Children())
    child->SetVisible(child->Param.ActType.Contains(atShow));
  ReMake();
}

void TUserObjEx::Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) {
  TRealPoint d = aOffset;
  if (!aRelative && !FPolygon.empty()) d = Offset(aOffset, FPolygon[0]);
  for (TCommonObj *child : Children())
    if (child->IndexOf(this) < 0 &&
        (child->Param.ActType.Contains(awAnimate) || Supports<IRepresent>(child)))
      child->Move(d, aVList, true);
  for (TRealPoint &p : FPolygon)
    p = AddRealPoint(p, d);
}

void TUserObjEx::ReMake() {
  for (TCommonObj *child : Children()) {
    if (TCustomMaker *maker = child->Maker()) maker->SetCenter();
    if (Supports<IRepresent>(child)) child->ReMake();
  }
  // The ninth grip: the part's own, hit on its inner objects in rotate
  // mode.
  if (Param.Grabs < 9) {
    Param.Grabs = 9;
    InitGrabInfo();
    if (TGrabInfo *grabs = GetGrabInfo(); grabs && grabs->Count() > 8) {
      grabs->SetGrabForm(8, TGrabType::gfOwn);
      grabs->SetGrabMode(8, TGrabMode{gmMid});
      grabs->SetVisible(8, true);
    }
  }
}

TCommonObj *TUserObjEx::Search(TRealPoint aPos, TSearch aKind) {
  TCommonObj *first = nullptr;
  const TObjList children = Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    TCommonObj *hit = (*it)->Search(aPos, aKind);
    if (!hit) continue;
    if (QualifiesForHit(hit, aKind)) return hit;
    if (!first) first = hit;
  }
  return first && QualifiesForHit(this, aKind) ? this : nullptr;
}

const TObjEventClass *TUserObjEx::OwnEvent(TMouseEventHandler *aHandle,
                                           const TObjEventClass *aEvent) {
  TCoreContext *context = MakingContextOf(*this);
  if (!aEvent || !context || context->MakeInfo().SysMode != smExec) return nullptr;
  const TObjEventClass *own = nullptr;
  if (TUserObjExEvent::StaticClass()->InheritsFrom(aEvent))
    own = TUserObjExEvent::StaticClass();
  else if (TUserExGrabEvent::StaticClass()->InheritsFrom(aEvent))
    own = TUserExGrabEvent::StaticClass();
  if (own) MyHandle = dynamic_cast<TExecHandler *>(aHandle) ? aHandle : nullptr;
  return own;
}

TRealPoint TUserObjEx::RotateCenterPoint() {
  if (TCommonObj *centre = GetCenterObj()) return centre->BCenter();
  return BCenter();
}

void TUserObjEx::Rotate(double aAngle, std::span<TRealPoint> aPoints) {
  FRCenter = RotateCenterPoint();
  if (!aPoints.empty()) RotateRealPoints(aPoints, FRCenter, aAngle);
  RotateBy(aAngle);
}

void TUserObjEx::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  if (!aGrab.empty() && !FPolygon.empty())
    MoveAndScale(Offset(aGrab[0], FPolygon[0]), FScaleOrg, FScaleRate);
  ResetScale();
  TUserObjDe::GrabToPolygon(aGrab);
}

void TUserObjEx::PolygonToGrab(std::span<TRealPoint> aGrab) {
  FrontRect(true);
  TUserObjDe::PolygonToGrab(aGrab);
  if (aGrab.size() > 8) aGrab[8] = PointToRealPoint(MyGrabPos);
}

void TUserObjEx::ZoomPolygon(long double aFactor) {
  TCoreContext *context = MakingContextOf(*this);
  if (!context || context->MakeInfo().SysMode == smAuthor) return;
  if (std::abs(double(aFactor) - 1.0) <= 1.5e-7) return;
  for (TRealPoint &p : FPolygon)
    p = TRealPoint{double(p.rx * aFactor), double(p.ry * aFactor)};
  for (TCommonObj *child : Children())
    if (IRepresent *represent = Supports<IRepresent>(child)) {
      represent->ZoomPolygon(aFactor);
      if (TCustomMaker *maker = child->Maker()) {
        maker->Open();
        maker->Refresh();
      }
    }
}

bool TUserObjEx::PtInGrab(int aNo, int X, int Y) {
  MyGrabPos = TPoint{X, Y};
  if (aNo != 8 || !MyHandle) return false;
  TCommonObj *hit = Search(TRealPoint{double(X), double(Y)}, k_Visible);
  if (!hit) return false;
  if (hit != this && hit->Param.ActType.Contains(atAction)) {
    // An action object linked to nothing or to an ordinary object runs on
    // a click; only one that feeds a conductor or a connector turns.
    TCommonObj *linked = hit->GetLinkedObj();
    if (!linked || !IsTransmitObj(linked)) return false;
  }
  return MyHandle->ObjMode() == omRotate;
}

// ---- TUserObjMaker ----

TUserObjMaker::TUserObjMaker(TCustomUserObj *aSelf) : TMakeObj(aSelf) {}

TCustomUserObj *TUserObjMaker::Part() const {
  return static_cast<TCustomUserObj *>(FSelf);
}

void TUserObjMaker::ForEachChildMaker(void (TCustomMaker::*aStep)()) {
  if (const TAbObjectPool *pool = Part()->Pool())
    for (TCommonObj *child : *pool)
      if (child && child != FSelf && child->Maker()) (child->Maker()->*aStep)();
}

void TUserObjMaker::Open() {
  TMakeObj::Open();
  ForEachChildMaker(&TCustomMaker::Open);
}

void TUserObjMaker::Close() {
  TMakeObj::Close();
  ForEachChildMaker(&TCustomMaker::Close);
}

QString TUserObjMaker::CreateName(bool) {
  const QString current = FSelf->Name;
  QString name = TMakeObj::CreateName(true);
  if (current.isEmpty()) return name;
  const int bracket = current.indexOf(u'[');
  const QString prefix = bracket < 0 ? current : current.left(bracket);
  const QString kind = QString::fromUtf16(kUserObjKind);
  const int at = name.indexOf(kind);
  if (at >= 0 && !prefix.isEmpty()) name.replace(at, kind.size(), prefix);
  return name;
}

void TUserObjMaker::ReMake(const TGrabRect &aGrab) {
  TCustomUserObj *part = Part();
  const std::vector<TRealPoint> &polygon = part->Polygon();
  if (aGrab.size() < 2 || polygon.size() < 2) return;
  Invalidate(false); // where it was, as well as where it goes
  const double turned = RealPointAngle(aGrab[0], aGrab[1]) - RealPointAngle(polygon[0], polygon[1]);
  if (std::abs(turned) <= 0.0001) {
    auto *author = dynamic_cast<TUserObjDe *>(part);
    const TRealPoint offset =
        author && author->Editing() ? TRealPoint{0, 0} : Offset(aGrab[0], polygon[0]);
    part->MoveAndScale(offset, part->ScaleOrg(), part->ScaleRate());
    part->ResetScale();
    if (IRepresent *represent = Supports<IRepresent>(part)) represent->GrabToPolygon(aGrab);
  } else {
    part->RotateBy(turned);
  }
  SetCenter();
  part->ReMake();
  Update();
  Invalidate(false);
}

void TUserObjMaker::SetCenter() {
  TMakeObj::SetCenter();
  ForEachChildMaker(&TCustomMaker::SetCenter);
}

void TUserObjMaker::Update() {
  BeginCanvas();
  DrawSelf(*FMetaCan);
  EndCanvas();
}

// ---- TSaveIterator ----

TSaveIterator::TSaveIterator(TCustomCompo *aCompo, TObjType aType, const QString &aObj)
    : TLmIterator(HasNextClass<TSaveHasNext>()), FName(aObj), FObjType(aType) {
  Begin(aCompo);
}

TSaveIterator::TSaveIterator(TCustomCompo *aCompo, TActKind aAct)
    : TLmIterator(HasNextClass<TSaveHasNext>()), FActType(aAct) {
  Begin(aCompo);
}

TSaveHasNext::TSaveHasNext(THasNext *aParent, TCustomCompo *aCompo) : TLmHasNext(aParent, aCompo) {
  if (auto *iterator = dynamic_cast<TSaveIterator *>(aParent)) {
    FName = iterator->Name();
    FObjType = iterator->ObjType();
    FActType = iterator->ActType();
  } else if (auto *frame = dynamic_cast<TSaveHasNext *>(aParent)) {
    FName = frame->FName;
    FObjType = frame->FObjType;
    FActType = frame->FActType;
  }
}

bool TSaveHasNext::IsTarget(TCommonObj *aObj) {
  if (!aObj) return false;
  if (!FName.isEmpty() && aObj->Param.ObjName == FName) return true;
  const TObjInfo &info = aObj->ObjInfo();
  if (FObjType != otNon && info.FormType.Contains(FObjType)) return true;
  return FActType != atNon && info.ActType.Contains(FActType);
}

void RegisterUserObjClasses(TObjClassList &aList) {
  aList.Add<TUserObjDe>();
  aList.Add<TUserObjEx>();
  aList.Add<TUserInput>();
  aList.Add<TUserOutput>();
  aList.Add<TUserCenter>();
  RegisterUserObjExClasses(aList);
}

} // namespace lumora
