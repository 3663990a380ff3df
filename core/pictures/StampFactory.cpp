#include "core/pictures/StampFactory.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSizeF>
#include <QStringList>
#include <QtMath>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/pictures/BitmapUnit.h"
#include "core/stream/MetaStream.h"
#include "core/support/AbstractError.h"
#include "core/support/RectOps.h"
#include "core/system/SysContext.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/JpegImage.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/PngImage.h"
#include "platform/system/Exception.h"

namespace lumora {

namespace {

// The longest stamp name an entry may hold.
constexpr int32_t kMaxEntryName = 100000;
// An upright metafile larger than this many pixels is drawn as it is;
// smaller ones are oversampled through the render cache.
constexpr int64_t kDirectMetafilePixels = 5183;
// Turned stamps up to this many pixels are rendered at twice their size.
constexpr int64_t kOversampleTurnedPixels = 250000;
// The render cache's work bitmap holds at most this many pixels: beyond it
// a stamp is rendered without oversampling, and a frame larger than that
// (a stamp scaled far beyond any page) is not rendered at all.
constexpr int64_t kMaxRenderPixels = 16'000'000;

Exception CantCreateImage(const QString &aName) {
  return Exception(QStringLiteral("Can't Create Image(") + aName + QStringLiteral(")"));
}

// One stamp entry: the name, the size of the tagged picture, its bytes.
void WriteEntryBytes(TStream &aStream, const QString &aName, const QByteArray &aBytes) {
  if (aBytes.size() > std::numeric_limits<int32_t>::max())
    throw EWriteError(QStringLiteral("Stream write error"));
  WriteSizedString(aStream, aName);
  WriteStreamInt32(aStream, int32_t(aBytes.size()));
  if (!aBytes.isEmpty()) aStream.WriteShared(aBytes);
}

// The rectangle (x, y, x + w, y + h), its sides exchanged to mirror
// (left-right) and to flip (top-bottom) what is drawn into it.
TRect FrameRect(int x, int y, int w, int h, bool aReverse, bool aTurnUpside) {
  TRect r{x, y, x + w, y + h};
  if (aReverse) std::swap(r.Left, r.Right);
  if (aTurnUpside) std::swap(r.Top, r.Bottom);
  return r;
}

// Readies the stamp's picture for drawing. A metafile never fills its
// background, so the key colour behind it stays transparent; a bitmap
// leaves out its key-colour pixels wherever it is drawn, as the render
// cache does, so that printing and zoomed drawing show what the page shows.
TGraphic *ReadyForDrawing(TPicture &aPict) {
  TGraphic *graphic = aPict.Graphic();
  if (!graphic || graphic->Empty()) return nullptr;
  if (auto *bitmap = dynamic_cast<TBitmap *>(graphic)) bitmap->SetTransparentColor(kKeyColor);
  if (dynamic_cast<TMetafile *>(graphic) || dynamic_cast<TBitmap *>(graphic))
    graphic->SetTransparent(true);
  return graphic;
}

// The picture of a tagged JPEG or PNG file's bytes whose pixels were
// decoded already, as LoadImage reads it.
std::unique_ptr<TPicture> CodecPicture(const QString &aTag, const QByteArray &aBytes,
                                       const QImage &aPixels) {
  auto pict = std::make_unique<TPicture>();
  if (aTag == u"png") {
    TPngImage png;
    png.LoadDecoded(aBytes, aPixels);
    pict->Assign(png);
  } else {
    TJpegImage jpeg;
    jpeg.LoadDecoded(aBytes, aPixels);
    pict->Assign(jpeg);
  }
  return pict;
}

// The whole rendering of aGraphic for aInfo's frame (TStillbmp::Draw);
// aKept, given, keeps the stretched picture a turn starts from under aKey
// made stretched.
std::shared_ptr<const TBitmap> MakeRendering(const TGraphic &aGraphic, const TStampInfo &aInfo,
                                             const TKeptRenderings &aKept,
                                             const TStampRenderings::TKey &aKey);

// The picture recorded stretched into a transparent metafile of w x h.
std::unique_ptr<TMetafile> SizedMetafile(const TGraphic &aGraphic, int w, int h) {
  auto meta = std::make_unique<TMetafile>();
  {
    TMetafileCanvas canvas(*meta);
    canvas.StretchDraw(Rect(0, 0, w, h), aGraphic);
  }
  meta->SetWidth(w);
  meta->SetHeight(h);
  meta->SetTransparent(true);
  return meta;
}

// The part of aCanvas that can be seen, in its coordinates: its clip or its
// device; on a recording without a clip, what the page shown in aContext
// shows at aZoom, the canvas's origin lying at aPageAt on the (zoomed) page.
TRect SeenOn(const TCoreContext *aContext, const TCanvas &aCanvas, TPoint aPageAt, double aZoom) {
  const TRect clip = aCanvas.ClipRect();
  if (ShowsAnyPixel(clip)) return clip;
  const TRect page = ShownByRoot(aContext, aZoom);
  const auto moved = [](int32_t aSide, int32_t aBy) {
    return int32_t(std::clamp<int64_t>(int64_t(aSide) - aBy, INT32_MIN, INT32_MAX));
  };
  return {moved(page.Left, aPageAt.X), moved(page.Top, aPageAt.Y), moved(page.Right, aPageAt.X),
          moved(page.Bottom, aPageAt.Y)};
}

// The bounds of a frame of aWidth x aHeight turned by aAngle.
QSizeF TurnedSize(int aWidth, int aHeight, double aAngle) {
  if (IsNoTurn(aAngle)) return QSizeF(aWidth, aHeight);
  const double s = std::fabs(std::sin(aAngle));
  const double c = std::fabs(std::cos(aAngle));
  return QSizeF(aHeight * s + aWidth * c, aHeight * c + aWidth * s);
}

int64_t PixelsOf(const TRect &aRect) {
  if (!ShowsAnyPixel(aRect)) return 0;
  return (int64_t(aRect.Right) - aRect.Left) * (int64_t(aRect.Bottom) - aRect.Top);
}

// Where the renderings of a picture decoded as aDecoding are kept: in
// aKept, its store's; nowhere for a picture that keeps none.
TKeptRenderings KeptRenderings(TStampRenderings *aKept, uint64_t aDecoding) {
  if (!aKept || aDecoding == 0) return {};
  return {aKept, aDecoding};
}

// A folder with exactly one trailing separator.
QString WithSeparator(const QString &aFolder) {
  if (aFolder.endsWith(u'/') || aFolder.endsWith(u'\\')) return aFolder;
  return aFolder + u'/';
}

} // namespace

// ---- Finding a picture file ----

// A picture or store made outside any store (a tool, a test, the user-part
// board's store) takes the started context, if any.

QString StampFilePath(const TCoreContext *aContext, const QString &aName) {
  const QString bare = BareFileName(aName);
  if (bare.isEmpty()) return {};
  // Books written on Windows name folders with '\'.
  const QString withFolder = QString(aName).replace(u'\\', u'/');
  const TSysContext *system = aContext ? TSysContext::Of(*aContext) : nullptr;
  const QString program = system ? system->Paths().ProgramFolder : QString();
  const QString userFolder = aContext ? aContext->StampFolder : QString();
  const QString current = QDir::currentPath() + u'/';

  QStringList candidates;
  if (!program.isEmpty()) candidates << WithSeparator(program) + withFolder;
  if (!userFolder.isEmpty()) candidates << WithSeparator(userFolder) + bare;
  candidates << withFolder;
  if (!program.isEmpty()) candidates << WithSeparator(program) + bare;
  candidates << current + bare << current + QStringLiteral("Image/") + bare;
  if (!program.isEmpty())
    candidates << WithSeparator(program) + QStringLiteral("Stamp/") + kPlaceholderStamp.toString();
  for (const QString &path : candidates)
    if (QFileInfo(path).isFile()) return path;
  return {};
}

bool ProgramShipsStamp(const TCoreContext *aContext, const QString &aName) {
  const QString bare = BareFileName(aName);
  if (bare.isEmpty()) return false;
  if (HasPictureResource(bare)) return true;
  const TSysContext *system = aContext ? TSysContext::Of(*aContext) : nullptr;
  if (!system || system->Paths().ProgramFolder.isEmpty()) return false;
  const QString program = WithSeparator(system->Paths().ProgramFolder);
  return QFileInfo(program + QString(aName).replace(u'\\', u'/')).isFile() ||
         QFileInfo(program + bare).isFile();
}

// ---- TStamp_ ----

TStamp_::~TStamp_() = default;

const TGraphic *TStamp_::Decoded() {
  if (fCheck == TCheck::Bad) return nullptr;
  if (!fDecoded) {
    std::unique_ptr<TPicture> pict;
    if (fAhead) {
      // The renderings asked for share the pixels: they are not taken.
      if (const QImage pixels = fAhead->Get(); !pixels.isNull())
        pict = CodecPicture(fAheadTag, fAheadBytes, pixels);
      fAhead.reset();
      fAheadBytes.clear();
    }
    const TGraphic *graphic = pict ? ReadyForDrawing(*pict) : nullptr;
    // A picture that did not decode ahead is decoded here, to fail as it
    // fails here.
    if (!graphic) {
      pict = std::make_unique<TPicture>();
      try {
        LoadImage(*pict);
        graphic = ReadyForDrawing(*pict);
      } catch (const Exception &) {
      }
    }
    if (!graphic) {
      fAheadRenderings.clear();
      fCheck = TCheck::Bad;
      return nullptr;
    }
    fDecoded = std::move(pict);
    fDecoding = fKept ? fKept->NewDecoding() : 0;
    fCheck = TCheck::Good;
    // The renderings made ahead, of the same pixels, are this decoding's.
    for (TAheadRendering &ahead : std::exchange(fAheadRenderings, {}))
      if (fKept)
        fKept->Keep(TStampRenderings::KeyOf(fDecoding, *graphic, ahead.Info), ahead.Made->Take());
  }
  return fDecoded->Graphic();
}

void TStamp_::DecodeAhead() {
  if (fDecoded || fAhead || fCheck == TCheck::Bad || !CodecPictBytes(fAheadTag, fAheadBytes))
    return;
  const bool png = fAheadTag == u"png";
  // The pixels go into memory this thread takes: memory the program freed
  // before, not fresh memory a worker's own heap would map, a fault a page.
  QImage pixels;
  if (FWidth > 0 && FHeight > 0)
    pixels = QImage(FWidth, FHeight, png ? TPngImage::kDecodedFormat : TJpegImage::kDecodedFormat);
  fAhead = std::make_shared<TAhead<QImage>>(
      [png, bytes = fAheadBytes, pixels = std::move(pixels)]() mutable {
        return png ? TPngImage::Decode(bytes, std::move(pixels))
                   : TJpegImage::Decode(bytes, std::move(pixels));
      });
}

void TStamp_::RenderAhead(const TStampInfo &aInfo) {
  if (!fAhead || !fKept || aInfo.Width < 1 || aInfo.Height < 1 ||
      int64_t(aInfo.Width) * aInfo.Height > kMaxRenderPixels)
    return;
  const auto sameFrame = [&aInfo](const TAheadRendering &aAsked) {
    const TStampInfo &a = aAsked.Info;
    return a.Width == aInfo.Width && a.Height == aInfo.Height &&
           std::bit_cast<uint64_t>(a.Angle) == std::bit_cast<uint64_t>(aInfo.Angle) &&
           a.Reverse == aInfo.Reverse && a.TurnUpside == aInfo.TurnUpside;
  };
  if (std::any_of(fAheadRenderings.begin(), fAheadRenderings.end(), sameFrame)) return;
  // The task holds what it reads: the picture may go before it runs.
  auto made = std::make_unique<TAhead<std::shared_ptr<const TBitmap>>>(
      [decoding = fAhead, tag = fAheadTag, bytes = fAheadBytes,
       info = aInfo]() -> std::shared_ptr<const TBitmap> {
        const QImage &pixels = decoding->Get();
        if (pixels.isNull()) return nullptr;
        const std::unique_ptr<TPicture> pict = CodecPicture(tag, bytes, pixels);
        const TGraphic *graphic = ReadyForDrawing(*pict);
        if (!graphic) return nullptr;
        return MakeRendering(*graphic, info, {}, {});
      });
  fAheadRenderings.push_back({aInfo, std::move(made)});
}

void TStamp_::SaveSvgToStream(const QString &, TStream &) {
  AbstractCall("TStamp_::SaveSvgToStream");
}

// ---- TStampImage ----

void TStampImage::LoadImage(TPicture &aPict) {
  SetPosition(0);
  LoadPict(&aPict);
}

void TStampImage::SaveToStream(const QString &aHolder, TStream &aStream) {
  WriteEntry(aHolder, aStream, fFileName);
}

void TStampImage::SavePngToStream(const QString &aHolder, TStream &aStream) {
  const QString bare = BareFileName(fFileName);
  const qsizetype dot = bare.lastIndexOf(u'.');
  const QString name = (dot >= 0 ? bare.left(dot) : bare) + QStringLiteral(".png");
  TPicture pict;
  LoadImage(pict);
  const TGraphic *graphic = pict.Graphic();
  if (!graphic || graphic->Empty() || dynamic_cast<const TPngImage *>(graphic)) {
    WriteEntry(aHolder, aStream, name);
    return;
  }
  // The entry is named as a PNG picture, so it holds one.
  TPngImage png;
  png.Assign(*graphic);
  TMetaStream content;
  content.SaveGraphic(&png);
  WriteEntryBytes(aStream, name, content.Bytes());
}

void TStampImage::WriteEntry(const QString &, TStream &aStream, const QString &aName) {
  WriteEntryBytes(aStream, aName, Bytes());
}

void TStampImage::Draw(TCanvas &aCanvas, TStillbmp &aBitmap, const TStampInfo &aInfo) {
  const TGraphic *graphic = Decoded();
  if (!graphic) return;
  const int w = aInfo.Width;
  const int h = aInfo.Height;
  const TRect seen = SeenOn(fContext, aCanvas, aInfo.Rect.TopLeft(), 1);
  if (dynamic_cast<const TMetafile *>(graphic) && IsNoTurn(aInfo.Angle) &&
      int64_t(w) * h > kDirectMetafilePixels) {
    aBitmap.SetInfo(aInfo);
    aBitmap.SetCut(false);
    TRect clip = Rect(0, 0, w, h);
    // A frame larger than what can be seen is drawn only where it is seen.
    if (PixelsOf(clip) > PixelsOf(seen) && !RectContains(seen, clip)) {
      clip = IntersectRects(clip, seen);
      aBitmap.SetCut(true);
    }
    if (ShowsAnyPixel(clip)) {
      aCanvas.SetClipRect(clip);
      aCanvas.StretchDraw(FrameRect(0, 0, w, h, aInfo.Reverse, aInfo.TurnUpside), *graphic);
      aCanvas.ClearClip();
    }
    aBitmap.HoldOwnerPicture();
    return;
  }
  TStampInfo info = aInfo;
  info.Rect = Rect(0, 0, aInfo.Rect.Width(), aInfo.Rect.Height());
  aBitmap.SetInfo(info);
  aBitmap.Draw(aCanvas, *graphic, seen, KeptRenderings(fKept, fDecoding));
}

void TStampImage::ZoomDraw(TCanvas &aCanvas, const TStampInfo &aInfo,
                           std::span<const TRealPoint> aPolygon, double aZoom) {
  TStampInfo info = aInfo;
  const bool turned = !IsNoTurn(info.Angle);
  const std::span<const TRealPoint> p = aPolygon;
  if (p.size() >= 8) {
    info.Rect = RealPointsBounds(p);
    info.Width = Round(RealDistance(p[4], p[5]));
    info.Height = Round(RealDistance(p[6], p[7]));
  } else if (!turned) {
    // Four corners: the frame is taken from the diagonals.
    if (p.size() < 4) return;
    info.Rect = RealPointsBounds(p);
    info.Width = Round(RealDistance(p[1], p[3]));
    info.Height = Round(RealDistance(p[0], p[2]));
  } else {
    // A square on the diagonal P0 P2, turned by its bearing.
    if (p.size() < 3) return;
    const double d = RealDistance(p[0], p[2]);
    const double half = d / 2 - 0.5;
    const TRealPoint c = MidRealPoint(p[0], p[2]);
    std::array<TRealPoint, 4> square{{{c.rx - half, c.ry - half},
                                      {c.rx + half, c.ry - half},
                                      {c.rx + half, c.ry + half},
                                      {c.rx - half, c.ry + half}}};
    RotateRealPoints(square, c, RealPointAngle(p[0], p[2]));
    info.Rect = RealPointsBounds(square);
    info.Width = info.Height = RoundReal(d);
  }
  if (info.Width < 1 || info.Height < 1) return;

  const TGraphic *graphic = Decoded();
  if (!graphic) return;
  if (!turned) {
    aCanvas.StretchDraw(FrameRect(info.Rect.Left, info.Rect.Top, info.Width, info.Height,
                                  info.Reverse, info.TurnUpside),
                        *graphic);
  } else if (aZoom > 1) {
    // DrawGraphicEx turns the graphic at its own size: the picture is
    // sized to the frame first.
    const std::unique_ptr<TMetafile> sized = SizedMetafile(*graphic, info.Width, info.Height);
    DrawGraphicEx(aCanvas, info.Rect, *sized, info.Angle, info.Reverse, info.TurnUpside);
  } else {
    TStillbmp still(nullptr);
    still.SetInfo(info);
    still.Draw(aCanvas, *graphic, SeenOn(fContext, aCanvas, TPoint{0, 0}, aZoom),
               KeptRenderings(fKept, fDecoding));
  }
}

// ---- TStamp_File ----

TStamp_File::TStamp_File(const TCoreContext *aContext, const QString &aFName) {
  fContext = aContext;
  const QString path = StampFilePath(aContext, aFName);
  if (path.isEmpty()) throw Exception(QStringLiteral("Can't Open File(") + aFName + u')');
  fFileName = BareFileName(path);
  const Exception noGraphic(QStringLiteral("No Graphic File(") + aFName + u')');
  std::unique_ptr<TGraphic> graphic = CreateGraphicOfKind(FileKindOfExt(FileExtOf(path)));
  if (!graphic) throw noGraphic;
  try {
    graphic->LoadFromFile(path);
  } catch (const EFOpenError &) {
    throw Exception(QStringLiteral("Can't Open File(") + aFName + u')');
  } catch (const Exception &) {
    throw noGraphic;
  }
  if (graphic->Empty()) throw noGraphic;
  FWidth = graphic->Width();
  FHeight = graphic->Height();
  SaveGraphic(graphic.get());
}

// ---- TStamp_Stream ----

TStamp_Stream::TStamp_Stream(const TCoreContext *aContext, TStream &pStream) {
  fContext = aContext;
  const int64_t start = pStream.Position();
  QString name;
  ReadSizedString(pStream, kMaxEntryName, name);
  if (pStream.Position() == start) {
    // A name count beyond the limit or the stream: step over it.
    pStream.Skip(4);
    throw CantCreateImage(QString());
  }
  // A file name ends at a NUL; the store is keyed by bare names.
  if (const qsizetype nul = name.indexOf(QChar(0)); nul >= 0) name.truncate(nul);
  fFileName = BareFileName(name);
  const int32_t size = ReadStreamInt32(pStream);
  if (size <= 0 || !Readable(pStream, size)) throw CantCreateImage(name);
  CopyFrom(pStream, size);

  // A picture whose header gives its size is decoded when first drawn;
  // any other is decoded now, and one that does not decode is refused.
  if (const QSize header = PictHeaderSize(); header.isValid()) {
    FWidth = header.width();
    FHeight = header.height();
    fCheck = TCheck::Unchecked;
  } else {
    const TGraphic *graphic = Decoded();
    if (!graphic || graphic->Empty()) throw CantCreateImage(name);
    FWidth = graphic->Width();
    FHeight = graphic->Height();
  }

  if (!fContext || !fContext->ReloadPictures) return;
  try {
    const TStamp_File file(fContext, name);
    // Only the picture's own file replaces it, never the placeholder.
    if (file.FileName() != fFileName) return;
    SetBytes(file.Bytes());
    FWidth = file.Width();
    FHeight = file.Height();
    fDecoded.reset();
    fCheck = TCheck::Good; // the file's picture decoded as it was read
  } catch (const Exception &) {
    // No usable file: the book's picture stays.
  }
}

// ---- TStampRenderings ----

TStampRenderings::TKey TStampRenderings::KeyOf(uint64_t aDecoding, const TGraphic &aGraphic,
                                               const TStampInfo &aInfo) {
  const auto *bitmap = dynamic_cast<const TBitmap *>(&aGraphic);
  return {.Decoding = aDecoding,
          .Width = aInfo.Width,
          .Height = aInfo.Height,
          .AngleBits = std::bit_cast<uint64_t>(aInfo.Angle),
          .Reverse = aInfo.Reverse,
          .TurnUpside = aInfo.TurnUpside,
          .Transparent = aGraphic.Transparent(),
          .TransparentColor = bitmap ? bitmap->TransparentColor() : clNone};
}

size_t TStampRenderings::THash::operator()(const TKey &aKey) const {
  uint64_t h = aKey.Decoding * 0x9E3779B97F4A7C15ull;
  const auto mix = [&h](uint64_t aValue) { h = (h ^ aValue) * 0x100000001B3ull + (h >> 29); };
  mix(uint32_t(aKey.Width));
  mix(uint32_t(aKey.Height));
  mix(aKey.AngleBits);
  mix(uint64_t(aKey.Reverse) | uint64_t(aKey.TurnUpside) << 1 | uint64_t(aKey.Transparent) << 2 |
      uint64_t(aKey.Stretched) << 3 | uint64_t(uint32_t(aKey.TransparentColor)) << 4);
  return size_t(h);
}

TStampRenderings::TStampRenderings() = default;
TStampRenderings::~TStampRenderings() = default;

std::shared_ptr<const TBitmap> TStampRenderings::Find(const TKey &aKey) {
  const auto found = FIndex.find(aKey);
  if (found == FIndex.end()) return nullptr;
  FItems.splice(FItems.begin(), FItems, found->second);
  return found->second->Rendering;
}

void TStampRenderings::Keep(const TKey &aKey, std::shared_ptr<const TBitmap> aRendering) {
  if (!aRendering || aRendering->Empty()) return;
  // The rendering's pixels, and those of its keyed form, which the first
  // drawing of it makes and keeps.
  const int64_t bytes = int64_t(aRendering->Image().sizeInBytes()) +
                        int64_t(aRendering->Width()) * aRendering->Height() * 4;
  if (bytes > kBytes / 4) return;
  if (const auto found = FIndex.find(aKey); found != FIndex.end()) {
    FBytes -= found->second->Bytes;
    FItems.erase(found->second);
    FIndex.erase(found);
  }
  FItems.push_front({aKey, std::move(aRendering), bytes});
  FIndex.emplace(aKey, FItems.begin());
  FBytes += bytes;
  while (FBytes > kBytes) {
    FBytes -= FItems.back().Bytes;
    FIndex.erase(FItems.back().Key);
    FItems.pop_back();
  }
}

void TStampRenderings::Clear() {
  FIndex.clear();
  FItems.clear();
  FBytes = 0;
}

void TStampRenderings::Forget(const std::function<bool(uint64_t)> &aGone) {
  for (auto item = FItems.begin(); item != FItems.end();) {
    if (!aGone(item->Key.Decoding)) {
      ++item;
      continue;
    }
    FBytes -= item->Bytes;
    FIndex.erase(item->Key);
    item = FItems.erase(item);
  }
}

// ---- TStampMaker_ ----

TStampMaker_::TStampMaker_(const TCoreContext *aContext) : FContext(aContext) {}

TStampMaker_::~TStampMaker_() = default;

TStamp_ *TStampMaker_::_Create(const QString &aFName) {
  if (aFName.isEmpty()) return nullptr;
  // A stored picture found bad as it is checked is passed over: the next
  // of that name, else the file, takes its place.
  auto find = [this](const QString &aName) {
    TStamp_ *found = FindStamp(aName);
    while (found && found->Check() == TStamp_::TCheck::Unchecked) {
      found->Decoded();
      found = FindStamp(aName);
    }
    return found;
  };
  if (TStamp_ *found = find(aFName)) return found;
  // A name given with a folder part is stored under its bare name.
  const QString bare = BareFileName(aFName);
  if (bare != aFName)
    if (TStamp_ *found = find(bare)) return found;
  return AddStamp(std::make_unique<TStamp_File>(FContext, aFName));
}

TStamp_ *TStampMaker_::_Create(TStream &pStream) {
  return AddStamp(std::make_unique<TStamp_Stream>(FContext, pStream));
}

TStamp_ *TStampMaker_::AddGraphic(const QString &aName, const TGraphic &aGraphic) {
  TMetaStream content;
  content.SaveGraphic(&aGraphic);
  TMetaStream entry;
  WriteSizedString(entry, aName);
  entry.WriteBuffer(int32_t(content.Size()));
  entry.WriteBuffer(content.Memory(), content.Size());
  entry.SetPosition(0);
  return _Create(entry);
}

bool TStampMaker_::EnsureStamp(const QString &aFName) {
  const QString bare = BareFileName(aFName);
  if (bare.isEmpty()) return false;
  if (std::any_of(FItems.begin(), FItems.end(),
                  [&](const auto &item) { return item->FileName() == bare; }))
    return true;
  try {
    // The parent's picture, with its very bytes.
    if (TStamp_ *held = FParent ? FParent->FindStamp(bare) : nullptr) {
      TMetaStream entry;
      held->SaveToStream(QString(), entry);
      entry.SetPosition(0);
      return _Create(entry) != nullptr;
    }
    auto file = std::make_unique<TStamp_File>(FContext, aFName);
    // A missing file finds the placeholder, which is not this picture.
    if (file->FileName() != bare) return false;
    return AddStamp(std::move(file)) != nullptr;
  } catch (const Exception &) {
    return false;
  }
}

int TStampMaker_::IncUseCount(const QString &aFName) {
  TStamp_ *stamp = FindOwnStamp(aFName);
  if (!stamp) {
    // A picture that did not decode keeps its place in the book.
    const auto bad = std::find_if(FItems.begin(), FItems.end(),
                                  [&](const auto &item) { return item->FileName() == aFName; });
    if (bad != FItems.end()) stamp = bad->get();
  }
  return stamp ? ++stamp->fUseCount : 0;
}

void TStampMaker_::ClearUseCount() {
  for (const auto &stamp : FItems)
    stamp->fUseCount = 0;
}

void TStampMaker_::PackImage() {
  std::erase_if(FItems, [](const auto &stamp) { return stamp->fUseCount <= 0; });
  std::unordered_set<uint64_t> kept;
  for (const auto &stamp : FItems)
    kept.insert(stamp->fDecoding);
  FRenderings.Forget([&kept](uint64_t aDecoding) { return !kept.contains(aDecoding); });
}

int TStampMaker_::UsedStamps() const {
  return int(std::count_if(FItems.begin(), FItems.end(),
                           [](const auto &stamp) { return stamp->fUseCount > 0; }));
}

QSize TStampMaker_::WindowSize() const {
  if (BookWindowSize) return BookWindowSize();
  return FParent ? FParent->WindowSize() : QSize(kDefaultPageWidth, kDefaultPageHeight);
}

TRect TStampMaker_::StampRect(int aSize, double aRatio) const {
  const QSize window = WindowSize();
  int width = aSize;
  if (window.width() > 0 && window.height() > 0) {
    const double c = double(aSize) / window.width();
    const double e = aSize * aRatio / window.height();
    if (c > 1 || e > 1) width = RoundReal(aSize / std::max(c, e));
  }
  return Rect(0, 0, width, Round(aRatio * width));
}

TStamp_ *TStampMaker_::FindOwnStamp(const QString &aName) const {
  for (const auto &stamp : FItems)
    if (stamp->FileName() == aName && stamp->Check() != TStamp_::TCheck::Bad) return stamp.get();
  return nullptr;
}

TStamp_ *TStampMaker_::Hold(std::unique_ptr<TStamp_> aStamp) {
  aStamp->fKept = &FRenderings;
  // A picture decoded before it came here is numbered here.
  if (aStamp->fDecoded) aStamp->fDecoding = FRenderings.NewDecoding();
  FItems.push_back(std::move(aStamp));
  return FItems.back().get();
}

// ---- TStampMaker ----

TStamp_ *TStampMaker::AddStamp(std::unique_ptr<TStamp_> aStamp) {
  if (!aStamp || aStamp->FileName().isEmpty()) return nullptr;
  TStamp_ *stored = FindOwnStamp(aStamp->FileName());
  while (stored && stored->Check() == TStamp_::TCheck::Unchecked) {
    stored->Decoded();
    stored = FindOwnStamp(aStamp->FileName());
  }
  if (stored) return stored;
  return Hold(std::move(aStamp));
}

TStamp_ *TStampMaker::FindStamp(const QString &aName) const {
  if (TStamp_ *own = FindOwnStamp(aName)) return own;
  return FParent ? FParent->FindStamp(aName) : nullptr;
}

TStampMaker &StampMaker(const TCoreContext &aContext) {
  return aContext.Store<TStampMaker>();
}

void ResetStampMaker(TCoreContext &aContext) {
  aContext.Put(std::make_unique<TStampMaker>(&aContext));
}

// ---- TStillbmp ----

TStillbmp::TStillbmp(TCommonObj *aOwner) : fOwner(aOwner) {}

bool TStillbmp::IsMove(const TStampInfo &aInfo) const {
  const TCustomMaker *maker = fOwner ? fOwner->Maker() : nullptr;
  const bool holdsPicture = FGraphic && maker && maker->Graphic() == FGraphic;
  return holdsPicture && !aInfo.Empty && aInfo.Width == fInfo.Width &&
         aInfo.Height == fInfo.Height && std::fabs(aInfo.Angle - fInfo.Angle) <= kNoTurn &&
         aInfo.Reverse == fInfo.Reverse && aInfo.TurnUpside == fInfo.TurnUpside &&
         aInfo.Transparency <= 0 && !Empty() && !fCut;
}

void TStillbmp::HoldOwnerPicture() {
  const TCustomMaker *maker = fOwner ? fOwner->Maker() : nullptr;
  FGraphic = maker ? maker->Graphic() : nullptr;
}

void TStillbmp::Draw(TCanvas &aCanvas, const TGraphic &aGraphic, const TRect &aSeen,
                     const TKeptRenderings &aKept) {
  fCut = false;
  const int w = fInfo.Width;
  const int h = fInfo.Height;
  const double angle = fInfo.Angle;
  if (w < 1 || h < 1) return;
  const int64_t area = int64_t(w) * h;

  // What the rendering covers, turned bounds included.
  const QSizeF turned = TurnedSize(w, h, angle);
  const TRect drawn{
      fInfo.Rect.Left, fInfo.Rect.Top,
      int32_t(std::min<double>(double(fInfo.Rect.Left) + std::ceil(turned.width()), INT32_MAX)),
      int32_t(std::min<double>(double(fInfo.Rect.Top) + std::ceil(turned.height()), INT32_MAX))};
  // A rendering larger than what can be seen is made only where it is seen:
  // a stamp scaled far beyond the page costs no more than the page.
  if (PixelsOf(drawn) > PixelsOf(aSeen) && !RectContains(aSeen, drawn)) {
    DrawSeenPart(aCanvas, aGraphic, IntersectRects(drawn, aSeen));
    return;
  }
  if (area > kMaxRenderPixels) return;
  TStampRenderings *kept = aKept.Renderings;
  const TStampRenderings::TKey key =
      kept ? TStampRenderings::KeyOf(aKept.Decoding, aGraphic, fInfo) : TStampRenderings::TKey{};
  if (kept) {
    if (const std::shared_ptr<const TBitmap> rendering = kept->Find(key)) {
      aCanvas.Draw(fInfo.Rect.Left, fInfo.Rect.Top, *rendering);
      HoldOwnerPicture();
      return;
    }
  }
  const std::shared_ptr<const TBitmap> rendering = MakeRendering(aGraphic, fInfo, aKept, key);
  aCanvas.Draw(fInfo.Rect.Left, fInfo.Rect.Top, *rendering);
  if (kept) kept->Keep(key, rendering);
  HoldOwnerPicture();
}

namespace {

std::shared_ptr<const TBitmap> MakeRendering(const TGraphic &aGraphic, const TStampInfo &aInfo,
                                             const TKeptRenderings &aKept,
                                             const TStampRenderings::TKey &aKey) {
  const int w = aInfo.Width;
  const int h = aInfo.Height;
  const double angle = aInfo.Angle;
  const int64_t area = int64_t(w) * h;
  TStampRenderings *kept = aKept.Renderings;
  // Small or turned pictures are rendered larger and reduced afterwards.
  double q = 1;
  if (IsNoTurn(angle))
    q = std::sqrt(std::fabs(double(aGraphic.Width()) * aGraphic.Height()) / double(area));
  else
    q = area <= kOversampleTurnedPixels ? 2 : 1;
  if (q > 2) q = 2;
  if (!(q >= 1.4)) q = 1;
  if (double(area) * q * q > double(kMaxRenderPixels)) q = 1;

  const int bw = std::max(1, Round(w * q));
  const int bh = std::max(1, Round(h * q));
  // The picture stretched to the work size, before it is turned: stamps of
  // one picture and size turned otherwise share it.
  const bool isTurned = !IsNoTurn(angle);
  TStampRenderings::TKey stretchedKey = aKey;
  stretchedKey.Width = bw;
  stretchedKey.Height = bh;
  stretchedKey.AngleBits = 0;
  stretchedKey.Stretched = true;
  const std::shared_ptr<const TBitmap> stretched =
      kept && isTurned ? kept->Find(stretchedKey) : nullptr;
  TBitmap work;
  if (stretched) {
    work = *stretched;
  } else {
    work.SetSize(bw, bh);
    work.SetPixelFormat(pf32bit);
    TCanvas &canvas = work.Canvas();
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(kKeyColor);
    canvas.FillRect(Rect(0, 0, bw, bh));
    canvas.StretchDraw(FrameRect(0, 0, bw, bh, aInfo.Reverse, aInfo.TurnUpside), aGraphic);
    work.SetPixel(0, bh - 1, kKeyColor);
    work.SetTransparentColor(kKeyColor);
    work.SetTransparent(true);
    if (kept && isTurned) kept->Keep(stretchedKey, std::make_shared<const TBitmap>(work));
  }
  // A turned picture is turned as it is reduced.
  auto rendering = std::make_shared<TBitmap>();
  ReduceTurned(*rendering, work, angle, q, kKeyColor);
  if (q > 1) {
    rendering->SetTransparentColor(kKeyColor);
    rendering->SetTransparent(true);
  }
  return rendering;
}

} // namespace

void TStillbmp::DrawSeenPart(TCanvas &aCanvas, const TGraphic &aGraphic, const TRect &aPart) {
  fCut = true;
  HoldOwnerPicture();
  if (!ShowsAnyPixel(aPart)) return;
  const int w = fInfo.Width;
  const int h = fInfo.Height;
  TBitmap work(aPart.Right - aPart.Left, aPart.Bottom - aPart.Top);
  work.SetPixelFormat(pf32bit);
  TCanvas &canvas = work.Canvas();
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(kKeyColor);
  canvas.FillRect(Rect(0, 0, work.Width(), work.Height()));
  // The frame is stretched, mirrored and flipped as asked and turned about
  // its centre, which lies at the centre of the turned bounds.
  const QSizeF turned = TurnedSize(w, h, fInfo.Angle);
  QPainter &painter = canvas.Painter();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.translate(double(fInfo.Rect.Left) - aPart.Left + turned.width() / 2,
                    double(fInfo.Rect.Top) - aPart.Top + turned.height() / 2);
  if (!IsNoTurn(fInfo.Angle)) painter.rotate(qRadiansToDegrees(fInfo.Angle));
  painter.translate(-w / 2.0, -h / 2.0);
  canvas.StretchDraw(FrameRect(0, 0, w, h, fInfo.Reverse, fInfo.TurnUpside), aGraphic);
  painter.resetTransform();
  work.SetTransparentColor(kKeyColor);
  work.SetTransparent(true);
  aCanvas.Draw(aPart.Left, aPart.Top, work);
}

} // namespace lumora
