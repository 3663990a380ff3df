/*
 * A small tool window that picks a colour from a painted picture. DrawPalette paints a hue
 * pentagon and a swatch band into a bitmap, and GradPalette adds a luminance strip for the current
 * colour below them. A mouse release reads the pixel under the pointer, so what is painted is what
 * gets picked. SetColor stores the result and passes it to FColorSample if there is one. The
 * picker registers itself in the shell context, where Current finds it.
 */
#include "shell/controls/ColorPicker.h"

#include <QEvent>
#include <QPolygon>
#include <cmath>
#include <numbers>

#include "core/geometry/Geometry.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "shell/controls/ColorConv.h"
#include "shell/controls/ShellContext.h"

namespace lumora {

namespace {
constexpr int kPickerClientWidth = 213;
constexpr int kPickerClientHeight = 321;

const QPolygon &Pentagon() {
  static const QPolygon pentagon({{108, 9}, {207, 72}, {207, 190}, {108, 248}, {5, 190}});
  return pentagon;
}

// The band is 166 by 36 pixels, which whole-number division splits into cells of 13 by 18.
constexpr TRect kBand{23, 252, 189, 288};

// The swatch band: two rows of twelve colours, greys on top.
constexpr TColor kSwatches[2][12] = {
    {0x000000, 0x333333, 0x555555, 0x777777, 0x999999, 0xBBBBBB, 0xDDDDDD, 0xFFFFFF, 0x0000C0,
     0x00C0C0, 0xC00000, 0x00C000},
    {0x4080FF, 0x80FFFF, 0x80FF80, 0xFFFF80, 0xFF8080, 0xFF80FF, 0x004080, 0x408000, 0x804000,
     0x800040, 0x400080, 0x008040},
};
} // namespace

TColorPicker *TColorPicker::Current(const TCoreContext &aContext) {
  const TShellContext *shell = ShellContextIfAny(aContext);
  return shell ? shell->ColorPicker : nullptr;
}

TColorPicker::~TColorPicker() {
  // A tool window may be freed after its context: then it has nothing to
  // leave.
  const TCoreContext *context = FContext.Get();
  // Only its own entry is cleared; a picker created later has replaced it and stays registered.
  if (TShellContext *shell = context ? ShellContextIfAny(*context) : nullptr;
      shell && shell->ColorPicker == this)
    shell->ColorPicker = nullptr;
}

TColorPicker::TColorPicker(TCoreContext &aContext, QWidget *parent)
    : TColorPicker(&aContext, parent) {}

TColorPicker::TColorPicker(std::nullptr_t, QWidget *parent)
    : TColorPicker(static_cast<TCoreContext *>(nullptr), parent) {}

TColorPicker::TColorPicker(TCoreContext *aContext, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), FContext(aContext) {
  // The newest picker becomes the one that Current answers.
  if (aContext) ShellContextOf(*aContext).ColorPicker = this;
  setWindowTitle(QStringLiteral("カラーピッカー"));
  setToolTip(QStringLiteral("色選択"));
  setFixedSize(kPickerClientWidth, kPickerClientHeight);
  FClPalette = new TP1Graphic(this);
  FClPalette->setGeometry(0, 0, kPickerClientWidth, kPickerClientHeight);
  FClPalette->SetBackColor(clSilver);
  FClPalette->SetTransparentColor(kPaletteTransparentColor);
  FClPalette->FramePen().SetStyle(psClear);
  // FClPalette must exist by now, since the drawing is handed to it and then continued in its
  // picture.
  DrawPalette();
  FClPalette->SetTransparent(true);
  FClPalette->OnMouseMove = [this](QWidget *, Qt::MouseButton, Qt::KeyboardModifiers, int x,
                                   int y) { PaletteMouseMove(x, y); };
  FClPalette->OnMouseUp = [this](QWidget *, Qt::MouseButton button, Qt::KeyboardModifiers, int x,
                                 int y) { PaletteMouseUp(button, x, y); };
}

void TColorPicker::DrawPalette() {
  TBitmap bitmap(kPickerClientWidth, kPickerClientHeight);
  QImage image(kPickerClientWidth, kPickerClientHeight, QImage::Format_RGB32);
  image.fill(ToQColor(kPaletteTransparentColor));
  // The pentagon: hue around its centre, from white at the centre to the
  // full colour at the rim.
  const QPointF centre(108, 135);
  // The distance from the centre to the top corner, (108, 9). The other corners lie about 113 to
  // 117 away, so saturation reaches only about 0.9 there.
  const double radius = 126;
  const QRect box = Pentagon().boundingRect();
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      if (!Pentagon().containsPoint(QPoint(x, y), Qt::OddEvenFill)) continue;
      const double dx = x - centre.x();
      const double dy = y - centre.y();
      double hue = std::atan2(dy, dx) / (2 * std::numbers::pi);
      // atan2 gives -0.5 to 0.5 of a turn, while fromHsvF needs 0 to 1: straight up is -0.25 and
      // becomes 0.75.
      if (hue < 0) hue += 1;
      const double saturation = std::min(1.0, std::hypot(dx, dy) / radius);
      image.setPixelColor(x, y, QColor::fromHsvF(float(hue), float(saturation), 1.0f));
    }
  // The swatch band.
  const int cellWidth = kBand.Width() / 12;
  const int cellHeight = kBand.Height() / 2;
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 12; ++col) {
      const QRect cell(kBand.Left + col * cellWidth, kBand.Top + row * cellHeight, cellWidth,
                       cellHeight);
      for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
          image.setPixelColor(x, y, ToQColor(kSwatches[row][col]));
    }
  bitmap.SetImage(image);
  FClPalette->SetPicture(&bitmap);
  // Comes after SetPicture because the strip is drawn into the bitmap that the control holds.
  GradPalette();
}

