// The distributor "分配器": its catalogue record and defaults, its link and
// the link of groups, its stored record; how a run deals values and
// attributes over its targets, the option words a conductor lends it, and
// the calculator's cell, link and puzzle formulas it carries out.
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/NullObj.h"
#include "core/stream/MetaStream.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "presentation/Conductor.h"
#include "presentation/Distributor.h"
#include "tests/kinds/TestLog.h"
#include "tests/presentation/ExecFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {

// A figure whose own quantity is what the test sets and which logs every
// "固有値" handed to it. A table kind also answers and logs "セル固有値".
class TDsValued : public TTestRect {
  LUMORA_OBJECT(TDsValued, TTestRect)
public:
  // The record starts from the test rectangle's, and DS_KIND starts from this one in turn, so a
  // derived kind changes the name, the form and the acts and inherits the rest.
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.Name = QStringLiteral("分配値");
    info.FormType = {otSurface};
    info.ActType = {atShow, atDrag};
    return info;
  }
  // Left invalid, as Valued({}) does, it makes Value() answer that the object has no own quantity.
  QVariant Own;
  // The text returned for a cell read, whatever row and column the caller asks for.
  QString Cells;
  // Whole argument lists are kept, one per call. In Received, slot 0 holds the source object, slot
  // 1 the value and slot 2 a mark such as "_SET-CELL_".
  std::vector<QVariantList> Received, CellReads, CellWrites;

  bool Value(const QString &aCommand, QVariantList &aArg) override {
    if (aCommand == QStringLiteral("セル固有値")) {
      // Logged before slot 0 is overwritten, so the log shows the request as the caller made it,
      // with the cell's position in slots 1 and 2.
      CellReads.push_back(aArg);
      // Replaces slot 0 in place, so the caller must pass a list that is not empty; the other
      // slots stay as they were.
      aArg[0] = Cells;
      return true;
    }
    if (aCommand != QStringLiteral("固有値")) return TTestRect::Value(aCommand, aArg);
    // aArg is left untouched here, while a valid Own replaces the whole list with a single value.
    if (!Own.isValid()) return false;
    aArg = {Own};
    return true;
  }
  // Logs what arrives and reports it as accepted without storing it in Own. A target that was
  // dealt a value therefore still answers Value() with what the test gave it.
  bool Data(const QString &aCommand, const QVariantList &aArg) override {
    if (aCommand == QStringLiteral("セル固有値")) {
      CellWrites.push_back(aArg);
      return true;
    }
    if (aCommand != QStringLiteral("固有値")) return TTestRect::Data(aCommand, aArg);
    Received.push_back(aArg);
    return true;
  }
  // The value texts received, in order.
  QStringList Values() const {
    QStringList texts;
    // Reads slot 1 with value(), which yields an invalid variant for a list that is too short
    // instead of failing on the index.
    for (const QVariantList &arg : Received)
      texts << VarRecToStr(arg.value(1));
    return texts;
  }

protected:
  // The kind name passed here must equal the one in GetObjInfo(), since one goes into the object's
  // parameters and the other into the class record. DS_KIND feeds both from its Kind argument.
  TDsValued() : TDsValued(QStringLiteral("分配値")) {}
  explicit TDsValued(const QString &aKind) : TTestRect(DefaultParam(aKind)) {}
};

// Defines a kind that logs like TDsValued but has its own name, form and acts. Form and Act are
// passed in parentheses so that the commas inside their braces do not split the macro arguments;
// "TFormType Form" then expands to a constructor call. Whatever follows them lands in the public
// part of the class, which is how the link flags get in.
#define DS_KIND(Class, Kind, Form, Act, ...)                                                       \
  class Class : public TDsValued {                                                                 \
    LUMORA_OBJECT(Class, TDsValued)                                                                \
  public:                                                                                          \
    __VA_ARGS__                                                                                    \
    static TObjInfo GetObjInfo() {                                                                 \
      TObjInfo info = TDsValued::GetObjInfo();                                                     \
      info.Name = QStringLiteral(Kind);                                                            \
      info.FormType = TFormType Form;                                                              \
      info.ActType = TActType Act;                                                                 \
      return info;                                                                                 \
    }                                                                                              \
                                                                                                   \
  protected:                                                                                       \
    Class() : TDsValued(QStringLiteral(Kind)) {}                                                   \
  };

