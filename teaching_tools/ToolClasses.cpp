#include "teaching_tools/ToolClasses.h"

#include "teaching_tools/Protractor.h"
#include "teaching_tools/Ruler.h"

namespace lumora {

void RegisterTeachingTools(TObjClassList &aList) {
  RegisterRuler(aList);
  RegisterProtractor(aList);
}

} // namespace lumora
