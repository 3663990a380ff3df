#pragma once
// Stamp-faced action buttons: a page object that looks like a picture and
// does one thing when clicked in presentation: "前ページボタン" pages back,
// "次ページボタン" pages forward, "ページクリア" puts the page back as it
// was when presentation began.
//
// A button is a small composite (TStampCompo) whose only member is its face
// (TActionStamp, kind "アクションスタンプ"), a stamp of the picture named by
// the class's catalogue record. The face is linked to a hidden action
// (TCompoAction) that does the work: a click runs the face's executor,
// which passes the run to the hidden action's executor. The hidden action
// is never stored: every construction makes it again, the button owns it,
// and reading a stored button links the stored face to it.
//
// Stored form: the button's object record, the child count 1 and the
// face's record (a stamp record without options). A hidden action asked to
// write itself writes only the size 0.
//
// The face pictures are the program's own drawings ("back_btn.emf",
// "forward_btn.emf", "PageClear.emf" among its pictures); they are put in
// the stamp store under those names before a face is made, and before a
// stored face is adopted (a book does not carry the program's own faces).
#include <memory>
#include <span>

#include "core/drawable/ActionObj.h"
#include "core/drawable/DrawExe.h"
#include "core/drawable/RepreContnr.h"
#include "core/model/Link.h"
#include "core/pictures/CustomStamp.h"
#include "presentation/PageActions.h"
#include "shell/books/AuthorPageZoom.h"

namespace lumora {

class TActionStamp;
class TCompoAction;
class TCoreContext;
class TObjClassList;

// Puts the program's picture aName (":/pictures/") in the stamp store of
// aContext when the store holds no picture of that name. False when the
// program has no such picture.
bool EnsureFacePicture(const TCoreContext &aContext, const QString &aName);

// ---- The compound ----

class TStampCompo : public TRepreContnr, public IPageZoom {
  LUMORA_ABSTRACT_OBJECT(TStampCompo, TRepreContnr)
public:
  // ObjName "ボタン", layer 10, priority 50, ActType [atShow, atAction],
  // line width 1 in black, 8 grabs, no face colour.
  static TObjParam DefaultParam();
  // Unlinks the face from the hidden action before both go.
  ~TStampCompo() override;

  // The face: a new face stamp becomes the only member: named after the
  // button's kind, showing the class's catalogue picture (put in the store
  // first), laid out at its default size. The button takes its polygon and
  // runs through an executor of the face's.
  virtual void CreateStamp();

  TActionStamp *Stamp() const { return FStamp; }
  // The hidden action; null when the class has none.
  TCompoAction *Action() const { return FAction.get(); }

  // ---- TCommonObj ----
  // By the catalogue record, as every drawable object.
  bool ICan(TActKind aTask) override;
  // The face's.
  TRealPoint BCenter() const override;
  TLink *GetLink() override;
  TRect GetBoundsRect() const override;
  // The button itself.
  TCommonObj *LinkObjFrom(TCommonObj *aObj, int aX, int aY) override;
  // Whether aObj is given and answers atDrag.
  bool CanDrag(TCommonObj *aObj) override;
  // None when aKind passes the button by; else the button when its face is
  // hit.
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  // Its own visibility and every member's.
  void SetVisible(bool aVisible) override;
  // The face paints while it is visible.
  void Paint(TCanvas &aCanvas) override;
  using TRepreContnr::DrawObj;
  using TRepreContnr::Paint;
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  void DragDraw(TCanvas &aCanvas, TGrabRect &aSave, const TGrabRect &aRect) override;
  void ZoomDraw(TCanvas &pCanvas, double pZoom, int px, int py) override;
  // The stored face replaces the face made with the button: it is linked
  // to the hidden action, which gets its companions for the mode. A record
  // whose first member is missing or is no face gets a face made anew, in
  // the button's place; members after the face are dropped.
  void LoadFromStream(TStream &aStream) override;
  // The oldest option layout: the face takes the button's polygon, the
  // button is made again, and no grab shows.
  void LoadOption_Old(TMetaStream &aStream) override;

  // ---- IRepresent ----
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // The face's; then the button takes the face's polygon.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  // Every point of the button times aRate, then every member's.
  void ZoomPolygon(long double aRate) override;

