// The conductor "伝送路": its catalogue record, defaults, link rules,
// drawing and stored record; what it passes between kinds of objects and
// with which options; the rules by which a run passes it (switched off,
// loops, long circuits, no link); the value it hands on and the group
// member it chooses. Runs start with a click on the first object, as in
// presentation.
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/book/ActBlockList.h"
#include "core/drawable/ExecServices.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/NullObj.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Bitmap.h"
#include "presentation/Conductor.h"
#include "tests/kinds/TestLog.h"
#include "tests/presentation/ExecFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {

// A figure whose own quantity ("固有値") is what the test sets (none when
// invalid) and which logs every "固有値" handed to it.
class TCdValued : public TTestRect {
  LUMORA_OBJECT(TCdValued, TTestRect)
public:
  // Starts from the parent's record and replaces only the name, form types and abilities. The
  // kinds below build on this record in the same way, so a field they leave alone, such as the
  // form types of TCdProg and TCdGroup, changes with it.
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.Name = QStringLiteral("テスト値");
    info.FormType = {otSurface};
    info.ActType = {atShow, atDrag};
    return info;
  }
  // Invalid until a test sets it, and then Value answers false, which is how a figure without a
  // value behaves.
  QVariant Own;
  // Checked before Own, so a figure with a valid value still throws.
  bool Raise = false;
  // One entry per "固有値" call with its argument list as it came, so tests can check both the number
  // of calls and the layout of each.
  std::vector<QVariantList> Received;

  // Replaces aArg with a one-element list on success. With no value it returns false and leaves
  // aArg as the caller gave it. Other commands go on to TTestRect.
  bool Value(const QString &aCommand, QVariantList &aArg) override {
    if (aCommand != QStringLiteral("固有値")) return TTestRect::Value(aCommand, aArg);
    if (Raise) throw std::runtime_error("value");
    if (!Own.isValid()) return false;
    aArg = {Own};
    return true;
  }
  bool Data(const QString &aCommand, const QVariantList &aArg) override {
    if (aCommand != QStringLiteral("固有値")) return TTestRect::Data(aCommand, aArg);
    Received.push_back(aArg);
    return true;
  }

protected:
  // Derived kinds use the second constructor to hand their own kind name to DefaultParam; without
  // it they would all start from the parameters of "テスト値".
  TCdValued() : TCdValued(QStringLiteral("テスト値")) {}
  explicit TCdValued(const QString &aKind) : TTestRect(DefaultParam(aKind)) {}
};

// Defines a TCdValued kind that differs only in its catalogue record. Form and Act are passed in
// parentheses so that the commas in their brace lists do not split the macro arguments:
// ({otSurface, otStamp}) turns into TFormType ({otSurface, otStamp}). Kind must be a string
// literal because it goes into QStringLiteral, and anything after Act is pasted in as public
// members.
#define CD_KIND(Class, Kind, Form, Act, ...)                                                       \
  class Class : public TCdValued {                                                                 \
    LUMORA_OBJECT(Class, TCdValued)                                                                \
  public:                                                                                          \
    __VA_ARGS__                                                                                    \
    static TObjInfo GetObjInfo() {                                                                 \
      TObjInfo info = TCdValued::GetObjInfo();                                                     \
      info.Name = QStringLiteral(Kind);                                                            \
      info.FormType = TFormType Form;                                                              \
      info.ActType = TActType Act;                                                                 \
      return info;                                                                                 \
    }                                                                                              \
                                                                                                   \
  protected:                                                                                       \
    Class() : TCdValued(QStringLiteral(Kind)) {}                                                   \
  };

// The line kind has no otSurface, while the stamp kind has otStamp in addition to otSurface; the
// table in WhatPassesFollowsTheFormTypesAndOptionBits depends on exactly these sets.
CD_KIND(TCdLine, "テスト線", ({otLine}), ({atShow}))
CD_KIND(TCdStamp, "テスト印", ({otSurface, otStamp}), ({atShow}))
// Stand-ins for kinds with a shape of their own (a ruler, a protractor).
CD_KIND(TCdRuler, "テスト尺", ({otAtLine, otSurface}), ({atShow, atDrag, atSize}))
CD_KIND(TCdOther, "テスト他", ({otAtLine, otSurface}), ({atShow, atDrag, atSize}))
CD_KIND(TCdCopyPaste, "コピー＆複数ペースト", ({otAction}), ({atShow}),
        static constexpr bool kRelaysAction = true;)
CD_KIND(TCdGroupKind, "グループ", ({otSurface}), ({atShow}),
        static constexpr bool kReachedByOwnLinks = true;)

