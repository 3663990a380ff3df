// The icons of the palette's object classes: the program's picture when
// the class names one it has, else our drawing of the kind, else a tile
// with the caption; never an empty picture.
#include <QDir>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <gtest/gtest.h>
#include <map>

#include "author_windows/ObjectIcons.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"
#include "platform/system/Stream.h"
#include "shell/books/AuthorBook.h"
#include "shell/undo/AuthorUndo.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/presentation/ProgramWindowsFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

QImage ImageOf(const TPicture &aPicture) {
  const auto *bitmap = dynamic_cast<const TBitmap *>(aPicture.Graphic());
  return bitmap ? bitmap->Image().convertToFormat(QImage::Format_RGB32) : QImage();
}

int Colours(const QImage &aImage) {
  QSet<QRgb> colours;
  for (int y = 0; y < aImage.height(); ++y)
    for (int x = 0; x < aImage.width(); ++x)
      colours.insert(aImage.pixel(x, y));
  return int(colours.size());
}

// Dark pixels (the caption's ink) in the rows aTop .. aBottom - 1.
int Ink(const QImage &aImage, int aTop, int aBottom) {
  int ink = 0;
  for (int y = aTop; y < aBottom; ++y)
    for (int x = 0; x < aImage.width(); ++x)
      if (qGray(aImage.pixel(x, y)) < 80) ++ink;
  return ink;
}

