#pragma once
// The grounds of the thumbnail tests: the program context with an empty
// author book, a window colour of our own, a parent window for the tables,
// and helpers that write small pictures and scan painted pixels.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QVariant>
#include <QWidget>
#include <memory>

#include "author_windows/ThumbTables.h"
#include "author_windows/Thumbnails.h"
#include "core/book/ThumbnailObj.h"
#include "core/model/CoreContext.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "shell/modes/ModeCreator.h"
#include "tests/shell/ShellFixtures.h"

namespace lumora::test {

inline constexpr TColor kTableBack = 0xD5D6D9; // the window colour the tests set

class ThumbFixture : public BookFixture {
protected:
  void SetUp() override {
    BookFixture::SetUp();
    auto box = std::make_unique<TRecordBox>();
    box_ = box.get();
    SetMessageBox(std::move(box));
    SetWindowColor(TCoreContext::Get(), kTableBack);
    parent_ = std::make_unique<QWidget>();
    parent_->resize(130, 300);
  }
  void TearDown() override {
    lists_.clear();
    parent_.reset();
    SetMessageBox(nullptr);
    BookFixture::TearDown();
  }
  template <class T> T *NewList() {
    std::unique_ptr<T> list = NewObject<T>(parent_.get());
    T *raw = list.get();
    lists_.push_back(std::move(list));
    return raw;
  }
  // A bitmap picture of one colour.
  static std::unique_ptr<TPicture> Solid(int w, int h, TColor aColor) {
    auto picture = std::make_unique<TPicture>();
    TBitmap &bitmap = picture->Bitmap();
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(w, h);
    bitmap.Canvas().Brush().SetColor(aColor);
    bitmap.Canvas().FillRect({0, 0, w, h});
    return picture;
  }
  // Writes an image file (format from the extension) into aFolder.
  static QString WriteImage(const QString &aFolder, const QString &aName, int w, int h,
                            QColor aColor) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(aColor);
    const QString path = aFolder + u'/' + aName;
    EXPECT_TRUE(image.save(path));
    return path;
  }
  static void WriteBytes(const QString &aPath, const QByteArray &aBytes) {
    QFile file(aPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aBytes);
  }
  // Whether a pixel of exactly aColor lies in the rectangle of the bitmap.
  static bool HasColor(const TBitmap &aBitmap, const TRect &aRect, TColor aColor) {
    for (int y = aRect.Top; y < aRect.Bottom; ++y)
      for (int x = aRect.Left; x < aRect.Right; ++x)
        if (aBitmap.Pixel(x, y) == aColor) return true;
    return false;
  }
  static QVariantList Entry(TPicture *aPicture, int aWidth, const QStringList &aStrings) {
    QVariantList args{QVariant::fromValue(aPicture), aWidth};
    for (const QString &s : aStrings)
      args << s;
    return args;
  }

  TRecordBox *box_ = nullptr;
  std::unique_ptr<QWidget> parent_;
  std::vector<std::unique_ptr<TThumbnails>> lists_;
};

} // namespace lumora::test