// A block-program object: a conductor without a link sends to it.
class TCdProg : public TCdValued, public IFActProg {
  LUMORA_OBJECT(TCdProg, TCdValued)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TCdValued::GetObjInfo();
    info.Name = QStringLiteral("テスト命令");
    return info;
  }
  // The object reports itself as a work and returns itself from GetActWork, with no block and no
  // sprite, so whatever is sent to the program ends up at this figure.
  TActClass GetActClass() override { return acWork; }
  TCommonObj *GetActBlock() override { return nullptr; }
  TCommonObj *GetActWork() override { return this; }
  TCommonObj *GetActSprite() override { return nullptr; }
  void SetActSprite(TCommonObj *) override {}

protected:
  TCdProg() : TCdValued(QStringLiteral("テスト命令")) {}
};

// A group: it cannot be shown, it orders its members (etOrder), and its
// executor notes the member choice the conductor before it made.
class TCdGroup : public TCdValued {
  LUMORA_OBJECT(TCdGroup, TCdValued)
public:
  // The ability set is replaced, not extended, so the atShow and atDrag of TCdValued are gone. The
  // form types stay those of TCdValued.
  static TObjInfo GetObjInfo() {
    TObjInfo info = TCdValued::GetObjInfo();
    info.Name = QStringLiteral("テスト組");
    info.ActType = {etOrder};
    return info;
  }
  // A value of -1 means that no conductor stood before the group. It cannot be 0, because 0 is a
  // member number the conductor itself hands over.
  struct Choice {
    TExeType type;
    int value;
  };
  std::vector<Choice> Runs;

  class Exe : public TExe {
  public:
    using TExe::TExe;
    // Copies the choice out of the last circuit entry, which has to happen before the reset. The
    // cast yields null when that entry is not a conductor. Resetting the circuit and returning
    // false ends the run at the group.
    bool Exec(TCircuit &aCircuit, TCommonObj *) override {
      auto *group = static_cast<TCdGroup *>(FSelf);
      auto *c = aCircuit ? dynamic_cast<TConductor *>(aCircuit->back()) : nullptr;
      group->Runs.push_back(c ? Choice{c->ActParam.ExeType, c->ActParam.Value} : Choice{{}, -1});
      aCircuit.reset();
      return false;
    }
  };
  // The base class runs first, so that the executor set here is the one that remains. Exe casts
  // FSelf back to TCdGroup, so it must only be made for a group.
  void CreateMode(TSysMode aMode) override {
    TCdValued::CreateMode(aMode);
    FEx = std::make_unique<Exe>(this);
  }

protected:
  TCdGroup() : TCdValued(QStringLiteral("テスト組")) {}
};

namespace {

const QString kValue = QStringLiteral("固有値");

// The edits the conductor records, in place of the presentation undo.
struct TEditLog : IExecUndo {
  // Operator and object of each edit, in the order they were recorded.
  std::vector<std::pair<int, TCommonObj *>> edits;
  void Edit(int aOperator, TCommonObj *aObj, int) override { edits.push_back({aOperator, aObj}); }
  void Remove(TCommonObj *, bool) override {}
};

// The helpers build a chain of source, conductor and target: Conductor makes the forward link,
// Feed ties the source to the conductor, and Click starts the run. Circuit serves the tests that
// call the executor directly instead.
class ConductorTest : public ExecBookFixture {
protected:
  // The kinds are registered before the book is made, and the log is cleared last so that it holds
  // nothing from the setup.
  void SetUp() override {
    ExecBookFixture::SetUp();
    TObjClassList &classes = ObjClassList();
    classes.Add<TCdValued>();
    classes.Add<TCdLine>();
    classes.Add<TCdStamp>();
    classes.Add<TCdRuler>();
    classes.Add<TCdOther>();
    classes.Add<TCdCopyPaste>();
    classes.Add<TCdGroupKind>();
    classes.Add<TCdProg>();
    classes.Add<TCdGroup>();
    MakeBook(2);
    gLog.clear();
  }
  // Puts the earlier undo handler back before the base class tears down, because edits_ belongs to
  // this fixture and must not stay registered. Without LogEdits there is nothing to restore, and
  // writing the null saved_ would drop the handler in use.
  void TearDown() override {
    if (logging_) SetExecUndo(TCoreContext::Get(), saved_);
    ExecBookFixture::TearDown();
  }

  TExecPage *P() const { return Page(1); }

