// The drawable object: event options and their stored form, the click link,
// the area and "固有値", moves, grabs, rotation and mirror turns.
#include <QByteArray>
#include <cmath>

#include "core/drawable/DrawLink.h"
#include "core/drawable/MakeObj.h"
#include "core/geometry/Geometry.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "platform/system/Exception.h"
#include "tests/core/drawable/DrawTestClasses.h"
#include "tests/core/stream/StreamFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// Millimetres as page pixels at 96 dpi.
double Mm(double aMm) {
  // One inch is 25.4 mm and 96 pixels, so Mm(25.4) is 96 and Mm(20) is about 75.6.
  return aMm * 96 / 25.4;
}

using DrawObjTest = DrawTest;

// ---- Event options and their stored form ----

TEST_F(DrawObjTest, NewObjectSnapsAt23ScaledByTheSystemZoom) {
  TTestRect *a = Add(QStringLiteral("a"), RectPoints(0, 0, 10, 10));
  EXPECT_EQ(a->EventParam, (TObjOption{0, 23.0, 0, 0}));
  EXPECT_DOUBLE_EQ(a->GetAdsorbRange(), 23.0);
  // The zoom is applied when the range is read: the stored 23 reads as 46 at zoom 2.
  // SetAdsorbRange stores its argument unscaled, so 10 reads back as 20.
  SysInfo().SetZoom(2);
  EXPECT_DOUBLE_EQ(a->GetAdsorbRange(), 46.0);
  a->SetAdsorbRange(10);
  EXPECT_DOUBLE_EQ(a->GetAdsorbRange(), 20.0);
}

TEST_F(DrawObjTest, OptionBlockIsThe32BytesOfItsFourValues) {
  TTestRect *a = Add(QStringLiteral("a"), RectPoints(0, 0, 10, 10));
  // Eight different bytes, so the dump shows the byte order as well as the place: the lowest byte,
  // 08, comes first. Value4 is never set and must come out as zeros.
  a->EventParam.Click = 0x0102030405060708;
  a->EventParam.SetValue1(1);
  a->EventParam.SetValue2(-1);
  a->EventParam.SetValue3(0x11223344);
  TMetaStream stream;
  a->SaveOption(stream);
  EXPECT_EQ(Bytes(stream).toHex(' '), QByteArray("08 07 06 05 04 03 02 01 "   // Click
                                                 "00 00 00 00 00 00 37 40 "   // Adsorb 23.0
                                                 "01 00 00 00 ff ff ff ff "   // Value1, Value2
                                                 "44 33 22 11 00 00 00 00")); // Value3, Value4
  // Value1 is the low half of Option1 and Value2 the high half, so 1 and -1 together read as
  // FFFFFFFF 00000001.
  EXPECT_EQ(a->EventParam.Option1, int64_t(0xFFFFFFFF00000001));
}

TEST_F(DrawObjTest, RecordRoundTripKeepsPolygonGrabsAndOptions) {
  // The coordinates are exact binary fractions, so the polygons can be compared for equality with
  // no tolerance.
  TTestRect *a = Add(QStringLiteral("a"), RectPoints(1.5, 2, 30, 40.25));
  a->EventParam = {77, 12.5, -3, 5};
  TMetaStream stream;
  a->SaveToStream(stream);
  stream.SetPosition(0);
  std::unique_ptr<TTestRect> b = NewObject<TTestRect>();
  b->LoadFromStream(stream);
  // Reading must use up exactly what saving wrote. A leftover or missing byte would put the next
  // record in the stream out of step.
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(b->EventParam, a->EventParam);
  EXPECT_EQ(b->Polygon(), a->Polygon());
  EXPECT_EQ(b->Param, a->Param);
  EXPECT_EQ(b->GrabInfo()->Count(), 4);
  EXPECT_EQ(b->OldEvent(), nullptr);
}

