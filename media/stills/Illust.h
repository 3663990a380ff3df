#pragma once
// The still picture "静止画": a page object showing one picture file
// (bitmap, icon, JPEG, PNG or enhanced metafile) at its own pixel size,
// mirrored or upside down if asked, optionally blended over what lies under
// it. The picture itself lives in the still-picture store, keyed by the path
// it was found under; the object keeps only its name in Param.Text.
//
// Polygon: eight points, the corners top-left, top-right, bottom-right,
// bottom-left, then the middles of the left, right, top and bottom sides
// (the grab-rectangle layout).
//
// Option block (after the drawable options): Reverse byte, TurnUpside byte.
// The TurnUpside byte is read only from version 2.0 on and only when the
// record holds it.
//
// A maker renders the picture, transformed for ImageInfo, into a graphic of
// the picture's own kind (metafile, PNG or bitmap) and paints that graphic;
// a see-through still blends into a bitmap maker instead.
#include <memory>

#include "core/drawable/DrawObj.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CustomMaker.h"
#include "core/model/KindNames.h"
#include "core/pictures/StillFactory.h"
#include "media/MediaFile.h"
#include "platform/graphics/Font.h"

namespace lumora {

class TCoreContext;
class TMetafileCanvas;

// The kind name of the still picture.
inline constexpr const char16_t *kIllustKind = kinds::Still.utf16();

// The frame a w x h picture is placed with in the current book of
// aContext: its own size when it fits the book window, else shrunk to fit
// with its proportions kept. Always at (0, 0).
TRect FitStillRect(const TCoreContext &aContext, int aWidth, int aHeight);

// The colour of a still that has no picture to show (blue).
inline constexpr TColor kStillPlaceholderColor = 0xFF0000;

class TCustomImage : public TDrawObj {
  LUMORA_ABSTRACT_OBJECT(TCustomImage, TDrawObj)
public:
  // Frees the maker (and one it replaced) and the executor.
  ~TCustomImage() override;

  // The caption font of the empty-picture placeholder (white).
  TFont MyFont;
  // The picture's fitted size, used while placing it.
  TRect OrgRect;
  // How the picture is to be drawn now.
  TStillInfo ImageInfo;
  // The ImageInfo the maker's graphic was last rendered with.
  TStillInfo SaveInfo;

  // ---- Overrides, in the order of their slots ----

  // The metafile maker for a metafile still, else the bitmap maker; in
  // smExec also the executor TDrawExe.
  void CreateMode(TSysMode aMode) override;
  // A closed polyline through the four corners, rounded to pixels.
  void DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) override;
  using TDrawObj::DrawObj;
  // The placeholder: the bounds filled blue, "静止画ファイルを" above and
  // "指定して下さい" below the left-edge middle, centred, in MyFont.
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  // The drawable options, the Reverse byte, and from version 2.0 the
  // TurnUpside byte when the record still holds one; then ImageInfo and the
  // bounds from the polygon read.
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;
  // UpdateImageInfo, then the maker's Update.
  void ReMake() override;
  // None when the search kind passes the object by; else itself when aPos
  // lies in the four corners (all rounded to pixels).
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  // At zoom 1 the maker's picture at its place less aPoint; otherwise the
  // leaf's (ZoomDraw).
  bool TakeBackImage(TPoint aPoint, TCanvas &aCanvas, TCommonObj *aObj, double aZoom) override;
  // The see-through drawing with a transparency, else ZMDrawObj of the
  // zoomed, moved polygon; Param.Width is left as it was.
  void ZoomDraw(TCanvas &aCanvas, double aZoom, int px, int py) override;
  using TDrawObj::ClearDraw_;
  // The transparency path: a maker that is not a bitmap maker gives way to a
  // plain TMakeBitmap, and the background keeper blends the picture over
  // what lies under the object into it.
  void ClearDraw_() override;
  // The maker's SetCenter, then its Update.
  void Update() override;
  // The stamp base's check: LimitGrabMoveInt, no write-back.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // The stamp base's reshaping: corner moves keep the proportions.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // The corners, then grabs 4..7 := the middles of the sides 3-0, 1-2, 0-1,
  // 2-3.
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  // The turn of dragging grab aGrabNo about its opposite grab, which
  // becomes the rotation centre.
  double RotateAngle(int aGrabNo, TRealPoint aOffSet, TGrabRect &aRect) override;
  // The drawable mirror, then SaveInfo := ImageInfo and Reverse toggles.
  void ReverseObj() override;
  // The drawable turn, then SaveInfo := ImageInfo and TurnUpside follows
  // tfUpend of Param.Transform.
  void TurnUpside() override;