// Differs from TDsValued in its kind name alone, for the runs where the kind of source and target
// is compared.
DS_KIND(TDsOther, "分配他", ({otSurface}), ({atShow, atDrag}))
DS_KIND(TDsText, "分配文", ({otText, otSurface}), ({atShow}))
DS_KIND(TDsTable, "分配表", ({otTable, otSurface}), ({atShow}))
// Cannot be shown: a run reaches it, nothing is handed to it.
DS_KIND(TDsHidden, "分配裏", ({otSurface}), ({}))
DS_KIND(TDsCopyPaste, "コピー＆複数ペースト", ({otAction}), ({atShow}),
        static constexpr bool kRelaysAction = true;)
DS_KIND(TDsGroupKind, "グループ", ({otLink}), ({}),
        static constexpr bool kReachedByOwnLinks = true;)

// The action object "アクション" that starts a run with its action record.
class TDsAction : public TSingleLinkAction {
  LUMORA_OBJECT(TDsAction, TSingleLinkAction)
public:
  static constexpr bool kSendsSignal = true;
  static TObjInfo GetObjInfo() {
    TObjInfo info;
    info.IndexNo = -1;
    info.Name = QStringLiteral("アクション");
    info.FormType = {otAction};
    info.ActType = {awAction};
    return info;
  }
  // Installs the same maker whatever mode is asked for; the object owns it through FMaker.
  void CreateMode(TSysMode) override { FMaker = std::make_unique<TActMake>(this); }

protected:
  TDsAction() : TSingleLinkAction(Param0()) {}
  // Static because it runs while the base class is still being constructed, when no member of this
  // object may be used yet.
  static TObjParam Param0() {
    TObjParam param;
    param.ObjName = QStringLiteral("アクション");
    param.Grabs = 1;
    return param;
  }
};

namespace {

class DistributorTest : public ExecBookFixture {
protected:
  // The kinds are registered before the book is made, and the log is emptied last so that nothing
  // logged while building counts as a run.
  void SetUp() override {
    ExecBookFixture::SetUp();
    TObjClassList &classes = ObjClassList();
    classes.Add<TDsValued>();
    classes.Add<TDsOther>();
    classes.Add<TDsText>();
    classes.Add<TDsTable>();
    classes.Add<TDsHidden>();
    classes.Add<TDsCopyPaste>();
    classes.Add<TDsGroupKind>();
    // The link formula test depends on this count: page 2 must exist there, and the number 3 must
    // name no page.
    MakeBook(3);
    gLog.clear();
  }

  TExecPage *P() const { return Page(1); }

