// User parts "オリジナル": the part file they are written to and made from,
// and grouping a selection into one part and releasing it again.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>
#include <optional>

#include "core/book/BookMessages.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/pictures/StampFactory.h"
#include "core/pictures/StillFactory.h"
#include "core/system/TempFiles.h"
#include "media/stills/Illust.h"
#include "media/userparts/UserObj.h"
#include "platform/graphics/Canvas.h"
#include "presentation/MetaShape.h"
#include "presentation/TracePath.h"
#include "shell/commands/EditCommands.h"
#include "shell/commands/GroupCommands.h"
#include "tests/kinds/LegacyBookWriter.h"
#include "tests/shell/commands/CommandFixture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// A part whose thumbnail's bytes are told as a test says (its own answer
// when none is given), and whose thumbnail can be made to fail after its
// first byte.
class TToldPart : public TUserObjDe {
  LUMORA_OBJECT(TToldPart, TUserObjDe)
public:
  std::optional<int64_t> Told;
  bool BreakThumbnail = false;
  int64_t ThumbnailBytes() override { return Told ? *Told : TUserObjDe::ThumbnailBytes(); }
  void SaveThumbnail(TStream &aStream) override {
    if (!BreakThumbnail) return TUserObjDe::SaveThumbnail(aStream);
    aStream.WriteBuffer("x", 1);
    throw EWriteError(QStringLiteral("the thumbnail cannot be written"));
  }

protected:
  TToldPart() = default;
};

class UserPartTest : public CommandFixture {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CommandFixture::SetUp());
    // The user-part folder lies in the test's own folder, as data root.
    dataRoot_ = std::make_unique<ScopedEnv>("LUMORA_DATA", QFile::encodeName(dir_.path()));
    SysInfo().SetLumoraHolder(QStringLiteral("/data"));
    third_ = Place(NewObject<TTestRect>(), 200, 300);
    SetUserPartAlert(TCoreContext::Get(), [this](const QString &aText) { alerts_ << aText; });
  }
  void TearDown() override {
    SetUserPartAlert(TCoreContext::Get(), nullptr);
    CommandFixture::TearDown();
    dataRoot_.reset();
  }
  std::unique_ptr<IMessageBox> NewMessageBox() override {
    auto box = std::make_unique<TRecordBox>();
    box_ = box.get();
    return box;
  }

  // A part made the way the class registry makes it, from aFile.
  std::unique_ptr<TUserObjDe> MakePart(const QString &aFile) {
    CreatingFileName() = aFile;
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("オリジナル"));
    CreatingFileName().clear();
    return std::unique_ptr<TUserObjDe>(dynamic_cast<TUserObjDe *>(made.release()));
  }
  // A part holding copies of the three figures.
  std::unique_ptr<TUserObjDe> PartOfFigures() { return WithFigures(MakePart(QString())); }
  template <class T> std::unique_ptr<T> WithFigures(std::unique_ptr<T> aPart) {
    aPart->ClearChildren();
    for (TCommonObj *figure : {static_cast<TCommonObj *>(rect_), static_cast<TCommonObj *>(other_),
                               static_cast<TCommonObj *>(third_)})
      aPart->AddObj(figure->CopySelf(0));
    return aPart;
  }
  static QByteArray FileBytes(const QString &aPath) {
    QFile file(aPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }
  std::vector<TCommonObj *> PageObjects() const {
    std::vector<TCommonObj *> objects;
    for (TCommonObj *obj : *Page().Pool())
      if (obj != &Page()) objects.push_back(obj);
    return objects;
  }
  static std::vector<TRealPoint> PolygonOf(const TCommonObj *aObj) { return aObj->Polygon(); }
  // The form's picture after a paint: from the kept frame, or (aAnew)
  // painted anew in full.
  QImage Shown(bool aAnew) const {
    if (aAnew) form_->DropPageCache();
    EXPECT_TRUE(form_->FormPaint());
    form_->Canvas()->End();
    return static_cast<QImage *>(form_->Canvas()->Device())->copy();
  }

  TTestRect *third_ = nullptr;
  TRecordBox *box_ = nullptr;
  QStringList alerts_;
  std::unique_ptr<ScopedEnv> dataRoot_;
};

