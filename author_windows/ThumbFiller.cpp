/*
 * Fills a list's thumbnails with decoded pictures while the interface keeps running. Start copies
 * the file paths and hands them to a worker thread, which only decodes; each result comes back as
 * a queued signal, and Deliver puts it into the list on the filler's own thread. FPending counts
 * the results still due and FRound marks their fill; the worker touches neither, so only FStop is
 * atomic. Deliveries need a running event loop, and the last one saves the cache and emits Filled.
 */
#include "author_windows/ThumbFiller.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include "author_windows/ThumbCache.h"
#include "author_windows/Thumbnails.h"
#include "core/book/ThumbnailObj.h"
#include "core/stream/MetaStream.h"
#include "core/system/Utilities.h"
#include "media/stills/Illust.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/system/Exception.h"
#include "platform/system/Stream.h"

namespace lumora {

namespace {

constexpr QSize kFillerCell(41, 41);

// The picture of a file the image reader cannot decode (a metafile), read
// by its kind's graphic class on the main thread; false when it does not
// read either.
bool DecodeByGraphicClass(TThumbnail &aThumb) {
  // The thumbnail is updated only after a whole, non-empty load, so a failed read leaves its
  // picture for the caller to replace.
  std::unique_ptr<TGraphic> graphic =
      CreateGraphicOfKind(FileKindOfExt(FileExtOf(aThumb.FilePath)));
  if (!graphic) return false;
  try {
    TFileStream stream(aThumb.FilePath, fmOpenRead);
    graphic->LoadFromStream(stream);
  } catch (const std::exception &) {
    return false;
  }
  if (graphic->Empty()) return false;
  aThumb.UpdateImage(-1, graphic.get());
  return true;
}

// A see-through picture laid over the thumbnail's face colour, on which
// every picture is fitted.
QImage OverFace(const QImage &aImage, TColor aFace) {
  if (!aImage.hasAlphaChannel() || aFace == clNone) return aImage;
  QImage back(aImage.size(), QImage::Format_RGB32);
  back.fill(ToQColor(aFace));
  QPainter(&back).drawImage(0, 0, aImage);
  return back;
}

} // namespace

void ShowPlaceholder(TThumbnail &aThumb) {
  TBitmap placeholder;
  placeholder.SetPixelFormat(pf24bit);
  placeholder.SetSize(kFillerCell.width(), kFillerCell.height());
  placeholder.Canvas().Brush().SetStyle(bsSolid);
  placeholder.Canvas().Brush().SetColor(kStillPlaceholderColor);
  placeholder.Canvas().FillRect({0, 0, kFillerCell.width(), kFillerCell.height()});
  aThumb.UpdateImage(-1, &placeholder);
}

TThumbFiller::TThumbFiller(TThumbnails *aList, QObject *aParent) : QObject(aParent), FList(aList) {
  connect(this, &TThumbFiller::Decoded, this, &TThumbFiller::Deliver, Qt::QueuedConnection);
}

TThumbFiller::~TThumbFiller() {
  Stop();
}

TThumbFiller::TDecoded TThumbFiller::DecodeToCell(const QString &aFile, QSize aCell) {
  QImageReader reader(aFile);
  const QSize size = reader.size();
  const bool jpeg = reader.format() == "jpeg";
  QSize fitted;
  if (size.isValid() && (size.width() > aCell.width() || size.height() > aCell.height())) {
    // A 4000 x 3000 picture becomes 41 x 30 in a 41 x 41 cell; expandedTo keeps a 10000 x 10 one
    // from ending with a height of 0.
    fitted = size.scaled(aCell, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // The JPEG reader decodes straight to a smaller size.
    if (jpeg) reader.setScaledSize(fitted);
  }
  QImage image = ReadClearedImage(reader);
  if (image.isNull()) return {};
  // Taken from the size read before decoding, since a scaled JPEG decode has already made the
  // image itself narrower.
  const int orgWidth = size.isValid() ? size.width() : image.width();
  if (image.width() > aCell.width() || image.height() > aCell.height())
    image = image.scaled(aCell, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return {image, orgWidth};
}

void TThumbFiller::Start(int aFirst, const QString &aCache) {
  // Joins the old worker before FStop is cleared below; otherwise it could miss the stop, and
  // assigning to a joinable FWorker would end the program.
  Stop();
  FCache = aCache;
  const int count = FList->Count();
  std::vector<std::pair<int, QString>> work;
  work.reserve(size_t(count));
  const int first = std::clamp(aFirst, 0, std::max(count - 1, 0));
  for (int i = 0; i < count; ++i) {
    // With 5 entries and first 3 the order is 3, 4, 0, 1, 2.
    const int index = (first + i) % count;
    work.emplace_back(index, FList->Items(index)->FilePath);
  }
  FPending = count;
  // An empty list starts no worker, so neither Filled nor the cache file follows.
  if (count == 0) return;
  FStop = false;
  const int round = ++FRound;
  FWorker = std::thread([this, round, work = std::move(work)] {
    for (const auto &[index, file] : work) {
      if (FStop) return;
      const TDecoded decoded = DecodeToCell(file, kFillerCell);
      emit Decoded(round, index, file, decoded.Image, decoded.OrgWidth);
    }
  });
}

void TThumbFiller::Stop() {
  FStop = true;
  if (FWorker.joinable()) FWorker.join();
  FPending = 0;
}

void TThumbFiller::Deliver(int aRound, int aIndex, const QString &aFile, const QImage &aImage,
                           int aOrgWidth) {
  // Signals queued before a stop still arrive: after Stop alone FPending is 0, and after a new
  // Start the round differs.
  if (aRound != FRound || FPending == 0) return;
  // Counted even when the entry no longer matches, or the fill would never finish.
  --FPending;
  // The list may have been refilled meanwhile: only the entry of the file
  // takes the picture.
  TThumbnail *thumb = aIndex < FList->Count() ? FList->Items(aIndex) : nullptr;
  if (thumb && thumb->FilePath == aFile) {
    if (!aImage.isNull()) {
      TBitmap picture;
      picture.SetImage(OverFace(aImage, thumb->Param.FaceColor));
      thumb->UpdateImage(aOrgWidth, &picture);
    } else if (!DecodeByGraphicClass(*thumb)) {
      ShowPlaceholder(*thumb);
    }
    emit ThumbChanged(aIndex);
  }
  if (FPending > 0) return;
  if (FWorker.joinable()) FWorker.join(); // it has sent its last picture
  if (!FCache.isEmpty())
    TThumbMaker(FList, QFileInfo(FCache).path())
        .SaveThumbFile(QFileInfo(FCache).path(), QFileInfo(FCache).fileName());
  emit Filled();
}

} // namespace lumora
