#pragma once
// The ground of the figure tests: the teaching tools' fixture (program
// context, every class registered, objects made in either mode, blank
// bitmaps, records written and read back) at 96 pixels per inch, with the
// grip drag that the author and presentation windows run.
#include <optional>
#include <vector>

#include "core/geometry/Geometry.h"
#include "core/model/GrabInfo.h"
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
  // What a figure's record holds before its drawable options: the record's
  // size (after its own four bytes), version, polygon and grab count, and
  // the bytes that follow the grab block.
  struct TFigureRecord {
    int32_t Size = 0;
    float Version = 0;
    std::vector<TRealPoint> Polygon;
    int Grabs = 0;
    int64_t Rest = 0;
  };
  static TFigureRecord ParseRecord(const QByteArray &aRecord) {
    TMetaStream stream;
    stream.SetBytes(aRecord);
    stream.SetPosition(0);
    TFigureRecord parsed;
    int32_t constant = 0;
    TObjParam param;
    int64_t id = 0;
    QString name;
    stream.ReadBuffer(parsed.Size);
    stream.ReadVersion(parsed.Version);
    stream.ReadBuffer(param);
    stream.ReadBuffer(constant);
    stream.ReadBuffer(id);
    stream.ReadBuffer(name);
    stream.ReadBuffer(parsed.Polygon);
    TGrabInfo_ grabs(nullptr);
    grabs.LoadFromStream(stream);
    parsed.Grabs = grabs.Count();
    parsed.Rest = stream.Size() - stream.Position();
    return parsed;
  }

  // A new page of aPage's class read back from what aPage saves: the round
  // trip of a page holding damaged figures.
  template <class TPage> static std::unique_ptr<TPage> SavedAndRead(TPage &aPage) {
    TMemoryStream stream;
    aPage.SaveToStream(stream);
    stream.SetPosition(0);
    std::unique_ptr<TPage> read = NewObject<TPage>();
    EXPECT_NO_THROW(read->LoadFromStream(stream));
    return read;
  }

  static std::optional<TGrabRect> Drag(TCommonObj &aObj, const TGrabRect &aStart, int aNo,
                                       TRealPoint aOffset) {
    return ReshapedGrabs(&aObj, aStart, aNo, aOffset);
  }
};

} // namespace lumora::test
