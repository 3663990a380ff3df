/*
 * Builds books in memory for the tests, writes and reads files, and picks offsets and kind names
 * out of a saved book's bytes. NewBook and Load both make their book the current one and run
 * TOpenBook on it last. NewBook keeps its book in books_ until TearDown, while Load hands it to
 * the caller.
 */
#include "tests/core/book/BookTestClasses.h"

#include <QFile>

#include "core/book/BookClasses.h"
#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "core/pictures/StillFactory.h"
#include "core/system/Utilities.h"
#include "platform/system/Exception.h"
#include "platform/text/CodePage932.h"
#include "platform/ui/MessageBox.h"
#include "tests/core/stream/StreamFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {

// ---- Classes ----

TObjInfo TBookTestBroken::GetObjInfo() {
  TObjInfo info = TTestRect::GetObjInfo();
  info.Name = QStringLiteral("テスト故障");
  return info;
}

TBookTestBroken::TBookTestBroken() : TTestRect(DefaultParam(QStringLiteral("テスト故障"))) {}

void TBookTestBroken::WritePayload(TMetaStream &) {
  throw EWriteError(QStringLiteral("Stream write error"));
}

// ---- Fixture ----

void BookTest::SetUp() {
  StampTest::SetUp();
  ASSERT_TRUE(bookDir_.isValid());
  SetMessageBox(nullptr);
  TObjClassList &classes = ObjClassList();
  RegisterBookClasses(classes);
  classes.Add<TBookTestBook>();
  classes.Add<TBookTestPage>();
  classes.Add<TBookTestStill>();
  classes.Add<TBookTestBroken>();
  classes.Add<TTestPictureStamp>();
}

void BookTest::TearDown() {
  // Cleared first, so that the context does not point at a book that books_.clear() has freed.
  SetCurrentBook(nullptr);
  books_.clear();
  SetMessageBox(nullptr);
  StampTest::TearDown();
}

TBookTestBook *BookTest::NewBook(int aPages) {
  books_.push_back(NewObject<TBookTestBook>());
  TBookTestBook *book = books_.back().get();
  book->ReName(0);
  SetCurrentBook(book);
  for (int i = 0; i < aPages; ++i)
    AddPage(*book);
  // Comes after the pages are in; pages a test adds later with AddPage have not been through it.
  TOpenBook(book, QString()).Open(nullptr);
  return book;
}

TBookTestPage *BookTest::AddPage(TMetaBook &aBook) {
  std::unique_ptr<TBookTestPage> page = NewObject<TBookTestPage>();
  page->Name = page->CreateName(true);
  return static_cast<TBookTestPage *>(aBook.AddObj(std::move(page)));
}

TTestPictureStamp *BookTest::AddStampTo(TCustomCompo *aPage, const QString &aFile, double aX) {
  std::unique_ptr<TTestPictureStamp> stamp = NewObject<TTestPictureStamp>();
  stamp->Param.Text = aFile;
  TCoreContext::Get().CreatingStampSize = 40;
  stamp->CreateImage();
  stamp->InitGrabInfo();
  stamp->Move({aX, 10});
  stamp->ReMake();
  stamp->ReName(0);
  return static_cast<TTestPictureStamp *>(aPage->AddObj(std::move(stamp)));
}

QString BookTest::BookPath(const QString &aName) const {
  return bookDir_.path() + u'/' + aName;
}

QByteArray BookTest::ReadFile(const QString &aPath) {
  QFile file(aPath);
  // EXPECT, because ASSERT needs a function returning void; a file that does not open gives empty
  // bytes.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << aPath.toStdString();
  return file.readAll();
}

void BookTest::WriteFile(const QString &aPath, const QByteArray &aBytes) {
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(aBytes), aBytes.size());
}

std::unique_ptr<TBookTestBook> BookTest::Load(const QString &aPath, QString *aHeader) {
  std::unique_ptr<TBookTestBook> book = NewObject<TBookTestBook>();
  SetCurrentBook(book.get());
  QString header;
  if (!book->LoadFromFile(aPath, header)) return nullptr;
  if (aHeader) *aHeader = header;
  TOpenBook(book.get(), aPath).Open(nullptr);
  return book;
}

int64_t SlotOf(const QByteArray &aBytes, int aSlot) {
  // The index begins behind a leading block whose length stands at offset 0: with length 20, slot
  // 2 is read at 4 + 20 + 8 = 32.
  return Int32At(aBytes, 4 + Int32At(aBytes, 0) + 4 * aSlot);
}

int64_t PageAt(const QByteArray &aBytes, int aPage) {
  // Slot 2 holds the start of the page section: with 100 there, the value for page 3 is read at
  // 100 + 4 + 12 = 116.
  return Int32At(aBytes, SlotOf(aBytes, 2) + 4 + 4 * aPage);
}

QString KindAt(const QByteArray &aBytes, int64_t aPos) {
  // The length at +8 counts one byte more than the text: 11 stands for 10 bytes, five double-byte
  // characters.
  return FromCp932(aBytes.mid(aPos + 12, Int32At(aBytes, aPos + 8) - 1));
}

} // namespace lumora::test
