// EMF pictures drawn through their SVG form: the header frame mapped onto the
// target rectangle (stretched, mirrored, clipped, recorded), the file bytes
// kept exactly, and unsound record chains refused without harm.
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "support/EmfWriter.h"
#include "support/GraphicStreams.h"

namespace lumora {
namespace {

// 40 x 20: the left half red, the right half blue, a yellow bar along the
// top (rows 0..5).
QByteArray TwoColourEmf() {
  return EmfWriter(40, 20)
      .FillRect(QRect(0, 0, 20, 20), clRed)
      .FillRect(QRect(20, 0, 20, 20), clBlue)
      .FillRect(QRect(0, 0, 40, 6), clYellow)
      .Bytes();
}

using Pixels = std::vector<std::pair<QPoint, TColor>>;

void ExpectPixels(const TBitmap &bmp, const Pixels &pixels) {
  for (const auto &[at, color] : pixels)
    EXPECT_EQ(bmp.Pixel(at.x(), at.y()), color) << "at " << at.x() << ", " << at.y();
}

TEST(MetafileEmfTest, FrameFillsTheRectangleStretchedAndMirrored) {
  const QByteArray emf = TwoColourEmf();
  ASSERT_FALSE(emf.isEmpty());
  struct Case {
    const char *name;
    std::function<void(TCanvas &, TMetafile &)> draw;
    Pixels pixels;
  };
  const Case cases[] = {
      {"own size at (10, 10)",
       [](TCanvas &c, TMetafile &m) { c.Draw(10, 10, m); },
       {{{14, 25}, clRed},
        {{45, 25}, clBlue},
        {{30, 12}, clYellow},
        {{54, 25}, clWhite},
        {{14, 33}, clWhite},
        {{5, 5}, clWhite}}},
      {"stretched",
       [](TCanvas &c, TMetafile &m) { c.StretchDraw(Rect(0, 0, 80, 40), m); },
       {{{5, 30}, clRed},
        {{36, 30}, clRed},
        {{44, 30}, clBlue},
        {{76, 30}, clBlue},
        {{76, 8}, clYellow},
        {{76, 14}, clBlue},
        {{85, 30}, clWhite},
        {{5, 45}, clWhite}}},
      {"sized to twice its frame",
       [](TCanvas &c, TMetafile &m) {
         m.SetWidth(80);
         m.SetHeight(40);
         c.Draw(0, 0, m);
       },
       {{{36, 30}, clRed}, {{44, 30}, clBlue}, {{76, 8}, clYellow}, {{85, 30}, clWhite}}},
      {"mirrored rectangle",
       [](TCanvas &c, TMetafile &m) { c.StretchDraw(Rect(40, 0, 0, 20), m); },
       {{{5, 15}, clBlue}, {{35, 15}, clRed}, {{35, 2}, clYellow}, {{45, 15}, clWhite}}},
      {"flipped rectangle",
       [](TCanvas &c, TMetafile &m) { c.StretchDraw(Rect(0, 20, 40, 0), m); },
       {{{5, 2}, clRed}, {{35, 2}, clBlue}, {{5, 17}, clYellow}, {{5, 25}, clWhite}}},
      {"negative width drawn from x = Width",
       [](TCanvas &c, TMetafile &m) {
         m.SetWidth(-40);
         c.Draw(40, 0, m);
       },
       {{{5, 15}, clBlue}, {{35, 15}, clRed}, {{20, 2}, clYellow}, {{45, 15}, clWhite}}},
      {"negative size drawn from (Width, Height)",
       [](TCanvas &c, TMetafile &m) {
         m.SetWidth(-40);
         m.SetHeight(-20);
         c.Draw(40, 20, m);
       },
       {{{5, 2}, clBlue}, {{35, 2}, clRed}, {{5, 17}, clYellow}, {{45, 5}, clWhite}}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    TSafetyMetafile meta;
    test::LoadGraphic(meta, emf);
    EXPECT_EQ(meta.Width(), 40);
    EXPECT_EQ(meta.Height(), 20);
    TBitmap bmp(90, 50);
    k.draw(bmp.Canvas(), meta);
    ExpectPixels(bmp, k.pixels);
  }
}

TEST(MetafileRecordingTest, SizeSetAfterRecordingStretchesAndANegativeOneMirrors) {
  // Recorded: the left half red, the right half blue, 10 x 10.
  TMetafile meta;
  {
    TMetafileCanvas rec(meta);
    rec.Brush().SetColor(clRed);
    rec.FillRect(Rect(0, 0, 5, 10));
    rec.Brush().SetColor(clBlue);
    rec.FillRect(Rect(5, 0, 10, 10));
  }
  ASSERT_EQ(meta.Width(), 10);

  meta.SetWidth(-10);
  TBitmap mirrored(30, 10);
  mirrored.Canvas().Draw(10, 0, meta);
  ExpectPixels(mirrored, {{{1, 5}, clBlue}, {{8, 5}, clRed}, {{12, 5}, clWhite}});

  meta.SetWidth(20);
  TBitmap stretched(30, 10);
  stretched.Canvas().Draw(0, 0, meta);
  ExpectPixels(stretched,
               {{{8, 5}, clRed}, {{12, 5}, clBlue}, {{19, 5}, clBlue}, {{21, 5}, clWhite}});
}

// A recording let go for its rendered image (as a maker's is) still draws
// where the image cannot serve: the image, mapped, unless the caller asks to
// be told (PlayExact), and then nothing is drawn.
TEST(MetafileRecordingTest, ALetGoRecordingDrawsItsImageOrTellsTheCaller) {
  // Red 5..10 and blue 10..15 across, 2..8 down: clear of the target's
  // edges, so that the image of a 30 x 10 target holds all of it.
  TMetafile meta;
  meta.SetDropsListOnceRendered(true);
  {
    TMetafileCanvas rec(meta);
    rec.Brush().SetColor(clRed);
    rec.FillRect(Rect(5, 2, 10, 8));
    rec.Brush().SetColor(clBlue);
    rec.FillRect(Rect(10, 2, 15, 8));
  }
  TBitmap screen(30, 10);
  EXPECT_TRUE(meta.PlayExact(screen.Canvas(), TPoint{0, 0}));
  EXPECT_TRUE(meta.ListDropped());
  // The image serves whole-pixel offsets.
  TBitmap moved(30, 10);
  EXPECT_TRUE(meta.PlayExact(moved.Canvas(), TPoint{12, 0}));
  ExpectPixels(moved, {{{18, 5}, clRed}, {{24, 5}, clBlue}, {{8, 5}, clWhite}});

  // A stretched target: told, with nothing drawn; else given the image.
  TBitmap told(30, 10);
  told.Canvas().Painter().scale(2, 1);
  EXPECT_FALSE(meta.PlayExact(told.Canvas(), TPoint{0, 0}));
  ExpectPixels(told, {{{8, 5}, clWhite}, {{12, 5}, clWhite}, {{24, 5}, clWhite}});
  TBitmap given(30, 10);
  given.Canvas().Painter().scale(2, 1);
  meta.Play(given.Canvas(), TPoint{0, 0});
  ExpectPixels(given, {{{12, 5}, clRed}, {{24, 5}, clBlue}, {{8, 5}, clWhite}});

  // A new recording is kept until its image holds it.
  {
    TMetafileCanvas rec(meta);
    rec.Brush().SetColor(clBlue);
    rec.FillRect(Rect(5, 2, 15, 8));
  }
  EXPECT_FALSE(meta.ListDropped());
  TBitmap again(30, 10);
  EXPECT_TRUE(meta.PlayExact(again.Canvas(), TPoint{0, 0}));
  ExpectPixels(again, {{{7, 5}, clBlue}, {{12, 5}, clBlue}});
}

// A recording drawn first onto a canvas that shows only a part of it and
// asks for drawings whole (a see-through object's capture) is rendered
// whole: the full drawing after it takes that image, and both set the
// pixels a replay sets.
TEST(MetafileRecordingTest, APartDrawnFirstIsRenderedWholeForTheNextDrawing) {
  const auto record = [](TMetafile &aMeta) {
    TMetafileCanvas rec(aMeta);
    rec.Brush().SetColor(clRed);
    rec.Ellipse(4, 3, 30, 17);
    rec.Pen().SetColor(clBlue);
    rec.MoveTo(2, 10);
    rec.LineTo(36, 10);
    rec.MoveTo(20, 1);
    rec.LineTo(33, 18);
  };
  TMetafile replayed;
  record(replayed);
  TBitmap expected(40, 20);
  replayed.Play(expected.Canvas(), TPoint{0, 0});

  TMetafile maker;
  maker.SetDropsListOnceRendered(true);
  record(maker);
  TBitmap part(12, 8);
  part.Canvas().SetRendersWhole(true);
  EXPECT_TRUE(maker.PlayExact(part.Canvas(), TPoint{-15, -6}));
  EXPECT_TRUE(maker.ListDropped());
  EXPECT_EQ(part.Image(), expected.Image().copy(15, 6, 12, 8));
  TBitmap whole(40, 20);
  EXPECT_TRUE(maker.PlayExact(whole.Canvas(), TPoint{0, 0}));
  EXPECT_EQ(whole.Image(), expected.Image());
}

// A picture taken whole draws as a recording of that one Draw would: in
// place, at its offset, stretched and mirrored by the size set, into other
// recordings, and alike in copies.
TEST(MetafileRecordingTest, ATakenPictureDrawsAsItsRecordingWould) {
  TBitmap picture(10, 10);
  picture.Canvas().Brush().SetColor(clRed);
  picture.Canvas().FillRect(Rect(0, 0, 5, 10));
  picture.Canvas().Brush().SetColor(clBlue);
  picture.Canvas().FillRect(Rect(5, 0, 10, 10));
  TMetafile taken;
  taken.TakeGraphic(picture, TPoint{4, 0});
  TMetafile recorded;
  {
    TMetafileCanvas rec(recorded);
    rec.Draw(4, 0, picture);
  }
  EXPECT_FALSE(taken.Empty());
  EXPECT_EQ(taken.Width(), recorded.Width());
  EXPECT_EQ(taken.Height(), recorded.Height());
  const TMetafile copy = taken;
  for (const int width : {14, 28, -14}) {
    SCOPED_TRACE(width);
    TBitmap a(40, 12), b(40, 12), c(40, 12);
    for (TMetafile *m : {&taken, &recorded})
      m->SetWidth(width);
    const int at = width < 0 ? 14 : 0;
    a.Canvas().Draw(at, 1, taken);
    b.Canvas().Draw(at, 1, recorded);
    TMetafile into;
    {
      TMetafileCanvas rec(into);
      rec.Draw(at, 1, taken);
    }
    c.Canvas().Draw(0, 0, into);
    EXPECT_EQ(a.Image(), b.Image());
    EXPECT_EQ(c.Image(), b.Image());
  }
  TBitmap d(20, 12);
  d.Canvas().Draw(0, 0, copy);
  ExpectPixels(d, {{{5, 5}, clRed}, {{10, 5}, clBlue}, {{2, 5}, clWhite}});
}

TEST(MetafileEmfTest, EdgesStayHardOverAKeyColour) {
  // A see-through picture drawn over the key colour must leave every pixel
  // either the key colour or its own: a blended edge would show as a fringe.
  TSafetyMetafile meta;
  test::LoadGraphic(meta, EmfWriter(30, 30).FillEllipse(QRect(0, 0, 30, 30), clGreen).Bytes());
  TBitmap bmp(100, 100);
  bmp.Canvas().Brush().SetColor(clFuchsia);
  bmp.Canvas().FillRect(Rect(0, 0, 100, 100));
  bmp.Canvas().StretchDraw(Rect(5, 5, 95, 95), meta);
  EXPECT_EQ(bmp.Pixel(50, 50), clGreen);
  EXPECT_EQ(bmp.Pixel(8, 8), clFuchsia);
  int mixed = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if (bmp.Pixel(x, y) != clGreen && bmp.Pixel(x, y) != clFuchsia) ++mixed;
  EXPECT_EQ(mixed, 0);
}

TEST(MetafileEmfTest, DrawsThroughTheClipAndIntoARecording) {
  TSafetyMetafile emf;
  test::LoadGraphic(emf, TwoColourEmf());

  TBitmap clipped(90, 50);
  clipped.Canvas().SetClipRect(Rect(0, 0, 30, 50));
  clipped.Canvas().StretchDraw(Rect(0, 0, 80, 40), emf);
  ExpectPixels(clipped, {{{20, 30}, clRed}, {{35, 30}, clWhite}, {{60, 30}, clWhite}});

  // Recorded mirrored, then replayed through a clip of the destination.
  TMetafile recording;
  {
    TMetafileCanvas rec(recording);
    rec.StretchDraw(Rect(80, 0, 0, 40), emf);
  }
  TBitmap replayed(90, 50);
  replayed.Canvas().SetClipRect(Rect(0, 20, 90, 50));
  recording.Play(replayed.Canvas(), Point(0, 0));
  ExpectPixels(replayed, {{{20, 30}, clBlue},
                          {{60, 30}, clRed},
                          {{60, 5}, clWhite}, // the yellow bar lies outside the clip
                          {{85, 30}, clWhite}});
}

TEST(MetafileEmfTest, TextDrawsAndLeavesTheProgramFontsWorking) {
  // Text stored as glyph indices makes the converter look the face up
  // through fontconfig, which the program's own text (here the Japanese
  // faces, also drawn for the metafile's first text) uses as well; each
  // round converts anew.
  const QByteArray emf = EmfWriter(120, 60)
                             .Text(QPoint(5, 5), QStringLiteral("漢A"), clBlack)
                             .GlyphIndices(QPoint(5, 30), {36, 37, 38}, clBlack)
                             .Bytes();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    TSafetyMetafile meta;
    test::LoadGraphic(meta, emf);
    TBitmap bmp(120, 60);
    bmp.Canvas().TextOut(60, 5, QStringLiteral("漢A"));
    bmp.Canvas().Draw(0, 0, meta);
    const auto inkIn = [&](const QRect &area) {
      int ink = 0;
      for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
          ink += bmp.Pixel(x, y) == clBlack;
      return ink;
    };
    EXPECT_GT(inkIn(QRect(0, 0, 55, 28)), 10);
    EXPECT_GT(inkIn(QRect(0, 30, 55, 30)), 10);
    EXPECT_GT(inkIn(QRect(60, 0, 60, 28)), 10);
  }
}

TEST(MetafileEmfTest, FileBytesSurviveLoadingDrawingCopyingAndSaving) {
  const QByteArray emf = TwoColourEmf();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString fileName = dir.filePath(QStringLiteral("two.emf"));
  ASSERT_TRUE(WriteFileBytes(fileName, emf));

  TSafetyMetafile meta;
  meta.LoadFromFile(fileName);
  TBitmap bmp(40, 20);
  bmp.Canvas().Draw(0, 0, meta);
  EXPECT_EQ(bmp.Pixel(10, 15), clRed);
  EXPECT_EQ(test::GraphicBytes(meta), emf);

  const auto clone = meta.Clone();
  TBitmap fromClone(40, 20);
  fromClone.Canvas().Draw(0, 0, *clone);
  EXPECT_EQ(fromClone.Pixel(30, 15), clBlue);
  EXPECT_EQ(test::GraphicBytes(*clone), emf);

  // A recording replaces the EMF content; the copy keeps it.
  {
    TMetafileCanvas rec(meta);
    rec.Rectangle(0, 0, 5, 5);
  }
  EXPECT_TRUE(test::GraphicBytes(meta).isEmpty());
  TBitmap afterwards(40, 20);
  afterwards.Canvas().Draw(0, 0, *clone);
  EXPECT_EQ(afterwards.Pixel(30, 15), clBlue);
}

TEST(MetafileEmfTest, UnsoundRecordsDrawNothing) {
  // The left half a filled rectangle, the right half a bitmap.
  QImage blue(4, 4, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  const QByteArray emf = EmfWriter(40, 20)
                             .FillRect(QRect(0, 0, 20, 20), clRed)
                             .Image(QRect(20, 0, 20, 20), blue)
                             .Bytes();
  const qsizetype headerSize = qFromLittleEndian<uint32_t>(emf.constData() + 4);
  const qsizetype bitmap = emf.size() - 20 - (80 + 40 + 4 * 12); // the bitmap record
  ASSERT_EQ(qFromLittleEndian<uint32_t>(emf.constData() + bitmap), 81u);
  const auto changed = [&](qsizetype at, uint32_t value) {
    QByteArray bytes = emf;
    qToLittleEndian(value, bytes.data() + at);
    return bytes;
  };
  QByteArray shortEnd = emf.left(emf.size() - 20); // an end record of 12 bytes
  for (uint32_t v : {14u, 12u, 0u})
    shortEnd.append(reinterpret_cast<const char *>(&v), 4);

  const auto draw = [](const QByteArray &bytes) {
    TSafetyMetafile meta;
    test::LoadGraphic(meta, bytes); // the header is sound, so the bytes load
    EXPECT_EQ(test::GraphicBytes(meta), bytes);
    auto bmp = std::make_unique<TBitmap>(40, 20);
    bmp->Canvas().Draw(0, 0, meta);
    return bmp;
  };
  const auto sound = draw(emf);
  EXPECT_EQ(sound->Pixel(10, 15), clRed);
  EXPECT_EQ(sound->Pixel(30, 15), clBlue);

  const std::pair<const char *, QByteArray> cases[] = {
      {"no end record", emf.left(emf.size() - 20)},
      {"cut inside a record", emf.left(emf.size() - 28)},
      {"size not a multiple of 4", changed(headerSize + 4, 18)},
      {"size below 8", changed(headerSize + 4, 4)},
      {"size past the end", changed(headerSize + 4, 0x7FFFFFF0)},
      {"a second header", changed(headerSize, 1)},
      {"end record too short", shortEnd},
      {"run-length bitmap", changed(bitmap + 80 + 16, 1)},
      {"bitmap taller than its bits", changed(bitmap + 80 + 8, 5)},
      {"bitmap header outside the record", changed(bitmap + 48, 0x1000)},
      {"description past the header", changed(64, uint32_t(headerSize) + 20)},
      {"description longer than the header", changed(60, 0x10000)},
      {"description inside the fixed fields", changed(64, 8)},
  };
  for (const auto &[name, bytes] : cases) {
    SCOPED_TRACE(name);
    const auto bmp = draw(bytes);
    EXPECT_EQ(bmp->Pixel(10, 15), clWhite);
    EXPECT_EQ(bmp->Pixel(30, 15), clWhite);
  }
}

} // namespace
} // namespace lumora
