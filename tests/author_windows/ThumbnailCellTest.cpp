// Thumbnail cells painted on pixels, the entry command, pictures fitted
// into the picture area, and the thumbnail lists as page objects.
#include <QStringList>

#include "core/stream/MetaStream.h"
#include "platform/graphics/Metafile.h"
#include "tests/author_windows/ThumbFixture.h"
#include "tests/support/EmfWriter.h"

namespace lumora::test {
namespace {

class ThumbnailCellTest : public ThumbFixture {};

const TBitmap &Picture(const TThumbnail &aThumb) {
  return *static_cast<const TBitmap *>(aThumb.Maker()->Graphic());
}

TEST_F(ThumbnailCellTest, CellsAreDrawnWithFramePictureAndEmptyCellNeverHits) {
  struct Case {
    const char *what;
    std::unique_ptr<TThumbnail> thumb;
    int w, h;   // the cell
    TRect area; // the picture area
  };
  Case cases[] = {{"small", NewObject<TSmallThumb>(), 59, 69, {9, 7, 50, 48}},
                  {"big", NewObject<TBigThumb>(), 178, 148, {9, 7, 169, 127}},
                  {"empty", NewObject<TEmptyThumb>(), 59, 69, {9, 7, 50, 48}}};
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TPicture> red = Solid(c.area.Width(), c.area.Height(), 0x0000FF);
    c.thumb->Data(QStringLiteral("登録"), Entry(red.get(), -1, {"f.bmp", "cap", "hint", "kind"}));
    c.thumb->Data(QStringLiteral("枠色"), {qlonglong(0x00FF00)});
    TBitmap canvas(c.w + 10, c.h + 10);
    canvas.Canvas().Brush().SetColor(0xFFFFFF);
    canvas.Canvas().FillRect({0, 0, c.w + 10, c.h + 10});
    c.thumb->Paint(canvas.Canvas());
    EXPECT_EQ(canvas.Pixel(0, 0), TColor(0xE0E0E0)) << "raised bevel, light side";
    EXPECT_EQ(canvas.Pixel(c.w - 1, c.h - 1), TColor(0x707070)) << "raised bevel, dark side";
    EXPECT_EQ(canvas.Pixel(c.w, c.h), TColor(0xFFFFFF)) << "outside the cell";
    EXPECT_EQ(canvas.Pixel(4, 3), TColor(0x00FF00)) << "frame colour";
    EXPECT_EQ(canvas.Pixel(c.area.Left - 1, c.area.Top - 1), TColor(0x5A5A5A)) << "lowered bevel";
    const TColor inside = canvas.Pixel(c.area.Left + 5, c.area.Top + 5);
    const bool empty = std::string(c.what) == "empty";
    EXPECT_EQ(inside, empty ? TColor(0x808080) : TColor(0x0000FF));
    EXPECT_EQ(canvas.Pixel(c.area.Right - 1, c.area.Bottom - 1), empty ? 0x808080 : 0x0000FF);
    // The caption area below the picture holds text only when there is one.
    const TRect caption{2, c.area.Bottom + 2, c.w - 2, c.h - 2};
    EXPECT_EQ(HasColor(canvas, caption, clBlack) || HasColor(canvas, caption, 0x101010), !empty);
    EXPECT_EQ(c.thumb->Search({20, 20}, k_allObj), empty ? nullptr : c.thumb.get());
    EXPECT_EQ(c.thumb->Search({4, 3}, k_allObj), nullptr) << "the frame is not the picture";
  }
}

// The caption of a small cell shows whole between the picture's frame and
// the cell's bevel: in one line at the usual size, smaller when it is too
// wide, else in two lines; a caption too long even for two lines is cut
// short with an ellipsis, never by the cell.
TEST_F(ThumbnailCellTest, CaptionsShowWholeInOneLineOrInTwo) {
  struct Case {
    const char *caption;
    bool twoLines;
  } const cases[] = {
      {"定規", false},          {"三角定規", false},     {"比例数直線", false},
      {"ジオボード", false},    {"はかり10Kg", false},   {"リットル升", false},
      {"アクション実行", true}, {"ACTカード処理", true}, {"とても長い名前の教具の見出しです", true},
  };
  // Rows 49 .. 67 and columns 2 .. 56 lie between the picture's frame and
  // the cell's bevel; a caption cut there would ink their edges.
  const TRect room{2, 49, 57, 68};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.caption);
    auto thumb = NewObject<TSmallThumb>();
    std::unique_ptr<TPicture> red = Solid(41, 41, 0x0000FF);
    thumb->Data(QStringLiteral("登録"),
                Entry(red.get(), -1, {"f.bmp", QString::fromUtf8(c.caption), "hint", "kind"}));
    thumb->Data(QStringLiteral("枠色"), {qlonglong(0xFFFFFF)});
    TBitmap canvas(59, 69);
    thumb->Paint(canvas.Canvas());
    int top = room.Bottom, bottom = -1, left = room.Right, right = -1;
    for (int y = room.Top; y < room.Bottom; ++y)
      for (int x = room.Left; x < room.Right; ++x)
        if (qGray(QRgb(canvas.Pixel(x, y))) < 160) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
          left = std::min(left, x);
          right = std::max(right, x);
        }
    ASSERT_GE(bottom, 0) << "no caption";
    EXPECT_GT(top, room.Top);
    EXPECT_LT(bottom, room.Bottom - 1);
    EXPECT_GT(left, room.Left);
    EXPECT_LT(right, room.Right - 1);
    // Two lines fill the room's height; one keeps to the upper part, as a
    // caption always stood.
    EXPECT_EQ(bottom - top > 12, c.twoLines) << top << " .. " << bottom;
  }
}