TEST_F(DrawObjTest, OptionBlockOfAVersion1RecordIsFourStrings) {
  TTestRect *a = Add(QStringLiteral("a"), RectPoints(0, 0, 10, 10));
  // A value other than the default 23, so that the check on EventParam below can tell a default
  // from a value that was read.
  a->EventParam.Adsorb = 5;
  TMetaStream stream;
  a->SaveToStream(stream);
  // The same record as version 1.5, its option block replaced by the old
  // event form.
  QByteArray record = Bytes(stream);
  // Cutting the tail works only because SaveToStream writes the option block last.
  record.chop(TObjOption::kBlockSize);
  const float version = 1.5f;
  // The version is a 4-byte float at offset 4, right behind the size field, so the replacement
  // keeps the record's length.
  record.replace(4, 4, QByteArray(reinterpret_cast<const char *>(&version), 4));
  TMetaStream strings;
  for (const char *s : {"ボタン1", "x", "", "yy"})
    strings.WriteBuffer(QString::fromUtf8(s));
  record += Bytes(strings);
  // The size field does not count its own four bytes. It can be worked out only now, since the
  // four strings differ in length from the block they replace.
  const int32_t size = int32_t(record.size() - 4);
  record.replace(0, 4, QByteArray(reinterpret_cast<const char *>(&size), 4));

  TMetaStream old;
  old.WriteBuffer(record.constData(), record.size());
  old.SetPosition(0);
  std::unique_ptr<TTestRect> b = NewObject<TTestRect>();
  b->LoadFromStream(old);
  EXPECT_EQ(old.Position(), old.Size());
  EXPECT_FLOAT_EQ(b->Version(), 1.5f);
  // The old form has no numeric options, so the new object keeps its defaults. The 5 set above
  // went away with the block that was cut off.
  EXPECT_EQ(b->EventParam, (TObjOption{0, 23.0, 0, 0}));
  // The strings land in a separate old event object that knows its owner; the record in today's
  // form in the test above leaves OldEvent null.
  ASSERT_NE(b->OldEvent(), nullptr);
  EXPECT_EQ(b->OldEvent()->Click, QStringLiteral("ボタン1"));
  EXPECT_EQ(b->OldEvent()->Owner(), b.get());
}

TEST_F(DrawObjTest, ShortOptionBlockRaisesAndChangesNothing) {
  // Only 16 of the 32 bytes are there. Both values differ from those in the option, so a Read that
  // stored fields as it went would be caught by the last check.
  TMetaStream stream;
  stream.WriteBuffer(int64_t(9));
  stream.WriteBuffer(double(1));
  stream.SetPosition(0);
  TObjOption option{1, 23.0, 0, 0};
  EXPECT_THROW(option.Read(stream), EReadError);
  EXPECT_EQ(option, (TObjOption{1, 23.0, 0, 0}));
}

// ---- The click link ----

TEST_F(DrawObjTest, SetLinkedIdStoresPositiveIdsElseTheLinkedObjects) {
  TTestRect *a = Add(QStringLiteral("a"), RectPoints(0, 0, 10, 10));
  TTestRect *b = Add(QStringLiteral("b"), RectPoints(20, 0, 30, 10));
  b->SetId(555);
  a->Param.ActType.Include(atAction);

  // A positive id is stored as it is, with no object needed. Zero or less takes the linked
  // object's id instead, 555 for b; with no linked object the id becomes 0 and atAction is
  // dropped.
  a->SetLinkedId(42);
  EXPECT_EQ(a->GetLinkedId(), 42);
  EXPECT_TRUE(a->Param.ActType.Contains(atAction));
  a->SetLinkedObj(b);
  a->SetLinkedId(0);
  EXPECT_EQ(a->GetLinkedId(), 555);
  EXPECT_TRUE(a->Param.ActType.Contains(atAction));
  a->SetLinkedObj(nullptr);
  a->SetLinkedId(-1);
  EXPECT_EQ(a->GetLinkedId(), 0);
  EXPECT_FALSE(a->Param.ActType.Contains(atAction));
}

TEST_F(DrawObjTest, DoLinkGainsAtActionOnlyForActingTargets) {
  TTestRect *a = Add(QStringLiteral("a"), RectPoints(0, 0, 10, 10));
  TTestRect *figure = Add(QStringLiteral("f"), RectPoints(20, 0, 30, 10));
  TTestSound *sound = Add<TTestSound>(QStringLiteral("s"), RectPoints(40, 0, 50, 10));
  TTestActor *actor = AddActor(QStringLiteral("x"), {});

  // Linking to a plain figure succeeds, but the click gains no action from it.
  EXPECT_TRUE(a->DrawLink()->DoLink(figure));
  EXPECT_EQ(a->LinkedObj(), figure);
  EXPECT_FALSE(a->Param.ActType.Contains(atAction));
  for (TCommonObj *target : {static_cast<TCommonObj *>(sound), static_cast<TCommonObj *>(actor)}) {
    // Cleared before each target, or the flag gained from the sound would still be there when the
    // actor is tried.
    a->Param.ActType.Exclude(atAction);
    EXPECT_TRUE(a->DrawLink()->DoLink(target));
    EXPECT_EQ(a->LinkedObj(), target);
    EXPECT_EQ(a->DrawLink()->ClickAct(), target);
    EXPECT_TRUE(a->Param.ActType.Contains(atAction)) << target->Name.toStdString();
  }
}

