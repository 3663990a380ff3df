// A movie frame converted on the processor: the YUV layouts a decoder gives
// and the RGB ones, in the colours the broadcast standards give them.
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

#include "platform/media/VideoImage.h"

namespace lumora {
namespace {

struct TSample {
  int y, u, v;
  QRgb want;
};

// Four pixels side by side, each of its own 2 x 2 block of chroma: red,
// green, blue and white as studio-range BT.601 gives them.
const TSample kBars[] = {{81, 90, 240, qRgb(255, 0, 0)},
                         {145, 54, 34, qRgb(0, 255, 0)},
                         {41, 240, 110, qRgb(0, 0, 255)},
                         {235, 128, 128, qRgb(255, 255, 255)}};

// A frame 8 x 2 of the bars, each two pixels wide, in FORMAT.
QVideoFrame BarsFrame(QVideoFrameFormat::PixelFormat aFormat) {
  QVideoFrameFormat format(QSize(8, 2), aFormat);
  format.setColorSpace(QVideoFrameFormat::ColorSpace_BT601);
  format.setColorRange(QVideoFrameFormat::ColorRange_Video);
  QVideoFrame frame(format);
  EXPECT_TRUE(frame.map(QVideoFrame::WriteOnly));
  const bool pairs =
      aFormat == QVideoFrameFormat::Format_NV12 || aFormat == QVideoFrameFormat::Format_NV21;
  const bool vFirst =
      aFormat == QVideoFrameFormat::Format_YV12 || aFormat == QVideoFrameFormat::Format_NV21;
  for (int row = 0; row < 2; ++row)
    for (int x = 0; x < 8; ++x)
      frame.bits(0)[row * frame.bytesPerLine(0) + x] = uchar(kBars[x / 2].y);
  for (int i = 0; i < 4; ++i) {
    const int first = vFirst ? kBars[i].v : kBars[i].u, second = vFirst ? kBars[i].u : kBars[i].v;
    if (pairs) {
      frame.bits(1)[2 * i] = uchar(first);
      frame.bits(1)[2 * i + 1] = uchar(second);
    } else {
      frame.bits(1)[i] = uchar(first);
      frame.bits(2)[i] = uchar(second);
    }
  }
  frame.unmap();
  return frame;
}

bool Near(QRgb aGot, QRgb aWant) {
  return std::abs(qRed(aGot) - qRed(aWant)) <= 2 && std::abs(qGreen(aGot) - qGreen(aWant)) <= 2 &&
         std::abs(qBlue(aGot) - qBlue(aWant)) <= 2;
}

TEST(VideoImageTest, YuvLayoutsGiveTheColoursOfTheirSamples) {
  for (const auto format : {QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::Format_YV12,
                            QVideoFrameFormat::Format_NV12, QVideoFrameFormat::Format_NV21}) {
    SCOPED_TRACE(int(format));
    const QImage image = VideoFrameImage(BarsFrame(format));
    ASSERT_EQ(image.size(), QSize(8, 2));
    for (int row = 0; row < 2; ++row)
      for (int x = 0; x < 8; ++x)
        EXPECT_TRUE(Near(image.pixel(x, row), kBars[x / 2].want))
            << "pixel " << x << "," << row << " is " << std::hex << image.pixel(x, row);
  }
}

TEST(VideoImageTest, FullRangeAndRgbFramesAndEmptyOnes) {
  // Full range: luma 255 is white, 0 black, with no studio margins.
  QVideoFrameFormat format(QSize(2, 2), QVideoFrameFormat::Format_YUV420P);
  format.setColorRange(QVideoFrameFormat::ColorRange_Full);
  QVideoFrame frame(format);
  ASSERT_TRUE(frame.map(QVideoFrame::WriteOnly));
  frame.bits(0)[0] = 255;
  frame.bits(0)[1] = 0;
  frame.bits(0)[frame.bytesPerLine(0)] = 128;
  frame.bits(0)[frame.bytesPerLine(0) + 1] = 16;
  frame.bits(1)[0] = frame.bits(2)[0] = 128;
  frame.unmap();
  const QImage full = VideoFrameImage(frame);
  EXPECT_EQ(full.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(full.pixel(1, 0), qRgb(0, 0, 0));
  EXPECT_EQ(full.pixel(0, 1), qRgb(128, 128, 128));
  EXPECT_EQ(full.pixel(1, 1), qRgb(16, 16, 16));

  // An RGB frame is its own picture.
  QVideoFrame rgb(QVideoFrameFormat(QSize(3, 1), QVideoFrameFormat::Format_BGRX8888));
  const QImage::Format as =
      QVideoFrameFormat::imageFormatFromPixelFormat(QVideoFrameFormat::Format_BGRX8888);
  ASSERT_NE(as, QImage::Format_Invalid);
  QImage want(3, 1, as);
  want.setPixel(0, 0, qRgb(10, 20, 30));
  want.setPixel(1, 0, qRgb(200, 0, 100));
  want.setPixel(2, 0, qRgb(0, 255, 0));
  ASSERT_TRUE(rgb.map(QVideoFrame::WriteOnly));
  for (int x = 0; x < 3 * 4; ++x)
    rgb.bits(0)[x] = want.constBits()[x];
  rgb.unmap();
  const QImage got = VideoFrameImage(rgb);
  ASSERT_EQ(got.size(), QSize(3, 1));
  for (int x = 0; x < 3; ++x)
    EXPECT_EQ(got.pixel(x, 0), want.pixel(x, 0));

  EXPECT_TRUE(VideoFrameImage(QVideoFrame()).isNull());
}

} // namespace
} // namespace lumora