  // The page takes ownership and the returned pointer only refers to the object. Targets are
  // linked in the order given, which is the order in which values are dealt.
  TDistributor *Distributor(std::vector<TCommonObj *> aTargets) {
    std::unique_ptr<TDistributor> made = NewObject<TDistributor>();
    made->ReName(0);
    made->SetAnchor({400, 400});
    auto *d = static_cast<TDistributor *>(P()->AddObj(std::move(made)));
    for (TCommonObj *t : aTargets)
      d->GetLink()->AddLink(t);
    return d;
  }
  // aOptions replaces the whole option word, so 0 gives a conductor with no option set.
  TConductor *Conductor(int32_t aOptions) {
    std::unique_ptr<TConductor> made = NewObject<TConductor>();
    made->ReName(0);
    made->SetAnchor({400, 300});
    made->Param.SetObjValue(aOptions);
    return static_cast<TConductor *>(P()->AddObj(std::move(made)));
  }
  // T must be TDsValued or derived from it, because Own is set on it. Tests that do not care about
  // position leave x alone, and their figures simply overlap.
  template <class T = TDsValued> T *Valued(const QVariant &aOwn, double x = 10) {
    T *v = Place<T>(P(), x, 10);
    v->Own = aOwn;
    return v;
  }
  // A circuit as a run leaves it: the click entry, then aEntries.
  TCircuit Circuit(std::vector<TCommonObj *> aEntries) {
    // The circuit holds plain pointers, so the fixture keeps the click entry alive. The next call
    // replaces that entry; run one circuit before building another.
    clickEntry_ = NewObject<TNullObj>(TPoint{1, 1});
    TCircuit circuit = std::make_unique<TObjList>();
    circuit->push_back(clickEntry_.get());
    for (TCommonObj *e : aEntries)
      circuit->push_back(e);
    return circuit;
  }
  // [v0, conductor, v1, conductor, ..., formula, feeding conductor].
  TCircuit Formula(const QVariantList &aValues, const QString &aFormula,
                   std::vector<TCommonObj *> *aObjects = nullptr) {
    // For the values 42, 1, 3 this makes eight entries: three pairs of value and conductor, then
    // the formula and its conductor. With the click entry in front, the first value stands at
    // index 1 of the circuit and the formula at index 7.
    std::vector<TCommonObj *> entries;
    for (const QVariant &v : aValues) {
      entries.push_back(Valued(v));
      entries.push_back(Conductor(0));
    }
    entries.push_back(Valued(aFormula));
    // Only this last conductor has the value option; those between the values carry 0.
    entries.push_back(Conductor(TConductor::kValue));
    // The copy has no click entry, so its indexes are one lower than those in the circuit.
    if (aObjects) *aObjects = entries;
    return Circuit(entries);
  }
  // The circuit goes in by reference because the run takes it over: afterwards the caller's
  // pointer may be empty. A null aAction means a run that no action object started.
  static bool Run(TDistributor *d, TCircuit &aCircuit, TCommonObj *aAction = nullptr) {
    return d->Ex()->Exec(aCircuit, aAction);
  }
  // Looks for the object's name, so it tells objects apart only while their names differ. Entries
  // stay until a test or SetUp() clears the log.
  static bool Ran(TCommonObj *aObj) { return gLog.contains(QStringLiteral("exec ") + aObj->Name); }

  std::unique_ptr<TNullObj> clickEntry_;
};

// ---- The object ----

TEST_F(DistributorTest, CatalogueRecordAndDefaults) {
  const TObjInfo info = ObjClassList().GetInfo(QStringLiteral("分配器"));
  EXPECT_EQ(info.IndexNo, 1650);
  EXPECT_EQ(info.ClassName, QStringLiteral("アクション"));
  EXPECT_EQ(info.Caption, QStringLiteral("分配器"));
  EXPECT_EQ(info.Hint, QStringLiteral("配給する"));
  EXPECT_EQ(info.FormType, (TFormType{otLink, otConductor}));
  EXPECT_EQ(info.ActType, (TActType{etAll, etOriginal}));

  TDistributor *d = Distributor({});
  EXPECT_EQ(d->Param.ObjName, QStringLiteral("分配器"));
  EXPECT_EQ(d->Param.Layer, 10);
  EXPECT_EQ(d->Param.Priority, 30);
  EXPECT_EQ(d->Param.ActType, (TActType{etAll, etOriginal}));
  // The runs further down compare with this number, and some with the 3 below, to show that
  // options lent by a conductor do not stay in the distributor.
  EXPECT_EQ(d->Param.ObjValue(), 131210);
  EXPECT_EQ(d->Param.Value2(), 3);
  EXPECT_EQ(d->Param.FaceColor, clNone);
  EXPECT_NE(d->Ex(), nullptr);
  EXPECT_TRUE(d->ICan(etAll));
  EXPECT_FALSE(d->ICan(atShow));
  EXPECT_FALSE(d->ICan(atAction));
}

TEST_F(DistributorTest, WhatItLinksFromAndWhatItsLinkTakes) {
  TDistributor *d = Distributor({});
  TDistributor *other = Distributor({});
  std::unique_ptr<TDsAction> action = NewObject<TDsAction>();
  std::unique_ptr<TExTestAction> page = NewObject<TExTestAction>();
  // "from" says whether the distributor offers itself as link target to the object, "distri"
  // whether its own link takes the object, and "group" whether a group's link does. The three
  // differ: copy and paste may link to a distributor but is taken by neither link.
  struct Case {
    const char *what;
    TCommonObj *obj;
    bool from, distri, group;
  } cases[] = {
      {"none", nullptr, false, false, false},
      {"itself", d, false, true, true},
      {"showable figure", Valued({}), true, true, true},
      {"another distributor", other, true, true, true},
      {"action", action.get(), true, true, true},
      {"conductor", Conductor(0), true, true, true},
      {"cannot be shown", Place<TDsHidden>(P(), 10, 10), false, true, true},
      {"page action", page.get(), false, false, false},
      {"copy and paste", Place<TDsCopyPaste>(P(), 10, 10), true, false, false},
      {"group", Place<TDsGroupKind>(P(), 10, 10), false, true, false},
  };
  // Built on the other distributor, so the row "itself" means the owner for d's link only, while
  // for the group link the owner is "another distributor".
  TGroupLink groupLink(other, nullptr);
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(d->LinkObjFrom(k.obj, 5, 5) == d, k.from);
    EXPECT_EQ(d->GetLink()->CanLink(k.obj), k.distri);
    EXPECT_EQ(groupLink.CanLink(k.obj), k.group);
  }
  // With no object the point decides: the first row passes 5, 5 and does not get d, while -1, -1
  // does.
  EXPECT_EQ(d->LinkObjFrom(nullptr, -1, -1), d);
}

