// The still picture "静止画": its frame fitted to the book window, the grips
// that never turn it, mirroring, the placeholder of a still without a name,
// switching its file, the three makers and the see-through path (pixels),
// its record, the book's image list, and placing a picture that cannot be
// had.
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/model/Interfaces.h"
#include "core/model/MakeInfo.h"
#include "core/pictures/StillFactory.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysInfo.h"
#include "media/stills/Illust.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/MessageBox.h"
#include "shell/books/OpenFile.h"
#include "shell/input/SimpleHandler.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/EmfWriter.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/ObjectRecords.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

const QString kKind = QString::fromUtf16(kIllustKind);

// TColor holds red in the low byte, so pure red is 0x0000FF. The bounds leave room for the small
// shifts that scaling and drawing can bring.
bool IsRed(TColor c) {
  return (c & 0xFF) > 180 && ((c >> 8) & 0xFF) < 80 && ((c >> 16) & 0xFF) < 80;
}
bool IsGreen(TColor c) {
  return (c & 0xFF) < 80 && ((c >> 8) & 0xFF) > 100 && ((c >> 16) & 0xFF) < 80;
}
bool IsBlue(TColor c) {
  return (c & 0xFF) < 80 && ((c >> 8) & 0xFF) < 80 && ((c >> 16) & 0xFF) > 180;
}

// A w x h picture, its left half aLeft and its right half aRight.
QImage Halves(int w, int h, QColor aLeft, QColor aRight) {
  // RGB32 has no alpha, so a picture made here is opaque. An odd width gives the extra column to
  // the right half: 5 becomes 2 and 3.
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(aLeft);
  for (int y = 0; y < h; ++y)
    for (int x = w / 2; x < w; ++x)
      image.setPixelColor(x, y, aRight);
  return image;
}

// Gives each test a book and an empty still store. Save and SaveBytes put a file in the test's
// folder, Make turns its path into a still, and Painted renders that still so that its pixels can
// be read back.
class IllustTest : public BookFixture {
protected:
  void SetUp() override {
    BookFixture::SetUp();
    RegisterStillClasses(ObjClassList());
    ResetStillMaker(TCoreContext::Get());
    // The window that pictures are fitted to; the expected frames in the first test rest on these
    // two numbers.
    book_->WinWidth = 1024;
    book_->WinHeight = 768;
  }
  void TearDown() override {
    // Reset while the context is still running, so that no picture loaded by one test is found by
    // the next.
    ResetStillMaker(TCoreContext::Get());
    BookFixture::TearDown();
  }
  QString Path(const QString &aName) const { return dir_.path() + u'/' + aName; }
  QString Save(const QString &aName, const QImage &aImage) const {
    // EXPECT, since ASSERT cannot be used in a function that returns a value; a failed save is
    // reported and the path is returned all the same.
    EXPECT_TRUE(aImage.save(Path(aName)));
    return Path(aName);
  }
  QString SaveBytes(const QString &aName, const QByteArray &aBytes) const {
    QFile file(Path(aName));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes reach the disk when the local QFile is closed on return, before the caller can use
    // the path.
    file.write(aBytes);
    return Path(aName);
  }
  // A still of aFile made as the page editor makes one: by kind name.
  std::unique_ptr<TCommonObj> Make(const QString &aFile) {
    // The file name is handed over through a shared variable, as CreateObject takes just the kind.
    // It is cleared afterwards so that a later creation does not pick it up.
    CreatingFileName() = aFile;
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(kKind);
    CreatingFileName().clear();
    return made;
  }
  static TIllust *Still(const std::unique_ptr<TCommonObj> &aObj) {
    return dynamic_cast<TIllust *>(aObj.get());
  }
  // aObj painted by its maker onto a white w x h bitmap.
  static TBitmap Painted(TCommonObj &aObj, int w = 120, int h = 80) {
    // White first, so that a pixel the object leaves alone reads 0xFFFFFF.
    TBitmap bitmap(w, h);
    bitmap.Canvas().Brush().SetColor(0xFFFFFF);
    bitmap.Canvas().FillRect({0, 0, w, h});
    // Painting uses what the maker holds, so the re-make comes first to take up flags or
    // transparency changed since the last call.
    aObj.ReMake();
    aObj.Paint(bitmap.Canvas());
    return bitmap;
  }
};

