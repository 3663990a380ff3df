// The stamp picture store: finding picture files, sharing and counting
// pictures, the frame of a new stamp, and the stamp entry of the book file.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

#include "core/model/CoreContext.h"
#include "core/pictures/StampFactory.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/JpegImage.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/PngImage.h"
#include "platform/system/Stream.h"
#include "tests/core/pictures/StampTestClasses.h"
#include "tests/core/stream/StreamFixture.h"
#include "tests/support/BusyPool.h"

namespace lumora::test {
namespace {

QString ErrorOf(const std::function<void()> &aAction) {
  try {
    aAction();
  } catch (const Exception &e) {
    return e.Message();
  }
  return QString();
}

QByteArray Int32(int32_t aValue) {
  QByteArray bytes(4, '\0');
  for (int i = 0; i < 4; ++i)
    bytes[i] = char((uint32_t(aValue) >> (8 * i)) & 0xFF);
  return bytes;
}

// A stamp entry as the book file holds it.
QByteArray Entry(const QByteArray &aName, const QByteArray &aTagged) {
  return Int32(int32_t(aName.size())) + aName + Int32(int32_t(aTagged.size())) + aTagged;
}

QByteArray Tagged(const QByteArray &aTag, const QByteArray &aFile) {
  return Int32(int32_t(aTag.size())) + aTag + Int32(int32_t(aFile.size())) + aFile;
}

// A 1 x 1 24-bit BMP file of one red pixel.
const char *const kRedPixelBmp = "42 4d 3a 00 00 00 00 00 00 00 36 00 00 00"
                                 " 28 00 00 00 01 00 00 00 01 00 00 00 01 00 18 00"
                                 " 00 00 00 00 04 00 00 00 00 00 00 00 00 00 00 00"
                                 " 00 00 00 00 00 00 00 00"
                                 " 00 00 ff 00";

using StampStoreTest = StampTest;

// ---- Finding and loading picture files ----

TEST_F(StampStoreTest, NamesWithAFolderPartAreStoredUnderTheirBareName) {
  WriteProgramFile(QStringLiteral("Stamp/cat.bmp"), QuadrantBmp(8, 4));
  WriteProgramFile(QStringLiteral("dog.png"), QuadrantPng(6, 6));
  QTemporaryDir userFolder;
  TCoreContext::Get().StampFolder = userFolder.path() + u'/';
  QFile user(userFolder.filePath(QStringLiteral("user.png")));
  ASSERT_TRUE(user.open(QIODevice::WriteOnly));
  user.write(QuadrantPng(10, 2));
  user.close();

  struct Case {
    QString asked;
    QString stored;
    int width;
  } const cases[] = {
      {QStringLiteral("Stamp\\cat.bmp"), QStringLiteral("cat.bmp"), 8},
      {QStringLiteral("C:\\Pictures\\dog.png"), QStringLiteral("dog.png"), 6},
      {QStringLiteral("user.png"), QStringLiteral("user.png"), 10},
  };
  for (const Case &c : cases) {
    TStamp_ *stamp = StampMaker(TCoreContext::Get())._Create(c.asked);
    ASSERT_NE(stamp, nullptr) << c.asked.toStdString();
    EXPECT_EQ(stamp->FileName(), c.stored);
    EXPECT_EQ(stamp->Width(), c.width);
    // Asked again by either name, the stored picture answers.
    EXPECT_EQ(StampMaker(TCoreContext::Get())._Create(c.stored), stamp);
    EXPECT_EQ(StampMaker(TCoreContext::Get())._Create(c.asked), stamp);
  }
  EXPECT_EQ(StampMaker(TCoreContext::Get()).Count(), 3);
}

TEST_F(StampStoreTest, AMissingFileGivesThePlaceholderStoredOnce) {
  WriteProgramFile(QStringLiteral("Stamp/question.EMF"), QuadrantEmf(40, 20));
  TStamp_ *first = StampMaker(TCoreContext::Get())._Create(QStringLiteral("missing.bmp"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->FileName(), QStringLiteral("question.EMF"));
  EXPECT_EQ(first->Width(), 40);
  EXPECT_EQ(first->Height(), 20);
  EXPECT_EQ(StampMaker(TCoreContext::Get())._Create(QStringLiteral("Stamp\\gone.png")), first);
  EXPECT_EQ(StampMaker(TCoreContext::Get()).Count(), 1);
}

TEST_F(StampStoreTest, FilesThatCannotBeHadRaiseAndAddNothing) {
  WriteProgramFile(QStringLiteral("broken.png"), "not a png");
  WriteProgramFile(QStringLiteral("notes.txt"), "hello");
  WriteProgramFile(QStringLiteral("empty.bmp"), "");
  struct Case {
    QString name;
    QString message;
  } const cases[] = {
      {QStringLiteral("missing.bmp"), QStringLiteral("Can't Open File(missing.bmp)")},
      {QStringLiteral("Stamp\\broken.png"), QStringLiteral("No Graphic File(Stamp\\broken.png)")},
      {QStringLiteral("notes.txt"), QStringLiteral("No Graphic File(notes.txt)")},
      {QStringLiteral("empty.bmp"), QStringLiteral("No Graphic File(empty.bmp)")},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ErrorOf([&] { StampMaker(TCoreContext::Get())._Create(c.name); }), c.message);
  EXPECT_EQ(StampMaker(TCoreContext::Get())._Create(QString()), nullptr);
  EXPECT_EQ(StampMaker(TCoreContext::Get()).Count(), 0);
}

// ---- Sharing and counting ----

TEST_F(StampStoreTest, StampsOfOnePictureShareItAndAreCountedEach) {
  WriteProgramFile(QStringLiteral("cat.bmp"), QuadrantBmp(20, 10));
  WriteProgramFile(QStringLiteral("dog.png"), QuadrantPng(20, 10));
  TTestPictureStamp *a = AddStamp(QStringLiteral("cat.bmp"));
  TTestPictureStamp *b = AddStamp(QStringLiteral("cat.bmp"), 60, 300, 300);
  StampMaker(TCoreContext::Get())._Create(QStringLiteral("dog.png"));
  ASSERT_EQ(StampMaker(TCoreContext::Get()).Count(), 2);
  EXPECT_EQ(a->Picture(), b->Picture());

  // As the book writer counts before saving.
  StampMaker(TCoreContext::Get()).ClearUseCount();
  EXPECT_EQ(StampMaker(TCoreContext::Get()).IncUseCount(a->Param.Text), 1);
  EXPECT_EQ(StampMaker(TCoreContext::Get()).IncUseCount(b->Param.Text), 2);
  EXPECT_EQ(StampMaker(TCoreContext::Get()).IncUseCount(QStringLiteral("other.bmp")), 0);
  EXPECT_EQ(StampMaker(TCoreContext::Get()).UsedStamps(), 1);
  StampMaker(TCoreContext::Get()).PackImage();
  ASSERT_EQ(StampMaker(TCoreContext::Get()).Count(), 1);
  EXPECT_EQ(StampMaker(TCoreContext::Get()).Items(0)->FileName(), QStringLiteral("cat.bmp"));
  EXPECT_EQ(StampMaker(TCoreContext::Get()).Items(0)->UseCount(), 2);

  StampMaker(TCoreContext::Get()).ClearUseCount();
  EXPECT_EQ(StampMaker(TCoreContext::Get()).UsedStamps(), 0);
  StampMaker(TCoreContext::Get()).PackImage();
  EXPECT_EQ(StampMaker(TCoreContext::Get()).Count(), 0);
}

// ---- The frame of a new stamp ----

TEST_F(StampStoreTest, StampRectFitsTheBookWindow) {
  struct Case {
    int size;
    double ratio;
    QSize window;
    TRect expected;
  } const cases[] = {
      {1000, 0.5, {800, 600}, {0, 0, 800, 400}}, // too wide
      {700, 1.0, {800, 600}, {0, 0, 600, 600}},  // too high
      {100, 0.75, {800, 600}, {0, 0, 100, 75}},  // fits
      {101, 0.5, {800, 600}, {0, 0, 101, 50}},   // 50.5: half to even
      {300, 0.5, {200, 600}, {0, 0, 200, 100}},  // another book's window
  };
  for (const Case &c : cases) {
    StampMaker(TCoreContext::Get()).BookWindowSize = [&] { return c.window; };
    EXPECT_EQ(StampMaker(TCoreContext::Get()).StampRect(c.size, c.ratio), c.expected)
        << c.size << " " << c.ratio;
  }
  {
    // A store standing in for the book's (the user-part board's) fits new
    // stamps into the same window.
    TStampMaker board(&TCoreContext::Get());
    board.SetParent(&StampMaker(TCoreContext::Get()));
    EXPECT_EQ(board.StampRect(300, 0.5), (TRect{0, 0, 200, 100}));
  }
  ResetStampMaker(TCoreContext::Get());
  EXPECT_EQ(StampMaker(TCoreContext::Get()).StampRect(1000, 0.5),
            (TRect{0, 0, 800, 400})); // the default book
}

// The renderings the store keeps stay within their budget: the least
// recently used give way, and one too large to be worth keeping is drawn
// but not kept.
TEST(StampRenderingsTest, KeptRenderingsStayWithinTheirBudget) {
  TStampRenderings kept;
  const auto key = [](uint64_t aDecoding, int aSide) {
    return TStampRenderings::TKey{.Decoding = aDecoding, .Width = aSide, .Height = aSide};
  };
  const auto rendering = [](int aSide) { return std::make_shared<const TBitmap>(aSide, aSide); };
  // Each takes its pixels and as much again in four bytes a pixel.
  const int64_t each = rendering(1024)->Image().sizeInBytes() + 1024 * 1024 * 4;
  const int fit = int(TStampRenderings::kBytes / each);
  ASSERT_GE(fit, 4);
  for (int n = 1; n <= fit; ++n)
    kept.Keep(key(n, 1024), rendering(1024));
  EXPECT_EQ(kept.Count(), fit);
  ASSERT_NE(kept.Find(key(1, 1024)), nullptr); // now the most recently used
  kept.Keep(key(fit + 1, 1024), rendering(1024));
  EXPECT_EQ(kept.Count(), fit);
  EXPECT_LE(kept.Bytes(), TStampRenderings::kBytes);
  EXPECT_NE(kept.Find(key(1, 1024)), nullptr);
  EXPECT_EQ(kept.Find(key(2, 1024)), nullptr);
  EXPECT_NE(kept.Find(key(fit + 1, 1024)), nullptr);
  kept.Keep(key(fit + 2, 2048), rendering(2048));
  EXPECT_EQ(kept.Find(key(fit + 2, 2048)), nullptr);
  EXPECT_EQ(kept.Count(), fit);
}

TEST_F(StampStoreTest, PackedPicturesTakeTheirRenderingsAlong) {
  WriteProgramFile(QStringLiteral("kept.png"), QuadrantPng(40, 20));
  WriteProgramFile(QStringLiteral("gone.png"), QuadrantPng(40, 20));
  AddStamp(QStringLiteral("kept.png"), 40);
  AddStamp(QStringLiteral("gone.png"), 40);
  ASSERT_EQ(StampMaker(TCoreContext::Get()).Renderings().Count(), 2);
  StampMaker(TCoreContext::Get()).ClearUseCount();
  StampMaker(TCoreContext::Get()).IncUseCount(QStringLiteral("kept.png"));
  StampMaker(TCoreContext::Get()).PackImage();
  EXPECT_EQ(StampMaker(TCoreContext::Get()).Renderings().Count(), 1);
  TStamp_ *kept = StampMaker(TCoreContext::Get()).FindStamp(QStringLiteral("kept.png"));
  ASSERT_NE(kept, nullptr);
  TStampInfo info;
  info.Width = 40;
  info.Height = 20;
  EXPECT_NE(StampMaker(TCoreContext::Get())
                .Renderings()
                .Find(TStampRenderings::KeyOf(kept->Decoding(), *kept->Decoded(), info)),
            nullptr);
}

// ---- Stamp entries ----

TEST_F(StampStoreTest, EntryReadsAndWritesItsExactBytes) {
  // "赤.bmp" in code page 932, then the tagged 1 x 1 BMP picture.
  const QByteArray entry = Hex("06 00 00 00 90 d4 2e 62 6d 70"
                               " 45 00 00 00"
                               " 03 00 00 00 62 6d 70 3a 00 00 00") +
                           Hex(kRedPixelBmp);
  TMemoryStream stream;
  stream.SetBytes(entry);
  TStamp_ *stamp = StampMaker(TCoreContext::Get())._Create(stream);
  ASSERT_NE(stamp, nullptr);
  EXPECT_EQ(stream.Position(), entry.size());
  EXPECT_EQ(stamp->FileName(), QStringLiteral("赤.bmp"));
  EXPECT_EQ(stamp->Width(), 1);
  EXPECT_EQ(stamp->Height(), 1);

  TMemoryStream written;
  stamp->SaveToStream(QStringLiteral("Stamp\\"), written);
  EXPECT_EQ(written.Bytes().toHex(' '), entry.toHex(' '));

  // An entry of a stored name keeps the stored picture.
  stream.SetPosition(0);
  EXPECT_EQ(StampMaker(TCoreContext::Get())._Create(stream), stamp);
  EXPECT_EQ(StampMaker(TCoreContext::Get()).Count(), 1);
}

TEST_F(StampStoreTest, BadEntriesRaiseAndLeaveTheStreamAtTheNextOne) {
  const QByteArray name = "a.bmp";
  const QByteArray good = Entry(QByteArray("b.bmp"), Tagged("bmp", Hex(kRedPixelBmp)));
  struct Case {
    const char *what;
    QByteArray entry;
    QString message;
  } const cases[] = {
      {"size 0", Int32(5) + name + Int32(0), QStringLiteral("Can't Create Image(a.bmp)")},
      {"negative size", Int32(5) + name + Int32(-1), QStringLiteral("Can't Create Image(a.bmp)")},
      {"size beyond the stream", Int32(5) + name + Int32(1000),
       QStringLiteral("Can't Create Image(a.bmp)")},
      {"name beyond the limit", Int32(200000), QStringLiteral("Can't Create Image()")},
      {"bad picture bytes", Entry(name, Tagged("bmp", "junk")),
       QStringLiteral("Can't Create Image(a.bmp)")},
      {"unknown tag", Entry(name, Tagged("xyz", Hex(kRedPixelBmp))),
       QStringLiteral("Can't Create Image(a.bmp)")},
  };
  for (const Case &c : cases) {
    TMemoryStream stream;
    // The good entry follows, except behind a size that claims the rest.
    const bool claimsRest = QByteArray(c.what) == "size beyond the stream";
    stream.SetBytes(claimsRest ? c.entry : c.entry + good);
    EXPECT_EQ(ErrorOf([&] { StampMaker(TCoreContext::Get())._Create(stream); }), c.message)
        << c.what;
    if (claimsRest) continue;
    EXPECT_EQ(stream.Position(), c.entry.size()) << c.what;
    TStamp_ *next = StampMaker(TCoreContext::Get())._Create(stream);
    ASSERT_NE(next, nullptr) << c.what;
    EXPECT_EQ(next->FileName(), QStringLiteral("b.bmp"));
  }
  EXPECT_EQ(StampMaker(TCoreContext::Get()).Count(), 1);
}

// A picture whose header reads is not decoded as its entry is read: its
// size comes from the header and agrees with the decoded picture's.
TEST_F(StampStoreTest, HeaderSizeOfEachKindIsTheDecodedSize) {
  QImage image(7, 5, QImage::Format_RGB32);
  image.fill(Qt::red);
  TMemoryStream bmp;
  {
    TBitmap bitmap;
    bitmap.SetImage(image);
    bitmap.SaveToStream(bmp);
  }
  struct Case {
    const char *tag;
    QByteArray file;
    QSize size; // from the header; invalid: decoded as read
  } const cases[] = {
      {"png", TPngImage::Encode(image), QSize(7, 5)},
      {"jpg", TJpegImage::Encode(image, 90), QSize(7, 5)},
      {"bmp", bmp.Bytes(), QSize(7, 5)},
      {"bmp", Hex(kRedPixelBmp), QSize(1, 1)},
      {"png", TPngImage::Encode(image).left(20), QSize()}, // IHDR cut short
      // The pixel chunk cut short, and the IHDR chunk's checksum off.
      {"png", TPngImage::Encode(image).left(40), QSize()},
      {"png", TPngImage::Encode(image).replace(29, 1, "\x55"), QSize()},
      // The pixels spoilt but their chunk whole: only decoding tells.
      {"png", PixelsSpoilt(TPngImage::Encode(image)), QSize(7, 5)},
      {"bmp", "junk", QSize()},
      {"xyz", Hex(kRedPixelBmp), QSize()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tag);
    TMetaStream tagged;
    tagged.SetBytes(Tagged(c.tag, c.file));
    QString tag;
    EXPECT_EQ(tagged.PictHeaderSize(&tag), c.size);
    EXPECT_EQ(tag, QString::fromLatin1(c.tag));
    if (!c.size.isValid() || c.file == PixelsSpoilt(c.file)) continue;
    TPicture decoded;
    tagged.LoadPict(&decoded);
    EXPECT_EQ(QSize(decoded.Width(), decoded.Height()), c.size);
  }
}

// A picture whose header reads but whose data does not decode is found bad
// when first drawn: the store then passes over it (the file takes its
// place), and saving still writes the entry's bytes as read.
TEST_F(StampStoreTest, PictureThatFailsAtFirstDrawKeepsItsBytes) {
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::blue);
  const QByteArray png = PixelsSpoilt(TPngImage::Encode(image));
  const QByteArray entry = Entry("damaged.png", Tagged("png", png));
  TMemoryStream stream;
  stream.SetBytes(entry);
  TStamp_ *stamp = StampMaker(TCoreContext::Get())._Create(stream);
  ASSERT_NE(stamp, nullptr);
  EXPECT_EQ(stamp->Check(), TStamp_::TCheck::Unchecked);
  EXPECT_EQ(QSize(stamp->Width(), stamp->Height()), QSize(4, 3));

  EXPECT_EQ(stamp->Decoded(), nullptr);
  EXPECT_EQ(stamp->Check(), TStamp_::TCheck::Bad);
  EXPECT_EQ(StampMaker(TCoreContext::Get()).FindStamp(QStringLiteral("damaged.png")), nullptr);
  // No file of that name: the lookup raises as for a missing picture.
  EXPECT_FALSE(ErrorOf([] {
                 StampMaker(TCoreContext::Get())._Create(QStringLiteral("damaged.png"));
               }).isEmpty());

  StampMaker(TCoreContext::Get()).ClearUseCount();
  EXPECT_EQ(StampMaker(TCoreContext::Get()).IncUseCount(QStringLiteral("damaged.png")), 1);
  TMemoryStream written;
  stamp->SaveToStream(QStringLiteral("Stamp\\"), written);
  EXPECT_EQ(written.Bytes().toHex(' '), entry.toHex(' '));
}

// A stamp laid out for a picture read from a book takes the size the
// picture's header gives: the picture is decoded only when the stamp is
// first drawn. One whose pixels then do not decode (no file of its name
// standing in) shows the stamp's frame, white and crossed in grey, and its
// entry is still saved as it was read.
TEST_F(StampStoreTest, StampOfAReadPictureDecodesItOnlyWhenFirstDrawn) {
  const QByteArray png = QuadrantPng(120, 60);
  struct Case {
    const char *what;
    QByteArray file;
    TStamp_::TCheck drawn;
    TColor inside; // at (130, 105), inside the top-left quadrant
    TColor centre; // at (160, 130)
  } const cases[] = {
      {"whole", png, TStamp_::TCheck::Good, kRed, kPage},
      {"pixels spoilt", PixelsSpoilt(png), TStamp_::TCheck::Bad, clWhite, clGray},
  };
  TCoreContext::Get().CreatingStampSize = 120;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ResetStampMaker(TCoreContext::Get());
    const QByteArray entry = Entry("read.png", Tagged("png", c.file));
    TMemoryStream stream;
    stream.SetBytes(entry);
    TStamp_ *picture = StampMaker(TCoreContext::Get())._Create(stream);
    ASSERT_NE(picture, nullptr);
    std::unique_ptr<TTestPictureStamp> made = NewObject<TTestPictureStamp>();
    made->Param.Text = QStringLiteral("read.png");
    made->CreateImage();
    EXPECT_EQ(made->OrgRect, (TRect{0, 0, 120, 60}));
    EXPECT_EQ(picture->Check(), TStamp_::TCheck::Unchecked);

    made->InitGrabInfo();
    made->Move({100, 100});
    TCommonObj *stamp = page_->AddObj(std::move(made));
    stamp->ReMake();
    EXPECT_EQ(picture->Check(), c.drawn);
    for (const bool zoomed : {false, true}) {
      TBitmap page = PageBitmap();
      if (zoomed)
        stamp->ZoomDraw(page.Canvas(), 1, 0, 0);
      else
        stamp->Paint(page.Canvas());
      EXPECT_TRUE(NearColor(page.Pixel(130, 105), c.inside)) << "zoomed " << zoomed;
      // The picture's see-through quadrant meets the others at the centre.
      if (c.drawn == TStamp_::TCheck::Bad)
        EXPECT_TRUE(NearColor(page.Pixel(160, 130), c.centre)) << "zoomed " << zoomed;
    }

    StampMaker(TCoreContext::Get()).ClearUseCount();
    EXPECT_EQ(StampMaker(TCoreContext::Get()).IncUseCount(QStringLiteral("read.png")), 1);
    TMemoryStream written;
    picture->SaveToStream(QStringLiteral("Stamp\\"), written);
    EXPECT_EQ(written.Bytes(), entry);
  }
}

// A picture decoded ahead on another thread is the picture decoded when
// first drawn: the same pixels and check, the same entry saved; one whose
// pixels do not decode is found bad as well. A store freed while pictures
// are still being decoded ahead frees them.
TEST_F(StampStoreTest, APictureDecodedAheadIsThePictureDecodedWhenDrawn) {
  QImage image(40, 30, QImage::Format_RGB32);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      image.setPixel(x, y, qRgb(x * 6, y * 8, (x + y) % 2 ? 200 : 20));
  struct Case {
    const char *tag;
    QByteArray file;
    TStamp_::TCheck check;
  } const cases[] = {
      {"png", TPngImage::Encode(image), TStamp_::TCheck::Good},
      {"jpg", TJpegImage::Encode(image, 90), TStamp_::TCheck::Good},
      {"png", PixelsSpoilt(TPngImage::Encode(image)), TStamp_::TCheck::Bad},
      {"bmp", QuadrantBmp(8, 4), TStamp_::TCheck::Good}, // decoded in place only
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tag);
    const QByteArray entry = Entry("ahead.pic", Tagged(c.tag, c.file));
    QImage pixels[2];
    for (const bool ahead : {false, true}) {
      ResetStampMaker(TCoreContext::Get());
      TMemoryStream stream;
      stream.SetBytes(entry);
      TStamp_ *stamp = StampMaker(TCoreContext::Get())._Create(stream);
      ASSERT_NE(stamp, nullptr);
      if (ahead) stamp->DecodeAhead();
      const TGraphic *graphic = stamp->Decoded();
      EXPECT_EQ(stamp->Check(), c.check);
      ASSERT_EQ(graphic != nullptr, c.check == TStamp_::TCheck::Good);
      if (graphic) {
        TBitmap drawn(graphic->Width(), graphic->Height());
        graphic->Draw(drawn.Canvas(), Rect(0, 0, graphic->Width(), graphic->Height()));
        pixels[ahead] = drawn.Image();
      }
      TMemoryStream written;
      stamp->SaveToStream(QStringLiteral("Stamp\\"), written);
      EXPECT_EQ(written.Bytes(), entry);
    }
    EXPECT_EQ(pixels[true], pixels[false]);
  }