  // A conductor on page 1 with the options given, linked to aTarget.
  TConductor *Conductor(TCommonObj *aTarget, int32_t aOptions = 0, int32_t aShape = 0) {
    // The page takes ownership in AddObj, so callers get a plain pointer. The link is set only
    // after that; a null aTarget leaves the conductor unlinked, which lets a test close a loop
    // later.
    std::unique_ptr<TConductor> made = NewObject<TConductor>();
    made->ReName(0);
    made->SetAnchor({400, 400});
    // Options and shape are two separate bit sets, in ObjValue and Value2. kShape therefore
    // belongs in the third argument and not among the options.
    made->Param.SetObjValue(aOptions);
    made->Param.SetValue2(aShape);
    auto *c = static_cast<TConductor *>(P()->AddObj(std::move(made)));
    if (aTarget) c->Link()->SetLinkedObj(aTarget);
    return c;
  }
  // aSource's click runs aConductor (its link).
  static void Feed(TCommonObj *aSource, TCommonObj *aConductor) {
    // A source has one such link, so feeding it again redirects it to the new conductor. atAction
    // is added to the abilities already there, and without it the click would not run the link.
    aSource->SetLinkedObj(aConductor);
    aSource->Param.ActType.Include(atAction);
  }
  // A click on aObj starts a run.
  static void Click(TCommonObj *aObj) {
    // A failed ASSERT leaves only this helper, and the calling test goes on. It keeps the next
    // line from using a null executor.
    ASSERT_NE(aObj->Ex(), nullptr);
    aObj->Ex()->ExecRoot(TPoint{1, 1});
  }
  // A circuit as a click on aSource leaves it: the click entry, aSource.
  TCircuit Circuit(TCommonObj *aSource) {
    // The circuit holds only a plain pointer to the entry, so the fixture keeps it alive. The next
    // call replaces the entry, so a circuit from an earlier call must no longer be used by then.
    clickEntry_ = NewObject<TNullObj>(TPoint{1, 1});
    TCircuit circuit = std::make_unique<TObjList>();
    circuit->push_back(clickEntry_.get());
    if (aSource) circuit->push_back(aSource);
    return circuit;
  }
  // Edits go to the log from here on.
  TEditLog &LogEdits() {
    // Call this at most once in a test. A second call would save the log itself as the handler
    // that TearDown restores.
    saved_ = ExecUndo(TCoreContext::Get());
    SetExecUndo(TCoreContext::Get(), &edits_);
    logging_ = true;
    return edits_;
  }
  // Works on a copy and changes only the look, so the kind name and abilities of the object it is
  // assigned to stay as they were. The values are chosen to differ from those of a newly placed
  // figure, which makes a transfer visible.
  static TObjParam SourceLook(TObjParam p) {
    p.Width = 5;
    p.LineColor = 0x00AA00;
    p.FaceColor = 0x123456;
    p.Text = QStringLiteral("source.png");
    p.Coating = false;
    p.Transparency = 40;
    return p;
  }
  // Finds any matching entry since the last gLog.clear(), so a test that loops over cases must
  // clear the log before each run.
  static bool Ran(TCommonObj *aObj) { return gLog.contains(QStringLiteral("exec ") + aObj->Name); }

