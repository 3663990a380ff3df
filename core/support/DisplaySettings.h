#pragma once
// The program-wide settings that the geometry and font code reads below the
// program context: the screen's pixels per millimetre and the face of the
// digit and symbol font. Both are set once at start-up (from the screen and
// from the settings file) and go back to their defaults when the program's
// context is reset, so nothing of one run or test reaches the next.
#include <QString>

namespace lumora {

// The pixels per inch taken until the screen's are known.
constexpr int kDefaultPixelsPerInch = 96;
// The face of the digit and symbol font until the settings file names one.
inline const QString kDefaultMathFontName = QStringLiteral("ms lumora2.0");

struct TDisplaySettings {
  double PixelsPerMM = kDefaultPixelsPerInch / 25.4;
  QString MathFontName = kDefaultMathFontName;
};

// The one set of display settings of the program.
TDisplaySettings &DisplaySettings();
// Puts every display setting back to its default.
void ResetDisplaySettings();

} // namespace lumora
