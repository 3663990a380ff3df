#pragma once
// A presentation book in a started program: the presentation book of a few
// pages (page 0 the common page), a panel of a chosen size, a stand-in for
// the presentation window and the presentation undo, all installed
// program-wide.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "core/book/MetaBook.h"
#include "core/drawable/LinkableContnr.h"
#include "core/drawable/RepreContnr.h"
#include "core/model/LeafObj.h"
#include "core/system/SysInterfaces.h"
#include "presentation/ExUndo.h"
#include "presentation/ExecBook.h"
#include "presentation/ExecWindow.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/support/GraphicPanels.h"

namespace lumora::test {

// The presentation creator as the system state reaches it: it keeps the
// window's sizeable flag, and every value it was given.
struct TSizeableExecCreator : IExecCreator {
  std::vector<bool> sizeable;
  bool WindowExists() const override { return true; }
  bool WindowShowing() const override { return true; }
  int ModePage() const override { return 1; }
  void CloseMode(bool) override {}
  void EnterMode() override {}
  bool CloseQuery() override { return true; }
  bool Sizeable() const override { return sizeable.empty() || sizeable.back(); }
  void SetSizeable(bool aValue) override { sizeable.push_back(aValue); }
  void ResetPage() override {}
  void OpenExecBook(const QString &) override {}
  void ClearSavedPages() override {}
  void SavePage() override {}
};

// A drawable composite whose members move with it; it draws nothing of
// its own.
class TExTestHolder : public TRepreContnr {
  LUMORA_OBJECT(TExTestHolder, TRepreContnr)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info;
    info.IndexNo = -1;
    info.ClassName = QStringLiteral("テスト");
    info.Name = QStringLiteral("テスト容器");
    info.FormType = {otSurface};
    info.ActType = {atShow};
    return info;
  }
  void CreateMode(TSysMode) override { FMaker = std::make_unique<TRepreMake>(this); }
  // The holder takes the points (one grab each) and is re-made.
  void Place(std::vector<TRealPoint> aPoints) {
    Param.Grabs = int32_t(aPoints.size());
    SetPolygon(aPoints);
    InitGrabInfo();
    Maker()->SetCenter();
    ReMake();
  }
  using TRepreContnr::DrawObj;
  void DrawObj(TCanvas &, std::span<const TRealPoint>) override {}

protected:
  TExTestHolder() : TRepreContnr(Param0()) { FVisible = true; }
  static TObjParam Param0() {
    TObjParam param;
    param.ObjName = QStringLiteral("テスト容器");
    param.ActType = {atShow};
    param.Grabs = 4;
    return param;
  }
};

// A figure presentation input may drag.
LUMORA_DRAW_TEST_KIND(TExDragRect, "テスト可動矩形", ({otSurface}), ({atShow, atDrag}))

// An action object hit on its rectangle in every mode, that jumps pages.
class TExTestAction : public TActionObj {
  LUMORA_OBJECT(TExTestAction, TActionObj)
public:
  static TObjInfo GetObjInfo();
  bool ICan(TActKind aTask) override { return aTask == atAction || aTask == awPage; }
  using TActionObj::DrawObj;
  void DrawObj(TCanvas &, std::span<const TRealPoint>) override {}
  TCommonObj *Search(TRealPoint aPos, TSearch) override;
  void ReMake() override {}
  TRect Area{0, 0, 0, 0};

protected:
  TExTestAction();
};

// A tray: an action container answering awTray.
class TExTestTray : public TActContnr {
  LUMORA_OBJECT(TExTestTray, TActContnr)
public:
  static TObjInfo GetObjInfo();

protected:
  TExTestTray();
};

struct TFakeExecWindow : IExecWindow {
  TFakePanel *panel = nullptr;
  int memos = 0, constrains = 0, pagePaints = 0;
  std::vector<bool> sizeable;
  IGraphicPanel *GraphicPanel() override { return panel; }
  void InvalidateMemos() override { ++memos; }
  void UpdateConstrains() override { ++constrains; }
  bool GetSizeable() const override { return sizeable.empty() || sizeable.back(); }
  void SetSizeable(bool aValue) override { sizeable.push_back(aValue); }
  void PagePaint() override { ++pagePaints; }
};

class ExecBookFixture : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A book of aPages pages (0 the common page) of aWidth x aHeight, page 1
  // shown, undo enabled.
  void MakeBook(int aPages, int aWidth = 800, int aHeight = 600);
  template <class T = TTestRect>
  T *Place(TCustomCompo *aPage, double x, double y, double w = 100, double h = 50);
  TExecPage *Page(int i) const { return dynamic_cast<TExecPage *>(book_->Pages(i)); }
  // The ids of a page's objects in pool order.
  static std::vector<int64_t> Ids(TCustomCompo *aPage);

  QTemporaryDir dir_;
  TFakePanel panel_;
  TFakeExecWindow window_;
  std::unique_ptr<TExecBook> book_;
  std::unique_ptr<TExUndo> undo_;
  int onPage_ = 0;
};

template <class T>
T *ExecBookFixture::Place(TCustomCompo *aPage, double x, double y, double w, double h) {
  std::unique_ptr<T> made = NewObject<T>();
  made->ReName(0);
  auto *obj = static_cast<T *>(aPage->AddObj(std::move(made)));
  obj->Place({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
  obj->SetVisible(true);
  return obj;
}

} // namespace lumora::test