  std::unique_ptr<TNullObj> clickEntry_;
  TEditLog edits_;
  IExecUndo *saved_ = nullptr;
  // Kept apart from saved_, so that restoring does not depend on whether the saved handler was
  // null.
  bool logging_ = false;
};

// ---- The object ----

TEST_F(ConductorTest, CatalogueRecordAndDefaults) {
  // First the record of the class as the catalogue knows it, then the state of one conductor made
  // without options or a link.
  const TObjInfo info = ObjClassList().GetInfo(QStringLiteral("伝送路"));
  EXPECT_EQ(info.IndexNo, 1600);
  EXPECT_EQ(info.ClassName, QStringLiteral("アクション"));
  EXPECT_EQ(info.Caption, QStringLiteral("ﾌｨﾙﾀｰ"));
  EXPECT_EQ(info.Hint, QStringLiteral("属性を伝える"));
  EXPECT_EQ(info.FormType, (TFormType{otAction, otConductor}));
  EXPECT_TRUE(info.ActType.Empty());

  TConductor *c = Conductor(nullptr);
  EXPECT_EQ(c->Param.ObjName, QStringLiteral("伝送路"));
  EXPECT_EQ(c->Param.Layer, 10);
  EXPECT_EQ(c->Param.Priority, 30);
  // atNon is the default that keeps the target's abilities; a test that wants them passed has to
  // empty this set.
  EXPECT_EQ(c->Param.ActType, TActType{atNon});
  EXPECT_EQ(c->Param.ObjValue(), 0);
  EXPECT_EQ(c->Param.Value2(), 0);
  EXPECT_EQ(c->Param.FaceColor, clNone);
  EXPECT_NE(c->Ex(), nullptr) << "presentation makes its executor";
  // awAction and atAction are separate abilities: the conductor can do the first without having
  // the second.
  EXPECT_TRUE(c->ICan(awAction));
  EXPECT_FALSE(c->ICan(atShow));
  EXPECT_FALSE(c->ICan(atAction));
}

TEST_F(ConductorTest, LinksAnyObjectButItselfACopyPasteOrAGroup) {
  // CanLink is only asked and no link is made, so the cases do not affect one another. Conductors
  // may link to conductors, which the chain and loop tests need. The refused group is
  // TCdGroupKind; TCdGroup is accepted, and the group member test relies on that.
  TConductor *c = Conductor(nullptr);
  TConductor *other = Conductor(nullptr);
  struct Case {
    const char *what;
    TCommonObj *obj;
    bool links;
  } cases[] = {
      {"none", nullptr, false},
      {"itself", c, false},
      {"copy and paste", Place<TCdCopyPaste>(P(), 10, 10), false},
      {"group", Place<TCdGroupKind>(P(), 10, 10), false},
      {"figure", Place<TCdValued>(P(), 10, 10), true},
      {"conductor", other, true},
      {"ordering object", Place<TCdGroup>(P(), 10, 10), true},
  };
  for (const Case &k : cases)
    EXPECT_EQ(c->Link()->CanLink(k.obj), k.links) << k.what;
}

TEST_F(ConductorTest, DrawsTheIconWithItsCaption) {
  TConductor *c = Conductor(nullptr);
  c->SetAnchor({100, 60});
  c->Maker()->SetCenter();
  TBitmap bitmap(200, 120);
  TCanvas &canvas = bitmap.Canvas();
  // Everything starts white, so any pixel of another colour found later was drawn by the
  // conductor.
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(0xFFFFFF);
  canvas.FillRect({0, 0, 200, 120});
  c->DrawObj(canvas, c->Polygon());
  const TRect icon = c->IconRect(c->BCenter());
  // Inside the white icon only the caption draws.
  int ink = 0, above = 0;
  // The margin of two pixels on each side keeps the icon's edge out of the count.
  for (int y = icon.Top + 2; y < icon.Bottom - 2; ++y)
    for (int x = icon.Left + 2; x < icon.Right - 2; ++x)
      if (bitmap.Pixel(x, y) != TColor(0xFFFFFF)) {
        ++ink;
        // The centre lies at y = 60, so a caption starting 7 pixels above it begins at row 53.
        // Only rows below 52 in number count as too high, which leaves row 52 as one pixel of
        // tolerance.
        if (y < 60 - 8) ++above;
      }
  EXPECT_GT(ink, 10) << "the caption is written inside the icon";
  EXPECT_EQ(above, 0) << "it starts 7 pixels above the centre";
}

TEST_F(ConductorTest, ItsSingleLinkActionRecordRoundTrips) {
  TCdValued *target = Place<TCdValued>(P(), 10, 10);
  // Options, shape, switch and action parameters are all set to something other than their
  // defaults, so a field missing from the record would show up as a difference.
  TConductor *c = Conductor(target, TConductor::kSurface | TConductor::kValue, TConductor::kShape);
  c->SetSwitchedOff(true);
  c->ActParam.ExeType = {exExec};
  c->ActParam.Value = 7;
  c->ActParam.Text = QStringLiteral("記録");

  TMetaStream s;
  c->SaveToStream(s);
  s.SetPosition(0);
  std::unique_ptr<TConductor> read = NewObject<TConductor>();
  read->LoadFromStream(s);
  EXPECT_EQ(read->Param, c->Param);
  EXPECT_EQ(read->ActParam, c->ActParam);
  // The conductor read back was never added to a page, so the link is compared by the stored id
  // and not by object.
  EXPECT_EQ(read->GetLinkedId(), target->Id());
  EXPECT_TRUE(read->SwitchedOff());
  EXPECT_EQ(s.Position(), s.Size()) << "the whole record is read";
}

// ---- What passes ----

TEST_F(ConductorTest, WhatPassesFollowsTheFormTypesAndOptionBits) {
  // Lines pass only from line to line, and either line bit carries both width and colour. kSurface
  // carries the coating and transparency, plus the face colour between plain surfaces. Between
  // stamps the picture passes instead of the face colour, and only with kSurface and kPicture
  // together.
  enum Kind { Surface, Line, Stamp };
  struct Case {
    const char *what;
    Kind source, target;
    int32_t options;
    bool line, face, picture, coating;
  } cases[] = {
      {"a new conductor", Surface, Surface, 0, false, false, false, false},
      {"a new conductor, lines", Line, Line, 0, false, false, false, false},
      {"line bits, line to surface", Line, Surface, TConductor::kLineWidth | TConductor::kLineColor,
       false, false, false, false},
      {"line bit 1, line to line", Line, Line, TConductor::kLineWidth, true, false, false, false},
      {"line bit 2, line to line", Line, Line, TConductor::kLineColor, true, false, false, false},
      {"surface bit, surfaces", Surface, Surface, TConductor::kSurface, false, true, false, true},
      {"surface bit, line to surface", Line, Surface, TConductor::kSurface, false, false, false,
       false},
      {"surface bits 3 and 4, stamps", Stamp, Stamp, TConductor::kSurface | TConductor::kPicture,
       false, false, true, true},
      {"picture bit alone, stamps", Stamp, Stamp, TConductor::kPicture, false, false, false, false},
      {"surface bits 3 and 4, surfaces", Surface, Surface,
       TConductor::kSurface | TConductor::kPicture, false, true, false, true},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    auto place = [&](Kind aKind, double x) -> TCommonObj * {
      switch (aKind) {
      case Line:
        return Place<TCdLine>(P(), x, 10);
      case Stamp:
        return Place<TCdStamp>(P(), x, 10);
      default:
        return Place<TCdValued>(P(), x, 10);
      }
    };
    TCommonObj *source = place(k.source, 10);
    TCommonObj *target = place(k.target, 200);
    source->Param = SourceLook(source->Param);
    // These abilities differ from the target's, so the last check of the loop would notice if they
    // were passed on. Feed adds atAction afterwards.
    source->Param.ActType = {atShow, atDrag, atSize, atRotate};
    target->Param.Text = QStringLiteral("target.png");
    // A copy taken after the target is set up and before the click; fields that should not pass
    // are compared with it.
    const TObjParam before = target->Param;
    Feed(source, Conductor(target, k.options));
    gLog.clear();
    Click(source);

    const TObjParam &after = target->Param;
    // Holds in every case, including those where no attribute passes: the options decide what is
    // handed over, not whether the run continues.
    EXPECT_TRUE(Ran(target)) << "the run goes on to the target";
    EXPECT_EQ(after.Width, k.line ? 5 : before.Width);
    EXPECT_EQ(after.LineColor, k.line ? TColor(0x00AA00) : before.LineColor);
    EXPECT_EQ(after.FaceColor, k.face ? TColor(0x123456) : before.FaceColor);
    EXPECT_EQ(after.Text, k.picture ? QStringLiteral("source.png") : before.Text);
    EXPECT_EQ(after.Coating, k.coating ? false : before.Coating);
    EXPECT_EQ(after.Transparency, k.coating ? 40 : before.Transparency);
    EXPECT_EQ(after.ActType, before.ActType) << "abilities are kept by default";
  }
}

TEST_F(ConductorTest, TheShapeBitGivesTheSameClassItsShapeInPlaceAndOthersTheTransform) {
  TCdRuler *source = Place<TCdRuler>(P(), 300, 300);
  // Six points against the four of a placed figure, so the number of grabs alone tells whether the
  // shape arrived. They lie symmetrically about (360, 330).
  source->Place({{300, 300}, {420, 300}, {440, 330}, {420, 360}, {300, 360}, {280, 330}});
  source->Param.SetObjValue(77);
  source->Param.SetTransform({tfLineSym});
  TCdRuler *same = Place<TCdRuler>(P(), 20, 20, 60, 40);
  TCdOther *other = Place<TCdOther>(P(), 500, 20, 60, 40);
  ASSERT_EQ(source->Param.Grabs, 6);
  ASSERT_EQ(same->Param.Grabs, 4);
  // The centre and the other figure's outline are copied before any run, because the run may
  // change the objects they come from.
  const TRealPoint centre = same->BCenter();
  const std::vector<TRealPoint> otherShape = other->Polygon();

  Feed(source, Conductor(same, 0, TConductor::kShape));
  Click(source);
  EXPECT_EQ(same->Param.Grabs, 6);
  ASSERT_EQ(same->Polygon().size(), 6u);
  EXPECT_NEAR(same->BCenter().rx, centre.rx, 1e-6);
  EXPECT_NEAR(same->BCenter().ry, centre.ry, 1e-6);
  // The same shape, moved: each point keeps its offset from the centre.
  const TRealPoint shift = SubRealPoint(centre, source->BCenter());
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(same->Polygon()[i].rx, source->Polygon()[i].rx + shift.rx, 1e-6) << i;
    EXPECT_NEAR(same->Polygon()[i].ry, source->Polygon()[i].ry + shift.ry, 1e-6) << i;
  }
  EXPECT_EQ(same->Param.ObjValue(), 77);
  EXPECT_EQ(same->Param.Transform(), TTransform{tfLineSym});