// The smaller of the two ratios decides: 4000 x 1000 is scaled by 1024 / 4000 = 0.256 to 1024 x
// 256, and 500 x 1536 by 768 / 1536 = 0.5 to 250 x 768. A picture that fits inside the window is
// not enlarged.
TEST_F(IllustTest, APictureIsFittedToTheBookWindowKeepingItsProportions) {
  struct Case {
    int w, h;
    TRect want;
  } const cases[] = {
      {4000, 1000, {0, 0, 1024, 256}}, // too wide: the width of the window
      {100, 80, {0, 0, 100, 80}},      // fits: its own size
      {500, 1536, {0, 0, 250, 768}},   // too high: the height of the window
      {0, 50, {0, 0, 0, 50}},          // no width: nothing to divide by
  };
  for (const Case &c : cases)
    EXPECT_EQ(FitStillRect(TCoreContext::Get(), c.w, c.h), c.want) << c.w << " x " << c.h;

  // Placed, a 4000 x 1000 picture takes the fitted frame.
  std::unique_ptr<TCommonObj> made =
      Make(Save(QStringLiteral("wide.png"), Halves(4000, 1000, Qt::red, Qt::blue)));
  TIllust *still = Still(made);
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(still->OrgRect, (TRect{0, 0, 1024, 256}));
  EXPECT_EQ(still->BoundsRect(), (TRect{0, 0, 1024, 256}));
  EXPECT_EQ(still->Param.Text, Path(QStringLiteral("wide.png")));
}

TEST_F(IllustTest, NoGripTurnsAStillAndMirroringTwiceRestoresIt) {
  std::unique_ptr<TCommonObj> made =
      Make(Save(QStringLiteral("a.png"), Halves(40, 20, Qt::red, Qt::blue)));
  TIllust *still = Still(made);
  ASSERT_NE(still, nullptr);
  EXPECT_FALSE(still->ObjInfo().ActType.Contains(atRotate));
  TGrabRect rect(still->Polygon().begin(), still->Polygon().end());
  // The eight grips are asked one by one with a point above the frame; an angle of 0 means that
  // the drag turns nothing.
  for (int grab = 0; grab < 8; ++grab)
    EXPECT_EQ(still->RotateAngle(grab, TRealPoint{30, -40}, rect), 0.0) << grab;

  still->ReverseObj();
  EXPECT_TRUE(still->ImageInfo.Reverse);
  // The mirror flag checked above lives in ImageInfo; SaveInfo has its own flag, which ReverseObj
  // leaves alone.
  EXPECT_FALSE(still->SaveInfo.Reverse);
  still->ReverseObj();
  EXPECT_FALSE(still->ImageInfo.Reverse);
  still->TurnUpside();
  // Turning upside down shows in two places, the transform set of Param and ImageInfo, so both are
  // checked.
  EXPECT_TRUE(still->Param.Transform().Contains(tfUpend));
  EXPECT_TRUE(still->ImageInfo.TurnUpside);
  still->TurnUpside();
  EXPECT_FALSE(still->ImageInfo.TurnUpside);
}

