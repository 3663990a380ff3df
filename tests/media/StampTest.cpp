// The stamp "スタンプ": its picture name from the file handed to the next
// object, its layout at the placing width, the flip rule of a grip drag in
// the stamp's own axes, its record, and the placeholder a book gets when
// the picture is gone.
#include <QDir>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

#include "core/drawable/ObjOption.h"
#include "core/geometry/Geometry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/pictures/StampFactory.h"
#include "core/stream/MetaStream.h"
#include "media/stamps/Stamp.h"
#include "platform/system/Exception.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class StampTest : public BookFixture {
protected:
  void SetUp() override {
    BookFixture::SetUp();
    RegisterStampClasses(ObjClassList());
    ResetStampMaker(TCoreContext::Get());
    folder_ = dir_.path() + QStringLiteral("/Stamp/");
    ASSERT_TRUE(QDir().mkpath(folder_));
    TCoreContext::Get().StampFolder = folder_;
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(folder_ + QStringLiteral("cat.png")));
  }
  void TearDown() override {
    ResetStampMaker(TCoreContext::Get());
    BookFixture::TearDown();
  }
  // A stamp of "cat.png" made as the page editor makes it: by kind name.
  std::unique_ptr<TCommonObj> MakeByKind(const QString &aFile, int aSize = 100) {
    CreatingFileName() = aFile;
    TCoreContext::Get().CreatingStampSize = aSize;
    std::unique_ptr<TCommonObj> made =
        ObjClassList().ClassOf(QString::fromUtf16(kStampKind))->Create();
    CreatingFileName().clear();
    return made;
  }
  TStamp *Stamp(const std::unique_ptr<TCommonObj> &aObj) {
    return dynamic_cast<TStamp *>(aObj.get());
  }

  QString folder_;
};

TEST_F(StampTest, NewStampTakesTheBareFileNameAndThePlacingWidth) {
  std::unique_ptr<TCommonObj> made = MakeByKind(QStringLiteral("C:\\x\\y\\cat.png"), 59);
  TStamp *stamp = Stamp(made);
  ASSERT_NE(stamp, nullptr);
  EXPECT_EQ(stamp->Param.Text, QStringLiteral("cat.png"));
  EXPECT_EQ(stamp->Param.ObjName, QStringLiteral("スタンプ"));
  EXPECT_EQ(stamp->Param.Grabs, 8);
  EXPECT_EQ(stamp->Param.Layer, 10);
  EXPECT_EQ(stamp->Param.Priority, 50);
  EXPECT_EQ(stamp->Param.LineColor, clNone);
  // The picture's 2 : 1 kept at the placing width.
  EXPECT_EQ(stamp->OrgRect, (TRect{0, 0, 59, 30}));
  const TObjInfo info = TStamp::GetObjInfo();
  EXPECT_TRUE(info.FormType.Contains(otStamp));
  EXPECT_TRUE(info.ActType.Contains(atAdsorb));
  EXPECT_EQ(info.Hint, QStringLiteral("スタンプのサンプル"));
}

TEST_F(StampTest, NoPictureRaisesCantCreateImage) {
  for (const QString &file : {QString(), QStringLiteral("none.png")}) {
    try {
      MakeByKind(file);
      ADD_FAILURE() << "a stamp without a picture for '" << file.toStdString() << "'";
    } catch (const Exception &e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Can't"))) << e.Message().toStdString();
    }
    CreatingFileName().clear();
  }
}

// The grab rectangle of a 120 x 60 stamp centred on (300, 300), turned by
// aAngle.
TGrabRect StampRect(double aAngle) {
  TGrabRect r{{-60, -30}, {60, -30}, {60, 30}, {-60, 30}, {-60, 0}, {60, 0}, {0, -30}, {0, 30}};
  const double c = std::cos(aAngle), s = std::sin(aAngle);
  for (TRealPoint &p : r)
    p = {300 + p.rx * c - p.ry * s, 300 + p.rx * s + p.ry * c};
  return r;
}

