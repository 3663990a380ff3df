#pragma once
// What several sources of the text objects share, written once: the string
// commands the text objects answer and send one another, the rounding of
// their corner points and the test that keeps a damaged record's far
// coordinates out of the layout. Only the text library's sources include
// this.
#include <QString>
#include <cmath>

#include "core/geometry/Geometry.h"
#include "platform/graphics/Types.h"

namespace lumora {

// The value poured into a text object, with the source, the value and the
// mode; Value answers the text.
inline const QString kTextOwnValue = QStringLiteral("固有値");
// The mode of "固有値" for a computed result.
inline const QString kTextCalcValue = QStringLiteral("計算値");
// Starts editing in place.
inline const QString kTextEditStart = QStringLiteral("編集開始");
// Ends editing in place.
inline const QString kTextEditEnd = QStringLiteral("編集終了");
// Sets the vertical layout and the line-start rule.
inline const QString kTextLayout = QStringLiteral("レイアウト");

// Coordinates farther than this from the origin lie beyond any page (a
// damaged record's): no text is laid out or drawn there, as its boxes could
// not be held in pixels.
inline constexpr double kTextFar = 1 << 24;

// Whether every side of aRect lies within kTextFar of the origin (a NaN
// side does not).
inline bool NearRect(const TRealRect &aRect) {
  for (const double v : {aRect.rLeft, aRect.rTop, aRect.rRight, aRect.rBottom})
    if (!(std::abs(v) <= kTextFar)) return false;
  return true;
}

} // namespace lumora