  // Redirects the source, so this click reaches only the figure of the other class. That figure
  // takes the transform, while its value, grabs and outline stay.
  Feed(source, Conductor(other, 0, TConductor::kShape));
  Click(source);
  EXPECT_EQ(other->Param.Transform(), TTransform{tfLineSym});
  EXPECT_EQ(other->Param.ObjValue(), 0) << "another class takes no value";
  EXPECT_EQ(other->Param.Grabs, 4);
  EXPECT_EQ(other->Polygon(), otherShape);
}

TEST_F(ConductorTest, AbilitiesFollowTheTargetsClassUnlessKept) {
  struct Case {
    const char *what;
    // True leaves the conductor's default atNon in place; false empties its abilities before the
    // run.
    bool keep;
    TActType expected;
  } cases[] = {
      // The target's class allows atShow, atDrag and atSize; the source
      // adds atRotate, which neither the class nor the target has.
      {"kept (atNon)", true, {atShow}},
      {"passed", false, {atShow, atDrag}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    TCdRuler *source = Place<TCdRuler>(P(), 10, 10);
    TCdRuler *target = Place<TCdRuler>(P(), 200, 10);
    // When passed, atDrag arrives from the source, and the target's own atShow stays although the
    // source lacks it. The atAction that the source needs for its click does not arrive.
    source->Param.ActType = {atDrag, atRotate, atAction};
    source->EventParam.Adsorb = 41;
    target->Param.ActType = {atShow};
    target->EventParam.Adsorb = 23;
    TConductor *c = Conductor(target);
    if (!k.keep) c->Param.ActType = {};
    Feed(source, c);
    Click(source);
    EXPECT_EQ(target->Param.ActType, k.expected);
    // Adsorb goes together with the abilities: the source's 41 replaces 23 only when they are
    // passed.
    EXPECT_EQ(target->EventParam.Adsorb, k.keep ? 23 : 41);
  }
}

TEST_F(ConductorTest, EachTransferIsOneUndoStep) {
  TEditLog &log = LogEdits();
  TCdValued *source = Place<TCdValued>(P(), 10, 10);
  TCdValued *target = Place<TCdValued>(P(), 200, 10);
  source->Param = SourceLook(source->Param);
  Feed(source, Conductor(target, TConductor::kSurface));
  Click(source);
  // The target already has the source's look by now, and the second click is still recorded as an
  // edit of its own.
  Click(source);
  ASSERT_EQ(log.edits.size(), 2u);
  for (const auto &[op, obj] : log.edits) {
    EXPECT_EQ(op, 105);
    // Only the receiving object is recorded, not the source or the conductor.
    EXPECT_EQ(obj, target);
  }
}

TEST_F(ConductorTest, PresentationUndoTakesATransferBack) {
  TCdValued *source = Place<TCdValued>(P(), 10, 10);
  TCdValued *target = Place<TCdValued>(P(), 200, 10);
  source->Param = SourceLook(source->Param);
  // The id is kept because undo may put another object in place of the target. After ExecuteUndo
  // the object is looked up again, and the old pointer is not used.
  const int64_t id = target->Id();
  Feed(source, Conductor(target, TConductor::kSurface));
  Click(source);
  // Without this check the test would also succeed if nothing had been transferred in the first
  // place.
  ASSERT_EQ(target->Param.FaceColor, TColor(0x123456));
  ASSERT_TRUE(undo_->ExecuteUndo());
  TCommonObj *back = undo_->FindObj(id);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Param.FaceColor, kFace);
  EXPECT_EQ(back->Param.Transparency, 0);
}

