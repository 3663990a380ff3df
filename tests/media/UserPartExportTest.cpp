// A user part exported as an enhanced metafile: the size of its figures
// only, drawn enlarged as the part draws itself enlarged and over what is
// under it, the texts of its description in the header, the part back in
// place after a save and after a failed one, and a part without a figure
// refused.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/book/BookMessages.h"
#include "media/userparts/UserObj.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/EmfWriter.h"
#include "platform/graphics/Metafile.h"
#include "platform/system/Stream.h"
#include "tests/shell/commands/CommandFixture.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class UserPartExportTest : public CommandFixture {
protected:
  std::unique_ptr<IMessageBox> NewMessageBox() override {
    auto box = std::make_unique<TRecordBox>();
    box_ = box.get();
    return box;
  }
  // A new part (input, output and centre near the origin) with one figure
  // of 100 x 50 at (300, 200), far from them.
  std::unique_ptr<TUserObjDe> PartWithFigure() {
    std::unique_ptr<TUserObjDe> part = NewPart();
    part->AddObj(rect_->CopySelf(0));
    TCommonObj *figure = part->Pool()->Items(part->Count() - 1);
    figure->Move(TRealPoint{200, 100}, nullptr, true);
    figure->ReMake();
    part->FrontRect(false);
    part->SetDescription({QStringLiteral("p.emf"), QStringLiteral("部品"), QStringLiteral("山田"),
                          QStringLiteral("pw"), QStringLiteral("2024/05/06"),
                          QStringLiteral("p.emf")});
    return part;
  }
  std::unique_ptr<TUserObjDe> NewPart() {
    CreatingFileName().clear();
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("オリジナル"));
    return std::unique_ptr<TUserObjDe>(dynamic_cast<TUserObjDe *>(made.release()));
  }
  static std::vector<std::vector<TRealPoint>> Polygons(TUserObjDe &aPart) {
    std::vector<std::vector<TRealPoint>> all{aPart.Polygon()};
    for (TCommonObj *child : *aPart.Pool())
      all.push_back(child->Polygon());
    return all;
  }
  QString PathOf(const QString &aName) const { return QDir(dir_.path()).filePath(aName); }

  TRecordBox *box_ = nullptr;
};

TEST_F(UserPartExportTest, TheMetafileIsAsLargeAsTheFiguresAndCarriesTheDescription) {
  std::unique_ptr<TUserObjDe> part = PartWithFigure();
  ASSERT_GE(part->Count(), 4); // input, output, centre and the figure
  const auto before = Polygons(*part);
  const QString path = PathOf(QStringLiteral("p.emf"));
  ASSERT_TRUE(part->SaveToEMF(path));
  EXPECT_TRUE(box_->shown.isEmpty());
  EXPECT_EQ(Polygons(*part), before);

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  TMetafile meta;
  TMemoryStream stream;
  stream.SetBytes(bytes);
  stream.SetPosition(0);
  meta.LoadFromStream(stream);
  // The figure's outline (its pen reaches half a pixel out), not the
  // connectors' nor the centre's.
  EXPECT_NEAR(meta.Width(), 100, 2);
  EXPECT_NEAR(meta.Height(), 50, 2);
  TBitmap bmp(meta.Width(), meta.Height());
  meta.Draw(bmp.Canvas(), Rect(0, 0, meta.Width(), meta.Height()));
  EXPECT_EQ(bmp.Pixel(meta.Width() / 2, meta.Height() / 2), kFace);

  QString creator, description;
  ASSERT_TRUE(ReadEmfDescription(bytes, creator, description));
  EXPECT_EQ(creator, QStringLiteral("山田"));
  EXPECT_EQ(description, QStringLiteral("部品;pw;2024/05/06"));
  EXPECT_EQ(EmfDescriptionLines(bytes),
            (QStringList{QString(), QStringLiteral("部品"), QStringLiteral("山田"),
                         QStringLiteral("pw"), QStringLiteral("2024/05/06"), QString()}));
}

