#pragma once
// The ground of the figure tests: the teaching tools' fixture (program
// context, every class registered, objects made in either mode, blank
// bitmaps, records written and read back) at 96 pixels per inch, with the
// grip drag that the author and presentation windows run.
#include <optional>

#include "core/geometry/Geometry.h"
#include "shell/input/Drag.h"
#include "tests/teaching_tools/ToolFixture.h"

namespace lumora::test {

class FigureFixture : public ToolFixture {
protected:
  void SetUp() override {
    ToolFixture::SetUp();
    SetPixelsPerInch(96);
  }

  // The grab points of aObj after dragging grab aNo from aStart by aOffset
  // through the one reshaping path of the grips; nothing when the figure
  // refuses the move.
  static std::optional<TGrabRect> Drag(TCommonObj &aObj, const TGrabRect &aStart, int aNo,
                                       TRealPoint aOffset) {
    return ReshapedGrabs(&aObj, aStart, aNo, aOffset);
  }
};

} // namespace lumora::test
