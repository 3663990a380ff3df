/*
 * Turns chart fractions into percentage text, and reads, writes and checks the item records that
 * tie values and colours to grabs.
 */
#include "teaching_tools/ChartShares.h"

#include <QStringList>
#include <set>

#include "core/geometry/Geometry.h"
#include "core/stream/MetaStream.h"
#include "platform/system/Exception.h"

namespace lumora {

QString SharesText(std::span<const double> aFractions, bool aRestFirst) {
  QStringList parts;
  int64_t sum = 0;
  for (size_t i = 1; i < aFractions.size(); ++i) {
    // The fractions are running totals, so each share is a difference. The remainder takes up the
    // rounding: 0, 0.333, 0.666 gives 33:33:34.
    const int32_t p = Round((aFractions[i] - aFractions[i - 1]) * 100);
    sum += p;
    parts << QString::number(p);
  }
  const QString rest = QString::number(100 - sum);
  if (aRestFirst)
    parts.prepend(rest);
  else
    parts.append(rest);
  return parts.join(u':');
}

std::vector<TChartItem> ReadChartItems(TMetaStream &aStream, const QString &aFault) {
  int32_t n = 0;
  aStream.ReadBuffer(n);
  // Checked before the resize, in 64 bits, so a damaged count can neither overflow nor claim a
  // huge allocation.
  if (n < 0 || int64_t(n) * kChartItemBytes > aStream.Remaining()) throw EReadError(aFault);
  std::vector<TChartItem> items;
  items.resize(size_t(n));
  for (TChartItem &g : items) {
    aStream.ReadBuffer(g.FValue);
    aStream.ReadBuffer(g.FColor);
    aStream.ReadBuffer(g.FGrabNo);
  }
  return items;
}

void WriteChartItems(TMetaStream &aStream, int32_t aCount, std::span<const TChartItem> aItems) {
  // The count is written as given and must equal the number of items, or reading goes out of step.
  aStream.WriteBuffer(aCount);
  for (const TChartItem &g : aItems) {
    aStream.WriteBuffer(g.FValue);
    aStream.WriteBuffer(int32_t(g.FColor));
    aStream.WriteBuffer(g.FGrabNo);
  }
}

bool ChartItemsFit(std::span<const TChartItem> aItems, int aGrabs, size_t aPoints, int aFirst,
                   int aMinGrabs) {
  if (aGrabs < aMinGrabs || aPoints != size_t(aGrabs)) return false;
  // With the count right, numbers in range and no repeats, each grab from aFirst on has exactly
  // one item.
  if (aItems.size() != size_t(aGrabs - aFirst)) return false;
  std::set<int32_t> seen;
  for (const TChartItem &item : aItems)
    if (item.FGrabNo < aFirst || item.FGrabNo >= aGrabs || !seen.insert(item.FGrabNo).second)
      return false;
  return true;
}

} // namespace lumora