TEST_F(ThumbnailCellTest, EntryCommandSetsPictureAndStringsOnlyWithFiveValues) {
  std::unique_ptr<TPicture> blue = Solid(41, 41, 0xFF0000);
  std::unique_ptr<TSmallThumb> small = NewObject<TSmallThumb>();
  EXPECT_TRUE(small->Data(QStringLiteral("登録"), Entry(blue.get(), 30, {"a.bmp", "cap"})));
  EXPECT_TRUE(small->FilePath.isEmpty());
  EXPECT_TRUE(small->GetGraphic()->Empty());
  TPicture none;
  EXPECT_TRUE(small->Data(QStringLiteral("登録"), Entry(&none, 30, {"a.bmp", "cap", "hint", "k"})));
  EXPECT_TRUE(small->FilePath.isEmpty()) << "a picture without a graphic changes nothing";

  EXPECT_TRUE(
      small->Data(QStringLiteral("登録"), Entry(blue.get(), 30, {"a.bmp", "cap", "hint", "k"})));
  EXPECT_EQ(QStringList({small->FilePath, small->Caption, small->Hint, small->ObjName}),
            QStringList({"a.bmp", "cap", "hint", "k"}));
  EXPECT_EQ(small->OrgRect.Right, 30);
  EXPECT_EQ(Picture(*small).Pixel(20, 20), TColor(0xFF0000));
  EXPECT_FALSE(small->Data(QStringLiteral("other"), {}));

  std::unique_ptr<TBigThumb> big = NewObject<TBigThumb>();
  big->Data(QStringLiteral("登録"), Entry(blue.get(), -1, {"C:/books/b.lmm2", "b", "", ""}));
  EXPECT_EQ(big->Param.Text, QStringLiteral("C:/books/b.lmm2"));
  EXPECT_EQ(big->OrgRect.Right, 41) << "no default width: the picture's own";
}

