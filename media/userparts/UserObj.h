#pragma once
// User parts "オリジナル": a composite page object that the teacher builds
// from ordinary page objects and then places, moves, scales, rotates and
// links like one object. A part is stored inside the book like any
// composite, and on its own as a part file (".lmo"): a book file of the
// current format that holds the part where a book holds its pages, with
// nine description lines and a thumbnail of the part.
//
// TCustomUserObj is the part of either mode, TUserObjDe the author-side
// part (the class registered under the kind in author mode), TUserObjMaker
// the maker of both, TUserObjLink the link object of a part (a part links
// nothing itself; its connectors do), and TSaveIterator the filtered walk
// the book-file writer collects a part's stamps, pictures and media with.
//
// Ownership: unlike other composites, a part's pool owns its children:
// removing a child, emptying the pool or freeing the part frees them.
//
// Polygon: eight points, the corners top-left, top-right, bottom-right,
// bottom-left, then the middles of the left, right, top and bottom edges;
// the grab points have the same roles. A new part is the rectangle
// (0, 0)-(140, 50).
//
// A new part holds an input "オリジ入力", an output "オリジ出力" and a
// rotation centre "User中心" (media/userparts/UserIO.h), made by kind name
// through the class registry.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/book/Iterators.h"
#include "core/book/LmCompo.h"
#include "core/drawable/MakeObj.h"
#include "core/model/Interfaces.h"
#include "core/model/KindNames.h"
#include "core/model/Link.h"

namespace lumora {

class TMetaPage;
class TObjClassList;

// The kind names of a part and of its connectors and centre.
inline constexpr const char16_t *kUserObjKind = kinds::UserPart.utf16();
inline constexpr const char16_t *kUserInputKind = kinds::UserInput.utf16();
inline constexpr const char16_t *kUserOutputKind = kinds::UserOutput.utf16();
inline constexpr const char16_t *kUserCenterKind = kinds::UserCenter.utf16();
// The extension of part files.
inline constexpr const char16_t *kUserObjExt = u".lmo";
// The last description line of a part file.
inline constexpr const char16_t *kUserObjReserveLine =
    u"－－－－－予備エリア－－－－－５０バイト－－－－－";

// Shown when a part is to be made from a file that is no part file; by
// default a file alert with its OK button only. Tests replace it in the
// context the parts are made in; an empty alert puts the default back.
using TUserPartAlert = std::function<void(const QString &aText)>;
void SetUserPartAlert(TCoreContext &aContext, TUserPartAlert aAlert);
// The alert's text for aFile.
QString NotUserPartFileMessage(const QString &aFile);

// The description lines a metafile exported from a part gives when it is
// imported: six lines, the name, producer, password and date (lines 1 to 4)
// taken from the EMF header's texts; all empty when it has none.
QStringList EmfDescriptionLines(const QByteArray &aEmf);
// The message a part without a figure is refused with when saved to aPath.
QString EmptyPartMessage(const QString &aPath);

// Whether aObj is a child that takes no part in a part's drawn outline:
// the part itself, an action object, an object that cannot show, a
// rotation centre, or a system object.
bool IsAuxiliaryObj(TCommonObj *aObj, TCommonObj *aPart);

class TCustomUserObj : public TLmCompo {
  LUMORA_ABSTRACT_OBJECT(TCustomUserObj, TLmCompo)
public:
  static constexpr bool kUserMadePart = true;
  LUMORA_OWNS_CHILDREN;
  // Frees the maker, then the children.
  ~TCustomUserObj() override;

