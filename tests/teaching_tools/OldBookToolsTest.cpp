// A ruler of an old book in the real author window: the program opens the
// book, a press near the middle of the ruler's far end (off the point a
// plain handle would cover) lengthens it, and its length in millimetres
// stays the same whatever zoom the window shows the page at.
#include <QFile>
#include <QVariant>
#include <gtest/gtest.h>

#include "core/book/MetaBook.h"
#include "core/system/SysContext.h"
#include "shell/modes/AuthorForm.h"
#include "shell/modes/AuthorHandler.h"
#include "teaching_tools/Ruler.h"
#include "tests/kinds/LegacyBookWriter.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/OldRuler.h"
#include "tests/teaching_tools/ToolsFixture.h"

namespace lumora::test {
namespace {

// The old book of tests/fixtures/legacy/ruler.lmm (also opened by
// tests/e2e/scenarios/ruler.py): page 1 holds a ruler 400 x 64 at (100, 100) in its
// own colour, whose record lists no grab form it could be handled by.
QByteArray OldRulerBookBytes() {
  TOldObject ruler = OldRulerRecord({{{100, 100}, {500, 100}, {500, 164}, {100, 164}}});
  ruler.FaceColor = TRuler::kFaceColor;
  TOldBook book;
  book.Pages = {OldPageBody({}), OldPageBody({OldObjectRecord(ruler)})};
  return OldBookBytes(book);
}

const QString kFixture = QStringLiteral(LUMORA_FIXTURES "/legacy/ruler.lmm");

class OldBookToolsTest : public ToolsWindowsFixture {
protected:
  // A copy of the fixture (the program may save over the book it opened).
  QString CopyFixture() {
    const QString path = dir_.filePath(QStringLiteral("古い定規.lmm"));
    return QFile::copy(kFixture, path) ? path : QString();
  }
  static TRuler *FindRuler(TMetaPage *aPage) {
    for (int k = 0; aPage && k < aPage->Count(); ++k)
      if (auto *ruler = dynamic_cast<TRuler *>(aPage->Items(k))) return ruler;
    return nullptr;
  }
  static qint64 Length(TRuler *aRuler) {
    QVariantList v;
    return aRuler->Value(QStringLiteral("固有値"), v) ? v.value(0).toLongLong() : -1;
  }
  static QPoint Rounded(TRealPoint aPoint) { return {RoundReal(aPoint.rx), RoundReal(aPoint.ry)}; }
};

TEST_F(OldBookToolsTest, AnOldRulerIsLengthenedByItsEndAndReadsAlikeAtEveryZoom) {
  {
    QFile fixture(kFixture);
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    ASSERT_EQ(fixture.readAll(), OldRulerBookBytes()) << "the fixture is the book described";
  }
  const QString path = CopyFixture();
  ASSERT_FALSE(path.isEmpty());
  program_ = std::make_unique<TProgramWindows>(TCoreContext::Get(), path);
  delete Opening(TCoreContext::Get());
  ASSERT_NE(Author(), nullptr);
  ASSERT_TRUE(Activate(Author()->Form()));
  TAuthorHandler *handler = Author()->AuthorHandler();
  ASSERT_NE(handler, nullptr);
  TRuler *ruler = FindRuler(Author()->Book()->WorkPage);
  ASSERT_NE(ruler, nullptr) << "the old book's ruler is on the page shown";
  const double zoom = SystemZoom();
  const std::vector<TRealPoint> p0 = ruler->Polygon();
  const double length = RealDistance(p0[4], p0[5]);
  const double height = RealDistance(p0[6], p0[7]);

  // Selected by a click in its body, then pulled 60 pixels by a press a
  // quarter of its height inside the far end.
  QTest::mouseClick(handler, Qt::LeftButton, {}, Rounded(MidRealPoint(p0[4], p0[5])));
  ASSERT_EQ(handler->ActiveObj(), ruler);
  const QPoint from = Rounded(p0[5]) - QPoint(RoundReal(height / 4), 0);
  QTest::mousePress(handler, Qt::LeftButton, {}, from);
  for (int step = 1; step <= 4; ++step)
    MoveHeld(handler, from + QPoint(15 * step, 0));
  QTest::mouseRelease(handler, Qt::LeftButton, {}, from + QPoint(60, 0));
  const std::vector<TRealPoint> &p = ruler->Polygon();
  EXPECT_NEAR(RealDistance(p[4], p[5]), length + 60, 1.0) << "the far end went along";
  EXPECT_NEAR(p[0].rx, p0[0].rx, 1e-6) << "the zero end stayed";
  EXPECT_NEAR(p[0].ry, p0[0].ry, 1e-6);
  EXPECT_NEAR(RealDistance(p[6], p[7]), height, 1e-6);

  // Its reading is its own scale's: the window's zoom does not change it.
  const qint64 mm = Length(ruler);
  EXPECT_EQ(mm, Round((length + 60) / (GetPixelsPerMM() * zoom)));
  for (int index : {5, 0, 2}) {
    SCOPED_TRACE(kAuthorZooms[index]);
    Author()->Form()->SetZoomIndex(index);
    ASSERT_NEAR(SystemZoom(), kAuthorZooms[index], 1e-9);
    ruler = FindRuler(Author()->Book()->WorkPage);
    ASSERT_NE(ruler, nullptr);
    EXPECT_EQ(Length(ruler), mm);
  }
  // The one question is whether to open a book of an older version.
  EXPECT_EQ(messages_->shown.size(), 1) << messages_->shown.join(u'|').toStdString();
}

} // namespace
} // namespace lumora::test
