#pragma once
// The object cutter "オブジェ・カッター": a pair of scissors on the page. In
// presentation the pupils drag it so that its blade crosses a figure and
// click its right finger ring: every figure under the blade is split along
// the blade into two free polygons "被切断OBJ", which take the figure's
// place. A click on the left ring sends the blade back to its home length.
//
// The scissors' polygon has five points:
//   P0 left finger ring   (presentation: a click sends the blade home)
//   P1 right finger ring  (presentation: a click cuts)
//   P2 pivot              (dragging it moves the whole scissors)
//   P3 blade start        (dragging it moves everything but the blade tip)
//   P4 blade tip          (dragging it moves only the tip)
// The blade is the segment P3-P4. Every grip is the scissors' own (gfOwn):
// they draw and hit-test them on 23 x 23 squares (times the system zoom in
// presentation).
//
// TCutterObj is the author class (the teacher places it and can drag only
// the blade's ends), TCutterObjEx the presentation class that cuts through
// its executor TCutterExe and its cut geometry TCutter.
#include <span>
#include <vector>

#include "core/book/Iterators.h"
#include "core/drawable/DrawExe.h"
#include "core/drawable/RepreContnr.h"
#include "core/model/Interfaces.h"
#include "figures/Polygons.h"
#include "shell/books/AuthorPageZoom.h"

namespace lumora {

class TObjClassList;

// A piece of a cut figure: a free polygon that carries the cut figure's
// record (colours, width, layer, abilities) under its own kind name.
class TCutedObj : public TkOctagonf {
  LUMORA_OBJECT(TCutedObj, TkOctagonf)
public:
  static constexpr const char16_t *kKindName = u"被切断OBJ";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // The piece of aParent whose outline is aGrabs, closed by a repeat of
  // its first point (the repeat is dropped). Null for fewer than three
  // points.
  static std::unique_ptr<TCutedObj> Construct(TCommonObj *aParent,
                                              std::span<const TRealPoint> aGrabs);

  // The vertex farthest from vertex pGrab (the first of equals).
  int OppositeGrab(int pGrab) override;

protected:
  TCutedObj() : TCutedObj(DefaultParam()) {}
  explicit TCutedObj(const TObjParam &aParam);
};

// The scissors in author mode.
class TCutterObj : public TRepreContnr, public IOwnGrab, public IPageZoom {
  LUMORA_OBJECT(TCutterObj, TRepreContnr)
public:
  static constexpr const char *kIconSvg = "scissors.svg";
  static constexpr bool kDraggedAsTool = true;
  static constexpr bool kUndoable = false;
  static constexpr TKindPanels kPanels = TKindPanels::NamesOnly;
  static constexpr int kPoints = 5;
  // The side of a grip square at zoom 1.
  static constexpr int kGrip = 23;
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // The grip the last press in presentation found on the blade (3 or 4);
  // -1 otherwise.
  int FActiveGrab = -1;

  // The maker TCutterMake; in presentation also the executor TCutterExe.
  void CreateMode(TSysMode aMode) override;
  // The abilities of the catalogue (a container answers only atShow): the
  // presentation page's hit test takes an object that can be dragged or
  // sized.
  bool ICan(TActKind aTask) override { return ObjInfo().ActType.Contains(aTask); }
  // The handle: P0-P2, P1-P2, P2-P3-P4.
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  using TRepreContnr::DrawObj;
  // Blade, rings, pivot, blade start and blade head.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  using TRepreContnr::Move;
  // All five points move (relative, or so that P0 lands on aOffset).
  void Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) override;
  using TRepreContnr::Paint;
  // The maker's picture.
  void Paint(TCanvas &aCanvas) override;
  // In a grip square, or within 5 pixels of the segment P2-P3.
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  // 0<->1, 2->4, 3->4, 4->3, else 2.
  int AnchorGrab(int pGrab) override;
  // Only the blade's ends (grips 3 and 4) may be dragged.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // The grip moves; with grip 3 the handle (P0-P2) follows.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // A stored polygon of fewer than five points is no pair of scissors
  // (the page keeps the bytes in a placeholder); extra points are dropped.
  void ReadPayload(TMetaStream &aStream) override;