  // ---- TCommonObj ----
  TLink *GetLink() override;
  // The linked object of the first output connector that has one.
  TCommonObj *GetLinkedObj() override;
  // The maker TUserObjMaker.
  void CreateMode(TSysMode aMode) override;
  // Empties the pool, reads the record and the children, then the bounds
  // from the outline and the maker's SetCenter.
  void LoadFromStream(TStream &aStream) override;
  bool ICan(TActKind aTask) override { return aTask == atShow; }
  using TLmCompo::Move;
  // An absolute offset counts from polygon point 0; every child that does
  // not hold the part moves by the offset, then the part's own polygon.
  void Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) override;
  // Each child's maker SetCenter, then its ReMake.
  void ReMake() override;
  // Children with grabs (and "アニメ編集") scale; fixed-size children only
  // move with the scaling of their centres. A rate below -100 counts as
  // -100. The part's own polygon is not touched.
  void Scaling(double aRate, TRealPoint aOrg) override;
  // Every child resolves its stored link ids against aCompo, or against
  // the part when aCompo is null.
  void UpdateLink(TCommonObj *aCompo) override;
  // The centre child's centre, else the centre of the four corners.
  TRealPoint BCenter() const override;
  // The overlapped children in front of aObjList are re-made once each.
  void ReMakeFrontObj(TCommonObj *aObjList, TObjList *aOverTopList) override;
  TRealPoint GetRCenter() const override { return FRCenter; }

  // ---- TLmCompo ----
  // A walk over the part's objects of kind aObj or form type aType.
  std::unique_ptr<TLmIterator> CreateIterator(TObjType aType, const QString &aObj) override;
  std::unique_ptr<TLmIterator> CreateIterator(TActKind aAct) override;
  std::unique_ptr<TLmIterator> CreateIterator(TObjType aType, const QString &aObj,
                                              TStream *) override {
    return CreateIterator(aType, aObj);
  }
  // The file container's reading, then the children's links resolve
  // inside the part.
  bool LoadFromFile(const QString &aFile, QString &aHeader) override;
  // The part's own media files; the uses the open book's objects make of
  // the media folder's files are left as they were.
  void SaveMediaTable(TStream &aStream) override;

  // ---- The part's own ----
  // The first child that is a rotation centre; null when none.
  TCommonObj *GetCenterObj() const;
  // Recomputes the outline from the children (without the auxiliary ones
  // when aExceptAction): polygon points 0 to 7 become its corners and
  // middles; answers the outline rounded to whole pixels.
  TRect FrontRect(bool aExceptAction);
  // The grab opposite aGrabNo, or the centre child's point, becomes the
  // rotation centre; answers the angle the drag of that grab by aOffSet
  // turns about it.
  double RotateAngle(int aGrabNo, TRealPoint aOffSet, TGrabRect &aRect);
  // Turns the polygon and every child by aAngle about the rotation centre.
  void RotateBy(double aAngle);
  // Moves by aOffset when aScaleRate is 1 (within 0.001), else scales by
  // aScaleRate about aScaleOrg (aOffset ignored) and re-makes.
  void MoveAndScale(TRealPoint aOffset, TRealPoint aScaleOrg, double aScaleRate);
  // The part's priority changed from aOld: the children that show keep
  // their order relative to it.
  void PriorityChange(int aOld);
  // Draws the part's link lines clipped by aClipRect; answers the area
  // drawn over. Nothing in the base.
  virtual TRect DrawLinkLine(TCanvas &aCanvas, const TRect &aClipRect);
  // The point the part turns about: (0, 0) here; the presentation part's
  // centre child, else its centre.
  virtual TRealPoint RotateCenterPoint() { return {0, 0}; }
  // The children other than the part, in pool order.
  using TLmCompo::Children;
  // Tells every connector among the children that the part holds it.
  void AdoptConnectors();
  // Ends the scaling in progress.
  void ResetScale() { FScaleRate = 1.0; }

  // Fixed point and factor of the scaling in progress (1 when none).
  TRealPoint ScaleOrg() const { return FScaleOrg; }
  double ScaleRate() const { return FScaleRate; }

protected:
  explicit TCustomUserObj(const TObjParam &aParam);
  void AfterConstruction() override;
  // A pool that owns the children.
  std::unique_ptr<TAbObjectPool> NewPool() const override;

  std::unique_ptr<TLink> FLink;
  TRealPoint FScaleOrg;
  double FScaleRate = 1.0;
};

