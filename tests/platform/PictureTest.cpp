// Picture file forms: decoding, byte-exact writing of what was read, and
// refusing bad data with the project's exception instead of crashing.
#include <QBuffer>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/JpegImage.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/PngImage.h"
#include "platform/graphics/PngRgb.h"
#include "platform/system/Exception.h"
#include "support/GraphicStreams.h"

namespace lumora {
namespace {

// A small picture with distinct blocks of colour and, optionally, alpha.
QImage TestImage(int w, int h, bool alpha) {
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int r = x < w / 2 ? 220 : 30;
      const int g = y < h / 2 ? 200 : 40;
      const int b = (x + y) % 2 ? 60 : 180;
      image.setPixel(x, y, qRgba(r, g, b, alpha ? (x * 255 / (w - 1)) : 255));
    }
  return image;
}

QByteArray QtEncoded(const QImage &image, const char *format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return bytes;
}

uint32_t Crc32(const QByteArray &data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char ch : data) {
    crc ^= uint8_t(ch);
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutU32BE(QByteArray &b, int at, uint32_t v) {
  qToBigEndian(v, reinterpret_cast<uchar *>(b.data()) + at);
}

TEST(PictureTest, JpegDecodesWhatItEncodesAndKeepsTheFileBytes) {
  const QImage source = TestImage(32, 16, false);
  const QByteArray file = TJpegImage::Encode(source, 95);
  ASSERT_TRUE(file.startsWith("\xFF\xD8"));

  TJpegImage jpeg;
  test::LoadGraphic(jpeg, file);
  ASSERT_EQ(jpeg.Width(), 32);
  ASSERT_EQ(jpeg.Height(), 16);
  for (QPoint p : {QPoint(4, 4), QPoint(27, 4), QPoint(4, 12), QPoint(27, 12)}) {
    const QColor want = source.pixelColor(p);
    const QColor got = jpeg.Image().pixelColor(p);
    EXPECT_NEAR(got.red(), want.red(), 40);
    EXPECT_NEAR(got.green(), want.green(), 40);
  }
  EXPECT_EQ(test::GraphicBytes(jpeg), file);

  // Changed pixels are encoded again at the chosen quality.
  jpeg.SetCompressionQuality(50);
  jpeg.SetImage(source);
  const QByteArray again = test::GraphicBytes(jpeg);
  EXPECT_NE(again, file);
  EXPECT_EQ(again, TJpegImage::Encode(source, 50));
}

// The pixels go into the memory given when it fits the picture and no
// other image shares it, and are the same pixels either way; a picture
// loaded from pixels decoded already is the picture read from its bytes.
TEST(PictureTest, DecodingIntoGivenMemoryGivesThePixelsOfAFreshDecode) {
  const QImage source = TestImage(32, 16, true);
  const QImage grey = source.convertToFormat(QImage::Format_Grayscale8);
  struct Case {
    const char *what;
    QByteArray file;
    std::function<QImage(const QByteArray &, QImage)> decode;
    QImage into;
    bool shared; // another image holds the memory too
    bool used;   // the pixels go into it
  } const cases[] = {
      {"png", TPngImage::Encode(source), TPngImage::Decode,
       QImage(32, 16, TPngImage::kDecodedFormat), false, true},
      {"png, shared", TPngImage::Encode(source), TPngImage::Decode,
       QImage(32, 16, TPngImage::kDecodedFormat), true, false},
      {"png, other size", TPngImage::Encode(source), TPngImage::Decode,
       QImage(16, 16, TPngImage::kDecodedFormat), false, false},
      {"jpg", TJpegImage::Encode(source, 90), TJpegImage::Decode,
       QImage(32, 16, TJpegImage::kDecodedFormat), false, true},
      {"jpg, grey", TJpegImage::Encode(grey, 90), TJpegImage::Decode,
       QImage(32, 16, TJpegImage::kDecodedFormat), false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QImage into = c.into.copy();
    into.fill(Qt::magenta);
    const QImage before = into.copy();
    const QImage holder = c.shared ? into : QImage();
    const uchar *memory = into.constBits();
    const QImage fresh = c.decode(c.file, QImage());
    const QImage decoded = c.decode(c.file, std::move(into));
    EXPECT_EQ(decoded, fresh);
    EXPECT_EQ(decoded.format(), fresh.format());
    if (c.used) EXPECT_EQ(decoded.constBits(), memory);
    // Memory another image holds is left alone.
    if (c.shared) EXPECT_EQ(holder, before);
  }

  const QByteArray png = TPngImage::Encode(source);
  TPngImage read, given;
  test::LoadGraphic(read, png);
  given.LoadDecoded(png, TPngImage::Decode(png));
  EXPECT_EQ(given.Image(), read.Image());
  EXPECT_EQ(test::GraphicBytes(given), png);
  const QByteArray jpg = TJpegImage::Encode(source, 90);
  TJpegImage readJpeg, givenJpeg;
  test::LoadGraphic(readJpeg, jpg);
  givenJpeg.LoadDecoded(jpg, TJpegImage::Decode(jpg));
  EXPECT_EQ(givenJpeg.Image(), readJpeg.Image());
  EXPECT_EQ(test::GraphicBytes(givenJpeg), jpg);
}

TEST(PictureTest, JpegWithoutItsEndMarkerStillLoads) {
  const QByteArray file = TJpegImage::Encode(TestImage(16, 16, false), 90);
  TJpegImage jpeg;
  test::LoadGraphic(jpeg, file.left(file.size() - 2));
  EXPECT_EQ(jpeg.Width(), 16);
}

TEST(PictureTest, PngDecodesEveryColourTypeExactly) {
  QImage indexed(7, 5, QImage::Format_Indexed8);
  indexed.setColorTable({qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 128), qRgba(0, 0, 0, 0)});
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      indexed.setPixel(x, y, uint((x + y) % 3));
  const QImage sources[] = {
      TestImage(9, 6, true),
      TestImage(9, 6, false).convertToFormat(QImage::Format_RGB888),
      TestImage(9, 6, false).convertToFormat(QImage::Format_Grayscale8),
      TestImage(9, 6, false).convertToFormat(QImage::Format_Grayscale16),
      TestImage(9, 6, false).convertToFormat(QImage::Format_RGBA64),
      TestImage(9, 6, false).convertToFormat(QImage::Format_Mono),
      indexed,
  };
  for (const QImage &source : sources) {
    SCOPED_TRACE(int(source.format()));
    const QImage want = source.convertToFormat(QImage::Format_ARGB32);
    for (const QByteArray &file : {TPngImage::Encode(source), QtEncoded(source, "PNG")}) {
      TPngImage png;
      test::LoadGraphic(png, file);
      ASSERT_EQ(png.Image().size(), want.size());
      // Decoded straight into the format the drawing code takes.
      EXPECT_EQ(png.Image().format(), QImage::Format_ARGB32);
      for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
          ASSERT_EQ(png.Image().pixel(x, y), want.pixel(x, y)) << x << "," << y;
      EXPECT_EQ(test::GraphicBytes(png), file);
    }
  }
}

// A PNG file of 8-bit RGB pixels built chunk by chunk: aRows are the
// stored rows (each with its filter byte), in the passes' order when
// aInterlaced; aTrns, when given, is the tRNS chunk's data. The compressed
// rows are split over aPixelChunks IDAT chunks.
QByteArray RgbPng(int w, int h, bool aInterlaced, const QByteArray &aRows,
                  const QByteArray &aTrns = {}, int aPixelChunks = 1) {
  QByteArray file("\x89PNG\r\n\x1A\n", 8);
  const auto chunk = [&file](const char *aType, const QByteArray &aData) {
    QByteArray typed = QByteArray(aType) + aData;
    QByteArray head(4, '\0');
    PutU32BE(head, 0, uint32_t(aData.size()));
    QByteArray crc(4, '\0');
    PutU32BE(crc, 0, Crc32(typed));
    file += head + typed + crc;
  };
  QByteArray header(13, '\0');
  PutU32BE(header, 0, uint32_t(w));
  PutU32BE(header, 4, uint32_t(h));
  header[8] = 8; // bit depth
  header[9] = 2; // RGB
  header[12] = aInterlaced ? 1 : 0;
  chunk("IHDR", header);
  if (!aTrns.isEmpty()) chunk("tRNS", aTrns);
  const QByteArray deflated = qCompress(aRows).mid(4); // without Qt's length prefix
  const qsizetype step = deflated.size() / aPixelChunks + 1;
  for (qsizetype at = 0; at < deflated.size(); at += step)
    chunk("IDAT", deflated.mid(at, step));
  chunk("IEND", {});
  return file;
}

// What libpng makes of aFile through Qt's own reader, as Format_ARGB32.
QImage QtDecoded(const QByteArray &aFile) {
  return QImage::fromData(aFile, "PNG").convertToFormat(QImage::Format_ARGB32);
}

// Stored rows of random bytes after random filter bytes: every such stream
// is a valid picture, and each filter meets every kind of neighbour.
QByteArray RandomRows(int w, int h, uint32_t aSeed) {
  QByteArray rows;
  for (int y = 0; y < h; ++y) {
    aSeed = aSeed * 1664525u + 1013904223u;
    rows += char((aSeed >> 24) % 5);
    for (int i = 0; i < w * 3; ++i) {
      aSeed = aSeed * 1664525u + 1013904223u;
      rows += char(aSeed >> 24);
    }
  }
  return rows;
}

// The photograph's decoder without libpng gives exactly libpng's pixels:
// every filter, pictures one pixel wide or high, pixels over several chunks,
// a file cut off after them, an image given to decode into or not.
TEST(PictureTest, PngRgbWithoutLibpngGivesLibpngsPixels) {
  const QSize sizes[] = {{1, 1}, {1, 9}, {9, 1}, {37, 23}, {64, 40}};
  uint32_t seed = 7;
  for (const QSize size : sizes) {
    for (const int chunks : {1, 3}) {
      SCOPED_TRACE(QStringLiteral("%1x%2 in %3")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(chunks)
                       .toStdString());
      const QByteArray file = RgbPng(size.width(), size.height(), false,
                                     RandomRows(size.width(), size.height(), ++seed), {}, chunks);
      const QImage want = QtDecoded(file);
      ASSERT_EQ(want.size(), size);
      for (const QByteArray &bytes : {file, file.left(file.size() - 12)}) {
        QImage fresh;
        ASSERT_TRUE(DecodeRgbPng(bytes, fresh));
        EXPECT_EQ(fresh, want);
        QImage given(size, QImage::Format_ARGB32);
        given.fill(0x12345678);
        const uchar *bits = given.constBits();
        ASSERT_TRUE(DecodeRgbPng(bytes, given));
        EXPECT_EQ(given.constBits(), bits);
        EXPECT_EQ(given, want);
        EXPECT_EQ(TPngImage::Decode(bytes), want);
      }
    }
  }
}

// What it does not take, or finds not as expected, goes to libpng, which
// decodes it or refuses it as before.
TEST(PictureTest, PngRgbWithoutLibpngDeclinesTheRest) {
  const QByteArray rows = RandomRows(5, 4, 99);
  QByteArray badFilter = rows;
  badFilter[0] = 5;
  QByteArray badChecksum = RgbPng(5, 4, false, rows);
  badChecksum[badChecksum.size() - 16] = char(badChecksum[badChecksum.size() - 16] ^ 1);
  const QByteArray whole = RgbPng(5, 4, false, rows);
  struct Case {
    const char *name;
    QByteArray file;
    bool decodes;
  } const cases[] = {
      // Adam7 on 2 x 2: a pixel in pass 1, one in pass 6, a row in pass 7.
      {"interlaced", RgbPng(2, 2, true, QByteArray(15, '\0')), true},
      {"transparent colour", RgbPng(5, 4, false, rows, QByteArray(6, '\0')), true},
      {"with alpha", TPngImage::Encode(TestImage(9, 6, true)), true},
      {"grey", QtEncoded(TestImage(9, 6, false).convertToFormat(QImage::Format_Grayscale8), "PNG"),
       true},
      {"16-bit", QtEncoded(TestImage(9, 6, false).convertToFormat(QImage::Format_RGBA64), "PNG"),
       true},
      {"a filter that does not exist", RgbPng(5, 4, false, badFilter), false},
      {"a pixel chunk's checksum wrong", badChecksum, false},
      {"rows cut short", RgbPng(5, 4, false, rows.left(rows.size() - 3)), false},
      {"rows to spare", RgbPng(5, 4, false, rows + QByteArray(7, 'x')), true},
      {"cut inside the pixels", whole.left(whole.size() - 20), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QImage image;
    EXPECT_FALSE(DecodeRgbPng(c.file, image));
    const QImage want = QtDecoded(c.file);
    if (c.decodes) {
      ASSERT_FALSE(want.isNull());
      EXPECT_EQ(TPngImage::Decode(c.file), want);
    } else {
      EXPECT_THROW(TPngImage::Decode(c.file), std::exception);
    }
  }
}

// 8-bit RGB files come out as the same ARGB32 pixels whatever the rows'
// order, and a transparent colour named in a tRNS chunk is kept.
TEST(PictureTest, PngRgbRowsDecodeExactly) {
  const QByteArray red("\xFF\x00\x00", 3), green("\x00\x80\x00", 3);
  const QByteArray blue("\x00\x00\xFF", 3), grey("\x40\x40\x40", 3);
  const QByteArray f(1, '\0'); // filter: none
  const QByteArray rows = f + red + green + f + blue + grey;
  // Adam7 on 2 x 2: (0,0) in pass 1, (1,0) in pass 6, the second row in 7.
  const QByteArray passes = f + red + f + green + f + blue + grey;
  const QByteArray greenIsClear("\x00\x00\x00\x80\x00\x00", 6);
  struct Case {
    const char *name;
    QByteArray file;
    QRgb seeThroughGreen;
  };
  const QRgb opaqueGreen = qRgb(0, 0x80, 0);
  const Case cases[] = {
      {"rows", RgbPng(2, 2, false, rows), opaqueGreen},
      {"interlaced", RgbPng(2, 2, true, passes), opaqueGreen},
      {"transparent colour", RgbPng(2, 2, false, rows, greenIsClear), qRgba(0, 0x80, 0, 0)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image = TPngImage::Decode(c.file);
    ASSERT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(image.pixel(0, 0), qRgb(0xFF, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), c.seeThroughGreen);
    EXPECT_EQ(image.pixel(0, 1), qRgb(0, 0, 0xFF));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0x40, 0x40, 0x40));
  }
}

TEST(PictureTest, PngCutAfterThePixelsStillLoads) {
  const QByteArray file = TPngImage::Encode(TestImage(8, 8, true));
  TPngImage png;
  test::LoadGraphic(png, file.left(file.size() - 12)); // without IEND
  EXPECT_EQ(png.Width(), 8);
}

// A PNG drawn larger or smaller: an opaque one reads as the photographs
// (RGB32) read, the fast way; one with transparency keeps it; a copy still
// draws once the picture it was taken from is gone.
TEST(PictureTest, PngDrawnStretchedReadsOpaquePixelsAsPhotosAndKeepsTransparency) {
  const auto drawn = [](const std::function<void(TCanvas &)> &aDraw) {
    QImage page(23, 17, QImage::Format_RGB32);
    page.fill(Qt::white);
    TCanvas canvas(&page);
    aDraw(canvas);
    return page;
  };
  const TRect stretched{2, 1, 21, 16};
  for (const bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "with transparency" : "opaque");
    // An opaque picture is written as RGB, as photographs are.
    const QImage source = alpha ? TestImage(40, 30, true)
                                : TestImage(40, 30, false).convertToFormat(QImage::Format_RGB32);
    auto png = std::make_unique<TPngImage>();
    test::LoadGraphic(*png, TPngImage::Encode(source));
    const QImage want = drawn([&](TCanvas &aCanvas) { aCanvas.DrawImage(stretched, source); });
    EXPECT_EQ(drawn([&](TCanvas &aCanvas) { png->Draw(aCanvas, stretched); }), want);
    const std::unique_ptr<TGraphic> copy = png->Clone();
    png.reset();
    EXPECT_EQ(drawn([&](TCanvas &aCanvas) { copy->Draw(aCanvas, stretched); }), want);
  }
}

TEST(PictureTest, BitmapKeepsItsFileBytesUntilDrawnOn) {
  // A BMP as Qt writes it, unlike the 24-bit form we write.
  const QByteArray file = QtEncoded(TestImage(10, 6, false), "BMP");
  TBitmap bmp;
  test::LoadGraphic(bmp, file);
  EXPECT_EQ(bmp.Width(), 10);
  EXPECT_EQ(bmp.Pixel(1, 1), RGB(220, 200, 180));
  EXPECT_EQ(test::GraphicBytes(bmp), file);
  EXPECT_EQ(test::GraphicBytes(*bmp.Clone()), file);

  // Drawing through a canvas taken earlier still counts as a change, also
  // for a copy taken right after.
  TCanvas &canvas = bmp.Canvas();
  EXPECT_EQ(test::GraphicBytes(bmp), file);
  canvas.Brush().SetColor(clBlue);
  canvas.FillRect(Rect(0, 0, 2, 2));
  const TBitmap copy = bmp;
  const QByteArray changed = test::GraphicBytes(copy);
  EXPECT_NE(changed, file);
  TBitmap reread;
  test::LoadGraphic(reread, changed);
  EXPECT_EQ(reread.Pixel(0, 0), clBlue);
  EXPECT_EQ(reread.Pixel(1, 1 + 3), RGB(220, 40, 60));
  EXPECT_EQ(reread.Pixel(9, 5), bmp.Pixel(9, 5));
}

TEST(PictureTest, BitmapWritesA24BitBottomUpFileFromEveryPixelFormat) {
  // 3 x 2 pixels: rows of 9 bytes padded to 12, the bottom row first, each
  // pixel as B, G, R.
  const QByteArray pixels = QByteArray::fromHex("4080c0 ffffff 000000 000000"
                                                "0000ff 00ff00 ff0000 000000");
  // "BM", 78 bytes, pixels at 54; a 40-byte header: 3 x 2, one plane, 24
  // bits, uncompressed, 24 bytes of pixels, the rest zero.
  QByteArray want = QByteArray::fromHex("424d4e000000000000003600000028000000"
                                        "030000000200000001001800000000001800"
                                        "000000000000000000000000000000000000");
  want += pixels;
  for (TPixelFormat format : {pf24bit, pf32bit}) {
    SCOPED_TRACE(format == pf24bit ? "24-bit" : "32-bit");
    TBitmap bmp;
    bmp.SetPixelFormat(format);
    bmp.SetSize(3, 2);
    bmp.SetPixel(0, 0, clRed);
    bmp.SetPixel(1, 0, clLime);
    bmp.SetPixel(2, 0, clBlue);
    bmp.SetPixel(0, 1, RGB(0xC0, 0x80, 0x40));
    bmp.SetPixel(2, 1, clBlack);
    EXPECT_EQ(test::GraphicBytes(bmp).toHex(), want.toHex());
  }
}

TEST(PictureTest, BitmapResizeKeepsPixelsAndAddsWhite) {
  TBitmap bmp(4, 4);
  bmp.Canvas().Brush().SetColor(clRed);
  bmp.Canvas().FillRect(Rect(0, 0, 4, 4));
  bmp.SetSize(6, 3);
  EXPECT_EQ(bmp.Pixel(3, 2), clRed);
  EXPECT_EQ(bmp.Pixel(5, 2), clWhite);
  EXPECT_EQ(bmp.Pixel(6, 0), clNone);
  bmp.Canvas().FillRect(Rect(0, 0, 6, 3)); // the canvas follows the new size
  EXPECT_EQ(bmp.Pixel(5, 2), clRed);

  TJpegImage jpeg;
  jpeg.SetImage(TestImage(8, 8, false));
  TBitmap copy;
  copy.Assign(jpeg);
  EXPECT_EQ(copy.Width(), 8);
  EXPECT_EQ(copy.Pixel(1, 1), FromQColor(jpeg.Image().pixelColor(1, 1)));
}

// An icon file from DIB or PNG entries.
struct IconEntry {
  int width, height, bitCount;
  QByteArray data;
};

QByteArray IconFile(const std::vector<IconEntry> &entries) {
  QByteArray file(6 + 16 * int(entries.size()), '\0');
  auto put16 = [&](int at, uint16_t v) { qToLittleEndian(v, file.data() + at); };
  auto put32 = [&](int at, uint32_t v) { qToLittleEndian(v, file.data() + at); };
  put16(2, 1);
  put16(4, uint16_t(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const int at = 6 + 16 * int(i);
    file[at] = char(entries[i].width & 0xFF);
    file[at + 1] = char(entries[i].height & 0xFF);
    put16(at + 4, 1);
    put16(at + 6, uint16_t(entries[i].bitCount));
    put32(at + 8, uint32_t(entries[i].data.size()));
    put32(at + 12, uint32_t(file.size()));
    file.append(entries[i].data);
  }
  return file;
}

// A 4-bit DIB entry: left half palette colour 1, right half colour 2, the
// top row masked out (transparent).
QByteArray FourBitDib(int w, int h) {
  QByteArray dib(40, '\0');
  qToLittleEndian<uint32_t>(40, dib.data());
  qToLittleEndian<int32_t>(w, dib.data() + 4);
  qToLittleEndian<int32_t>(2 * h, dib.data() + 8);
  qToLittleEndian<uint16_t>(1, dib.data() + 12);
  qToLittleEndian<uint16_t>(4, dib.data() + 14);
  QByteArray palette(16 * 4, '\0');
  palette[4 + 2] = char(255); // colour 1: red (B, G, R, 0)
  palette[8 + 0] = char(255); // colour 2: blue
  dib += palette;
  const int xorStride = (w * 4 + 31) / 32 * 4;
  for (int y = 0; y < h; ++y) {
    QByteArray row(xorStride, '\0');
    for (int x = 0; x < w; ++x) {
      const int index = x < w / 2 ? 1 : 2;
      row[x / 2] = char(uint8_t(row[x / 2]) | (x % 2 ? index : index << 4));
    }
    dib += row;
  }
  const int andStride = (w + 31) / 32 * 4;
  for (int y = 0; y < h; ++y) // bottom-up: the last row stored is the top
    dib += QByteArray(andStride, y == h - 1 ? char(0xFF) : '\0');
  return dib;
}

TEST(PictureTest, IconShowsTheImageNearestToStandardSizeAndKeepsTheFile) {
  const QByteArray png = TPngImage::Encode(TestImage(48, 48, true));
  const QByteArray file = IconFile(
      {{16, 16, 4, FourBitDib(16, 16)}, {32, 32, 4, FourBitDib(32, 32)}, {48, 48, 32, png}});
  TIcon icon;
  test::LoadGraphic(icon, file);
  ASSERT_EQ(icon.Width(), 32);
  EXPECT_EQ(icon.Image().pixel(3, 5), qRgb(255, 0, 0));
  EXPECT_EQ(icon.Image().pixel(20, 5), qRgb(0, 0, 255));
  EXPECT_EQ(qAlpha(icon.Image().pixel(3, 0)), 0);
  EXPECT_EQ(test::GraphicBytes(icon), file);

  // A PNG entry alone.
  TIcon pngIcon;
  test::LoadGraphic(pngIcon, IconFile({{48, 48, 32, png}}));
  EXPECT_EQ(pngIcon.Width(), 48);

  // An icon made in memory is written as a 32-bit icon that reads back.
  TIcon made;
  made.SetImage(TestImage(20, 10, true));
  TIcon reread;
  test::LoadGraphic(reread, test::GraphicBytes(made));
  ASSERT_EQ(reread.Image().size(), QSize(20, 10));
  EXPECT_EQ(reread.Image().pixel(19, 3), made.Image().pixel(19, 3));
  EXPECT_EQ(qAlpha(reread.Image().pixel(0, 3)), 0);
}

// A minimal enhanced metafile: the header record and the end record.
QByteArray EmfFile(int frameRight, int frameBottom) {
  QByteArray file(88 + 20, '\0');
  auto put32 = [&](int at, uint32_t v) { qToLittleEndian(v, file.data() + at); };
  put32(0, 1);
  put32(4, 88);
  put32(16, 99);
  put32(20, 49);
  put32(32, uint32_t(frameRight));
  put32(36, uint32_t(frameBottom));
  put32(40, 0x464D4520);
  put32(44, 0x10000);
  put32(48, uint32_t(file.size()));
  put32(52, 2);
  put32(88, 14); // EMR_EOF
  put32(92, 20);
  return file;
}

TEST(PictureTest, MetafileKeepsEmfBytesAndTakesItsSizeFromTheFrame) {
  const QByteArray file = EmfFile(2540, 1270); // one inch by half an inch
  TSafetyMetafile meta;
  test::LoadGraphic(meta, file);
  EXPECT_FALSE(meta.Empty());
  EXPECT_TRUE(meta.HasEmfData());
  EXPECT_EQ(meta.Width(), 96);
  EXPECT_EQ(meta.Height(), 48);
  EXPECT_EQ(test::GraphicBytes(meta), file);
  const auto clone = meta.Clone();
  EXPECT_NE(dynamic_cast<TSafetyMetafile *>(clone.get()), nullptr);
  EXPECT_EQ(test::GraphicBytes(*clone), file);
  TBitmap bmp(10, 10);
  bmp.Canvas().Draw(0, 0, meta); // a frame without drawing records
  EXPECT_EQ(bmp.Pixel(5, 5), clWhite);

  // Recording replaces the EMF content.
  {
    TMetafileCanvas rec(meta);
    rec.Rectangle(0, 0, 5, 5);
  }
  EXPECT_FALSE(meta.HasEmfData());
  EXPECT_TRUE(meta.HasRecording());
}

// Bad file bytes of every kind raise the project's exception and leave the
// graphic empty.
// A progressive grey JPEG of aWidth x aHeight whose pixels come in aScans
// AC scans that each hold nothing but end-of-block runs: a few bytes a
// scan, while the decoder goes over every block of the picture for each.
QByteArray JpegOfEmptyScans(int aWidth, int aHeight, int aScans) {
  QByteArray out("\xFF\xD8", 2);
  const auto marker = [&out](uchar aCode, const QByteArray &aBody) {
    out += char(0xFF);
    out += char(aCode);
    out += char((aBody.size() + 2) >> 8);
    out += char((aBody.size() + 2) & 0xFF);
    out += aBody;
  };
  marker(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
  QByteArray frame("\x08", 1);
  frame += char(aHeight >> 8);
  frame += char(aHeight & 0xFF);
  frame += char(aWidth >> 8);
  frame += char(aWidth & 0xFF);
  frame += QByteArray("\x01\x01\x11\x00", 4);
  marker(0xC2, frame);
  // One code of one bit in each table: DC category 0, and an AC run of
  // 2^14 + more blocks ending in EOB.
  const QByteArray counts = QByteArray(1, '\1') + QByteArray(15, '\0');
  marker(0xC4, QByteArray(1, '\x00') + counts + QByteArray(1, '\x00'));
  marker(0xC4, QByteArray(1, '\x10') + counts + QByteArray(1, '\xE0'));
  const auto entropy = [](QString aBits) {
    while (aBits.size() % 8)
      aBits += u'1';
    QByteArray bytes;
    for (qsizetype i = 0; i < aBits.size(); i += 8) {
      const uchar b = uchar(aBits.mid(i, 8).toUInt(nullptr, 2));
      bytes += char(b);
      if (b == 0xFF) bytes += '\0';
    }
    return bytes;
  };
  const int blocks = ((aWidth + 7) / 8) * ((aHeight + 7) / 8);
  marker(0xDA, QByteArray("\x01\x01\x00\x00\x00\x00", 6));
  out += entropy(QString(blocks, u'0'));
  const QByteArray ac =
      entropy(QStringLiteral("011111111111111").repeated((blocks + 32766) / 32767));
  for (int i = 0; i < aScans; ++i) {
    marker(0xDA, QByteArray("\x01\x01\x00\x01\x3F\x00", 6));
    out += ac;
  }
  out += QByteArray("\xFF\xD9", 2);
  return out;
}

// A progressive JPEG of a few scans opens; one of hundreds upon hundreds
// (a crafted or broken file: the decoder would go over the picture for
// each, minutes for a large one) is refused at once.
TEST(PictureTest, AProgressiveJpegOfCountlessScansIsRefused) {
  for (const auto &[scans, opens] : {std::pair{12, true}, std::pair{600, false}}) {
    SCOPED_TRACE(scans);
    const QByteArray file = JpegOfEmptyScans(64, 48, scans);
    TJpegImage jpeg;
    if (opens) {
      test::LoadGraphic(jpeg, file);
      EXPECT_EQ(jpeg.Width(), 64);
    } else {
      EXPECT_THROW(test::LoadGraphic(jpeg, file), Exception);
      EXPECT_TRUE(jpeg.Empty());
    }
  }
}

// A BMP as large as the program takes pictures (a scan of a wall chart)
// opens: Qt's reader by itself stops at 128 MB of pixels, a third of that.
TEST(PictureTest, ABmpOfMoreThanAHundredAndTwentyEightMegabytesOpens) {
  constexpr int kSide = 5800; // 33.6 million pixels, 134 MB as drawn
  constexpr uint32_t kStride = kSide * 3;
  QByteArray file(14 + 40 + qsizetype(kStride) * kSide, '\0');
  const auto put = [&file](int aAt, auto aValue) { qToLittleEndian(aValue, file.data() + aAt); };
  file[0] = 'B';
  file[1] = 'M';
  put(2, uint32_t(file.size()));
  put(10, uint32_t(14 + 40));
  put(14, uint32_t(40));
  put(18, int32_t(kSide));
  put(22, int32_t(kSide));
  put(26, uint16_t(1));
  put(28, uint16_t(24));
  file[14 + 40 + 2] = char(0xFF); // the bottom row's first pixel is red
  TBitmap bmp;
  test::LoadGraphic(bmp, file);
  EXPECT_EQ(bmp.Width(), kSide);
  EXPECT_EQ(bmp.Height(), kSide);
  EXPECT_EQ(bmp.Pixel(0, kSide - 1), clRed);
}

// Run-length BMP data may end early or skip pixels: those pixels show the
// palette's first colour, never what the memory held.
TEST(PictureTest, APixelARunLengthBmpDoesNotGiveHoldsColourZero) {
  constexpr int kSide = 100;
  QByteArray file("BM", 2);
  const auto put32 = [&file](uint32_t aValue) {
    const qsizetype at = file.size();
    file.resize(at + 4);
    qToLittleEndian(aValue, file.data() + at);
  };
  const auto put16 = [&file](uint16_t aValue) {
    const qsizetype at = file.size();
    file.resize(at + 2);
    qToLittleEndian(aValue, file.data() + at);
  };
  const QByteArray data("\x04\x09\x00\x00\x03\x09\x00\x01", 8); // a run, a line, a run, the end
  put32(14 + 40 + 256 * 4 + uint32_t(data.size()));
  put32(0);
  put32(14 + 40 + 256 * 4);
  put32(40);
  put32(kSide);
  put32(kSide);
  put16(1);
  put16(8);
  put32(1); // RLE8
  put32(uint32_t(data.size()));
  put32(0);
  put32(0);
  put32(256);
  put32(0);
  for (int i = 0; i < 256; ++i)
    put32(i == 0 ? 0x0000FFu : i == 9 ? 0x00FF00u : 0xFF0000u); // blue, green, red
  file += data;
  TBitmap bitmap;
  test::LoadGraphic(bitmap, file);
  const QImage image = bitmap.Image().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(image.size(), QSize(kSide, kSide));
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const bool given = (y == kSide - 1 && x < 4) || (y == kSide - 2 && x < 3);
      ASSERT_EQ(image.pixel(x, y), given ? 0xFF00FF00u : 0xFF0000FFu) << x << ", " << y;
    }
}

TEST(PictureTest, BadDataRaisesAndLeavesTheGraphicEmpty) {
  const QByteArray jpeg = TJpegImage::Encode(TestImage(40, 40, false), 90);
  const QByteArray png = TPngImage::Encode(TestImage(40, 40, true));
  const QByteArray bmp = QtEncoded(TestImage(40, 40, false), "BMP");
  const QByteArray ico = IconFile({{32, 32, 4, FourBitDib(32, 32)}});
  const QByteArray emf = EmfFile(2540, 2540);

  QByteArray hugeJpeg = jpeg; // the frame header's height and width
  const int sof = int(hugeJpeg.indexOf("\xFF\xC0"));
  qToBigEndian<uint16_t>(65000, hugeJpeg.data() + sof + 5);
  qToBigEndian<uint16_t>(65000, hugeJpeg.data() + sof + 7);
  QByteArray hugePng = png; // IHDR with its CRC made good again
  PutU32BE(hugePng, 16, 20000);
  PutU32BE(hugePng, 20, 20000);
  PutU32BE(hugePng, 29, Crc32(hugePng.mid(12, 17)));
  QByteArray hugeBmp = bmp;
  qToLittleEndian<int32_t>(100000, hugeBmp.data() + 18);
  qToLittleEndian<int32_t>(-100000, hugeBmp.data() + 22);
  QByteArray badDib = ico; // the DIB claims 64 bits per pixel
  qToLittleEndian<uint16_t>(64, badDib.data() + 22 + 14);
  QByteArray outside = ico; // the entry's offset points past the end
  qToLittleEndian<uint32_t>(1u << 30, outside.data() + 6 + 12);
  QByteArray emfWrongType = emf;
  emfWrongType[0] = 2;
  QByteArray emfHugeFrame = EmfFile(0x7FFFFFFF, 0x7FFFFFFF);
  QByteArray emfHeaderPastEnd = emf;
  qToLittleEndian<uint32_t>(4096, emfHeaderPastEnd.data() + 4);

  const QByteArray garbage = QByteArray(300, '\x5A');
  struct Case {
    const char *name;
    std::function<std::unique_ptr<TGraphic>()> make;
    QString kind;
    std::vector<QByteArray> files;
  };
  const Case cases[] = {
      {"jpeg",
       [] { return std::make_unique<TJpegImage>(); },
       "jpg",
       {{}, garbage, jpeg.left(2), jpeg.left(jpeg.size() / 2), hugeJpeg}},
      {"png",
       [] { return std::make_unique<TPngImage>(); },
       "png",
       {{}, garbage, png.left(8), png.left(png.size() / 2), hugePng}},
      {"bmp",
       [] { return std::make_unique<TBitmap>(); },
       "bmp",
       {{}, garbage, bmp.left(20), bmp.left(bmp.size() / 2), hugeBmp}},
      {"ico",
       [] { return std::make_unique<TIcon>(); },
       "ico",
       {{}, garbage, ico.left(30), ico.left(ico.size() - 200), badDib, outside}},
      {"emf",
       [] { return std::make_unique<TSafetyMetafile>(); },
       "emf",
       {{}, garbage, emf.left(60), emfWrongType, emfHugeFrame, emfHeaderPastEnd}},
  };
  for (const Case &k : cases) {
    for (size_t i = 0; i < k.files.size(); ++i) {
      SCOPED_TRACE(testing::Message() << k.name << " file " << i);
      auto graphic = k.make();
      try {
        test::LoadGraphic(*graphic, k.files[i]);
        ADD_FAILURE() << "no exception";
      } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Can't Create Image(" + k.kind + ")");
      }
      EXPECT_TRUE(graphic->Empty());
      EXPECT_TRUE(test::GraphicBytes(*graphic).isEmpty());
    }
  }
}

TEST(PictureTest, PictureHolderReplacesOwnsAndCopies) {
  TPicture picture;
  EXPECT_EQ(picture.Graphic(), nullptr);
  EXPECT_EQ(picture.Width(), 0);

  const QByteArray file = TPngImage::Encode(TestImage(6, 4, true));
  TPngImage png;
  test::LoadGraphic(png, file);
  picture.Assign(png);
  ASSERT_NE(dynamic_cast<TPngImage *>(picture.Graphic()), nullptr);
  EXPECT_NE(picture.Graphic(), &png);
  EXPECT_EQ(picture.Width(), 6);
  EXPECT_EQ(test::GraphicBytes(*picture.Graphic()), file);

  const TPicture copy = picture;
  EXPECT_EQ(test::GraphicBytes(*copy.Graphic()), file);

  // Asking for the bitmap replaces the PNG by an empty bitmap.
  TBitmap &bitmap = picture.Bitmap();
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_EQ(picture.Graphic(), &bitmap);
  EXPECT_EQ(&picture.Bitmap(), &bitmap);
  picture.Icon();
  EXPECT_NE(dynamic_cast<TIcon *>(picture.Graphic()), nullptr);
  picture.SetGraphic(nullptr);
  EXPECT_EQ(picture.Graphic(), nullptr);
}

} // namespace
} // namespace lumora
