// A window's pixels mapped before its first paint: the paint uses the store
// so readied, at the window's size, and what it shows is unchanged.
#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "platform/ui/WindowPixels.h"
#include "tests/support/EventWait.h"

namespace lumora::test {
namespace {

// A window that fills itself with a pattern and counts its paints.
class TPatternWindow : public QWidget {
public:
  int Paints = 0;

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x20, 0x40, 0x60));
    painter.fillRect(QRect(3, 5, width() / 2, height() / 3), QColor(0xF0, 0x80, 0x10));
    ++Paints;
  }
};

const QImage *StoreImage(QWidget &aWindow) {
  QBackingStore *store = aWindow.backingStore();
  return store ? dynamic_cast<const QImage *>(store->paintDevice()) : nullptr;
}

TEST(WindowPixelsTest, TheFirstPaintFillsTheStoreMappedForItAndShowsTheSame) {
  const QSize size(317, 211);
  // The same window painted without the mapping, for its pixels.
  TPatternWindow plain;
  plain.resize(size);
  plain.show();
  ASSERT_TRUE(WaitFor([&] { return plain.Paints > 0; }));
  const QImage *plainStore = StoreImage(plain);
  ASSERT_NE(plainStore, nullptr);
  const QImage want = plainStore->copy();

  TPatternWindow window;
  window.resize(size);
  window.show();
  MapWindowPixels(window);
  const QImage *mapped = StoreImage(window);
  ASSERT_NE(mapped, nullptr);
  EXPECT_EQ(window.backingStore()->size(), size);
  const uchar *bits = mapped->constBits();
  ASSERT_TRUE(WaitFor([&] { return window.Paints > 0; }));
  // The paint drew into the pixels mapped, not into a store made anew.
  ASSERT_EQ(StoreImage(window), mapped);
  EXPECT_EQ(mapped->constBits(), bits);
  EXPECT_EQ(*mapped, want);
  // Asked again, for a window already painted: the pixels stay.
  MapWindowPixels(window);
  EXPECT_EQ(*StoreImage(window), want);
}

TEST(WindowPixelsTest, WidgetsWithoutPixelsOfTheirOwnAreLeftAlone) {
  struct Case {
    const char *what;
    bool child;
    QSize size;
    bool shown;
  } const cases[] = {
      {"a child widget", true, {40, 30}, true},
      {"a window never shown", false, {40, 30}, false},
      {"an empty window", false, {0, 0}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QWidget top;
    top.resize(60, 50);
    auto *child = new QWidget(&top);
    QWidget &widget = c.child ? *child : top;
    widget.resize(c.size);
    if (c.shown) top.show();
    const QBackingStore *store = top.backingStore();
    const QSize before = store ? store->size() : QSize();
    MapWindowPixels(widget);
    // A child shares its window's store: it keeps the size it had.
    if (store) EXPECT_EQ(store->size(), before);
  }
}

} // namespace
} // namespace lumora::test
