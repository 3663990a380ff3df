#include "author_windows/ObjectIcons.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <memory>

#include "core/book/ThumbnailObj.h"
#include "core/stream/MetaStream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"

namespace lumora {

namespace {

// The kinds drawn by an SVG of ours, by kind name.
struct TKindIcon {
  const char16_t *Kind;
  const char *File;
};
constexpr TKindIcon kKindIcons[] = {
    {u"定規", "ruler.svg"},
    {u"分度器", "protractor.svg"},
    {u"文字編集", "textbox.svg"},
    {u"Sys文字編集", "textbox.svg"},
    {u"メモ", "memo.svg"},
    {u"オブジェ・カッター", "scissors.svg"},
    {u"トレース", "trace.svg"},
    {u"時計", "clock.svg"},
    {u"はかり1Kg", "scale.svg"},
    {u"はかり2Kg", "scale.svg"},
    {u"はかり4Kg", "scale.svg"},
    {u"はかり10Kg", "scale.svg"},
    {u"天秤はかり", "balance.svg"},
    {u"円グラフ", "piechart.svg"},
    {u"帯グラフ", "bandchart.svg"},
    {u"天秤はかり", "balance.svg"},
    {u"テープ図", "tape.svg"},
    {u"XYﾃｰﾌﾟ図", "xytape.svg"},
    {u"リットル升", "litrebox.svg"},
    {u"三角定規60", "setsquare60.svg"},
    {u"三角定規45", "setsquare45.svg"},
};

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

} // namespace

QString ObjectIconFile(const QString &aKind) {
  for (const TKindIcon &icon : kKindIcons)
    if (aKind == QStringView(icon.Kind))
      return QStringLiteral(":/icons/") + QLatin1String(icon.File);
  return QString();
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

void LoadObjectIcon(TPicture &aPicture, const QString &aKind, const QString &aFile,
                    const QString &aCaption) {
  if (!aFile.isEmpty()) {
    try {
      if (LoadPictureResource(aPicture, aFile) && aPicture.Graphic() &&
          !aPicture.Graphic()->Empty())
        return;
    } catch (const std::exception &) {
      // Not among the program's pictures, or unreadable: drawn below.
    }
  }
  QImage image;
  if (const QString svg = ObjectIconFile(aKind); !svg.isEmpty())
    image = RenderSvg(svg, kObjectIconSize);
  if (image.isNull()) image = CaptionTile(aCaption.isEmpty() ? aKind : aCaption);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetImage(image);
  aPicture.SetGraphic(std::move(bitmap));
}

} // namespace lumora