// ---- Run rules ----

TEST_F(ConductorTest, ASwitchedOffConductorEndsTheRun) {
  TEditLog &log = LogEdits();
  TCdValued *source = Place<TCdValued>(P(), 10, 10);
  TCdValued *target = Place<TCdValued>(P(), 200, 10);
  source->Param = SourceLook(source->Param);
  // Pass action is set as well, to show that with a plain figure behind it a switched-off
  // conductor still passes neither attributes nor the run.
  TConductor *c = Conductor(target, TConductor::kSurface | TConductor::kPassAction);
  c->SetSwitchedOff(true);
  Feed(source, c);
  Click(source);
  EXPECT_FALSE(Ran(target));
  EXPECT_EQ(target->Param.FaceColor, kFace);
  EXPECT_TRUE(log.edits.empty());

  // The same chain works again once the switch is back, so the switch alone held up the run.
  c->SetSwitchedOff(false);
  Click(source);
  EXPECT_TRUE(Ran(target));
  EXPECT_EQ(target->Param.FaceColor, TColor(0x123456));
}

TEST_F(ConductorTest, APassedActionSwitchesTheConductorBehindASwitchedOffOne) {
  struct Case {
    const char *what;
    // Whether the switched-off conductor has kPassAction. Without it the action does not touch the
    // conductor behind.
    bool pass;
    TExeType type;
    bool offBefore, offAfter;
  } cases[] = {
      {"show switches on", true, {exShow}, true, false},
      {"hide switches off", true, {exHide}, false, true},
      {"alt switches on", true, {exAlt}, true, false},
      {"alt switches off", true, {exAlt}, false, true},
      {"show wins over hide", true, {exShow, exHide}, true, false},
      {"other actions leave it", true, {exMove}, true, true},
      {"without pass action", false, {exShow}, true, true},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    TConductor *next = Conductor(nullptr);
    next->SetSwitchedOff(k.offBefore);
    TConductor *c = Conductor(next, k.pass ? TConductor::kPassAction : 0);
    c->SetSwitchedOff(true);
    std::unique_ptr<TExTestAction> action = NewObject<TExTestAction>();
    // The executor is called directly because the action arrives as its second argument. exAlt
    // inverts the switch, so off becomes on and on becomes off; with exShow and exHide together
    // the result is on.
    action->ActParam.ExeType = k.type;
    TCircuit circuit = Circuit(nullptr);
    EXPECT_FALSE(c->Ex()->Exec(circuit, action.get()));
    EXPECT_FALSE(circuit) << "the run ends here";
    EXPECT_EQ(next->SwitchedOff(), k.offAfter);
  }
}

