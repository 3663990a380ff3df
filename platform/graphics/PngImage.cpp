#include "platform/graphics/PngImage.h"

#include <QtEndian>
#include <csetjmp>
#include <cstring>
#include <png.h>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/PngRgb.h"
#include "platform/system/Stream.h"

namespace lumora {

namespace {

// libpng's own limit on a picture's side.
constexpr uint32_t kPngMaxSide = 1000000;

// libpng reports fatal errors through the error function, which must not
// return: it jumps back to the setjmp of the function that called into the
// library. Those functions hold only plain data, so that the jump skips no
// destructor.
void OnPngError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {} // warnings are not printed

struct PngInput {
  const uint8_t *data;
  size_t size;
  size_t at;
};

void ReadPngBytes(png_structp png, png_bytep out, png_size_t count) {
  auto *in = static_cast<PngInput *>(png_get_io_ptr(png));
  if (count > in->size - in->at) png_error(png, "truncated");
  std::memcpy(out, in->data + in->at, count);
  in->at += count;
}

// The decoded rows' byte order is that of QImage::Format_ARGB32 (blue,
// green, red, alpha) where that format lies so in memory; elsewhere they
// are RGBA and converted.
constexpr bool kPngRowsAreArgb32 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
constexpr QImage::Format kPngRowsFormat =
    kPngRowsAreArgb32 ? QImage::Format_ARGB32 : QImage::Format_RGBA8888;

struct PngDecoder {
  png_structp png;
  png_infop info;
  PngInput input;
  png_uint_32 width;
  png_uint_32 height;
  // 8-bit RGB rows without transparency, read as they are stored and
  // widened here (RgbToArgb32): one pass in place of libpng's two (the
  // filler, then the byte swap).
  bool rgbRows;
};

// Widens a row of aWidth RGB pixels to opaque Format_ARGB32 pixels.
void RgbToArgb32(const uint8_t *aRgb, uchar *aOut, png_uint_32 aWidth) {
  auto *out = reinterpret_cast<QRgb *>(aOut);
  for (png_uint_32 x = 0; x < aWidth; ++x, aRgb += 3)
    out[x] = qRgb(aRgb[0], aRgb[1], aRgb[2]);
}

// Reads the header and sets the transforms that give 8-bit RGBA rows.
bool StartPng(PngDecoder *d) {
  d->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (d->png == nullptr) return false;
  d->info = png_create_info_struct(d->png);
  if (d->info == nullptr) return false;
  if (setjmp(png_jmpbuf(d->png))) return false;
  png_set_read_fn(d->png, &d->input, ReadPngBytes);
  png_set_user_limits(d->png, kPngMaxSide, kPngMaxSide);
  png_set_chunk_malloc_max(d->png, 64u << 20);
  // The checksum of the compressed stream is not computed: each chunk's
  // own checksum covers the same bytes and is still checked.
  png_set_option(d->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  png_read_info(d->png, d->info);
  d->width = png_get_image_width(d->png, d->info);
  d->height = png_get_image_height(d->png, d->info);
  if (!TPngImage::SizeTaken(d->width, d->height)) return false;
  const int colorType = png_get_color_type(d->png, d->info);
  d->rgbRows = kPngRowsAreArgb32 && colorType == PNG_COLOR_TYPE_RGB &&
               png_get_bit_depth(d->png, d->info) == 8 &&
               png_get_interlace_type(d->png, d->info) == PNG_INTERLACE_NONE &&
               !png_get_valid(d->png, d->info, PNG_INFO_tRNS);
  if (d->rgbRows) {
    png_read_update_info(d->png, d->info);
    return png_get_rowbytes(d->png, d->info) == size_t(d->width) * 3;
  }
  png_set_expand(d->png); // palette to RGB, low-bit grey to 8 bits, tRNS to alpha
  png_set_scale_16(d->png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(d->png);
  png_set_add_alpha(d->png, 0xFF, PNG_FILLER_AFTER); // no effect when alpha exists
  // Blue first: on a little-endian machine the rows are then those of a
  // QImage::Format_ARGB32, which the picture is decoded into directly.
  if constexpr (kPngRowsAreArgb32) png_set_bgr(d->png);
  png_set_interlace_handling(d->png);
  png_read_update_info(d->png, d->info);
  return png_get_rowbytes(d->png, d->info) == size_t(d->width) * 4;
}

// aRgbRow holds one stored row where the decoder widens RGB rows itself.
bool ReadPngRows(PngDecoder *d, png_bytepp rows, png_bytep aRgbRow) {
  if (setjmp(png_jmpbuf(d->png))) return false;
  if (d->rgbRows) {
    for (png_uint_32 y = 0; y < d->height; ++y) {
      png_read_row(d->png, aRgbRow, nullptr);
      RgbToArgb32(aRgbRow, rows[y], d->width);
    }
  } else {
    png_read_image(d->png, rows);
  }
  return true;
}

// The chunks after the pixels; a file cut off there still has every pixel.
void FinishPng(PngDecoder *d) {
  if (setjmp(png_jmpbuf(d->png))) return;
  png_read_end(d->png, nullptr);
}

// What can be told of a PNG file without inflating its pixels: the chunks
// before them read as the decoder reads them (their checksums, the header's
// depth and colour type, a palette where one is needed), and the pixel
// chunks that follow lie whole within the bytes. What comes after the
// pixels is not needed: a file cut off there still has every pixel.
bool PngChunksPlausible(const QByteArray &aBytes) {
  PngDecoder d{};
  d.input = {reinterpret_cast<const uint8_t *>(aBytes.constData()), size_t(aBytes.size()), 0};
  const bool started = StartPng(&d);
  if (d.png != nullptr) png_destroy_read_struct(&d.png, d.info ? &d.info : nullptr, nullptr);
  if (!started) return false;
  const auto *data = reinterpret_cast<const uint8_t *>(aBytes.constData());
  const size_t size = size_t(aBytes.size());
  bool pixels = false;
  for (size_t at = 8; at + 8 <= size;) {
    const size_t length = size_t(data[at]) << 24 | size_t(data[at + 1]) << 16 |
                          size_t(data[at + 2]) << 8 | size_t(data[at + 3]);
    const bool idat = std::memcmp(data + at + 4, "IDAT", 4) == 0;
    if (pixels && !idat) return true;
    const size_t next = at + 12 + length; // length, type, data, checksum
    if (next > size) return false;
    pixels = pixels || idat;
    at = next;
  }
  return pixels;
}

void WritePngBytes(png_structp png, png_bytep data, png_size_t count) {
  static_cast<QByteArray *>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char *>(data), qsizetype(count));
}

void FlushPng(png_structp) {}

struct PngEncoder {
  png_structp png;
  png_infop info;
};

bool EncodePng(PngEncoder *e, QByteArray *out, png_bytepp rows, int width, int height, bool alpha) {
  e->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (e->png == nullptr) return false;
  e->info = png_create_info_struct(e->png);
  if (e->info == nullptr) return false;
  if (setjmp(png_jmpbuf(e->png))) return false;
  png_set_write_fn(e->png, out, WritePngBytes, FlushPng);
  png_set_IHDR(e->png, e->info, png_uint_32(width), png_uint_32(height), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(e->png, e->info);
  png_write_image(e->png, rows);
  png_write_end(e->png, nullptr);
  return true;
}

} // namespace

bool TPngImage::SizeTaken(uint32_t aWidth, uint32_t aHeight) {
  const uint64_t pixels = uint64_t(aWidth) * aHeight;
  return aWidth <= kPngMaxSide && aHeight <= kPngMaxSide && pixels != 0 &&
         pixels <= uint64_t(kMaxPicturePixels);
}

QSize TPngImage::HeaderSize(const QByteArray &bytes) {
  // The signature, then the IHDR chunk: length 13, type, width, height
  // (big-endian), as StartPng reads them.
  if (bytes.size() < 24) return {};
  const auto *d = reinterpret_cast<const uint8_t *>(bytes.constData());
  if (std::memcmp(d, kSignature, 8) != 0 || std::memcmp(d + 12, "IHDR", 4) != 0) return {};
  const auto width = qFromBigEndian<uint32_t>(d + 16);
  const auto height = qFromBigEndian<uint32_t>(d + 20);
  if (!SizeTaken(width, height) || !PngChunksPlausible(bytes)) return {};
  return QSize(int(width), int(height));
}

QImage TPngImage::Decode(const QByteArray &bytes, QImage aInto) {
  // The common photograph without libpng; anything it declines, libpng.
  if constexpr (kPngRowsAreArgb32)
    if (DecodeRgbPng(bytes, aInto)) return aInto;
  PngDecoder d{};
  d.input = {reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()), 0};
  bool ok = bytes.size() >= 8 &&
            png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.constData()), 0, 8) == 0;
  ok = ok && StartPng(&d);
  QImage image;
  if (ok) {
    const QSize size(int(d.width), int(d.height));
    if (aInto.size() == size && aInto.format() == kPngRowsFormat && aInto.isDetached())
      image = std::move(aInto);
    else
      image = QImage(size, kPngRowsFormat);
    ok = !image.isNull();
  }
  if (ok) {
    std::vector<png_bytep> rows(d.height);
    for (png_uint_32 y = 0; y < d.height; ++y)
      rows[y] = image.scanLine(int(y));
    std::vector<png_byte> rgbRow(d.rgbRows ? size_t(d.width) * 3 : 0);
    ok = ReadPngRows(&d, rows.data(), rgbRow.data());
    if (ok) FinishPng(&d);
  }
  if (d.png != nullptr) png_destroy_read_struct(&d.png, d.info ? &d.info : nullptr, nullptr);
  if (!ok) Fail(QStringLiteral("png"));
  if constexpr (kPngRowsAreArgb32) return image;
  return image.convertToFormat(QImage::Format_ARGB32);
}

