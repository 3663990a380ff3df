#pragma once
// A PNG picture, decoded and encoded with libpng. Transparency is kept.
#include <QImage>

#include "platform/graphics/Graphic.h"

namespace lumora {

class TPngImage : public TGraphic {
public:
  TPngImage() = default;

  bool Empty() const override { return image_.isNull(); }
  int Width() const override { return image_.width(); }
  int Height() const override { return image_.height(); }

  const QImage &Image() const { return image_; }
  // Replaces the pixels; the file form is encoded again when written.
  void SetImage(const QImage &image);
  // Takes the graphic's pixels, drawn at its own size on transparent.
  void Assign(const TGraphic &graphic);

  // Reads a PNG file; raises "Can't Create Image(png)" on bad data.
  void LoadFromStream(TStream &stream) override;
  void SaveToStream(TStream &stream) const override;
  void Draw(TCanvas &canvas, const TRect &r) const override;
  std::unique_ptr<TGraphic> Clone() const override;

  // As LoadFromStream reading bytes whose pixels Decode gave already.
  void LoadDecoded(const QByteArray &bytes, const QImage &pixels);

  // The codec, for callers holding plain images. Decode raises as above.
  // The pixels go into aInto's memory when it is an image of the size and
  // format Decode gives and shares its memory with no other image; into new
  // memory otherwise.
  static QImage Decode(const QByteArray &bytes, QImage aInto = QImage());
  // The format of the images Decode gives.
  static constexpr QImage::Format kDecodedFormat = QImage::Format_ARGB32;
  // The file's first eight bytes.
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Whether Decode takes a picture of aWidth x aHeight: libpng's own limit
  // on a side, which Decode sets it too, and the program's on its pixels.
  static bool SizeTaken(uint32_t aWidth, uint32_t aHeight);
  static QByteArray Encode(const QImage &image);
  // The size Decode gives, read from the signature and the IHDR chunk;
  // invalid when they are not a PNG file's, the size is beyond what Decode
  // takes, the chunks before the pixels do not read as Decode reads them
  // (a checksum, the depth or colour type, a missing palette) or the pixel
  // chunks run past the bytes. The pixels are not inflated.
  static QSize HeaderSize(const QByteArray &bytes);

private:
  // Sets image_ and what drawing it takes from it; aOpaque when every
  // pixel is known to be opaque.
  void Take(QImage aImage, bool aOpaque);

  QImage image_; // Format_ARGB32
  // The pixels a stretched drawing reads: where every pixel is opaque, the
  // same memory read as premultiplied (which changes no value), for which
  // Qt scales several times faster; else image_.
  QImage stretched_;
};

} // namespace lumora
