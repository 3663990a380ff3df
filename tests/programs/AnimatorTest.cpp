// The key-frame animation on a real author page: its keys, the ghost, the
// key times, its records (hand-laid bytes, damaged keys, round trips), its
// drawing, its undo records and the page zoom.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include "app/ProgramClasses.h"
#include "core/book/LegacyBook.h"
#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "programs/Animator.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "shell/undo/AbUndo.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/LegacyBookWriter.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/ProgramAbUndo.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// A figure whose options read every whole Int32 left in its record, as
// older objects with optional trailing fields do.
class TGreedyRect : public TTestRect {
  LUMORA_OBJECT(TGreedyRect, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.Name = QStringLiteral("テスト欲張り");
    return info;
  }
  void LoadOption(TMetaStream &aStream) override {
    while (Readable(aStream, 4))
      aStream.ReadBuffer(Extra);
  }
  int32_t Extra = 0;

protected:
  TGreedyRect() : TTestRect(DefaultParam(QStringLiteral("テスト欲張り"))) {}
};

int32_t Int32At(const QByteArray &aBytes, qsizetype aAt) {
  return qFromLittleEndian<int32_t>(aBytes.constData() + aAt);
}
QByteArray Le32(int32_t aValue) {
  QByteArray bytes(4, '\0');
  qToLittleEndian(aValue, bytes.data());
  return bytes;
}

// The entry with its own record's polygon byte count claiming far more than
// the record holds (behind the size, the version, the kind, the parameter
// block and its text, the constant, the id and the name).
QByteArray Spoiled(QByteArray aEntry) {
  auto stringEnd = [&](int aAt) { return aAt + 4 + Int32At(aEntry, aAt); };
  int at = stringEnd(8);
  at += 4 + 48;
  at = stringEnd(at);
  at += 4 + 8;
  at = stringEnd(at);
  qToLittleEndian(int32_t(0x7FFFFFF0), aEntry.data() + at);
  return aEntry;
}

class AnimatorTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    StartShell(CoreStartup({.RegisterClasses =
                                [](TObjClassList &aList) {
                                  RegisterProgramClasses(aList);
                                  aList.Add<TTestRect>();
                                  aList.Add<TGreedyRect>();
                                },
                            .SystemState = true,
                            .ProgramFolder = dir_.path()}));
    TMakeInfo2::Get().NameParent().SetSleeper([](int) {});
    undo_ = ProgramAbUndo();
    ASSERT_NE(undo_, nullptr);
    book_ = NewObject<TAuthorBook>();
    NewEmptyBook(*book_);
    page_ = book_->WorkPage;
    undo_->SetWorkPage(page_);
    TMakeInfo2::Get().RootObj = [this] { return static_cast<TCommonObj *>(page_); };
  }
  void TearDown() override {
    if (!TCoreContext::Started()) return;
    book_.reset();
    SetCurrentBook(nullptr);
    TCoreContext::Reset();
  }

  template <class T = TTestRect> T *Place(double x, double y) {
    std::unique_ptr<T> made = NewObject<T>();
    made->ReName(0);
    T *obj = static_cast<T *>(page_->AddObj(std::move(made)));
    obj->Place({{x, y}, {x + 40, y}, {x + 40, y + 20}, {x, y + 20}});
    return obj;
  }
  TAnimator *Animator(double x, double y, TCommonObj *aTarget) {
    std::unique_ptr<TAnimator> made = NewObject<TAnimator>();
    made->ReName(0);
    auto *anim = static_cast<TAnimator *>(page_->AddObj(std::move(made)));
    anim->SetAnchor({x, y});
    anim->Maker()->SetCenter();
    anim->ReMake();
    if (aTarget) EXPECT_TRUE(anim->GetLink()->DoLink(aTarget));
    return anim;
  }
  static TRealPoint Centre(TCommonObj *aObj) { return aObj->BCenter(); }

  QTemporaryDir dir_;
  TAbUndo *undo_ = nullptr;
  std::unique_ptr<TAuthorBook> book_;
  TMetaPage *page_ = nullptr;
};

