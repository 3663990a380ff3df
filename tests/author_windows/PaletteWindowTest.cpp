// The palette window: its start (stamp folder, stamp cache, object list),
// the lists and titles it shows (an empty stamp list's notice among
// them), the scroll bar after a refill, the context menu, moving the
// borderless window, the recent stamps in the registry, and registering
// and deleting user stamps.
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include "author_windows/PaletteWindow.h"
#include "author_windows/ThumbCache.h"
#include "author_windows/Thumbnails.h"
#include "author_windows/UserStampEntry.h"
#include "core/model/CoreContext.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/system/PlatformContext.h"
#include "shell/commands/CommandModule.h"
#include "shell/commands/UserAction.h"
#include "tests/author_windows/PaletteFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// Kinds of the test figure that the object list must leave out or keep.
LUMORA_DRAW_TEST_KIND(TExecOnlyRect, "実行矩形", ({otSurface, otExec}), ({atShow}))
LUMORA_DRAW_TEST_KIND(TNoThumbRect, "無印矩形", ({otSurface, otNoThumb}), ({atShow}))
LUMORA_DRAW_TEST_KIND(TToolRect, "教具矩形", ({otSurface}), ({atShow}))

class PaletteTest : public PaletteFixture {
protected:
  void SetUp() override {
    PaletteFixture::SetUp();
    ObjClassList().Add<TExecOnlyRect>();
    ObjClassList().Add<TNoThumbRect>();
    ObjClassList().Add<TToolRect>();
    WriteCatalogue({Record(QStringLiteral("動物"), QStringLiteral("cat.png"), 80),
                    Record(QStringLiteral("動物"), QStringLiteral("dog.png"), 90),
                    Record(QStringLiteral("植物"), QStringLiteral("tree.png"), 70)});
  }
  void TearDown() override {
    palette_.reset();
    PaletteFixture::TearDown();
  }
  TStampSelectW &Palette() {
    if (!palette_) {
      palette_ = NewObjSelect(TCoreContext::Get());
      static_cast<TStampSelectW *>(palette_.get())->ProgressFactory = [] {
        return std::make_unique<TQuietProgress>();
      };
    }
    return *static_cast<TStampSelectW *>(palette_.get());
  }
  QStringList Captions() {
    QStringList captions;
    TThumbnails *list = Palette().ThumbList();
    for (int i = 0; i < list->Count(); ++i)
      captions << list->Items(i)->Caption;
    return captions;
  }

  std::unique_ptr<QWidget> palette_;
};

TEST_F(PaletteTest, StartSetsTheStampFolderBuildsTheCacheAndListsTheClassesInPaletteOrder) {
  ASSERT_FALSE(QFile::exists(stampFolder_ + QStringLiteral("StampList.thm")));
  TStampSelectW &palette = Palette();
  EXPECT_EQ(TCoreContext::Get().StampFolder, stampFolder_);
  EXPECT_EQ(PaletteWindow(TCoreContext::Get()), &palette);
  EXPECT_TRUE(QFile::exists(stampFolder_ + QStringLiteral("StampList.thm")));
  EXPECT_EQ(palette.StampList().Count(), 3);
  // Registry order, without the presentation-only and thumbless kinds.
  QStringList kinds;
  for (int i = 0; i < palette.ObjectList().Count(); ++i)
    kinds << palette.ObjectList().Records(i).Name;
  EXPECT_TRUE(kinds.contains(QStringLiteral("テスト矩形")));
  EXPECT_TRUE(kinds.contains(QStringLiteral("スタンプ")));
  EXPECT_LT(kinds.indexOf(QStringLiteral("テスト矩形")), kinds.indexOf(QStringLiteral("教具矩形")));
  EXPECT_FALSE(kinds.contains(QStringLiteral("実行矩形")));
  EXPECT_FALSE(kinds.contains(QStringLiteral("無印矩形")));
  EXPECT_TRUE(box_->shown.isEmpty()) << box_->shown.join(u'|').toStdString();
}

