// Random gestures on a presentation book, every one recorded as it would be
// in presentation, all undone: the book must be as it began.
#include <random>

#include "core/model/ObjPool.h"
#include "core/system/SysInfo.h"
#include "tests/presentation/ExecFixture.h"

namespace lumora::test {
namespace {

// What undo must give back of an object.
struct TObjState {
  int64_t id;
  int layer, priority;
  bool visible;
  TColor face;
  std::vector<TRealPoint> polygon;
};

class ExUndoRandomTest : public ExecBookFixture {
protected:
  static constexpr int kPages = 3;

  // Every page's objects in pool order.
  std::vector<std::vector<TObjState>> State() const {
    std::vector<std::vector<TObjState>> pages;
    for (int p = 1; p <= kPages; ++p) {
      std::vector<TObjState> objs;
      for (TCommonObj *obj : PoolOf(Page(p)))
        objs.push_back({obj->Id(), obj->Param.Layer, obj->Param.Priority, obj->Visible(),
                        obj->Param.FaceColor, obj->Polygon()});
      pages.push_back(std::move(objs));
    }
    return pages;
  }

  static void ExpectSame(const std::vector<std::vector<TObjState>> &aWant,
                         const std::vector<std::vector<TObjState>> &aHave) {
    ASSERT_EQ(aWant.size(), aHave.size());
    for (size_t p = 0; p < aWant.size(); ++p) {
      SCOPED_TRACE(testing::Message() << "page " << p + 1);
      ASSERT_EQ(aWant[p].size(), aHave[p].size());
      for (size_t i = 0; i < aWant[p].size(); ++i) {
        SCOPED_TRACE(testing::Message() << "object " << i);
        const TObjState &w = aWant[p][i], &h = aHave[p][i];
        EXPECT_EQ(w.id, h.id);
        EXPECT_EQ(w.layer, h.layer);
        EXPECT_EQ(w.priority, h.priority);
        EXPECT_EQ(w.visible, h.visible);
        EXPECT_EQ(w.face, h.face);
        ASSERT_EQ(w.polygon.size(), h.polygon.size());
        for (size_t k = 0; k < w.polygon.size(); ++k) {
          EXPECT_NEAR(w.polygon[k].rx, h.polygon[k].rx, 1e-6);
          EXPECT_NEAR(w.polygon[k].ry, h.polygon[k].ry, 1e-6);
        }
      }
    }
  }

  int Int(int aLow, int aHigh) { return std::uniform_int_distribution<int>(aLow, aHigh)(rng_); }

  TTestRect *NewRect(TCustomCompo *aPage) {
    std::unique_ptr<TTestRect> made = NewObject<TTestRect>();
    made->ReName(0);
    made->Param.Layer = Int(0, 1) ? 10 : 5;
    made->Param.Priority = Int(0, 1) ? 30 : 20;
    auto *obj = static_cast<TTestRect *>(aPage->AddObj(std::move(made)));
    const double x = Int(0, 600), y = Int(0, 400);
    obj->Place({{x, y}, {x + 40, y}, {x + 40, y + 30}, {x, y + 30}});
    obj->SetVisible(true);
    return obj;
  }

  // A random object of the shown page; null when it has none.
  TTestRect *Pick() {
    const TObjList objs = PoolOf(book_->WorkPage);
    if (objs.empty()) return nullptr;
    return dynamic_cast<TTestRect *>(objs[size_t(Int(0, int(objs.size()) - 1))]);
  }

  // An offset of at least 2 pixels on x, so that a drag is never taken
  // for a click.
  TRealPoint Offset() {
    const double dx = Int(2, 40) * (Int(0, 1) ? 1 : -1);
    return TRealPoint{dx, double(Int(-40, 40))};
  }

  // An edit of any kind: place, outline (of another number of points),
  // colour or visibility.
  void Change(TTestRect *aObj) {
    switch (Int(0, 3)) {
    case 0:
      aObj->Move(Offset());
      break;
    case 1: {
      std::vector<TRealPoint> points;
      const int n = Int(3, 6);
      for (int k = 0; k < n; ++k)
        points.push_back({double(Int(0, 600)), double(Int(0, 400))});
      aObj->Place(points);
      break;
    }
    case 2:
      aObj->Param.FaceColor = TColor(Int(0, 0xFFFFFF));
      break;
    default:
      aObj->SetVisible(!aObj->Visible());
      break;
    }
  }

  void Remove(TTestRect *aObj) {
    undo_->Remove(aObj, false);
    TCommonObj *obj = aObj;
    book_->RemoveObj(obj);
  }

  void Step() {
    TTestRect *obj = Pick();
    switch (Int(0, 8)) {
    case 0:
    case 1: { // a drag, or a click that moves nothing
      if (!obj) break;
      undo_->Drag(obj);
      if (Int(0, 3) > 0) {
        book_->WorkPage->Pool()->MoveFront(obj);
        obj->Move(Offset());
      }
      undo_->UnDrag(obj);
      break;
    }
    case 2: // an edit
      if (!obj) break;
      undo_->Edit(euTransform, obj, false);
      Change(obj);
      break;
    case 3: { // one gesture over two objects
      TTestRect *other = Pick();
      if (!obj || other == obj) break;
      undo_->Edit(euTransform, obj, false);
      undo_->Edit(euTransform, other, true);
      Change(obj);
      Change(other);
      break;
    }
    case 4: // a removal
      if (obj) Remove(obj);
      break;
    case 5: // a page change (none when the page stays)
      book_->SetPage(Int(1, kPages));
      break;
    case 6: // a new object
      undo_->NewObj(NewRect(book_->WorkPage), false);
      break;
    case 7: { // a flip-book: the page is recorded, nothing while it runs
      undo_->StartParara(euFlipBook);
      for (int k = Int(1, 3); k > 0; --k)
        if (TTestRect *moved = Pick()) Change(moved);
      if (TTestRect *gone = Pick()) {
        TCommonObj *o = gone;
        book_->RemoveObj(o);
      }
      NewRect(book_->WorkPage);
      undo_->StopParara(euFlipBook);
      break;
    }
    default: { // an animation: page recorded, halted while it runs
      undo_->PageSave(euAnimation);
      undo_->Halt(true);
      if (obj) obj->Move(Offset());
      undo_->Halt(false);
      break;
    }
    }
  }

  std::mt19937 rng_;
};

TEST_F(ExUndoRandomTest, EveryRecordedGestureUndoneGivesBackTheBook) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    rng_.seed(seed);
    undo_.reset();
    book_.reset();
    MakeBook(kPages + 1);
    for (int p = 1; p <= kPages; ++p)
      for (int i = 0; i < 6; ++i)
        NewRect(Page(p));
    const auto start = State();
    for (int i = 0; i < 40; ++i)
      Step();
    ASSERT_EQ(undo_->HaltCount(), 0);
    int steps = 0;
    while (steps < 1000 && undo_->ExecuteUndo())
      ++steps;
    EXPECT_EQ(undo_->Count(), 0);
    EXPECT_EQ(book_->WorkPage, Page(1));
    ExpectSame(start, State());
  }
}

} // namespace
} // namespace lumora::test