TEST_F(ConductorTest, OfTwoConductorsLinkedToEachOtherOnlyTheFirstTransfers) {
  TEditLog &log = LogEdits();
  TCdValued *source = Place<TCdValued>(P(), 10, 10);
  TConductor *first = Conductor(nullptr, TConductor::kValue);
  TConductor *second = Conductor(first, TConductor::kValue);
  // The loop can only be closed here, since each conductor needs the other to exist first. The
  // click runs first, which transfers to second, the one edit expected. The run then reaches
  // second, whose target first it has already passed, so no further edit follows.
  first->Link()->SetLinkedObj(second);
  Feed(source, first);
  Click(source);
  ASSERT_EQ(log.edits.size(), 1u);
  EXPECT_EQ(log.edits[0].second, second);
}

TEST_F(ConductorTest, ACircuitOf1000EntriesEndsAtOnce) {
  // The two sides of the limit: 999 entries still transfer and run the target, 1000 do neither.
  for (const size_t entries : {size_t(999), size_t(1000)}) {
    SCOPED_TRACE(entries);
    TCdValued *source = Place<TCdValued>(P(), 10, 10);
    TCdValued *target = Place<TCdValued>(P(), 200, 10);
    source->Param = SourceLook(source->Param);
    TConductor *c = Conductor(target, TConductor::kSurface);
    TCircuit circuit = Circuit(nullptr);
    // The circuit already holds the click entry, so 998 or 999 copies of the source are added. As
    // the 999 case goes on, the repeated source does not stop the run by itself.
    while (circuit->size() < entries)
      circuit->push_back(source);
    gLog.clear();
    const bool ran = c->Ex()->Exec(circuit, nullptr);
    const bool goesOn = entries < 1000;
    EXPECT_EQ(ran, goesOn);
    EXPECT_EQ(Ran(target), goesOn);
    EXPECT_EQ(target->Param.FaceColor, goesOn ? TColor(0x123456) : kFace);
    if (!goesOn) EXPECT_FALSE(circuit);
  }
}