TEST_F(AnimatorTest, KeysCopyTheLastKeyAndTakeTheClickPoint) {
  TTestRect *target = Place(100, 100);
  TAnimator *anim = Animator(20, 20, nullptr);
  EXPECT_EQ(anim->AddVirtObj({300, 300}), nullptr); // no target, no key
  ASSERT_EQ(anim->Target(), nullptr);
  ASSERT_TRUE(anim->GetLink()->DoLink(target));
  EXPECT_EQ(anim->Target(), target);

  // An object put into the animator: a hidden key of 1000 ms, drawn
  // through the animator.
  std::unique_ptr<TTestRect> made = NewObject<TTestRect>();
  made->Place({{0, 0}, {40, 0}, {40, 20}, {0, 20}});
  TCommonObj *first = anim->AddObj(std::move(made));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(anim->Count(), 1);
  EXPECT_EQ(anim->GetTime(0), 1000);
  EXPECT_FALSE(first->Visible());
  EXPECT_TRUE(bool(first->Maker()->ExtDraw()));
  EXPECT_TRUE(first->Param.ActType.Contains(awAnimate));

  // Clicked keys copy the last key, not the target.
  first->Param.LineColor = 0x0000FF;
  TCommonObj *second = anim->AddVirtObj({300, 200});
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(anim->Count(), 2);
  EXPECT_EQ(second->Param.LineColor, TColor(0x0000FF));
  EXPECT_TRUE(second->Name.startsWith(QStringLiteral("仮想テスト矩形[")));
  EXPECT_NE(second->Id(), first->Id());
  EXPECT_NEAR(Centre(second).rx, 300, 1);
  EXPECT_NEAR(Centre(second).ry, 200, 1);
  EXPECT_TRUE(second->Visible());
  EXPECT_EQ(anim->GetTime(1), 1000);

  // The key proxy stands for its object.
  TVirtObj *key = anim->GetVirtObj(1);
  EXPECT_EQ(key->Id(), second->Id());
  EXPECT_FLOAT_EQ(key->GetVersion(), second->GetVersion());
  EXPECT_EQ(key->ICan(atAction), second->ICan(atShow));
  EXPECT_EQ(anim->GetProxy(second), key);

  // Unlinking the target frees every key.
  ASSERT_TRUE(anim->GetLink()->DoLink(target));
  EXPECT_EQ(anim->Target(), nullptr);
  EXPECT_EQ(anim->Count(), 0);
}

TEST_F(AnimatorTest, TheGhostCyclesAndTimesStayInRange) {
  TAnimator *anim = Animator(20, 20, Place(100, 100));
  std::vector<TCommonObj *> keys;
  for (int i = 0; i < 3; ++i)
    keys.push_back(anim->AddObj(NewObject<TTestRect>()));
  EXPECT_EQ(anim->ActiveVirt(0), nullptr); // none shown
  keys[0]->SetVisible(true);
  struct {
    int aid;
    int key;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {anim->Count() - 1, 2}, {3, 0}, {-1, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.aid);
    EXPECT_EQ(anim->ActiveVirt(c.aid), anim->GetVirtObj(c.key));
  }
  // One key stays on itself.
  TAnimator *single = Animator(60, 20, Place(200, 100));
  single->AddObj(NewObject<TTestRect>())->SetVisible(true);
  EXPECT_EQ(single->ActiveVirt(1), single->GetVirtObj(0));

  anim->SetTime(1, 250);
  anim->SetTime(anim->Count(), 99); // changes nothing
  anim->SetTime(-1, 99);
  EXPECT_EQ(anim->GetTime(1), 250);
  EXPECT_EQ(anim->GetTime(-1), 0);
  EXPECT_EQ(anim->GetTime(anim->Count()), 0);
  EXPECT_EQ(anim->SumTime(-1), 2250);
  EXPECT_EQ(anim->SumTime(1), 1250);
}