TEST_F(DrawObjTest, LinkingTheClickTargetAgainRemovesTheLink) {
  TTestRect *a = Add(QStringLiteral("a"), RectPoints(0, 0, 10, 10));
  TTestActor *actor = AddActor(QStringLiteral("x"), {});
  ASSERT_TRUE(a->DrawLink()->DoLink(actor));

  // DoLink works as a switch: the same target a second time undoes the link and returns false, so
  // false here does not mean that nothing changed. Click goes to -1, not to 0.
  EXPECT_FALSE(a->DrawLink()->DoLink(actor));
  EXPECT_EQ(a->LinkedObj(), nullptr);
  EXPECT_EQ(a->DrawLink()->ClickAct(), nullptr);
  EXPECT_EQ(a->EventParam.Click, -1);
  EXPECT_FALSE(a->Param.ActType.Contains(atAction));
}

TEST_F(DrawObjTest, SavingRefreshesClickFromTheClickTarget) {
  TTestRect *a = Add(QStringLiteral("a"), RectPoints(0, 0, 10, 10));
  TTestActor *actor = AddActor(QStringLiteral("x"), {});
  a->DrawLink()->DoLink(actor);
  TMetaStream stream;
  // SaveOption also updates EventParam in the object itself, not only the bytes it writes, so the
  // id can be checked without reading the stream back.
  a->SaveOption(stream);
  EXPECT_EQ(a->EventParam.Click, actor->Id());

  // A target replaced behind the link's back is no longer the click target.
  TTestRect *other = Add(QStringLiteral("o"), RectPoints(20, 0, 30, 10));
  // The id differs from the actor's and from the 9 below, so a Click refreshed from either object
  // would show.
  other->SetId(actor->Id() + 1);
  // SetLinkedObj changes the linked object without going through DrawLink. The actor is then no
  // longer what the object links to, and SaveOption must leave Click alone.
  a->SetLinkedObj(other);
  a->EventParam.Click = 9;
  a->SaveOption(stream);
  EXPECT_EQ(a->EventParam.Click, 9);
}

TEST_F(DrawObjTest, CanLinkRefusesTargetsThatCanShow) {
  TTestRect *a = Add(QStringLiteral("a"), RectPoints(0, 0, 10, 10));
  TTestRect *figure = Add(QStringLiteral("f"), RectPoints(20, 0, 30, 10));
  TTestActor *actor = AddActor(QStringLiteral("x"), {});
  TTestActor *second = AddActor(QStringLiteral("y"), {});
  // CanLink is stricter than DoLink, which accepts a plain figure when called directly.
  EXPECT_FALSE(a->DrawLink()->CanLink(figure));
  EXPECT_TRUE(a->DrawLink()->CanLink(actor));
  a->DrawLink()->DoLink(actor);
  EXPECT_FALSE(a->DrawLink()->CanLink(second)); // one partner only
  // The present partner stays allowed, which leaves the way open to link it again and so remove
  // the link.
  EXPECT_TRUE(a->DrawLink()->CanLink(actor));
}