  // ---- IPageZoom ----
  // ZoomPolygon, then the maker's Refresh.
  void ZoomOnPage(long double aZoom) override;

protected:
  TStampCompo();
  explicit TStampCompo(const TObjParam &aParam);
  // Companions, grab record, visible; the parameterless construction also
  // makes the face (CreateStamp).
  void AfterConstruction() override;
  // The maker TCompoMaker in every mode.
  void CreateMode(TSysMode aMode) override;

  // The button owns aAction; the face links it, and it gets its companions
  // for the making context's mode.
  void TakeAction(std::unique_ptr<TCompoAction> aAction);
  // The button runs through an executor of its face's (none outside
  // presentation).
  void ShareExecutor();

  TActionStamp *FStamp = nullptr;
  std::unique_ptr<TCompoAction> FAction;

  // Set by the parameterless construction: AfterConstruction makes the
  // face.
  bool FMakeStamp = false;

private:
  // After reading: the first member is the face (the others go), linked to
  // the hidden action; a record without one gets a face made anew.
  void AdoptFace();
  // The face for a record that had none: made new, at the button's
  // polygon when that has the face's eight points.
  void RepairFace();
};

// ---- The face ----

class TActionStamp : public TCustomStamp {
  LUMORA_OBJECT(TActionStamp, TCustomStamp)
public:
  static constexpr const char16_t *kKindName = u"アクションスタンプ";
  static TObjInfo GetObjInfo();
  // ObjName "アクションスタンプ", layer 10, priority 50, ActType [atShow,
  // atAction], 8 grabs, no line, no face colour, coated.
  static TObjParam DefaultParam();
  ~TActionStamp() override;

  // The button the face belongs to.
  TRepreContnr *Compo() const { return FCompo; }
  void SetCompo(TRepreContnr *aCompo) { FCompo = aCompo; }

  double GetObjAngle() override { return TDrawObj::GetObjAngle(); }
  void SetObjAngle(double aAngle) override { TDrawObj::SetObjAngle(aAngle); }
  // The maker TActionStampMake and the link TStampLink; in presentation
  // also the executor TStampExe.
  void CreateMode(TSysMode aMode) override;
  // Nothing when unchanged; otherwise its own and its button's (so face
  // and button always agree).
  void SetVisible(bool aVisible) override;
  // No options of its own: the mirror flags come from Param.Transform.
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &) override {}
  // The face is linked by its button, never by a stored id.
  int64_t GetLinkedId() const override { return 0; }
  void SetLinkedId(int64_t) override {}

protected:
  TActionStamp();

private:
  TRepreContnr *FCompo = nullptr;
};

class TActionStampMake : public TStampMake {
public:
  using TStampMake::TStampMake;
  // The default name of the kind the face is named after.
  QString CreateName(bool aForce) override;
  // Records the face, moved or not.
  void Update() override;
};

// The face's link: none can be made or drawn by hand.
class TStampLink : public TSingleLink {
public:
  using TSingleLink::TSingleLink;
  bool CanLink(TCommonObj *) override { return false; }
  bool DoLink(TCommonObj *) override { return false; }
  void DragLinkLine(int, int) override {}
  TRect DrawLinkLine(TCanvas &, const TRect &) override { return {}; }
};

class TStampExe : public TDrawExe {
public:
  using TDrawExe::TDrawExe;
  // With an action: the face carries it out; False. Without: the run
  // passes to the face's linked object (the hidden action); its answer,
  // False when there is none.
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
};

// The button's maker: the face's maker does the work.
class TCompoMaker : public TCustomMaker {
public:
  using TCustomMaker::TCustomMaker;
  void Open() override;
  void Close() override;
  TCanvas *Canvas() override;
  void Paint(TCanvas &aCanvas) override;
  void SetCenter() override;
  void Update() override;
  void UpdateDraw(const TGraphic *aGraphic) override;
  // Invalidate, SetCenter, Update, Invalidate.
  void Refresh() override;
  // The face is made again from the grab points; the button takes the
  // face's points (as many as its polygon holds).
  void ReMake(const TGrabRect &aGrab) override;
  // The button's transparency goes to the face; then Update and
  // Invalidate.
  void ReleaseProperty() override;

private:
  TStampCompo *Compo() const;
  TCustomMaker *FaceMaker() const;
};

