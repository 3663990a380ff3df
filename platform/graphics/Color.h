#pragma once
// Colours as the documents store them: $00BBGGRR integers, with clNone for
// "no line" or "no fill" and the system colours ($FF0000xx) resolved at the
// canvas. They become QColor only when they reach the canvas.
#include <QColor>
#include <cstdint>
#include <optional>

class QString;

namespace lumora {

using TColor = int32_t;

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

// System colours: $FF000000 plus the index of the system colour.
constexpr TColor clSystemColor = int32_t(0xFF000000);
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;

// Resolves a system colour to its RGB value ($00BBGGRR); other colours are
// returned as they are.
TColor ColorToRGB(TColor color);
// The colour as Qt paints it (opaque). clNone gives a transparent QColor.
QColor ToQColor(TColor color);
// The $00BBGGRR value of an RGB QColor (alpha ignored).
TColor FromQColor(const QColor &color);

// A colour written in a settings file: a colour name ("clBlack",
// "clBtnFace", any case) or a number (decimal, or hexadecimal after "$" or
// "0x"). Nothing when the text is neither.
std::optional<TColor> StringToColor(const QString &aText);

inline constexpr TColor RGB(int r, int g, int b) {
  return TColor((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline constexpr int GetRValue(TColor c) {
  return c & 0xFF;
}
inline constexpr int GetGValue(TColor c) {
  return (c >> 8) & 0xFF;
}
inline constexpr int GetBValue(TColor c) {
  return (c >> 16) & 0xFF;
}

} // namespace lumora
