#pragma once
// The thumbnail object "サムネール": a small picture of the object it is
// linked to (a page, a user part). Every page owns one; the book makes one
// for the book file's thumbnail with the big cell's four grab points.
//
// The polygon holds four points: 0 and 1 the top-left and bottom-right
// corners of the whole cell, 2 and 3 those of the picture area. The picture
// is the maker's bitmap (GetGraphic); ReMake renders the linked object into
// it, fitted into the picture area on the face colour.
//
// TThumbnail is the base; TSmallThumb (59 x 69 cell, 41 x 41 picture) is
// the class registered under the kind, in both modes. TBigThumb (178 x 148
// cell, 160 x 120 picture) stands for a book on the bookshelf; TEmptyThumb
// fills the unused cells of a thumbnail table and is never hit.
//
// Painted by itself (Paint), a thumbnail draws its whole cell: the frame
// colour with a raised bevel, the picture on grey with a lowered bevel, and
// the caption centred below, whole: in one line, smaller when it is too
// wide, else in two.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/drawable/DrawObj.h"
#include "core/model/CustomMaker.h"
#include "core/model/KindNames.h"

namespace lumora {

class TBitmap;
class TGraphic;
class TThumbnail;

// A caption in two lines: split at its blank when it has one, else where
// the wider line is narrowest (never before a sound mark), widths as
// aWidth gives them. A caption of one character stays one line.
QStringList SplitCaption(const QString &aCaption,
                         const std::function<qreal(const QString &)> &aWidth);

// A list that shows thumbnails it does not own (the page list shows the
// pages' own thumbnails): each thumbnail it lists tells it when it is freed,
// so that the list never reaches a thumbnail whose page has gone.
class IThumbnailWatch {
public:
  virtual void ThumbnailFreed(TThumbnail *aThumb) = 0;

protected:
  ~IThumbnailWatch() = default;
};

class TThumbnail : public TDrawObj {
  LUMORA_ABSTRACT_OBJECT(TThumbnail, TDrawObj)
public:
  static constexpr const char16_t *kKindName = kinds::Thumbnail.utf16();
  // The frame colour command: one integer.
  static constexpr const char16_t *kFrameColorCommand = u"枠色";
  // The entry command: picture (a TPicture *), default width, file,
  // caption, hint, kind name.
  static constexpr const char16_t *kEntryCommand = u"登録";
  // The frame colour of the highlighted entry of a table.
  static constexpr TColor kActiveFrame = 0x800000;

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();
  // Tells the lists watching it that it goes.
  ~TThumbnail() override;

  // aWatch is told once when this thumbnail is freed, until it stops
  // watching; a list watches each entry at most once.
  void Watch(IThumbnailWatch *aWatch);
  void Unwatch(IThumbnailWatch *aWatch);

  // No executor in either mode: the maker is made by the constructor.
  void CreateMode(TSysMode) override {}
  // "枠色" sets the frame colour (True). "登録" with at least five values
  // and a picture holding a graphic takes the strings that are given and
  // the picture (UpdateImage); with fewer values or no graphic it changes
  // nothing. Both answer True; any other command False.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // Renders the linked object into the picture; nothing without one.
  void ReMake() override;
  // The picture shown; null or empty before it is first rendered.
  const TBitmap *Picture() const;
  // Shows a copy of aPicture until the next rendering.
  void SetPicture(const TBitmap &aPicture);
  // Itself when visible and the point (rounded half away from zero) lies in
  // the picture area; else null.
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  using TDrawObj::DrawObj;
  // A thumbnail draws through its maker's picture only.
  void DrawObj(TCanvas &, std::span<const TRealPoint>) override {}
  bool CheckForm(int, std::span<const TRealPoint>, TPoint &) override { return true; }
  // Places the cell at pOffset: point 0 there, points 1 to 3 the class's
  // default points moved by pOffset. Answers an empty grab rectangle.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // A rectangle over grab points 2 and 3 with a blue brush.
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  using TDrawObj::Paint;
  // The whole cell: frame, picture and caption.
  void Paint(TCanvas &aCanvas) override;

  // The default width becomes aOrg when it is at least 1, else 32 for a
  // metafile or no picture, else the picture's width; then the picture
  // is fitted into the picture area (nothing more without one).
  void UpdateImage(int aOrg, const TGraphic *aPict);
  // The class's default cell, from (0, 0).
  virtual std::vector<TRealPoint> ClassCell() const = 0;

  // The picture area: polygon points 2 and 3, rounded half away from zero.
  TRect PictureRect() const;
  // Takes the four cell points (the extra ones are ignored).
  void SetCell(std::span<const TRealPoint> aPoints);