TEST_F(DrawObjTest, TransmitAndPlainLinkTargetsByTheKindsClass) {
  TTestRect *a = Add(QStringLiteral("a"), RectPoints(0, 0, 10, 10));
  TTestConductor *conductor = Add<TTestConductor>(QStringLiteral("c"), RectPoints(0, 0, 5, 5));
  TTestPin *pin = Add<TTestPin>(QStringLiteral("p"), RectPoints(0, 0, 5, 5));
  TTestRect *figure = Add(QStringLiteral("f"), RectPoints(0, 0, 5, 5));
  TTestRect *tray = Add(QStringLiteral("t"), RectPoints(0, 0, 5, 5));
  // The tray has the same class as the plain figure; only awTray in its ActType sets it apart for
  // HasPlainLinkTarget.
  tray->Param.ActType.Include(awTray);

  EXPECT_TRUE(IsTransmitObj(conductor));
  EXPECT_FALSE(IsTransmitObj(figure));
  EXPECT_FALSE(IsTransmitObj(nullptr));
  // The class decides, not a name the object carries.
  figure->Param.ObjName = QStringLiteral("オリジ出力");
  EXPECT_FALSE(IsTransmitObj(figure));
  // The name is put back so that the cases below run on an ordinary figure again.
  figure->Param.ObjName = QStringLiteral("テスト矩形");

  EXPECT_FALSE(HasPlainLinkTarget(a));
  const struct {
    TCommonObj *target;
    bool plain;
  } cases[] = {{conductor, false}, {pin, false}, {tray, false}, {figure, true}};
  for (const auto &c : cases) {
    a->SetLinkedObj(c.target);
    EXPECT_EQ(HasPlainLinkTarget(a), c.plain) << c.target->Name.toStdString();
  }
}

// ---- Area and "固有値" ----

TEST_F(DrawObjTest, ValueIsTheAreaInSquareCentimetres) {
  // 20 mm by 30 mm is 600 square millimetres, that is 6.00 square centimetres.
  TTestRect *a = Add(QStringLiteral("a"), RectPoints(10, 10, 10 + Mm(20), 10 + Mm(30)));
  QVariantList result;
  ASSERT_TRUE(a->Value(QStringLiteral("固有値"), result));
  ASSERT_EQ(result.size(), 1);
  EXPECT_EQ(result[0].typeId(), QMetaType::Double);
  EXPECT_DOUBLE_EQ(result[0].toDouble(), 6.00);

  // Whole square millimetres, rounded: 1234.6 mm² gives 12.35 cm².
  TTestRect *b = Add(QStringLiteral("b"), RectPoints(0, 0, Mm(1234.6), Mm(1)));
  // The rounding is done in square millimetres: 1234.6 becomes 1235, and a hundredth of that is
  // 12.35. Without it the result would be 12.346.
  b->Value(QStringLiteral("固有値"), result);
  EXPECT_DOUBLE_EQ(result[0].toDouble(), 12.35);
}

TEST_F(DrawObjTest, ValueWithoutAreaIsTheCataloguesValue) {
  // Two points enclose no area, so Value falls back to the catalogue's number, which comes as a
  // 64-bit integer and not as a double.
  TTestRect *a = Add(QStringLiteral("a"), {{0, 0}, {10, 0}});
  // The list starts with two items to show that Value replaces what the caller passes in and does
  // not append to it.
  QVariantList result{1, 2};
  ASSERT_TRUE(a->Value(QStringLiteral("固有値"), result));
  ASSERT_EQ(result.size(), 1);
  EXPECT_EQ(result[0].typeId(), QMetaType::LongLong);
  EXPECT_EQ(result[0].toLongLong(), 4);
  EXPECT_FALSE(a->Value(QStringLiteral("ほか"), result));
}

TEST_F(DrawObjTest, AreaFollowsTheOutlineOfTheCataloguesForm) {
  const std::vector<TRealPoint> square = RectPoints(0, 0, 10, 10);
  // The same square is used for three classes, so the difference between 100 and 0 comes from the
  // class and not from the points.
  EXPECT_DOUBLE_EQ(Add(QStringLiteral("r"), square)->Area(), 100);
  EXPECT_DOUBLE_EQ(Add<TTestLine>(QStringLiteral("l"), square)->Area(), 100);
  EXPECT_DOUBLE_EQ(Add<TTestPlain>(QStringLiteral("p"), square)->Area(), 0);
  // A stamp's outline is its first four points.
  std::vector<TRealPoint> six = square;
  six.push_back({5, 20});
  six.push_back({5, 30});
  EXPECT_DOUBLE_EQ(Add<TTestStamp>(QStringLiteral("s"), six)->Area(), 100);
}

