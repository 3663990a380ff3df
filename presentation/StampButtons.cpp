/*
 * Builds the page buttons, each a container that holds one visible face picture as a child and
 * owns a hidden action outside its child list. Executing a button runs the face's executor, which
 * looks up the object linked to the face, the hidden action, and runs that action's own executor
 * to turn or clear the page. Drawing, hit testing, dragging and making are passed on to the face,
 * while the button keeps its own copy of the face's points. The face's link must be cleared before
 * the action is replaced or the face goes, and set again after a record is read.
 */
#include "presentation/StampButtons.h"

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/GrabInfo.h"
#include "core/model/KindNames.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/pictures/StampFactory.h"
#include "core/stream/MetaStream.h"
#include "platform/graphics/Picture.h"
#include "platform/system/Exception.h"
#include "presentation/PageControl.h"

namespace lumora {

namespace {

const QString kFaceKind = QString::fromUtf16(TActionStamp::kKindName);
const QString kHiddenKind = kinds::PageControl.toString();

TObjInfo ButtonInfo(int32_t aIndex, const QString &aName, const QString &aCaption,
                    const QString &aHint, const QString &aFace) {
  TObjInfo info;
  info.IndexNo = aIndex;
  info.ClassName = QStringLiteral("アクション");
  info.Name = aName;
  info.FormType = {otStamp};
  info.ActType = {atShow, awPage};
  info.Caption = aCaption;
  info.Hint = aHint;
  info.FilePath = aFace;
  return info;
}

// The button's record with its kind name and its catalogue's abilities.
TObjParam ButtonParam(TObjParam aParam, const TObjInfo &aInfo) {
  aParam.ObjName = aInfo.Name;
  // Adds to the abilities already in the record: {atShow, atAction} with {atShow, awPage} becomes
  // {atShow, atAction, awPage}.
  aParam.ActType += aInfo.ActType;
  return aParam;
}

// The mode of the making context of the context aCompo was made in.
TSysMode MakingMode(const TCommonObj &aCompo) {
  return ContextOf(aCompo).MakeInfo().SysMode;
}

} // namespace

// True when the store holds a picture named aName on return. An empty name, a missing resource, an
// empty graphic or an Exception while loading all give false, and nothing is thrown on for those.
bool EnsureFacePicture(const TCoreContext &aContext, const QString &aName) {
  TStampMaker &store = StampMaker(aContext);
  if (aName.isEmpty()) return false;
  // A picture already in the store wins, so the resource is read only for a name the store does
  // not know yet.
  if (store.FindStamp(aName)) return true;
  TPicture picture;
  try {
    if (!LoadPictureResource(picture, aName) || !picture.Graphic() || picture.Graphic()->Empty())
      return false;
    return store.AddGraphic(aName, *picture.Graphic()) != nullptr;
  } catch (const Exception &) {
    return false;
  }
}

// ---- TStampCompo ----

TObjParam TStampCompo::DefaultParam() {
  TObjParam param;
  param.ObjName = QStringLiteral("ボタン");
  param.Layer = 10;
  param.Priority = 50;
  param.ActType = {atShow, atAction};
  param.Width = 1;
  param.Grabs = 8;
  param.LineColor = clBlack;
  param.FaceColor = clNone;
  return param;
}

// Only this constructor asks for a face. The one taking a record does not set the flag, so such a
// button gets its face when its record is read.
TStampCompo::TStampCompo() : TStampCompo(DefaultParam()) {
  FMakeStamp = true;
}

TStampCompo::TStampCompo(const TObjParam &aParam) : TRepreContnr(aParam) {}

TStampCompo::~TStampCompo() {
  // The face lists the hidden action; it goes before the face does.
  if (FStamp) FStamp->SetLinkedObj(nullptr);
  // The executor was made on the face and the maker on this button, so both go while what they
  // point to still exists.
  FEx.reset();
  FMaker.reset();
}

// The face is made here and not in the constructor because CreateStamp is virtual: during
// construction a derived button's override, which adds the action, would not be reached.
void TStampCompo::AfterConstruction() {
  TRepreContnr::AfterConstruction();
  InitGrabInfo();
  FVisible = true;
  if (FMakeStamp) CreateStamp();
}

// The mode is not used: the button's maker is the same in each one, and its executor comes from
// the face through ShareExecutor.
void TStampCompo::CreateMode(TSysMode) {
  FMaker = std::make_unique<TCompoMaker>(this);
}

void TStampCompo::CreateStamp() {
  std::unique_ptr<TActionStamp> face = NewObject<TActionStamp>();
  face->SetCompo(this);
  // Named after the button's kind.
  face->Param.ObjName = Param.ObjName;
  // CreateName has to run while Param.ObjName still holds the button's kind; the next line gives
  // the face its own kind.
  face->Name = face->CreateName(true);
  face->Param.ObjName = kFaceKind;
  face->Param.Text = ObjInfo().FilePath;
  // The picture has to be in the store before the image is created from it. The answer is not
  // tested here; RepairFace handles an Exception from this method.
  EnsureFacePicture(ContextOf(*this), face->Param.Text);
  face->CreateImage();
  // The child list owns the face from here on; FStamp only points to it and must be cleared
  // whenever the children are.
  FStamp = static_cast<TActionStamp *>(TCustomCompo::AddObj(std::move(face)));
  FPolygon = FStamp->Polygon();
  ShareExecutor();
}

// Takes ownership of aAction and links the face to it. The old action is unlinked first because
// the assignment frees it; a null aAction leaves the button with neither action nor link.
void TStampCompo::TakeAction(std::unique_ptr<TCompoAction> aAction) {
  if (FStamp) FStamp->SetLinkedObj(nullptr);
  FAction = std::move(aAction);
  if (!FAction) return;
  // The action's AfterConstruction makes no executor, so it is made here, and only when the making
  // mode is smExec.
  FAction->CreateMode(MakingMode(*this));
  if (FStamp) FStamp->SetLinkedObj(FAction.get());
}

// Gives the button an executor that runs the face, but only when the face has one itself, which
// TActionStamp::CreateMode makes in smExec alone. It must be called again whenever the face
// changes.
void TStampCompo::ShareExecutor() {
  FEx.reset();
  if (FStamp && FStamp->Ex()) FEx = std::make_unique<TStampExe>(FStamp);
}

void TStampCompo::RepairFace() {
  // Copied first, because CreateStamp overwrites FPolygon with the new face's points.
  const std::vector<TRealPoint> place = FPolygon;
  ClearChildren();
  FStamp = nullptr;
  try {
    // Called by its qualified name so that only the face is made again; a derived CreateStamp
    // would also replace the action.
    TStampCompo::CreateStamp();
  } catch (const Exception &) {
    // No picture for the face: the button stays without one.
    ClearChildren();
    FStamp = nullptr;
    return;
  }
  // With fewer than 8 points there is no full place to restore, and the new face stays where it
  // was created.
  if (place.size() >= 8) {
    FStamp->SetPolygon(place);
    if (FStamp->Maker()) FStamp->Maker()->SetCenter();
    FPolygon = place;
  }
}

void TStampCompo::LoadFromStream(TStream &aStream) {
  // The face made with the button goes; so does the executor that runs it.
  FEx.reset();
  if (FStamp) FStamp->SetLinkedObj(nullptr);
  FStamp = nullptr;
  // Whatever the record holds, the button keeps a face linked to its
  // action, also when the record cannot be read.
  try {
    TRepreContnr::LoadFromStream(aStream);
  } catch (...) {
    AdoptFace();
    throw;
  }
  AdoptFace();
}

// Takes the first child as the face when it is a TActionStamp and extracts the others; with no
// children, or another type in front, a new face is made. Either way the existing action is linked
// to it again.
void TStampCompo::AdoptFace() {
  const TObjList members = Children();
  auto *face = members.empty() ? nullptr : dynamic_cast<TActionStamp *>(members.front());
  if (face) {
    for (size_t i = 1; i < members.size(); ++i)
      Extract(members[i]);
    FStamp = face;
    // A book carries a face only when it is not one of the program's own
    // pictures: the store takes the program's from its resources.
    EnsureFacePicture(ContextOf(*this), face->Param.Text);
  } else {
    RepairFace();
    // Without a face there is nothing to link, and LoadFromStream has already dropped the
    // executor.
    if (!FStamp) return;
  }
  FStamp->SetCompo(this);
  if (FAction) {
    FAction->CreateMode(MakingMode(*this));
    FStamp->SetLinkedObj(FAction.get());
  }
  ShareExecutor();
}

void TStampCompo::LoadOption_Old(TMetaStream &aStream) {
  TRepreContnr::LoadOption_Old(aStream);
  if (!FStamp) return;
  // Here the button's points lead and the face follows, the reverse of CreateStamp. The face is
  // placed before it is centred, and ReMake then copies its resulting points back to the button.
  FStamp->SetPolygon(FPolygon);
  if (FStamp->Maker()) FStamp->Maker()->SetCenter();
  if (FMaker) FMaker->ReMake(FPolygon);
  if (TGrabInfo *grabs = GrabInfo())
    for (int i = 0; i < grabs->Count(); ++i) {
      TGrabMode mode = grabs->GetGrabMode(i);
      mode.Exclude(gmShow);
      grabs->SetGrabMode(i, mode);
    }
}

// Answers from the catalogue entry and not from Param.ActType: a page button says yes to atShow
// and awPage but no to atAction, though its record holds it.
bool TStampCompo::ICan(TActKind aTask) {
  return ObjInfo().ActType.Contains(aTask);
}

TRealPoint TStampCompo::BCenter() const {
  return FStamp ? FStamp->BCenter() : TRepreContnr::BCenter();
}

TLink *TStampCompo::GetLink() {
  return FStamp ? FStamp->GetLink() : nullptr;
}

TRect TStampCompo::GetBoundsRect() const {
  return FStamp ? FStamp->BoundsRect() : TRepreContnr::GetBoundsRect();
}

// Whatever part the link is asked from, it is the button itself that takes part in it, not the
// face.
TCommonObj *TStampCompo::LinkObjFrom(TCommonObj *, int, int) {
  return this;
}

// Decided by the dragged object's abilities alone; the button's own state plays no part, and null
// gives false.
bool TStampCompo::CanDrag(TCommonObj *aObj) {
  return aObj && aObj->ICan(atDrag);
}

// The face does the hit test, but the button is reported, so callers get the whole button and not
// its picture.
TCommonObj *TStampCompo::Search(TRealPoint aPos, TSearch aKind) {
  if (SkipSearch(aKind) || !FStamp) return nullptr;
  return FStamp->Search(aPos, aKind) ? this : nullptr;
}

// The face passes a change back to this method. FVisible is set first and the face ignores a value
// it already has, so the two calls end after one round.
void TStampCompo::SetVisible(bool aVisible) {
  FVisible = aVisible;
  for (TCommonObj *member : Children())
    member->SetVisible(aVisible);
}

void TStampCompo::Paint(TCanvas &aCanvas) {
  if (FStamp && FStamp->Visible()) FStamp->Paint(aCanvas);
}

void TStampCompo::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (FStamp) FStamp->DrawObj(aCanvas, aPolygon);
}