TEST_F(IllustTest, EachKindOfPictureDrawsThroughItsMakerAndMirrored) {
  // The fills use the TColor order too: 0x0000FF is the red left half and 0xFF0000 the blue right
  // one, matching the image saved for the other two files.
  const QByteArray emf = EmfWriter(40, 20)
                             .FillRect(QRect(0, 0, 20, 20), 0x0000FF)
                             .FillRect(QRect(20, 0, 20, 20), 0xFF0000)
                             .Bytes();
  ASSERT_FALSE(emf.isEmpty());
  const QImage halves = Halves(40, 20, Qt::red, Qt::blue);
  struct Case {
    QString file;
    const char *maker;
  } const cases[] = {
      {SaveBytes(QStringLiteral("m.emf"), emf), "metafile"},
      {Save(QStringLiteral("p.png"), halves), "png"},
      {Save(QStringLiteral("b.bmp"), halves), "bitmap"},
  };
  for (const Case &c : cases) {
    std::unique_ptr<TCommonObj> made = Make(c.file);
    TIllust *still = Still(made);
    ASSERT_NE(still, nullptr) << c.maker;
    const std::string what = c.maker;
    // The file's type has to lead to its own maker class; without this check the pixels below
    // could pass with the wrong one.
    if (what == "metafile")
      EXPECT_NE(dynamic_cast<TMakeEMFIllust *>(still->Maker()), nullptr);
    else if (what == "png")
      EXPECT_NE(dynamic_cast<TMakePNGIllust *>(still->Maker()), nullptr);
    else
      EXPECT_NE(dynamic_cast<TMakeBmpIllust *>(still->Maker()), nullptr);
    // Moved by 10, the 40 x 20 frame covers x 10 to 50 and y 10 to 30. So x 15 lies in the left
    // half, x 45 in the right half, and (5, 5) and (55, 20) outside.
    still->Move(TRealPoint{10, 10});
    TBitmap shown = Painted(*still);
    EXPECT_TRUE(IsRed(shown.Pixel(15, 20))) << what << std::hex << " " << shown.Pixel(15, 20);
    EXPECT_TRUE(IsBlue(shown.Pixel(45, 20))) << what << std::hex << " " << shown.Pixel(45, 20);
    EXPECT_EQ(shown.Pixel(5, 5), 0xFFFFFFu) << what;
    EXPECT_EQ(shown.Pixel(55, 20), 0xFFFFFFu) << what;
    // Mirrored, in the same frame: blue on the left.
    still->ReverseObj();
    TBitmap mirrored = Painted(*still);
    EXPECT_TRUE(IsBlue(mirrored.Pixel(15, 20)))
        << what << std::hex << " " << mirrored.Pixel(15, 20);
    EXPECT_TRUE(IsRed(mirrored.Pixel(45, 20))) << what << std::hex << " " << mirrored.Pixel(45, 20);
    EXPECT_EQ(mirrored.Pixel(5, 5), 0xFFFFFFu) << what;
    EXPECT_EQ(mirrored.Pixel(55, 20), 0xFFFFFFu) << what;
  }
}

TEST_F(IllustTest, AStillWithoutANameShowsTheBluePlaceholder) {
  std::unique_ptr<TCommonObj> made =
      Make(Save(QStringLiteral("a.png"), Halves(160, 60, Qt::red, Qt::red)));
  TIllust *still = Still(made);
  ASSERT_NE(still, nullptr);
  // An empty name takes the picture away but the 160 x 60 frame stays. The picture was red, so the
  // blue sampled below cannot come from it.
  ASSERT_TRUE(still->Data(QStringLiteral("ファイル名"), {QString()}));
  ASSERT_TRUE(still->Param.Text.isEmpty());
  TBitmap shown = Painted(*still, 200, 100);
  // 0xFF0000 is pure blue in TColor. The two samples lie near opposite corners, so the fill must
  // reach across the frame.
  EXPECT_EQ(shown.Pixel(2, 2), 0xFF0000u);
  EXPECT_EQ(shown.Pixel(157, 57), 0xFF0000u);
  EXPECT_EQ(shown.Pixel(170, 30), 0xFFFFFFu); // outside
  // White text on both lines: above and below the left-edge middle (y 30).
  int above = 0, below = 0;
  // Counts white pixels in the upper and lower half, leaving out five rows at the top and bottom.
  // A low bound of 10 shows that text is there without depending on the exact shapes of the font.
  for (int y = 5; y < 55; ++y)
    for (int x = 0; x < 160; ++x)
      if (shown.Pixel(x, y) == 0xFFFFFFu) ++(y < 30 ? above : below);
  EXPECT_GT(above, 10);
  EXPECT_GT(below, 10);
}

TEST_F(IllustTest, TheOwnValueIsTheFileNameAndSwitchesThePicture) {
  const QString a = Save(QStringLiteral("a.png"), Halves(40, 20, Qt::red, Qt::red));
  const QString b = Save(QStringLiteral("b.png"), Halves(40, 20, Qt::green, Qt::green));
  std::unique_ptr<TCommonObj> made = Make(a);
  TIllust *still = Still(made);
  ASSERT_NE(still, nullptr);
  EXPECT_TRUE(IsRed(Painted(*still).Pixel(20, 10)));
  QVariantList value;
  ASSERT_TRUE(still->Value(QStringLiteral("固有値"), value));
  EXPECT_EQ(value, QVariantList{a});
  // Another first argument changes nothing, but is answered.
  EXPECT_TRUE(still->Data(QStringLiteral("固有値"), {QVariant(5), b}));
  EXPECT_EQ(still->Param.Text, a);
  // The first argument has to be the object itself for the value to be taken; the second is the
  // new file.
  EXPECT_TRUE(still->Data(QStringLiteral("固有値"), {QVariant::fromValue<TCommonObj *>(still), b}));
  EXPECT_EQ(still->Param.Text, b);
  // Switched without a re-make: painted as the maker now holds it.
  TBitmap shown(60, 40);
  still->Paint(shown.Canvas());
  EXPECT_TRUE(IsGreen(shown.Pixel(20, 10))) << std::hex << shown.Pixel(20, 10);
  EXPECT_FALSE(still->Data(QStringLiteral("音声"), {b}));
}

