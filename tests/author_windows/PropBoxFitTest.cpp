// Nothing of the property box is cut at the program's sizes: for every kind
// a teacher can place, its box shows every tab's caption, every caption and
// text of its panels, every number its fields can hold and every column of
// its grids whole, inside the box, with no field over another or over the
// panel's title; and a figure far down the page shows its four-digit Y
// coordinates whole.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/ProgramClasses.h"
#include "author_windows/PropBox.h"
#include "author_windows/PropEditors.h"
#include "author_windows/PropGrids.h"
#include "author_windows/PropTables.h"
#include "core/book/MetaBook.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/system/SysContext.h"
#include "platform/ui/MessageBox.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "shell/controls/NumEdit.h"
#include "shell/startup/ProgramStart.h"
#include "tests/author_windows/PaletteKinds.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// The part of aWidget's rectangle aRect (in its own coordinates) that its
// ancestors up to the box let show, in aWidget's coordinates.
QRect ShownPart(const QWidget &aWidget, QRect aRect, const QWidget &aBox) {
  QRect shown = aRect;
  for (const QWidget *w = &aWidget; w && w != &aBox; w = w->parentWidget()) {
    const QWidget *parent = w->parentWidget();
    if (!parent) break;
    // The parent's inside, seen from aWidget.
    const QRect inside(aWidget.mapFrom(parent, parent->contentsRect().topLeft()),
                       parent->contentsRect().size());
    shown &= inside;
  }
  return shown;
}