QByteArray TPngImage::Encode(const QImage &image) {
  if (image.isNull()) return {};
  const bool alpha = image.hasAlphaChannel();
  const QImage rows8 =
      image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  std::vector<png_bytep> rows(size_t(rows8.height()));
  for (int y = 0; y < rows8.height(); ++y)
    rows[size_t(y)] = const_cast<png_bytep>(rows8.constScanLine(y));
  QByteArray bytes;
  PngEncoder e{};
  const bool ok = EncodePng(&e, &bytes, rows.data(), rows8.width(), rows8.height(), alpha);
  if (e.png != nullptr) png_destroy_write_struct(&e.png, e.info ? &e.info : nullptr);
  if (!ok) Fail(QStringLiteral("png"));
  return bytes;
}

namespace {

// Whether the file's pixels are all opaque, by what comes before them: no
// alpha channel (grey, RGB or a palette) and no transparent colour.
bool OpaqueFile(const QByteArray &aBytes) {
  const auto *d = reinterpret_cast<const uint8_t *>(aBytes.constData());
  const size_t n = size_t(aBytes.size());
  if (n < 8 + 25 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
  const uint8_t colorType = d[8 + 8 + 9];
  if (colorType != PNG_COLOR_TYPE_GRAY && colorType != PNG_COLOR_TYPE_RGB &&
      colorType != PNG_COLOR_TYPE_PALETTE)
    return false;
  for (size_t at = 8; at + 12 <= n;) {
    const uint8_t *type = d + at + 4;
    if (std::memcmp(type, "IDAT", 4) == 0) return true;
    if (std::memcmp(type, "tRNS", 4) == 0) return false;
    const uint32_t length = qFromBigEndian<uint32_t>(d + at);
    if (length > n - at - 12) return false;
    at += size_t(length) + 12;
  }
  return false;
}

// aImage's memory as premultiplied pixels, holding a share of aImage for
// as long as any copy of it lives.
QImage ReadAsPremultiplied(const QImage &aImage) {
  auto *held = new QImage(aImage);
  return QImage(
      held->constBits(), held->width(), held->height(), held->bytesPerLine(),
      QImage::Format_ARGB32_Premultiplied, [](void *aHeld) { delete static_cast<QImage *>(aHeld); },
      held);
}

} // namespace

void TPngImage::Take(QImage aImage, bool aOpaque) {
  image_ = std::move(aImage);
  stretched_ =
      aOpaque && image_.format() == QImage::Format_ARGB32 ? ReadAsPremultiplied(image_) : image_;
}

void TPngImage::SetImage(const QImage &image) {
  Modified();
  Take(image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32),
       !image.hasAlphaChannel());
}