TEST_F(UserPartTest, APartFileKeepsTheChildrenAndTheDescriptionAndTheOutlineStartsAtTheOrigin) {
  std::unique_ptr<TUserObjDe> part = PartOfFigures();
  const TRect outline = part->Outline();
  const std::vector<TRealPoint> first = PolygonOf(part->Pool()->Items(0));
  part->FrontRect(false);
  part->SetBoundsRect(outline);
  part->SetDescription({QStringLiteral("a.lmo"), QStringLiteral("名前"), QString(), QString(),
                        QString(), QStringLiteral("a.lmo")});
  const QStringList lines = part->Description();
  ASSERT_EQ(lines.size(), 9);
  EXPECT_EQ(lines[6], QString::number(outline.Width()));
  EXPECT_EQ(lines[7], QString::number(outline.Height()));
  EXPECT_EQ(lines[8], QString::fromUtf16(kUserObjReserveLine));

  const QString path = QDir(dir_.path()).filePath(QStringLiteral("a.lmo"));
  ASSERT_TRUE(part->SaveToFile(path, QString()));
  // Back where it stood after the save.
  EXPECT_EQ(PolygonOf(part->Pool()->Items(0)), first);

  std::unique_ptr<TUserObjDe> back = MakePart(path);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->IsNewObj());
  ASSERT_EQ(back->Count(), 3);
  EXPECT_EQ(back->Description(), lines);
  // Stored from the origin: every point moved by the outline's top left.
  const std::vector<TRealPoint> stored = PolygonOf(back->Pool()->Items(0));
  ASSERT_EQ(stored.size(), first.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    EXPECT_DOUBLE_EQ(stored[i].rx, first[i].rx - outline.Left);
    EXPECT_DOUBLE_EQ(stored[i].ry, first[i].ry - outline.Top);
  }
  EXPECT_EQ(back->BoundsRect().Left, 0);
  // Made from the file, the part and its children take new ids.
  EXPECT_NE(back->Id(), part->Id());
  EXPECT_NE(back->Pool()->Items(0)->Id(), part->Pool()->Items(0)->Id());
  EXPECT_TRUE(alerts_.isEmpty());
}

// A part of figures, a picture and its connectors, standing off the origin
// at fractional coordinates: its file holds the bytes the writer has always
// given for it (thumbnail, objects, lists), and a second save gives them
// again.
TEST_F(UserPartTest, APartFileHoldsTheBytesItAlwaysHeld) {
  // Ids (and the names made from them) from a clock of its own.
  TMakeInfo2::Get().NameParent().SetClock([t = int64_t(1) << 36]() mutable { return ++t; });
  const auto restore = qScopeGuard([] {
    TMakeInfo2::Get().NameParent().SetClock(nullptr);
    ResetStillMaker(TCoreContext::Get());
  });
  RegisterStillClasses(ObjClassList());
  ResetStillMaker(TCoreContext::Get());
  const QString picture = QStringLiteral("C:\\pic\\still.png");
  TMemoryStream entry;
  entry.SetBytes(OldStillEntry(picture, BenchStampPng()));
  entry.SetPosition(0);
  ASSERT_NE(StillMaker(TCoreContext::Get())._Create(entry), nullptr);

  std::unique_ptr<TUserObjDe> part = MakePart(QString());
  for (TCommonObj *figure : {static_cast<TCommonObj *>(rect_), static_cast<TCommonObj *>(other_),
                             static_cast<TCommonObj *>(third_)})
    part->AddObj(figure->CopySelf(0));
  CreatingFileName() = picture;
  std::unique_ptr<TCommonObj> still = ObjClassList().CreateObject(QString::fromUtf16(kIllustKind));
  CreatingFileName().clear();
  ASSERT_TRUE(still);
  still->Move(TRealPoint{150, 220}, nullptr, true);
  part->AddObj(std::move(still));
  part->Move(TRealPoint{12.5, 7.25}, nullptr, true);
  part->ReMake();
  part->FrontRect(false);
  part->SetDescription({QStringLiteral("g.lmo"), QStringLiteral("部品"), QString(), QString(),
                        QString(), QStringLiteral("g.lmo")});

  const auto saved = [&] {
    const QString path = QDir(dir_.path()).filePath(QStringLiteral("g.lmo"));
    EXPECT_TRUE(part->SaveToFile(path, QString()));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  };
  QFile golden(QStringLiteral(LUMORA_FIXTURES "/parts/figures_and_still.lmo"));
  const QByteArray first = saved();
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  EXPECT_TRUE(first == golden.readAll()) << "the part file's bytes changed";
  EXPECT_TRUE(saved() == first) << "a second save wrote other bytes";
}

