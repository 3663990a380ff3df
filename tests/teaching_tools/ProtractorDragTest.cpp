// A grip drag of the see-through protractor through the presentation sprite
// layer: it keeps its blend over the drag and does not blend again under
// its own opaque picture, yet every frame on the screen is the one it was
// when the protractor blended at every re-make.
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <vector>

#include "core/book/MetaBook.h"
#include "core/model/ClearDraw.h"
#include "core/model/CustomMaker.h"
#include "presentation/SpriteList.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "teaching_tools/Protractor.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/ToolFixture.h"

namespace lumora::test {
namespace {

class ProtractorDragTest : public ToolFixture {
protected:
  // The screen after each step of a drag of the protractor's grips, over
  // an opaque protractor lying partly under it; with aKeep false the
  // dragged one blends at every re-make, as it did before it kept blends.
  static std::vector<QImage> DragFrames(bool aKeep) {
    constexpr int kWidth = 640, kHeight = 480;
    std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
    NewEmptyBook(*book);
    book->WinWidth = kWidth;
    book->WinHeight = kHeight;
    TCustomCompo *page = book->WorkPage;
    TMakeInfo2::Get().RootObj = [page] { return page; };
    auto *under = static_cast<TProtractor *>(page->AddObj(NewObject<TProtractor>()));
    under->Param.Transparency = 0;
    under->PlaceAt({260, 300});
    auto *dragged = static_cast<TProtractor *>(page->AddObj(NewObject<TProtractor>()));
    dragged->PlaceAt({330, 260});

    QWidget base;
    base.resize(kWidth, kHeight);
    QImage screen(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::black);
    TSpriteList layer(TCoreContext::Get(), &base);
    layer.OnPaint = [&screen](TCanvas &aCanvas, const TRect &aRect) {
      const auto *image = dynamic_cast<QImage *>(aCanvas.Device());
      if (!image) return;
      aCanvas.End();
      QPainter p(&screen);
      p.drawImage(QPoint(aRect.Left, aRect.Top), *image, ToQRect(aRect));
    };
    layer.StartDrag(dragged);
    if (!aKeep) dragged->Maker()->SetKeepsBlend(false);
    layer.Tick();

    std::vector<QImage> frames{screen};
    struct Step {
      int grab;
      TPoint by;
    };
    // Out, back, the same step again (nothing new to blend), the apex.
    const Step steps[] = {{1, {40, 0}}, {1, {-1, 0}}, {1, {0, 0}}, {0, {0, -25}}, {2, {-7, 3}}};
    for (const Step &s : steps) {
      TGrabRect grabs(4);
      dragged->PolygonToGrab(grabs);
      TPoint by = s.by;
      if (dragged->CheckForm(s.grab, grabs, by))
        dragged->Maker()->ReMake(dragged->FormatGrab(s.grab, by, grabs, 0));
      layer.MoveSprite(dragged);
      layer.Tick();
      frames.push_back(screen);
      EXPECT_EQ(dragged->Maker()->LastBlend() != nullptr, aKeep);
    }
    layer.EndDrag(dragged);
    EXPECT_EQ(dragged->Maker()->LastBlend(), nullptr) << "the drag's blend is let go";
    layer.Tick();
    frames.push_back(screen);
    layer.Stop();
    TMakeInfo2::Get().RootObj = nullptr;
    book->CloseBook();
    SetCurrentBook(nullptr);
    return frames;
  }
};

TEST_F(ProtractorDragTest, FramesOfAGripDragAreThoseOfABlendAtEveryReMake) {
  const std::vector<QImage> kept = DragFrames(true);
  const std::vector<QImage> blended = DragFrames(false);
  ASSERT_EQ(kept.size(), blended.size());
  for (size_t i = 0; i < kept.size(); ++i)
    EXPECT_TRUE(kept[i] == blended[i]) << "frame " << i;
  // The frames show the drag: the protractor grew at the first step.
  EXPECT_FALSE(kept[0] == kept[1]);
}

} // namespace
} // namespace lumora::test
