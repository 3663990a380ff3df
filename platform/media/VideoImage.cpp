#include "platform/media/VideoImage.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <algorithm>

namespace lumora {

namespace {

// The YCbCr to RGB matrix of a colour space, in 1/1024 steps, and the range
// the luma and chroma samples span.
struct TYuvMatrix {
  int rv, gu, gv, bu; // chroma weights
  int y;              // luma scale
  int yOffset;
};

TYuvMatrix YuvMatrix(const QVideoFrameFormat &aFormat) {
  const bool full = aFormat.colorRange() == QVideoFrameFormat::ColorRange_Full;
  const bool hd = aFormat.colorSpace() == QVideoFrameFormat::ColorSpace_BT709 ||
                  aFormat.colorSpace() == QVideoFrameFormat::ColorSpace_BT2020;
  // Kr/Kb of BT.709 or BT.601; the chroma weights scaled to the range.
  const double kr = hd ? 0.2126 : 0.299, kb = hd ? 0.0722 : 0.114, kg = 1 - kr - kb;
  const double ys = full ? 1.0 : 255.0 / 219.0, cs = full ? 1.0 : 255.0 / 224.0;
  const auto fix = [](double aValue) { return int(aValue * 1024 + (aValue < 0 ? -0.5 : 0.5)); };
  return {fix(2 * (1 - kr) * cs),
          fix(-2 * (1 - kb) * kb / kg * cs),
          fix(-2 * (1 - kr) * kr / kg * cs),
          fix(2 * (1 - kb) * cs),
          fix(ys),
          full ? 0 : 16};
}

inline uint8_t Clamp255(int aValue) {
  return uint8_t(std::clamp(aValue, 0, 255));
}

inline QRgb YuvPixel(const TYuvMatrix &m, int aY, int aU, int aV) {
  const int y = (aY - m.yOffset) * m.y, u = aU - 128, v = aV - 128;
  return qRgb(Clamp255((y + m.rv * v + 512) >> 10), Clamp255((y + m.gu * u + m.gv * v + 512) >> 10),
              Clamp255((y + m.bu * u + 512) >> 10));
}

// A frame of one luma plane and chroma at half size both ways: three planes
// (I420, YV12) or one plane of chroma pairs (NV12, NV21). The frame is
// mapped for reading.
QImage FromYuv420(const QVideoFrame &aFrame, QVideoFrameFormat::PixelFormat aFormat) {
  const int width = aFrame.width(), height = aFrame.height();
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return image;
  const TYuvMatrix m = YuvMatrix(aFrame.surfaceFormat());
  const bool pairs =
      aFormat == QVideoFrameFormat::Format_NV12 || aFormat == QVideoFrameFormat::Format_NV21;
  if (aFrame.planeCount() < (pairs ? 2 : 3)) return {};
  const uchar *luma = aFrame.bits(0);
  const int lumaStride = aFrame.bytesPerLine(0);
  const uchar *first = aFrame.bits(1);
  const uchar *second = pairs ? nullptr : aFrame.bits(2);
  const int chromaStride = aFrame.bytesPerLine(1);
  // Which of the two chroma samples is Cb.
  const bool vFirst =
      aFormat == QVideoFrameFormat::Format_YV12 || aFormat == QVideoFrameFormat::Format_NV21;
  for (int row = 0; row < height; ++row) {
    const uchar *y = luma + qsizetype(row) * lumaStride;
    const uchar *c1 = first + qsizetype(row / 2) * chromaStride;
    const uchar *c2 = pairs ? nullptr : second + qsizetype(row / 2) * aFrame.bytesPerLine(2);
    QRgb *out = reinterpret_cast<QRgb *>(image.scanLine(row));
    for (int x = 0; x < width; ++x) {
      int a, b;
      if (pairs) {
        a = c1[(x / 2) * 2];
        b = c1[(x / 2) * 2 + 1];
      } else {
        a = c1[x / 2];
        b = c2[x / 2];
      }
      out[x] = vFirst ? YuvPixel(m, y[x], b, a) : YuvPixel(m, y[x], a, b);
    }
  }
  return image;
}

} // namespace

QImage VideoFrameImage(const QVideoFrame &aFrame) {
  if (!aFrame.isValid()) return {};
  const QVideoFrameFormat::PixelFormat format = aFrame.pixelFormat();
  const bool yuv420 =
      format == QVideoFrameFormat::Format_YUV420P || format == QVideoFrameFormat::Format_YV12 ||
      format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_NV21;
  const QImage::Format rgb = QVideoFrameFormat::imageFormatFromPixelFormat(format);
  if (!yuv420 && rgb == QImage::Format_Invalid) return aFrame.toImage();
  QVideoFrame frame(aFrame);
  if (!frame.map(QVideoFrame::ReadOnly)) return aFrame.toImage();
  QImage image;
  if (yuv420)
    image = FromYuv420(frame, format);
  else
    image = QImage(frame.bits(0), frame.width(), frame.height(), frame.bytesPerLine(0), rgb).copy();
  frame.unmap();
  return image;
}

} // namespace lumora