// The first and last columns of aEdit's inside (its frame left out) that
// hold ink: pixels other than its ground; -1 when there are none.
std::pair<int, int> InkColumns(QLineEdit &aEdit) {
  const QImage image = aEdit.grab().toImage();
  const QRgb ground = aEdit.palette().color(QPalette::Base).rgb();
  int first = -1, last = -1;
  for (int x = 2; x < image.width() - 2; ++x)
    for (int y = 2; y < image.height() - 2; ++y)
      if (image.pixel(x, y) != ground) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

// The tab captions of aBox that do not show whole.
QStringList CutTabs(const TPropertyBox &aBox) {
  QStringList cut;
  const QTabBar *bar = aBox.PageControl1->tabBar();
  for (int i = 0; i < bar->count(); ++i) {
    if (!bar->isTabVisible(i)) continue;
    const QRect tab = bar->tabRect(i);
    const int need = bar->fontMetrics().horizontalAdvance(bar->tabText(i));
    if (ShownPart(*bar, tab, aBox) != tab || tab.width() < need)
      cut << QStringLiteral("tab \"%1\"").arg(bar->tabText(i));
  }
  return cut;
}

// The texts of tab aPage of aBox that do not show whole, each with where it
// stands: captions, and numbers of five characters (a page coordinate
// "-2999", a percentage "10000") in the number fields.
QStringList CutTexts(TPropertyBox &aBox, int aPage) {
  QStringList cut;
  const QWidget *sheet = aBox.PropPages[size_t(aPage)];
  for (const QLabel *label : sheet->findChildren<QLabel *>()) {
    const QString text = label->text().trimmed();
    if (!label->isVisibleTo(sheet) || text.isEmpty()) continue;
    const QFontMetrics metrics = label->fontMetrics();
    const int need = metrics.horizontalAdvance(label->text());
    const QRect inside = label->contentsRect();
    // Where the label puts its text.
    const QRect textAt = QStyle::alignedRect(Qt::LeftToRight, label->alignment(),
                                             QSize(need, metrics.height()), inside);
    if (need > inside.width() || ShownPart(*label, textAt, aBox) != textAt)
      cut << QStringLiteral("tab %1: \"%2\"").arg(aPage).arg(text);
  }
  for (TNumEdit *edit : sheet->findChildren<TNumEdit *>()) {
    if (!edit->isVisibleTo(sheet)) continue;
    // The ends of its range, up to five characters, each inked whole.
    const QString kept = edit->text();
    bool whole = ShownPart(*edit, edit->rect(), aBox) == edit->rect();
    for (const double end : {edit->MinValue(), edit->MaxValue()}) {
      const QString text = QString::number(std::clamp(end, -9999.0, 99999.0));
      edit->setText(text);
      const auto [first, last] = InkColumns(*edit);
      whole = whole && first >= 0 &&
              last - first + 1 >= edit->fontMetrics().horizontalAdvance(text) - 2;
    }
    edit->setText(kept);
    if (!whole)
      cut << QStringLiteral("tab %1: number field at %2,%3 (%4 .. %5)")
                 .arg(aPage)
                 .arg(edit->x())
                 .arg(edit->y())
                 .arg(edit->MinValue())
                 .arg(edit->MaxValue());
  }
  for (const TDrawArray *grid : sheet->findChildren<TDrawArray *>()) {
    if (!grid->isVisibleTo(sheet)) continue;
    for (int c = 0; c < grid->columnCount(); ++c)
      if (grid->columnViewportPosition(c) + grid->columnWidth(c) > grid->viewport()->width())
        cut << QStringLiteral("tab %1: grid column %2").arg(aPage).arg(c);
  }
  for (const QAbstractButton *button : sheet->findChildren<QAbstractButton *>())
    if (button->isVisibleTo(sheet) && ShownPart(*button, button->rect(), aBox) != button->rect())
      cut << QStringLiteral("tab %1: button \"%2\"").arg(aPage).arg(button->text());
  return cut;
}

// Where aWidget shows something on its panel: a text where its text
// stands, any other control all of it; empty for an empty text.
QRect Shows(const QWidget &aWidget) {
  const auto *label = qobject_cast<const QLabel *>(&aWidget);
  if (!label) return aWidget.geometry();
  if (label->text().trimmed().isEmpty()) return {};
  const QFontMetrics metrics = label->fontMetrics();
  const QRect at = QStyle::alignedRect(
      Qt::LeftToRight, label->alignment(),
      QSize(metrics.horizontalAdvance(label->text()), metrics.height()), label->contentsRect());
  return at.translated(label->pos());
}

// The fields of aServer's box that cover one another or the title column,
// by their panel.
QStringList Overlaps(TPropBoxServer &aServer) {
  QStringList overlaps;
  TPropRoot &root = aServer.Root();
  for (int p = 0; p < root.Count(); ++p) {
    TValuePool *pool = root.Pool(p);
    auto *panel = qobject_cast<QWidget *>(pool->Panel());
    int titles = 0;
    for (const QFrame *bevel : panel->findChildren<QFrame *>(Qt::FindDirectChildrenOnly))
      if (bevel->frameShape() == QFrame::VLine) titles = bevel->x() + bevel->width();
    for (int i = 0; i < pool->Count(); ++i)
      if (TPropEdit *edit = TPropWidgets::Editor(pool->Props(i)))
        for (const QWidget *w : edit->Widgets())
          if (!Shows(*w).isEmpty() && Shows(*w).left() < titles)
            overlaps << QStringLiteral("\"%1\": field %2 reaches into the title")
                            .arg(pool->Entry()->Title())
                            .arg(i);
    for (int i = 0; i < pool->Count(); ++i)
      for (int j = i + 1; j < pool->Count(); ++j) {
        TPropEdit *a = TPropWidgets::Editor(pool->Props(i));
        TPropEdit *b = TPropWidgets::Editor(pool->Props(j));
        // Fields the tables put on one place are meant to stand together.
        if (!a || !b || pool->Props(i)->Info().Pos == pool->Props(j)->Info().Pos) continue;
        for (const QWidget *wa : a->Widgets())
          for (const QWidget *wb : b->Widgets())
            if (const QRect both = Shows(*wa) & Shows(*wb); both.width() > 2 && both.height() > 4)
              overlaps << QStringLiteral("\"%1\": fields %2 and %3 overlap")
                              .arg(pool->Entry()->Title())
                              .arg(i)
                              .arg(j);
      }
  }
  return overlaps;
}

class PropBoxFitTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SetMessageBox(std::make_unique<TRecordBox>());
    StartShell(CoreStartup({.RegisterClasses = RegisterProgramClasses,
                            .SystemState = true,
                            .ProgramFolder = dir_.path()}));
    TMakeInfo2::Get().NameParent().SetSleeper([](int) {});
    TPropertyBox::LastPropPage(TCoreContext::Get()) = 0;
    TCoreContext::Get().StampFolder = dir_.path() + QStringLiteral("/Stamp/");
    LayToolPictures(QStringLiteral(LUMORA_FIXTURES "/../../resources/stamps"), dir_.path());
    book_ = NewObject<TAuthorBook>();
    NewEmptyBook(*book_);
    book_->WorkPage->Open(1);
  }
  void TearDown() override {
    server_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    book_.reset();
    SetCurrentBook(nullptr);
    TCoreContext::Reset();
    SetMessageBox(nullptr);
  }

  QTemporaryDir dir_;
  std::unique_ptr<TAuthorBook> book_;
  std::unique_ptr<TAbPropServ> server_;
};