TEST_F(DrawObjTest, DataScalesToTheAreaAboutTheCentre) {
  TTestRect *a = Add(QStringLiteral("a"), RectPoints(0, 0, Mm(20), Mm(30)));
  const TRealPoint centre = a->BCenter();
  // The wanted area is the second argument. Going from 6 to 24 square centimetres is four times
  // the area, so each side doubles: the width grows from 20 mm to 40 mm while the centre stays.
  EXPECT_TRUE(a->Data(QStringLiteral("固有値"), {QVariant(), 24}));
  QVariantList result;
  a->Value(QStringLiteral("固有値"), result);
  EXPECT_DOUBLE_EQ(result[0].toDouble(), 24.00);
  EXPECT_NEAR(a->BCenter().rx, centre.rx, 1e-9);
  EXPECT_NEAR(a->Polygon()[2].rx - a->Polygon()[0].rx, Mm(40), 1e-9);
}

TEST_F(DrawObjTest, DataRefusesNoAreaAndStillRefreshes) {
  TTestRect *flat = Add(QStringLiteral("flat"), {{0, 0}, {10, 0}, {20, 0}});
  TTestRect *a = Add(QStringLiteral("a"), RectPoints(0, 0, 10, 10));
  const struct {
    // Zero, a negative area and a missing argument are refused on a good square. The flat object
    // gets a good argument but has no area of its own to scale from.
    TTestRect *obj;
    QVariantList args;
    TRect bounds;
  } cases[] = {{a, {QVariant(), 0}, Rect(0, 0, 11, 11)},
               {a, {QVariant(), -2.5}, Rect(0, 0, 11, 11)},
               {a, {QVariant()}, Rect(0, 0, 11, 11)},
               {flat, {QVariant(), 6}, Rect(0, 0, 21, 1)}};
  for (const auto &c : cases) {
    const std::vector<TRealPoint> before = c.obj->Polygon();
    // The bounds are stale until the maker is refreshed.
    c.obj->SetBoundsRect({});
    // Emptied so that whatever is found here afterwards comes from this Data call and not from
    // adding the object or from an earlier case.
    window_.rects.clear();
    EXPECT_FALSE(c.obj->Data(QStringLiteral("固有値"), c.args));
    EXPECT_EQ(c.obj->Polygon(), before);
    // Right and bottom lie one past the last point, so 0 to 10 gives 11 and the flat line is 1
    // high.
    EXPECT_EQ(c.obj->BoundsRect(), c.bounds);
    EXPECT_FALSE(window_.rects.empty());
  }
}

// ---- Moves, grabs, rotation ----

TEST_F(DrawObjTest, MoveIgnoresOffsetsWithinAThousandthAndReCentres) {
  // Both parts of the offset must be within 0.001 to be ignored; 0.002 in x alone is enough to
  // move. The centre goes along with the points: (-3, 4) takes it from (15, 15) to (12, 19).
  const struct {
    TRealPoint offset;
    bool moves;
  } cases[] = {{{0.0005, -0.0009}, false}, {{0, 0}, false}, {{0.002, 0}, true}, {{-3, 4}, true}};
  for (const auto &c : cases) {
    TTestRect *a = Add(QStringLiteral("a"), RectPoints(10, 10, 20, 20));
    a->Move(c.offset);
    EXPECT_EQ(a->Polygon()[0] != TRealPoint({10, 10}), c.moves);
    const TRealPoint expected =
        c.moves ? TRealPoint{15 + c.offset.rx, 15 + c.offset.ry} : TRealPoint{15, 15};
    EXPECT_NEAR(a->BCenter().rx, expected.rx, 1e-12);
    EXPECT_NEAR(a->BCenter().ry, expected.ry, 1e-12);
  }
}

TEST_F(DrawObjTest, OppositeAndAnchorGrabs) {
  TTestRect *a = Add(QStringLiteral("a"), RectPoints(0, 0, 10, 10));
  // Grabs 0 to 3 are the corners, each paired with the one two further on. Grabs 4 to 7 pair as
  // neighbours, 4 with 5 and 6 with 7.
  const int expected[] = {2, 3, 0, 1, 5, 4, 7, 6};
  for (int g = 0; g < 8; ++g) {
    EXPECT_EQ(a->OppositeGrab(g), expected[g]);
    EXPECT_EQ(a->AnchorGrab(g), expected[g]);
    EXPECT_EQ(a->ActiveGrab(g), expected[g]);
  }
  for (int g : {-1, 8, 100}) {
    EXPECT_EQ(a->OppositeGrab(g), -1);
    EXPECT_EQ(a->AnchorGrab(g), -1);
  }
  EXPECT_EQ(a->MinGrabs(), 8);
  EXPECT_EQ(a->CreateAnchorGrab(), 2);
}