// The thumbnail's bytes are known before it is drawn, and the file is
// the same whether the thumbnail goes in first or last, into a room told
// right or wrong (the sections behind it then written again).
TEST_F(UserPartTest, APartFileIsTheSameWhicheverWayItsThumbnailIsWritten) {
  std::unique_ptr<TToldPart> part = WithFigures(NewObject<TToldPart>());
  part->SetDescription({});
  TMemoryStream drawn;
  part->SaveThumbnail(drawn);
  const int64_t known = part->TUserObjDe::ThumbnailBytes();
  EXPECT_EQ(known, drawn.Size());
  const QString path = QDir(dir_.path()).filePath(QStringLiteral("told.lmo"));
  const auto saved = [&](int64_t aTold) {
    part->Told = aTold;
    EXPECT_TRUE(part->SaveToFile(path, QString()));
    return FileBytes(path);
  };
  const QByteArray inOrder = saved(-1);
  for (const int64_t told : {known, known - 1, known + 4096, int64_t(0)})
    EXPECT_TRUE(saved(told) == inOrder) << "told " << told << " of " << known;
  EXPECT_TRUE(box_->shown.isEmpty());
}

// The thumbnail fails once the sections behind it are written: the old
// file stays, no temporary is left, the teacher is told, the part stands
// where it stood.
TEST_F(UserPartTest, AThumbnailThatCannotBeWrittenIntoItsRoomLeavesTheOldFile) {
  std::unique_ptr<TToldPart> part = WithFigures(NewObject<TToldPart>());
  part->SetDescription({});
  const QString path = QDir(dir_.path()).filePath(QStringLiteral("broken.lmo"));
  ASSERT_TRUE(part->SaveToFile(path, QString()));
  const QByteArray old = FileBytes(path);
  const std::vector<TRealPoint> first = PolygonOf(part->Pool()->Items(0));
  part->BreakThumbnail = true;
  ASSERT_GT(part->ThumbnailBytes(), 0);
  EXPECT_FALSE(part->SaveToFile(path, QString()));
  EXPECT_TRUE(FileBytes(path) == old);
  EXPECT_EQ(QDir(dir_.path()).entryList({QStringLiteral("broken.lmo*")}, QDir::Files),
            QStringList{QStringLiteral("broken.lmo")});
  EXPECT_EQ(box_->shown, QStringList{msg::CannotSave(path)});
  EXPECT_EQ(PolygonOf(part->Pool()->Items(0)), first);
}

TEST_F(UserPartTest, DraggingTheBottomRightCornerScalesAboutTheTopLeft) {
  std::unique_ptr<TUserObjDe> part = PartOfFigures();
  part->FrontRect(false);
  part->Maker()->SetCenter();
  const TGrabRect grabs(part->Polygon().begin(), part->Polygon().end());
  const TRealPoint origin = grabs[0];
  const TRealPoint figure = part->Pool()->Items(0)->Polygon()[2];
  // Half the diagonal again: one and a half times the size.
  const TPoint offset{RoundReal((grabs[2].rx - grabs[0].rx) / 2),
                      RoundReal((grabs[2].ry - grabs[0].ry) / 2)};
  const TGrabRect dragged = part->FormatGrab(2, offset, grabs, 1);
  const double rate = part->ScaleRate();
  EXPECT_NEAR(rate, 1.5, 0.02);
  part->Maker()->ReMake(dragged);

  EXPECT_NEAR(part->Polygon()[0].rx, origin.rx, 1e-9);
  EXPECT_NEAR(part->Polygon()[0].ry, origin.ry, 1e-9);
  EXPECT_NEAR(part->Polygon()[2].rx, dragged[2].rx, 1e-9);
  const TRealPoint scaled = part->Pool()->Items(0)->Polygon()[2];
  EXPECT_NEAR(scaled.rx, origin.rx + (figure.rx - origin.rx) * rate, 1e-6);
  EXPECT_NEAR(scaled.ry, origin.ry + (figure.ry - origin.ry) * rate, 1e-6);
  EXPECT_DOUBLE_EQ(part->ScaleRate(), 1.0);
  // An edge middle cannot be dragged.
  TPoint none{5, 0};
  EXPECT_FALSE(part->CheckForm(5, part->Polygon(), none));
}

TEST_F(UserPartTest, ANonPartFileAlertsAndAMissingFileQuietlyGiveANewPart) {
  const QString text = QDir(dir_.path()).filePath(QStringLiteral("memo.txt"));
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x");
  file.close();
  std::unique_ptr<TUserObjDe> fromText = MakePart(text);
  ASSERT_TRUE(fromText);
  EXPECT_TRUE(fromText->IsNewObj());
  ASSERT_EQ(alerts_.size(), 1);
  EXPECT_EQ(alerts_[0],
            QStringLiteral("このファイル \" memo.txt \" は\n\rユーザーオブジェクトファイル"
                           "ではないので\n\r開けません。"));

  std::unique_ptr<TUserObjDe> fromNothing = MakePart(text + QStringLiteral(".lmo"));
  ASSERT_TRUE(fromNothing);
  EXPECT_TRUE(fromNothing->IsNewObj());
  EXPECT_EQ(alerts_.size(), 1);
  EXPECT_EQ(fromNothing->BoundsRect(), Rect(0, 0, 140, 50));
}

