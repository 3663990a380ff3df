// The balance "天秤はかり": the pans filled by the senders' names, the lean
// and the beam picture, the rotate action that weighs again, the reading of
// an upright balance, the grabs and the beam kept on the balance's
// rectangle. Its pictures are still pictures of small PNG files here.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "core/drawable/ActionObj.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/LeafObj.h"
#include "core/pictures/StillFactory.h"
#include "core/system/Utilities.h"
#include "teaching_tools/Balance.h"
#include "tests/kinds/BookKinds.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/DialFixture.h"

namespace lumora::test {
namespace {

// An action object that turns what it acts on.
class TBalanceTestAct : public TSingleLinkAction {
  LUMORA_OBJECT(TBalanceTestAct, TSingleLinkAction)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info;
    info.IndexNo = -1;
    info.ClassName = QStringLiteral("アクション");
    info.Name = QStringLiteral("テスト天秤動作");
    info.FormType = {otAction};
    info.ActType = {awAction};
    return info;
  }
  void CreateMode(TSysMode) override {
    FMaker = std::make_unique<TActMake>(this);
    FLink = std::make_unique<TActLink>(this, nullptr);
  }

protected:
  TBalanceTestAct() : TSingleLinkAction(Param0()) {}
  static TObjParam Param0() {
    TObjParam param;
    param.ObjName = QStringLiteral("テスト天秤動作");
    param.Grabs = 1;
    return param;
  }
};

class BalanceTest : public DialFixture {
protected:
  void SetUp() override {
    DialFixture::SetUp();
    for (const char16_t *file :
         {TBalanceRod::kStand, TBalanceRod::kLevel, TBalanceRod::kLeft, TBalanceRod::kRight})
      WritePng(BareFileName(QString::fromUtf16(file)));
  }
  void MoreClasses(TObjClassList &aList) override { aList.Add<TBookTestStill>(); }

  // A sender named aName.
  std::unique_ptr<TCommonObj> Sender(const QString &aName) {
    std::unique_ptr<TCommonObj> s = Make<TBookTestStill>();
    s->Name = aName;
    return s;
  }
  static bool Send(TBalance &aBalance, TCommonObj *aSender, const QVariant &aWeight) {
    return aBalance.Data(QStringLiteral("固有値"),
                         {QVariant::fromValue<TCommonObj *>(aSender), aWeight});
  }
};

TEST_F(BalanceTest, HeavierPanLeansThePointerAndTiltsTheBeam) {
  std::unique_ptr<TBalance> balance = Make<TBalance>(smExec);
  // Its pictures are made of their own files: the file handed to the
  // teacher's next object is left as it was.
  EXPECT_TRUE(CreatingFileName().isEmpty());
  auto left = Sender(QStringLiteral("皿Left1"));
  auto right = Sender(QStringLiteral("おもり"));
  auto lower = Sender(QStringLiteral("myleft"));
  // Level until the first weight.
  EXPECT_EQ(balance->WeightAngle(), 0);
  EXPECT_EQ(balance->Rod().BeamFile(), TBalanceRod::kLevel);
  const struct {
    TCommonObj *sender;
    QVariant weight;
    int lean;
    const char16_t *beam;
  } steps[] = {
      {left.get(), 300, -6, TBalanceRod::kLeft},
      {right.get(), 200, -6, TBalanceRod::kLeft},
      {right.get(), QStringLiteral("300"), 0, TBalanceRod::kLevel},
      {right.get(), 400, 6, TBalanceRod::kRight},
      // Lower-case "left" fills the right pan.
      {lower.get(), 100, -6, TBalanceRod::kLeft},
      // Only the comparison counts: 1 against 1000 as 1 against 2.
      {left.get(), 1, 6, TBalanceRod::kRight},
      {lower.get(), 1000, 6, TBalanceRod::kRight},
      {lower.get(), 2, 6, TBalanceRod::kRight},
  };
  for (const auto &s : steps) {
    EXPECT_TRUE(Send(*balance, s.sender, s.weight));
    EXPECT_EQ(balance->WeightAngle(), s.lean) << s.weight.toString().toStdString();
    EXPECT_EQ(balance->Rod().BeamFile(), QString::fromUtf16(s.beam));
  }
  EXPECT_EQ(balance->Rod().Beam(), balance->Rod().Pictures()[3]);
  EXPECT_NE(balance->Rod().Beam(), nullptr);
  EXPECT_EQ(balance->Rod().Beam()->Param.Text, QString::fromUtf16(TBalanceRod::kRight));
}

TEST_F(BalanceTest, BadWeightsAndNoSenderChangeNothing) {
  std::unique_ptr<TBalance> balance = Make<TBalance>(smExec);
  auto left = Sender(QStringLiteral("Left"));
  ASSERT_TRUE(Send(*balance, left.get(), 5));
  EXPECT_FALSE(Send(*balance, left.get(), QStringLiteral("abc")));
  EXPECT_FALSE(Send(*balance, left.get(), 2.5));
  EXPECT_EQ(balance->LeftWeight(), 5);
  EXPECT_EQ(balance->WeightAngle(), -6);
  EXPECT_TRUE(balance->Data(QStringLiteral("固有値"), {QVariant(), 100}));
  EXPECT_EQ(balance->RightWeight(), 0);
}

TEST_F(BalanceTest, RotateActionWeighsAgainAndLeavesThePolygon) {
  std::unique_ptr<TBalance> balance = Make<TBalance>(smExec);
  balance->ReMake();
  const std::vector<TRealPoint> before = balance->Polygon();
  std::unique_ptr<TBalanceTestAct> owner = NewObject<TBalanceTestAct>();
  TBalanceTestAct *act = owner.get();
  act->ActParam.ExeType = {exRotate};
  act->ActParam.Angle = 1.0;
  auto *exe = dynamic_cast<TDrawExe *>(balance->Ex());
  ASSERT_NE(exe, nullptr);
  exe->DoAct(act);
  EXPECT_EQ(balance->Polygon(), before);
  EXPECT_EQ(balance->Rod().BeamFile(), TBalanceRod::kLevel);
}

TEST_F(BalanceTest, UprightBalanceReadsOneAndHasEightPoints) {
  std::unique_ptr<TBalance> balance = Make<TBalance>();
  ASSERT_EQ(balance->Polygon().size(), 8u);
  EXPECT_EQ(balance->Polygon()[4], (TRealPoint{0, 90}));
  QVariantList v;
  EXPECT_TRUE(balance->Value(QStringLiteral("固有値"), v));
  EXPECT_EQ(v.value(0).toInt(), 1);
  EXPECT_EQ(TBalance::GetObjInfo().ClassName, "プログラム");
  EXPECT_EQ(balance->Param.ObjName, "天秤はかり");
}

TEST_F(BalanceTest, OnlyCornersAndTheLeftSideGrabReshape) {
  std::unique_ptr<TBalance> balance = Make<TBalance>();
  balance->ReMake();
  const TGrabRect g = Grabs(*balance);
  ASSERT_EQ(g.size(), 8u);
  for (int side : {5, 6, 7})
    EXPECT_FALSE(DragTo(*balance, g, side, {AddRealPoint(g[size_t(side)], {10, 10})})) << side;
  EXPECT_TRUE(DragTo(*balance, g, 4, {{-20, 90}}));
  // A corner keeps the proportions.
  const std::optional<TGrabRect> grown = DragTo(*balance, g, 2, {{400, 240}});
  ASSERT_TRUE(grown);
  const TGrabRect &r = *grown;
  EXPECT_EQ(r[0], (TRealPoint{0, 0}));
  EXPECT_NEAR((r[2].rx - r[0].rx) / (r[2].ry - r[0].ry), 2.0, 1e-9);
  // Not below 50 pixels from the anchor corner.
  EXPECT_FALSE(DragTo(*balance, g, 2, {{30, 15}}));
  Apply(*balance, r);
  // The beam and its pictures take the balance's rectangle.
  EXPECT_EQ(balance->Rod().Polygon()[2], r[2]);
  for (TCommonObj *picture : balance->Rod().Pictures()) {
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Polygon()[2], r[2]);
  }
}

