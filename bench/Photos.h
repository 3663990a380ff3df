#pragma once
// Photos as a teacher places them: noisy enough to compress as little as
// photos do, so that opening and drawing them costs what a real one costs.
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>

namespace lumora::bench {

// Picture i as a teacher's photo: one of the sizes photos are placed at
// (320 x 240 up to 800 x 600), a gradient under noise, so that it
// compresses about as little as a photo does: to about half in PNG, a
// fifth in JPEG (the same for each i).
inline QImage PhotoPicture(int i) {
  static constexpr QSize kSizes[] = {{640, 480}, {480, 360}, {800, 600}, {320, 240}};
  const QSize size = kSizes[i % 4];
  QImage image(size, QImage::Format_RGB32);
  uint32_t seed = 0x9E3779B9u * uint32_t(i + 1);
  const auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  for (int y = 0; y < size.height(); ++y) {
    auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      const uint32_t n = next();
      const auto channel = [&](int aBase, int aShift) {
        return std::clamp(aBase + int((n >> aShift) & 0x1F) - 16, 0, 255);
      };
      row[x] = qRgb(channel(x * 255 / size.width(), 0), channel(y * 255 / size.height(), 8),
                    channel((i * 53) % 256, 16));
    }
  }
  return image;
}

// aCount photos (PhotoPicture) saved in aFolder as aPrefix + number, every
// other one a JPEG; their paths.
inline QStringList PhotoFiles(const QString &aFolder, const QString &aPrefix, int aCount) {
  QStringList files;
  for (int i = 0; i < aCount; ++i) {
    const bool jpeg = i % 2;
    const QString file = aFolder + u'/' + aPrefix + QString::number(i) +
                         (jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png"));
    // A camera's JPEG quality; PNG at its default compression.
    if (!PhotoPicture(i).save(file, nullptr, jpeg ? 90 : -1)) return {};
    files << file;
  }
  return files;
}

} // namespace lumora::bench
