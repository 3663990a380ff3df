// Conductors between teaching tools in the real presentation window: a
// click on a ruler passes its length through a conductor with the value
// option to a second ruler, and a click on a ruler passes its face colour
// through a conductor with the surface option to a protractor; Ctrl+Z takes
// each transfer back.
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <set>

#include "core/book/MetaBook.h"
#include "core/system/SysContext.h"
#include "presentation/Conductor.h"
#include "presentation/ExUndo.h"
#include "presentation/ExecBook.h"
#include "presentation/ExecHandler.h"
#include "teaching_tools/Protractor.h"
#include "teaching_tools/Ruler.h"
#include "teaching_tools/ToolClasses.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/ToolsFixture.h"

namespace lumora::test {
namespace {

const QString kValue = QStringLiteral("固有値");

class ConductorToolsTest : public ToolsWindowsFixture {
protected:
  // A conductor on the page with option bits aOptions: aSource's click
  // runs it, it passes to aTarget.
  static TConductor *Connect(TCommonObj *aSource, TCommonObj *aTarget, int32_t aOptions) {
    std::unique_ptr<TConductor> made = NewObject<TConductor>();
    made->ReName(0);
    made->SetAnchor({700, 500});
    made->Param.SetObjValue(aOptions);
    auto *c = static_cast<TConductor *>(Page()->AddObj(std::move(made)));
    c->Link()->SetLinkedObj(aTarget);
    aSource->SetLinkedObj(c);
    // The author's "run by click".
    aSource->Param.ActType.Include(atAction);
    return c;
  }
  static QPoint Inside(TCommonObj *aObj) {
    const TRect r = aObj->BoundsRect();
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  static qint64 Length(TCommonObj *aRuler) {
    QVariantList v;
    return aRuler->Value(kValue, v) ? v.value(0).toLongLong() : -1;
  }
  static TCommonObj *ById(int64_t aId) {
    for (int k = 0; k < Page()->Count(); ++k)
      if (Page()->Items(k)->Id() == aId) return Page()->Items(k);
    return nullptr;
  }
};

TEST_F(ConductorToolsTest, AClickPassesARulersLengthAndColourOnAndCtrlZTakesThemBack) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  TExecHandler *handler = Present();
  ASSERT_NE(handler, nullptr);
  ASSERT_NE(ObjClassList().GetObjClass(QStringLiteral("伝送路"), otExec), nullptr)
      << "presentation registers the conductor";

  TCommonObj *from = PlaceChoice(handler, QStringLiteral("定規"), QPoint(60, 60));
  TCommonObj *to = PlaceChoice(handler, QStringLiteral("定規"), QPoint(60, 260));
  ASSERT_NE(from, nullptr);
  ASSERT_NE(to, nullptr);
  ASSERT_TRUE(to->Data(kValue, {QVariant(), 50, QString()}));
  const qint64 length = Length(from);
  const qint64 shortLength = Length(to);
  ASSERT_GT(length, 0);
  ASSERT_NE(shortLength, length);
  const int64_t toId = to->Id();
  TConductor *valueConductor = Connect(from, to, TConductor::kValue);
  ASSERT_NE(valueConductor->Ex(), nullptr);

  QTest::mouseClick(handler, Qt::LeftButton, {}, Inside(from));
  // Both rulers read and take lengths on their own scale: the length
  // arrives whole at the window's zoom.
  EXPECT_EQ(Length(to), length) << "the second ruler takes the first one's length at zoom "
                                << SystemZoom();

  Key(Qt::Key_Z, Qt::ControlModifier);
  TCommonObj *back = ById(toId);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Length(back), shortLength) << "Ctrl+Z takes the length back";

  // A ruler's face colour goes on to a protractor.
  TCommonObj *coloured = PlaceChoice(handler, QStringLiteral("定規"), QPoint(60, 420));
  TCommonObj *protractor = PlaceChoice(handler, QStringLiteral("分度器"), QPoint(450, 300));
  ASSERT_NE(coloured, nullptr);
  ASSERT_NE(protractor, nullptr);
  coloured->Param.FaceColor = 0x40C040;
  const TColor face = protractor->Param.FaceColor;
  ASSERT_NE(face, TColor(0x40C040));
  const int64_t protractorId = protractor->Id();
  Connect(coloured, protractor, TConductor::kSurface);

  QTest::mouseClick(handler, Qt::LeftButton, {}, Inside(coloured));
  EXPECT_EQ(protractor->Param.FaceColor, TColor(0x40C040));

  Key(Qt::Key_Z, Qt::ControlModifier);
  TCommonObj *backProtractor = ById(protractorId);
  ASSERT_NE(backProtractor, nullptr);
  EXPECT_EQ(backProtractor->Param.FaceColor, face) << "Ctrl+Z takes the colour back";
  EXPECT_TRUE(messages_->shown.isEmpty()) << messages_->shown.join(u'|').toStdString();
}

} // namespace
} // namespace lumora::test