TEST_F(UserPartExportTest, TheFileOpenedAtFourTimesDrawsAsThePartWithItsGroundClear) {
  // Two figures with a gap between them: the gap is the file's ground.
  std::unique_ptr<TUserObjDe> part = PartWithFigure();
  part->AddObj(rect_->CopySelf(0));
  std::vector<TTestRect *> figures;
  for (TCommonObj *child : *part->Pool())
    if (auto *figure = dynamic_cast<TTestRect *>(child)) figures.push_back(figure);
  ASSERT_EQ(figures.size(), 2u);
  TTestRect *second = figures[1];
  // Below and to the right of the first, clear of it.
  const TRealPoint at = figures[0]->Polygon()[0];
  second->Place({{at.rx + 150, at.ry + 100},
                 {at.rx + 250, at.ry + 100},
                 {at.rx + 250, at.ry + 150},
                 {at.rx + 150, at.ry + 150}});
  const QString path = PathOf(QStringLiteral("two.emf"));
  ASSERT_TRUE(part->SaveToEMF(path));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  TMemoryStream stream;
  stream.SetBytes(file.readAll());
  stream.SetPosition(0);
  TMetafile meta;
  meta.LoadFromStream(stream);

  constexpr int kZoom = 4;
  constexpr TColor kGround = clLime;
  const TRect outline = part->FrontRect(true);
  ASSERT_EQ(meta.Width(), outline.Width());
  ASSERT_EQ(meta.Height(), outline.Height());
  const int w = outline.Width() * kZoom, h = outline.Height() * kZoom;
  const auto ground = [&](TBitmap &aBmp) {
    aBmp.Canvas().Brush().SetColor(kGround);
    aBmp.Canvas().FillRect(Rect(0, 0, w, h));
  };
  TBitmap fromFile(w, h);
  ground(fromFile);
  meta.Draw(fromFile.Canvas(), Rect(0, 0, w, h));
  // The part as the board draws it at that zoom, its outline at (0, 0).
  TBitmap direct(w, h);
  ground(direct);
  for (TCommonObj *child : *part->Pool())
    if (!IsAuxiliaryObj(child, part.get()))
      child->ZoomDraw(direct.Canvas(), kZoom, -outline.Left * kZoom, -outline.Top * kZoom);

  // Every pixel at least two pixels from a change of colour in the part's
  // own drawing is the same in the file's: the ground stays, the faces and
  // the lines keep their colours and places, and no edge is smeared.
  int compared = 0, grounds = 0;
  for (int y = 2; y + 2 < h; ++y)
    for (int x = 2; x + 2 < w; ++x) {
      const TColor want = direct.Pixel(x, y);
      bool even = true;
      for (int dy = -2; dy <= 2 && even; ++dy)
        for (int dx = -2; dx <= 2 && even; ++dx)
          even = direct.Pixel(x + dx, y + dy) == want;
      if (!even) continue;
      ++compared;
      grounds += want == kGround ? 1 : 0;
      ASSERT_EQ(fromFile.Pixel(x, y), want) << x << "," << y;
    }
  EXPECT_GT(grounds, w * h / 4);            // the gap was compared
  EXPECT_GT(compared - grounds, w * h / 8); // and so were the figures
}

TEST_F(UserPartExportTest, APartWithoutAFigureIsRefusedAndAnUnwritableFileIsSaid) {
  std::unique_ptr<TUserObjDe> empty = NewPart();
  const QString path = PathOf(QStringLiteral("e.emf"));
  EXPECT_FALSE(empty->SaveToEMF(path));
  EXPECT_EQ(box_->shown, QStringList{EmptyPartMessage(path)});
  EXPECT_FALSE(QFileInfo::exists(path));

  box_->shown.clear();
  std::unique_ptr<TUserObjDe> part = PartWithFigure();
  const auto before = Polygons(*part);
  // A folder stands where the file goes.
  const QString blocked = PathOf(QStringLiteral("blocked.emf"));
  ASSERT_TRUE(QDir().mkpath(blocked));
  EXPECT_FALSE(part->SaveToEMF(blocked));
  ASSERT_EQ(box_->shown.size(), 1);
  EXPECT_TRUE(box_->shown[0].contains(blocked)) << box_->shown[0].toStdString();
  EXPECT_EQ(Polygons(*part), before);
  EXPECT_TRUE(QFileInfo(blocked).isDir());
}

TEST_F(UserPartExportTest, AFileThatCannotBeCreatedIsSaidOnceAndThePartStaysInPlace) {
  // A folder that does not exist: neither writer can create the file.
  const QString missing = PathOf(QStringLiteral("no/such/folder"));
  for (const bool metafile : {false, true}) {
    box_->shown.clear();
    std::unique_ptr<TUserObjDe> part = PartWithFigure();
    const auto before = Polygons(*part);
    const QString path = missing + (metafile ? QStringLiteral("/p.emf") : QStringLiteral("/p.lmo"));
    EXPECT_FALSE(metafile ? part->SaveToEMF(path) : part->SaveToFile(path, QString()));
    EXPECT_EQ(box_->shown, QStringList{msg::CannotWrite(path)}) << metafile;
    EXPECT_TRUE(box_->shown.value(0).startsWith(QStringLiteral("ファイルへ書けません")));
    EXPECT_EQ(Polygons(*part), before) << metafile;
  }
}

TEST_F(UserPartExportTest, AMetafileWithoutTextsGivesEmptyLines) {
  EXPECT_EQ(EmfDescriptionLines(QByteArray("not a metafile")), QStringList(6));
}

} // namespace
} // namespace lumora::test