// Redraws the strip as 200 columns at x 6 to 205, with luminance falling from 1 to 0.005 and the
// sample's colour differences kept. The colour comes from FColorSample when set, else from FColor.
void TColorPicker::GradPalette() {
  TPicture &picture = FClPalette->Picture();
  auto *bitmap = dynamic_cast<TBitmap *>(picture.Graphic());
  if (!bitmap) return;
  const int h = FClPalette->height();
  TCanvas &canvas = bitmap->Canvas();
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(kPaletteTransparentColor);
  // Wipes the old strip with its taller marker, which the new columns would not cover.
  canvas.FillRect(Rect(3, h - 28, 207, h - 3));
  const TYCbCr sample = ColorToYCbCr(FColorSample ? FColorSample->BackColor() : FColor);
  // The column of the sample's own luminance: 0.75 gives 50, marked at x 55. White gives 0 and so
  // has no marker.
  const int m = Round((1 - sample.Y) / 0.005);
  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetWidth(1);
  for (int i = 1; i <= 200; ++i) {
    canvas.Pen().SetColor(YCbCrToColor(1 - (i - 1) * 0.005, sample.Cb, sample.Cr));
    if (i == m) {
      canvas.Pen().SetWidth(3);
      // The marker is three pixels wide and starts three pixels higher than the other columns.
      canvas.MoveTo(i + 5, h - 26);
    } else {
      canvas.Pen().SetWidth(1);
      canvas.MoveTo(i + 5, h - 23);
    }
    canvas.LineTo(i + 5, h - 5);
  }
  canvas.Pen().SetWidth(1);
  FClPalette->update();
}

// Decides both where the dropper cursor shows and where a release picks, so the two agree. The
// three zones are the pentagon, the swatch band and the luminance strip.
bool TColorPicker::InPickZone(int x, int y) const {
  const TPoint p{x, y};
  return Pentagon().containsPoint(QPoint(x, y), Qt::OddEvenFill) || kBand.Contains(p) ||
         Rect(5, 300, 205, FClPalette->height() - 5).Contains(p);
}

// Does not redraw the strip; that is left to the caller, because a pick from the strip itself must
// leave it standing.
void TColorPicker::SetColor(TColor value) {
  FColor = value;
  if (FColorSample) FColorSample->SetBackColor(value);
}

void TColorPicker::PaletteMouseMove(int x, int y) {
  if (InPickZone(x, y))
    FClPalette->setCursor(FDropperCursor);
  else
    FClPalette->unsetCursor();
}

void TColorPicker::PaletteMouseUp(Qt::MouseButton, int x, int y) {
  if (!InPickZone(x, y)) return;
  auto *bitmap = dynamic_cast<TBitmap *>(FClPalette->Picture().Graphic());
  // The pixel is read only inside the bitmap, whose size need not be taken from the control.
  if (!bitmap || x < 0 || y < 0 || x >= bitmap->Width() || y >= bitmap->Height()) return;
  SetColor(bitmap->Pixel(x, y));
  // A pick from the strip keeps it as it is. Redrawing from a nearly black pick would take over
  // its tiny colour differences and turn the strip almost grey.
  if (!Rect(5, 293, 205, FClPalette->height() - 5).Contains({x, y})) GradPalette();
}

void TColorPicker::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // The colour may have changed while the window was hidden, so the strip is brought up to date
  // here.
  GradPalette();
}

void TColorPicker::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  // ActivationChange also arrives when the window loses activation; that case is left out.
  if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
  // The first activation moves the window to the home position the active
  // window reports.
  const TCoreContext *context = FContext.Get();
  const TSysInfo *sys = context ? SysInfoOf(*context) : nullptr;
  // Without GetHomeRect the flag stays false, so a later activation tries again. Once moved, the
  // window stays where the user puts it.
  if (!FMovedHome && sys && sys->GetHomeRect) {
    FMovedHome = true;
    const TRect home = sys->GetHomeRect(this);
    move(home.Left, home.Top);
  }
  raise();
}

} // namespace lumora
