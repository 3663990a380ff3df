#pragma once
// The book tests' fixture, with the stamp tests' program folder, fresh
// picture stores and a folder for saved books, and a figure whose record
// cannot be written. The book, page, memo and still kinds are in
// tests/kinds (the mode books and pages come later).
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/book/MetaBook.h"
#include "tests/core/pictures/StampTestClasses.h"
#include "tests/kinds/BookKinds.h"

namespace lumora::test {

// A figure "テスト故障" whose record cannot be written.
class TBookTestBroken : public TTestRect {
  LUMORA_OBJECT(TBookTestBroken, TTestRect)
public:
  static TObjInfo GetObjInfo();
  void WritePayload(TMetaStream &aStream) override;

protected:
  TBookTestBroken();
};

class BookTest : public StampTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // A new book with aPages pages (page 0 included), current, with the
  // common pages set as after reading.
  TBookTestBook *NewBook(int aPages);
  // A new page added to the book.
  TBookTestPage *AddPage(TMetaBook &aBook);
  // A figure of class T with its own id on aPage.
  template <class T = TTestRect>
  T *AddTo(TCustomCompo *aPage, const QString &aName, std::vector<TRealPoint> aPoints) {
    std::unique_ptr<T> obj = NewObject<T>();
    obj->ReName(0);
    obj->Name = aName;
    obj->Place(std::move(aPoints));
    return static_cast<T *>(aPage->AddObj(std::move(obj)));
  }
  // A stamp of the picture file on aPage, 40 pixels wide at (aX, 10), with
  // its own id.
  TTestPictureStamp *AddStampTo(TCustomCompo *aPage, const QString &aFile, double aX);
  // A path in the fixture's folder for books.
  QString BookPath(const QString &aName) const;
  static QByteArray ReadFile(const QString &aPath);
  static void WriteFile(const QString &aPath, const QByteArray &aBytes);
  // Reads a book file into a new book and re-links it (TOpenBook); null
  // when LoadFromFile answered false.
  std::unique_ptr<TBookTestBook> Load(const QString &aPath, QString *aHeader = nullptr);

  std::vector<std::unique_ptr<TBookTestBook>> books_;
  QTemporaryDir bookDir_;
};

// ---- The bytes of a saved book ----

// Main-index slot aSlot.
int64_t SlotOf(const QByteArray &aBytes, int aSlot);
// The offset of page aPage's entry (the page offsets lie behind the page
// count at the page section's start).
int64_t PageAt(const QByteArray &aBytes, int aPage);
// The kind name of the object record at aPos: behind the record's size and
// version, the parameters begin with the kind as a byte string.
QString KindAt(const QByteArray &aBytes, int64_t aPos);

} // namespace lumora::test
