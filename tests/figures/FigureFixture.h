#pragma once
// The ground of the figure tests: the teaching tools' fixture (program
// context, every class registered, objects made in either mode, blank
// bitmaps, records written and read back) at 96 pixels per inch, with the
// grip drag that the author and presentation windows run.
#include <QString>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "core/geometry/Geometry.h"
#include "core/model/GrabInfo.h"
#include "platform/graphics/Color.h"
#include "shell/input/Drag.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/ToolFixture.h"

namespace lumora::test {

// The command of a figure's own quantity.
inline const QString kValue = QStringLiteral("固有値");
// What the not-XOR rubber pen leaves on white.
inline constexpr TColor kRubber = 0x808080;

// aActual within aTolerance of aExpected in x and y; aWhat names the point.
inline void ExpectNear(TRealPoint aActual, TRealPoint aExpected, const std::string &aWhat,
                       double aTolerance = 1e-6) {
  EXPECT_NEAR(aActual.rx, aExpected.rx, aTolerance) << aWhat;
  EXPECT_NEAR(aActual.ry, aExpected.ry, aTolerance) << aWhat;
}

// aGot within aTolerance of aWant in x and y.
inline void ExpectNear(const TRealPoint &aGot, TRealPoint aWant, double aTolerance = 1e-6) {
  EXPECT_NEAR(aGot.rx, aWant.rx, aTolerance) << "x of (" << aWant.rx << ", " << aWant.ry << ")";
  EXPECT_NEAR(aGot.ry, aWant.ry, aTolerance) << "y of (" << aWant.rx << ", " << aWant.ry << ")";
}

class FigureFixture : public ToolFixture {
protected:
  void SetUp() override {
    ToolFixture::SetUp();
    SetPixelsPerInch(96);
  }

  // A figure kind's catalogue record, named and captioned aKind in the
  // "図形" section, with every figure's abilities; then the new object of
  // aKind the class list makes, of aClass and named aKind (null when none
  // is made).
  static std::unique_ptr<TCommonObj> ExpectFigureKind(const TObjClass &aClass, const QString &aKind,
                                                      const char16_t *aHint, const char16_t *aIcon,
                                                      int aIndex) {
    const TObjInfo info = aClass.GetObjInfo();
    EXPECT_EQ(info.Name, aKind);
    EXPECT_EQ(info.Caption, aKind);
    EXPECT_EQ(info.ClassName, QStringLiteral("図形"));
    EXPECT_EQ(info.Hint, QString::fromUtf16(aHint));
    EXPECT_EQ(info.FilePath, QString::fromUtf16(aIcon));
    EXPECT_EQ(info.IndexNo, aIndex);
    EXPECT_EQ(info.ActType, (TActType{atShow, atDrag, atSize, atRotate, atAdsorb}));
    std::unique_ptr<TCommonObj> obj = ObjClassList().CreateObject(aKind);
    if (!obj) return nullptr;
    EXPECT_EQ(&obj->ClassType(), &aClass);
    EXPECT_EQ(obj->Param.ObjName, aKind);
    return obj;
  }

  // aObj's record read back whole into an object equal to it in points and
  // parameters, whose own record is the same to the byte.
  static void ExpectExactRoundTrip(TCommonObj &aObj) {
    const QByteArray record = Record(aObj);
    bool consumed = false;
    std::unique_ptr<TCommonObj> read = ReadRecord(aObj.Param.ObjName, record, &consumed);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(consumed);
    EXPECT_EQ(read->Polygon(), aObj.Polygon());
    EXPECT_EQ(read->Param, aObj.Param);
    EXPECT_EQ(Record(*read), record);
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