TEST_F(PaletteTest, StampCategoriesShowTheirStampsUnderTheirTitles) {
  TStampSelectW &palette = Palette();
  struct Case {
    const char *value;
    QStringList captions;
  } const cases[] = {
      {"動物", {"cat", "dog"}},
      {"植物", {"tree"}},
      {"すべて", {"cat", "dog", "tree"}},
  };
  for (const Case &c : cases) {
    const QString value = QString::fromUtf8(c.value);
    palette.SetStampClass(value);
    EXPECT_EQ(palette.TitlePanel->text(), QStringLiteral("スタンプ／") + value);
    EXPECT_EQ(palette.ThumGrroup(), QStringLiteral("スタンプ"));
    EXPECT_EQ(Captions(), c.captions) << c.value;
  }
  // The recent stamps come from the registry, with the recent width.
  UpdateRecentStamps(*registry_, {stampFolder_ + QStringLiteral("tree.png"), QStringLiteral("木"),
                                  QStringLiteral("き"), QString()});
  palette.SetStampClass(QStringLiteral("最近使ったスタンプ"));
  EXPECT_EQ(palette.TitlePanel->text(), QStringLiteral("スタンプ／最近使ったスタンプ"));
  ASSERT_EQ(Captions(), QStringList{QStringLiteral("木")});
  EXPECT_EQ(palette.ThumbList()->Items(0)->OrgRect.Right, 59);
}

// The box round the table's pixels that differ from its background; null
// when there are none.
QRect InkBox(TDrawTable &aTable) {
  const QImage image = aTable.Bitmap().Image().convertToFormat(QImage::Format_RGB32);
  const QRgb back = ToQColor(aTable.BackColor()).rgb();
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != back) box |= QRect(x, y, 1, 1);
  return box;
}

TEST_F(PaletteTest, AnEmptyStampListSaysWhyInLinesThatFitThePalette) {
  // A fresh data folder: no stamp folder, no catalogue, no recent stamps.
  ASSERT_TRUE(QDir(stampFolder_).removeRecursively());
  TStampSelectW &palette = Palette();
  palette.resize(palette.minimumWidth(), 520);
  palette.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
  TDrawTable &table = *palette.SmallList()->SlideTable();
  struct Case {
    const char *value;
    const char16_t *notice;
    int leastLines;
  } const cases[] = {
      {"すべて", kNoStampsNotice, 3},
      {"ユーザー", kNoStampsNotice, 3},
      {"動物", kNoStampsNotice, 3},
      {"最近使ったスタンプ", kNoRecentStampsNotice, 2},
  };
  for (const Case &c : cases) {
    palette.SetStampClass(QString::fromUtf8(c.value));
    ASSERT_EQ(palette.ThumbList()->Count(), 0) << c.value;
    EXPECT_EQ(table.EmptyNotice(), QString::fromUtf16(c.notice)) << c.value;
    int size = 0;
    const QStringList lines = table.EmptyNoticeLines(size);
    // Whole, at the usual size, in as many lines as the narrowest palette
    // needs; the ink keeps off the table's right edge, so nothing is cut.
    EXPECT_EQ(lines.join(QString()), QString::fromUtf16(c.notice)) << c.value;
    EXPECT_GE(lines.size(), c.leastLines) << c.value;
    EXPECT_EQ(size, 12) << c.value;
    const QRect ink = InkBox(table);
    ASSERT_FALSE(ink.isNull()) << c.value << ": nothing drawn";
    EXPECT_LT(ink.right(), table.Bitmap().Width() - 3) << c.value;
    EXPECT_GE(ink.height(), (int(lines.size()) - 1) * size) << c.value;
  }

  // Another list in the same table shows no notice when it is empty.
  palette.SetObjectClass(QStringLiteral("無い区分"));
  ASSERT_EQ(palette.ThumbList()->Count(), 0);
  EXPECT_TRUE(table.EmptyNotice().isEmpty());
  EXPECT_TRUE(InkBox(table).isNull());

  // A stamp registered: the list shows it, drawn as without a notice.
  const QString picture =
      WritePicture(data_.path() + QStringLiteral("/p"), QStringLiteral("sun.png"), 64, 32, Qt::red);
  QString message;
  ASSERT_TRUE(RegisterUserStamp(
      TPlatformContext::Get(), palette.StampList(), stampFolder_,
      {picture, QStringLiteral("sun"), QStringLiteral("h"), QStringLiteral("64")}, message));
  palette.CreateNewStampList();
  palette.SetStampClass(QStringLiteral("ユーザー"));
  ASSERT_EQ(Captions(), QStringList{QStringLiteral("sun")});
  const QImage listed = table.Bitmap().Image().copy();
  table.SetEmptyNotice(QString());
  palette.RepaintThumbs();
  EXPECT_EQ(table.Bitmap().Image(), listed);

  // A table too low for the usual size draws the notice smaller, whole and
  // within its width.
  palette.SetStampClass(QStringLiteral("植物"));
  palette.SmallList()->SetWidth(140);
  palette.SmallList()->SetHeight(40);
  int size = 0;
  const QStringList lines = table.EmptyNoticeLines(size);
  EXPECT_LT(size, 12);
  EXPECT_EQ(lines.join(QString()), QString::fromUtf16(kNoStampsNotice));
  TBitmap measure;
  measure.SetSize(1, 1);
  measure.Canvas().Font().SetHeight(-size);
  for (const QString &line : lines)
    EXPECT_LE(measure.Canvas().TextWidth(line), 140 - 12) << line.toStdString();
}