// ---- The hidden action ----

class TCompoAction : public TSingleLinkAction {
  LUMORA_ABSTRACT_OBJECT(TCompoAction, TSingleLinkAction)
public:
  // No name, layer 10, priority 50, no abilities, no grab, line colour
  // black, no face colour, Text "Page".
  static TObjParam DefaultParam();
  ~TCompoAction() override;

  // No maker and no link; the executor in presentation (the subclass's).
  void CreateMode(TSysMode aMode) override;
  using TSingleLinkAction::Move;
  void Move(TRealPoint, TObjList *, bool) override {}
  // Never stored: the size 0 alone, and nothing is read.
  void SaveToMStream(TMetaStream &aStream) override;
  void LoadFromMStream(TMetaStream &) override {}

protected:
  explicit TCompoAction(const TObjParam &aParam);
  // No polygon, a grab record, invisible.
  void AfterConstruction() override;
  // The executor of presentation mode.
  virtual std::unique_ptr<TExe> NewExecutor() = 0;
};

class TBackAction : public TCompoAction {
  LUMORA_OBJECT(TBackAction, TCompoAction)
protected:
  TBackAction();
  std::unique_ptr<TExe> NewExecutor() override;
};

class TForwardAction : public TCompoAction {
  LUMORA_OBJECT(TForwardAction, TCompoAction)
protected:
  TForwardAction();
  std::unique_ptr<TExe> NewExecutor() override;
};

class TClearAction : public TCompoAction {
  LUMORA_OBJECT(TClearAction, TCompoAction)
protected:
  TClearAction();
  std::unique_ptr<TExe> NewExecutor() override;
};

// One page back, relative; the run ends here. True.
class TBackActEx : public TPageEx {
public:
  using TPageEx::TPageEx;
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
};

// One page forward.
class TForwardActEx : public TPageEx {
public:
  using TPageEx::TPageEx;
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
};

// The page reset, asked of the page control.
class TClearActEx : public TPageEx {
public:
  using TPageEx::TPageEx;
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
};

// ---- The page buttons ----

class TBackButton : public TStampCompo {
  LUMORA_OBJECT(TBackButton, TStampCompo)
public:
  static constexpr const char16_t *kKindName = u"前ページボタン";
  static TObjInfo GetObjInfo();
  // The face, then the hidden action "前頁アクション".
  void CreateStamp() override;

protected:
  TBackButton();
  explicit TBackButton(const TObjParam &aParam);
};

class TForwardButton : public TStampCompo {
  LUMORA_OBJECT(TForwardButton, TStampCompo)
public:
  static constexpr const char16_t *kKindName = u"次ページボタン";
  static TObjInfo GetObjInfo();
  // The face, then the hidden action "次頁アクション".
  void CreateStamp() override;

protected:
  TForwardButton();
  explicit TForwardButton(const TObjParam &aParam);
};

class TPageClearButton : public TStampCompo {
  LUMORA_OBJECT(TPageClearButton, TStampCompo)
public:
  // Param.ObjValue of a button that resets its page when it is opened
  // again.
  static constexpr int32_t kOnPageOpen = 9;

  static TObjInfo GetObjInfo();
  // The face, then the hidden page-reset action.
  void CreateStamp() override;
  // In presentation, opened again with the switch on, it asks for the page
  // reset instead of opening; otherwise it opens and notes it was opened.
  void Open(int aPNo) override;

  // The switch "ON頁で作動" (Param.ObjValue 9 on, 0 off).
  bool ResetsOnOpen() const { return Param.ObjValue() > 0; }
  void SetResetsOnOpen(bool aValue) { Param.SetObjValue(aValue ? kOnPageOpen : 0); }
  // Opened once in presentation since it was made.
  bool Opened() const { return FOpend; }

protected:
  TPageClearButton();
  explicit TPageClearButton(const TObjParam &aParam);

private:
  bool FOpend = false;
};

// Registers the face and the three page buttons.
void RegisterStampButtonClasses(TObjClassList &aList);

} // namespace lumora