TEST_F(DrawObjTest, RotateAngleTurnsAboutTheOppositeGrab) {
  TTestRect *a = Add(QStringLiteral("a"), RectPoints(0, 0, 10, 10));
  TGrabRect rect = a->Polygon();
  // Corner 2 dragged from (10, 10) to (-10, 10) about corner 0: a quarter
  // turn clockwise on the screen.
  EXPECT_NEAR(a->RotateAngle(2, {-20, 0}, rect), kPi / 2, 1e-12);
  // The corner's bearing from (0, 0) goes from 45 to 135 degrees. RotateAngle stores the centre it
  // used in the object, but leaves the points as they were: it measures the turn and does not
  // carry it out.
  EXPECT_EQ(a->RCenter(), TRealPoint({0, 0}));
  EXPECT_EQ(rect, a->Polygon());
  EXPECT_EQ(a->RotateCenter(1, {}), TRealPoint({0, 10}));

  // A point that is no corner, so that a centre set by one of the refused calls would be noticed.
  a->SetRCenter({7, 7});
  EXPECT_EQ(a->RotateAngle(8, {5, 5}, rect), 0);
  EXPECT_EQ(a->RotateAngle(-1, {5, 5}, rect), 0);
  EXPECT_EQ(a->RCenter(), TRealPoint({7, 7}));
}

TEST_F(DrawObjTest, ACentreObjectInThePoolIsTheRotationCentre) {
  TTestRect *a = Add(QStringLiteral("a"), RectPoints(0, 0, 10, 10));
  TTestCentre *centre = Add<TTestCentre>(QStringLiteral("c"), RectPoints(0, 0, 2, 2));
  // Away from corner 0, which would be the centre if the pool held no such object, so the two
  // cannot be confused.
  centre->SetRCenter({10, 0});
  a->AddObj(centre);
  TGrabRect rect = a->Polygon();
  // The bearing of the centre object from the new position, (0, 0), less
  // the old bearing of the opposite grab from the dragged one.
  const double angle = a->RotateAngle(2, {-10, -10}, rect);
  EXPECT_EQ(a->RCenter(), TRealPoint({10, 0}));
  // The bearing from (0, 0) to (10, 0) is 0 degrees, and that from (10, 10) to (0, 0) is -135. The
  // difference is 135 degrees.
  EXPECT_NEAR(angle, kPi / 2 + kPi / 4, 1e-12);
}

TEST_F(DrawObjTest, ObjAngleIsTheFirstEdgesDirectionAndSetTurns) {
  TTestRect *a = Add(QStringLiteral("a"), RectPoints(0, 0, 10, 10));
  EXPECT_NEAR(a->ObjAngle(), 0, 1e-12);
  a->SetRCenter({5, 5});
  // SetObjAngle takes radians while ObjAngle answers in degrees. The quarter turn about (5, 5)
  // brings the first point from (0, 0) to (10, 0), and the first edge then points down, at 90.
  a->SetObjAngle(kPi / 2);
  ExpectPoints(a->Polygon(), {{10, 0}, {10, 10}, {0, 10}, {0, 0}});
  EXPECT_NEAR(a->ObjAngle(), 90, 1e-9);
  a->SetObjAngle(kPi / 2);                // a turn, not an absolute angle
  EXPECT_NEAR(a->ObjAngle(), -180, 1e-9); // pointing left: -180, not 180
  EXPECT_EQ(Add(QStringLiteral("dot"), {{3, 3}})->ObjAngle(), 0);
}