class TUserObjDe : public TCustomUserObj, public IRepresent, public IUserPartDoc {
  LUMORA_OBJECT(TUserObjDe, TCustomUserObj)
public:
  static TObjInfo GetObjInfo();
  // The record every new part starts from.
  static TObjParam DefaultParam();

  // ---- TCommonObj ----
  // Only the part's own flag: the children keep theirs.
  void SetVisible(bool aVisible) override;
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  // The part's reading, then the maker's Close and Update.
  void LoadFromStream(TStream &aStream) override;
  // The member a link drawn from aObj at (aX, aY) attaches to: a
  // connector under the point, by the rules of parts and connectors.
  TCommonObj *LinkObjFrom(TCommonObj *aObj, int aX, int aY) override;
  using TCustomUserObj::DrawObj;
  // Every child, then a dotted frame through the four corners.
  void DrawObj(TCanvas &aCanvas) override;
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // "編集終了" ends the editing of the part; "編集開始" opens the board
  // over it when a board is installed. Other commands answer false.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // The composite's paint; while the part is edited and function objects
  // are drawn on top, those children once more over the others.
  void Paint(TCanvas &aCanvas) override;
  using TCustomUserObj::Paint;
  // While edited: the children (function objects first when they are
  // drawn on top). Otherwise the part itself when any child is hit.
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  // Links drawn to a part end at its first input connector.
  TRealPoint GetLinkPos() const override;
  // New ids for the part and every child, the links kept under them.
  void ReName(int64_t aId) override;
  // A rotation centre goes only while the part holds another one.
  bool RemoveObj(TCommonObj *&aObj) override;
  // Each output connector draws its link lines, clipped by what the one
  // before answered.
  TRect DrawLinkLine(TCanvas &aCanvas, const TRect &aClipRect) override;

  // ---- The part file ----
  void SaveDescription(TStream &aStream) override;
  // A "サムネール" of the part, 178 x 148 around a 160 x 120 picture.
  void SaveThumbnail(TStream &aStream) override;
  // Known from the part's outline before the thumbnail is drawn.
  int64_t ThumbnailBytes() override;
  // The description lines are read into Description().
  void ReadDescription(TStream &aStream) override;
  // Drops the system children for good, moves the part so that its
  // outline starts at (0, 0), writes the file and moves it back (while the
  // file is synced once every byte is written); false (after the writer's
  // message) when the file could not be written.
  bool SaveToFile(const QString &aFile, const QString &aOption) override;
  // Exports the drawing of the part's figures (connectors, centre and
  // system objects left out) as an enhanced metafile of their outline's
  // size, with the producer as its creator and "name;password;date" as its
  // description. A part without such a figure is refused like an empty
  // part; a file that cannot be written is said in one message. The part
  // stands where it stood afterwards in every case; false after a message.
  virtual bool SaveToEMF(const QString &aFile);
  // Whether any child is drawn in the part's outline (not auxiliary).
  bool HasDrawableChild();

  // ---- IUserPartDoc ----
  QStringList Description() const override { return FDescription; }
  // The lines, then the bounds' width and height and the reserve line.
  void SetDescription(const QStringList &aLines) override;
  TRect Outline() override { return FrontRect(false); }
  bool IsNewObj() const override { return FNewObj; }
  bool Editing() const { return FEditing; }