TEST_F(BalanceTest, RecordReadsBackOntoTheLoadedRectangle) {
  std::unique_ptr<TBalance> balance = Make<TBalance>();
  balance->ReMake();
  Apply(*balance, *DragTo(*balance, Grabs(*balance), 2, {{540, 270}}));
  const QByteArray record = Record(*balance);
  bool consumed = false;
  std::unique_ptr<TCommonObj> back = ReadRecord(QStringLiteral("天秤はかり"), record, &consumed);
  auto *read = dynamic_cast<TBalance *>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(read->Polygon()[2], (TRealPoint{540, 270}));
  EXPECT_EQ(read->Rod().Polygon()[2], (TRealPoint{540, 270}));
  EXPECT_EQ(Record(*read), record);
}

TEST_F(BalanceTest, WithoutItsStillPicturesTheBalanceStillDraws) {
  // The beam's picture files gone (the stand's is the balance's own face):
  // those pictures are left out, never drawn through a null.
  for (const char16_t *file : {TBalanceRod::kLevel, TBalanceRod::kLeft, TBalanceRod::kRight})
    ASSERT_TRUE(QFile::remove(dir_.filePath(BareFileName(QString::fromUtf16(file)))));
  ResetStillMaker(TCoreContext::Get());
  std::unique_ptr<TBalance> balance = Make<TBalance>(smExec);
  const auto pictures = balance->Rod().Pictures();
  EXPECT_NE(pictures[0], nullptr);
  for (size_t i = 1; i < pictures.size(); ++i)
    EXPECT_EQ(pictures[i], nullptr) << i;
  balance->Move({20, 20});
  balance->ReMake();
  auto right = Make<TBookTestStill>();
  EXPECT_TRUE(Send(*balance, right.get(), 3));
  balance->ReMake();
  TBitmap bitmap = Blank(400, 220);
  balance->Maker()->Paint(bitmap.Canvas());
  // The red pointer above the centre (200, 110), leaning right.
  bool red = false;
  for (int x = 195; x <= 215 && !red; ++x)
    red = bitmap.Pixel(x, 60) == TColor(0x0000FF);
  EXPECT_TRUE(red);
}

} // namespace
} // namespace lumora::test