TEST_F(PaletteTest, ObjectClassValuesGiveTitleAndFilter) {
  struct Case {
    const char *value;
    const char *title;
    QStringList classes;
    bool filtered;
  } const cases[] = {
      {"機能 Filter=(Class='アクション' or Class='ボタン')",
       "機能",
       {"アクション", "ボタン"},
       true},
      {"図形", "図形", {"図形"}, true},
      {"すべて", "すべて", {"すべて"}, false},
  };
  for (const Case &c : cases) {
    const TObjectClassChoice choice = ParseObjectClass(QString::fromUtf8(c.value));
    EXPECT_EQ(choice.Title, QString::fromUtf8(c.title)) << c.value;
    EXPECT_EQ(choice.Filter.Classes, c.classes) << c.value;
    EXPECT_EQ(choice.Filtered, c.filtered) << c.value;
  }

  TStampSelectW &palette = Palette();
  palette.SetObjectClass(QStringLiteral("図形"));
  EXPECT_EQ(palette.TitlePanel->text(), QStringLiteral("図形"));
  EXPECT_EQ(palette.ThumGrroup(), QStringLiteral("図形"));
  EXPECT_EQ(palette.ObjectList().Filter().Classes, QStringList{QStringLiteral("図形")});
  EXPECT_TRUE(palette.ObjectList().Filter().ExcludedCaptions.isEmpty());
  palette.SetUserObjList(QStringLiteral("ユーザー"));
  EXPECT_EQ(palette.TitlePanel->text(), QStringLiteral("ユーザーオリジナル"));
  EXPECT_EQ(palette.ThumGrroup(), QStringLiteral("ユーザー"));
  // Presentation mode leaves the six authoring-only captions out.
  SysInfo().SetSysMode(smExec);
  palette.SetObjectClass(QStringLiteral("機能 Filter=(Class='アクション' or Class='ボタン')"));
  EXPECT_EQ(palette.TitlePanel->text(), QStringLiteral("機能"));
  EXPECT_EQ(palette.ObjectList().Filter().ExcludedCaptions, ExecExcludedCaptions());
  SysInfo().SetSysMode(smAuthor);
}

// Palette classes registered out of their palette order (start-up sorts
// the registry), with captions the lists leave out in some modes.
LUMORA_PALETTE_TEST_KIND(TPinKind, "テスト留ピン", "教具", 1200, "留ピン")
LUMORA_PALETTE_TEST_KIND(TScaleKind, "テスト物差し", "教具", 1100, "物差し")
LUMORA_PALETTE_TEST_KIND(TPieKind, "テスト円グラフ", "教具", 1300, "円グラフ")
LUMORA_PALETTE_TEST_KIND(TOutsideKind, "テスト外", "教具", -1, "外")
LUMORA_PALETTE_TEST_KIND(TBlockKind, "テストブロック", "アクション", 1650, "ブロック")
LUMORA_PALETTE_TEST_KIND(TSignalKind, "テスト伝達", "アクション", 1600, "伝達")
LUMORA_PALETTE_TEST_KIND(TPushKind, "テスト押し", "ボタン", 1700, "押しボタン")

class PaletteListTest : public PaletteTest {
protected:
  void SetUp() override {
    PaletteTest::SetUp();
    ObjClassList().Add<TPinKind>();
    ObjClassList().Add<TScaleKind>();
    ObjClassList().Add<TPieKind>();
    ObjClassList().Add<TOutsideKind>();
    ObjClassList().Add<TBlockKind>();
    ObjClassList().Add<TSignalKind>();
    ObjClassList().Add<TPushKind>();
    ObjClassList().LoadPaletteIdx(QString());
  }
  QStringList Kinds() {
    QStringList kinds;
    TThumbnails *list = Palette().ThumbList();
    for (int i = 0; i < list->Count(); ++i)
      kinds << list->Items(i)->ObjName;
    return kinds;
  }
};

