/*
 * Reads and writes the system clipboard through Qt's QMimeData. The readers ask Offered for the
 * present content and give an empty or negative answer when there is none; nothing is kept between
 * calls, so two calls in a row may see different content. Pictures are sought as a Qt image, then
 * as EMF bytes, then as other encoded image data, and ClipboardFormat ranks them in the same
 * order. Each writer replaces the whole content.
 */
#include "platform/ui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"
#include "platform/system/Exception.h"
#include "platform/system/Stream.h"

namespace lumora {

namespace {

// The clipboard owns the object and may drop it when its content changes, so callers use it at
// once and neither keep nor delete it.
const QMimeData *Offered() {
  return QGuiApplication::clipboard()->mimeData();
}

// The offered EMF bytes as a metafile, or nullptr when they are not one.
std::unique_ptr<TMetafile> OfferedMetafile(const QMimeData &data) {
  TMemoryStream bytes;
  bytes.SetBytes(data.data(QString::fromLatin1(kEmfMimeType)));
  bytes.SetPosition(0);
  auto metafile = std::make_unique<TSafetyMetafile>();
  // An Exception from loading becomes nullptr, which lets ClipboardGetPicture go on to other image
  // data.
  try {
    metafile->LoadFromStream(bytes);
  } catch (const Exception &) {
    return nullptr;
  }
  return metafile;
}

const QString kTextPlain = QStringLiteral("text/plain");

QStringList LocalFiles(const QMimeData &data) {
  QStringList files;
  // Web addresses and other URLs that are not local are dropped, so links alone count as no files.
  for (const QUrl &url : data.urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

// Whether image data other than EMF is offered (not decoded here).
bool HasOtherImage(const QMimeData &data) {
  // Looks at format names only, so true does not promise that OfferedImageData can decode one of
  // them.
  for (const QString &format : data.formats())
    if (format.startsWith(u"image/") && format != QLatin1String(kEmfMimeType)) return true;
  return false;
}

// The first offered image data other than EMF that Qt decodes.
QImage OfferedImageData(const QMimeData &data) {
  for (const QString &format : data.formats()) {
    if (!format.startsWith(u"image/") || format == QLatin1String(kEmfMimeType)) continue;
    const QImage image = QImage::fromData(data.data(format));
    // A format that does not decode is passed over, and the next one is tried.
    if (!image.isNull()) return image;
  }
  return QImage();
}

} // namespace

bool ClipboardHasBitmap() {
  const QMimeData *data = Offered();
  return data && data->hasImage();
}

bool ClipboardHasMetafile() {
  const QMimeData *data = Offered();
  return data && data->hasFormat(QString::fromLatin1(kEmfMimeType));
}

bool ClipboardGetPicture(TPicture &aPicture) {
  const QMimeData *data = Offered();
  if (!data) return false;
  if (data->hasImage()) {
    const QImage image = qvariant_cast<QImage>(data->imageData());
    // A null image does not end the search; the EMF bytes and other image data are still tried.
    if (!image.isNull()) {
      auto bitmap = std::make_unique<TBitmap>();
      bitmap->SetImage(image);
      aPicture.SetGraphic(std::move(bitmap));
      return true;
    }
  }
  if (data->hasFormat(QString::fromLatin1(kEmfMimeType))) {
    if (std::unique_ptr<TMetafile> metafile = OfferedMetafile(*data)) {
      aPicture.SetGraphic(std::move(metafile));
      return true;
    }
  }
  const QImage image = OfferedImageData(*data);
  // aPicture has not been touched up to here, since SetGraphic is called only once a graphic is
  // ready.
  if (image.isNull()) return false;
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetImage(image);
  aPicture.SetGraphic(std::move(bitmap));
  return true;
}

void ClipboardSetBitmap(const TBitmap &aBitmap) {
  QGuiApplication::clipboard()->setImage(aBitmap.Image());
}

void ClipboardSetMetafile(const QByteArray &aEmf) {
  auto data = std::make_unique<QMimeData>();
  data->setData(QString::fromLatin1(kEmfMimeType), aEmf);
  // setMimeData takes ownership, so the pointer is released; deleting it here as well would free
  // it twice.
  QGuiApplication::clipboard()->setMimeData(data.release());
}

void ClipboardSetText(const QString &aText) {
  QGuiApplication::clipboard()->setText(aText);
}

void ClipboardClear() {
  QGuiApplication::clipboard()->clear();
}

int ClipboardFormat() {
  const QMimeData *data = Offered();
  if (!data) return kClipNone;
  if (data->hasFormat(QString::fromLatin1(kExDataMimeType))) return kClipExData;
  // QMimeData::hasText also answers true for URLs alone.
  const bool files = !LocalFiles(*data).isEmpty();
  // Files offered beside text rule out the text, but image data still ranks before the files: a
  // copied picture file that comes with a bitmap answers kClipBitmap.
  if (data->hasFormat(kTextPlain) && !files) return kClipText;
  if (data->hasImage()) return kClipBitmap;
  if (data->hasFormat(QString::fromLatin1(kEmfMimeType))) return kClipMetafile;
  if (HasOtherImage(*data)) return kClipPicture;
  if (files) return kClipFiles;
  return kClipNone;
}

void ClipboardSetExData(const QByteArray &aBytes) {
  auto data = std::make_unique<QMimeData>();
  // This is the only format set, so other programs are offered no text or picture form of the
  // records.
  data->setData(QString::fromLatin1(kExDataMimeType), aBytes);
  QGuiApplication::clipboard()->setMimeData(data.release());
}

bool ClipboardHasExData() {
  const QMimeData *data = Offered();
  return data && data->hasFormat(QString::fromLatin1(kExDataMimeType));
}

QByteArray ClipboardExData() {
  const QMimeData *data = Offered();
  // Empty bytes may also come from a format offered without data; ClipboardHasExData tells the
  // cases apart.
  return data ? data->data(QString::fromLatin1(kExDataMimeType)) : QByteArray();
}

QString ClipboardText() {
  const QMimeData *data = Offered();
  // The format test keeps URLs alone from coming back as text. Unlike in ClipboardFormat, files
  // offered beside the text do not hide it.
  return data && data->hasFormat(kTextPlain) ? data->text() : QString();
}

QStringList ClipboardFiles() {
  const QMimeData *data = Offered();
  return data ? LocalFiles(*data) : QStringList();
}

} // namespace lumora