  // ---- IOwnGrab ----
  // Grips 3 and 4: the point lies in their grip square.
  bool PtInGrab(int aNo, int X, int Y) override;
  // Grips 0 to 2: the pivot with a yellow centre.
  void DrawGrab(TCanvas &aCanvas, int aNo) override;
  // The grip square centred on (0, 0).
  TRect GetGrabRect(int aNo) override;

  // ---- IPageZoom ----
  // The author page's zoom: the pivot and the tip scale with the page, the
  // rest keeps its place relative to the pivot, so the scissors keep their
  // size.
  void ZoomOnPage(long double aZoom) override { ZoomCutter(aZoom); }

  void ZoomCutter(long double aZoom);
  // The aSize x aSize square whose top left is aPoint - (aSize/2, aSize/2),
  // rounded half away from zero.
  static TRect GrabSquare(TRealPoint aPoint, double aSize);
  // The grip side for this class (23, times the zoom in presentation).
  virtual double GripSize() const { return kGrip; }
  // The head's triangle at the end of the blade aBlade.
  virtual std::array<TPoint, 3> BladeHead(const TRealLine &aBlade) const;
  // Draws the blade head filled; answers its bounds.
  TRect DrawBladeHead(TCanvas &aCanvas, const TRealLine &aBlade);
  // The pivot at P2 with a centre of aCentre.
  void DrawPivot(TCanvas &aCanvas, TColor aCentre);
  // Point i of the polygon ((0, 0) when missing).
  TRealPoint P(int i) const;

protected:
  TCutterObj() : TCutterObj(DefaultParam()) {}
  explicit TCutterObj(const TObjParam &aParam);
  // Grab record of five grips, every one the scissors' own and visible.
  void AfterConstruction() override;
  void InitOwnGrips();
};

// The scissors in presentation mode.
class TCutterObjEx : public TCutterObj {
  LUMORA_OBJECT(TCutterObjEx, TCutterObj)
public:
  static TObjInfo GetObjInfo();

  // The cut geometry of a blade across one figure.
  class TCutter {
  public:
    // The blade line.
    void Set切断線(TRealPoint aPos1, TRealPoint aPos2);
    // Whether the blade cuts aTarget into two: it crosses the outline
    // exactly twice, through the inside, not along one edge, over more
    // than 1.4 pixels. On success the two closed outlines are ready.
    bool 交差判定(TCommonObj *aTarget);
    // The pieces of the last successful test.
    std::unique_ptr<TCutedObj> Construct_A(TCommonObj *aTarget) const;
    std::unique_ptr<TCutedObj> Construct_B(TCommonObj *aTarget) const;

    const TRealLine &Blade() const { return F切断線; }
    // A, ..., B, A and A, B, ..., A.
    const TGrabRect &PathA() const { return FPath_A; }
    const TGrabRect &PathB() const { return FPath_B; }

  private:
    void SetPath_A(const std::vector<TRealPoint> &aPosList);
    void SetPath_B(const std::vector<TRealPoint> &aPosList);

    TRealLine F切断線;
    TRealLine FLine; // A and B
    TGrabRect FPath_A;
    TGrabRect FPath_B;
    int FIdA = -1;
    int FIdB = -1;
  };

  // Whether the blade currently crosses a figure it can cut.
  bool FEnable = false;
  // The blade's home vector P4 - P3.
  TRealPoint FHome;

  TCutter &CutLine() { return FCutLine; }

