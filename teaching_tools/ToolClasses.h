#pragma once
// The teaching tools' page-object classes ("教具": rulers, protractors and
// the like), registered by start-up after the shell's own.
#include <QString>

#include "core/model/ObjClass.h"
#include "core/params/ObjParam.h"

namespace lumora {

class TObjClassList;

// The catalogue record of a measuring tool of the "教具" section (both
// modes, drawn on lines and surfaces; shown, dragged, sized, turned and
// snapped to): palette number aIndex, kind and caption aKind.
TObjInfo MeasuringToolInfo(int32_t aIndex, const QString &aKind, const QString &aHint,
                           const QString &aIcon);
// The record a new measuring tool starts from: layer 10, priority 50, a
// black line 1 wide, coated in aFace with aTransparency, aGrabs grips.
TObjParam MeasuringToolParam(const QString &aKind, int32_t aGrabs, TColor aFace,
                             uint8_t aTransparency);

// Registers every teaching-tool class, one class for both modes each.
void RegisterTeachingTools(TObjClassList &aList);

} // namespace lumora