// A drag of (dx, dy) in the stamp's own axes, turned onto the page.
TPoint Offset(double dx, double dy, double aAngle) {
  const double c = std::cos(aAngle), s = std::sin(aAngle);
  return {int(std::lround(dx * c - dy * s)), int(std::lround(dx * s + dy * c))};
}

TEST_F(StampTest, GripDragAcrossTheOppositeEdgeFlipsInTheStampsOwnAxes) {
  struct Drag {
    const char *what;
    bool reverse, upside; // before
    int grip;
    double dx, dy; // in the stamp's axes
    bool wantReverse, wantUpside;
  } const drags[] = {
      {"bottom side above the top: corner 2 above corner 0, right of it", false, false, 7, 0, -100,
       true, true},
      {"corner 2 along its diagonal past corner 0: above it and left of it", false, false, 2, -200,
       -100, true, false},
      {"right side left of the left: corner 2 left of corner 0, below it", false, false, 5, -180, 0,
       false, true},
      {"from both flags, corner 2 below and right of corner 0 again", true, true, 5, 20, 0, false,
       true},
      {"an ordinary resize", false, false, 5, 20, 0, false, false},
  };
  for (const double angle : {0.0, 0.7, kPi / 2, 2.5, -1.2}) {
    for (const Drag &d : drags) {
      std::unique_ptr<TCommonObj> made = MakeByKind(QStringLiteral("cat.png"));
      TStamp *stamp = Stamp(made);
      ASSERT_NE(stamp, nullptr);
      stamp->ImageInfo.Reverse = d.reverse;
      stamp->ImageInfo.TurnUpside = d.upside;
      const TGrabRect before = StampRect(angle);
      const TPoint offset = Offset(d.dx, d.dy, angle);
      const TGrabRect base = stamp->TCustomStamp::FormatGrab(d.grip, offset, before, 1);
      const TGrabRect got = stamp->FormatGrab(d.grip, offset, before, 1);
      const std::string what = std::string(d.what) + " at " + std::to_string(angle);
      EXPECT_EQ(got, base) << what;
      EXPECT_EQ(stamp->ImageInfo.Reverse, d.wantReverse) << what;
      EXPECT_EQ(stamp->ImageInfo.TurnUpside, d.wantUpside) << what;
      // The mirror commands toggle from the same state.
      EXPECT_EQ(stamp->Param.Transform().Contains(tfLineSym), d.wantReverse) << what;
      EXPECT_EQ(stamp->Param.Transform().Contains(tfUpend), d.wantUpside) << what;
    }
  }
}

TEST_F(StampTest, BookReadingKeepsTheFlagsAndPutsThePlaceholderForAMissingPicture) {
  std::unique_ptr<TCommonObj> made = MakeByKind(QStringLiteral("cat.png"));
  TStamp *stamp = Stamp(made);
  ASSERT_NE(stamp, nullptr);
  stamp->TurnUpside();
  TMetaStream stream;
  stamp->SaveToStream(stream);

  stream.SetPosition(0);
  std::unique_ptr<TCommonObj> read = TMakeInfo2::Get().LoadFromStream(stream);
  ASSERT_NE(dynamic_cast<TStamp *>(read.get()), nullptr);
  stream.SetPosition(0);
  read->LoadFromStream(stream);
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(read->Param.Text, QStringLiteral("cat.png"));
  EXPECT_FALSE(static_cast<TStamp *>(read.get())->ImageInfo.Reverse);
  EXPECT_TRUE(static_cast<TStamp *>(read.get())->ImageInfo.TurnUpside);
  // The file handed to the teacher's next object is not disturbed.
  EXPECT_TRUE(CreatingFileName().isEmpty());

  // The picture gone from the folder and the store: the reader keeps the
  // record in the placeholder rather than failing.
  ASSERT_TRUE(QFile::remove(folder_ + QStringLiteral("cat.png")));
  ResetStampMaker(TCoreContext::Get());
  stream.SetPosition(0);
  std::unique_ptr<TCommonObj> placeholder = TMakeInfo2::Get().LoadFromStream(stream);
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(dynamic_cast<TStamp *>(placeholder.get()), nullptr);
  EXPECT_EQ(placeholder->Param.Text, QStringLiteral("スタンプ"));
}