void TStampCompo::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  if (FStamp) FStamp->DrawDragImage(aCanvas, aRect);
}

void TStampCompo::DragDraw(TCanvas &aCanvas, TGrabRect &aSave, const TGrabRect &aRect) {
  if (FStamp) FStamp->DragDraw(aCanvas, aSave, aRect);
}

void TStampCompo::ZoomDraw(TCanvas &pCanvas, double pZoom, int px, int py) {
  if (FStamp) FStamp->ZoomDraw(pCanvas, pZoom, px, py);
}

bool TStampCompo::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  return FStamp ? FStamp->CheckForm(pNo, pRect, pOffset) : true;
}

// The face works out the new shape, and its points are copied back at each step so that the
// button's polygon does not lag behind during a drag.
TGrabRect TStampCompo::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) {
  if (!FStamp) return TRepreContnr::FormatGrab(pNo, pOffset, pDragRect, pWidth);
  TGrabRect result = FStamp->FormatGrab(pNo, pOffset, pDragRect, pWidth);
  FPolygon = FStamp->Polygon();
  return result;
}

void TStampCompo::PolygonToGrab(std::span<TRealPoint> aGrab) {
  if (FStamp)
    FStamp->PolygonToGrab(aGrab);
  else
    TRepreContnr::PolygonToGrab(aGrab);
}

