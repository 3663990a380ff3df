#pragma once
// Painting a run of opaque pictures from the top down.
//
// A picture whose pixels are all either fully clear or opaque (a stamp
// turned through its key colour) is copied onto a screen image run by run:
// its opaque runs replace what is below them. On a page of many overlapping
// such pictures most of those pixels are replaced again by the pictures
// drawn later. While a TCoverPass is open on a canvas, such copies are
// gathered instead of made; they are made from the last one back, each
// copying only what the ones above it left uncovered. The gathered copies
// are made as soon as anything else draws on the canvas or reads or hands
// out its device or painter, and when the pass ends, so the pixels are
// those of painting in order.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumora {

class TCanvas;

// A run of opaque pixels on row y of a picture, from x on.
struct TOpaqueRun {
  uint16_t y;
  uint16_t x;
  uint16_t length;
};
using TOpaqueRuns = std::vector<TOpaqueRun>;

class TCoverPass {
public:
  // Opens a pass on aCanvas; within a pass already open on it, this one
  // takes no part (the outer one gathers).
  explicit TCoverPass(TCanvas &aCanvas);
  ~TCoverPass();
  TCoverPass(const TCoverPass &) = delete;
  TCoverPass &operator=(const TCoverPass &) = delete;

private:
  friend class TCanvas;
  friend class TMetafile;

  // Gathers the opaque runs of aImage (premultiplied), its top-left at aAt
  // on aTarget (the canvas's device), copied within aArea only.
  void Add(QImage &aTarget, const QImage &aImage, std::shared_ptr<const TOpaqueRuns> aRuns,
           QPoint aAt, const QRect &aArea);
  // Makes the gathered copies, from the last back, and forgets them.
  void Paint();

  // The image and its runs are held for as long as the copy waits; what
  // the copy reads of them is taken when it is gathered, while they are at
  // hand, so making the copies does not look them up again.
  struct Copy {
    QImage image;
    std::shared_ptr<const TOpaqueRuns> runs;
    QPoint at;
    QRect area;
    const uchar *bits;
    qsizetype stride;
    const TOpaqueRun *first;
    const TOpaqueRun *end;
  };
  TCanvas *canvas_;
  bool open_ = false;
  QImage *target_ = nullptr;
  std::vector<Copy> copies_;
  // One bit a pixel of the target, set where a copy made in this pass
  // covers it; words a row: wordsARow_.
  std::vector<uint64_t> covered_;
  int wordsARow_ = 0;
  // The uncovered parts of a copy's runs are found first, their pixels
  // asked of the memory as they are found, and copied together once the
  // copy's runs are all looked at (or the room kept for them is full), so
  // that the reads of many pieces are under way at once rather than each
  // waiting for the one before. No two pieces of a pass overlap, so the
  // order they are copied in does not matter.
  struct Piece {
    uchar *to;
    const uchar *from;
    size_t bytes;
  };
  void CopyPieces();
  std::vector<Piece> pieces_;
};

} // namespace lumora