// The colours of the table's pixels inside entry aEntry's picture area; -1
// when the area is not on the table.
int PictureColours(TDrawTable &aTable, const TThumbnail &aEntry) {
  const QImage image = aTable.Bitmap().Image().convertToFormat(QImage::Format_RGB32);
  const TRect r = aEntry.PictureRect();
  if (r.Left < 0 || r.Top < 0 || r.Right > image.width() || r.Bottom > image.height()) return -1;
  QSet<QRgb> colours;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      colours.insert(image.pixel(x, y));
  return int(colours.size());
}

TEST_F(PaletteListTest, ObjectListsShowEveryPaletteClassInPaletteOrderWithAPicture) {
  TStampSelectW &palette = Palette();
  TSmallThumbs *list = palette.SmallList();
  palette.resize(300, 600);
  palette.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
  struct Case {
    const char *value;
    QStringList kinds;
  } const cases[] = {
      {"教具", {"テスト物差し", "テスト留ピン", "テスト円グラフ"}},
      {"機能 Filter=(Class='アクション' or Class='ボタン')",
       {"テスト伝達", "テストブロック", "テスト押し"}},
  };
  for (const Case &c : cases) {
    palette.SetObjectClass(QString::fromUtf8(c.value));
    QStringList kinds = Kinds();
    // Classes of the core in the same sections stay; ours are in order.
    kinds.erase(std::remove_if(kinds.begin(), kinds.end(),
                               [](const QString &k) { return !k.startsWith(u"テスト"); }),
                kinds.end());
    EXPECT_EQ(kinds, c.kinds) << c.value;
    palette.RepaintThumbs();
    for (int i = 0; i < list->Count(); ++i) {
      TThumbnail *entry = list->Items(i);
      const auto *picture = dynamic_cast<const TBitmap *>(entry->Maker()->Graphic());
      ASSERT_NE(picture, nullptr) << entry->ObjName.toStdString();
      EXPECT_FALSE(picture->Empty()) << entry->ObjName.toStdString();
      // The cell shows a drawing, not the grey of an empty picture area.
      EXPECT_GE(PictureColours(*list->SlideTable(), *entry), 3) << entry->ObjName.toStdString();
    }
  }
}

TEST_F(PaletteListTest, ObjectListsLeaveOutWhatTheModeOrTheUserPartBoardExcludes) {
  TCommandModule module(TCoreContext::Get());
  bool board = false;
  module.Actions().UserPartWindow.Showing = [&] { return board; };
  TStampSelectW &palette = Palette();
  const char *const tools = "教具";
  const char *const functions = "機能 Filter=(Class='アクション' or Class='ボタン')";
  struct Case {
    TSysMode mode;
    bool board;
    const char *value;
    QStringList shown;
    QStringList hidden;
  } const cases[] = {
      {smAuthor, false, tools, {"物差し", "留ピン", "円グラフ"}, {"外", "伝達"}},
      // The board hides the parts it cannot hold.
      {smAuthor, true, tools, {"物差し", "円グラフ"}, {"留ピン"}},
      // Presentation mode hides the authoring-only kinds, board or not.
      {smExec, true, tools, {"物差し", "留ピン"}, {"円グラフ"}},
      {smAuthor, false, functions, {"伝達", "ブロック", "押しボタン"}, {"物差し"}},
      {smExec, false, functions, {"伝達", "押しボタン"}, {"ブロック"}},
  };
  for (const Case &c : cases) {
    SysInfo().SetSysMode(c.mode);
    board = c.board;
    palette.SetObjectClass(QString::fromUtf8(c.value));
    const QStringList captions = Captions();
    for (const QString &caption : c.shown)
      EXPECT_TRUE(captions.contains(caption))
          << c.value << " mode " << c.mode << " board " << c.board << ": " << caption.toStdString();
    for (const QString &caption : c.hidden)
      EXPECT_FALSE(captions.contains(caption))
          << c.value << " mode " << c.mode << " board " << c.board << ": " << caption.toStdString();
  }
  SysInfo().SetSysMode(smAuthor);
}

// The palette's small list as a table of aCols columns and aRows rows,
// holding aCount plain entries.
TSmallThumbs *FillSmallTable(TStampSelectW &aPalette, int aCols, int aRows, int aCount) {
  TSmallThumbs *list = aPalette.SmallList();
  list->SetWidth(aCols * 60);
  list->SetHeight(2 + aRows * 69);
  EXPECT_EQ(list->Cols(), aCols);
  EXPECT_EQ(list->ThumbsAtPage(), aCols * aRows);
  list->Clear();
  TPicture picture;
  picture.Bitmap().SetSize(10, 10);
  for (int i = 0; i < aCount; ++i)
    list->AddThumb(&picture, {QString(), QString::number(i), QString(), QString()}, -1);
  return list;
}

