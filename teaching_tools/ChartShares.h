#pragma once
// What the pie chart and the band chart share: their default parameter
// record and the text of their shares in per cent.
#include <QString>
#include <span>

#include "core/params/ObjParam.h"

namespace lumora {

// The record a new chart starts from: layer 10, priority 50, shown only, a
// black line 1 wide, coated white, aGrabs grips (the constructor sets its
// own count).
TObjParam ChartParam(const QString &aKind, int32_t aGrabs);

// The shares of boundaries at the ascending fractions aFractions (of a
// turn, or of the band's length): p_i = Round((f_i - f_(i-1)) x 100) for
// i = 1 .. n - 1 and the rest to 100, joined by ":". aRestFirst puts the
// rest in front (the pie chart), else last (the band chart). One boundary
// gives "100".
QString SharesText(std::span<const double> aFractions, bool aRestFirst);

} // namespace lumora