TEST(ObjectIcons, CaptionTilesShowTheWholeCaptionInOneOrTwoLines) {
  struct Case {
    const char *caption;
    bool twoLines;
  } const cases[] = {
      {"円", false},
      {"位取表(兆)", true},
      {"文字ﾎﾞｯｸｽ", true},
      {"Nullアクション", true},
      {"とても長い名前の教具です", true},
  };
  for (const Case &c : cases) {
    const QImage tile =
        CaptionTile(QString::fromUtf8(c.caption)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(tile.size(), QSize(kObjectIconSize, kObjectIconSize));
    // Ink in the upper and the lower half for two lines; a single line
    // stands in the middle.
    const int top = Ink(tile, 3, 17), middle = Ink(tile, 17, 24), bottom = Ink(tile, 24, 38);
    EXPECT_GT(top + middle + bottom, 10) << c.caption;
    if (c.twoLines) {
      EXPECT_GT(top, 5) << c.caption;
      EXPECT_GT(bottom, 5) << c.caption;
    } else {
      EXPECT_GT(middle, 5) << c.caption;
    }
    // Nothing is drawn over the tile's rim: the text stays inside.
    EXPECT_EQ(Ink(tile, 0, 2), 0) << c.caption;
    EXPECT_EQ(Ink(tile, kObjectIconSize - 2, kObjectIconSize), 0) << c.caption;
  }
  // Neighbouring classes differ by their tiles' colours.
  EXPECT_NE(CaptionTile(QStringLiteral("はさみ")).pixel(20, 4),
            CaptionTile(QStringLiteral("トレー")).pixel(20, 4));
}

// ---- Icons drawn from the kind's default object ----

// A figure whose default object is a 60 x 30 rectangle; counts the objects
// made of it.
class TCountedIconRect : public TTestRect {
  LUMORA_OBJECT(TCountedIconRect, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.ClassName = QStringLiteral("テスト");
    info.Name = QStringLiteral("数える矩形");
    info.Caption = QStringLiteral("数える");
    return info;
  }
  static inline int Made = 0;

protected:
  TCountedIconRect() : TTestRect(DefaultParam(QStringLiteral("数える矩形"))) { ++Made; }
  void AfterConstruction() override {
    TTestRect::AfterConstruction();
    Place({{0, 0}, {60, 0}, {60, 30}, {0, 30}});
  }
};

// The same figure from a class that says its default object is not for
// the palette.
class TUndrawnIconRect : public TCountedIconRect {
  LUMORA_OBJECT(TUndrawnIconRect, TCountedIconRect)
public:
  static constexpr bool kDrawnInPalette = false;
  static TObjInfo GetObjInfo() {
    TObjInfo info = TCountedIconRect::GetObjInfo();
    info.Name = QStringLiteral("描かない矩形");
    info.Caption = QStringLiteral("描かない");
    return info;
  }
};

class ObjectIconsProgramTest : public ProgramWindowsFixture {
protected:
  void RegisterKinds() override {
    ObjClassList().Add<TCountedIconRect>();
    ObjClassList().Add<TUndrawnIconRect>();
  }
  // The palette's classes of section aSection, as its lists take them:
  // in the palette, the author class of its kind, not presentation-only.
  static std::vector<const TObjClass *> SectionClasses(const QString &aSection) {
    std::vector<const TObjClass *> found;
    const TObjClassList &list = ObjClassList();
    for (int i = 0; i < list.Count(); ++i) {
      const TObjClass &cls = list.Items(i);
      const TObjInfo &info = cls.GetObjInfo();
      if (info.ClassName == aSection && info.IndexNo > 0 && !cls.IsAbstract() &&
          list.GetObjClass(info.Name, otAuthor) == &cls && !info.FormType.Contains(otExec) &&
          !info.FormType.Contains(otNoThumb))
        found.push_back(&cls);
    }
    return found;
  }
  static QImage IconOf(const TObjInfo &aInfo) {
    TPicture picture;
    LoadObjectIcon(TCoreContext::Get(), picture, aInfo.Name, aInfo.FilePath, aInfo.Caption);
    if (QImage image = ImageOf(picture); !image.isNull()) return image;
    // One of the program's pictures that is no bitmap (a metafile).
    QImage image(kObjectIconSize, kObjectIconSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    if (picture.Graphic())
      canvas.StretchDraw({0, 0, kObjectIconSize, kObjectIconSize}, *picture.Graphic());
    return image;
  }
  // Every palette section's icons; with LUMORA_ICON_SHEETS naming a folder,
  // a sheet of each section's icons, captioned with their kinds, into it
  // (palette-icons-<section>.png), to be looked at.
  static void MakeEveryIcon() {
    std::map<QString, std::vector<const TObjClass *>> sections;
    for (int i = 0; i < ObjClassList().Count(); ++i)
      sections[ObjClassList().Items(i).GetObjInfo().ClassName];
    const QString folder = qEnvironmentVariable("LUMORA_ICON_SHEETS");
    for (auto &[section, classes] : sections) {
      classes = SectionClasses(section);
      if (classes.empty()) continue;
      const int cell = 4 * kObjectIconSize, columns = 6;
      const int rows = int(classes.size() + columns - 1) / columns;
      QImage sheet(columns * (cell + 8), rows * (cell + 24), QImage::Format_RGB32);
      sheet.fill(QColor(0xF0FBFF));
      QPainter painter(&sheet);
      for (size_t i = 0; i < classes.size(); ++i) {
        const TObjInfo &info = classes[i]->GetObjInfo();
        const int x = int(i % columns) * (cell + 8) + 4, y = int(i / columns) * (cell + 24) + 4;
        painter.drawImage(QRect(x, y, cell, cell), IconOf(info));
        painter.drawText(QRect(x - 4, y + cell, cell + 8, 20), Qt::AlignCenter, info.Name);
      }
      painter.end();
      if (!folder.isEmpty())
        sheet.save(folder + QStringLiteral("/palette-icons-") + section + QStringLiteral(".png"));
    }
  }
};

TEST_F(ObjectIconsProgramTest, EachKindGetsItsOwnPictureItsDrawingOrItsCaption) {
  struct Case {
    const char *kind;
    const char *file;
    const char *caption;
    enum { Resource, Drawing, Caption } source;
    const char *tileText; // the caption tile expected, for Caption
  } const cases[] = {
      // A picture the program has wins (the palette bitmap, 64 x 64).
      {"定規", "ZPAL256.bmp", "定規", Case::Resource, nullptr},
      {"定規", "tool_ruler.bmp", "定規", Case::Drawing, nullptr},
      {"分度器", "tool_graduat.jpg", "分度器", Case::Drawing, nullptr},
      {"文字編集", "func_memo.jpg", "文字ﾎﾞｯｸｽ", Case::Drawing, nullptr},
      {"メモ", "", "メモ", Case::Drawing, nullptr},
      {"トレース", "Trace.bmp", "軌 跡", Case::Drawing, nullptr},
      // The two set squares share their caption; their drawings tell them
      // apart (below).
      {"三角定規60", "tool_setsqu.jpg", "三角定規", Case::Drawing, nullptr},
      {"三角定規45", "tool_setsqu2.jpg", "三角定規", Case::Drawing, nullptr},
      {"伝達", "CONDUCTOR.BMP", "伝 達", Case::Caption, "伝 達"},
      {"テスト", "picture.xyz", "", Case::Caption, "テスト"},
      {"", "", "", Case::Caption, "?"},
  };
  for (const Case &c : cases) {
    TPicture picture;
    LoadObjectIcon(TCoreContext::Get(), picture, QString::fromUtf8(c.kind),
                   QString::fromUtf8(c.file), QString::fromUtf8(c.caption));
    ASSERT_NE(picture.Graphic(), nullptr) << c.kind;
    EXPECT_FALSE(picture.Graphic()->Empty()) << c.kind;
    const QImage image = ImageOf(picture);
    switch (c.source) {
    case Case::Resource:
      EXPECT_EQ(image.size(), QSize(64, 64)) << c.file;
      break;
    case Case::Drawing:
      EXPECT_EQ(image.size(), QSize(kObjectIconSize, kObjectIconSize)) << c.kind;
      EXPECT_GE(Colours(image), 4) << c.kind;
      EXPECT_NE(image,
                CaptionTile(QString::fromUtf8(c.caption)).convertToFormat(QImage::Format_RGB32))
          << c.kind;
      break;
    case Case::Caption:
      EXPECT_EQ(image,
                CaptionTile(QString::fromUtf8(c.tileText)).convertToFormat(QImage::Format_RGB32))
          << c.kind;
      break;
    }
  }
}

TEST_F(ObjectIconsProgramTest, TheTwoSetSquaresShowDifferentPictures) {
  TPicture sixty, fortyFive;
  LoadObjectIcon(TCoreContext::Get(), sixty, QStringLiteral("三角定規60"),
                 QStringLiteral("tool_setsqu.jpg"), QStringLiteral("三角定規"));
  LoadObjectIcon(TCoreContext::Get(), fortyFive, QStringLiteral("三角定規45"),
                 QStringLiteral("tool_setsqu2.jpg"), QStringLiteral("三角定規"));
  EXPECT_NE(ImageOf(sixty), ImageOf(fortyFive));
}

TEST_F(ObjectIconsProgramTest, EveryDrawingOfAKindIsAValidPicture) {
  // Each class that names a drawing names one of ours that draws.
  int named = 0;
  for (int i = 0; i < ObjClassList().Count(); ++i) {
    const TObjClass &cls = ObjClassList().Items(i);
    if (!cls.IconSvg()) continue;
    ++named;
    const QString file = QStringLiteral(":/icons/") + QLatin1String(cls.IconSvg());
    EXPECT_TRUE(QSvgRenderer(file).isValid()) << cls.ClassName();
  }
  EXPECT_GE(named, 20);
  // A kind's variants share its drawing (the system text box, the four
  // dial scales); the balance, though a scale, has its own.
  for (const char *kind : {"定規", "分度器", "文字編集", "Sys文字編集", "メモ", "トレース",
                           "三角定規60", "三角定規45", "はかり1Kg", "はかり10Kg", "天秤はかり"})
    EXPECT_FALSE(ObjectIconFile(TCoreContext::Get(), QString::fromUtf8(kind)).isEmpty()) << kind;
  EXPECT_EQ(ObjectIconFile(TCoreContext::Get(), QStringLiteral("Sys文字編集")),
            ObjectIconFile(TCoreContext::Get(), QStringLiteral("文字編集")));
  EXPECT_EQ(ObjectIconFile(TCoreContext::Get(), QStringLiteral("はかり1Kg")),
            ObjectIconFile(TCoreContext::Get(), QStringLiteral("はかり10Kg")));
  EXPECT_NE(ObjectIconFile(TCoreContext::Get(), QStringLiteral("天秤はかり")),
            ObjectIconFile(TCoreContext::Get(), QStringLiteral("はかり1Kg")));
  EXPECT_TRUE(ObjectIconFile(TCoreContext::Get(), QStringLiteral("はさみ")).isEmpty());
}

TEST_F(ObjectIconsProgramTest, EveryFigureShowsItselfInsideItsCellAndNoIconChangesAnything) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  TAuthorBook &book = *Author()->Book();
  const auto saved = [&] {
    TMemoryStream out;
    book.SaveToBookStream(out, QString());
    return QByteArray(out.Memory(), qsizetype(out.Size()));
  };
  // A choice pending in the palette, and what the open book holds.
  SysInfo().SetSelectObj(QStringLiteral("スタンプ"));
  CreatingFileName() = QStringLiteral("cat.png");
  const QByteArray before = saved();
  const int widgets = int(program_->Base().findChildren<QWidget *>().size());
  const bool couldUndo =
      AuthorUndo(TCoreContext::Get()) && AuthorUndo(TCoreContext::Get())->CanUndo();

  const std::vector<const TObjClass *> figures = SectionClasses(QStringLiteral("図形"));
  ASSERT_GE(figures.size(), 20u);
  const int size = kObjectIconSize;
  for (const TObjClass *cls : figures) {
    const TObjInfo &info = cls->GetObjInfo();
    SCOPED_TRACE(info.Name.toStdString());
    const QImage icon = IconOf(info);
    ASSERT_EQ(icon.size(), QSize(size, size));
    EXPECT_FALSE(icon == CaptionTile(info.Caption).convertToFormat(QImage::Format_RGB32))
        << "a caption tile";
    // Ink inside the cell, none on its outer two rings.
    int inside = 0, edge = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        if ((icon.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
        const bool rim = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
        ++(rim ? edge : inside);
      }
    EXPECT_GE(inside, 20);
    EXPECT_EQ(edge, 0);
  }
  // The icons of every other list made too: none of them leaves a trace.
  MakeEveryIcon();

  EXPECT_EQ(messages_->shown, QStringList());
  EXPECT_EQ(saved(), before);
  EXPECT_EQ(int(program_->Base().findChildren<QWidget *>().size()), widgets);
  EXPECT_EQ(AuthorUndo(TCoreContext::Get()) && AuthorUndo(TCoreContext::Get())->CanUndo(),
            couldUndo);
  EXPECT_EQ(SysInfo().SelectObj(), QStringLiteral("スタンプ"));
  EXPECT_EQ(CreatingFileName(), QStringLiteral("cat.png"));
}

TEST_F(ObjectIconsProgramTest, AKindIsDrawnOnceARunUnlessItsClassDeclines) {
  const QString counted = QStringLiteral("数える矩形"), undrawn = QStringLiteral("描かない矩形");
  TCountedIconRect::Made = 0;
  TPicture first, second;
  LoadObjectIcon(TCoreContext::Get(), first, counted, QString(), QStringLiteral("数える"));
  LoadObjectIcon(TCoreContext::Get(), second, counted, QString(), QStringLiteral("数える"));
  EXPECT_EQ(TCountedIconRect::Made, 1);
  EXPECT_EQ(ImageOf(first), ImageOf(second));
  // The drawn rectangle: its face and its outline, twice as wide as high.
  const QImage drawn = DrawnKindIcon(TCoreContext::Get(), counted);
  ASSERT_FALSE(drawn.isNull());
  EXPECT_EQ(ImageOf(first), drawn.convertToFormat(QImage::Format_RGB32));
  QRect face;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x)
      if (QColor(drawn.pixel(x, y)) == QColor(Qt::red)) face |= QRect(x, y, 1, 1);
  EXPECT_NEAR(double(face.width()) / face.height(), 2.0, 0.25);

  // A class that declines keeps the caption tile, without making an object.
  TCountedIconRect::Made = 0;
  EXPECT_TRUE(DrawnKindIcon(TCoreContext::Get(), undrawn).isNull());
  TPicture tile;
  LoadObjectIcon(TCoreContext::Get(), tile, undrawn, QString(), QStringLiteral("描かない"));
  EXPECT_EQ(ImageOf(tile),
            CaptionTile(QStringLiteral("描かない")).convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(TCountedIconRect::Made, 0);
}

} // namespace
} // namespace lumora::test