// Scales the button's copy and the members by the same rate so they stay aligned: at 1.5 a point
// (10, 20) becomes (15, 30). The hidden action is not a member and is not scaled.
void TStampCompo::ZoomPolygon(long double aRate) {
  for (TRealPoint &p : FPolygon)
    p = TRealPoint{double(p.rx * aRate), double(p.ry * aRate)};
  for (TCommonObj *member : Children())
    if (IRepresent *represent = Supports<IRepresent>(member)) represent->ZoomPolygon(aRate);
}

void TStampCompo::ZoomOnPage(long double aZoom) {
  // The points are scaled first, since Refresh centres and updates the face from them.
  ZoomPolygon(aZoom);
  if (FMaker) FMaker->Refresh();
}

// ---- TActionStamp ----

TObjInfo TActionStamp::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("スタンプ");
  info.Name = kFaceKind;
  info.FormType = {otSurface, otStamp};
  info.ActType = {atShow, atDrag, atSize, atRotate};
  info.Caption = QStringLiteral("スタンプ");
  info.Hint = QStringLiteral("スタンプのサンプル");
  return info;
}

TObjParam TActionStamp::DefaultParam() {
  TObjParam param;
  param.ObjName = kFaceKind;
  param.Layer = 10;
  param.Priority = 50;
  param.ActType = {atShow, atAction};
  param.Grabs = 8;
  param.LineColor = clNone;
  param.FaceColor = clNone;
  param.Coating = true;
  return param;
}

