/*
 * Gathers run-by-run copies of opaque pictures and makes them later, from the topmost down, with a
 * bitmap of one bit per target pixel recording what is already covered. The canvas's cover_
 * pointer registers the open pass; Add queues copies and Paint empties the queue. For each run
 * Paint looks up the gaps with NextBit, queues them as pieces, marks the run with SetBits and
 * leaves the copying to CopyPieces. A single copy, or a failed allocation, takes the plain
 * bottom-up path instead.
 */
#include "platform/graphics/CoverPass.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "platform/graphics/Canvas.h"

namespace lumora {

namespace {

// The most uncovered pieces gathered before they are copied.
constexpr size_t kPieces = 512;

// The first x in [aFrom, aTo) whose bit is aSet, or aTo.
int NextBit(const uint64_t *aRow, int aFrom, int aTo, bool aSet) {
  int x = aFrom;
  while (x < aTo) {
    uint64_t word = aRow[x >> 6];
    if (!aSet) word = ~word;
    // Drops the bits below x: for x = 70, word 1 keeps bits 6 to 63, and a hit at bit 9 gives 64 +
    // 9 = 73. The hit may lie past aTo in the same word, hence the min.
    word &= ~uint64_t(0) << (x & 63);
    if (word != 0) return std::min((x & ~63) + std::countr_zero(word), aTo);
    x = (x & ~63) + 64;
  }
  return aTo;
}

void SetBits(uint64_t *aRow, int aFrom, int aTo) {
  while (aFrom < aTo) {
    const int end = std::min((aFrom & ~63) + 64, aTo);
    const int count = end - aFrom;
    // A shift by 64 is undefined, so a full word is a case of its own. The range 60 to 70 takes 4
    // bits of word 0, then 6 of word 1.
    const uint64_t bits = count == 64 ? ~uint64_t(0) : ((uint64_t(1) << count) - 1);
    aRow[aFrom >> 6] |= bits << (aFrom & 63);
    aFrom = end;
  }
}

} // namespace

TCoverPass::TCoverPass(TCanvas &aCanvas) : canvas_(&aCanvas) {
  // open_ stays false here, so the destructor leaves the outer pass registered.
  if (aCanvas.cover_ != nullptr) return;
  aCanvas.cover_ = this;
  open_ = true;
}

TCoverPass::~TCoverPass() {
  if (!open_ || canvas_ == nullptr) return;
  Paint();
  canvas_->cover_ = nullptr;
}

void TCoverPass::Add(QImage &aTarget, const QImage &aImage,
                     std::shared_ptr<const TOpaqueRuns> aRuns, QPoint aAt, const QRect &aArea) {
  // The canvas has one device; a different one (never expected) is painted
  // in order.
  if (target_ != nullptr && target_ != &aTarget) Paint();
  // Set after the flush above, because Paint resets target_.
  target_ = &aTarget;
  const TOpaqueRun *first = aRuns->data();
  const TOpaqueRun *end = first + aRuns->size();
  copies_.push_back({aImage, std::move(aRuns), aAt, aArea, aImage.constBits(),
                     aImage.bytesPerLine(), first, end});
}

void TCoverPass::Paint() {
  if (copies_.empty()) return;
  QImage &target = *target_;
  // The local keeps the images and runs alive until the copying ends.
  const std::vector<Copy> copies = std::move(copies_);
  copies_.clear();
  target_ = nullptr;
  uchar *bits = target.bits();
  const qsizetype stride = target.bytesPerLine();
  // Copied in order, whole: one copy has nothing above it, and without
  // room for the coverage the copies are made as if no pass were open.
  const auto inOrder = [&] {
    for (const Copy &copy : copies)
      for (const TOpaqueRun &run : *copy.runs) {
        const int y = copy.at.y() + run.y;
        if (y < copy.area.top()) continue;
        // Relies on the runs being in ascending y.
        if (y > copy.area.bottom()) break;
        const int from = std::max(copy.at.x() + run.x, copy.area.left());
        const int to = std::min(copy.at.x() + run.x + run.length, copy.area.right() + 1);
        if (from >= to) continue;
        std::memcpy(bits + y * stride + qsizetype(from) * 4,
                    copy.image.constScanLine(run.y) + qsizetype(from - copy.at.x()) * 4,
                    size_t(to - from) * 4);
      }
  };
  if (copies.size() == 1) {
    inOrder();
    return;
  }
  // Only the rows the copies reach are cleared.
  QRect reach;
  for (const Copy &copy : copies)
    reach |= copy.area;
  wordsARow_ = (target.width() + 63) / 64;
  try {
    // An earlier Paint's bits survive the resize, so the rows in reach are cleared below.
    covered_.resize(size_t(wordsARow_) * size_t(target.height()));
    pieces_.reserve(kPieces);
  } catch (const std::bad_alloc &) {
    inOrder();
    return;
  }
  std::fill(covered_.begin() + qsizetype(reach.top()) * wordsARow_,
            covered_.begin() + qsizetype(reach.bottom() + 1) * wordsARow_, uint64_t(0));
  for (auto copy = copies.rbegin(); copy != copies.rend(); ++copy) {
    // The runs of the copy after next are fetched while these are made.
    if (copies.rend() - copy > 2) {
      const Copy &later = *(copy + 2);
      const char *from = reinterpret_cast<const char *>(later.first);
      const char *to = reinterpret_cast<const char *>(later.end);
      for (const char *line = from; line < to; line += 64)
        __builtin_prefetch(line);
    }
    const QRect &area = copy->area;
    const QPoint at = copy->at;
    const uchar *pixels = copy->bits;
    const qsizetype sourceStride = copy->stride;
    for (const TOpaqueRun *r = copy->first; r != copy->end; ++r) {
      const TOpaqueRun &run = *r;
      const int y = at.y() + run.y;
      if (y < area.top()) continue;
      if (y > area.bottom()) break;
      const int from = std::max(at.x() + run.x, area.left());
      const int to = std::min(at.x() + run.x + run.length, area.right() + 1);
      if (from >= to) continue;
      uint64_t *row = covered_.data() + size_t(y) * size_t(wordsARow_);
      uchar *line = bits + y * stride;
      // Shifted back by at.x() so that one target x indexes both rows: with at.x() = 10, x = 15
      // reads source pixel 5.
      const uchar *source = pixels + qsizetype(run.y) * sourceStride - qsizetype(at.x()) * 4;
      int x = NextBit(row, from, to, false);
      if (x == to) continue; // covered already
      while (x < to) {
        const int end = NextBit(row, x, to, true);
        // Flushing when full keeps push_back from reallocating.
        if (pieces_.size() == pieces_.capacity()) CopyPieces();
        pieces_.push_back(
            {line + qsizetype(x) * 4, source + qsizetype(x) * 4, size_t(end - x) * 4});
        __builtin_prefetch(source + qsizetype(x) * 4);
        __builtin_prefetch(source + qsizetype(end) * 4 - 1);
        x = NextBit(row, end, to, false);
      }
      // With 20 to 30 already covered, a run from 10 to 50 has queued 10 to 20 and 30 to 50; now
      // all of it counts as covered.
      SetBits(row, from, to);
    }
    CopyPieces();
  }
}

void TCoverPass::CopyPieces() {
  for (const Piece &piece : pieces_)
    std::memcpy(piece.to, piece.from, piece.bytes);
  // clear() keeps the capacity, which Paint uses as the limit.
  pieces_.clear();
}

} // namespace lumora
