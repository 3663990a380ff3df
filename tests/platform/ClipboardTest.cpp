// The clipboard's pictures: a bitmap first, else EMF bytes, else any image
// data Qt decodes; nothing when none of them is offered. The format test's
// order of preference, the private format's bytes, text and local files.
#include "platform/ui/Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"
#include "tests/support/EmfWriter.h"

namespace lumora {
namespace {

// The clipboard belongs to the whole process, not to one test, so it is emptied on both sides of
// every test. Without that, an offer left by one test could satisfy or spoil the checks of the
// next.
class ClipboardTest : public testing::Test {
protected:
  void SetUp() override { ClipboardClear(); }
  void TearDown() override { ClipboardClear(); }
};

// Width and height differ, and the one blue pixel sits in the last column of the last row. A
// picture that comes back mirrored, turned or with red and blue swapped therefore fails the pixel
// checks.
QImage ClipboardImage() {
  QImage image(5, 3, QImage::Format_RGB32);
  image.fill(Qt::red);
  image.setPixel(4, 2, qRgb(0, 0, 255));
  return image;
}

QByteArray Emf() {
  return EmfWriter(30, 20).FillRect(QRect(0, 0, 30, 20), clRed).Bytes();
}

TEST_F(ClipboardTest, BitmapComesFirst) {
  TBitmap bitmap;
  bitmap.SetImage(ClipboardImage());
  ClipboardSetBitmap(bitmap);
  EXPECT_TRUE(ClipboardHasBitmap());
  EXPECT_FALSE(ClipboardHasMetafile());
  TPicture picture;
  ASSERT_TRUE(ClipboardGetPicture(picture));
  // The picture hands out its graphic by base type, so the cast tells which kind was stored. It
  // gives null for a metafile, and the assertion stops the test before the pointer is used.
  const auto *taken = dynamic_cast<const TBitmap *>(picture.Graphic());
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->Width(), 5);
  EXPECT_EQ(taken->Pixel(4, 2), clBlue);
  EXPECT_EQ(taken->Pixel(0, 0), clRed);
}

TEST_F(ClipboardTest, MetafileBytesAreTakenAsAMetafile) {
  const QByteArray emf = Emf();
  // Two empty arrays would compare equal further down, so the writer must have produced something
  // first.
  ASSERT_FALSE(emf.isEmpty());
  ClipboardSetMetafile(emf);
  EXPECT_FALSE(ClipboardHasBitmap());
  EXPECT_TRUE(ClipboardHasMetafile());
  TPicture picture;
  ASSERT_TRUE(ClipboardGetPicture(picture));
  const auto *metafile = dynamic_cast<const TMetafile *>(picture.Graphic());
  ASSERT_NE(metafile, nullptr);
  // The bytes come back exactly as offered, which a metafile drawn anew or encoded again would not
  // promise.
  EXPECT_EQ(metafile->OriginalBytes(), emf);
  EXPECT_EQ(metafile->Width(), 30);
}

// Bad EMF bytes are no picture; image data of another type is decoded; an
// empty clipboard gives nothing and leaves the holder alone.
TEST_F(ClipboardTest, OtherOffersAndNone) {
  TPicture picture;
  // The 2 by 2 bitmap is a marker: the width is still 2 after both refused calls, and becomes 5
  // only once the PNG is taken.
  picture.Bitmap().SetSize(2, 2);
  ClipboardSetMetafile("not an EMF");
  EXPECT_FALSE(ClipboardGetPicture(picture));
  ClipboardClear();
  EXPECT_FALSE(ClipboardGetPicture(picture));
  EXPECT_EQ(picture.Width(), 2);

  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(ClipboardImage().save(&buffer, "PNG"));
  auto data = std::make_unique<QMimeData>();
  // The subtype is made up and names no known format, so the decoder has to recognise the PNG from
  // its bytes.
  data->setData(QStringLiteral("image/x-other-png"), png);
  // The clipboard takes ownership of the data, hence release(); a pointer still held here would
  // delete it a second time.
  QGuiApplication::clipboard()->setMimeData(data.release());
  ASSERT_TRUE(ClipboardGetPicture(picture));
  ASSERT_NE(dynamic_cast<const TBitmap *>(picture.Graphic()), nullptr);
  EXPECT_EQ(picture.Width(), 5);
}

// Offers exactly the given MIME data.
void Offer(std::unique_ptr<QMimeData> aData) {
  QGuiApplication::clipboard()->setMimeData(aData.release());
}

// The rows do not form one straight ranking. Text beats pictures and pictures beat files, yet
// files beat text when the two come together, as a file manager offers paths in both forms. A
// change to the order has to keep all three relations.
TEST_F(ClipboardTest, FormatFollowsTheOrderOfPreference) {
  const QList<QUrl> localFiles = {QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")),
                                  QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt"))};
  const struct {
    const char *name;
    bool exData, text, bitmap, emf, otherImage, files, webUrl;
    int format;
  } cases[] = {
      {"everything", true, true, true, true, true, true, false, kClipExData},
      {"text before pictures", false, true, true, true, true, false, false, kClipText},
      {"files win over their paths as text", false, true, false, false, false, true, false,
       kClipFiles},
      {"bitmap before metafile", false, false, true, true, true, true, false, kClipBitmap},
      {"metafile before other images", false, false, false, true, true, false, false,
       kClipMetafile},
      {"other image data", false, false, false, false, true, true, false, kClipPicture},
      {"local files", false, false, false, false, false, true, false, kClipFiles},
      {"a web address is text", false, true, false, false, false, false, true, kClipText},
      {"a web address alone is nothing", false, false, false, false, false, false, true, kClipNone},
      {"nothing", false, false, false, false, false, false, false, kClipNone},
  };
  for (const auto &c : cases) {
    auto data = std::make_unique<QMimeData>();
    if (c.exData) data->setData(QString::fromLatin1(kExDataMimeType), "x");
    if (c.text) data->setText(QStringLiteral("text"));
    if (c.bitmap) data->setImageData(ClipboardImage());
    if (c.emf) data->setData(QString::fromLatin1(kEmfMimeType), Emf());
    // One letter is no decodable image, yet the row expects kClipPicture: the format is chosen by
    // the offered type, without decoding the data.
    if (c.otherImage) data->setData(QStringLiteral("image/x-other"), "x");
    QList<QUrl> urls;
    if (c.files) urls = localFiles;
    // A web address goes into the same URL list but does not count as a file. With text beside it
    // the answer is kClipText, alone it is kClipNone.
    if (c.webUrl) urls << QUrl(QStringLiteral("https://example.org/a.png"));
    if (!urls.isEmpty()) data->setUrls(urls);
    Offer(std::move(data));
    EXPECT_EQ(ClipboardFormat(), c.format) << c.name;
  }
  // The last row left an empty data object on the clipboard; a cleared clipboard is a separate
  // case.
  ClipboardClear();
  EXPECT_EQ(ClipboardFormat(), kClipNone);
}

TEST_F(ClipboardTest, PrivateBytesTextAndFiles) {
  // The length is given because the bytes begin with a zero, where a C string would end: 2 bytes,
  // 7 letters and 2 more bytes make 11.
  const QByteArray bytes("\x00\x01records\x00\xff", 11);
  ClipboardSetExData(bytes);
  EXPECT_TRUE(ClipboardHasExData());
  EXPECT_EQ(ClipboardExData(), bytes);
  EXPECT_TRUE(ClipboardText().isEmpty());
  // One call replaces everything the clipboard held.
  ClipboardSetMetafile(Emf());
  EXPECT_FALSE(ClipboardHasExData());
  EXPECT_TRUE(ClipboardExData().isEmpty());

  auto data = std::make_unique<QMimeData>();
  // Tab and CR LF must come back untouched, and the text set here wins over the URLs offered with
  // it.
  data->setText(QStringLiteral("一\t二\r\n"));
  // The web address in the middle is dropped, and the two local paths keep their order.
  data->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/絵.png")),
                 QUrl(QStringLiteral("https://example.org/x.png")),
                 QUrl::fromLocalFile(QStringLiteral("/tmp/b.wav"))});
  Offer(std::move(data));
  EXPECT_EQ(ClipboardText(), QStringLiteral("一\t二\r\n"));
  EXPECT_EQ(ClipboardFiles(),
            QStringList({QStringLiteral("/tmp/絵.png"), QStringLiteral("/tmp/b.wav")}));
  ClipboardClear();
  EXPECT_TRUE(ClipboardFiles().isEmpty());
}

} // namespace
} // namespace lumora