  for (int i = 0; i < 8; ++i) {
    TMemoryStream stream;
    stream.SetBytes(
        Entry("left" + QByteArray::number(i) + ".png", Tagged("png", TPngImage::Encode(image))));
    StampMaker(TCoreContext::Get())._Create(stream)->DecodeAhead();
  }
  ResetStampMaker(TCoreContext::Get());
}

// A picture rendered ahead for a frame is kept as the rendering the render
// cache would make itself, the same pixels, whether another thread or the
// one that draws made it (the pool busy): the cache draws it and renders
// nothing more. A frame asked for twice is rendered once; a picture whose
// pixels do not decode keeps no rendering; a store freed while renderings
// are still being made frees them.
TEST_F(StampStoreTest, ARenderingMadeAheadIsTheOneTheCacheMakes) {
  QImage image(160, 120, QImage::Format_RGB32);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x)
      image.setPixel(x, y, qRgb(x * 3 / 2, y * 2, (x * 7 + y * 13) % 256));
  const QByteArray png = TPngImage::Encode(image);
  struct Frame {
    const char *what;
    int width, height;
    double angle;
    bool reverse, upside;
  } const frames[] = {
      {"reduced", 60, 45, 0, false, false},
      {"mirrored and flipped", 50, 70, 0, true, true},
      {"turned", 64, 48, 0.6, false, false},
      {"at its own size", 160, 120, 0, false, false},
  };
  enum TWay { kAtOnce, kAhead, kAheadPoolBusy };
  for (const Frame &f : frames) {
    SCOPED_TRACE(f.what);
    const TStampInfo info{.Rect = Rect(10, 10, 10 + f.width, 10 + f.height),
                          .Width = f.width,
                          .Height = f.height,
                          .Angle = f.angle,
                          .Reverse = f.reverse,
                          .TurnUpside = f.upside,
                          .Empty = false};
    QImage drawn[3];
    for (const TWay way : {kAtOnce, kAhead, kAheadPoolBusy}) {
      SCOPED_TRACE(int(way));
      ResetStampMaker(TCoreContext::Get());
      TMemoryStream stream;
      stream.SetBytes(Entry("frame.png", Tagged("png", png)));
      TStamp_ *stamp = StampMaker(TCoreContext::Get())._Create(stream);
      ASSERT_NE(stamp, nullptr);
      std::optional<TBusyPool> busy;
      if (way == kAheadPoolBusy) busy.emplace();
      if (way != kAtOnce) {
        stamp->DecodeAhead();
        stamp->RenderAhead(info);
        stamp->RenderAhead(info);
      }
      const TGraphic *graphic = stamp->Decoded();
      ASSERT_NE(graphic, nullptr);
      TStampRenderings &kept = StampMaker(TCoreContext::Get()).Renderings();
      EXPECT_EQ(kept.Count(), way == kAtOnce ? 0 : 1);
      TBitmap target(200, 200);
      target.SetPixelFormat(pf32bit);
      target.Canvas().Brush().SetColor(clWhite);
      target.Canvas().FillRect(Rect(0, 0, 200, 200));
      TStillbmp still(nullptr);
      still.SetInfo(info);
      still.Draw(target.Canvas(), *graphic, Rect(0, 0, 200, 200), {&kept, stamp->Decoding()});
      if (way != kAtOnce) EXPECT_EQ(kept.Count(), 1);
      drawn[way] = target.Image();
    }
    EXPECT_EQ(drawn[kAhead], drawn[kAtOnce]);
    EXPECT_EQ(drawn[kAheadPoolBusy], drawn[kAtOnce]);
  }

  const TStampInfo frame{.Width = 40, .Height = 30, .Empty = false};
  ResetStampMaker(TCoreContext::Get());
  TMemoryStream spoilt;
  spoilt.SetBytes(Entry("spoilt.png", Tagged("png", PixelsSpoilt(png))));
  TStamp_ *bad = StampMaker(TCoreContext::Get())._Create(spoilt);
  ASSERT_NE(bad, nullptr);
  bad->DecodeAhead();
  bad->RenderAhead(frame);
  EXPECT_EQ(bad->Decoded(), nullptr);
  EXPECT_EQ(StampMaker(TCoreContext::Get()).Renderings().Count(), 0);

  for (int i = 0; i < 8; ++i) {
    TMemoryStream stream;
    stream.SetBytes(Entry("left" + QByteArray::number(i) + ".png", Tagged("png", png)));
    TStamp_ *stamp = StampMaker(TCoreContext::Get())._Create(stream);
    stamp->DecodeAhead();
    stamp->RenderAhead(frame);
  }
  ResetStampMaker(TCoreContext::Get());
}