TEST_F(IllustTest, ASeeThroughStillBlendsOverWhatLiesUnderIt) {
  const QString green = Save(QStringLiteral("g.png"), Halves(60, 40, Qt::green, Qt::green));
  const QImage redImage = Halves(40, 20, Qt::red, Qt::red);
  // Each maker: the PNG's gives way to a bitmap maker, the bitmap's blends
  // into itself.
  for (const QString &red :
       {Save(QStringLiteral("r.png"), redImage), Save(QStringLiteral("r.bmp"), redImage)}) {
    TCustomCompo &page = *book_->WorkPage;
    std::unique_ptr<TCommonObj> under = Make(green);
    std::unique_ptr<TCommonObj> over = Make(red);
    ASSERT_NE(Still(under), nullptr);
    ASSERT_NE(Still(over), nullptr);
    // The higher priority puts the red still in front of the green one, and the move below keeps
    // (25, 20) inside both frames.
    over->Param.Priority = under->Param.Priority + 1;
    over->Move(TRealPoint{10, 10});
    // AddObj takes the object over and hands back a plain pointer, to be used no later than
    // ClearChildren at the end of the pass.
    TCommonObj *back = page.AddObj(std::move(under));
    TCommonObj *front = page.AddObj(std::move(over));
    back->ReMake();
    EXPECT_TRUE(IsRed(Painted(*front).Pixel(25, 20))) << red.toStdString();
    front->Param.Transparency = 50;
    // Just the front still is painted, onto white, so the green must be fetched from the page.
    // Half red over half green gives about 127 for both; over white, blue would be near 127 as
    // well, which the limit of 60 rules out.
    TBitmap shown = Painted(*front);
    EXPECT_NE(dynamic_cast<TMakeBitmap *>(front->Maker()), nullptr);
    const TColor c = shown.Pixel(25, 20);
    EXPECT_GT(c & 0xFF, 90u) << std::hex << c;        // red from the still
    EXPECT_GT((c >> 8) & 0xFF, 50u) << std::hex << c; // green from under it
    EXPECT_LT((c >> 16) & 0xFF, 60u) << std::hex << c;
    // Opaque again, it draws red alone.
    front->Param.Transparency = 0;
    EXPECT_TRUE(IsRed(Painted(*front).Pixel(25, 20))) << red.toStdString();
    // Empties the page so that the bitmap pass does not blend over the stills of the PNG pass.
    page.ClearChildren();
  }
}

// The options written after the drawable block: click 0, snap radius 23.0,
// two spare Int64, then Reverse and TurnUpside.
const QByteArray kOptions = QByteArray::fromHex("0000000000000000"
                                                "0000000000003740"
                                                "0000000000000000"
                                                "0000000000000000"
                                                "01"
                                                "01");