  // ---- IRepresent ----
  void Rotate(double aAngle, std::span<TRealPoint> aPoints) override;
  double RotateAngle(int aGrabNo, TRealPoint aOffSet, TGrabRect &aRect) override {
    return TCustomUserObj::RotateAngle(aGrabNo, aOffSet, aRect);
  }
  TRealPoint RotateCenter(int, TRealPoint) override { return {0, 0}; }
  double GetAdsorbRange() override { return 23.0; }
  void SetAdsorbRange(double) override {}
  void AdsorbFrom(TRealPoint aPoint, IRepresent *aObj) override;
  void UnAdsorbFrom(int aKind, TRealPoint aPoint, IRepresent *aObj) override;
  TRealPoint AdsorbPoint() override;
  TCommonObj *MySelf() override { return this; }
  TGrabInfo *GetGrabInfo() override { return FGrabInfo.get(); }
  TCursor Cursor(int, int) override { return 0; }
  // The edge middles cannot be dragged; a corner keeps the proportions.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // The corner drag (a key nudge made diagonal); sets the scaling origin
  // (the opposite corner) and rate.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  using TCustomUserObj::ClearDraw_;
  void ClearDraw_(TCanvas *aCanvas, TPoint aOffset, double aZoom) override;
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  // A part has no angle of its own.
  double GetObjAngle() override { return 0; }
  void SetObjAngle(double) override {}
  void SetPolygon(std::span<const TRealPoint> aObjRect) override;
  void InitGrabInfo() override { TCommonObj::InitGrabInfo(); }
  bool TakeColor(TPoint pPoint, TColor pColor, bool &pMore) override;
  bool DelPoint(int) override { return false; }
  bool SupPoint(TRealPoint) override { return false; }
  bool IsCreateEnd(TMouseButton, int, std::span<TRealPoint>, TPoint) override { return true; }
  int AnchorGrab(int) override { return -1; }
  int OppositeGrab(int) override { return -1; }
  int ActiveGrab(int) override { return 2; }
  int MinGrabs() override { return Param.Grabs; }
  int OutlinePoints(std::span<TRealPoint>) override { return 0; }
  // The children drawn as DrawObj draws them.
  void ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) override;
  void ZoomPolygon(long double) override {}

  // Editing on the user-part board: the board itself is installed in the
  // parts' context by the window that shows it; without one "編集開始" does
  // nothing.
  using TBoardOpener = std::function<bool(TUserObjDe &aPart)>;
  static void SetBoardOpener(TCoreContext &aContext, TBoardOpener aOpener);

protected:
  // A part from the making context's creation file name when it names a
  // part file; otherwise a new part with its connectors and centre.
  TUserObjDe();
  explicit TUserObjDe(const TObjParam &aParam);
  void AfterConstruction() override;

  // Made by the parameterless constructor: takes the creation file name.
  bool FFromFile = false;

private:
  // Makes the part new: its input, output and centre.
  void NewConstruct();
  // Takes the part file aFile; false when it cannot be read.
  bool LoadPartFile(const QString &aFile);
  void StartEditing();
  void EndEditing();
  // The board shows the part at its own size: a page open at a zoom puts
  // its objects back and the program works at zoom 1 while the part is
  // edited; afterwards the zoom and the scaled page come back.
  void UnzoomPage();
  void RezoomPage();
  // The thumbnail of the part file, linked to the part (none when the
  // kind cannot be made).
  std::unique_ptr<TCommonObj> MakeFileThumb();

  bool FEditing = false;
  TRealPoint FOpenPos;
  // The zoom when editing started (0: none kept) and the page then scaled.
  long double FPageZoom = 0;
  TMetaPage *FZoomedPage = nullptr;
  QStringList FDescription;
  bool FNewObj = false;
  QString FCaption;
};

// The presentation part: the part one drags, sizes and turns as a whole
// while presenting. It is made from the part's record when a book is
// shown (no part file is read), draws its children without a frame, and
// its connectors and centre stay where the part puts them.
class TUserObjEx : public TUserObjDe, public IOwnGrab {
  LUMORA_OBJECT(TUserObjEx, TUserObjDe)
public:
  static TObjInfo GetObjInfo();

