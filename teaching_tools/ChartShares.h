#pragma once
// What the pie chart and the band chart share: the text of their shares
// in per cent, and their list of boundaries with its record.
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/graphics/Types.h"

namespace lumora {

class TMetaStream;

// One boundary of a chart and the part that starts there: its place (an
// angle or a fraction of the band, as the chart keeps it), its colour (-1:
// not filled apart) and the grab it lies on.
struct TChartItem {
  double FValue = 0;
  TColor FColor = -1;
  int32_t FGrabNo = -1;
};

// The bytes each stored boundary takes: Double value, Int32 colour, Int32
// grab number.
inline constexpr int64_t kChartItemBytes = 16;

// The current layout's boundaries: Int32 n, then n items. A count that is
// negative or beyond the bytes left raises EReadError with aFault.
std::vector<TChartItem> ReadChartItems(TMetaStream &aStream, const QString &aFault);
// Writes aCount, then the items.
void WriteChartItems(TMetaStream &aStream, int32_t aCount, std::span<const TChartItem> aItems);

// Whether aItems fit a chart of aGrabs grabs and aPoints polygon points
// whose boundaries are grabs aFirst and after: at least aMinGrabs grabs,
// one point a grab, and one item on each boundary grab.
bool ChartItemsFit(std::span<const TChartItem> aItems, int aGrabs, size_t aPoints, int aFirst,
                   int aMinGrabs);

// The shares of boundaries at the ascending fractions aFractions (of a
// turn, or of the band's length): p_i = Round((f_i - f_(i-1)) x 100) for
// i = 1 .. n - 1 and the rest to 100, joined by ":". aRestFirst puts the
// rest in front (the pie chart), else last (the band chart). One boundary
// gives "100".
QString SharesText(std::span<const double> aFractions, bool aRestFirst);

} // namespace lumora