TEST_F(DrawObjTest, MirrorAndTurnUpsideTwiceRestore) {
  const std::vector<TRealPoint> start{{10, 10}, {40, 10}, {10, 50}};
  TTestPoly *p = Add<TTestPoly>(QStringLiteral("p"), start);
  p->ReverseObj();
  // The mirror keeps the figure within its own bounds: x runs from 10 to 40, so each x becomes 50
  // - x. The points keep their order, only their places change.
  ExpectPoints(p->Polygon(), {{40, 10}, {10, 10}, {40, 50}});
  EXPECT_TRUE(p->Param.Transform().Contains(tfLineSym));
  p->ReverseObj();
  EXPECT_EQ(p->Polygon(), start);
  EXPECT_FALSE(p->Param.Transform().Contains(tfLineSym));

  p->TurnUpside();
  // Here y runs from 10 to 50, so each y becomes 60 - y. The flags in Transform follow each turn
  // and go out again with the second one.
  ExpectPoints(p->Polygon(), {{10, 50}, {40, 50}, {10, 10}});
  EXPECT_TRUE(p->Param.Transform().Contains(tfUpend));
  p->TurnUpside();
  EXPECT_EQ(p->Polygon(), start);
  EXPECT_EQ(p->Param.Transform(), TTransform{});
}

TEST_F(DrawObjTest, MirrorOfAnObjectLeftOfThePageKeepsItsPlace) {
  TTestPoly *p = Add<TTestPoly>(QStringLiteral("p"), {{-40, -10}, {-10, -10}, {-40, -30}});
  p->ReverseObj();
  // With x from -40 to -10 the mirror is -50 - x, so -40 becomes -10. The sum of the two bounds
  // must keep its sign, or the figure would jump across the page edge.
  ExpectPoints(p->Polygon(), {{-10, -10}, {-40, -10}, {-10, -30}});
  p->TurnUpside();
  ExpectPoints(p->Polygon(), {{-10, -30}, {-40, -30}, {-10, -10}});
}

TEST_F(DrawObjTest, TakeColorCoatsUnlessTheColourIsNone) {
  TTestRect *a = Add(QStringLiteral("a"), RectPoints(0, 0, 10, 10));
  const struct {
    bool coatedBefore;
    TColor color;
    bool coatedAfter;
  } cases[] = {{false, 0x00FF00, true}, {true, clNone, true}, {false, clNone, false}};
  for (const auto &c : cases) {
    a->Param.Coating = c.coatedBefore;
    bool more = false;
    EXPECT_TRUE(a->TakeColor({}, c.color, more));
    EXPECT_TRUE(more);
    EXPECT_EQ(a->Param.FaceColor, c.color);
    EXPECT_EQ(a->Param.Coating, c.coatedAfter);
  }
}

TEST_F(DrawObjTest, ICanAsksTheCatalogue) {
  TTestRect *a = Add(QStringLiteral("a"), RectPoints(0, 0, 10, 10));
  a->Param.ActType = {atDrag, awSound};
  EXPECT_TRUE(a->ICan(atShow));
  // The object's own ActType holds atDrag and is still overruled, while atShow, which it lacks, is
  // granted.
  EXPECT_FALSE(a->ICan(atDrag));
  EXPECT_FALSE(a->ICan(TActKind(32)));
  EXPECT_TRUE(Add<TTestSound>(QStringLiteral("s"), RectPoints(0, 0, 1, 1))->ICan(awSound));
}

TEST_F(DrawObjTest, CreationEndsByTheAnchorGrabsCheckOrTheRightButton) {
  TTestPoly *p = Add<TTestPoly>(QStringLiteral("p"), RectPoints(0, 0, 10, 10));
  std::vector<TRealPoint> rect = RectPoints(0, 0, 10, 10);
  // With the left button, grab 0 goes on and grab 1 ends the creation; the right button ends it
  // even at grab 0. The points are not touched by asking.
  EXPECT_FALSE(p->IsCreateEnd(mbLeft, 0, rect, {5, 5}));
  EXPECT_TRUE(p->IsCreateEnd(mbRight, 0, rect, {5, 5}));
  EXPECT_TRUE(p->IsCreateEnd(mbLeft, 1, rect, {5, 5}));
  EXPECT_EQ(rect, RectPoints(0, 0, 10, 10));
  EXPECT_EQ(p->FormatGrab(1, {3, -2}, rect, 0)[1], TRealPoint({13, -2}));
  // The outline has four points, so grab 9 is out of range and the points come back unchanged.
  EXPECT_EQ(p->FormatGrab(9, {3, -2}, rect, 0), rect);
}

