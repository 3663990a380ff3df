// A window's pixels readied before its first paint: the paint uses the store
// so readied, at the window's size, and what it shows is unchanged; work
// given for the first paint runs once, before it; the thread that readies
// them lets go of them before anything else can use or free them.
#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <numeric>
#include <vector>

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

TEST(WindowPixelsTest, TheFirstPaintFillsTheStoreReadiedForItAndShowsTheSame) {
  const QSize size(317, 211);
  // The same window painted without readying, for its pixels.
  TPatternWindow plain;
  plain.resize(size);
  plain.show();
  ASSERT_TRUE(WaitFor([&] { return plain.Paints > 0; }));
  const QImage *plainStore = StoreImage(plain);
  ASSERT_NE(plainStore, nullptr);
  const QImage want = plainStore->copy();

  TPatternWindow window;
  TWindowPixels pixels;
  window.resize(size);
  window.show();
  int firstPaintRuns = 0, paintsBeforeIt = -1;
  pixels.Ready(window, [&] {
    ++firstPaintRuns;
    paintsBeforeIt = window.Paints;
  });
  const QImage *readied = StoreImage(window);
  ASSERT_NE(readied, nullptr);
  EXPECT_EQ(window.backingStore()->size(), size);
  const uchar *bits = readied->constBits();
  ASSERT_TRUE(WaitFor([&] { return window.Paints > 0; }));
  // The thread let go before the paint, which drew into the pixels readied,
  // not into a store made anew.
  EXPECT_FALSE(pixels.Readying());
  ASSERT_EQ(StoreImage(window), readied);
  EXPECT_EQ(readied->constBits(), bits);
  EXPECT_EQ(*readied, want);
  EXPECT_EQ(firstPaintRuns, 1);
  EXPECT_EQ(paintsBeforeIt, 0);
  // Asked again, for a window already painted: the pixels stay, and the
  // work given is dropped with the readying it belongs to.
  // What the work holds is let go of at the stop, not at the next readying.
  auto held = std::make_shared<int>(0);
  pixels.Ready(window, [&, held] { ++firstPaintRuns; });
  pixels.Stop();
  EXPECT_EQ(held.use_count(), 1);
  window.update();
  ASSERT_TRUE(WaitFor([&] { return window.Paints > 1; }));
  EXPECT_EQ(*StoreImage(window), want);
  EXPECT_EQ(firstPaintRuns, 1);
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
    TWindowPixels pixels;
    pixels.Ready(widget);
    EXPECT_FALSE(pixels.Readying());
    // A child shares its window's store: it keeps the size it had.
    if (store) EXPECT_EQ(store->size(), before);
  }
}

// The thread lets go of the pixels when the window is hidden, closed or
// freed before its first paint (a freed store it still wrote to would show
// as a use after free under the address sanitizer).
TEST(WindowPixelsTest, TheThreadLetsGoBeforeTheStoreCanGo) {
  enum class TEnd { Hide, Close, Free };
  for (const TEnd end : {TEnd::Hide, TEnd::Close, TEnd::Free}) {
    SCOPED_TRACE(int(end));
    // As a window holds it: the member goes before the window's store.
    struct TWindow : QWidget {
      TWindowPixels Pixels;
    };
    auto window = std::make_unique<TWindow>();
    window->resize(1200, 900);
    window->show();
    window->Pixels.Ready(*window);
    switch (end) {
    case TEnd::Hide:
      window->hide();
      EXPECT_FALSE(window->Pixels.Readying());
      break;
    case TEnd::Close:
      window->close();
      EXPECT_FALSE(window->Pixels.Readying());
      break;
    case TEnd::Free:
      break;
    }
    window.reset();
  }
}

// Every byte stays as it was, on pages whole and partial; a stop set before
// the start leaves them untouched.
TEST(WindowPixelsTest, ReadyingLeavesEveryByteAsItWas) {
  std::vector<uchar> memory(5 * 4096 + 123);
  std::iota(memory.begin(), memory.end(), uchar(7));
  const std::vector<uchar> want = memory;
  for (const bool stopped : {false, true}) {
    const std::atomic<bool> stop{stopped};
    // Not on a page's start, nor on a word's.
    ReadyPixels(memory.data() + 1001, memory.size() - 1001 - 5, stop);
    EXPECT_EQ(memory, want);
  }
}

} // namespace
} // namespace lumora::test