TEST_F(UserPartTest, SavingAPartKeepsThePicturesOfTheRestOfTheBook) {
  const QString png = QDir(dir_.path()).filePath(QStringLiteral("blue.png"));
  QImage image(6, 3, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(png));
  ASSERT_NE(StampMaker(TCoreContext::Get())._Create(png), nullptr);
  const int stamps = StampMaker(TCoreContext::Get()).Count();
  std::unique_ptr<TUserObjDe> part = PartOfFigures();
  part->SetDescription({});
  ASSERT_TRUE(part->SaveToFile(QDir(dir_.path()).filePath(QStringLiteral("p.lmo")), QString()));
  EXPECT_EQ(StampMaker(TCoreContext::Get()).Count(), stamps);
}

// The book's sound keeps its file's name to itself after a part is saved
// (grouping saves one): a sound of the same name chosen later is kept
// beside it, never put in its place.
TEST_F(UserPartTest, SavingAPartKeepsTheUsesOfTheBooksMediaFiles) {
  TTempFileList::Construct(TCoreContext::Get(), dir_.path() + QStringLiteral("/data"),
                           QStringLiteral("Temp"), dir_.path() + QStringLiteral("/program/"));
  const auto freeList = qScopeGuard([] { TCoreContext::Get().Free<TTempFileList>(); });
  TTempFileList &list = *TTempFileList::Of(TCoreContext::Get());
  const auto write = [this](const QString &aFolder, const QByteArray &aBytes) {
    const QString path = dir_.path() + u'/' + aFolder + QStringLiteral("/bell.wav");
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aBytes);
    return path;
  };
  const QString first = write(QStringLiteral("one"), "RIFF A");
  const QString second = write(QStringLiteral("two"), "RIFF B");
  ASSERT_EQ(list.AddChosen(first), QStringLiteral("bell.wav"));

  std::unique_ptr<TUserObjDe> part = PartOfFigures();
  part->SetDescription({});
  ASSERT_TRUE(part->SaveToFile(QDir(dir_.path()).filePath(QStringLiteral("m.lmo")), QString()));
  ASSERT_EQ(list.IndexOfName(QStringLiteral("bell.wav")), 0);
  EXPECT_EQ(list.FileList()[0].UseCount, 1);

  EXPECT_NE(list.AddChosen(second), QStringLiteral("bell.wav"));
  QFile kept(list.PathOf(QStringLiteral("bell.wav")));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "RIFF A");
}

TEST_F(UserPartTest, APartPlacedFromThePaletteLeavesNoPictureWhereItWasMade) {
  const QString path = QDir(dir_.path()).filePath(QStringLiteral("p.lmo"));
  ASSERT_TRUE(PartOfFigures()->SaveToFile(path, QString()));
  SysInfo().SetSelectObj(QStringLiteral("オリジナル"));
  SysInfo().SetSelectedFile(path);
  CreatingFileName() = path;
  handler_->SetObjMode(omCreate);
  // The press makes the part where the file has it, at the page's top
  // left, its picture made at once (as a still's is); a paint before the
  // release (a busy program) shows it there.
  Press(500, 400);
  CreatingFileName().clear();
  ASSERT_EQ(PageObjects().size(), 4u);
  TCommonObj *part = PageObjects().back();
  part->ReMake();
  part->Maker()->Update();
  ASSERT_LT(part->BoundsRect().Bottom, 300);
  const QImage before = Shown(true);
  Release(500, 400);
  ASSERT_GE(part->BoundsRect().Top, 400);
  // The kept frame shows the page as a full paint does: nothing of the
  // part is left where it was made.
  const QImage kept = Shown(false);
  ASSERT_FALSE(kept == before);
  EXPECT_TRUE(kept == Shown(true)) << "the kept frame is not the page painted in full";
}

