// Every kind a teacher can place, given the damaged sizes a book's reader
// accepts (a frame thousands of pages across, huge counts and font sizes)
// and drawn onto a page of the default size: the work done is bounded by
// what the page shows. The work is counted as the commands a recording
// holds and the pixels of the pictures it keeps, never as time.
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <functional>
#include <iostream>

#include "core/geometry/Geometry.h"
#include "core/model/CoreContext.h"
#include "core/model/KindNames.h"
#include "platform/graphics/DisplayList.h"
#include "teaching_tools/SectionPaper.h"
#include "tests/author_windows/PaletteKinds.h"
#include "tests/platform/DrawnGeometry.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/ToolFixture.h"
#include "text/CustomEditor.h"

namespace lumora::test {
namespace {

constexpr int kPageWidthBounds = 800, kPageHeightBounds = 600;
// What a page of 800 x 600 can show in commands, however it is drawn: a
// drawer that walks what it cannot show records far more.
constexpr qsizetype kMostCommandsBounds = 6000;
// The pictures a drawing keeps hold no more than a few pages of pixels.
constexpr qsizetype kMostPicturePixelsBounds = 4 * kPageWidthBounds * kPageHeightBounds;
// How far a shape handed on to be filled may reach past the page: the
// reach of a pen thousands of times enlarged, with its joins, a few pages;
// a shape drawn whole reaches hundreds of pages.
constexpr double kShapeReachBounds = 10 * kPageWidthBounds;

// A damage a book's reader accepts, done to a made object.
struct TDamageBounds {
  const char *What;
  std::function<void(TCommonObj &)> Do;
};

TRealPoint PageMiddleBounds() {
  return {kPageWidthBounds / 2.0, kPageHeightBounds / 2.0};
}

// The object's frame enlarged aRate times about its centre, the centre then
// moved to aAt.
void EnlargeBounds(TCommonObj &aObj, double aRate, TRealPoint aAt) {
  const TRealPoint centre = aObj.BCenter();
  aObj.Scaling(aRate, centre);
  aObj.Move({aAt.rx - centre.rx, aAt.ry - centre.ry});
}

const std::vector<TDamageBounds> &DamagesBounds() {
  static const std::vector<TDamageBounds> damages = {
      // The page lies inside the frame, far from its edges.
      {"frame 2000 times over the page",
       [](TCommonObj &o) { EnlargeBounds(o, 2000, PageMiddleBounds()); }},
      // Only the frame's corner reaches the page.
      {"frame 2000 times beside the page",
       [](TCommonObj &o) {
         EnlargeBounds(o, 2000, {0, 0});
         const TRect frame = o.BoundsRect();
         o.Move({100.0 - frame.Right, 100.0 - frame.Bottom});
       }},
      {"the widest line", [](TCommonObj &o) { o.Param.Width = 255; }},
      // Cells far smaller than a pixel, on a grid of a page's size.
      {"the most cells",
       [](TCommonObj &o) {
         if (auto *paper = dynamic_cast<TSectionPaper *>(&o)) {
           paper->xcnt = paper->ycnt = 1000000;
           paper->Reckeisan();
         }
       }},
      // A text of many lines in a font far larger than the page.
      {"the largest font",
       [](TCommonObj &o) {
         if (auto *text = dynamic_cast<TCustomEditor *>(&o)) {
           TFont font;
           font.SetSize(30000);
           QString lines;
           for (int i = 0; i < 200; ++i)
             lines += QStringLiteral("あいうえお 12345 abcde\r\n");
           text->Import(lines, &font);
         }
       }},
      {"the largest values",
       [](TCommonObj &o) {
         o.Param.SetValue1(std::numeric_limits<int32_t>::max());
         o.Param.SetValue2(std::numeric_limits<int32_t>::max());
       }},
  };
  return damages;
}

class KindDrawBoundsTest : public ToolFixture {};

TEST_F(KindDrawBoundsTest, EveryKindDrawsOnlyWhatThePageShowsHoweverDamaged) {
  // The dial tools' pictures (metafiles) beside the program, as its build
  // lays them.
  LayToolPictures(QStringLiteral(LUMORA_FIXTURES "/../../resources/stamps"), dir_.path());
  QTemporaryDir files;
  ASSERT_TRUE(files.isValid());
  if (TCoreContext::Get().StampFolder.isEmpty())
    TCoreContext::Get().StampFolder = files.path() + QStringLiteral("/Stamp/");
  const TKindFiles kindFiles = WriteKindFiles(files.path());
  QStringList notListed;
  const std::vector<TKindRow> rows = PaletteKinds(kindFiles, notListed);
  ASSERT_GT(rows.size(), 30u);
  // LUMORA_DRAW_TIMES prints what each drawing took, in a second pass over
  // the kinds, after the first has paid for the first drawing of a run.
  const bool timed = qEnvironmentVariableIsSet("LUMORA_DRAW_TIMES");
  QString slowest;
  QSet<QString> drawn;
  qint64 slowestNs = 0;
  // LUMORA_DRAW_KIND names the one kind to draw, when looking into one.
  const QString only = qEnvironmentVariable("LUMORA_DRAW_KIND");
  for (int pass = timed ? 2 : 1; pass > 0; --pass)
    for (const TKindRow &row : rows) {
      if (!only.isEmpty() && row.Kind != only) continue;
      for (const TDamageBounds &damage : DamagesBounds()) {
        const std::string where = row.Kind.toStdString() + " / " + damage.What;
        SCOPED_TRACE(where);
        CreatingFileName() = ChosenFile(row);
        TCoreContext::Get().CreatingStampSize = 80;
        std::unique_ptr<TCommonObj> obj;
        try {
          obj = row.Class->Create();
        } catch (const std::exception &) {
        }
        CreatingFileName().clear();
        if (!obj || !obj->ICan(atShow)) break;
        drawn.insert(row.Kind);
        QElapsedTimer clock;
        clock.start();
        // The time on the processor too: a loaded machine stretches the other.
        const std::clock_t cpuStart = std::clock();
        try {
          damage.Do(*obj);
          obj->ReMake();
        } catch (const std::exception &) {
          continue; // a damage the kind refuses
        }
        TDisplayList list;
        {
          TCanvas canvas(&list);
          canvas.SetClipRect({0, 0, kPageWidthBounds, kPageHeightBounds});
          obj->Paint(canvas);
          canvas.End();
        }
        EXPECT_LE(list.CommandCount(), kMostCommandsBounds);
        EXPECT_LE(list.PicturePixels(), kMostPicturePixelsBounds);
        TBitmap page(kPageWidthBounds, kPageHeightBounds);
        obj->Paint(page.Canvas());
        const qint64 ns = clock.nsecsElapsed();
        const std::clock_t cpu = std::clock() - cpuStart;
        // Played onto the page's pixels, the shapes handed on to be filled
        // reach no further than a pen of the damaged size past the page.
        TDrawnGeometry shapes(QSize(kPageWidthBounds, kPageHeightBounds));
        {
          QPainter painter(&shapes);
          list.Play(painter);
        }
        EXPECT_TRUE(shapes.drawn.isNull() || QRectF(0, 0, kPageWidthBounds, kPageHeightBounds)
                                                 .adjusted(-kShapeReachBounds, -kShapeReachBounds,
                                                           kShapeReachBounds, kShapeReachBounds)
                                                 .contains(shapes.drawn))
            << shapes.drawn.width() << " x " << shapes.drawn.height();
        if (pass > 1) continue;
        if (ns > slowestNs) {
          slowestNs = ns;
          slowest = QString::fromStdString(where);
        }
        if (timed)
          std::cout << where << ": " << ns / 1000 << " us (processor "
                    << cpu * 1000000 / CLOCKS_PER_SEC << " us)" << std::endl;
      }
    }
  // The kinds made and drawn: the shapes, the pictures, the texts and the
  // tools with metafile faces among them.
  if (only.isEmpty()) {
    EXPECT_GT(drawn.size(), 60);
    for (QStringView kind : {kinds::Stamp, kinds::Still, kinds::TextBox})
      EXPECT_TRUE(drawn.contains(kind.toString())) << kind.toString().toStdString();
    EXPECT_TRUE(drawn.contains(QStringLiteral("時計")));
  }
  if (timed)
    std::cout << "slowest: " << slowest.toStdString() << ", " << slowestNs / 1000 << " us\n";
}

} // namespace
} // namespace lumora::test