void TPngImage::Assign(const TGraphic &graphic) {
  if (&graphic == this) return;
  if (const auto *png = dynamic_cast<const TPngImage *>(&graphic)) {
    *this = *png;
    return;
  }
  Modified();
  Take(QImage(), false);
  Take(Render(graphic, QImage::Format_ARGB32_Premultiplied, Qt::transparent, QStringLiteral("png"))
           .convertToFormat(QImage::Format_ARGB32),
       false);
}

void TPngImage::LoadFromStream(TStream &stream) {
  Take(QImage(), false);
  original_.clear();
  const QByteArray bytes = ReadRest(stream);
  Take(Decode(bytes), OpaqueFile(bytes));
  original_ = bytes;
}

void TPngImage::LoadDecoded(const QByteArray &bytes, const QImage &pixels) {
  Take(pixels, OpaqueFile(bytes));
  original_ = bytes;
}

void TPngImage::SaveToStream(TStream &stream) const {
  if (!original_.isEmpty()) {
    stream.WriteBuffer(original_.constData(), original_.size());
    return;
  }
  if (image_.isNull()) return;
  const QByteArray bytes = Encode(image_);
  stream.WriteBuffer(bytes.constData(), bytes.size());
}

void TPngImage::Draw(TCanvas &canvas, const TRect &r) const {
  const bool stretched = r.Width() != image_.width() || r.Height() != image_.height();
  canvas.DrawImage(r, stretched ? stretched_ : image_);
}

std::unique_ptr<TGraphic> TPngImage::Clone() const {
  return std::make_unique<TPngImage>(*this);
}

} // namespace lumora