TEST_F(AnimatorTest, TheRecordsAreLaidOutAsStoredAndReadBack) {
  TTestRect *target = Place(100, 100);
  TAnimator *anim = Animator(20, 20, target);
  TCommonObj *key = anim->AddVirtObj({300, 200});
  anim->SetTime(0, 640);

  // A key: Int32 size covering the time, the object's record behind its
  // size, Int32 time.
  TMetaStream keyStream;
  anim->GetVirtObj(0)->SaveToStream(keyStream);
  TMetaStream own;
  key->SaveToStream(own);
  const QByteArray record = own.Bytes();
  const QByteArray expected = Le32(int32_t(record.size())) + record.mid(4) + Le32(640);
  EXPECT_EQ(keyStream.Bytes().toHex(), expected.toHex());

  // The animator: its record ends with Int32 56, the 56-byte action block,
  // the text and the target id; then the key count and the keys.
  TMetaStream stream;
  anim->SaveToStream(stream);
  const QByteArray bytes = stream.Bytes();
  const qsizetype recordEnd = 4 + Int32At(bytes, 0);
  EXPECT_EQ(qFromLittleEndian<int64_t>(bytes.constData() + recordEnd - 8), target->Id());
  EXPECT_EQ(Int32At(bytes, recordEnd - 8 - 4), 0);       // the empty text
  EXPECT_EQ(Int32At(bytes, recordEnd - 8 - 4 - 60), 56); // the block's size
  EXPECT_EQ(Int32At(bytes, recordEnd), 1);               // one key
  EXPECT_EQ(bytes.mid(recordEnd + 4).toHex(), expected.toHex());

  // Read back: the key, its time and the target link.
  stream.SetPosition(0);
  std::unique_ptr<TCommonObj> read = TMakeInfo2::Get().LoadFromStream(stream);
  stream.SetPosition(0);
  read->LoadFromStream(stream);
  auto *back = dynamic_cast<TAnimator *>(read.get());
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->Count(), 1);
  EXPECT_EQ(back->GetTime(0), 640);
  EXPECT_EQ(back->GetVirtObj(0)->OneSelf()->Id(), key->Id());
  EXPECT_EQ(back->TargetId(), target->Id());
  EXPECT_GT(back->GetVirtObj(0)->MyStream().Size(), 0);
  back->UpdateLink(page_);
  EXPECT_EQ(back->Target(), target);
}

TEST_F(AnimatorTest, DamagedKeysReadNothingFurtherOrRecoverTheirTime) {
  TAnimator *anim = Animator(20, 20, Place(100, 100));
  anim->AddObj(NewObject<TGreedyRect>());
  anim->SetTime(0, 777);
  TMetaStream stream;
  anim->SaveToStream(stream);
  const QByteArray whole = stream.Bytes();
  const qsizetype keyAt = 4 + Int32At(whole, 0) + 4;

  // The greedy reader took the time as its own option: it comes from the
  // last four bytes of the record.
  {
    TMetaStream in;
    in.SetBytes(whole);
    std::unique_ptr<TCommonObj> read = TMakeInfo2::Get().LoadFromStream(in);
    in.SetPosition(0);
    read->LoadFromStream(in);
    auto *back = static_cast<TAnimator *>(read.get());
    ASSERT_EQ(back->Count(), 1);
    EXPECT_EQ(back->GetTime(0), 777);
  }
  struct {
    const char *name;
    int32_t size;
  } cases[] = {{"size 0", 0}, {"size past the end", 1 << 20}, {"negative size", -8}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray spoiled = whole;
    qToLittleEndian(c.size, spoiled.data() + keyAt);
    TMetaStream in;
    in.SetBytes(spoiled);
    std::unique_ptr<TCommonObj> read = TMakeInfo2::Get().LoadFromStream(in);
    in.SetPosition(0);
    read->LoadFromStream(in);
    EXPECT_EQ(static_cast<TAnimator *>(read.get())->Count(), 0);
  }
}

TEST_F(AnimatorTest, ABadAnimatorRecordBecomesAPlaceholderKeepingItsBytes) {
  TTestRect *target = Place(100, 100);
  TAnimator *anim = Animator(20, 20, target);
  anim->AddVirtObj({300, 200});
  TMetaStream good;
  anim->SaveToStream(good);
  const QByteArray bad = Spoiled(good.Bytes());
  TMetaStream next;
  target->SaveToStream(next);
  TMetaStream in;
  in.SetBytes(bad + next.Bytes());
  TMetaStream scratch;
  std::unique_ptr<TCommonObj> first = TCustomCompo::ReadChild(TCoreContext::Get(), in, scratch);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(dynamic_cast<TAnimator *>(first.get()), nullptr);
  // It writes back the bytes it was read from.
  TMetaStream kept;
  first->SaveToStream(kept);
  EXPECT_EQ(kept.Bytes().toHex(), bad.toHex());
  // What follows reads as before.
  std::unique_ptr<TCommonObj> second = TCustomCompo::ReadChild(TCoreContext::Get(), in, scratch);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Id(), target->Id());
}

