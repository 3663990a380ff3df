// Draws the pictures of the dial teaching tools, our own drawings, as the
// program carries them beside itself (resources/stamps):
//   lumora_tool_faces DIR  writes DIR/Clock.EMF, DIR/1kg.EMF, DIR/2kg.EMF,
//     DIR/4kg.EMF, DIR/10kg.EMF and, for the balance, DIR/BalanceScale/
//     BalanceScaleBase.png, ...Level.png, ...Left.png and ...Right.png.
// The clock face: a white disc in a dark rim with minute ticks, thicker
// five-minute ticks and the numbers 1 to 12. A scale dial: a cream disc
// with ten numbered divisions of its capacity, each cut in ten. The balance
// pictures are 360 x 180: the stand, then the beam level, down on the left
// and down on the right, on a clear ground so that they lie over the stand.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "tests/support/EmfWriter.h"

namespace {

using namespace lumora;

constexpr double kPi = std::numbers::pi;
constexpr int kSize = 400;
constexpr QPoint kCentre{200, 200};

QPoint Polar(double aDeg, double aR) {
  const double a = aDeg * kPi / 180;
  return {int(std::lround(kCentre.x() + aR * std::sin(a))),
          int(std::lround(kCentre.y() - aR * std::cos(a)))};
}

void Disc(EmfWriter &aFace, TColor aRim, TColor aFace2) {
  aFace.FillEllipse(QRect(0, 0, kSize, kSize), aRim);
  aFace.FillEllipse(QRect(10, 10, kSize - 20, kSize - 20), aFace2);
}

QByteArray ClockFace() {
  EmfWriter face(kSize, kSize);
  Disc(face, 0x404040, 0xFFFFFF);
  for (int k = 0; k < 60; ++k) {
    const bool five = k % 5 == 0;
    face.Line(Polar(k * 6, 186), Polar(k * 6, five ? 166 : 178), 0x202020, five ? 4 : 1);
  }
  for (int h = 1; h <= 12; ++h) {
    const QString text = QString::number(h);
    const QPoint at = Polar(h * 30, 142);
    face.Text(at - QPoint(text.size() * 6, 10), text, 0x202020);
  }
  face.FillEllipse(QRect(193, 193, 14, 14), 0x202020);
  return face.Bytes();
}

QByteArray ScaleDial(int aKilos) {
  EmfWriter face(kSize, kSize);
  Disc(face, 0x3C5A78, 0xE6F5FA);
  for (int k = 0; k < 100; ++k) {
    const bool major = k % 10 == 0;
    const bool half = k % 5 == 0;
    face.Line(Polar(k * 3.6, 186),
              Polar(k * 3.6, major  ? 160
                             : half ? 170
                                    : 178),
              0x202020, major ? 3 : 1);
  }
  for (int d = 0; d < 10; ++d) {
    // The numbers in grams up to 1 kg, else in kilograms.
    const QString text =
        aKilos == 1 ? QString::number(d * 100) : QString::number(aKilos * d / 10.0, 'g', 3);
    const QPoint at = Polar(d * 36, 132);
    face.Text(at - QPoint(text.size() * 6, 10), text, 0x202020);
  }
  const QString unit = aKilos == 1 ? QStringLiteral("g") : QStringLiteral("kg");
  face.Text(QPoint(188, 250), unit, 0x3C5A78);
  face.Text(QPoint(170, 280), QString::number(aKilos) + QStringLiteral("kg"), 0x3C5A78);
  return face.Bytes();
}

QImage Balance(int aPicture) {
  QImage image(360, 180, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor wood(150, 105, 60), metal(90, 100, 115), pan(200, 170, 70);
  if (aPicture == 0) {
    // The stand: a foot and a pillar up to the beam's pivot.
    p.setPen(Qt::NoPen);
    p.setBrush(wood);
    p.drawRoundedRect(QRectF(90, 160, 180, 16), 6, 6);
    p.setBrush(metal);
    p.drawRect(QRectF(172, 60, 16, 102));
    return image;
  }
  // The beam about the pivot (180, 60), turned 8 degrees down on the
  // heavier side, with a pan hanging from each end.
  const double turn = aPicture == 1 ? 0 : aPicture == 2 ? -8 : 8;
  p.translate(180, 60);
  p.rotate(turn);
  p.setPen(Qt::NoPen);
  p.setBrush(metal);
  p.drawRoundedRect(QRectF(-150, -5, 300, 10), 4, 4);
  p.drawEllipse(QPointF(0, 0), 9, 9);
  for (int side : {-1, 1}) {
    const QPointF end(side * 140, 0);
    p.save();
    p.translate(end);
    p.rotate(-turn); // the pans hang plumb
    p.setPen(QPen(metal, 2));
    p.drawLine(QPointF(0, 0), QPointF(-30, 70));
    p.drawLine(QPointF(0, 0), QPointF(30, 70));
    p.setPen(Qt::NoPen);
    p.setBrush(pan);
    p.drawChord(QRectF(-38, 55, 76, 30), 180 * 16, 180 * 16);
    p.restore();
  }
  return image;
}

} // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: lumora_tool_faces DIR\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  const struct {
    const char *File;
    QByteArray Bytes;
  } faces[] = {{"Clock.EMF", ClockFace()},
               {"1kg.EMF", ScaleDial(1)},
               {"2kg.EMF", ScaleDial(2)},
               {"4kg.EMF", ScaleDial(4)},
               {"10kg.EMF", ScaleDial(10)}};
  for (const auto &face : faces)
    if (face.Bytes.isEmpty() ||
        !WriteFileBytes(dir.filePath(QString::fromLatin1(face.File)), face.Bytes)) {
      std::fprintf(stderr, "lumora_tool_faces: cannot write %s\n", face.File);
      return 1;
    }
  dir.mkpath(QStringLiteral("BalanceScale"));
  const char *balance[] = {"Base", "Level", "Left", "Right"};
  for (int k = 0; k < 4; ++k) {
    const QString file =
        dir.filePath(QStringLiteral("BalanceScale/BalanceScale%1.png").arg(balance[k]));
    if (!Balance(k).save(file, "PNG")) {
      std::fprintf(stderr, "lumora_tool_faces: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