// Of two entries of one name the first good one wins, as when every
// picture was decoded as it was read.
TEST_F(StampStoreTest, FirstGoodEntryOfANameWins) {
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::blue);
  const QByteArray good = TPngImage::Encode(image);
  TMemoryStream stream;
  stream.SetBytes(Entry("p.png", Tagged("png", PixelsSpoilt(good))) +
                  Entry("p.png", Tagged("png", good)));
  TStamp_ *first = StampMaker(TCoreContext::Get())._Create(stream);
  TStamp_ *second = StampMaker(TCoreContext::Get())._Create(stream);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(StampMaker(TCoreContext::Get()).FindStamp(QStringLiteral("p.png")), second);
  ASSERT_NE(second->Decoded(), nullptr);
  EXPECT_EQ(second->Decoded()->Width(), 4);
}

TEST_F(StampStoreTest, EntryNameEndsAtItsFirstNulSoThatItReadsBackAlike) {
  TMemoryStream stream;
  stream.SetBytes(Entry(QByteArray("c.bmp\0\0x\0", 9), Tagged("bmp", Hex(kRedPixelBmp))));
  TStamp_ *stamp = StampMaker(TCoreContext::Get())._Create(stream);
  ASSERT_NE(stamp, nullptr);
  EXPECT_EQ(stamp->FileName(), QStringLiteral("c.bmp"));
  TMemoryStream written;
  stamp->SaveToStream(QString(), written);
  EXPECT_EQ(written.Bytes(), Entry("c.bmp", Tagged("bmp", Hex(kRedPixelBmp))));
}