TEST_F(DistributorTest, LinkingTogglesAndKeepsTheOrderOfLinking) {
  TDistributor *d = Distributor({});
  TDsValued *front = Valued({}), *back = Valued({}), *third = Valued({});
  // The layers run against the order of linking, so a list sorted by layer would fail the checks
  // below.
  front->Param.Layer = 20;
  back->Param.Layer = 1;
  TLink *link = d->GetLink();
  EXPECT_TRUE(link->DoLink(nullptr)) << "no object: nothing to refuse";
  EXPECT_EQ(link->LinkCount(), 0);
  for (TCommonObj *t : std::vector<TCommonObj *>{front, back, third})
    EXPECT_TRUE(link->DoLink(t));
  // AddLink() leaves an object that is already listed in place, whereas DoLink() on it takes it
  // out, as the second gesture shows.
  link->AddLink(back);
  ASSERT_EQ(link->LinkCount(), 3) << "linking twice lists once";
  EXPECT_EQ(link->GetLink(0), front) << "link order, not layer order";
  EXPECT_EQ(link->GetLink(1), back);
  EXPECT_EQ(link->GetLink(2), third);
  EXPECT_TRUE(link->DoLink(back)) << "a second gesture unlinks";
  EXPECT_EQ(link->LinkCount(), 2);
  // Removing the middle entry closes the gap: the third target moves from index 2 to 1.
  EXPECT_EQ(link->GetLink(1), third);
  // A refusal returns false and leaves the list as it was, unlike the null object above, which
  // returns true.
  EXPECT_FALSE(link->DoLink(Place<TDsCopyPaste>(P(), 10, 10)));
  EXPECT_EQ(link->LinkCount(), 2);
}

TEST_F(DistributorTest, ItsMultiLinkRecordRoundTripsByteExact) {
  TDsValued *a = Valued({}), *b = Valued({}), *c = Valued({});
  a->Param.Layer = 30;
  c->Param.Layer = 2;
  TDistributor *d = Distributor({a, b, c});
  d->Param.SetObjValue(TConductor::kSurface);

  TMetaStream first;
  d->SaveToStream(first);
  // The option block closes the record: Int32 3, then the ids in link
  // order.
  QByteArray tail;
  // Appends a number with its lowest byte first, as wide as its type: the count 3 becomes 03 00 00
  // 00, and an id takes eight bytes. The expected tail is thus 4 + 3 * 8 = 28 bytes long.
  auto put = [&tail](auto v) {
    for (size_t i = 0; i < sizeof(v); ++i)
      tail.append(char((uint64_t(v) >> (8 * i)) & 0xFF));
  };
  put(int32_t(3));
  for (TCommonObj *t : std::vector<TCommonObj *>{a, b, c})
    put(int64_t(t->Id()));
  EXPECT_TRUE(first.Bytes().endsWith(tail));

  // Writing left the position at the end of the stream, so it must go back before the same bytes
  // can be read.
  first.SetPosition(0);
  std::unique_ptr<TDistributor> made = NewObject<TDistributor>();
  made->LoadFromStream(first);
  EXPECT_EQ(made->Param, d->Param);
  // Loading yields ids, not objects. UpdateLink() looks them up on the page and empties the id
  // list, so the targets must already be there when it is called.
  EXPECT_EQ(made->TargetIds(), (std::vector<int64_t>{a->Id(), b->Id(), c->Id()}));
  auto *read = static_cast<TDistributor *>(P()->AddObj(std::move(made)));
  read->UpdateLink(P());
  EXPECT_TRUE(read->TargetIds().empty());
  TMetaStream second;
  // This save starts from the resolved links rather than the ids; equal bytes show that neither a
  // target nor the order was lost on the way.
  read->SaveToStream(second);
  EXPECT_EQ(second.Bytes(), first.Bytes());
}