TActionStamp::TActionStamp() : TCustomStamp(DefaultParam()) {}

TActionStamp::~TActionStamp() {
  FEx.reset();
  FLink.reset();
  FMaker.reset();
}

// Only smExec gives the face an executor. The link starts without an object; the button sets it
// through SetLinkedObj.
void TActionStamp::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TActionStampMake>(this);
  FLink = std::make_unique<TStampLink>(this, nullptr);
  if (aMode == smExec) FEx = std::make_unique<TStampExe>(this);
}

void TActionStamp::SetVisible(bool aVisible) {
  // Ends the mutual call with TStampCompo::SetVisible: hiding the face hides the button, which
  // calls back here with the same value and returns at once.
  if (aVisible == FVisible) return;
  FVisible = aVisible;
  if (FCompo) FCompo->SetVisible(aVisible);
}

// Reads nothing from the stream: both mirror flags follow from the transform already in Param, and
// they are set independently of each other.
void TActionStamp::LoadOption(TMetaStream &) {
  const TTransform transform = Param.Transform();
  ImageInfo.Reverse = transform.Contains(tfLineSym);
  ImageInfo.TurnUpside = transform.Contains(tfUpend);
}

QString TActionStampMake::CreateName(bool aForce) {
  return TCustomMaker::CreateName(aForce);
}

void TActionStampMake::Update() {
  TDrawMake::Update();
  // Cleared after the base update, so the stamp counts as holding a picture from then on.
  if (auto *stamp = dynamic_cast<TCustomStamp *>(FSelf)) stamp->ImageInfo.Empty = false;
}

// ---- TStampExe ----

bool TStampExe::Exec(TCircuit &aCircuit, TCommonObj *aAction) {
  // With an action given, that one is performed and the answer is false. Without one the call goes
  // to the linked object's executor and its answer is returned; no link or no executor gives
  // false.
  if (aAction) {
    DoAct(aAction);
    return false;
  }
  TCommonObj *action = FSelf ? FSelf->GetLinkedObj() : nullptr;
  if (!action || !action->Ex()) return false;
  return action->Ex()->Exec(aCircuit, nullptr);
}

// ---- TCompoMaker ----

TStampCompo *TCompoMaker::Compo() const {
  return dynamic_cast<TStampCompo *>(FSelf);
}

// The forwarding methods below ask for the face's maker on each call, as the face can be replaced.
// While there is no face the answer is null and they do nothing.
TCustomMaker *TCompoMaker::FaceMaker() const {
  TStampCompo *compo = Compo();
  return compo && compo->Stamp() ? compo->Stamp()->Maker() : nullptr;
}

void TCompoMaker::Open() {
  if (TCustomMaker *face = FaceMaker()) face->Open();
}

void TCompoMaker::Close() {
  if (TCustomMaker *face = FaceMaker()) face->Close();
}

TCanvas *TCompoMaker::Canvas() {
  TCustomMaker *face = FaceMaker();
  return face ? face->Canvas() : nullptr;
}

void TCompoMaker::Paint(TCanvas &aCanvas) {
  if (TCustomMaker *face = FaceMaker()) face->Paint(aCanvas);
}