TEST_F(StampStoreTest, SavingWritesTheHeldPictureEvenWhenItsFileIsGone) {
  const QByteArray bmp = QuadrantBmp(8, 4);
  WriteProgramFile(QStringLiteral("keep.bmp"), bmp);
  TStamp_ *stamp = StampMaker(TCoreContext::Get())._Create(QStringLiteral("keep.bmp"));
  ASSERT_NE(stamp, nullptr);
  ASSERT_TRUE(QFile::remove(ProgramPath(QStringLiteral("keep.bmp"))));

  TMemoryStream written;
  stamp->SaveToStream(QStringLiteral("Stamp\\"), written);
  EXPECT_EQ(written.Bytes(), Entry("keep.bmp", Tagged("bmp", bmp)));

  // The PNG form: a PNG picture under the name with ".png".
  TMemoryStream png;
  stamp->SavePngToStream(QStringLiteral("Stamp\\"), png);
  ResetStampMaker(TCoreContext::Get());
  png.SetPosition(0);
  TStamp_ *read = StampMaker(TCoreContext::Get())._Create(png);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->FileName(), QStringLiteral("keep.png"));
  TPicture picture;
  read->LoadImage(picture);
  auto *image = dynamic_cast<TPngImage *>(picture.Graphic());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Image().size(), QSize(8, 4));
  EXPECT_EQ(image->Image().pixelColor(1, 1), QColor(255, 0, 0));
}