// ---- Runs ----

TEST_F(DistributorTest, APlainRunHandsTheSourceToEveryShowableTargetAndRunsThemAll) {
  TDsValued *source = Valued(12);
  source->Param.FaceColor = 0x123456;
  TDsValued *same = Valued({}, 200);
  TDsOther *other = Valued<TDsOther>({}, 300);
  TDsHidden *hidden = Valued<TDsHidden>({}, 400);
  const TObjParam hiddenBefore = hidden->Param;
  TDistributor *d = Distributor({same, other, hidden});

  TCircuit circuit = Circuit({source});
  EXPECT_TRUE(Run(d, circuit));
  EXPECT_FALSE(circuit) << "the distributor ends the run";
  // The casts give the braced list one element type, without which the loop could not deduce it.
  for (TDsValued *t : {same, static_cast<TDsValued *>(other)}) {
    ASSERT_EQ(t->Received.size(), 1u);
    EXPECT_EQ(t->Received[0].value(0).value<TCommonObj *>(), source);
    EXPECT_EQ(t->Values(), QStringList{"12"});
    EXPECT_EQ(t->Param.FaceColor, TColor(0x123456));
  }
  EXPECT_TRUE(hidden->Received.empty()) << "a target that cannot be shown gets nothing";
  EXPECT_EQ(hidden->Param, hiddenBefore);
  // Being handed something and being run are separate steps: the hidden target received nothing
  // but is still run.
  for (TCommonObj *t : std::vector<TCommonObj *>{same, other, hidden})
    EXPECT_TRUE(Ran(t)) << t->Name.toStdString();
}