  // The record's options, then the home vector from the points read.
  void LoadOption(TMetaStream &aStream) override;
  // The same offset as the author's; the active grip decides what moves:
  // 4 only the tip, 3 all but the tip, otherwise everything.
  void Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) override;
  // The maker's SetCenter and Update.
  void ReMake() override;
  // Only the five grip squares.
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  // Every point times aRate; the home vector taken again.
  void ZoomPolygon(long double aRate) override;
  // A press on a ring arms a click (atAction instead of atDrag), on the
  // pivot or the blade a drag; True only for grips 3 and 4 hit.
  bool PtInGrab(int aNo, int X, int Y) override;
  // Grip 0 disarms, grip 2 collects the figures under the blade and draws
  // the pivot, grip 4 fills the right ring blue when a click would cut,
  // else the left ring red.
  void DrawGrab(TCanvas &aCanvas, int aNo) override;
  double GripSize() const override;
  std::array<TPoint, 3> BladeHead(const TRealLine &aBlade) const override;

  // Snaps the blade's ends onto grab points of aTarget within their grip
  // squares (the start moving the handle along).
  void AdsorbGrab(TCommonObj *aTarget);
  // The blade P3-P4 against aTarget.
  bool 交差判定(TCommonObj *aTarget);
  // Whether aTarget is driven by an animation on the page.
  bool IsAnimObj(TCommonObj *aTarget);
  // Collects the figures the blade would cut into the executor's list;
  // whether there is any.
  bool CollectTargets();
  // aPos in the left ring's square: the blade goes home; True.
  bool GoHomePosition(TPoint aPos);
  // The tip put back at P3 + aHome, the scissors dragged again.
  void HomePosition(TRealPoint aHome);

protected:
  TCutterObjEx() : TCutterObjEx(DefaultParam()) {}
  explicit TCutterObjEx(const TObjParam &aParam);

private:
  TCutter FCutLine;
};

class TCutterMake : public TRepreMake {
public:
  using TRepreMake::TRepreMake;
  // The grip squares of P0 to P3 and the blade head, grown by the width.
  void SetCenter() override;
  // Invalidate, SetCenter, Update, Invalidate.
  void Refresh() override;
};

// The scissors' executor: a click on the right ring cuts the listed
// figures.
class TCutterExe : public TDrawExe {
public:
  explicit TCutterExe(TCommonObj *aSelf) : TDrawExe(aSelf) {}

  // The click point is the circuit's first object's rotation centre. In the
  // left ring: the blade goes home, False. Otherwise, when the blade is
  // armed, every listed figure the blade still cuts is separated and
  // removed; the blade goes home; True once a figure was cut.
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
  // Hides aTarget and inserts its two pieces behind it (B behind A); a
  // figure that snaps has the pieces join the snapping map and the cut
  // recorded as one undo step.
  void Separate(TCommonObj *aTarget);
  void AddObj(TCommonObj *aObj);
  // The first listed figure still on the shown page, taken off the list;
  // null when none is left.
  TCommonObj *PeekObj();
  void ClearList() { FList.clear(); }
  int Count() const { return int(FList.size()); }

private:
  // The figures by id: one may leave the page between the collection and
  // the click.
  std::vector<int64_t> FList;
};

// The walk over a page for figures the scissors can cut.
class TCutIterator : public TLmIterator {
public:
  TCutIterator(TCustomCompo *aPage, TCutterObjEx *aCutter);
  TCutterObjEx *Cutter() const { return FCutter; }

private:
  TCutterObjEx *FCutter;
};

class TCutHasNext : public TLmHasNext {
public:
  TCutHasNext(THasNext *aParent, TCustomCompo *aCompo);
  // A shown figure of the "図形" section, no composite, linked to nothing,
  // that no object links to and no animation drives, which the blade
  // (snapped onto it first) cuts.
  bool IsTarget(TCommonObj *aObj) override;

protected:
  // File-container compounds are not entered.
  bool Enters(TLmCompo *) override { return false; }

private:
  TCutterObjEx *FCutter = nullptr;
};

void RegisterCutter(TObjClassList &aList);

} // namespace lumora
