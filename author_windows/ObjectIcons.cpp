#include "author_windows/ObjectIcons.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <memory>

#include "author_windows/AuthorWindowsContext.h"
#include "core/book/ThumbnailObj.h"
#include "core/geometry/Geometry.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"

namespace lumora {

namespace {

QImage RenderSvg(const QString &aFile, int aSize) {
  QSvgRenderer renderer(aFile);
  if (!renderer.isValid()) return {};
  QImage image(aSize, aSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, aSize, aSize));
  return image;
}

// The caption in one line, or in two as the palette's captions split.
QStringList CaptionLines(const QString &aCaption, int aLines, const QFontMetricsF &aMetrics) {
  if (aLines == 1) return {aCaption};
  return SplitCaption(aCaption,
                      [&](const QString &aText) { return aMetrics.horizontalAdvance(aText); });
}

// The kinds whose default object needs a file to show anything: the file
// the palette hands on is only its icon's name.
bool NeedsAFileIcons(const TObjInfo &aInfo) {
  for (TObjType kind : {otStamp, otFile, otPicture, otMovie, otUser})
    if (aInfo.FormType.Contains(kind)) return true;
  return false;
}

// The box of what is not white in aImage; empty when all of it is.
QRect InkBoxIcons(const QImage &aImage) {
  int left = aImage.width(), top = aImage.height(), right = -1, bottom = -1;
  for (int y = 0; y < aImage.height(); ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(aImage.constScanLine(y));
    for (int x = 0; x < aImage.width(); ++x) {
      if ((row[x] & 0xFFFFFF) == 0xFFFFFF) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// aObj drawn at aZoom with its point (0, 0) at aOrigin, on a white image of
// aSize, the zoom of the page shown in aContext undone; null when the
// drawing fails.
QImage DrawnAtIcons(const TCoreContext &aContext, TCommonObj &aObj, QSize aSize, double aZoom,
                    QPointF aOrigin) {
  QImage image(aSize, QImage::Format_RGB32);
  if (image.isNull()) return {};
  image.fill(Qt::white);
  try {
    TCanvas canvas(&image);
    canvas.SetClipRect({0, 0, aSize.width(), aSize.height()});
    aObj.ZoomDraw(canvas, aZoom / SystemZoom(aContext), RoundReal(aOrigin.x()),
                  RoundReal(aOrigin.y()));
    canvas.ClearClip();
  } catch (const std::exception &) {
    return {};
  }
  return image;
}

// A default object larger than this is not drawn for the palette.
constexpr int64_t kLargestIconObject = 4000;

} // namespace

QImage DrawnKindIcon(TCoreContext &aContext, const QString &aKind, int aSize) {
  if (aSize < 8) return {};
  const TObjClass *cls = aContext.Classes().GetObjClass(aKind, otAuthor);
  if (!cls || cls->IsAbstract() || !cls->DrawnInPalette() || NeedsAFileIcons(cls->GetObjInfo()))
    return {};
  // Made as the palette's choice makes it (the file it hands on is the
  // record's icon), but neither named nor put on a page; the choice that
  // was pending stays.
  QString &creating = aContext.CreatingFileName;
  struct KeepChoice {
    QString &file;
    QString was;
    ~KeepChoice() { file = was; }
  } keep{creating, creating};
  creating = cls->GetObjInfo().FilePath;
  std::unique_ptr<TCommonObj> obj;
  try {
    obj = cls->Create();
  } catch (const std::exception &) {
    return {};
  }
  if (!obj || !obj->ICan(atShow)) return {};
  // What it draws, wherever that lies: drawn at its own size around its
  // points with room on every side (a label, a thick line), the box of the
  // ink.
  // (A straight line's box has no height.)
  TRect bounds = obj->BoundsRect();
  if (bounds.Right <= bounds.Left && bounds.Bottom <= bounds.Top)
    bounds = RealPointsBounds(obj->Polygon());
  const int64_t w = std::max<int64_t>(0, int64_t(bounds.Right) - bounds.Left);
  const int64_t h = std::max<int64_t>(0, int64_t(bounds.Bottom) - bounds.Top);
  if (std::max(w, h) < 1 || w > kLargestIconObject || h > kLargestIconObject) return {};
  const int room = int(std::max(w, h) / 2 + 20);
  const QImage whole = DrawnAtIcons(aContext, *obj, QSize(int(w) + 2 * room, int(h) + 2 * room),
                                    1.0, QPointF(room - bounds.Left, room - bounds.Top));
  const QRect ink = InkBoxIcons(whole);
  if (ink.isEmpty()) return {};
  // Fitted into the cell less a margin on every side and centred; lines
  // keep at least a pixel, so a drawing that still reaches the margin is
  // drawn a little smaller.
  const int margin = std::max(2, aSize / 10);
  const QPointF centre = QRectF(ink).center() - QPointF(room - bounds.Left, room - bounds.Top);
  for (double fit = aSize - 2.0 * margin; fit >= aSize / 2.0; fit -= 2) {
    const double s = std::min(4.0, fit / std::max(ink.width(), ink.height()));
    const QImage image =
        DrawnAtIcons(aContext, *obj, QSize(aSize, aSize), s,
                     QPointF(aSize / 2.0 - s * centre.x(), aSize / 2.0 - s * centre.y()));
    const QRect drawn = InkBoxIcons(image);
    if (drawn.isEmpty()) return {};
    if (QRect(margin / 2, margin / 2, aSize - margin, aSize - margin).contains(drawn)) return image;
  }
  return {};
}

QString ObjectIconFile(TCoreContext &aContext, const QString &aKind) {
  const TObjClass *cls = aContext.Classes().GetObjClass(aKind, otAuthor);
  if (!cls || !cls->IconSvg()) return QString();
  return QStringLiteral(":/icons/") + QLatin1String(cls->IconSvg());
}

QImage CaptionTile(const QString &aCaption, int aSize) {
  const QString caption = aCaption.trimmed().isEmpty() ? QStringLiteral("?") : aCaption.trimmed();
  QImage image(aSize, aSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // A light colour per caption, so that neighbouring tiles differ.
  const int hue = int(qHash(caption, 0) % 360);
  painter.setPen(QPen(QColor::fromHsv(hue, 110, 170), 1.5));
  painter.setBrush(QColor::fromHsv(hue, 45, 250));
  const qreal radius = aSize / 6.0;
  painter.drawRoundedRect(QRectF(1, 1, aSize - 2, aSize - 2), radius, radius);

  // The largest font at which the caption fits, in one line or in two.
  const QRectF area(3, 3, aSize - 6, aSize - 6);
  QFont font(QStringLiteral("Noto Sans CJK JP"));
  QStringList lines;
  int best = 0;
  for (int px = std::max(7, aSize / 3); px >= 7 && best == 0; --px) {
    font.setPixelSize(px);
    const QFontMetricsF metrics(font);
    for (int count = 1; count <= 2; ++count) {
      const QStringList candidate = CaptionLines(caption, count, metrics);
      qreal widest = 0;
      for (const QString &line : candidate)
        widest = std::max(widest, metrics.horizontalAdvance(line));
      if (widest <= area.width() && metrics.height() * candidate.size() <= area.height()) {
        best = px;
        lines = candidate;
        break;
      }
    }
  }
  font.setPixelSize(best > 0 ? best : 7);
  const QFontMetricsF metrics(font);
  // A caption too long even so is cut short with an ellipsis.
  if (best == 0) lines = CaptionLines(caption, 2, metrics);
  painter.setFont(font);
  painter.setPen(QColor::fromHsv(hue, 200, 70));
  const qreal lineHeight = metrics.height();
  qreal top = area.top() + (area.height() - lineHeight * lines.size()) / 2;
  for (const QString &line : lines) {
    const QString shown = metrics.elidedText(line, Qt::ElideRight, area.width());
    painter.drawText(QRectF(area.left(), top, area.width(), lineHeight), Qt::AlignCenter, shown);
    top += lineHeight;
  }
  return image;
}

void LoadObjectIcon(TCoreContext &aContext, TPicture &aPicture, const QString &aKind,
                    const QString &aFile, const QString &aCaption) {
  if (!aFile.isEmpty()) {
    try {
      if (LoadPictureResource(aPicture, aFile) && aPicture.Graphic() &&
          !aPicture.Graphic()->Empty())
        return;
    } catch (const std::exception &) {
      // Not among the program's pictures, or unreadable: drawn below.
    }
  }
  // Made once a run: the palette fills its lists again at every showing.
  TAuthorWindowsContext &windows = AuthorWindowsContextOf(aContext);
  const QString key = aKind + u'\n' + aCaption;
  QImage image = windows.ObjectIcons.value(key);
  if (image.isNull()) {
    if (const QString svg = ObjectIconFile(aContext, aKind); !svg.isEmpty())
      image = RenderSvg(svg, kObjectIconSize);
    if (image.isNull()) image = DrawnKindIcon(aContext, aKind);
    if (image.isNull()) image = CaptionTile(aCaption.isEmpty() ? aKind : aCaption);
    windows.ObjectIcons.insert(key, image);
  }
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetImage(image);
  aPicture.SetGraphic(std::move(bitmap));
}

} // namespace lumora
