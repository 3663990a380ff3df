// The stamp object base: its layout from the picture, the frame and angle
// it renders with, its record options, the picture-name command, drawing
// (turned, mirrored, zoomed, see-through) and the reuse of the recorded
// picture when it only moved.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "core/drawable/MakeObj.h"
#include "core/geometry/Geometry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/DrawingsPutOff.h"
#include "core/stream/MetaStream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/PngImage.h"
#include "platform/system/Exception.h"
#include "tests/core/pictures/StampTestClasses.h"
#include "tests/core/stream/StreamFixture.h"
#include "tests/support/BusyPool.h"

namespace lumora::test {
namespace {

// Turns the stamp about its centre and re-makes it.
void Turn(TCustomStamp &aStamp, double aAngle) {
  aStamp.Rotate(aAngle, {});
  aStamp.Maker()->SetCenter();
  aStamp.ReMake();
}

void Mirror(TCustomStamp &aStamp) {
  aStamp.ReverseObj();
  aStamp.Maker()->SetCenter();
  aStamp.ReMake();
}

class StampObjectTest : public StampTest {
protected:
  void SetUp() override {
    StampTest::SetUp();
    WriteProgramFile(QStringLiteral("quad.bmp"), QuadrantBmp(120, 60));
    WriteProgramFile(QStringLiteral("quad.png"), QuadrantPng(120, 60));
    WriteProgramFile(QStringLiteral("quad.emf"), QuadrantEmf(120, 60));
  }
};

TEST_F(StampObjectTest, CreateImageLaysTheStampOutInTheFittedFrame) {
  TTestPictureStamp *big = AddStamp(QStringLiteral("quad.bmp"), 1000, 0, 0);
  EXPECT_EQ(big->OrgRect, (TRect{0, 0, 800, 400}));
  EXPECT_EQ(
      big->Polygon(),
      (std::vector<TRealPoint>{
          {0, 0}, {800, 0}, {800, 400}, {0, 400}, {0, 200}, {800, 200}, {400, 0}, {400, 400}}));
  EXPECT_EQ(big->ImageInfo.Width, 800);
  EXPECT_EQ(big->ImageInfo.Height, 400);
  EXPECT_EQ(big->ImageInfo.Angle, 0);

  // The middles are integer halves.
  TTestPictureStamp *odd = AddStamp(QStringLiteral("quad.bmp"), 101, 0, 0);
  EXPECT_EQ(odd->OrgRect, (TRect{0, 0, 101, 50}));
  EXPECT_EQ(odd->Polygon()[5], (TRealPoint{101, 25}));
  EXPECT_EQ(odd->Polygon()[7], (TRealPoint{50, 50}));

  for (const QString &name : {QString(), QStringLiteral("none.bmp")}) {
    std::unique_ptr<TTestPictureStamp> none = NewObject<TTestPictureStamp>();
    none->Param.Text = name;
    try {
      none->CreateImage();
      ADD_FAILURE() << "no picture, no stamp";
    } catch (const Exception &e) {
      EXPECT_EQ(e.Message(), name.isEmpty() ? QStringLiteral("Can't Create Image")
                                            : QStringLiteral("Can't Open File(none.bmp)"));
    }
  }
}

TEST_F(StampObjectTest, AngleFollowsTheFrameAndSmallTurnsCountAsUpright) {
  struct Case {
    const char *what;
    double turn;
    bool upside;
    double angle;
  } const cases[] = {
      {"a turn of 0.005 is upright", 0.005, false, 0},
      {"a turn of -0.005 is upright", -0.005, false, 0},
      {"a turn of 0.5", 0.5, false, 0.5},
      {"upside down, upright", 0, true, 0},
      {"upside down, turned", 0.5, true, -0.5},
  };
  for (const Case &c : cases) {
    TTestPictureStamp *stamp = AddStamp(QStringLiteral("quad.bmp"));
    stamp->Rotate(c.turn, {});
    if (c.upside) stamp->TurnUpside();
    stamp->Maker()->SetCenter();
    EXPECT_NEAR(stamp->ImageInfo.Angle, c.angle, 1e-9) << c.what;
    EXPECT_EQ(stamp->ImageInfo.Width, 120) << c.what;
    EXPECT_EQ(stamp->ImageInfo.Height, 60) << c.what;
    EXPECT_EQ(stamp->ImageInfo.TurnUpside, c.upside) << c.what;
  }
}

// ---- Record options ----

TEST_F(StampObjectTest, RecordKeepsMirrorAndUpsideDownAndTheBareName) {
  TTestPictureStamp *stamp = AddStamp(QStringLiteral("quad.bmp"));
  stamp->ReverseObj();
  stamp->TurnUpside();
  stamp->Param.Text = QStringLiteral("Stamp\\quad.bmp");
  TMetaStream stream;
  stamp->SaveToStream(stream);
  // The drawable options end in Value4; the Reverse and TurnUpside bytes.
  EXPECT_EQ(Bytes(stream).right(6).toHex(' '), QByteArray("00 00 00 00 01 01"));

  stream.SetPosition(0);
  std::unique_ptr<TTestPictureStamp> read = NewObject<TTestPictureStamp>();
  read->LoadFromStream(stream);
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_TRUE(read->ImageInfo.Reverse);
  EXPECT_TRUE(read->ImageInfo.TurnUpside);
  EXPECT_EQ(read->Param.Text, QStringLiteral("quad.bmp"));
  EXPECT_EQ(read->Polygon(), stamp->Polygon());
}

TEST_F(StampObjectTest, RecordBelowVersion2ReadsOnlyTheMirrorByte) {
  TTestPictureStamp *stamp = AddStamp(QStringLiteral("quad.bmp"));
  TMetaStream stream;
  stamp->SaveToStream(stream);
  // The same record as version 1.5: the old event form (four strings) and
  // one option byte.
  QByteArray record = Bytes(stream);
  record.chop(TObjOption::kBlockSize + 2);
  const float version = 1.5f;
  record.replace(4, 4, QByteArray(reinterpret_cast<const char *>(&version), 4));
  TMetaStream options;
  for (const char *s : {"", "", "", ""})
    options.WriteBuffer(QString::fromUtf8(s));
  options.WriteBuffer(true);
  record += Bytes(options);
  const int32_t size = int32_t(record.size() - 4);
  record.replace(0, 4, QByteArray(reinterpret_cast<const char *>(&size), 4));

  TMetaStream old;
  old.WriteBuffer(record.constData(), record.size());
  old.SetPosition(0);
  std::unique_ptr<TTestPictureStamp> read = NewObject<TTestPictureStamp>();
  read->LoadFromMStream(old);
  EXPECT_EQ(old.Position(), old.Size()); // nothing more was read
  EXPECT_FLOAT_EQ(read->Version(), 1.5f);
  EXPECT_TRUE(read->ImageInfo.Reverse);
  EXPECT_FALSE(read->ImageInfo.TurnUpside);
}

// ---- The picture name command ----

TEST_F(StampObjectTest, PictureNameCommandKeepsTheOldPictureWhenTheNewCannotBeHad) {
  WriteProgramFile(QStringLiteral("blue.png"), PlainPng(12, 6, kBlue));
  TTestPictureStamp *stamp = AddStamp(QStringLiteral("quad.bmp"));
  const QString command = QStringLiteral("固有値");
  const QVariant self = QVariant::fromValue<TCommonObj *>(stamp);
  const auto topLeftQuadrant = [&] {
    TBitmap page = PageBitmap();
    stamp->Paint(page.Canvas());
    return page.Pixel(130, 115);
  };
  ASSERT_EQ(topLeftQuadrant(), kRed);

  EXPECT_TRUE(stamp->Data(command, {self, QStringLiteral("blue.png")}));
  QVariantList value;
  EXPECT_TRUE(stamp->Value(command, value));
  EXPECT_EQ(value, QVariantList{QStringLiteral("blue.png")});
  EXPECT_TRUE(NearColor(topLeftQuadrant(), kBlue));

  EXPECT_FALSE(stamp->Data(command, {self, QStringLiteral("missing.png")}));
  EXPECT_EQ(stamp->Param.Text, QStringLiteral("blue.png"));
  EXPECT_TRUE(NearColor(topLeftQuadrant(), kBlue));

  EXPECT_TRUE(stamp->Data(command, {self, QStringLiteral("blue.png")})); // the same name
  // Only a stamp as the first argument, only this command.
  EXPECT_FALSE(stamp->Data(command, {QVariant(5), QStringLiteral("quad.bmp")}));
  EXPECT_FALSE(stamp->Data(QStringLiteral("ファイル名"), {self, QStringLiteral("quad.bmp")}));
  EXPECT_EQ(stamp->Param.Text, QStringLiteral("blue.png"));
}

// ---- Drawing ----

TEST_F(StampObjectTest, DrawingPutsThePictureTurnedAndMirroredWithTheKeyColourSeeThrough) {
  struct Transform {
    const char *what;
    double turn;
    bool mirror;
  } const transforms[] = {
      {"upright", 0, false},
      {"mirrored", 0, true},
      {"turned a quarter", kPi / 2, false},
      {"turned a quarter and mirrored", kPi / 2, true},
      {"turned 0.5", 0.5, false},
  };
  // What lies at a point of the picture (fractions of its frame).
  struct Probe {
    double fx, fy;
    TColor color;
  } const probes[] = {
      {0.25, 0.25, kRed},    {0.75, 0.25, kBlue},
      {0.25, 0.75, kYellow}, {0.75, 0.75, kPage}, // the see-through quadrant
      {0.5, 1.3, kPage},                          // outside the picture
      {-0.2, 0.5, kPage},
  };
  enum Path { kPaint, kZoom1, kZoom2 };
  for (const QString &file :
       {QStringLiteral("quad.bmp"), QStringLiteral("quad.png"), QStringLiteral("quad.emf")}) {
    for (const Transform &t : transforms) {
      TTestPictureStamp *stamp = AddStamp(file, 120, 100, 100);
      const TRealPoint centre{160, 130};
      if (t.turn != 0) Turn(*stamp, t.turn);
      if (t.mirror) Mirror(*stamp);
      for (Path path : {kPaint, kZoom1, kZoom2}) {
        const double zoom = path == kZoom2 ? 2 : 1;
        TBitmap page = PageBitmap();
        if (path == kPaint)
          stamp->Paint(page.Canvas());
        else
          stamp->ZoomDraw(page.Canvas(), zoom, 0, 0);
        for (const Probe &p : probes) {
          TRealPoint at{centre.rx + (p.fx - 0.5) * 120, centre.ry + (p.fy - 0.5) * 60};
          at = RotateRealPoint(at, centre, t.turn);
          if (t.mirror) at.rx = 2 * centre.rx - at.rx;
          const TPoint pixel = RealPointToPoint({at.rx * zoom, at.ry * zoom});
          const TColor got = page.Pixel(pixel.X, pixel.Y);
          EXPECT_TRUE(NearColor(got, p.color))
              << file.toStdString() << ", " << t.what << ", path " << path << ": at (" << p.fx
              << ", " << p.fy << ") got " << std::hex << got << " expected " << p.color;
        }
      }
    }
  }
}

TEST_F(StampObjectTest, SeeThroughStampIsBlendedOverWhatLiesUnderIt) {
  TTestPictureStamp *stamp = AddStamp(QStringLiteral("quad.bmp"));
  stamp->Param.Transparency = 50;
  stamp->Maker()->SetCenter();
  // Nothing lies under it on the page: the red quadrant is half white.
  TBitmap page = PageBitmap();
  stamp->ZoomDraw(page.Canvas(), 1, 0, 0);
  EXPECT_TRUE(NearColor(page.Pixel(130, 115), 0x8080FF, 12)) << std::hex << page.Pixel(130, 115);
  EXPECT_TRUE(NearColor(page.Pixel(190, 145), clWhite, 12)) << std::hex << page.Pixel(190, 145);
}

// ---- Reuse of the recorded picture ----

TEST_F(StampObjectTest, AStampThatOnlyMovedIsPaintedFromItsRecording) {
  struct Case {
    const char *what;
    std::function<void(TTestPictureStamp &)> change;
    bool reused;
  } const cases[] = {
      {"moved",
       [](TTestPictureStamp &s) {
         s.Move({30, 20});
       },
       true},
      {"turned by 0.005", [](TTestPictureStamp &s) { Turn(s, 0.005); }, true},
      {"turned by 0.5", [](TTestPictureStamp &s) { Turn(s, 0.5); }, false},
      {"scaled",
       [](TTestPictureStamp &s) {
         s.Scaling(1.5, {100, 100});
       },
       false},
      {"mirrored", [](TTestPictureStamp &s) { Mirror(s); }, false},
      {"made see-through",
       [](TTestPictureStamp &s) {
         s.Param.Transparency = 30;
         s.Maker()->SetCenter();
       },
       false},
      {"closed", [](TTestPictureStamp &s) { s.Maker()->Close(); }, false},
  };
  for (const Case &c : cases) {
    WriteProgramFile(QStringLiteral("once.bmp"), QuadrantBmp(120, 60));
    TTestPictureStamp *stamp = AddStamp(QStringLiteral("once.bmp"));
    // The picture can no longer be had: only the recording can show it.
    ResetStampMaker(TCoreContext::Get());
    ASSERT_TRUE(QFile::remove(ProgramPath(QStringLiteral("once.bmp"))));
    c.change(*stamp);
    stamp->ReMake();
    TBitmap page = PageBitmap();
    stamp->Paint(page.Canvas());
    // The middle of the top-left quadrant, wherever the stamp went.
    const std::vector<TRealPoint> &p = stamp->Polygon();
    const TRealPoint quarter = MidRealPoint(MidRealPoint(p[0], p[2]), p[0]);
    const TPoint at = RealPointToPoint(quarter);
    EXPECT_EQ(NearColor(page.Pixel(at.X, at.Y), kRed), c.reused)
        << c.what << ": " << std::hex << page.Pixel(at.X, at.Y);
  }
}

// A second stamp of a picture, made after a first one at another place,
// renders anew exactly when it would render other pixels: another picture,
// size, mirror, flip, turn or zoom, or other colour settings of the
// picture. Either way it paints what it paints with nothing kept.
TEST_F(StampObjectTest, KeptRenderingsServeOnlyStampsRenderedAlike) {
  WriteProgramFile(QStringLiteral("blue.png"), PlainPng(120, 60, kBlue));
  // The decoded picture's transparent colour set otherwise (the next case
  // starts with a fresh store, which decodes it again).
  const auto keyedThroughWhite = [] {
    const TGraphic *decoded =
        StampMaker(TCoreContext::Get())._Create(QStringLiteral("quad.bmp"))->Decoded();
    const_cast<TBitmap &>(dynamic_cast<const TBitmap &>(*decoded)).SetTransparentColor(clWhite);
  };
  struct Case {
    const char *what;
    QString file;
    std::function<void()> before; // done to the picture before the second stamp
    std::function<void(TCustomStamp &)> change;
    bool shares;
  } const cases[] = {
      {"placed elsewhere", QStringLiteral("quad.bmp"), {}, [](TCustomStamp &) {}, true},
      {"see-through (blended after rendering)",
       QStringLiteral("quad.bmp"),
       {},
       [](TCustomStamp &s) {
         s.Param.Transparency = 50;
         s.Maker()->SetCenter();
       },
       true},
      {"turned by 0.005 (upright)",
       QStringLiteral("quad.bmp"),
       {},
       [](TCustomStamp &s) { Turn(s, 0.005); },
       true},
      {"another picture", QStringLiteral("blue.png"), {}, [](TCustomStamp &) {}, false},
      {"turned by 0.5",
       QStringLiteral("quad.bmp"),
       {},
       [](TCustomStamp &s) { Turn(s, 0.5); },
       false},
      {"mirrored", QStringLiteral("quad.bmp"), {}, [](TCustomStamp &s) { Mirror(s); }, false},
      {"upside down",
       QStringLiteral("quad.bmp"),
       {},
       [](TCustomStamp &s) {
         s.TurnUpside();
         s.Maker()->SetCenter();
       },
       false},
      {"scaled",
       QStringLiteral("quad.bmp"),
       {},
       [](TCustomStamp &s) {
         s.Scaling(1.5, {250, 250});
       },
       false},
      {"zoomed as the page",
       QStringLiteral("quad.bmp"),
       {},
       [](TCustomStamp &s) { s.ZoomPolygon(1.25L); },
       false},
      {"the picture keyed through another colour", QStringLiteral("quad.bmp"), keyedThroughWhite,
       [](TCustomStamp &) {}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ResetStampMaker(TCoreContext::Get());
    AddStamp(QStringLiteral("quad.bmp"), 120, 100, 100);
    TStampRenderings &kept = StampMaker(TCoreContext::Get()).Renderings();
    ASSERT_EQ(kept.Count(), 1);
    if (c.before) c.before();
    TTestPictureStamp *stamp = AddStamp(c.file, 120, 250, 250);
    c.change(*stamp);
    // Rendered again, not taken as moved.
    stamp->StampBmp().SetEmpty();
    stamp->ReMake();
    EXPECT_EQ(kept.Count() == 1, c.shares) << kept.Count();
    TBitmap painted = PageBitmap();
    stamp->Paint(painted.Canvas());
    kept.Clear();
    stamp->StampBmp().SetEmpty();
    stamp->ReMake();
    TBitmap alone = PageBitmap();
    stamp->Paint(alone.Canvas());
    for (int y = 0; y < 500; ++y)
      for (int x = 0; x < 500; ++x)
        ASSERT_EQ(painted.Pixel(x, y), alone.Pixel(x, y)) << x << ", " << y;
  }
}

// ---- Bounded by what is seen ----

// The size of the picture a stamp's maker keeps (its rendering, without
// clear margins); (0, 0) when it keeps none.
QSize KeptSize(TCustomStamp &aStamp) {
  const auto *maker = static_cast<TStampMake *>(aStamp.Maker());
  const TMetafile *meta = maker->Metafile();
  return meta ? meta->KeptImage().size() : QSize();
}

TEST_F(StampObjectTest, AStampFarBeyondThePageIsRenderedOnlyWhereItIsSeen) {
  // No page is shown: a page of the default size (800 x 600) bounds the
  // rendering. Scaled 40 times the stamps are 4,800 x 2,400 pixels (and a
  // metafile is drawn straight into the recording); the quadrants still
  // show where they lie on the page.
  struct Case {
    const char *what;
    QString file;
    double turn;
    bool kept; // the rendering is a kept picture (not a metafile drawn)
  } const cases[] = {
      {"bitmap upright", QStringLiteral("quad.bmp"), 0, true},
      {"png upright", QStringLiteral("quad.png"), 0, true},
      {"bitmap turned", QStringLiteral("quad.bmp"), 0.02, true},
      {"metafile upright", QStringLiteral("quad.emf"), 0, false},
      {"metafile turned", QStringLiteral("quad.emf"), 0.02, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TTestPictureStamp *stamp = AddStamp(c.file, 120, 0, 0);
    stamp->Scaling(40, {0, 0});
    if (c.turn != 0) Turn(*stamp, c.turn);
    ASSERT_EQ(stamp->ImageInfo.Width, 4800);
    EXPECT_TRUE(stamp->StampBmp().Cut());
    if (c.kept) {
      const QSize kept = KeptSize(*stamp);
      EXPECT_GT(kept.width(), 0);
      EXPECT_LE(kept.width(), 800);
      EXPECT_LE(kept.height(), 600);
    }
    TBitmap page = PageBitmap(800, 600);
    stamp->Paint(page.Canvas());
    EXPECT_TRUE(NearColor(page.Pixel(400, 300), kRed)) << std::hex << page.Pixel(400, 300);
    // A cut rendering is not taken as moved: the part now seen is made.
    stamp->Move({-2400, 0});
    stamp->ReMake();
    TBitmap moved = PageBitmap(800, 600);
    stamp->Paint(moved.Canvas());
    EXPECT_TRUE(NearColor(moved.Pixel(300, 300), kBlue)) << std::hex << moved.Pixel(300, 300);
  }
  // Turned a quarter about a centre on the page, the quadrants turn with it.
  TTestPictureStamp *turned = AddStamp(QStringLiteral("quad.bmp"), 120, 0, 0);
  turned->Scaling(40, {0, 0});
  turned->Move({400 - 2400, 300 - 1200});
  Turn(*turned, kPi / 2);
  EXPECT_TRUE(turned->StampBmp().Cut());
  TBitmap page = PageBitmap(800, 600);
  turned->Paint(page.Canvas());
  struct Probe {
    double dx, dy;
    TColor color;
  } const probes[] = {{-200, -100, kRed}, {200, -100, kBlue}, {-200, 100, kYellow}};
  for (const Probe &p : probes) {
    const TPoint at =
        RealPointToPoint(RotateRealPoint({400 + p.dx, 300 + p.dy}, {400, 300}, kPi / 2));
    EXPECT_TRUE(NearColor(page.Pixel(at.X, at.Y), p.color))
        << p.dx << ", " << p.dy << ": " << std::hex << page.Pixel(at.X, at.Y);
  }
  // One within the page is made whole, as before.
  TTestPictureStamp *whole = AddStamp(QStringLiteral("quad.bmp"), 120, 10, 10);
  EXPECT_FALSE(whole->StampBmp().Cut());
  EXPECT_EQ(KeptSize(*whole).width(), 120);
}

TEST_F(StampObjectTest, ATurnedStampBeyondThePageIsDrawnZoomedOnlyWhereItIsSeen) {
  // Turned at zoom 1 or below the stamp renders through a cache of its own:
  // on a recording only what a page shows at the zoom is made, on a bitmap
  // only its pixels.
  TTestPictureStamp *stamp = AddStamp(QStringLiteral("quad.bmp"), 120, 0, 0);
  stamp->Scaling(40, {0, 0});
  Turn(*stamp, 0.02);
  for (const double zoom : {1.0, 0.5}) {
    SCOPED_TRACE(zoom);
    TMetafile recording;
    {
      TMetafileCanvas canvas(recording);
      stamp->ZoomDraw(canvas, zoom, 0, 0);
    }
    EXPECT_GT(recording.KeptImage().width(), 0);
    EXPECT_LE(recording.KeptImage().width(), 800 * zoom);
    EXPECT_LE(recording.KeptImage().height(), 600 * zoom);
    TBitmap page = PageBitmap(300, 200);
    stamp->ZoomDraw(page.Canvas(), zoom, 0, 0);
    EXPECT_TRUE(NearColor(page.Pixel(150, 100), kRed)) << std::hex << page.Pixel(150, 100);
  }
}

// ---- Grabs ----

TEST_F(StampObjectTest, GrabsFollowTheTurnedFrame) {
  TTestPictureStamp *stamp = AddStamp(QStringLiteral("quad.bmp"), 120, 100, 100);
  Turn(*stamp, kPi / 2);
  std::vector<TRealPoint> grabs(8);
  stamp->PolygonToGrab(grabs);
  const std::vector<TRealPoint> &p = stamp->Polygon();
  EXPECT_EQ(grabs[6], MidRealPoint(p[0], p[1]));
  EXPECT_EQ(grabs[4], MidRealPoint(p[3], p[0]));
  // Inside the turned frame (60 wide around x = 160), not its old place.
  EXPECT_TRUE(stamp->PtInObj({160, 175}));
  EXPECT_FALSE(stamp->PtInObj({105, 130}));
  // Dragging the top-middle grab a quarter round its opposite.
  TGrabRect rect = grabs;
  const TRealPoint pivot = rect[7];
  const TRealPoint grab = rect[6];
  const TRealPoint offset = SubRealPoint(RotateRealPoint(grab, pivot, kPi / 2), grab);
  EXPECT_NEAR(stamp->RotateAngle(6, offset, rect), kPi / 2, 1e-9);
  EXPECT_EQ(stamp->RCenter(), pivot);
  EXPECT_EQ(stamp->RotateAngle(9, offset, rect), 0);
}

// ---- Drawings put off while pictures decode ----

// Stores aPng as a book's stamp entry brings it: decoded when first drawn.
TStamp_ *StoreEntry(const QString &aName, const QByteArray &aPng) {
  TPngImage png;
  png.LoadDecoded(aPng, QImage(1, 1, TPngImage::kDecodedFormat));
  return StampMaker(TCoreContext::Get()).AddGraphic(aName, png);
}

// A stamp, a half see-through square over part of it and a plain one,
// made while the stamp's picture still waits to be decoded on another
// thread: under a TDrawingsPutOff the stamp's drawing and the see-through
// one (which takes the stamp under it) are put off, in that order, and the
// plain one is not; painted, the page is the page made at once, for a
// picture that decodes and for one whose pixels do not (the stamp then
// shows its missing picture). Nothing is put off outside one, nor for a
// picture already decoded.
TEST_F(StampObjectTest, DrawingsPutOffWhileAPictureDecodesAreTheDrawingsMadeAtOnce) {
  struct Case {
    const char *what;
    QByteArray png;
  } const cases[] = {
      {"decodes", QuadrantPng(120, 60)},
      {"pixels spoilt", PixelsSpoilt(QuadrantPng(120, 60))},
  };
  QObject painted;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    enum TWay { kAtOnce, kOutsideScope, kPutOff, kDecodedBefore };
    QImage pages[4];
    for (const TWay way : {kAtOnce, kOutsideScope, kPutOff, kDecodedBefore}) {
      SCOPED_TRACE(int(way));
      page_->ClearChildren();
      ResetStampMaker(TCoreContext::Get());
      TStamp_ *picture = StoreEntry(QStringLiteral("ahead.png"), c.png);
      ASSERT_NE(picture, nullptr);
      // Laid out from the picture's header, not drawn yet.
      std::unique_ptr<TTestPictureStamp> made = NewObject<TTestPictureStamp>();
      made->Param.Text = QStringLiteral("ahead.png");
      TCoreContext::Get().CreatingStampSize = 120;
      made->CreateImage();
      made->InitGrabInfo();
      made->Move({100, 100});
      auto *stamp = static_cast<TTestPictureStamp *>(page_->AddObj(std::move(made)));
      if (way == kDecodedBefore) picture->Decoded();
      auto *clear = Add(QStringLiteral("clear"), RectPoints(150, 110, 260, 190));
      clear->Param.Coating = true;
      clear->Param.FaceColor = clBlue;
      clear->Param.Transparency = 50;
      auto *plain = Add(QStringLiteral("plain"), RectPoints(20, 20, 60, 60));
      {
        TBusyPool busy;
        if (way != kAtOnce) picture->DecodeAhead();
        ASSERT_EQ(picture->Check() == TStamp_::TCheck::Unchecked, way != kDecodedBefore);
        std::optional<TDrawingsPutOff> putOff;
        if (way != kAtOnce && way != kOutsideScope)
          putOff.emplace(TCoreContext::Get(), &painted, nullptr);
        for (TCommonObj *obj : {static_cast<TCommonObj *>(stamp), static_cast<TCommonObj *>(clear),
                                static_cast<TCommonObj *>(plain)}) {
          obj->Maker()->SetCenter();
          obj->ReMake();
        }
        const bool owed = way == kPutOff;
        EXPECT_EQ(DrawingOwed(*stamp->Maker()), owed);
        EXPECT_EQ(DrawingOwed(*clear->Maker()), owed);
        EXPECT_FALSE(DrawingOwed(*plain->Maker()));
        EXPECT_EQ(OwedDrawings(TCoreContext::Get()), owed ? 2 : 0);
        putOff.reset();
        // Painted while the pool is still busy: the picture is decoded here.
        TBitmap page = PageBitmap();
        for (TCommonObj *obj : {static_cast<TCommonObj *>(stamp), static_cast<TCommonObj *>(clear),
                                static_cast<TCommonObj *>(plain)})
          obj->Paint(page.Canvas());
        EXPECT_EQ(OwedDrawings(TCoreContext::Get()), 0);
        pages[way] = page.Image();
      }
    }
    EXPECT_EQ(pages[kOutsideScope], pages[kAtOnce]);
    EXPECT_EQ(pages[kPutOff], pages[kAtOnce]);
    EXPECT_EQ(pages[kDecodedBefore], pages[kAtOnce]);
  }
}

// Makers that count their updates; the failing one raises in each.
class TCountingMake : public TMakeBmpObj {
public:
  using TMakeBmpObj::TMakeBmpObj;
  void Update() override { ++Updates; }
  int Updates = 0;
};
class TFailingMake : public TCountingMake {
public:
  using TCountingMake::TCountingMake;
  void Update() override {
    TCountingMake::Update();
    throw Exception(QStringLiteral("Not Create Image"));
  }
};

// A drawing put off that fails raises nothing where the owed drawings are
// made (a paint, the event loop): the drawings after it are made still,
// and the failure is told in the next round, naming the object.
TEST_F(StampObjectTest, ADrawingPutOffThatFailsIsToldInTheNextRoundNamingTheObject) {
  TTestRect *rect = Add(QStringLiteral("壊れる図形"), RectPoints(10, 10, 50, 50));
  TFailingMake failing(rect);
  TCountingMake after(rect);
  const auto told = std::make_shared<QStringList>();
  QObject painted;
  {
    TDrawingsPutOff putOff(TCoreContext::Get(), &painted,
                           [told](const QString &aText) { *told << aText; });
    OweDrawing(failing, rect);
    OweDrawing(after, rect);
  }
  // Nothing is owed outside a TDrawingsPutOff.
  TCountingMake outside(rect);
  OweDrawing(outside, rect);
  EXPECT_FALSE(DrawingOwed(outside));
  EXPECT_EQ(OwedDrawings(TCoreContext::Get()), 2);
  EXPECT_NO_THROW(SettleOwedDrawings(TCoreContext::Get()));
  EXPECT_EQ(OwedDrawings(TCoreContext::Get()), 0);
  EXPECT_EQ(failing.Updates, 1);
  EXPECT_EQ(after.Updates, 1);
  EXPECT_TRUE(told->isEmpty());
  // The next round of the event loop tells it.
  for (QDeadlineTimer bound(8000); told->isEmpty() && !bound.hasExpired();)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(*told,
            QStringList{QStringLiteral("「壊れる図形」を描けませんでした。\nNot Create Image")});
}

// The drawings owed before an object is painted are made in the order they
// were put off, up to the first owed for an object painted later; when one
// owed for an earlier object stands after that, all are made, as out of
// order none could be left.
TEST_F(StampObjectTest, DrawingsOwedBeforeAnObjectAreMadeInTheOrderTheyWerePutOff) {
  struct TLoggingMake : TCountingMake {
    TLoggingMake(TCommonObj *aOwner, QString *aLog, QChar aName)
        : TCountingMake(aOwner), Log(aLog), Name(aName) {}
    void Update() override { *Log += Name; }
    QString *Log;
    QChar Name;
  };
  TTestRect *rects[] = {Add(QStringLiteral("A"), RectPoints(10, 10, 50, 50)),
                        Add(QStringLiteral("B"), RectPoints(60, 10, 90, 50)),
                        Add(QStringLiteral("C"), RectPoints(100, 10, 140, 50))};
  struct Case {
    const char *what;
    const char *owed; // the owners, in the order put off
    const char *made; // before an object C paints
  } const cases[] = {
      {"in order", "ABC", "AB"},
      {"C before B", "ACB", "ACB"},
      {"only C", "C", ""},
  };
  QObject painted;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QString log;
    std::vector<std::unique_ptr<TLoggingMake>> makers;
    {
      TDrawingsPutOff putOff(TCoreContext::Get(), &painted, nullptr);
      for (const char *owner = c.owed; *owner; ++owner) {
        TTestRect *rect = rects[*owner - 'A'];
        makers.push_back(std::make_unique<TLoggingMake>(rect, &log, QChar(*owner)));
        OweDrawing(*makers.back(), rect);
      }
    }
    SettleOwedDrawingsBefore(TCoreContext::Get(),
                             [&](const TCommonObj *aOwner) { return aOwner == rects[2]; });
    EXPECT_EQ(log, QString::fromLatin1(c.made));
    SettleOwedDrawings(TCoreContext::Get());
    EXPECT_EQ(log.size(), qsizetype(std::strlen(c.owed)));
  }
}

// A maker still owing a drawing when its context ends owes nothing from
// then on: freed after it, it reaches neither that context nor the next.
TEST_F(StampObjectTest, AMakerOwingADrawingWhenItsContextEndsOwesNothingAfter) {
  TTestRect *rect = Add(QStringLiteral("図形"), RectPoints(10, 10, 50, 50));
  auto owing = std::make_unique<TCountingMake>(rect);
  QObject painted;
  {
    TDrawingsPutOff putOff(TCoreContext::Get(), &painted, [](const QString &) {});
    OweDrawing(*owing, rect);
  }
  ASSERT_TRUE(DrawingOwed(*owing));
  TCoreContext::Reset();
  TCoreContext::Start();
  EXPECT_FALSE(DrawingOwed(*owing));
  owing.reset();
}

} // namespace
} // namespace lumora::test