TEST_F(StampStoreTest, ReloadTakesOnlyThePicturesOwnFile) {
  WriteProgramFile(QStringLiteral("pic.png"), PlainPng(4, 4, kRed));
  WriteProgramFile(QStringLiteral("gone.png"), PlainPng(4, 4, kRed));
  TMemoryStream entries;
  StampMaker(TCoreContext::Get())
      ._Create(QStringLiteral("pic.png"))
      ->SaveToStream(QString(), entries);
  StampMaker(TCoreContext::Get())
      ._Create(QStringLiteral("gone.png"))
      ->SaveToStream(QString(), entries);
  ResetStampMaker(TCoreContext::Get());
  WriteProgramFile(QStringLiteral("pic.png"), PlainPng(6, 2, kBlue));
  ASSERT_TRUE(QFile::remove(ProgramPath(QStringLiteral("gone.png"))));
  WriteProgramFile(QStringLiteral("Stamp/question.EMF"), QuadrantEmf(40, 20));

  TCoreContext::Get().ReloadPictures = true;
  entries.SetPosition(0);
  TStamp_ *pic = StampMaker(TCoreContext::Get())._Create(entries);
  TStamp_ *gone = StampMaker(TCoreContext::Get())._Create(entries);
  ASSERT_NE(pic, nullptr);
  ASSERT_NE(gone, nullptr);
  const auto firstPixel = [](TStamp_ *aStamp) {
    TPicture picture;
    aStamp->LoadImage(picture);
    auto *png = dynamic_cast<TPngImage *>(picture.Graphic());
    return png ? png->Image().pixelColor(0, 0) : QColor();
  };
  EXPECT_EQ(firstPixel(pic), QColor(0, 0, 255)); // the file's picture
  EXPECT_EQ(pic->Width(), 6);
  EXPECT_EQ(firstPixel(gone), QColor(255, 0, 0)); // the book's, not the placeholder
  EXPECT_EQ(gone->FileName(), QStringLiteral("gone.png"));
}

