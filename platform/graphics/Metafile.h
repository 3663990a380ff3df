#pragma once
// Metafile pictures. A metafile holds either the bytes of an enhanced
// metafile file (EMF) read from a document, or a drawing recorded through a
// TMetafileCanvas (kept as a display list and replayed on paint).
//
// EMF bytes: the size comes from the file's header frame; the bytes are
// written back unchanged. Drawing converts them once to SVG (libemf2svg) and
// renders that with QtSvg, the header frame mapped onto the target
// rectangle. Bytes whose record chain is not sound (a header first, every
// record at least 8 bytes, 4-aligned and inside the file, up to an end
// record; bitmaps uncompressed and holding every pixel they claim) draw
// nothing. The work a record may cause is bounded when the SVG is first
// drawn: a path reaching far outside the frame (or stroked with a pen wider
// than it, or with more dashes than a screen could show) is cut to the area
// around the frame, its curves made of a bounded number of lines, within a
// budget of points for the whole picture, so that a few kilobytes of records
// cannot stall a drawing; what fits the bound is drawn. The bound is
// measured as the picture is seen, whatever the size of the device units
// its header gives and however they differ across and down. Paths inside
// that area draw as they are. On a raster surface the picture is drawn without
// antialiased edges, as the platform plays metafiles, so that a key colour
// behind it stays exact; on a recording or a printer it stays vector.
// Copies share the converted picture.
//
// Recorded drawings: Play replays them at an offset; Draw maps the frame
// (0, 0, w, h) onto the given rectangle, where w and h are the size set
// before recording, else the right and bottom of what was recorded (so that
// drawing at (0, 0) at its own size replays in place). Writing a recorded
// drawing as EMF is not supported yet: SaveToStream writes nothing for it.
//
// The recording is a TDisplayList: the painter's commands in memory, images
// kept as they were drawn, shared by the copies of the metafile and never
// changed once recorded. It replays as a QPicture of the same drawing would;
// a QPicture is made from it only when asked for (Recording).
//
// On a raster surface drawn at whole-pixel offsets and unscaled, a recorded
// drawing is rendered once into a premultiplied image (only the part the
// surface can show) and that image is drawn, so that moving a drawing does
// not replay it. A recording whose pen inverts what is under it is always
// replayed.
//
// A maker's recording (SetDropsListOnceRendered) is let go once its
// rendered image holds all of it: the screen draws that image from then on,
// and the maker draws again (PlayExact answers false) for a target the image
// cannot serve. Others are given the image, mapped, for such a target.
//
// A recording that is one image drawn at its own size and nothing else (a
// stamp's picture) keeps that image and records no list. Screens draw the
// image itself; the list is recorded from it when a vector target (a
// printer, another recording) or a scaled drawing replays it.
//
// SetWidth / SetHeight change the size the picture is drawn at by
// TCanvas::Draw (the content is stretched to it); a negative size mirrors
// it, so a picture sized -w drawn at x = w covers 0..w mirrored.
#include <QByteArray>
#include <QPicture>
#include <QTransform>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/CoverPass.h"
#include "platform/graphics/DisplayList.h"
#include "platform/graphics/Graphic.h"

namespace lumora {

class TMetafile : public TGraphic {
public:
  TMetafile() = default;

  // True without EMF bytes and without a recorded drawing.
  bool Empty() const override;
  // The size given with SetWidth / SetHeight, else the EMF frame, else the
  // recording's frame. May be negative (mirrored).
  int Width() const override;
  int Height() const override;
  void SetWidth(int width) { width_ = width; }
  void SetHeight(int height) { height_ = height; }

  bool HasEmfData() const { return !original_.isEmpty(); }
  bool HasRecording() const { return recorded_; }
  // The recorded drawing as a QPicture, made from the recording when first
  // asked for (printers and other picture targets).
  const QPicture &Recording() const;
  // The image a recording of one image kept (without its clear margins);
  // null otherwise.
  const QImage &KeptImage() const { return keptImage_; }

  // Replays the recorded drawing with its origin at offset.
  void Play(TCanvas &canvas, TPoint offset) const;
  // As Play; but false, with nothing drawn, when the recording was let go
  // and its rendered image cannot serve this target: the owner is to record
  // the drawing again.
  bool PlayExact(TCanvas &canvas, TPoint offset) const;
  // Whether recordings are let go once their rendered image holds all of
  // them (a maker's, which can draw again).
  void SetDropsListOnceRendered(bool aValue) { dropsList_ = aValue; }
  bool ListDropped() const { return listDropped_; }

  // Reads an EMF file; raises "Can't Create Image(emf)" when the header is
  // not a valid EMF header.
  void LoadFromStream(TStream &stream) override;
  void SaveToStream(TStream &stream) const override;
  void Draw(TCanvas &canvas, const TRect &r) const override;
  std::unique_ptr<TGraphic> Clone() const override;

  void Clear();
  // Takes a ready picture drawn with its top-left at aAt as the whole
  // drawing, as a recording of that one Draw would (its frame and size
  // alike), without recording it: a recording would encode the picture's
  // pixels and decode them again at every replay.
  void TakeGraphic(const TGraphic &aGraphic, TPoint aAt);
  // The picture TakeGraphic took; null for a recorded drawing.
  const TGraphic *TakenGraphic() const { return taken_.get(); }
  // Where the taken picture's top-left lies.
  TPoint TakenAt() const { return takenAt_; }

