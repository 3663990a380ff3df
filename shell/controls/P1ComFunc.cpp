/*
 * Loads the shared palette picture and the files that controls name, and works out the shades and
 * shapes they draw with. The palette is read once, by whichever caller comes first, and shared
 * from then on; the other functions keep no state between calls. AutoBevel() takes its two shades
 * from MidColor(). The loaders report a missing file by an empty name and an unreadable one by
 * EAssertionFailed, so callers have both to handle.
 */
#include "shell/controls/P1ComFunc.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/geometry/Geometry.h"
#include "core/stream/MetaStream.h"
#include "platform/text/CodePage932.h"

namespace lumora {

namespace {

// The palette picture: the program folder's file, else the shipped one.
QImage LoadPalette() {
  QImage image;
  const QString name = QStringLiteral("Image/System/zpal256.BMP");
  if (QFileInfo::exists(name) && image.load(name)) {
    // The palette file's presence also marks a fresh random sequence.
    QRandomGenerator::global()->seed(QRandomGenerator::system()->generate());
  } else {
    image.load(QStringLiteral(":/pictures/ZPAL256.bmp"));
  }
  return image;
}

int ClampByte(int v) {
  return std::clamp(v, 0, 255);
}

} // namespace

// The reference stays good until the program ends, and a palette file that changes after the first
// call goes unnoticed.
const QImage &SharedPaletteBitmap() {
  // Constant data read once from the palette file: no program state.
  static const QImage bitmap = LoadPalette();
  return bitmap;
}

TP1ComFunc::TP1ComFunc() {
  SharedPaletteBitmap();
}

QList<QRgb> TP1ComFunc::GetPalette() const {
  const QImage &bitmap = SharedPaletteBitmap();
  // The picture is null when neither source could be read; the palette is then an empty list.
  if (bitmap.isNull()) return {};
  if (bitmap.format() == QImage::Format_Indexed8) return bitmap.colorTable();
  return bitmap.convertToFormat(QImage::Format_Indexed8).colorTable();
}

QString TP1ComFunc::LoadPict(bool Value, TPicture &pPicture, const QString &pFileName) const {
  // With Value off the name comes back although nothing was loaded, so a returned name alone does
  // not prove a new picture.
  if (pFileName.isEmpty() || !Value) return pFileName;
  if (!QFileInfo::exists(pFileName)) return QString();
  auto graphic = CreateGraphicOfKind(FileKindOfExt(QFileInfo(pFileName).suffix()));
  if (!graphic) throw EAssertionFailed(QStringLiteral("File Read Error = \"%1\"").arg(pFileName));
  try {
    graphic->LoadFromFile(pFileName);
  } catch (const Exception &) {
    throw EAssertionFailed(QStringLiteral("File Read Error = \"%1\"").arg(pFileName));
  }
  // pPicture is touched only after a complete load; a missing or unreadable file leaves it as it
  // was.
  pPicture.SetGraphic(std::move(graphic));
  return pFileName;
}

QString TP1ComFunc::LoadText(QStringList &pBuffer, const QString &pFileName) const {
  if (pFileName.isEmpty()) return pFileName;
  if (!QFileInfo::exists(pFileName)) return QString();
  QFile file(pFileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EAssertionFailed(QStringLiteral("File Read Error = \"%1\"").arg(pFileName));
  pBuffer.clear();
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw EAssertionFailed(QStringLiteral("File Read Error = \"%1\"").arg(pFileName));
  QString text = FromCp932(bytes);
  // The pairs go first: replacing lone carriage returns before them would turn each "\r\n" into
  // two line breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  // A final line break ends the last line and starts no new one: "a\nb\n" gives two lines. A file
  // of one line break gives one empty line, and a file of no bytes gives none.
  if (text.endsWith(u'\n')) text.chop(1);
  if (!text.isEmpty() || !bytes.isEmpty()) pBuffer = text.split(u'\n');
  return pFileName;
}

// Angle 0 lies to the left of the centre, 90 below it, 180 to the right and 270 above, with Y
// growing downwards. The signs come from the quadrant and the distances from absolute values: 30
// degrees at radius 100 gives 87 to the left and 50 down.
TPoint TP1ComFunc::CirclePoint(TPoint pCenter, int pRadius, double deg) {
  const double d = deg * std::numbers::pi / 180.0;
  int sx = -1;
  int sy = -1;
  if (deg >= 0 && deg < 90) {
    sx = -1;
    sy = 1;
  } else if (deg >= 180 && deg < 270) {
    sx = 1;
    sy = -1;
  } else if (deg >= 90 && deg < 180) {
    sx = 1;
    sy = 1;
  }
  return {pCenter.X + sx * Round(std::fabs(std::cos(d)) * pRadius),
          pCenter.Y + sy * Round(std::fabs(std::sin(d)) * pRadius)};
}

TColor TP1ComFunc::MidColor(TColor pColor, double pCoeff) {
  const TColor c = ColorToRGB(pColor);
  const int b = ClampByte(Round(GetBValue(c) * pCoeff));
  const int g = ClampByte(Round(GetGValue(c) * pCoeff));
  // Red gets 5 percent more than the others: 0x808080 at 1.4 gives blue and green 179 and red 188.
  const int r = ClampByte(Round(GetRValue(c) * pCoeff * 1.05));
  TColor result = r + 256 * g + 65536 * b;
  // The mask ignores the two lowest bits of each channel. Black stays 0 under any factor, so it
  // becomes 0xE1E1E1 for a lighter shade and 0xA4A0A0 for a darker one.
  if ((result & 0xFCFCFC) == (c & 0xFCFCFC)) {
    if (pCoeff > 1)
      result = c | 0xE1E1E1;
    else if (pCoeff < 1)
      result = c | 0xA4A0A0;
  }
  return result;
}

void TP1ComFunc::AutoBevel(TCanvas &pCanvas, TBevelType pType, const TRect &pRect, int pWidth,
                           TColor pColor, bool pFrame) {
  if (pType == btNon) return;
  double light = 1;
  double dark = 1;
  switch (pType) {
  case btRaised:
    light = 1.4;
    dark = 0.7;
    break;
  case btLowerd:
    light = 0.7;
    dark = 1.4;
    break;
  case btFlat:
    light = dark = 0.9;
    break;
  default:
    break;
  }
  const int l = pRect.Left;
  const int t = pRect.Top;
  // Right and Bottom lie just outside the rectangle, so the last pixels are one less.
  const int r = pRect.Right - 1;
  const int b = pRect.Bottom - 1;
  const int w = pWidth;
  const TPen savedPen = pCanvas.Pen();
  const TBrush savedBrush = pCanvas.Brush();
  pCanvas.Pen().SetStyle(psClear);
  pCanvas.Brush().SetStyle(bsSolid);
  pCanvas.Brush().SetColor(MidColor(pColor, light));
  // The top and left strips form one polygon, the right and bottom strips the other. They meet
  // along the diagonals at the top right and bottom left corners.
  const TPoint lightSide[] = {{l, t},         {r, t},         {r - w, t + w},
                              {l + w, t + w}, {l + w, b - w}, {l, b}};
  pCanvas.Polygon(lightSide);
  pCanvas.Brush().SetColor(MidColor(pColor, dark));
  const TPoint darkSide[] = {{r - w, t + w}, {r, t},         {r, b},
                             {l, b},         {l + w, b - w}, {r - w, b - w}};
  pCanvas.Polygon(darkSide);
  if (pFrame) {
    TColor frame = clBlack;
    TColor line = clBlack;
    if (pType == btRaised)
      line = clWhite;
    else if (pType == btLowerd) {
      frame = clWhite;
      line = clBlack;
    }
    pCanvas.Pen().SetStyle(psSolid);
    pCanvas.Pen().SetWidth(1);
    pCanvas.Pen().SetColor(frame);
    // A solid brush would make Rectangle() paint over the bevel and all inside it.
    pCanvas.Brush().SetStyle(bsClear);
    pCanvas.Rectangle(pRect);
    // The left and top edges are drawn over the finished rectangle in their own colour, so this
    // has to follow it.
    pCanvas.Pen().SetColor(line);
    pCanvas.MoveTo(pRect.Left, pRect.Bottom - 1);
    pCanvas.LineTo(pRect.Left, pRect.Top);
    pCanvas.LineTo(pRect.Right - 1, pRect.Top);
  }
  pCanvas.Pen() = savedPen;
  pCanvas.Brush() = savedBrush;
}

TNullBrush::TNullBrush(TColor pColor) {
  Create(pColor);
}

void TNullBrush::Create(TColor pColor) {
  const QRgb rgb = ToQColor(ColorToRGB(pColor)).rgb();
  // The null test guards the pixel read. The colours are compared resolved, so two TColor values
  // with the same RGB share the bitmap, and FBrushColor still takes the new one.
  if (!FNullBrush.isNull() && FNullBrush.pixel(0, 0) == rgb) {
    FBrushColor = pColor;
    return;
  }
  FNullBrush = QImage(8, 8, QImage::Format_ARGB32_Premultiplied);
  FNullBrush.fill(rgb);
  FBrushColor = pColor;
}

} // namespace lumora