// ---- A store put in place of the program's, with the program's as parent ----

// The program's store is set aside and the board's put in its place, as the
// user-part board does, and back again. Pictures of both, drawn at one size,
// each draw their own pixels whichever store the context shows, also one
// first decoded while the other store is shown.
TEST_F(StampStoreTest, EachPictureIsDrawnFromTheStoreThatHoldsIt) {
  const TColor white = 0xFFFFFF;
  for (const auto &[name, colour] :
       {std::pair{"red.png", kRed}, std::pair{"blue.png", kBlue}, std::pair{"yellow.png", kYellow},
        std::pair{"white.png", white}})
    WriteProgramFile(QString::fromLatin1(name), PlainPng(40, 20, colour));
  TCoreContext &context = TCoreContext::Get();
  const auto drawn = [](TStamp_ *aStamp) {
    TBitmap page = PageBitmap(60, 40);
    TStillbmp cache(nullptr);
    TStampInfo info;
    info.Rect = Rect(0, 0, 40, 20);
    info.Width = 40;
    info.Height = 20;
    info.Empty = false;
    aStamp->Draw(page.Canvas(), cache, info);
    return page.Pixel(10, 10);
  };
  TStamp_ *red = StampMaker(context)._Create(QStringLiteral("red.png"));
  TStamp_ *yellow = StampMaker(context)._Create(QStringLiteral("yellow.png"));
  ASSERT_TRUE(red && yellow);
  EXPECT_EQ(drawn(red), kRed);

  std::unique_ptr<TStampMaker> program = context.Take<TStampMaker>();
  {
    auto board = std::make_unique<TStampMaker>(&context);
    board->SetParent(program.get());
    context.Put(std::move(board));
  }
  TStamp_ *blue = StampMaker(context)._Create(QStringLiteral("blue.png"));
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(drawn(blue), kBlue);
  EXPECT_EQ(drawn(red), kRed);
  EXPECT_EQ(drawn(yellow), kYellow); // decoded now
  EXPECT_EQ(drawn(blue), kBlue);

  context.Put(std::move(program));
  TStamp_ *whitePicture = StampMaker(context)._Create(QStringLiteral("white.png"));
  ASSERT_NE(whitePicture, nullptr);
  EXPECT_EQ(drawn(whitePicture), white);
  EXPECT_EQ(drawn(yellow), kYellow);
  EXPECT_EQ(drawn(red), kRed);
}

