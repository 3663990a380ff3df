/*
 * Gives the drawing tests their small figure and action classes, and a fixture that starts the
 * core, registers the classes and connects a page and a window. GetObjInfo describes a class for
 * the catalogue, and CreateMode adds an executor only in exec mode. In a run the executors here
 * log the call, enter their object in the circuit and pass control on, a conductor to its linked
 * object and an actor to the objects in its pool. SetUp must run before AddActor, which needs the
 * page.
 */
#include "tests/core/drawable/DrawTestClasses.h"

#include <algorithm>

#include "core/drawable/CoreClasses.h"
#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "core/system/SysContext.h"
#include "platform/graphics/Canvas.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {

namespace {

// Passes a run on to the conductor's linked object.
class TConductorExe : public TExe {
public:
  using TExe::TExe;
  // The call is logged even when there is no circuit. With no linked object, or one without an
  // executor, the result is false although the conductor is already in the circuit.
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override {
    gLog << QStringLiteral("exec ") + FSelf->Name;
    if (!aCircuit) return false;
    aCircuit->push_back(FSelf);
    TCommonObj *linked = FSelf->GetLinkedObj();
    return linked && linked->Ex() && linked->Ex()->Exec(aCircuit, aAction);
  }
};

// Hands the action object to every target's executor.
class TActorExe : public TExe {
public:
  using TExe::TExe;
  bool Exec(TCircuit &aCircuit, TCommonObj *) override {
    gLog << QStringLiteral("exec ") + FSelf->Name;
    if (!aCircuit) return false;
    aCircuit->push_back(FSelf);
    // A copy, so that a target changing the pool while it runs cannot upset the loop.
    const TObjList targets(FSelf->Pool()->begin(), FSelf->Pool()->end());
    for (TCommonObj *target : targets)
      if (target->Ex()) target->Ex()->Exec(aCircuit, FSelf);
    // The targets' own results are not passed back.
    return true;
  }
};

} // namespace

TObjInfo TTestConductor::GetObjInfo() {
  TObjInfo info = TTestRect::GetObjInfo();
  info.Name = QStringLiteral("伝送路");
  info.FormType = {otConductor};
  info.ActType = {};
  return info;
}

void TTestConductor::CreateMode(TSysMode aMode) {
  TDrawObj::CreateMode(aMode);
  // Comes after the base call, so that this executor replaces one made there.
  if (aMode == smExec) FEx = std::make_unique<TConductorExe>(this);
}

// ---- TTestPoly ----

TObjInfo TTestPoly::GetObjInfo() {
  TObjInfo info = TTestRect::GetObjInfo();
  info.Name = QStringLiteral("テスト多角形");
  return info;
}

TTestPoly::TTestPoly() : TPolyObj(TTestRect::DefaultParam(QStringLiteral("テスト多角形"))) {
  FVisible = true;
}

void TTestPoly::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  PrepareCanvas(aCanvas);
  aCanvas.Polygon(ToPoints(aPolygon));
}

void TTestPoly::Place(std::vector<TRealPoint> aPoints) {
  Param.Grabs = int32_t(aPoints.size());
  SetPolygon(aPoints);
  InitGrabInfo();
  Maker()->SetCenter();
  // Last, so that the picture is recorded from the new points and bounds.
  ReMake();
}

// ---- TTestActor ----

TObjInfo TTestActor::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 401;
  info.ClassName = QStringLiteral("アクション");
  info.Name = QStringLiteral("テスト動作");
  info.FormType = {otAction};
  info.ActType = {awAction};
  return info;
}

TTestActor::TTestActor() {
  Param.ObjName = QStringLiteral("テスト動作");
  FLink = std::make_unique<TTestMultiLink>(this, nullptr);
}

void TTestActor::AfterConstruction() {
  TActionObj::AfterConstruction();
  CreateMode(TMakeInfo2::Get().SysMode);
}

void TTestActor::CreateMode(TSysMode aMode) {
  if (aMode == smExec) FEx = std::make_unique<TActorExe>(this);
}

// ---- Fixture ----

void DrawTest::SetUp() {
  // Goes first, as the next line already uses the core context.
  ModelTest::SetUp();
  TSysContext::Start(TCoreContext::Get(), {});
  TObjClassList &classes = ObjClassList();
  classes.Add<TTestRect>();
  classes.Add<TTestPin>();
  classes.Add<TTestCentre>();
  classes.Add<TTestLine>();
  classes.Add<TTestStamp>();
  classes.Add<TTestPlain>();
  classes.Add<TTestSound>();
  classes.Add<TTestConductor>();
  classes.Add<TTestPoly>();
  classes.Add<TTestActor>();
  page_ = Page();
  // The page is looked up at each call, so after TearDown the answer is null and not a stale
  // pointer.
  TMakeInfo2::Get().Install(&window_, nullptr, nullptr, [this] { return page_.get(); });
}

void DrawTest::TearDown() {
  page_.reset();
  ModelTest::TearDown();
}

TTestActor *DrawTest::AddActor(const QString &aName, TExeType aType) {
  std::unique_ptr<TTestActor> actor = NewObject<TTestActor>();
  actor->Name = aName;
  actor->ActParam.ExeType = aType;
  // The page owns the actor; the returned pointer is good only as long as the page keeps it.
  return static_cast<TTestActor *>(page_->AddObj(std::move(actor)));
}

std::vector<TRealPoint> RectPoints(double l, double t, double r, double b) {
  return {{l, t}, {r, t}, {r, b}, {l, b}};
}

void ExpectPoints(const std::vector<TRealPoint> &aActual,
                  const std::vector<TRealPoint> &aExpected) {
  // Stops here on a different count, before the loop could read past the shorter list.
  ASSERT_EQ(aActual.size(), aExpected.size());
  for (size_t i = 0; i < aExpected.size(); ++i) {
    EXPECT_NEAR(aActual[i].rx, aExpected[i].rx, 1e-9) << "point " << i;
    EXPECT_NEAR(aActual[i].ry, aExpected[i].ry, 1e-9) << "point " << i;
  }
}

} // namespace lumora::test