  // ---- Operations added here ----

  // ImageInfo from the polygon: Rect, Width = |P4P5|, Height = |P6P7|,
  // Angle = the bearing of P6 seen from P7 (corrected for the flags; within
  // 0.01 of none or of a whole turn it is 0), Transparency.
  void UpdateImageInfo();
  // Takes the still of aFileName from the store (none: ENoStillImage),
  // fits it (OrgRect), names the object after it when it has no name, and
  // lays the polygon out as OrgRect at aPos.
  void LoadStill(TPoint aPos, const QString &aFileName);
  // The store's still of Param.Text; none for an empty name or a picture
  // that cannot be had. A name found under another path (relative to the
  // program folder, or in another case) is looked up by that path again,
  // rather than the file being read anew at every look-up.
  TStill_ *Still() const;

protected:
  // The drawable construction; the polygon (0, 0) - (32, 32), visible.
  explicit TCustomImage(const TObjParam &aParam);
  // Lays the polygon out as aRect (eight points) and takes the bounds.
  void SetRect(const TRect &aRect);
  // Replaces the maker; the one replaced lives until the next replacement,
  // as it may be the caller.
  void ReplaceMaker(std::unique_ptr<TCustomMaker> aMaker);

private:
  TMakerPtr FRetiredMaker;
  // The name Still() last found, and the store's path for it.
  mutable QString FFoundName;
  mutable QString FFoundPath;
};

// The still picture's makers: each owns one graphic of its kind and renders
// the still into it for ImageInfo.
class TMakeImage : public TCustomMaker {
public:
  explicit TMakeImage(TCommonObj *aSelf);
  ~TMakeImage() override;

  void Open() override {}
  void Close() override {}
  void Paint(TCanvas &aCanvas) override;
  // Bounds from the polygon; BCenter and RCenter := the crossing of the
  // diagonals; the still's UpdateImageInfo.
  void SetCenter() override;
  // The still of Param.Text (none: nothing); nothing more when the graphic
  // is rendered for ImageInfo already; else the transparency path or
  // Render.
  void Update() override;
  // Null empties the graphic; else the graphic becomes a copy of it.
  void UpdateDraw(const TGraphic *aGraphic) override;
  // As UpdateDraw, the graphic placed at aAt on the page.
  void UpdateDrawAt(const TGraphic *aGraphic, TPoint aAt) override;
  // UpdateImageInfo, then the transparency path or Render.
  void ReleaseProperty() override;

  // Renders aStill into the graphic for ImageInfo; SaveInfo := ImageInfo.
  void RenderStill(TStill_ &aStill);
  // Whether the graphic holds the picture of Param.Text as ImageInfo asks.
  bool IsRendered() const;
  // Draws the graphic with its frame's top-left at aRect's (a PNG is
  // stretched into aRect).
  virtual void PaintAt(TCanvas &aCanvas, const TRect &aRect) const;

protected:
  // The still's drawing into the graphic.
  virtual void Render(TStill_ &aStill) = 0;
  TCustomImage *Image() const;
  // The graphic's place on the page.
  TRect PaintRect() const;

  TPoint FAt; // a graphic taken for part of the object: its offset
  bool FAtSet = false;
  // The name the graphic was rendered for: a still switched to another file
  // keeps its frame, and must render again all the same.
  QString FRenderedName;
};