TEST_F(IllustTest, TheRecordHoldsTheNameAndBothFlagsAndReadsBackByteForByte) {
  const QString file = Save(QStringLiteral("a.png"), Halves(40, 20, Qt::red, Qt::blue));
  std::unique_ptr<TCommonObj> made = Make(file);
  TIllust *still = Still(made);
  ASSERT_NE(still, nullptr);
  still->Move(TRealPoint{30, 40});
  still->ReverseObj();
  still->TurnUpside();
  // The options are written alone first to pin their exact bytes; the full record must then end
  // with them, which the shortened record below relies on.
  TMetaStream options;
  still->SaveOption(options);
  EXPECT_EQ(options.Bytes(), kOptions);
  TMetaStream stream;
  still->SaveToStream(stream);
  const QByteArray record = stream.Bytes();
  ASSERT_TRUE(record.endsWith(kOptions));

  // Reads a record twice from its start: the first pass makes an object of the right class, the
  // second loads it. aConsumed tells whether reading stopped exactly at the end.
  auto read = [](const QByteArray &aRecord, bool &aConsumed) {
    TMetaStream in;
    in.SetBytes(aRecord);
    in.SetPosition(0);
    std::unique_ptr<TCommonObj> obj = TMakeInfo2::Get().LoadFromStream(in);
    if (obj) {
      in.SetPosition(0);
      obj->LoadFromStream(in);
    }
    aConsumed = in.Position() == in.Size();
    return obj;
  };
  bool consumed = false;
  std::unique_ptr<TCommonObj> back = read(record, consumed);
  ASSERT_NE(Still(back), nullptr);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(back->Param.Text, file);
  EXPECT_TRUE(Still(back)->ImageInfo.Reverse);
  EXPECT_TRUE(Still(back)->ImageInfo.TurnUpside);
  EXPECT_EQ(back->BoundsRect(), still->BoundsRect());
  TMetaStream again;
  back->SaveToStream(again);
  EXPECT_EQ(again.Bytes(), record);

  // A version 2 record that ends right after the Reverse byte.
  QByteArray shorter = record;
  shorter.chop(1);
  // The record's leading size does not count its own four bytes, so a record of 199 bytes stores
  // 195. It is rewritten to fit the dropped byte.
  const int32_t size = int32_t(shorter.size() - 4);
  shorter.replace(0, 4, QByteArray(reinterpret_cast<const char *>(&size), 4));
  std::unique_ptr<TCommonObj> old = read(shorter, consumed);
  ASSERT_NE(Still(old), nullptr);
  EXPECT_TRUE(consumed);
  EXPECT_TRUE(Still(old)->ImageInfo.Reverse);
  // The missing byte leaves the flag at false, though the still that was written was upside down.
  EXPECT_FALSE(Still(old)->ImageInfo.TurnUpside);

  // Without its picture anywhere, the record reads as the placeholder,
  // which writes it back as it was.
  ASSERT_TRUE(QFile::remove(file));
  // The store is emptied too, as it could otherwise still supply the removed picture.
  ResetStillMaker(TCoreContext::Get());
  std::unique_ptr<TCommonObj> gone = read(record, consumed);
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(gone->ObjInfo().Name, QStringLiteral("仮オブジェクト"));
  TMetaStream kept;
  gone->SaveToStream(kept);
  EXPECT_EQ(kept.Bytes(), record);
  // Reading must leave the shared creation name empty even when the picture was not found, or the
  // next object made could inherit it.
  EXPECT_TRUE(CreatingFileName().isEmpty());
}

TEST_F(IllustTest, ANameIsFoundWhateverItsCaseOnDiskAndInTheStore) {
  const QString upper = Save(QStringLiteral("CAT.PNG"), Halves(40, 20, Qt::red, Qt::red));
  const QString lower = Path(QStringLiteral("cat.png"));
  EXPECT_EQ(StillFilePath(TCoreContext::StartedOrNull(), upper), upper);
  // Asked for in lower case, the path comes back as it is spelled on disk.
  EXPECT_EQ(StillFilePath(TCoreContext::StartedOrNull(), lower), upper);
  std::unique_ptr<TCommonObj> made = Make(lower);
  ASSERT_NE(Still(made), nullptr);
  EXPECT_TRUE(IsRed(Painted(*made).Pixel(20, 10)));
  // Both spellings lead to one entry in the store, so the picture is not held twice.
  EXPECT_EQ(StillMaker(TCoreContext::Get()).FindStill(lower),
            StillMaker(TCoreContext::Get()).FindStill(upper));
  EXPECT_EQ(StillMaker(TCoreContext::Get()).IncUseCount(lower), 1);

  // A name relative to the program folder is found beside the program once,
  // then by that path in the store: never read from the file again.
  ASSERT_TRUE(made->Data(QStringLiteral("ファイル名"), {QStringLiteral("cat.png")}));
  EXPECT_TRUE(IsRed(Painted(*made).Pixel(20, 10)));
  ASSERT_TRUE(QFile::remove(upper));
  EXPECT_EQ(Still(made)->Still(), StillMaker(TCoreContext::Get()).FindStill(upper));
}

