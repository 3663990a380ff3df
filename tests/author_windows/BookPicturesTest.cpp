// Every picture a book needs travels in it: a book holding one object of
// every kind, saved and read back, carries the picture of each stamp in its
// stamp list and that of each still picture in its image list. The
// pictures the program ships itself (the dial tools' dials, the page
// buttons' faces) stay out of the stamp list and are found again when the
// book is read; a button face the teacher chose travels with the book.
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/model/CoreContext.h"
#include "core/model/KindNames.h"
#include "core/pictures/CustomStamp.h"
#include "core/system/Utilities.h"
#include "tests/author_windows/EditSequence.h"
#include "tests/support/BookLists.h"

namespace lumora::test {
namespace {

// Every object of aCompo at any depth.
void CollectObjects(TCustomCompo &aCompo, std::vector<TCommonObj *> &aObjs) {
  for (TCommonObj *obj : *aCompo.Pool()) {
    if (!obj || obj == &aCompo) continue;
    aObjs.push_back(obj);
    if (auto *inner = dynamic_cast<TCustomCompo *>(obj)) CollectObjects(*inner, aObjs);
  }
}

QStringList Sorted(QStringList aNames) {
  aNames.sort();
  return aNames;
}

QByteArray FileBytes(const QString &aPath) {
  QFile file(aPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteBytes(const QString &aPath, const QByteArray &aBytes) {
  QFile file(aPath);
  return file.open(QIODevice::WriteOnly) && file.write(aBytes) == aBytes.size();
}

class BookPicturesTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString Path(const QString &aName) const { return dir_.path() + u'/' + aName; }
  // The book of one object of every kind, written by the program to aFile.
  bool WriteEveryKind(const QString &aFile) {
    std::vector<TKindRow> placed;
    std::vector<TEditBench::TNotPlaced> notPlaced;
    TEditBench bench(dir_.path());
    return bench.WriteEveryKindBook(
        aFile, QStringLiteral(LUMORA_FIXTURES "/../../resources/stamps"), placed, notPlaced);
  }

  QTemporaryDir dir_;
};

// The faces of the page buttons and the pictures of the dial tools.
const QSet<QString> kShippedPictures = {
    QStringLiteral("back_btn.emf"),  QStringLiteral("forward_btn.emf"),
    QStringLiteral("PageClear.emf"), QStringLiteral("sound_btn.EMF"),
    QStringLiteral("Clock.EMF"),     QStringLiteral("1kg.EMF"),
    QStringLiteral("2kg.EMF"),       QStringLiteral("4kg.EMF"),
    QStringLiteral("10kg.EMF"),      QStringLiteral("BalanceScale台座.png")};

TEST_F(BookPicturesTest, ABookOfEveryKindCarriesEveryPictureItNeedsAndNoShippedOne) {
  const QString book = Path(QStringLiteral("every.lmm"));
  ASSERT_TRUE(WriteEveryKind(book));
  const QByteArray written = FileBytes(book);
  const QStringList stamps = BookStampNames(written);
  const QStringList stills = BookStillNames(written);
  for (const QString &name : stamps)
    EXPECT_FALSE(kShippedPictures.contains(name)) << name.toStdString();

  // Read back, the book carries exactly the pictures of its stamps, and
  // those of its stills; the stamp-faced tools and buttons show their
  // pictures, none the placeholder.
  QByteArray saved;
  {
    TEditBench bench(dir_.path());
    ASSERT_TRUE(bench.Open(book));
    std::vector<TCommonObj *> objs;
    CollectObjects(bench.Page(), objs);
    QStringList stampPictures, stillPictures;
    QSet<QString> faced; // the kinds of the stamp-faced objects that are no stamps
    for (TCommonObj *obj : objs) {
      const QString &kind = obj->Param.ObjName;
      if (kind == kinds::Stamp) {
        stampPictures << BareFileName(obj->Param.Text);
      } else if (kind == kinds::Still) {
        stillPictures << obj->Param.Text;
      } else if (auto *face = dynamic_cast<TCustomStamp *>(obj)) {
        // A button's face.
        TStamp_ *picture = face->Picture();
        ASSERT_NE(picture, nullptr) << kind.toStdString();
        EXPECT_EQ(picture->FileName(), face->Param.Text) << kind.toStdString();
        faced << kind;
      } else if (obj->ObjInfo().FormType.Contains(otStamp)) {
        // A dial tool, or a button (whose face is checked as its member).
        faced << kind;
        if (!dynamic_cast<TCustomCompo *>(obj)) {
          TStamp_ *picture =
              StampMaker(TCoreContext::Get()).FindStamp(BareFileName(obj->Param.Text));
          EXPECT_NE(picture, nullptr) << kind.toStdString();
        }
      }
    }
    ASSERT_FALSE(stampPictures.isEmpty());
    ASSERT_FALSE(stillPictures.isEmpty());
    EXPECT_EQ(
        Sorted(stamps),
        Sorted(QStringList(QSet<QString>(stampPictures.begin(), stampPictures.end()).values())));
    EXPECT_EQ(
        Sorted(stills),
        Sorted(QStringList(QSet<QString>(stillPictures.begin(), stillPictures.end()).values())));
    for (const char *kind : {"時計", "はかり1Kg", "前ページボタン", "次ページボタン",
                             "ページクリア", "ボタンサウンド"})
      EXPECT_TRUE(faced.contains(QString::fromUtf8(kind))) << kind;
    saved = bench.Save();
  }
  // Saved where it was read, opened and saved again, the book is the same
  // (the book's record holds its file name).
  ASSERT_TRUE(WriteBytes(book, saved));
  TEditBench bench(dir_.path());
  ASSERT_TRUE(bench.Open(book));
  EXPECT_EQ(bench.Save(), saved);
}

// A page button whose face the teacher changed to a picture of her own
// stamp folder: the book carries that picture, and read where the folder no
// longer has it the face still shows it.
TEST_F(BookPicturesTest, AButtonFaceTheTeacherChoseTravelsWithTheBook) {
  const QString book = Path(QStringLiteral("every.lmm"));
  ASSERT_TRUE(WriteEveryKind(book));
  const QString mine = QStringLiteral("mine.png");
  QByteArray saved;
  {
    TEditBench bench(dir_.path());
    ASSERT_TRUE(bench.Open(book));
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(0xCC6633);
    ASSERT_TRUE(picture.save(TCoreContext::Get().StampFolder + mine));
    std::vector<TCommonObj *> objs;
    CollectObjects(bench.Page(), objs);
    TCustomStamp *face = nullptr;
    for (TCommonObj *obj : objs)
      if (auto *button = dynamic_cast<TCustomCompo *>(obj);
          button && obj->Param.ObjName == QStringLiteral("前ページボタン"))
        for (TCommonObj *member : *button->Pool())
          if (auto *stamp = dynamic_cast<TCustomStamp *>(member)) face = stamp;
    ASSERT_NE(face, nullptr);
    ASSERT_TRUE(face->Data(QStringLiteral("固有値"),
                           {QVariant::fromValue<TCommonObj *>(face), QVariant(mine)}));
    saved = bench.Save();
    EXPECT_TRUE(QFile::remove(TCoreContext::Get().StampFolder + mine));
  }
  const QStringList stamps = BookStampNames(saved);
  EXPECT_TRUE(stamps.contains(mine)) << stamps.join(u' ').toStdString();
  EXPECT_FALSE(stamps.contains(QStringLiteral("forward_btn.emf")));

  const QString changed = Path(QStringLiteral("changed.lmm"));
  ASSERT_TRUE(WriteBytes(changed, saved));
  TEditBench bench(dir_.path());
  ASSERT_TRUE(bench.Open(changed));
  ASSERT_FALSE(QFile::exists(TCoreContext::Get().StampFolder + mine));
  std::vector<TCommonObj *> objs;
  CollectObjects(bench.Page(), objs);
  int faces = 0;
  for (TCommonObj *obj : objs)
    if (auto *face = dynamic_cast<TCustomStamp *>(obj); face && face->Param.Text == mine) {
      ++faces;
      TStamp_ *picture = face->Picture();
      ASSERT_NE(picture, nullptr);
      EXPECT_EQ(picture->FileName(), mine);
      EXPECT_EQ(picture->Width(), 30);
    }
  EXPECT_EQ(faces, 1);
}

} // namespace
} // namespace lumora::test