// A store with a parent finds the parent's pictures, but what it reads from
// a stamp entry it keeps as its own, it counts only its own, and a picture
// only the parent holds becomes its own, byte for byte, when it must carry
// it (a part file saved from the board).
TEST_F(StampStoreTest, AStoreLooksUpWhatItLacksInItsParentAndCarriesItsOwn) {
  WriteProgramFile(QStringLiteral("book.png"), PlainPng(4, 4, kRed));
  TStampMaker parent(&TCoreContext::Get());
  TStamp_ *book = parent._Create(QStringLiteral("book.png"));
  ASSERT_NE(book, nullptr);
  const QByteArray bookBytes = book->Bytes();
  ASSERT_TRUE(QFile::remove(ProgramPath(QStringLiteral("book.png"))));
  TStampMaker board(&TCoreContext::Get());
  board.SetParent(&parent);

  EXPECT_EQ(board.FindStamp(QStringLiteral("book.png")), book);
  EXPECT_EQ(board._Create(QStringLiteral("book.png")), book);
  EXPECT_EQ(board.IncUseCount(QStringLiteral("book.png")), 0);
  EXPECT_EQ(board.Count(), 0);
  EXPECT_EQ(book->UseCount(), 0);

  // An entry of a name the parent holds: the board's own picture.
  TMemoryStream entry;
  entry.SetBytes(Entry("book.png", Tagged("png", PlainPng(4, 4, kBlue))));
  TStamp_ *own = board._Create(entry);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, book);
  EXPECT_EQ(board.FindStamp(QStringLiteral("book.png")), own);
  EXPECT_EQ(parent.FindStamp(QStringLiteral("book.png")), book);

  // Carried: a copy of the parent's bytes.
  TStampMaker other(&TCoreContext::Get());
  other.SetParent(&parent);
  EXPECT_TRUE(other.EnsureStamp(QStringLiteral("book.png")));
  ASSERT_EQ(other.Count(), 1);
  EXPECT_NE(other.Items(0), book);
  EXPECT_EQ(other.Items(0)->Bytes(), bookBytes);
  EXPECT_EQ(other.IncUseCount(QStringLiteral("book.png")), 1);
  EXPECT_EQ(book->UseCount(), 0);
}

} // namespace
} // namespace lumora::test