TEST_F(ThumbnailCellTest, DefaultWidthFollowsThePictureKind) {
  std::unique_ptr<TSmallThumb> thumb = NewObject<TSmallThumb>();
  thumb->UpdateImage(0, nullptr);
  EXPECT_EQ(thumb->OrgRect.Right, 32);
  TSafetyMetafile metafile;
  thumb->UpdateImage(-1, &metafile);
  EXPECT_EQ(thumb->OrgRect.Right, 32);
  std::unique_ptr<TPicture> wide = Solid(77, 20, 0);
  thumb->UpdateImage(-1, wide->Graphic());
  EXPECT_EQ(thumb->OrgRect.Right, 77);
}

TEST_F(ThumbnailCellTest, WideBitmapIsAveragedDownAndCentredOnTheFaceColour) {
  // 200 x 50 of one-pixel black and white columns: averaging gives grey,
  // where picking pixels would give black or white.
  auto stripes = std::make_unique<TPicture>();
  TBitmap &bitmap = stripes->Bitmap();
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(200, 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 200; ++x)
      bitmap.SetPixel(x, y, x % 2 ? 0xFFFFFF : 0);
  std::unique_ptr<TSmallThumb> thumb = NewObject<TSmallThumb>();
  thumb->UpdateImage(-1, stripes->Graphic());
  const TBitmap &picture = Picture(*thumb);
  ASSERT_EQ(picture.Width(), 41);
  ASSERT_EQ(picture.Height(), 41);
  // 41 x 10 at y = 15.
  EXPECT_EQ(picture.Pixel(20, 14), TColor(0xC0C0C0));
  EXPECT_EQ(picture.Pixel(20, 25), TColor(0xC0C0C0));
  for (int y : {15, 20, 24}) {
    const int grey = GetRValue(picture.Pixel(20, y));
    EXPECT_NEAR(grey, 128, 12) << "row " << y;
  }
  EXPECT_EQ(thumb->OrgRect.Right, 200);
}

TEST_F(ThumbnailCellTest, SquareBitmapLargerThanTheAreaIsReducedNotCopied) {
  std::unique_ptr<TPicture> square = Solid(100, 100, 0x00FF00);
  std::unique_ptr<TSmallThumb> thumb = NewObject<TSmallThumb>();
  thumb->UpdateImage(-1, square->Graphic());
  EXPECT_EQ(Picture(*thumb).Width(), 41);
  EXPECT_EQ(Picture(*thumb).Height(), 41);
  EXPECT_EQ(Picture(*thumb).Pixel(40, 40), TColor(0x00FF00));
}

TEST_F(ThumbnailCellTest, MetafileIsDrawnThroughTheMetafilePath) {
  // 80 x 40: left half red, right half blue; fitted 41 x 21 at y = 10.
  const QByteArray emf = EmfWriter(80, 40)
                             .FillRect({0, 0, 40, 40}, 0x0000FF)
                             .FillRect({40, 0, 40, 40}, 0xFF0000)
                             .Bytes();
  ASSERT_FALSE(emf.isEmpty());
  TMemoryStream stream;
  stream.SetBytes(emf);
  TSafetyMetafile metafile;
  metafile.LoadFromStream(stream);
  std::unique_ptr<TSmallThumb> thumb = NewObject<TSmallThumb>();
  thumb->UpdateImage(-1, &metafile);
  const TBitmap &picture = Picture(*thumb);
  EXPECT_EQ(picture.Pixel(10, 20), TColor(0x0000FF));
  EXPECT_EQ(picture.Pixel(30, 20), TColor(0xFF0000));
  EXPECT_EQ(picture.Pixel(20, 3), TColor(0xC0C0C0));
  EXPECT_EQ(thumb->OrgRect.Right, 32);
}