TEST_F(AnimatorTest, DrawsTheBadgeThePathAndTheRotationPreview) {
  TTestRect *target = Place(100, 100); // centre (120, 110)
  TAnimator *anim = Animator(40, 40, target);
  anim->AddVirtObj({320, 110});
  QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
  auto draw = [&] {
    image.fill(Qt::white);
    TCanvas canvas(&image);
    anim->DrawObj(canvas);
    anim->DrawRotation(canvas);
  };
  draw();
  auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
  EXPECT_TRUE(dark(40 - 18, 40)); // the frame's left edge
  EXPECT_FALSE(dark(40 - 30, 40));
  int onPath = 0;
  for (int x = 140; x < 300; ++x)
    onPath += dark(x, 110);
  // A dotted line: about every other pixel.
  EXPECT_GT(onPath, 40);
  EXPECT_LT(onPath, 140);

  // The preview: none at angle 0 even when switched on.
  anim->ActParam.ExeType.Include(exRotate);
  anim->ActParam.Angle = 0;
  draw();
  auto green = [&](const QImage &aImage) {
    int n = 0;
    for (int y = 0; y < aImage.height(); ++y)
      for (int x = 0; x < aImage.width(); ++x)
        n += aImage.pixel(x, y) == qRgb(0, 128, 0);
    return n;
  };
  EXPECT_EQ(green(image), 0);
  anim->ActParam.Angle = 3.14159265358979 / 2;
  anim->ActParam.MovePos = {0, 30};
  const TRect drawnArea = [&] {
    image.fill(Qt::white);
    TCanvas canvas(&image);
    return anim->DrawRotation(canvas);
  }();
  EXPECT_GT(green(image), 10);
  // The last key turned a quarter about (320, 140): it stands upright from
  // (340, 120) to (360, 160), below where it lies now.
  int turnedKey = 0;
  for (int y = 145; y < 158; ++y)
    for (int x = 343; x < 358; ++x)
      turnedKey += image.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_GT(turnedKey, 150);
  EXPECT_GE(drawnArea.Bottom, 160);
  // A key of no time draws no step (and divides by nothing).
  anim->SetTime(0, 0);
  EXPECT_EQ(anim->AngleRate(), 0);
  draw();
  EXPECT_EQ(green(image), 0);
}

TEST_F(AnimatorTest, KeyEditsUndoInsideTheAnimation) {
  TTestRect *target = Place(100, 100);
  TAnimator *anim = Animator(20, 20, target);
  undo_->SetAnim(anim);
  anim->AddVirtObj({300, 100});
  anim->AddVirtObj({300, 200});
  TCommonObj *last = anim->AddVirtObj({300, 300});
  ASSERT_EQ(undo_->Count(), 3);
  EXPECT_NE(dynamic_cast<const TUndoAnim *>(undo_->Records().back().get()), nullptr);
  anim->SetTime(2, 420);

  // Deleting the last key and undoing it: back at its index with its time.
  const int64_t lastId = last->Id();
  undo_->AddAnim(auDelete, last);
  ASSERT_EQ(undo_->Count(), 4);
  anim->RemoveKey(last);
  EXPECT_EQ(anim->Count(), 2);
  EXPECT_EQ(undo_->ExecuteUndo(), anim);
  ASSERT_EQ(anim->Count(), 3);
  EXPECT_EQ(anim->GetVirtObj(2)->OneSelf()->Id(), lastId);
  EXPECT_EQ(anim->GetTime(2), 420);

  // A dragged key goes back; the move is found by the wrapped object's id.
  TCommonObj *middle = anim->GetVirtObj(1)->OneSelf();
  const TRealPoint before = Centre(middle);
  undo_->Add(auDrag, middle);
  middle->Move(TRealPoint{50, 0});
  EXPECT_EQ(undo_->ExecuteUndo(), anim);
  EXPECT_NEAR(Centre(middle).rx, before.rx, 1e-9);

  // The creation of a key undoes by taking it out.
  EXPECT_EQ(undo_->ExecuteUndo(), anim);
  EXPECT_EQ(anim->Count(), 2);
  // The animator's own move is the ordinary record's, and undoes.
  undo_->Add(auDrag, anim);
  EXPECT_EQ(dynamic_cast<const TUndoAnim *>(undo_->Records().back().get()), nullptr);
  anim->Move(TRealPoint{30, 10});
  EXPECT_EQ(anim->Anchor(), (TRealPoint{50, 30}));
  EXPECT_EQ(undo_->ExecuteUndo(), anim);
  EXPECT_EQ(anim->Anchor(), (TRealPoint{20, 20}));
  // The target itself is recorded the ordinary way.
  undo_->Add(auEdit, target);
  EXPECT_EQ(dynamic_cast<const TUndoAnim *>(undo_->Records().back().get()), nullptr);
}

