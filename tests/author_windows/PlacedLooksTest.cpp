// What the teacher sees of kinds chosen in the palette and put on the page
// in the real author window (offscreen): a polyline drawn point by point
// shows its rubber band through the points placed and the pointer, and
// nothing of the shape it was made with; a trace put down by a click shows
// its end box labelled "軌跡" at once, where it was put.
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/book/MetaBook.h"
#include "presentation/Tracks.h"
#include "shell/books/AuthorBook.h"
#include "shell/commands/EditCommands.h"
#include "shell/commands/PageCommands.h"
#include "shell/modes/AuthorHandler.h"
#include "tests/author_windows/PaletteKinds.h"
#include "tests/presentation/ProgramWindowsFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class PlacedLooksTest : public ProgramWindowsFixture {
protected:
  void SetUp() override {
    ProgramWindowsFixture::SetUp();
    StartProgram();
    ASSERT_FALSE(HasFatalFailure());
    handler_ = Author()->AuthorHandler();
    ASSERT_NE(handler_, nullptr);
    NewPageExecute(*Author()->Book(), *handler_);
    GotoPage(*Author()->Book(), *handler_, 1);
  }

  TPageMouse Mouse() const { return TPageMouse(*handler_); }
  static TKindRow Row(const QString &aKind) {
    return {aKind, ObjClassList().GetObjClass(aKind, otAuthor), TKindWay::DrawnOut, QString()};
  }
  // The mouse moved over the page with no button held.
  void Hover(QPoint aAt) {
    QMouseEvent move(QEvent::MouseMove, QPointF(aAt), QPointF(handler_->mapToGlobal(aAt)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handler_, &move);
  }
  QImage PagePixels() const {
    return program_->Base().grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  TAuthorHandler *handler_ = nullptr;
};

// The distance from p to the segment a-b.
double SegmentDistanceOfLooks(QPointF p, QPointF a, QPointF b) {
  const QPointF d = b - a;
  const double len2 = QPointF::dotProduct(d, d);
  const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0) : 0.0;
  const QPointF q = a + t * d;
  return std::hypot(p.x() - q.x(), p.y() - q.y());
}

TEST_F(PlacedLooksTest, APolylineDrawnPointByPointShowsOnlyThePointsPlacedAndThePointer) {
  ChooseKind(Row(QStringLiteral("折れ線")));
  Mouse().Drag({100, 100}, {200, 120});
  // Where the pointer rests at each step; a click there places the point
  // before the pointer moves on to the next.
  const QPoint pointers[] = {{230, 200}, {300, 150}, {380, 260}};
  std::vector<QPoint> placed{{100, 100}, {200, 120}};
  for (QPoint pointer : pointers) {
    SCOPED_TRACE(placed.size());
    if (placed.size() > 2) Mouse().Click(placed.back());
    Hover(pointer);
    ASSERT_TRUE(Mouse().Creating());
    std::vector<QPoint> band = placed;
    band.push_back(pointer);
    const QImage page = PagePixels();
    // Drawn along every segment, the last one to the pointer included ...
    for (size_t i = 0; i + 1 < band.size(); ++i) {
      const QPoint mid = (band[i] + band[i + 1]) / 2;
      bool drawn = false;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          drawn = drawn || page.pixel(mid + QPoint(dx, dy)) != qRgb(255, 255, 255);
      EXPECT_TRUE(drawn) << "segment " << i;
    }
    // ... and nowhere else.
    int stray = 0;
    QPoint first;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        if (page.pixel(x, y) == qRgb(255, 255, 255)) continue;
        double near = 1e9;
        for (size_t i = 0; i + 1 < band.size(); ++i)
          near = std::min(near, SegmentDistanceOfLooks(QPointF(x, y), band[i], band[i + 1]));
        if (near > 3 && stray++ == 0) first = QPoint(x, y);
      }
    EXPECT_EQ(stray, 0) << "first at " << first.x() << "," << first.y();
    placed.push_back(pointer);
  }
  Mouse().Click({380, 260}, Qt::RightButton);
  EXPECT_FALSE(Mouse().Creating());
}

TEST_F(PlacedLooksTest, ATracePutDownByAClickShowsItsEndBoxLabelledAtOnce) {
  // The empty page is shown first: what is put on it must be painted anew.
  PagePixels();
  Mouse().Place(Row(QStringLiteral("トレース")), {300, 200}, std::nullopt);
  TMetaPage &page = *Author()->Book()->WorkPage;
  ASSERT_EQ(page.Count(), 1);
  auto *trace = dynamic_cast<TTracks *>(page.Items(0));
  ASSERT_NE(trace, nullptr);
  // Without its grips, which draw the same box in red.
  ClearSelectExecute(*handler_, nullptr);
  const QImage pixels = PagePixels();
  const TRect box = trace->EndRect();
  EXPECT_TRUE(box.Contains(TPoint{300, 200}));
  // The box drawn one pixel inside its rectangle, black ...
  const int midY = (box.Top + box.Bottom) / 2, midX = (box.Left + box.Right) / 2;
  for (QPoint p : {QPoint(box.Left + 1, midY), QPoint(box.Right - 2, midY),
                   QPoint(midX + 8, box.Top + 1), QPoint(midX + 8, box.Bottom - 2)})
    EXPECT_EQ(pixels.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
  // ... and "軌跡" in blue within it.
  int blue = 0;
  for (int y = box.Top + 2; y < box.Bottom - 2; ++y)
    for (int x = box.Left + 2; x < box.Right - 2; ++x) {
      const QRgb c = pixels.pixel(x, y);
      if (qBlue(c) > 160 && qRed(c) < 96 && qGreen(c) < 96) ++blue;
    }
  EXPECT_GT(blue, 10);
}

} // namespace
} // namespace lumora::test