TEST_F(PaletteTest, RefillPutsTheScrollBarAroundTheActiveEntry) {
  TStampSelectW &palette = Palette();
  TSmallThumbs *list = FillSmallTable(palette, 1, 3, 10);
  struct Case {
    int a, position;
  } const cases[] = {{1, 2}, {2, 3}, {6, 7}, {0, 7}};
  for (const Case &c : cases) {
    palette.ResetScroller(c.a);
    EXPECT_EQ(palette.ScrollBar1->value(), c.position) << c.a;
  }
  EXPECT_EQ(palette.ScrollBar1->maximum(), 10);
  EXPECT_EQ(palette.ScrollBar1->pageStep(), 3);
  EXPECT_FALSE(palette.ScrollBar1->isHidden());
  // An entry outside the list is not made active.
  palette.SetActivePage(12);
  EXPECT_EQ(list->ActivId(), -1);
}

// Scrolled anywhere, to the end too, a list of two columns starts on a row:
// its entries keep their columns (ending at the maximum less a page would
// move them by one).
TEST_F(PaletteTest, ScrolledToAnyPositionTheListKeepsItsColumns) {
  TStampSelectW &palette = Palette();
  FillSmallTable(palette, 2, 2, 9);
  palette.ResetScroller(0);
  struct Case {
    int set, position;
  } const cases[] = {{3, 3}, {4, 3}, {6, 5}, {9, 7}, {2, 1}};
  for (const Case &c : cases) {
    palette.ScrollBar1->setValue(c.set);
    EXPECT_EQ(palette.ScrollBar1->value(), c.position) << c.set;
  }
  // A refill around an entry starts on its row too.
  palette.ResetScroller(5);
  EXPECT_EQ(palette.ScrollBar1->value(), 5);
  palette.ResetScroller(6);
  EXPECT_EQ(palette.ScrollBar1->value(), 5);
}

TEST_F(PaletteTest, ContextMenuOffersPageItemsOnlyForThePageListWhileAuthoring) {
  TStampSelectW &palette = Palette();
  const auto visible = [&] {
    QStringList shown;
    for (QAction *item : {palette.Home1, palette.N_DeletePage, palette.N_AddPage,
                          palette.N_ShowProperty, palette.N1})
      if (item->isVisible()) shown << item->objectName() + item->text();
    return shown.size();
  };
  palette.SetPageList(QStringLiteral("ページ一覧"), 0);
  EXPECT_EQ(palette.TitlePanel->text(), QStringLiteral("ページ一覧"));
  EXPECT_EQ(palette.ThumbList()->Count(), book_->Count());
  book_->SetPage(1);
  palette.PopupActionBar1Popup();
  EXPECT_EQ(visible(), 5);
  book_->SetPage(0);
  palette.PopupActionBar1Popup();
  EXPECT_EQ(visible(), 4);
  EXPECT_FALSE(palette.N_DeletePage->isVisible());
  SysInfo().SetSysMode(smExec);
  palette.PopupActionBar1Popup();
  EXPECT_EQ(visible(), 0);
  SysInfo().SetSysMode(smAuthor);
  palette.SetStampClass(QStringLiteral("すべて"));
  palette.PopupActionBar1Popup();
  EXPECT_EQ(visible(), 0);
}

TEST_F(PaletteTest, DraggingAnEmptySpotMovesTheWindow) {
  TStampSelectW &palette = Palette();
  palette.move(300, 200);
  palette.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette, 5000));
  const QPoint start = palette.pos();
  QWidget *title = palette.TitlePanel;
  QTest::mousePress(title, Qt::LeftButton, {}, QPoint(5, 5));
  QMouseEvent move(QEvent::MouseMove, QPointF(45, 25), QPointF(title->mapToGlobal(QPoint(45, 25))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(title, &move);
  QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(45, 25));
  EXPECT_EQ(palette.pos(), start + QPoint(40, 20));
}

TEST_F(PaletteTest, TheHomeRectangleGivesThePlaceTheHeightAndAtLeastTheNarrowestWidth) {
  struct TCase {
    TRect Home;
    QRect Bounds;
  };
  const TCase cases[] = {
      {Rect(72, 57, 72, 760), {72, 57, 144, 703}},   // the author window's line
      {Rect(10, 0, 310, 500), {10, 0, 300, 500}},    // a rectangle as wide as it is
      {Rect(-20, 30, -20, 60), {-20, 30, 144, 100}}, // lower than the window may be
  };
  for (const TCase &c : cases)
    EXPECT_EQ(PaletteHomeGeometry(c.Home, QSize(144, 100)), c.Bounds) << c.Home.Left;
}