  // The maker, and the executor a click runs.
  void CreateMode(TSysMode aMode) override;
  using TUserObjDe::DrawObj;
  // The visible children only; no frame.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // No board in presentation.
  bool Data(const QString &, const QVariantList &) override { return false; }
  // Every child opens and shows exactly when it carries atShow.
  void Open(int aPNo) override;
  using TUserObjDe::Move;
  // Drawable and animated children move with the part; the connectors
  // stay where they are.
  void Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) override;
  // Each child centred and, when drawable, re-made; a ninth grip (the
  // part's own, number 8) is added the first time.
  void ReMake() override;
  // The qualifying child from the front, else the part when a child was
  // hit and the part qualifies.
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  // The part's own mouse states while presenting.
  const TObjEventClass *OwnEvent(TMouseEventHandler *aHandle,
                                 const TObjEventClass *aEvent) override;
  TRealPoint RotateCenterPoint() override;
  TRealPoint RotateCenter(int, TRealPoint) override { return RotateCenterPoint(); }
  // Turns the part and its children by aAngle about the centre.
  void Rotate(double aAngle, std::span<TRealPoint> aPoints) override;
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  bool TakeColor(TPoint, TColor, bool &) override { return false; }
  // Scales the part and its drawable children when the page is zoomed.
  void ZoomPolygon(long double aFactor) override;

  // ---- IOwnGrab: grip 8, hit anywhere on a qualifying child in rotate
  // mode ----
  bool PtInGrab(int aNo, int X, int Y) override;
  void DrawGrab(TCanvas &, int) override {}
  TRect GetGrabRect(int) override { return {}; }

  // The handler that asked for the part's own states last.
  TMouseEventHandler *MyHandle = nullptr;
  TPoint MyGrabPos;

protected:
  TUserObjEx();
  explicit TUserObjEx(const TObjParam &aParam) : TUserObjDe(aParam) {}
};

// The maker of both part classes: its picture is the part drawn into a
// metafile; opening, closing and centring pass on to the children.
class TUserObjMaker : public TMakeObj {
public:
  explicit TUserObjMaker(TCustomUserObj *aSelf);

  void Open() override;
  void Close() override;
  // Always a new name; a part whose name was changed keeps its own prefix
  // in place of the kind name.
  QString CreateName(bool aForce) override;
  // After a grip drag: a move or a scaling, or a rotation by the angle the
  // drag turned the top edge.
  void ReMake(const TGrabRect &aGrab) override;
  void SetCenter() override;
  // The part drawn into the metafile.
  void Update() override;

private:
  TCustomUserObj *Part() const;
  // Runs aStep on the maker of every child.
  void ForEachChildMaker(void (TCustomMaker::*aStep)());
};

// A part's link object: it links nothing itself; its partners are the
// part's children.
class TUserObjLink : public TNullLink {
public:
  explicit TUserObjLink(TCustomUserObj *aSelf) : FSelf(aSelf) {}
  TRect DrawLinkLine(TCanvas &aCanvas, const TRect &aClipRect) override {
    return FSelf->DrawLinkLine(aCanvas, aClipRect);
  }
  TCustomUserObj *Self() const { return FSelf; }

private:
  TCustomUserObj *FSelf;
};

// The walk over a part (and the composites inside it) yielding the objects
// of a kind name, a form type or an ability (alternatives; an unset one
// takes no part).
class TSaveIterator : public TLmIterator {
public:
  TSaveIterator(TCustomCompo *aCompo, TObjType aType, const QString &aObj);
  TSaveIterator(TCustomCompo *aCompo, TActKind aAct);

  const QString &Name() const { return FName; }
  TObjType ObjType() const { return FObjType; }
  TActKind ActType() const { return FActType; }

private:
  QString FName;
  TObjType FObjType = otNon;
  TActKind FActType = atNon;
};

class TSaveHasNext : public TLmHasNext {
public:
  // Takes the filter of its parent (the iterator or a frame).
  TSaveHasNext(THasNext *aParent, TCustomCompo *aCompo);
  bool IsTarget(TCommonObj *aObj) override;

private:
  QString FName;
  TObjType FObjType = otNon;
  TActKind FActType = atNon;
};

// Registers the user-part classes of both modes with the class registry.
void RegisterUserObjClasses(TObjClassList &aList);

} // namespace lumora
