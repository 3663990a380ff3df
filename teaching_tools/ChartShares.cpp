#include "teaching_tools/ChartShares.h"

#include <QStringList>

#include "core/geometry/Geometry.h"

namespace lumora {

TObjParam ChartParam(const QString &aKind, int32_t aGrabs) {
  TObjParam param;
  param.ObjName = aKind;
  param.Layer = 10;
  param.Priority = 50;
  param.Rocking = false;
  param.ActType = {atShow};
  param.Width = 1;
  param.Grabs = aGrabs;
  param.LineColor = 0x000000;
  param.FaceColor = 0xFFFFFF;
  param.Transparency = 0;
  param.Coating = true;
  return param;
}

QString SharesText(std::span<const double> aFractions, bool aRestFirst) {
  QStringList parts;
  int64_t sum = 0;
  for (size_t i = 1; i < aFractions.size(); ++i) {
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

} // namespace lumora