TEST_F(DistributorTest, AConductorLendsItsOptionsForTheRunOnly) {
  struct Case {
    const char *what;
    int32_t lent; // the feeding conductor's options; -1: not fed
    bool value, face;
  } cases[] = {
      {"its own options", -1, true, true},
      {"a conductor passing the surface only", TConductor::kSurface, false, true},
      {"a conductor passing the value only", TConductor::kValue, true, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    // New objects for each case, because a target keeps the colour it was dealt and would carry it
    // into the next one.
    TDsValued *source = Valued(7);
    source->Param.FaceColor = 0x00AA00;
    TDsValued *target = Valued({}, 200);
    const TObjParam before = target->Param;
    TDistributor *d = Distributor({target});
    // The conductor stands last in the circuit, directly before the distributor, and that is the
    // place from which its options are lent. The source is the figure before it.
    TCircuit circuit = k.lent >= 0 ? Circuit({source, Conductor(k.lent)}) : Circuit({source});
    Run(d, circuit);
    // Without the value option the target gets no call at all, not a call with an empty value.
    EXPECT_EQ(target->Values(), k.value ? QStringList{"7"} : QStringList{});
    EXPECT_EQ(target->Param.FaceColor, k.face ? TColor(0x00AA00) : before.FaceColor);
    EXPECT_EQ(d->Param.ObjValue(), 131210);
    EXPECT_EQ(d->Param.Value2(), 3);
    EXPECT_EQ(d->Param.ActType, (TActType{etAll, etOriginal}));
  }
}

TEST_F(DistributorTest, WithAnActionOnlyTargetsOfTheSourcesKindTakeAnythingButAllRun) {
  TDsValued *source = Valued(5);
  source->Param.FaceColor = 0x0000AA;
  TDsValued *same = Valued({}, 200);
  // This class derives from TDsValued, so a test by C++ inheritance would let it through; what
  // counts is the kind name.
  TDsOther *other = Valued<TDsOther>({}, 300);
  const TObjParam otherBefore = other->Param;
  TDistributor *d = Distributor({same, other});
  std::unique_ptr<TDsAction> action = NewObject<TDsAction>();

  TCircuit circuit = Circuit({source});
  Run(d, circuit, action.get());
  EXPECT_EQ(same->Values(), QStringList{"5"});
  EXPECT_EQ(same->Param.FaceColor, TColor(0x0000AA));
  EXPECT_TRUE(other->Received.empty());
  EXPECT_EQ(other->Param, otherBefore);
  EXPECT_TRUE(Ran(same));
  EXPECT_TRUE(Ran(other));
}

TEST_F(DistributorTest, AShowHideOrToggleActionSwitchesAConductorTargetInsteadOfRunningIt) {
  // exAlt appears twice to cover both directions. The row without a type is the counterpart: the
  // switch stays as it was and the run goes on through the conductor.
  struct Case {
    TExeType type;
    bool offBefore, offAfter, runs;
  } cases[] = {
      {{exShow}, true, false, false}, {{exHide}, false, true, false}, {{exAlt}, false, true, false},
      {{exAlt}, true, false, false},  {{}, false, false, true},
  };
  for (const Case &k : cases) {
    TDsValued *source = Valued(5);
    TDsValued *behind = Valued({}, 300);
    TConductor *target = Conductor(TConductor::kPassAction);
    // The conductor logs nothing these checks read, so the figure behind it shows whether the run
    // passed through.
    target->Link()->SetLinkedObj(behind);
    target->SetSwitchedOff(k.offBefore);
    TDistributor *d = Distributor({target});
    std::unique_ptr<TDsAction> action = NewObject<TDsAction>();
    action->ActParam.ExeType = k.type;
    gLog.clear();
    TCircuit circuit = Circuit({source});
    Run(d, circuit, action.get());
    EXPECT_EQ(target->SwitchedOff(), k.offAfter);
    EXPECT_EQ(Ran(behind), k.runs);
  }
}

TEST_F(DistributorTest, AClickThroughAConductorReachesEveryTarget) {
  TDsValued *source = Valued(3);
  TDsValued *a = Valued({}, 200), *b = Valued({}, 300);
  TDistributor *d = Distributor({a, b});
  TConductor *c = Conductor(TConductor::kValue);
  c->Link()->SetLinkedObj(d);
  source->SetLinkedObj(c);
  // The kind has only the show and drag acts; a click follows the figure's link only once this act
  // is added.
  source->Param.ActType.Include(atAction);
  // Starts from the click point alone, so the circuit grows along the links from source to
  // conductor to distributor, where the other tests hand over a finished one.
  source->Ex()->ExecRoot(TPoint{1, 1});
  EXPECT_EQ(a->Values(), QStringList{"3"});
  EXPECT_EQ(b->Values(), QStringList{"3"});
  EXPECT_TRUE(Ran(a) && Ran(b));
}

TEST_F(DistributorTest, DrawsTheIconWithItsNameFiveAboveTheCentre) {
  TDistributor *d = Distributor({});
  d->SetAnchor({100, 60});
  d->Maker()->SetCenter();
  TBitmap bitmap(200, 120);
  TCanvas &canvas = bitmap.Canvas();
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(0xFFFFFF);
  // The white ground makes every pixel of another colour count as ink.
  canvas.FillRect({0, 0, 200, 120});
  d->DrawObj(canvas, d->Polygon());
  const TRect icon = d->IconRect(d->BCenter());
  int ink = 0, above = 0, left = 0, right = 0;
  // The margin of two pixels keeps the icon's edge out of the count.
  for (int y = icon.Top + 2; y < icon.Bottom - 2; ++y)
    for (int x = icon.Left + 2; x < icon.Right - 2; ++x)
      if (bitmap.Pixel(x, y) != TColor(0xFFFFFF)) {
        ++ink;
        // The centre is at y = 60, so the name should start at row 55. Rows up to 53 count as
        // above it, which leaves row 54 as tolerance.
        if (y < 60 - 6) ++above;
        (x < 100 ? left : right)++;
      }
  EXPECT_GT(ink, 10) << "the name is written over the icon";
  EXPECT_EQ(above, 0) << "it starts 5 pixels above the centre";
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0) << "centred across the icon";
}

