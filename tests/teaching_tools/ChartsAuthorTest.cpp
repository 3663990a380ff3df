// A pie chart in the real author window: a Ctrl+Alt press on a boundary
// grip deletes that boundary, one on the spare grip deletes nothing.
#include <QVariant>
#include <gtest/gtest.h>

#include "core/book/MetaBook.h"
#include "core/system/SysContext.h"
#include "shell/modes/AuthorForm.h"
#include "shell/modes/AuthorHandler.h"
#include "teaching_tools/CircleGraph.h"
#include "tests/teaching_tools/ToolsFixture.h"

namespace lumora::test {
namespace {

class ChartsAuthorTest : public ToolsWindowsFixture {
protected:
  static QPoint Rounded(TRealPoint aPoint) { return {RoundReal(aPoint.rx), RoundReal(aPoint.ry)}; }
  static QString Shares(TCommonObj &aObj) {
    QVariantList v;
    return aObj.Value(QStringLiteral("固有値"), v) ? v.value(0).toString() : QString();
  }
  // The spare of aPie dragged out to aTarget, as the end of an author drag
  // re-makes it.
  static void Divide(TCircleGraph &aPie, TRealPoint aTarget) {
    TGrabRect grabs(size_t(aPie.Param.Grabs));
    aPie.PolygonToGrab(grabs);
    const int spare = aPie.Param.Grabs - 1;
    const TPoint by = RealPointToPoint(SubRealPoint(aTarget, grabs[size_t(spare)]));
    aPie.Maker()->ReMake(aPie.FormatGrab(spare, by, grabs, 0));
  }
};

TEST_F(ChartsAuthorTest, CtrlAltOnABoundaryGripDeletesIt) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  TAuthorHandler *handler = Author()->AuthorHandler();
  ASSERT_NE(handler, nullptr);
  auto *page = static_cast<TCustomCompo *>(Author()->Book()->WorkPage);
  ASSERT_NE(page, nullptr);
  std::unique_ptr<TCircleGraph> made = NewObject<TCircleGraph>();
  made->ReName(0);
  auto *pie = static_cast<TCircleGraph *>(page->AddObj(std::move(made)));
  pie->Move({300, 300});
  pie->ReMake();
  Divide(*pie, {500, 300}); // three o'clock
  Divide(*pie, {300, 500}); // six o'clock
  ASSERT_EQ(pie->Param.Grabs, 7);
  ASSERT_EQ(Shares(*pie), "25:25:50");

  QTest::mouseClick(handler, Qt::LeftButton, {}, QPoint(280, 320));
  ASSERT_EQ(handler->ActiveObj(), pie);
  const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
  // The spare stays.
  QTest::mousePress(handler, Qt::LeftButton, ctrlAlt, Rounded(pie->Polygon()[6]));
  QTest::mouseRelease(handler, Qt::LeftButton, ctrlAlt, Rounded(pie->Polygon()[6]));
  EXPECT_EQ(pie->Param.Grabs, 7);
  // Three o'clock goes.
  QTest::mousePress(handler, Qt::LeftButton, ctrlAlt, Rounded(pie->Polygon()[4]));
  QTest::mouseRelease(handler, Qt::LeftButton, ctrlAlt, Rounded(pie->Polygon()[4]));
  EXPECT_EQ(pie->Param.Grabs, 6);
  EXPECT_EQ(pie->Polygon().size(), 6u);
  EXPECT_EQ(Shares(*pie), "50:50");
  EXPECT_TRUE(TCircleGraph::IsSpare(pie->Polygon(), 5));
}

} // namespace
} // namespace lumora::test