  QString ObjName; // the kind a choice of the thumbnail creates
  QString Hint;
  QString Caption;
  QString FilePath;
  TRect OrgRect;               // the picture's default size (its width only counts)
  TColor WakuColor = 0xFFFFFF; // the frame colour

protected:
  // The caption's colour and underline; false when no caption is painted.
  virtual bool CaptionStyle(TColor &aColor, bool &aUnderline) const;
  // Steps of Paint shared with the empty cell.
  void PaintFrame(TCanvas &aCanvas, bool aPicture);
  // The caption between the picture's frame and the cell's bevel.
  void PaintCaption(TCanvas &aCanvas);

  std::vector<IThumbnailWatch *> FWatches;

  TThumbnail() = default;
  // The default cell of the class, its bounds, the maker TMakeThumbnail, no
  // snap radius; the click link is the drawable's.
  TThumbnail(const TObjParam &aParam, std::vector<TRealPoint> aCell);
};

// The small thumbnail: the registered class of the kind "サムネール".
class TSmallThumb : public TThumbnail {
  LUMORA_OBJECT(TSmallThumb, TThumbnail)
public:
  // (0, 0), (59, 69), (9, 7), (50, 48).
  static std::vector<TRealPoint> DefaultCell();
  std::vector<TRealPoint> ClassCell() const override { return DefaultCell(); }

protected:
  TSmallThumb();
  explicit TSmallThumb(const TObjParam &aParam);
};

// The big thumbnail of the bookshelf: its file goes into Param.Text too,
// where the book menu reads the path of a clicked entry.
class TBigThumb : public TThumbnail {
  LUMORA_OBJECT(TBigThumb, TThumbnail)
public:
  // (0, 0), (178, 148), (9, 7), (169, 127).
  static std::vector<TRealPoint> DefaultCell();
  std::vector<TRealPoint> ClassCell() const override { return DefaultCell(); }
  // The thumbnail's; "登録" also copies the file into Param.Text.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // Painting shows the thumbnail.
  void Paint(TCanvas &aCanvas) override;

protected:
  TBigThumb();
  explicit TBigThumb(const TObjParam &aParam);
  bool CaptionStyle(TColor &aColor, bool &aUnderline) const override;
};

// An empty small cell filling a table's page: frame and grey picture area,
// no caption; never hit.
class TEmptyThumb : public TThumbnail {
  LUMORA_OBJECT(TEmptyThumb, TThumbnail)
public:
  std::vector<TRealPoint> ClassCell() const override { return TSmallThumb::DefaultCell(); }
  TCommonObj *Search(TRealPoint, TSearch) override { return nullptr; }
  void Paint(TCanvas &aCanvas) override;

protected:
  TEmptyThumb();
};

// The maker of a thumbnail: its picture is the rendered linked object.
class TMakeThumbnail : public TMakeBmpObj {
public:
  explicit TMakeThumbnail(TThumbnail *aSelf);

  // The four grab points become the cell; then the centre and the
  // rendering of the linked object.
  void ReMake(const TGrabRect &aGrab) override;
  // The bounds of the polygon; the link centre is the middle of points 0
  // and 1.
  void SetCenter() override;
  // SetCenter, then a repaint of the owner's area.
  void Update() override;

  // Renders the owner's linked object into the picture: scaled to the
  // picture area keeping its aspect (at the system zoom), oversampled and
  // averaged down when smaller than 0.23 of its size, on the face colour
  // (the key colour $FF00FF for none), then fitted into the picture area.
  void Render();
  // Fits aPicture into the picture area: centred and scaled to fit on the
  // face colour, or taken unscaled when it fits exactly.
  void FitPicture(const TBitmap &aPicture);
  // Fits any picture: a metafile is stretched on the face colour, a
  // picture reduced to 0.8 or less is averaged down by area, others are
  // stretched; a bitmap that fits without offsets is taken unscaled.
  void FitGraphic(const TGraphic &aPicture);
  // Sets the cell as ReMake(aGrab) does, without rendering, and answers
  // the size of the picture Render then makes: empty when it makes none.
  QSize RenderedSize(const TGrabRect &aGrab);

private:
  TThumbnail *Thumb() const;
  // The picture Render draws the linked object into, less one pixel each
  // way, and the scale it draws at; false when there is nothing to draw
  // or nothing to draw into.
  bool RenderPlan(int &aWidth, int &aHeight, double &aScale) const;
  // Where FitPicture puts a picture of aWidth x aHeight: its fitted size
  // and offsets in the picture area; false when either is empty.
  bool FitPlace(int aWidth, int aHeight, TRect &aPlace) const;
};

} // namespace lumora