// ---- Table cells ----

TEST_F(DistributorTest, ATablesCellsAreDealtOnePartPerTarget) {
  struct Case {
    const char *what;
    bool shortcut; // a conductor with the value option brings the table
  } cases[] = {{"the table's value", true}, {"a cell formula", false}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    TDsTable *table = Valued<TDsTable>(QStringLiteral("1:2:3"));
    // The blanks around the 1 must be gone when the part reaches its target; the expected text is
    // "1".
    table->Cells = QStringLiteral(" 1 : 2:3");
    std::vector<TDsValued *> targets;
    // One target more than there are parts, to show what happens when the parts run out.
    for (int i = 0; i < 4; ++i)
      targets.push_back(Valued({}, 100 + 50 * i));
    // Built from iterators because a vector of TDsValued pointers does not convert to one of
    // TCommonObj pointers.
    TDistributor *d = Distributor({targets.begin(), targets.end()});
    TCircuit circuit;
    if (k.shortcut) {
      circuit = Circuit({table, Conductor(TConductor::kValue)});
    } else {
      std::vector<TCommonObj *> objects;
      // The invalid first value only holds a place. The table then takes over index 1, since index
      // 0 is the click entry; 2 and 3 remain as the cell's position.
      circuit = Formula({QVariant(), 2, 3}, QStringLiteral("<セル>="), &objects);
      (*circuit)[1] = table;
    }
    EXPECT_TRUE(Run(d, circuit));
    EXPECT_EQ(targets[0]->Values(), QStringList{"1"});
    EXPECT_EQ(targets[1]->Values(), QStringList{"2"});
    EXPECT_EQ(targets[2]->Values(), QStringList{"3"});
    EXPECT_TRUE(targets[3]->Received.empty()) << "a fourth target gets nothing";
    // The source named to the target is the table, even though the formula's figure stands later
    // in the circuit.
    EXPECT_EQ(targets[0]->Received[0].value(0).value<TCommonObj *>(), table);
    if (!k.shortcut) {
      ASSERT_EQ(table->CellReads.size(), 1u);
      EXPECT_EQ(table->CellReads[0].value(1).toInt(), 2);
      EXPECT_EQ(table->CellReads[0].value(2).toInt(), 3);
    }
  }
}

TEST_F(DistributorTest, ACellWrittenGoesToTheFirstTableThenTheValueToEveryTarget) {
  TDsValued *plain = Valued({}, 100);
  TDsTable *first = Valued<TDsTable>({}, 200);
  TDsTable *second = Valued<TDsTable>({}, 300);
  TDistributor *d = Distributor({plain, first, second});
  // The same formula as in the reading test, but here the first operand is a plain value and not a
  // table, and tables stand among the targets. That makes it a write of 42 to the cell at 1, 3.
  TCircuit circuit = Formula({42, 1, 3}, QStringLiteral("<セル>="));
  Run(d, circuit);
  ASSERT_EQ(first->CellWrites.size(), 1u);
  // The value travels as text in slots 0 and 3, with the position as numbers between them.
  EXPECT_EQ(first->CellWrites[0], (QVariantList{QStringLiteral("42"), 1, 3, QStringLiteral("42")}));
  // The first table is the first in link order, here the second target; later tables receive the
  // plain value alone.
  EXPECT_TRUE(second->CellWrites.empty());
  for (TDsValued *t : {plain, static_cast<TDsValued *>(first), static_cast<TDsValued *>(second)}) {
    EXPECT_EQ(t->Values(), QStringList{"42"});
    EXPECT_EQ(t->Received[0].value(2).toString(), QStringLiteral("_SET-CELL_"));
  }
}

// ---- Other pages ----