TEST_F(AnimatorTest, DeletingTheAnimatorUndoesWithItsKeysAndLink) {
  TTestRect *target = Place(100, 100);
  Place(200, 200);
  TAnimator *anim = Animator(20, 20, target);
  anim->AddVirtObj({300, 100});
  anim->AddVirtObj({300, 200});
  anim->SetTime(1, 300);
  const int64_t id = anim->Id();
  const int index = page_->Pool()->IndexOf(anim);
  undo_->SetAnim(anim);
  undo_->Add(auDelete, anim);
  ASSERT_EQ(undo_->Count(), 1);
  undo_->SetAnim(nullptr);
  page_->Extract(anim).reset();
  EXPECT_EQ(page_->GetObjs(id), nullptr);

  auto *back = dynamic_cast<TAnimator *>(undo_->ExecuteUndo());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Id(), id);
  EXPECT_EQ(page_->Pool()->IndexOf(back), index);
  EXPECT_EQ(back->Count(), 2);
  EXPECT_EQ(back->GetTime(1), 300);
  EXPECT_EQ(back->Target(), target);
}

TEST_F(AnimatorTest, PageZoomReloadsTheEditedKey) {
  TAnimator *anim = Animator(20, 20, Place(100, 100));
  TCommonObj *key = anim->AddVirtObj({300, 100});
  // Edited after it was added; the snapshot follows the edit.
  key->Move(TRealPoint{0, 40});
  anim->SnapKeys();
  const TRealPoint at = Centre(key);
  anim->ZoomOnPage(2);
  EXPECT_NEAR(Centre(key).rx, at.rx * 2, 1e-6);
  EXPECT_NEAR(Centre(key).ry, at.ry * 2, 1e-6);
  EXPECT_NEAR(anim->Anchor().rx, 40, 1e-9);
  anim->ZoomOnPage(0.5);
  EXPECT_NEAR(Centre(key).rx, at.rx, 1e-6);
  EXPECT_NEAR(Centre(key).ry, at.ry, 1e-6);
  EXPECT_NEAR(anim->Anchor().rx, 20, 1e-9);
}

TEST_F(AnimatorTest, AnOlderBooksAnimationReadsIntoARealAnimator) {
  TOldObject target;
  target.Name = QStringLiteral("A");
  target.Option = OldClickOption(QString());
  TOldObject key = target;
  key.Name = QStringLiteral("k");
  key.Polygon = {{110, 10}, {160, 10}, {160, 40}, {110, 40}};
  const QByteArray keyEntry =
      OldInt32(0) + OldInt32(250) + QByteArray(8, '\0') + OldObjectBody(key);
  TOldObject animator = target;
  animator.Name = QStringLiteral("anim");
  animator.Kind = QStringLiteral("アニメーター");
  animator.Option = OldString(QStringLiteral("A"));
  animator.Tail = OldInt32(2) + keyEntry + keyEntry;
  TOldBook old;
  old.Pages = {OldPageBody({}), OldPageBody({OldObjectRecord(target), OldObjectRecord(animator)})};
  const QString path = dir_.filePath(QStringLiteral("old.lmm"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(OldBookBytes(old));
  }
  TLegacyBookLoader loader(book_.get());
  ASSERT_TRUE(loader.LoadFromFile(path));
  TMetaPage *page = book_->Pages(1);
  TAnimator *anim = nullptr;
  TCommonObj *linked = nullptr;
  for (int i = 0; i < page->Count(); ++i) {
    if (auto *found = dynamic_cast<TAnimator *>(page->Items(i))) anim = found;
    if (page->Items(i)->Param.ObjName == QStringLiteral("テスト矩形")) linked = page->Items(i);
  }
  ASSERT_NE(anim, nullptr);
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(anim->TargetId(), linked->Id());
  anim->UpdateLink(page);
  EXPECT_EQ(anim->Target(), linked);
  ASSERT_EQ(anim->Count(), 2);
  EXPECT_EQ(anim->GetTime(0), 250);
  EXPECT_FALSE(anim->GetVirtObj(0)->GetVisible());
}

} // namespace
} // namespace lumora::test