void TCompoMaker::SetCenter() {
  if (TCustomMaker *face = FaceMaker()) face->SetCenter();
}

void TCompoMaker::Update() {
  if (TCustomMaker *face = FaceMaker()) face->Update();
}

void TCompoMaker::UpdateDraw(const TGraphic *aGraphic) {
  if (TCustomMaker *face = FaceMaker()) face->UpdateDraw(aGraphic);
}

// Invalidated twice: first for the area shown before the change, then for the area taken after
// centring and updating.
void TCompoMaker::Refresh() {
  Invalidate(false);
  SetCenter();
  Update();
  Invalidate(false);
}

void TCompoMaker::ReMake(const TGrabRect &aGrab) {
  TStampCompo *compo = Compo();
  TCustomMaker *face = FaceMaker();
  if (!compo || !face) return;
  face->ReMake(aGrab);
  const std::vector<TRealPoint> &points = compo->Stamp()->Polygon();
  std::vector<TRealPoint> polygon = compo->Polygon();
  // Copies as many points as both have, so the button keeps its point count: with 8 of its own and
  // 4 from the face, the first 4 are replaced and the rest stay.
  for (size_t i = 0; i < polygon.size() && i < points.size(); ++i)
    polygon[i] = points[i];
  compo->SetPolygon(polygon);
}

void TCompoMaker::ReleaseProperty() {
  TStampCompo *compo = Compo();
  if (compo && compo->Stamp()) {
    // The face is what gets drawn, so a transparency set on the button must reach it before the
    // update.
    compo->Stamp()->Param.Transparency = compo->Param.Transparency;
    compo->Stamp()->UpdateImageInfo();
  }
  Update();
  Invalidate(false);
}

// ---- TCompoAction ----

TObjParam TCompoAction::DefaultParam() {
  TObjParam param;
  param.Layer = 10;
  param.Priority = 50;
  param.Grabs = 0;
  param.LineColor = clBlack;
  param.FaceColor = clNone;
  param.Text = QStringLiteral("Page");
  return param;
}

TCompoAction::TCompoAction(const TObjParam &aParam) : TSingleLinkAction(aParam) {}

TCompoAction::~TCompoAction() {
  FEx.reset();
}

void TCompoAction::AfterConstruction() {
  // Not the action object's set-up: no maker, link or executor yet, no
  // kind name from a catalogue.
  TActionObj::AfterConstruction();
  // The action has no place on the page: no points, and not visible. It is reached through the
  // face's link.
  FPolygon.clear();
  InitGrabInfo();
  FVisible = false;
}

void TCompoAction::CreateMode(TSysMode aMode) {
  // Dropped first, so that switching to a mode other than smExec leaves the action without an
  // executor.
  FEx.reset();
  if (aMode == smExec) FEx = NewExecutor();
}

void TCompoAction::SaveToMStream(TMetaStream &aStream) {
  // A single 32-bit zero stands for the whole action; none of its parameters are written.
  aStream.WriteBuffer(int32_t(0));
}

TBackAction::TBackAction()
    : TCompoAction([] {
        TObjParam param = DefaultParam();
        // Holds until the button's CreateStamp replaces it with the hidden kind.
        param.ObjName = QString::fromUtf16(TBackButton::kKindName);
        return param;
      }()) {}

std::unique_ptr<TExe> TBackAction::NewExecutor() {
  return std::make_unique<TBackActEx>(this);
}

TForwardAction::TForwardAction()
    : TCompoAction([] {
        TObjParam param = DefaultParam();
        param.ObjName = QString::fromUtf16(TForwardButton::kKindName);
        return param;
      }()) {}

std::unique_ptr<TExe> TForwardAction::NewExecutor() {
  return std::make_unique<TForwardActEx>(this);
}

TClearAction::TClearAction()
    : TCompoAction([] {
        TObjParam param = DefaultParam();
        param.ObjName = kinds::PageClear.toString();
        param.ActType += TActType{atShow, awPage};
        return param;
      }()) {}

std::unique_ptr<TExe> TClearAction::NewExecutor() {
  return std::make_unique<TClearActEx>(this);
}