TEST_F(DistributorTest, ALinkFormulaRunsANamedObjectOfAPageElseDistributesPlainly) {
  // On page 2, inside a holder: the object the formula names.
  std::unique_ptr<TExTestHolder> holder = NewObject<TExTestHolder>();
  // The named object sits inside this holder, so the lookup has to search within holders and not
  // just the page's own list.
  holder->ReName(0);
  auto *box = static_cast<TExTestHolder *>(Page(2)->AddObj(std::move(holder)));
  std::unique_ptr<TDsValued> made = NewObject<TDsValued>();
  made->ReName(0);
  auto *named = static_cast<TDsValued *>(box->AddObj(std::move(made)));
  // Set after adding, so it replaces the name given by ReName() and is the one the formula has to
  // find.
  named->Name = QStringLiteral("的");
  named->Own = 99;

  struct Case {
    const char *what;
    QVariant page;
    QString name;
    bool linked;
  } cases[] = {
      {"page 2", 2, "的", true},
      {"the page count", 3, "的", false},
      {"before the first page", -1, "的", false},
      {"an empty name", 2, "", false},
      {"a name not there", 1, "的", false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    TDsValued *target = Valued({}, 200);
    TDistributor *d = Distributor({target});
    // The operands are the page number, then the name. In the last row page 1 exists but the
    // object is on page 2, so the search keeps to the page that was named.
    TCircuit circuit = Formula({k.page, k.name}, QStringLiteral("<リンク>="));
    EXPECT_TRUE(Run(d, circuit));
    // Either way the target gets one delivery: the plain distribution replaces the linked one and
    // does not follow it.
    ASSERT_EQ(target->Received.size(), 1u);
    if (k.linked) {
      EXPECT_EQ(target->Values(), QStringList{"99"});
      // The object found takes the place of the source, so both its value and its identity reach
      // the target.
      EXPECT_EQ(target->Received[0].value(0).value<TCommonObj *>(), named);
    } else {
      EXPECT_EQ(target->Values(), QStringList{"<リンク>="}) << "the formula's own text";
    }
    EXPECT_EQ(d->Param.ObjValue(), 131210);
  }
}

TEST_F(DistributorTest, APuzzleIsDealtToTextTargetsOnly) {
  struct Case {
    const char *what;
    bool allText;
  } cases[] = {{"text targets", true}, {"a figure among them", false}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<TDsValued *> targets;
    // Twelve targets are more than the values need: the goal takes index 0, the four numbers 1 to
    // 4, the number of answers 5 and the answers 6.
    for (int i = 0; i < 12; ++i) {
      // The figure stands at index 1, so exactly one value is dealt before the run meets a target
      // without text.
      const bool text = k.allText || i != 1;
      targets.push_back(text ? static_cast<TDsValued *>(Valued<TDsText>({}, 10 * i))
                             : Valued({}, 10 * i));
    }
    TDistributor *d = Distributor({targets.begin(), targets.end()});
    std::vector<TCommonObj *> objects;
    TCircuit circuit = Formula({10, 9, 4}, QStringLiteral("<Tallyvale:0>="), &objects);
    Run(d, circuit);
    // The puzzle is drawn at random; its goal leads the values dealt:
    // goal, four numbers, the number of answers, the answers.
    if (k.allText) {
      EXPECT_EQ(targets[0]->Values(), QStringList{"10"});
      // All answers arrive as a single text at index 6, which is why index 7 stays empty however
      // many there are.
      EXPECT_EQ(targets[6]->Values().size(), 1u);
      EXPECT_TRUE(targets[7]->Received.empty());
      // The values come from the puzzle and not from a figure, so no source object is named.
      EXPECT_EQ(targets[0]->Received[0].value(0).value<TCommonObj *>(), nullptr);
    } else {
      // Dealing stops at the figure; then the answers go to every target.
      ASSERT_EQ(targets[0]->Values().size(), 2u);
      // This target was dealt the goal before the figure stopped the dealing, and the answers came
      // second.
      EXPECT_EQ(targets[0]->Values().front(), QStringLiteral("10"));
      ASSERT_EQ(targets[1]->Values().size(), 1u);
      // The answers vary with the draw, so their text is compared between targets and not with a
      // constant.
      EXPECT_EQ(targets[1]->Values().back(), targets[0]->Values().back());
      EXPECT_EQ(targets[11]->Values(), targets[1]->Values());
    }
  }
}

} // namespace

} // namespace lumora::test