TEST_F(ThumbnailCellTest, PageWithoutFaceColourRendersOnTheKeyColourOversampled) {
  TMetaPage *page = book_->Pages(1);
  page->SetBoundsRect({0, 0, 800, 600});
  // A hairline across the page: at 0.05 of its size it survives only
  // because the page is drawn larger and averaged down.
  TTestRect *line = PlaceFigure(page, 0, 300);
  line->Place({{0, 300}, {800, 300}, {800, 301}, {0, 301}});
  line->Param.FaceColor = 0;
  std::unique_ptr<TSmallThumb> thumb = NewObject<TSmallThumb>();
  thumb->Param.FaceColor = clNone;
  page->Param.FaceColor = clNone;
  book_->Pages(0)->Param.FaceColor = clNone; // the common page shows behind it
  thumb->SetLinkedObj(page);
  thumb->ReMake();
  const TBitmap &picture = Picture(*thumb);
  EXPECT_EQ(picture.Pixel(20, 2), TColor(0xFF00FF)) << "above the page";
  EXPECT_EQ(picture.Pixel(20, 10), TColor(0xFF00FF)) << "the page has no colour";
  bool lineSeen = false;
  for (int y = 18; y <= 24; ++y)
    lineSeen |= picture.Pixel(20, y) != TColor(0xFF00FF);
  EXPECT_TRUE(lineSeen);
}

// The size of the picture a rendering makes, and the bytes it is stored
// in, are known before it is drawn: wide, tall, of the shape of either
// cell's picture area (the drawing then taken as it is, a pixel larger
// each way) and smaller than the area, in both cells.
TEST_F(ThumbnailCellTest, TheRenderedPicturesSizeIsKnownBeforeItIsDrawn) {
  const TGrabRect cells[] = {{{0, 0}, {178, 148}, {9, 7}, {169, 127}},
                             {{0, 0}, {59, 69}, {9, 7}, {50, 48}}};
  const QSize bounds[] = {{800, 200}, {200, 800}, {640, 480}, {300, 300}, {3, 2}};
  TMetaPage *page = book_->Pages(1);
  for (const TGrabRect &cell : cells) {
    for (const QSize size : bounds) {
      page->SetBoundsRect({0, 0, size.width(), size.height()});
      std::unique_ptr<TBigThumb> thumb = NewObject<TBigThumb>();
      thumb->SetLinkedObj(page);
      auto *maker = dynamic_cast<TMakeThumbnail *>(thumb->Maker());
      ASSERT_TRUE(maker);
      const QSize known = maker->RenderedSize(cell);
      maker->ReMake(cell);
      const TBitmap &picture = Picture(*thumb);
      EXPECT_EQ(known, QSize(picture.Width(), picture.Height()))
          << size.width() << "x" << size.height();
      TMetaStream stored;
      stored.SaveGraphic(&picture);
      EXPECT_EQ(TMetaStream::SavedBitmapSize(known), stored.Size());
    }
  }
  std::unique_ptr<TBigThumb> unlinked = NewObject<TBigThumb>();
  EXPECT_TRUE(static_cast<TMakeThumbnail *>(unlinked->Maker())->RenderedSize(cells[0]).isEmpty());
}

TEST_F(ThumbnailCellTest, ListRefusesRemovalAndAnswersOnlyShow) {
  TSmallThumbs *list = NewList<TSmallThumbs>();
  std::unique_ptr<TPicture> pic = Solid(41, 41, 0);
  TCommonObj *entry = list->AddThumb(pic.get(), {"a", "b", "c", "d"}, 5);
  try {
    list->RemoveObj(entry);
    ADD_FAILURE() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("サムネール 不正削除"));
  }
  EXPECT_EQ(list->Count(), 1);
  EXPECT_TRUE(list->ICan(atShow));
  EXPECT_FALSE(list->ICan(atSize));
  EXPECT_EQ(TThumbnails::GetObjInfo().Name, QStringLiteral("サムネールリスト"));
  EXPECT_TRUE(list->FileName().isEmpty());
  EXPECT_TRUE(list->Hint().isEmpty());
  ASSERT_TRUE(list->ChangeActive(1, 8, 0));
  EXPECT_EQ(list->Size(), 5);
  EXPECT_EQ(list->ObjName(), QStringLiteral("d"));
}

} // namespace
} // namespace lumora::test
