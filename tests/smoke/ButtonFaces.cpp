// Draws the face pictures of the page buttons, our own drawings, as the
// enhanced metafiles the program carries among its pictures:
//   lumora_button_faces DIR  writes DIR/back_btn.emf, DIR/forward_btn.emf
//     DIR/PageClear.emf and DIR/sound_btn.EMF.
// Each face is a rounded button, 64 x 64 pixels, with a shadow and a darker
// rim: blue with a white arrow to the left or the right for paging back and
// forward, orange with a white circling arrow for putting the page back,
// green with a white loudspeaker and its sound waves for playing a sound.
#include <QDir>
#include <QGuiApplication>
#include <QString>
#include <cstdio>
#include <vector>

#include "tests/support/EmfWriter.h"

namespace {

using namespace lumora;

constexpr TColor kShadow = 0x969696;   // grey
constexpr TColor kBlueRim = 0xA04B19;  // RGB 25, 75, 160
constexpr TColor kBlueFace = 0xD7782D; // RGB 45, 120, 215
constexpr TColor kOrangeRim = 0x0A5FBE;
constexpr TColor kOrangeFace = 0x2896F5; // RGB 245, 150, 40
constexpr TColor kGreenRim = 0x2E7D1B;   // RGB 27, 125, 46
constexpr TColor kGreenFace = 0x4CB43C;  // RGB 60, 180, 76
constexpr TColor kWhite = 0xFFFFFF;

EmfWriter Body(TColor aRim, TColor aFace) {
  EmfWriter face(64, 64);
  face.FillRoundRect(QRect(4, 6, 58, 56), 12, kShadow);
  face.FillRoundRect(QRect(1, 1, 58, 58), 12, aRim);
  face.FillRoundRect(QRect(3, 2, 54, 54), 10, aFace);
  return face;
}

QByteArray Arrow(bool aForward) {
  EmfWriter face = Body(kBlueRim, kBlueFace);
  std::vector<QPoint> arrow{{15, 24}, {32, 24}, {32, 12}, {51, 30}, {32, 48}, {32, 36}, {15, 36}};
  if (!aForward)
    for (QPoint &p : arrow)
      p.setX(61 - p.x());
  face.FillPolygon(arrow, kWhite);
  return face.Bytes();
}

QByteArray Reset() {
  EmfWriter face = Body(kOrangeRim, kOrangeFace);
  // A ring from three o'clock round to twelve, and the head at twelve
  // pointing on round.
  face.FillEllipse(QRect(14, 13, 32, 32), kWhite);
  face.FillEllipse(QRect(21, 20, 18, 18), kOrangeFace);
  face.FillPolygon({{30, 29}, {30, 7}, {52, 7}, {52, 27}}, kOrangeFace);
  face.FillPolygon({{30, 7}, {30, 26}, {41, 16}}, kWhite);
  return face.Bytes();
}

QByteArray Speaker() {
  EmfWriter face = Body(kGreenRim, kGreenFace);
  face.FillRect(QRect(12, 23, 9, 14), kWhite);
  face.FillPolygon({{20, 23}, {31, 13}, {31, 47}, {20, 37}}, kWhite);
  face.Line({37, 24}, {40, 30}, kWhite, 3);
  face.Line({40, 30}, {37, 36}, kWhite, 3);
  face.Line({43, 18}, {48, 30}, kWhite, 3);
  face.Line({48, 30}, {43, 42}, kWhite, 3);
  return face.Bytes();
}

} // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: lumora_button_faces DIR\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  const struct {
    const char *File;
    QByteArray Bytes;
  } faces[] = {{"back_btn.emf", Arrow(false)},
               {"forward_btn.emf", Arrow(true)},
               {"PageClear.emf", Reset()},
               {"sound_btn.EMF", Speaker()}};
  for (const auto &face : faces)
    if (face.Bytes.isEmpty() ||
        !WriteFileBytes(dir.filePath(QString::fromLatin1(face.File)), face.Bytes)) {
      std::fprintf(stderr, "lumora_button_faces: cannot write %s\n", face.File);
      return 1;
    }
  return 0;
}