bool TBackActEx::Exec(TCircuit &aCircuit, TCommonObj *) {
  // The caller's circuit is passed by reference and is emptied before the page turns. The step is
  // -1 for the previous page; TForwardActEx passes 1 for the next.
  aCircuit.reset();
  GoPage(FInfo->Context(), -1, true);
  return true;
}

bool TForwardActEx::Exec(TCircuit &aCircuit, TCommonObj *) {
  aCircuit.reset();
  GoPage(FInfo->Context(), 1, true);
  return true;
}

bool TClearActEx::Exec(TCircuit &aCircuit, TCommonObj *) {
  aCircuit.reset();
  PageControl(FInfo->Context()).Execute(TPageAction::ClearPage);
  return true;
}

// ---- The page buttons ----

TObjInfo TBackButton::GetObjInfo() {
  return ButtonInfo(1310, QString::fromUtf16(kKindName), QStringLiteral("ﾎﾞﾀﾝ前頁"),
                    QStringLiteral("前頁を表示するボタン"), QStringLiteral("back_btn.emf"));
}

TBackButton::TBackButton() : TBackButton(DefaultParam()) {
  // Set again here because this constructor delegates to the one taking a record, which does not
  // pass through TStampCompo's default constructor.
  FMakeStamp = true;
}

TBackButton::TBackButton(const TObjParam &aParam)
    : TStampCompo(ButtonParam(aParam, GetObjInfo())) {}

void TBackButton::CreateStamp() {
  // The face comes first, as TakeAction links the action to whatever FStamp holds at that moment.
  TStampCompo::CreateStamp();
  std::unique_ptr<TCompoAction> action = NewObject<TBackAction>();
  action->Param.ObjName = kHiddenKind;
  action->Name = QStringLiteral("前頁アクション");
  TakeAction(std::move(action));
}

TObjInfo TForwardButton::GetObjInfo() {
  return ButtonInfo(1300, QString::fromUtf16(kKindName), QStringLiteral("ﾎﾞﾀﾝ次頁"),
                    QStringLiteral("次頁を表示するボタン"), QStringLiteral("forward_btn.emf"));
}

TForwardButton::TForwardButton() : TForwardButton(DefaultParam()) {
  FMakeStamp = true;
}

TForwardButton::TForwardButton(const TObjParam &aParam)
    : TStampCompo(ButtonParam(aParam, GetObjInfo())) {}

void TForwardButton::CreateStamp() {
  TStampCompo::CreateStamp();
  std::unique_ptr<TCompoAction> action = NewObject<TForwardAction>();
  action->Param.ObjName = kHiddenKind;
  action->Name = QStringLiteral("次頁アクション");
  TakeAction(std::move(action));
}

TObjInfo TPageClearButton::GetObjInfo() {
  return ButtonInfo(1330, kinds::PageClear.toString(), QStringLiteral("頁クリア"),
                    QStringLiteral("頁を初期表示するボタン"), QStringLiteral("PageClear.emf"));
}

TPageClearButton::TPageClearButton() : TPageClearButton(DefaultParam()) {
  FMakeStamp = true;
}

TPageClearButton::TPageClearButton(const TObjParam &aParam)
    : TStampCompo(ButtonParam(aParam, GetObjInfo())) {}

void TPageClearButton::CreateStamp() {
  TStampCompo::CreateStamp();
  std::unique_ptr<TCompoAction> action = NewObject<TClearAction>();
  action->Param.ObjName = kHiddenKind;
  TakeAction(std::move(action));
}

// The first open is an ordinary one and sets FOpend; a later one clears the page instead if
// ResetsOnOpen agrees. Without an action that can run, each open is ordinary and FOpend is left
// alone.
void TPageClearButton::Open(int aPNo) {
  if (!FAction || !FAction->Ex()) {
    TStampCompo::Open(aPNo);
    return;
  }
  if (FOpend && ResetsOnOpen()) {
    PageControl(ContextOf(*this)).Execute(TPageAction::ClearPage);
    return;
  }
  TStampCompo::Open(aPNo);
  FOpend = true;
}

// ---- Registration ----

void RegisterStampButtonClasses(TObjClassList &aList) {
  // The hidden actions are not listed: the buttons' CreateStamp makes them directly.
  aList.Add<TActionStamp>();
  aList.Add<TBackButton>();
  aList.Add<TForwardButton>();
  aList.Add<TPageClearButton>();
}

} // namespace lumora