class TMakeMetaFile : public TMakeImage {
public:
  explicit TMakeMetaFile(TCommonObj *aSelf);
  ~TMakeMetaFile() override;
  // A new recording canvas on the metafile (the one open is freed).
  TCanvas *Canvas() override;
  // A mirrored (or flipped) metafile is drawn shifted by the frame, so that
  // it covers the frame; a bitmap graphic is drawn as it is.
  void PaintAt(TCanvas &aCanvas, const TRect &aRect) const override;
  void UpdateDraw(const TGraphic *aGraphic) override;

protected:
  void Render(TStill_ &aStill) override;

private:
  std::unique_ptr<TMetafileCanvas> FMetaCan;
};

class TMakeBitmap : public TMakeImage {
public:
  explicit TMakeBitmap(TCommonObj *aSelf);
  TCanvas *Canvas() override;

protected:
  void Render(TStill_ &aStill) override;
};

class TMakePNG : public TMakeImage {
public:
  explicit TMakePNG(TCommonObj *aSelf);
  // A PNG image has no drawing surface of its own.
  TCanvas *Canvas() override { return nullptr; }
  void PaintAt(TCanvas &aCanvas, const TRect &aRect) const override;

protected:
  void Render(TStill_ &aStill) override;
};

// The still picture's own makers: Refresh invalidates, centres and
// updates (the bitmap maker invalidates once more).
class TMakeEMFIllust : public TMakeMetaFile {
public:
  using TMakeMetaFile::TMakeMetaFile;
  void Refresh() override;
};

class TMakePNGIllust : public TMakePNG {
public:
  using TMakePNG::TMakePNG;
  void Refresh() override;
};

class TMakeBmpIllust : public TMakeBitmap {
public:
  using TMakeBitmap::TMakeBitmap;
  void Refresh() override;
};

class TIllust : public TCustomImage, public TMediaFileOwner {
  LUMORA_OBJECT(TIllust, TCustomImage)
public:
  static constexpr bool kCentredOnOpen = true;
  static constexpr bool kPictureFormatFollowsBook = true;
  static constexpr bool kRecordMayEndShort = true;
  static constexpr TFilesFolder kFilesFolder = TFilesFolder::Stills;
  static TObjInfo GetObjInfo();
  // The parameters a new still picture starts with.
  static TObjParam DefaultParam();

  IQvMediaPlay &MediaFile() const override { return *fMediaFile; }
  // The record's options and the reference's stored name go by one name.
  using TCustomImage::LoadOption;
  using TCustomImage::SaveOption;
  using TMediaFileOwner::LoadOption;
  using TMediaFileOwner::SaveOption;

  // The still of the making context's CreatingFileName (LoadStill at
  // (0, 0)), then the maker by the picture's kind: TMakeEMFIllust,
  // TMakePNGIllust or TMakeBmpIllust; in smExec also TDrawExe.
  void CreateMode(TSysMode aMode) override;
  using TCustomImage::DrawObj;
  // With a name: the maker's Update, then its graphic at the top-left of
  // pPolygon's bounds; without: the placeholder.
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  // "ファイル名": Param.Text := aArg[0]; True. "固有値" with a still picture
  // as aArg[0]: Param.Text := aArg[1], the maker updated and invalidated;
  // "固有値" is True whatever its arguments. Others: False.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // The reference normalises Param.Text (and writes it back), then the
  // base's ReMake.
  void ReMake() override;
  // "固有値": Param.Text. Others go to the drawable object.
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  // With a name and a still in the store: the still draws itself into
  // aPolygon at aZoom.
  void ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) override;
  // Always 0: no grip turns a still picture.
  double RotateAngle(int aGrabNo, TRealPoint aOffSet, TGrabRect &aRect) override;

protected:
  TIllust();
  explicit TIllust(const TObjParam &aParam);

private:
  std::unique_ptr<TQvIllustFile> fMediaFile;
};

// Enters the still picture into the class registry.
void RegisterStillClasses(TObjClassList &aList);

} // namespace lumora
