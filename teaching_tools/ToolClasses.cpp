/*
 * Supplies the two records measuring tools share, the catalogue entry and the starting parameters,
 * and gathers the registration of the teaching tools into one call. The record builders only fill
 * in values and keep no state, so a tool can change its copy freely. RegisterTeachingTools passes
 * one class list through the tools' own register functions in turn.
 */
#include "teaching_tools/ToolClasses.h"

#include "teaching_tools/Balance.h"
#include "teaching_tools/BarGraph.h"
#include "teaching_tools/Blocks.h"
#include "teaching_tools/ChartPaper.h"
#include "teaching_tools/CircleGraph.h"
#include "teaching_tools/Clock.h"
#include "teaching_tools/DivisionLines.h"
#include "teaching_tools/Hakari.h"
#include "teaching_tools/Masu.h"
#include "teaching_tools/NLines2.h"
#include "teaching_tools/NumberLine.h"
#include "teaching_tools/NumberLines.h"
#include "teaching_tools/ProportionalLine.h"
#include "teaching_tools/Protractor.h"
#include "teaching_tools/Ruler.h"
#include "teaching_tools/SectionPaper.h"
#include "teaching_tools/SetSquares.h"
#include "teaching_tools/SysPage.h"
#include "teaching_tools/TextToolClasses.h"

namespace lumora {

TObjInfo MeasuringToolInfo(int32_t aIndex, const QString &aKind, const QString &aHint,
                           const QString &aIcon) {
  TObjInfo info;
  info.IndexNo = aIndex;
  info.ClassName = QStringLiteral("教具");
  info.Name = aKind;
  info.Caption = aKind;
  info.Hint = aHint;
  info.FilePath = aIcon;
  info.FormType = {otAtLine, otSurface};
  // The catalogue entry carries atAdsorb where the starting parameters below carry atAdsorbPos.
  // They are separate flags, so a change to one set does not reach the other.
  info.ActType = {atShow, atDrag, atSize, atRotate, atAdsorb};
  info.Origin64 = 0;
  return info;
}

TObjParam MeasuringToolParam(const QString &aKind, int32_t aGrabs, TColor aFace,
                             uint8_t aTransparency) {
  TObjParam param;
  param.ObjName = aKind;
  param.Layer = 10;
  param.Priority = 50;
  // A new tool starts unlocked.
  param.Rocking = false;
  param.ActType = {atShow, atDrag, atSize, atRotate, atAdsorbPos};
  param.Width = 1;
  param.Grabs = aGrabs;
  param.LineColor = 0x000000;
  param.FaceColor = aFace;
  param.Transparency = aTransparency;
  param.Coating = true;
  return param;
}

void RegisterTeachingTools(TObjClassList &aList) {
  RegisterRuler(aList);
  RegisterProtractor(aList);
  RegisterClock(aList);
  RegisterDialScales(aList);
  RegisterBalance(aList);
  RegisterCircleGraph(aList);
  RegisterBarGraph(aList);
  RegisterBlocks(aList);
  RegisterSectionPapers(aList);
  RegisterChartPaper(aList);
  RegisterNumberLines(aList);
  RegisterNLines2(aList);
  RegisterMasu(aList);
  RegisterSetSquares(aList);
  RegisterNumberLine(aList);
  RegisterDivisionLines(aList);
  RegisterProportionalLine(aList);
  RegisterSysPage(aList);
  // This call and the three after it are declared in TextToolClasses.h. Including those tools' own
  // headers here would bring in text-layer names that the drawn tools define too.
  RegisterBigNumCell(aList);
  RegisterBigNumbers(aList);
  RegisterPinObj(aList);
  RegisterTagSheet(aList);
}

} // namespace lumora