// A stamp read from a book is laid out from its picture's header: the
// picture the book carries is decoded only when the stamp asks for it to
// draw.
TEST_F(StampTest, BookReadingLeavesThePictureUndecodedUntilTheStampDraws) {
  std::unique_ptr<TCommonObj> made = MakeByKind(QStringLiteral("cat.png"));
  ASSERT_NE(Stamp(made), nullptr);
  TMetaStream record;
  made->SaveToStream(record);
  TMemoryStream entries;
  StampMaker(TCoreContext::Get())
      ._Create(QStringLiteral("cat.png"))
      ->SaveToStream(QString(), entries);
  // Only the book's picture is left.
  ResetStampMaker(TCoreContext::Get());
  ASSERT_TRUE(QFile::remove(folder_ + QStringLiteral("cat.png")));
  entries.SetPosition(0);
  TStamp_ *picture = StampMaker(TCoreContext::Get())._Create(entries);
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->Check(), TStamp_::TCheck::Unchecked);

  record.SetPosition(0);
  std::unique_ptr<TCommonObj> read = TMakeInfo2::Get().LoadFromStream(record);
  TStamp *stamp = Stamp(read);
  ASSERT_NE(stamp, nullptr);
  record.SetPosition(0);
  read->LoadFromStream(record);
  EXPECT_EQ(stamp->OrgRect, Stamp(made)->OrgRect);
  EXPECT_EQ(picture->Check(), TStamp_::TCheck::Unchecked);
  EXPECT_EQ(stamp->Picture(), picture);
  EXPECT_EQ(picture->Check(), TStamp_::TCheck::Good);
}

TEST_F(StampTest, RecordBelowVersion2LeavesTurnUpsideOff) {
  std::unique_ptr<TCommonObj> made = MakeByKind(QStringLiteral("cat.png"));
  TStamp *stamp = Stamp(made);
  ASSERT_NE(stamp, nullptr);
  stamp->ReverseObj();
  stamp->TurnUpside();
  TMetaStream stream;
  stamp->SaveToStream(stream);
  QByteArray record(stream.Memory(), int(stream.Size()));
  // The same record as version 1.5: the old event form (four strings) and
  // the mirror byte only.
  record.chop(TObjOption::kBlockSize + 2);
  const float version = 1.5f;
  record.replace(4, 4, QByteArray(reinterpret_cast<const char *>(&version), 4));
  TMetaStream options;
  for (int i = 0; i < 4; ++i)
    options.WriteBuffer(QString());
  options.WriteBuffer(true);
  record += QByteArray(options.Memory(), int(options.Size()));
  const int32_t size = int32_t(record.size() - 4);
  record.replace(0, 4, QByteArray(reinterpret_cast<const char *>(&size), 4));

  TMetaStream old;
  old.WriteBuffer(record.constData(), record.size());
  old.SetPosition(0);
  std::unique_ptr<TCommonObj> read = TMakeInfo2::Get().LoadFromStream(old);
  ASSERT_NE(dynamic_cast<TStamp *>(read.get()), nullptr);
  old.SetPosition(0);
  read->LoadFromStream(old);
  EXPECT_EQ(old.Position(), old.Size());
  EXPECT_TRUE(static_cast<TStamp *>(read.get())->ImageInfo.Reverse);
  EXPECT_FALSE(static_cast<TStamp *>(read.get())->ImageInfo.TurnUpside);
}

} // namespace
} // namespace lumora::test