TEST_F(ConductorTest, WithoutALinkItConductsOnceToAQualifyingLastActiveObject) {
  struct Case {
    const char *what;
    bool program, visible, qualifies;
  } cases[] = {
      {"a block-program object", true, true, true},
      {"an invisible one", true, false, false},
      {"a plain figure", false, true, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    TCdValued *source = Place<TCdValued>(P(), 10, 10);
    source->Param = SourceLook(source->Param);
    TCdValued *last = k.program ? static_cast<TCdValued *>(Place<TCdProg>(P(), 200, 10))
                                : Place<TCdValued>(P(), 200, 10);
    SysInfo().SetLastActive(last);
    // Makes sure the object really is the last active one, because the cases that expect no run
    // would otherwise succeed for the wrong reason. A plain figure can be last active too; it just
    // does not qualify as a target.
    ASSERT_EQ(SysInfo().LastActive(), last);
    last->SetVisible(k.visible);
    TConductor *c = Conductor(nullptr, TConductor::kSurface);
    // The source has to be the last entry, since the conductor takes the look it hands on from
    // there.
    TCircuit circuit = Circuit(source);
    gLog.clear();
    // False with an emptied circuit even when the object was reached, unlike a linked conductor,
    // whose run goes on. The log count below tells the two outcomes apart.
    EXPECT_FALSE(c->Ex()->Exec(circuit, nullptr));
    EXPECT_FALSE(circuit);
    EXPECT_EQ(gLog.count(QStringLiteral("exec ") + last->Name), k.qualifies ? 1 : 0);
    EXPECT_EQ(last->Param.FaceColor, k.qualifies ? TColor(0x123456) : kFace);
    EXPECT_EQ(c->GetLinkedObj(), nullptr) << "linked for one run only";
    EXPECT_EQ(SysInfo().LastActive(), last);
  }
}

// ---- Values ----

TEST_F(ConductorTest, TheTargetReceivesThePlainValueOfTheSource) {
  TCdValued *source = Place<TCdValued>(P(), 10, 10);
  source->Own = QStringLiteral("12");
  TCdValued *target = Place<TCdValued>(P(), 200, 10);
  Feed(source, Conductor(target, TConductor::kValue));
  Click(source);
  ASSERT_EQ(target->Received.size(), 1u);
  // The list holds the source object, the value and a tag; the tag is empty for a plain value.
  const QVariantList &got = target->Received[0];
  ASSERT_EQ(got.size(), 3);
  EXPECT_EQ(got[0].value<TCommonObj *>(), source);
  EXPECT_EQ(VarRecToStr(got[1]), QStringLiteral("12"));
  EXPECT_EQ(VarRecToInt(got[1]), 12) << "a receiver of numbers reads the number";
  EXPECT_EQ(got[2].toString(), QString());
}

TEST_F(ConductorTest, AnOperatorFormulaIsComputedAndTagged) {
  // 2 -> 3 -> "+=" -> target: the values of the run, then the formula.
  TCdValued *a = Place<TCdValued>(P(), 10, 10);
  TCdValued *b = Place<TCdValued>(P(), 10, 100);
  TCdValued *op = Place<TCdValued>(P(), 10, 200);
  TCdValued *target = Place<TCdValued>(P(), 200, 10);
  // The operands are given as texts and still count as numbers: 2 and 3 followed by "+=" give 5.
  a->Own = QStringLiteral("2");
  b->Own = QStringLiteral("3");
  op->Own = QStringLiteral("+=");
  Feed(a, Conductor(b));
  Feed(b, Conductor(op));
  // Only this last conductor has the value bit. The two before it keep the run going, so that the
  // values of a and b are there when the formula is computed.
  Feed(op, Conductor(target, TConductor::kValue));
  Click(a);
  ASSERT_EQ(target->Received.size(), 1u);
  const QVariantList &got = target->Received[0];
  ASSERT_EQ(got.size(), 3);
  // The sender is the object just before the conductor, here the operator, and not the figures
  // that supplied the numbers.
  EXPECT_EQ(got[0].value<TCommonObj *>(), op);
  EXPECT_EQ(VarRecToStr(got[1]), QStringLiteral("5"));
  EXPECT_EQ(VarRecToInt(got[1]), 5);
  EXPECT_EQ(got[2].toString(), QStringLiteral("計算値"));
  EXPECT_TRUE(a->Received.empty() && b->Received.empty() && op->Received.empty())
      << "conductors without the value bit pass no value";
}

TEST_F(ConductorTest, AGroupTargetIsToldWhichMemberToRun) {
  struct Case {
    const char *what;
    QVariant own;
    bool raise;
    // The type separates two cases that both give member 0: a text that is no number still counts
    // as a value and gives exExec, while no value or a raising source gives an empty type.
    TExeType type;
    int value;
  } cases[] = {
      {"a number", QStringLiteral("3"), false, {exExec}, 3},
      {"a number given as such", QVariant(4), false, {exExec}, 4},
      {"a text", QStringLiteral("abc"), false, {exExec}, 0},
      {"no value", QVariant(), false, {}, 0},
      {"a source that raises", QStringLiteral("5"), true, {}, 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    TCdValued *source = Place<TCdValued>(P(), 10, 10);
    source->Own = k.own;
    source->Raise = k.raise;
    TCdGroup *group = Place<TCdGroup>(P(), 200, 10);
    TConductor *c = Conductor(group, TConductor::kValue);
    // Preset to values that no case expects, so an action parameter left over from before the run
    // would be noticed. In the "no value" case they must turn into an empty type and 0.
    c->ActParam.ExeType = {exShow};
    c->ActParam.Value = 99;
    Feed(source, c);
    // The exception thrown by the source's Value must not leave the run, and the group has to be
    // reached all the same.
    EXPECT_NO_THROW(Click(source));
    ASSERT_EQ(group->Runs.size(), 1u) << "the group runs";
    EXPECT_EQ(group->Runs[0].type, k.type);
    EXPECT_EQ(group->Runs[0].value, k.value);
    EXPECT_TRUE(group->Received.empty()) << "a group is told a member, not a value";
  }
}

} // namespace
} // namespace lumora::test