TEST_F(DrawObjTest, SearchNeedsThePointNearThePolygon) {
  TTestRect *a = Add(QStringLiteral("a"), RectPoints(20, 20, 40, 40));
  a->Param.Width = 21; // the bounds grow by 10 on every side
  // The bounds depend on the width but do not follow it by themselves; SetCenter works them out
  // again.
  a->Maker()->SetCenter();
  EXPECT_EQ(a->BoundsRect(), Rect(10, 10, 51, 51));
  EXPECT_EQ(a->Search({30, 30}, k_allObj), a);
  // This point lies 4 pixels left of the edge at x = 20 and still counts as near; the next one, 8
  // pixels away, does not.
  EXPECT_EQ(a->Search({16, 30}, k_allObj), a);
  EXPECT_EQ(a->Search({12, 30}, k_allObj), nullptr); // in the bounds, not near the polygon
}

TEST_F(DrawObjTest, CompanionsByMode) {
  TTestRect *author = Add(QStringLiteral("a"), RectPoints(0, 0, 10, 10));
  EXPECT_NE(dynamic_cast<TDrawMake *>(author->Maker()), nullptr);
  EXPECT_EQ(author->Ex(), nullptr);
  TTestPoly *poly = Add<TTestPoly>(QStringLiteral("p"), {{0, 0}, {30, 0}, {0, 30}});
  EXPECT_NE(dynamic_cast<TPolyObjMake *>(poly->Maker()), nullptr);
  // The free polygon's rotation centre follows its centroid.
  EXPECT_NEAR(poly->RCenter().rx, 10, 1e-9);
  EXPECT_NEAR(poly->RCenter().ry, 10, 1e-9);
  EXPECT_EQ(poly->RCenter(), poly->BCenter());

  // Set before the object is made, because the companions are chosen by the mode in force at that
  // time.
  SysInfo().SetSysMode(smExec);
  std::unique_ptr<TTestPoly> exec = NewObject<TTestPoly>();
  EXPECT_NE(dynamic_cast<TDrawExe *>(exec->Ex()), nullptr);
  EXPECT_NE(exec->Maker(), nullptr);
}

TEST_F(DrawObjTest, MakingTheMakerAgainEndsTheOneBeforeAndTheNewOneWorks) {
  // The plain makers live inside their objects: a second one made there
  // must end the first (its recording included), and neither may be freed
  // as a block of its own (the sanitizers see either fault).
  TTestRect *rect = Add(QStringLiteral("a"), RectPoints(0, 0, 10, 10));
  TTestPoly *poly = Add<TTestPoly>(QStringLiteral("p"), {{0, 0}, {30, 0}, {0, 30}});
  for (TDrawObj *obj : std::initializer_list<TDrawObj *>{rect, poly}) {
    obj->ReMake(); // a recording the maker holds when it ends
    // Making the object has already given it a maker, so both calls replace a living one: the
    // first a maker with a recording, the second one without a new recording.
    obj->CreateMode(smAuthor);
    obj->CreateMode(smAuthor);
    ASSERT_NE(obj->Maker(), nullptr);
    obj->ReMake();
    auto *maker = dynamic_cast<TMakeObj *>(obj->Maker());
    ASSERT_NE(maker, nullptr);
    EXPECT_NE(maker->Metafile(), nullptr);
  }
  EXPECT_NE(dynamic_cast<TPolyObjMake *>(poly->Maker()), nullptr);
  EXPECT_EQ(rect->BoundsRect(), Rect(0, 0, 11, 11));
}

TEST_F(DrawObjTest, MakerBoundsGrowByHalfTheWidthHalfToEven) {
  const struct {
    uint8_t width;
    // Half the width is rounded to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2, and
    // 3.5 gives 4. Width 7 thus takes the left from 10 to 6 and the right from 31 to 35.
    TRect bounds;
  } cases[] = {{0, Rect(10, 20, 31, 41)},
               {1, Rect(10, 20, 31, 41)},
               {3, Rect(8, 18, 33, 43)},
               {5, Rect(8, 18, 33, 43)},
               {7, Rect(6, 16, 35, 45)}};
  // One object serves all the cases, so the bounds must be worked out from the points each time;
  // growth added to the last bounds would pile up.
  TTestRect *a = Add(QStringLiteral("a"), RectPoints(10, 20, 30, 40));
  for (const auto &c : cases) {
    a->Param.Width = c.width;
    a->Maker()->SetCenter();
    EXPECT_EQ(a->BoundsRect(), c.bounds) << int(c.width);
  }
}

} // namespace
} // namespace lumora::test