TEST_F(IllustTest, TheMediaFileInterfaceChecksAndNormalisesTheName) {
  auto box = std::make_unique<TRecordBox>();
  TRecordBox *messages = box.get();
  SetMessageBox(std::move(box));
  const QString a = Save(QStringLiteral("a.png"), Halves(40, 20, Qt::red, Qt::red));
  const QString wav = SaveBytes(QStringLiteral("a.wav"), QByteArray("RIFF"));
  std::unique_ptr<TCommonObj> made = Make(a);
  auto *media = Supports<IQvMediaPlay>(made.get());
  ASSERT_NE(media, nullptr);
  EXPECT_TRUE(media->IsValidFileName(made.get(), a));
  EXPECT_FALSE(media->IsValidFileName(made.get(), wav));
  // The list holds one message, so the valid name above raised none.
  EXPECT_EQ(messages->shown, QStringList{QStringLiteral("拡張子が正しくありません。（") + wav +
                                         QStringLiteral("）")});
  // The property box's change: the name given, normalised, in Param.Text.
  media->InitFileName(made.get(), QStringLiteral("sub/../a.png"), false);
  // The name is cleaned as text: "sub/../a.png" shrinks to "a.png", although no folder "sub" was
  // made.
  EXPECT_EQ(made->Param.Text, QStringLiteral("a.png"));
  EXPECT_EQ(media->FileName(), QStringLiteral("a.png"));
  SetMessageBox(nullptr);
}

TEST_F(IllustTest, AStillShowsFromTheBooksImageListWhenItsFileIsGone) {
  auto box = std::make_unique<TRecordBox>();
  TRecordBox *messages = box.get();
  SetMessageBox(std::move(box));
  const QString file = Save(QStringLiteral("a.png"), Halves(40, 20, Qt::red, Qt::blue));
  std::unique_ptr<TCommonObj> made = Make(file);
  ASSERT_NE(Still(made), nullptr);
  made->Move(TRealPoint{10, 10});
  Still(made)->ReverseObj();
  book_->Pages(1)->AddObj(std::move(made));
  const QString saved = Path(QStringLiteral("book.lmm"));
  ASSERT_TRUE(book_->SaveToFile(saved, QString()));

  // Elsewhere: neither the picture file nor the store has it.
  ASSERT_TRUE(QFile::remove(file));
  // Clearing both sources leaves the image list inside the saved book as the place the picture has
  // to come from.
  ResetStillMaker(TCoreContext::Get());
  TOpenFile opener(*book_, nullptr, saved, QStringLiteral("編集"));
  const TOpenResult result = opener.Open();
  ASSERT_TRUE(result.Opened()) << result.Message.toStdString();
  EXPECT_EQ(messages->shown, QStringList());
  ASSERT_EQ(book_->Pages(1)->Count(), 1);
  auto *still = dynamic_cast<TIllust *>(book_->Pages(1)->Items(0));
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(still->Param.Text, file);
  EXPECT_TRUE(still->ImageInfo.Reverse);
  TBitmap shown = Painted(*still);
  EXPECT_TRUE(IsBlue(shown.Pixel(15, 20))) << std::hex << shown.Pixel(15, 20);
  EXPECT_TRUE(IsRed(shown.Pixel(45, 20))) << std::hex << shown.Pixel(45, 20);

  // Presenting reads the page again with the presentation's classes: the
  // still runs and shows from the same store.
  const QByteArray record = ObjectRecord(*still);
  // The mode decides which classes the loader makes. It is set back before the next assertion, so
  // a failure there cannot leave it switched.
  TMakeInfo2::Get().SysMode = smExec;
  TMetaStream in;
  in.SetBytes(record);
  in.SetPosition(0);
  std::unique_ptr<TCommonObj> presented = TMakeInfo2::Get().LoadFromStream(in);
  TMakeInfo2::Get().SysMode = smAuthor;
  ASSERT_NE(Still(presented), nullptr);
  in.SetPosition(0);
  presented->LoadFromStream(in);
  EXPECT_NE(presented->Ex(), nullptr);
  EXPECT_TRUE(IsBlue(Painted(*presented).Pixel(15, 20)));
  SetMessageBox(nullptr);
}