  // The frame size in pixels (at 96 dpi) of EMF bytes; raises as above.
  static QSize EmfSize(const QByteArray &bytes);

  // The most points the paths cut to the bound hold in one EMF picture
  // (fewer where their pens are wide).
  static constexpr qsizetype kMaxBoundedPoints = 1 << 13;
  // What bounding did to the EMF bytes' drawing (converted at the first
  // drawing): how many paths were cut to the bound and the points they
  // became. Zero for a picture drawn as its records say.
  struct EmfBounding {
    int paths = 0;
    qsizetype points = 0;
    int covering = 0; // strokes wide enough to cover the area, filled instead
  };
  EmfBounding Bounding() const;

private:
  friend class TMetafileCanvas;
  struct EmfView;
  struct Raster;

  void TakeRecording(const TDisplayList &list, bool clipped, bool inverts, const QRect &drawn);
  // The recording is aImage drawn unscaled at aAt (as TCanvas::PutImage).
  void TakeImage(const QImage &aImage, QPoint aAt, const QRect &drawn);

  // Replays the drawing; false, with nothing drawn, when aExact and the
  // recording was let go and the rendered image cannot serve the target.
  bool PlayMapped(TCanvas &canvas, const QTransform &mapping, bool aExact = false) const;
  // Draws the rendered image of the recording when the target allows it.
  bool DrawRendered(TCanvas &canvas, const QTransform &mapping) const;
  // Copies the kept image's opaque runs onto the painter's image with the
  // image's top-left at aAt (logical coordinates); false, with nothing
  // drawn, when the target is not one this copy serves exactly as drawing
  // the image would.
  bool CopyOpaqueRuns(TCanvas &canvas, QPoint aAt) const;
  // Draws the rendered image as it is, mapped: all there is of a recording
  // that was let go.
  void DrawRasterMapped(TCanvas &canvas, const QTransform &mapping) const;
  void DrawEmf(TCanvas &canvas, const TRect &r) const;
  // The recording; recorded from the kept image when there is one.
  const TDisplayList &List() const;

  // The recording, shared with copies; made from keptImage_ when that is
  // set and it is asked for (List).
  mutable TDisplayList list_;
  // The recording as a QPicture, made when asked for (Recording): only
  // printers and picture targets ask, and an empty QPicture alone takes a
  // few hundred bytes, which every made object would pay.
  mutable std::shared_ptr<QPicture> picture_;
  // The one image the recording is (TakeImage), drawn unscaled with its
  // top-left at keptAt_, cut to the part outside of which every pixel is
  // fully clear: such a pixel leaves what it is drawn over unchanged, so a
  // turned stamp's corners and a picture's empty margins are neither kept
  // nor read at every paint. keptWhole_ is where the whole image lay.
  QImage keptImage_;
  QPoint keptAt_;
  QRect keptWhole_;
  // When every pixel of the kept image is either fully clear or opaque (a
  // stamp turned through its key colour), its rows as runs of opaque pixels,
  // in row order: drawn over anything, such an image leaves the clear pixels
  // as they are and replaces the others, so a screen copies the runs rather
  // than blending the whole image. Shared with copies; null otherwise.
  using OpaqueRun = TOpaqueRun;
  std::shared_ptr<const TOpaqueRuns> keptRuns_;
  static std::shared_ptr<const TOpaqueRuns> OpaqueRunsOf(const QImage &aImage);
  // The one picture the drawing is (TakeGraphic), shared with copies.
  std::shared_ptr<const TGraphic> taken_;
  TPoint takenAt_;
  bool recorded_ = false;
  bool recordedClip_ = false;        // the recording sets clips of its own
  QRect recordedArea_;               // what the recording covers
  bool recordedInverts_ = false;     // the recording reads what is under it
  bool dropsList_ = false;           // SetDropsListOnceRendered
  mutable bool listDropped_ = false; // the list was let go for the image
  // The rendered image of the recording, shared with copies (the recording
  // is never changed in place: a new one drops it).
  mutable std::shared_ptr<Raster> raster_;
  // The content's own size, mapped onto the rectangle it is drawn into: the
  // EMF frame in pixels, or the recording's frame.
  QSize frame_;
  // The EMF bytes' converted picture, made at the first drawing and shared
  // with copies; replaced when the content changes.
  std::shared_ptr<EmfView> emfView_;
  std::optional<int> width_;
  std::optional<int> height_;
};

// On the old platform this class lifted the canvas's clip while drawing;
// here it draws as the plain metafile. Documents' EMF pictures are made as
// this class.
class TSafetyMetafile : public TMetafile {
public:
  TSafetyMetafile() = default;
  std::unique_ptr<TGraphic> Clone() const override;
};

// A canvas recording into a metafile. The recording replaces the metafile's
// content when the canvas is ended (End or destruction).
class TMetafileCanvas : public TCanvas {
public:
  explicit TMetafileCanvas(TMetafile &metafile);
  ~TMetafileCanvas() override;
  // Ends the recording and hands it to the metafile; the canvas must not be
  // drawn on afterwards.
  void Finish();
  // An image drawn first, before the painter has drawn anything, is kept
  // aside: when nothing follows it is the whole recording.
  bool KeepImage(QPoint aAt, const QImage &aImage) override;

protected:
  // The kept image is drawn before anything else.
  void Opened(QPainter &aPainter) override;

private:
  TMetafile *metafile_;
  TDisplayList list_;
  QImage kept_;
  QPoint keptAt_;
};

} // namespace lumora
