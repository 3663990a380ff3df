#pragma once
// The ground of the teaching-tool tests: the program context started in a
// folder of its own with the program's classes and the teaching tools
// registered, new ids that never wait for the clock, tools made in either
// mode, white bitmaps to draw on and read pixels from, and object records
// written and read back.
#include <QByteArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "app/ProgramClasses.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "shell/startup/ProgramStart.h"
#include "teaching_tools/ToolClasses.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/ObjectRecords.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {

class ToolFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    StartShell(CoreStartup({.RegisterClasses =
                                [this](TObjClassList &aList) {
                                  RegisterProgramClasses(aList);
                                  MoreClasses(aList);
                                },
                            .SystemState = true,
                            .ProgramFolder = dir_.path()}));
    TMakeInfo2::Get().NameParent().SetSleeper([](int) {});
  }
  void TearDown() override { TCoreContext::Reset(); }

  // Classes a test adds after the program's and the tools'.
  virtual void MoreClasses(TObjClassList &) {}

  // A new object of class T made in aMode (its companions are those of the
  // mode); the system state is back in author mode afterwards.
  template <class T> static std::unique_ptr<T> Make(TSysMode aMode = smAuthor) {
    SysInfo().SetSysMode(aMode);
    std::unique_ptr<T> made = NewObject<T>();
    SysInfo().SetSysMode(smAuthor);
    return made;
  }

  // A bitmap of aWidth x aHeight filled with aColor.
  static TBitmap Blank(int aWidth, int aHeight, TColor aColor = clWhite) {
    TBitmap bitmap(aWidth, aHeight);
    bitmap.Canvas().Brush().SetStyle(bsSolid);
    bitmap.Canvas().Brush().SetColor(aColor);
    bitmap.Canvas().FillRect(TRect{0, 0, aWidth, aHeight});
    return bitmap;
  }

  // The object's record, and an object read back from one (ObjectRecords.h).
  static QByteArray Record(TCommonObj &aObj) { return ObjectRecord(aObj); }
  static std::unique_ptr<TCommonObj> ReadRecord(const QString &aKind, const QByteArray &aRecord,
                                                bool *aConsumed = nullptr) {
    return ReadObjectRecord(aKind, aRecord, aConsumed);
  }

  QTemporaryDir dir_;
};

} // namespace lumora::test