TEST_F(IllustTest, ADamagedStillInABookKeepsItsBytesAndTheRestOfTheBookLoads) {
  auto box = std::make_unique<TRecordBox>();
  TRecordBox *messages = box.get();
  SetMessageBox(std::move(box));
  const QString file = Save(QStringLiteral("a.png"), Halves(40, 20, Qt::red, Qt::blue));
  std::unique_ptr<TCommonObj> first = Make(file);
  std::unique_ptr<TCommonObj> second = Make(file);
  ASSERT_NE(Still(first), nullptr);
  // Moved so that its record differs from the first one's; the bytes searched for below then
  // belong to the first still.
  second->Move(TRealPoint{100, 0});
  const QByteArray damaged = ObjectRecord(*first);
  book_->Pages(1)->AddObj(std::move(first));
  book_->Pages(1)->AddObj(std::move(second));
  const QString saved = Path(QStringLiteral("book.lmm"));
  ASSERT_TRUE(book_->SaveToFile(saved, QString()));
  QFile in(saved);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QByteArray bytes = in.readAll();
  in.close();
  const qsizetype at = bytes.indexOf(damaged);
  ASSERT_GT(at, 0);
  // Version 1.5 at the same length: the options then read as four strings,
  // the last of them longer than the record.
  const float version = 1.5f;
  // Bytes 4 to 7 hold the version, behind the record's size. Overwriting them in place keeps the
  // file's length, so what follows stays where it was.
  bytes.replace(at + 4, 4, QByteArray(reinterpret_cast<const char *>(&version), 4));
  const QByteArray kept = bytes.mid(at, damaged.size());
  QFile out(saved);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
  out.close();

  TOpenFile opener(*book_, nullptr, saved, QStringLiteral("編集"));
  const TOpenResult result = opener.Open();
  ASSERT_TRUE(result.Opened()) << result.Message.toStdString();
  // One message, for the opener to show, naming the book.
  EXPECT_EQ(messages->shown, QStringList());
  EXPECT_TRUE(result.Message.startsWith(QStringLiteral("このファイルは壊れています。\n") + saved))
      << result.Message.toStdString();
  ASSERT_EQ(book_->Pages(1)->Count(), 2);
  TCommonObj *placeholder = book_->Pages(1)->Items(0);
  EXPECT_EQ(placeholder->ObjInfo().Name, QStringLiteral("仮オブジェクト"));
  // Compared with the altered bytes, not the ones first saved: the placeholder must give back what
  // it read.
  EXPECT_EQ(ObjectRecord(*placeholder), kept);
  // The second still loads as usual, so the damage stays within one record.
  EXPECT_NE(dynamic_cast<TIllust *>(book_->Pages(1)->Items(1)), nullptr);
  SetMessageBox(nullptr);
}

// Placing from the palette or by a drop, through the author's handler.
class IllustPlacingTest : public HandlerFixture<TSimpleHandler> {};

TEST_F(IllustPlacingTest, APictureThatCannotBeHadIsNamedAndNothingIsPlaced) {
  QFile bad(dir_.path() + QStringLiteral("/bad.png"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // This file exists but does not decode, while none.png is not there at all; the two cases have
  // different messages.
  bad.write("not a picture");
  bad.close();
  struct Case {
    QString file;
    QString message;
  } const cases[] = {
      {dir_.path() + QStringLiteral("/none.png"),
       QStringLiteral("絵のファイル「none.png」がないため、静止画を置けません。")},
      {dir_.path() + QStringLiteral("/bad.png"),
       QStringLiteral("絵のファイル「bad.png」が読めないため、静止画を置けません。")},
  };
  for (const Case &c : cases) {
    const int before = Page().Count();
    CreatingFileName() = c.file;
    SysInfo().SetSelectObj(kKind);
    SysInfo().SetSelectedFile(c.file);
    try {
      handler_->MakeNewObj();
      ADD_FAILURE() << "placed " << c.file.toStdString();
    } catch (const Exception &e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // The count shows that the failed attempt left no half-made object on the page.
    EXPECT_EQ(Page().Count(), before);
  }
  // A good picture is placed.
  QImage(30, 20, QImage::Format_RGB32).save(dir_.path() + QStringLiteral("/ok.png"));
  CreatingFileName() = dir_.path() + QStringLiteral("/ok.png");
  SysInfo().SetSelectObj(kKind);
  SysInfo().SetSelectedFile(CreatingFileName());
  TCommonObj *placed = handler_->MakeNewObj();
  ASSERT_NE(dynamic_cast<TIllust *>(placed), nullptr);
  EXPECT_EQ(placed->Param.Text, dir_.path() + QStringLiteral("/ok.png"));
}

} // namespace
} // namespace lumora::test