TEST_F(UserPartTest, GroupingMakesOneGroupWhereTheObjectsStoodAndReleasingPutsThemBack) {
  const std::vector<std::vector<TRealPoint>> before{PolygonOf(rect_), PolygonOf(other_),
                                                    PolygonOf(third_)};
  TRect united = rect_->BoundsRect();
  for (TCommonObj *obj : {static_cast<TCommonObj *>(other_), static_cast<TCommonObj *>(third_)}) {
    const TRect b = obj->BoundsRect();
    united = TRect{std::min(united.Left, b.Left), std::min(united.Top, b.Top),
                   std::max(united.Right, b.Right), std::max(united.Bottom, b.Bottom)};
  }
  SelectAllExecute(*handler_, nullptr);
  ASSERT_NE(Trac(), nullptr);
  ASSERT_EQ(Trac()->Count(), 3);

  QStringList files;
  ASSERT_TRUE(ObjectGroupingExecute(*handler_, Trac(), files));
  std::vector<TCommonObj *> objects = PageObjects();
  ASSERT_EQ(objects.size(), 1u);
  auto *group = dynamic_cast<TUserObjDe *>(objects[0]);
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->Name.startsWith(QStringLiteral("グループ化[")));
  EXPECT_EQ(handler_->ActiveObj(), group);
  // The objects inside stand exactly where they stood; the group's
  // outline reaches over them by their line width. The group holds them
  // alone: no input, output or centre of a new part.
  std::vector<TCommonObj *> figures;
  for (TCommonObj *child : group->Children())
    if (child->Param.ObjName == QStringLiteral("テスト矩形")) figures.push_back(child);
  ASSERT_EQ(group->Count(), 3);
  ASSERT_EQ(figures.size(), 3u);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(PolygonOf(figures[i]), before[i]) << i;
  EXPECT_NEAR(group->Polygon()[0].rx, united.Left, 1.0);
  EXPECT_NEAR(group->Polygon()[0].ry, united.Top, 1.0);
  // The temporary part file is gone again.
  ASSERT_EQ(files.size(), 1);
  EXPECT_FALSE(QFileInfo::exists(QDir(SysInfo().UserObjFolder()).filePath(files[0])));
  EXPECT_TRUE(box_->shown.isEmpty());

  ASSERT_TRUE(ObjectGroupReleaseExecute(*handler_, group));
  objects = PageObjects();
  ASSERT_EQ(objects.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(objects[i]->Param.ObjName, QStringLiteral("テスト矩形"));
    EXPECT_EQ(PolygonOf(objects[i]), before[i]) << i;
  }
  EXPECT_EQ(handler_->ActiveObj(), nullptr);
}

TEST_F(UserPartTest, AGroupedTraceIsOutlinedByItsStrokesNotItsPenLifts) {
  // A trace keeps its pen lifts as break points far off the page; the
  // group's outline must come from what it draws (once it was the break's
  // corner, and drawing the group overflowed).
  auto *trace = static_cast<TAnimShape *>(Page().AddObj(NewObject<TAnimShape>()));
  const std::vector<TRealPoint> path{tracepath::kBreak, {150, 250}, {220, 320},
                                     tracepath::kBreak, {180, 260}, {240, 300}};
  trace->SetPath(path, int32_t(path.size()));
  SelectAllExecute(*handler_, nullptr);
  ASSERT_NE(Trac(), nullptr);
  ASSERT_EQ(Trac()->Count(), 4);
  QStringList files;
  ASSERT_TRUE(ObjectGroupingExecute(*handler_, Trac(), files));
  const std::vector<TCommonObj *> objects = PageObjects();
  ASSERT_EQ(objects.size(), 1u);
  const TRect outline = objects[0]->BoundsRect();
  EXPECT_GT(outline.Left, 90);
  EXPECT_GT(outline.Top, 90);
  EXPECT_LT(outline.Right, 1000);
  EXPECT_LT(outline.Bottom, 1000);
  EXPECT_TRUE(Shown(true).width() > 0);
}

TEST_F(UserPartTest, AGroupThatCannotBeWrittenLeavesTheSelectionAsItWas) {
  // A file where the user-part folder should be: nothing can be written.
  const QString folder = SysInfo().UserObjFolder();
  ASSERT_TRUE(folder.startsWith(dir_.path()));
  QDir().mkpath(QFileInfo(folder).path());
  QDir(folder).removeRecursively();
  QFile blocker(folder);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  SelectAllExecute(*handler_, nullptr);
  QStringList files;
  EXPECT_FALSE(ObjectGroupingExecute(*handler_, Trac(), files));
  EXPECT_EQ(PageObjects().size(), 3u);
  ASSERT_EQ(box_->shown.size(), 1);
  EXPECT_TRUE(box_->shown[0].startsWith(QStringLiteral("グループ化できません。")));
  QFile::remove(folder);
}

} // namespace
} // namespace lumora::test