TEST_F(PropBoxFitTest, EveryKindsBoxShowsItsTabsCaptionsAndNumbersWhole) {
  QStringList notListed;
  const std::vector<TKindRow> rows = PaletteKinds(WriteKindFiles(dir_.path()), notListed);
  ASSERT_FALSE(rows.empty());
  QStringList faults;
  for (const TKindRow &row : rows) {
    CreatingFileName() = ChosenFile(row);
    std::unique_ptr<TCommonObj> made;
    try {
      made = row.Class->Create();
    } catch (const std::exception &) {
      // Reported below with the kinds that make nothing.
    }
    CreatingFileName().clear();
    if (!made) {
      faults << row.Kind + QStringLiteral(" / cannot be made");
      continue;
    }
    made->ReName(0);
    TCommonObj *obj = book_->WorkPage->AddObj(std::move(made));
    server_ = TPropBoxServer::OpenBox(TCoreContext::Get(), obj, nullptr, [] {});
    auto *server = static_cast<TPropBoxServer *>(server_.get());
    if (TPropertyBox *box = server ? server->Box() : nullptr) {
      QStringList cut = CutTabs(*box);
      // Each tab as the teacher opens it: the box takes the height of its
      // panels.
      for (int page = 0; page < kPropPageCount; ++page) {
        if (!box->PageControl1->isTabVisible(page)) continue;
        box->PageControl1->setCurrentIndex(page);
        QApplication::processEvents();
        cut << CutTexts(*box, page);
      }
      cut << Overlaps(*server);
      for (const QString &text : cut)
        faults << row.Kind + QStringLiteral(" / ") + text;
    }
    server_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// A figure far down the page: its Y coordinate has four digits, in the
// position field and in every row of the grab grid.
TEST_F(PropBoxFitTest, AFigureFarDownThePageShowsItsYCoordinatesWhole) {
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("長方形"));
  ASSERT_NE(made, nullptr);
  made->ReName(0);
  TCommonObj *rect = book_->WorkPage->AddObj(std::move(made));
  rect->Move({2000, 2000});
  const QString y = QString::number(rect->BoundsRect().Top);
  ASSERT_EQ(y.size(), 4);
  server_ = TPropBoxServer::OpenBox(TCoreContext::Get(), rect, nullptr, [] {});
  auto *server = static_cast<TPropBoxServer *>(server_.get());
  ASSERT_NE(server, nullptr);
  TPropertyBox *box = server->Box();

  // The position panel's Y: the ink of "-2999", the widest it takes, lies
  // whole inside the field.
  TValuePool *position = nullptr;
  for (int i = 0; i < server->Root().Count(); ++i)
    if (server->Root().Pool(i)->Entry()->Title() == QStringLiteral("位 置"))
      position = server->Root().Pool(i);
  ASSERT_NE(position, nullptr);
  auto *field = dynamic_cast<TNumInput *>(TPropWidgets::Editor(position->Props(2)));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->Edit()->text(), y);
  for (const QString &text : {y, QStringLiteral("-2999")}) {
    SCOPED_TRACE(text.toStdString());
    field->Edit()->setText(text);
    ASSERT_EQ(field->Edit()->text(), text);
    const auto [first, last] = InkColumns(*field->Edit());
    const int advance = field->Edit()->fontMetrics().horizontalAdvance(text);
    ASSERT_GE(first, 0);
    // Neither scrolled off nor clipped: the ink is as wide as the text.
    EXPECT_GE(last - first + 1, advance - 2);
    EXPECT_LE(field->Edit()->x() + field->Edit()->width(),
              static_cast<QWidget *>(position->Panel())->contentsRect().right() + 1);
  }

  // The grab grid on the tab "座標", whose caption shows whole: the Y of
  // every row inside the grid's view.
  box->PageControl1->setCurrentIndex(3);
  QApplication::processEvents();
  const QTabBar *bar = box->PageControl1->tabBar();
  EXPECT_EQ(bar->tabText(3), QStringLiteral("座標"));
  EXPECT_LE(bar->mapTo(box, bar->tabRect(3).topRight()).x(), box->width() - 1);
  auto *grid = box->PropPages[3]->findChild<TGrabGrid *>();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->rowCount(), 9);
  for (int row = 1; row < grid->rowCount(); ++row) {
    EXPECT_EQ(grid->Cell(3, row).size(), 4) << row;
    const QRect cell = grid->visualItemRect(grid->item(row, 3));
    EXPECT_TRUE(grid->viewport()->rect().contains(cell)) << row;
  }
}

} // namespace
} // namespace lumora::test