TEST_F(PaletteTest, InAuthorModeAHiddenPaletteOpensAtHomeAndStaysWhereTheTeacherDragsIt) {
  TStampSelectW &palette = Palette();
  SysInfo().SetSysMode(smAuthor);
  TRect home = Rect(300, 120, 300, 620);
  SysInfo().GetHomeRect = [&home](QWidget *) { return home; };
  palette.move(0, 0); // where a new window would open: over the tool buttons
  palette.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette, 5000));
  EXPECT_EQ(palette.geometry(), QRect(300, 120, palette.minimumWidth(), 500));
  EXPECT_TRUE(palette.AtHome());

  // Shown again while showing, it stays; a mode window that does not show
  // has no home to give.
  palette.move(320, 140);
  palette.Show();
  EXPECT_EQ(palette.pos(), QPoint(320, 140));
  home = TRect();
  palette.GoHomePosition();
  EXPECT_EQ(palette.pos(), QPoint(320, 140));

  // Dragged away by the teacher, it is no longer at home (the author window
  // then leaves it where it is); closed and opened again, it is home again.
  home = Rect(300, 120, 300, 620);
  QTest::mousePress(palette.TitlePanel, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(palette.TitlePanel, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(palette.AtHome());
  palette.Close();
  palette.Show();
  EXPECT_EQ(palette.pos(), QPoint(300, 120));
  EXPECT_TRUE(palette.AtHome());
  SysInfo().GetHomeRect = nullptr;
}

// ---- Recent stamps ----

TEST_F(PaletteTest, RecentStampsMoveToTheFrontWithoutDuplicates) {
  const auto files = [&] {
    QStringList list;
    for (const TRecentStamp &r : ReadRecentStamps(*registry_))
      list << r.File;
    return list;
  };
  const auto choose = [&](const QString &aFile) {
    UpdateRecentStamps(*registry_, {aFile, aFile + QStringLiteral("の名"), QStringLiteral("h"),
                                    QStringLiteral("ignored")});
  };
  choose(QStringLiteral("a"));
  choose(QStringLiteral("b"));
  choose(QStringLiteral("c"));
  choose(QStringLiteral("a"));
  EXPECT_EQ(files(), (QStringList{"a", "c", "b"}));
  // A new entry has no name.
  EXPECT_EQ(ReadRecentStamps(*registry_).front().Name, QString());

  // A gap in the keys closes up and the key past the list is emptied, so
  // the stamp of key 3 is not listed twice.
  TMemoryRegistry gap;
  for (const auto &[no, file] : {std::pair{0, "x"}, std::pair{1, "y"}, std::pair{3, "z"}})
    gap.WriteString(RecentStampKey(no), QStringLiteral("File"), QString::fromLatin1(file));
  UpdateRecentStamps(gap, {QStringLiteral("z"), QString(), QString(), QString()});
  QStringList listed;
  for (const TRecentStamp &r : ReadRecentStamps(gap))
    listed << r.File;
  EXPECT_EQ(listed, (QStringList{"z", "x", "y"}));

  // The nineteenth different stamp drops the oldest.
  for (int i = 0; i < 19; ++i)
    choose(QStringLiteral("s%1").arg(i));
  const QStringList full = files();
  ASSERT_EQ(full.size(), 18);
  EXPECT_EQ(full.front(), QStringLiteral("s18"));
  EXPECT_EQ(full.back(), QStringLiteral("s1"));
}

// ---- User stamps ----

TEST_F(PaletteTest, RegisteringRefusesBadEntriesAndCopiesBeforeSaving) {
  TStampSelectW &palette = Palette();
  TStampCatalogue &catalogue = palette.StampList();
  const QString elsewhere = data_.path() + QStringLiteral("/pictures");
  const QString picture = WritePicture(elsewhere, QStringLiteral("mine.png"), 30, 15, Qt::red);
  struct Case {
    const char *what;
    QString file;
    QString size;
    QString message;
  } const refused[] = {
      {"missing picture", elsewhere + QStringLiteral("/none.png"), QStringLiteral("30"),
       QString::fromUtf16(kPictureMissing)},
      {"size 0", picture, QStringLiteral("0"), QString::fromUtf16(kSizeNotPositive)},
      {"negative size", picture, QStringLiteral("-2"), QString::fromUtf16(kSizeNotPositive)},
      {"size not a number", picture, QStringLiteral("3a"), QString::fromUtf16(kSizeNotPositive)},
      {"a different picture under the name of a catalogue stamp",
       WritePicture(elsewhere, QStringLiteral("cat.png"), 30, 15, Qt::green), QStringLiteral("30"),
       QStringLiteral("同じ名前の別の画像がスタンプに登録されています。（cat.png）")},
  };
  const QByteArray catFile = [&] {
    QFile f(stampFolder_ + QStringLiteral("cat.png"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  for (const Case &c : refused) {
    QString message;
    EXPECT_FALSE(RegisterUserStamp(TPlatformContext::Get(), catalogue, stampFolder_,
                                   {c.file, QStringLiteral("c"), QStringLiteral("h"), c.size},
                                   message))
        << c.what;
    EXPECT_EQ(message, c.message) << c.what;
    EXPECT_EQ(catalogue.Count(), 3) << c.what;
  }
  QFile cat(stampFolder_ + QStringLiteral("cat.png"));
  ASSERT_TRUE(cat.open(QIODevice::ReadOnly));
  EXPECT_EQ(cat.readAll(), catFile); // never overwritten

  QString message;
  ASSERT_TRUE(RegisterUserStamp(
      TPlatformContext::Get(), catalogue, stampFolder_,
      {picture, QStringLiteral("わたし"), QStringLiteral("自作"), QStringLiteral("45")}, message));
  EXPECT_TRUE(QFile::exists(stampFolder_ + QStringLiteral("mine.png")));
  TStampCatalogue saved;
  ASSERT_TRUE(
      saved.LoadFromFile(TPlatformContext::Get(), stampFolder_ + QStringLiteral("Stamp.cds")));
  ASSERT_EQ(saved.Count(), 4);
  const TCatalogueRecord &added = saved.Records(3);
  EXPECT_EQ(added.Class, QStringLiteral("ユーザー"));
  EXPECT_EQ(added.File, stampFolder_ + QStringLiteral("mine.png"));
  EXPECT_EQ(added.Size, 45);
  // The picture already in the stamp folder is not copied onto itself.
  ASSERT_TRUE(RegisterUserStamp(TPlatformContext::Get(), catalogue, stampFolder_,
                                {stampFolder_ + QStringLiteral("mine.png"), QStringLiteral("again"),
                                 QStringLiteral("h"), QStringLiteral("20")},
                                message));
  EXPECT_GT(QFileInfo(stampFolder_ + QStringLiteral("mine.png")).size(), 0);
  // A picture named with what the catalogue's code page cannot hold goes
  // in under a name it holds, and is found there when the catalogue is read.
  const QString yen = WritePicture(data_.path() + QStringLiteral("/y"), QStringLiteral("¥100.png"),
                                   20, 10, Qt::red);
  ASSERT_TRUE(RegisterUserStamp(
      TPlatformContext::Get(), catalogue, stampFolder_,
      {yen, QStringLiteral("百円"), QStringLiteral("h"), QStringLiteral("20")}, message));
  TStampCatalogue again;
  ASSERT_TRUE(
      again.LoadFromFile(TPlatformContext::Get(), stampFolder_ + QStringLiteral("Stamp.cds")));
  ASSERT_EQ(again.Count(), 6);
  EXPECT_EQ(again.Records(5).File, stampFolder_ + QStringLiteral("￥100.png"));
  EXPECT_TRUE(QFileInfo(again.Records(5).File).isFile());
}

TEST_F(PaletteTest, EntryFormRegistersAndTheStampCacheIsRebuilt) {
  TStampSelectW &palette = Palette();
  TUserStampEntryForm form(TCoreContext::Get());
  form.show();
  EXPECT_FALSE(form.Button2->isEnabled());
  form.SetPicture(data_.path() + QStringLiteral("/none.png"));
  EXPECT_EQ(box_->shown.value(0), QString::fromUtf16(kPictureMissing));
  const QString picture =
      WritePicture(data_.path() + QStringLiteral("/p"), QStringLiteral("sun.png"), 64, 32, Qt::red);
  form.SetPicture(picture);
  EXPECT_EQ(form.LabeledEdit1->text(), QStringLiteral("sun.png"));
  EXPECT_EQ(form.LabeledEdit3->text(), QStringLiteral("64"));
  EXPECT_TRUE(form.Button2->isEnabled());
  form.LabeledEdit3->setText(QStringLiteral("0"));
  form.Button2Click();
  EXPECT_EQ(box_->shown.value(1), QString::fromUtf16(kSizeNotPositive));
  EXPECT_EQ(palette.StampList().Count(), 3);

  form.LabeledEdit3->setText(QStringLiteral("64"));
  QFile::remove(stampFolder_ + QStringLiteral("StampList.thm"));
  form.Button2Click();
  EXPECT_EQ(palette.StampList().Count(), 4);
  EXPECT_TRUE(QFile::exists(stampFolder_ + QStringLiteral("StampList.thm")));
  palette.SetStampClass(QStringLiteral("ユーザー"));
  EXPECT_EQ(Captions(), QStringList{QStringLiteral("sun.png")});
}

TEST_F(PaletteTest, DeletingAUserStampAsksAndKeepsThePicture) {
  WriteCatalogue({Record(QStringLiteral("動物"), QStringLiteral("cat.png"), 80),
                  Record(QStringLiteral("ユーザー"), QStringLiteral("it's.png"), 50)});
  TStampSelectW &palette = Palette();
  palette.SetStampClass(QStringLiteral("ユーザー"));
  ASSERT_EQ(palette.ThumbList()->Count(), 1);
  ASSERT_TRUE(palette.ThumbList()->ChangeActive(1, palette.ThumbList()->ThumbsAtPage(), 0));
  palette.UserStampDeleteActionExecute();
  EXPECT_EQ(box_->shown.value(0), QStringLiteral("it's.pngを削除します。よろしいですか？"));
  TStampCatalogue saved;
  ASSERT_TRUE(
      saved.LoadFromFile(TPlatformContext::Get(), stampFolder_ + QStringLiteral("Stamp.cds")));
  ASSERT_EQ(saved.Count(), 1);
  EXPECT_EQ(saved.Records(0).File, QStringLiteral("cat.png"));
  EXPECT_TRUE(QFile::exists(stampFolder_ + QStringLiteral("it's.png")));
  // The small list shows the whole rebuilt catalogue.
  EXPECT_EQ(Captions(), QStringList{QStringLiteral("cat")});
}

TEST_F(PaletteTest, AFunctionClassNeedingAFileAsksForItsFolderFirst) {
  TStampSelectW &palette = Palette();
  const QString folder = data_.path() + QStringLiteral("/media");
  WritePicture(folder, QStringLiteral("hill.png"), 30, 20, Qt::green);
  QStringList asked;
  palette.ChooseFolder = [&](const QString &aTitle, const QString &aHolder) {
    asked << aTitle + u'|' + aHolder;
    return folder;
  };
  TSmallThumbs *list = palette.SmallList();
  list->Clear();
  list->ThumGrroup = QStringLiteral("機能");
  TPicture picture;
  picture.Bitmap().SetSize(10, 10);
  TThumbnail *entry = list->AddThumb(
      &picture, {QString(), QStringLiteral("静止画"), QString(), QStringLiteral("静止画")}, -1);
  palette.StampMouseDown(entry);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].startsWith(QStringLiteral("フォルダの選択|")));
  EXPECT_TRUE(asked[0].endsWith(QStringLiteral("/静止画/"))) << asked[0].toStdString();
  EXPECT_EQ(palette.TitlePanel->text(), QStringLiteral("ファイル一覧"));
  EXPECT_EQ(palette.ThumGrroup(), QStringLiteral("ファイル"));
  ASSERT_EQ(palette.ThumbList()->Count(), 1);
  EXPECT_EQ(palette.ThumbList()->Items(0)->Caption, QStringLiteral("hill"));
}

// The user parts and user stamps the palette lists are those under the data
// root (LUMORA_DATA), the same folders the grouping command and the system
// state name, never folders at the file system's root.
TEST_F(PaletteTest, UserPartsAndStampsAreReadUnderTheDataRoot) {
  TStampSelectW &palette = Palette();
  const QString root = QDir(data_.path()).filePath(QStringLiteral("Lumora算数"));
  EXPECT_EQ(TCoreContext::Get().StampFolder, root + QStringLiteral("/Stamp/"));
  EXPECT_EQ(SysInfo().UserObjFolder(), root + QStringLiteral("/ユーザーオリジナル"));
  WritePicture(SysInfo().UserObjFolder(), QStringLiteral("part.bmp"), 30, 20, Qt::red);
  palette.SetUserObjList(QStringLiteral("ユーザー"));
  ASSERT_EQ(palette.ThumbList()->Count(), 1);
  EXPECT_EQ(QFileInfo(palette.ThumbList()->Items(0)->FilePath).absolutePath(),
            SysInfo().UserObjFolder());
}

} // namespace
} // namespace lumora::test
