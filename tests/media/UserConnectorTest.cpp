// The connectors and rotation centre of user parts on the author side:
// the shared default record, the link rules on and off the board, the
// caption, the centre's hit area, and what a new part holds.
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cstdlib>

#include "core/book/BookMessages.h"
#include "core/drawable/DummyDrawObj.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "media/userparts/UserIO.h"
#include "media/userparts/UserObj.h"
#include "platform/graphics/Bitmap.h"
#include "shell/books/AuthorBook.h"
#include "shell/commands/EditCommands.h"
#include "shell/commands/GroupCommands.h"
#include "tests/shell/commands/CommandFixture.h"
#include "tests/support/FuzzSeeds.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {

// Builds real user parts through the class registry, puts them on the fixture's page, and drives
// their connectors by links, grip drags, streams, files and group commands. The usual path is to
// make a part, find its connectors among its children by type, act on one of them, and then read
// the effect on the connector and on the part. The three kinds declared first differ in their
// second action flag, so a refused link can be put down to that flag. State shared through the
// core context or a global, such as the default record, the board opener and the creating file
// name, is touched by several tests, so the order of steps matters there.
LUMORA_DRAW_TEST_KIND(TUcTrace, "テスト軌跡", ({otSurface}), ({atShow, awTrace}))
LUMORA_DRAW_TEST_KIND(TUcTray, "テスト台", ({otSurface}), ({atShow, awTray}))
LUMORA_DRAW_TEST_KIND(TUcAnimated, "テスト動画", ({otSurface}), ({atShow, awAnimate}))

namespace {

class UserConnectorTest : public CommandFixture {
protected:
  void SetUp() override {
    // A fatal assertion inside the base SetUp returns from that function only. The wrapper stops
    // this one as well, so nothing below runs on a half-built book or page.
    ASSERT_NO_FATAL_FAILURE(CommandFixture::SetUp());
    dataRoot_ = std::make_unique<ScopedEnv>("LUMORA_DATA", QFile::encodeName(dir_.path()));
    SysInfo().SetLumoraHolder(QStringLiteral("/data"));
    ObjClassList().Add<TUcTrace>();
    ObjClassList().Add<TUcTray>();
    ObjClassList().Add<TUcAnimated>();
  }
  void TearDown() override {
    // The opener is stored against the core context, not in the fixture, so one set by a test is
    // taken out here before the next test starts.
    TUserObjDe::SetBoardOpener(TCoreContext::Get(), nullptr);
    CommandFixture::TearDown();
    // Released last, the reverse of SetUp, so the data folder setting still holds while the base
    // fixture shuts down.
    dataRoot_.reset();
  }

  // A new part on the page, moved to (x, y).
  TUserObjDe *NewPart(double x = 0, double y = 0) {
    // Ownership passes to the page with the move. The raw pointer handed back is for use only
    // while the page still holds the part.
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("オリジナル"));
    auto *part = static_cast<TUserObjDe *>(Page().AddObj(std::move(made)));
    part->Move(TRealPoint{x, y}, nullptr, true);
    part->Maker()->SetCenter();
    return part;
  }
  // A figure inside aPart at (20, 10)-(60, 30).
  static TCommonObj *Inner(TUserObjDe *aPart) {
    auto *figure = static_cast<TTestRect *>(aPart->AddObj(NewObject<TTestRect>()));
    figure->Place({{20, 10}, {60, 10}, {60, 30}, {20, 30}});
    return figure;
  }
  // Gives the first child that is a T or derives from it, in child order, or null when there is
  // none. Some tests dereference the result directly, others take the null as the answer they
  // check for.
  template <class T> static T *ChildOf(TUserObjDe *aPart) {
    for (TCommonObj *child : aPart->Children())
      if (auto *found = dynamic_cast<T *>(child)) return found;
    return nullptr;
  }
  // The object made belongs to the caller and stands on no page, which suits checks on a single
  // connector or centre.
  std::unique_ptr<TCommonObj> Made(const char16_t *aKind) {
    return ObjClassList().CreateObject(QString::fromUtf16(aKind));
  }
  // The connector with aName drawn alone on a white bitmap.
  TBitmap Drawn(TUserIO &aConnector, const QString &aName) {
    // The new name stays on the connector after the call. The white fill gives each bitmap the
    // same background, so two results can be compared pixel by pixel.
    aConnector.Name = aName;
    TBitmap bitmap(120, 60);
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(TRect{0, 0, 120, 60});
    aConnector.DrawObj(bitmap.Canvas());
    return bitmap;
  }

  // The assertion leaves this helper only. A caller goes on after a failed open, though the test
  // is already marked as failed.
  static void WriteAll(const QString &aPath, const QByteArray &aBytes) {
    QFile file(aPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(aBytes);
  }
  QString PathOf(const QString &aName) const { return QDir(dir_.path()).filePath(aName); }

  std::unique_ptr<ScopedEnv> dataRoot_;
};

TEST_F(UserConnectorTest, AConnectorWritesTheConductorOptionsIntoTheRecordCentresMadeLaterShare) {
  // A centre made before any connector starts from the plain record.
  std::unique_ptr<TCommonObj> early = Made(TUserCenter::kKindName);
  // Has to be checked before the input below is made, because making that input changes the shared
  // record.
  EXPECT_EQ(early->Param.ObjValue(), 0);
  std::unique_ptr<TCommonObj> input = Made(TUserInput::kKindName);
  EXPECT_EQ(UserIODefaultParam(TCoreContext::Get()).ObjValue(), 0x2008A);
  EXPECT_EQ(UserIODefaultParam(TCoreContext::Get()).Value2(), 3);
  EXPECT_EQ(input->Param.ObjValue(), 0x2008A);
  // Same kind and same call as the early centre. Only the input made in between can account for
  // the value going from 0 to 0x2008A.
  std::unique_ptr<TCommonObj> late = Made(TUserCenter::kKindName);
  EXPECT_EQ(late->Param.ObjValue(), 0x2008A);
  EXPECT_EQ(late->Param.Value2(), 3);
  EXPECT_EQ(late->Param.Layer, 10);
  EXPECT_EQ(late->Param.Priority, 100);
  EXPECT_EQ(late->Param.Grabs, 1);
}

TEST_F(UserConnectorTest, ANewPartHoldsItsConnectorsInsideTheEdgeMiddlesAndItsCentreInTheMiddle) {
  TUserObjDe *part = NewPart();
  auto *input = ChildOf<TUserInput>(part);
  auto *output = ChildOf<TUserOutput>(part);
  auto *centre = ChildOf<TUserCenter>(part);
  ASSERT_TRUE(input && output && centre);
  EXPECT_EQ(input->Name, QStringLiteral("入 力"));
  EXPECT_EQ(output->Name, QStringLiteral("出 力"));
  EXPECT_TRUE(centre->Name.startsWith(QStringLiteral("User中心[")));
  // The connectors lie level and equally far from the centre: (18.5 + 121.5) / 2 = 70, which is
  // 51.5 to either side.
  EXPECT_EQ(input->Polygon()[0], (TRealPoint{18.5, 25}));
  EXPECT_EQ(output->Polygon()[0], (TRealPoint{121.5, 25}));
  EXPECT_EQ(centre->Polygon()[0], (TRealPoint{70, 25}));
  EXPECT_EQ(input->Owner(), part);
  EXPECT_EQ(output->Owner(), part);
}

TEST_F(UserConnectorTest, LinksFollowTheBoardRules) {
  TUserObjDe *part = NewPart(400, 300);
  TUserObjDe *other = NewPart(400, 500);
  auto *inner = static_cast<TTestRect *>(part->AddObj(NewObject<TTestRect>()));
  TUserInput *input = ChildOf<TUserInput>(part);
  TUserOutput *output = ChildOf<TUserOutput>(part);
  TUcTrace *trace = Place(NewObject<TUcTrace>(), 100, 400);
  TUcTray *tray = Place(NewObject<TUcTray>(), 300, 400);

  TUserObjDe::SetBoardOpener(TCoreContext::Get(), [](TUserObjDe &) { return true; });
  ASSERT_TRUE(part->Data(QStringLiteral("編集開始"), {}));
  ASSERT_TRUE(input->IsBeingEdited());
  EXPECT_TRUE(input->GetLink()->CanLink(inner));
  EXPECT_FALSE(input->GetLink()->CanLink(input));
  // rect_ lies on the page, outside the part being edited, and an output on the board does not
  // reach out to it.
  EXPECT_FALSE(output->GetLink()->CanLink(rect_));
  // On the board the input is no link target and the output takes links.
  EXPECT_EQ(input->LinkObjFrom(inner, 0, 0), nullptr);
  EXPECT_EQ(output->LinkObjFrom(inner, 0, 0), output);
  // From here the same two connectors are judged by the page's rules, with nothing about them
  // changed but the editing state.
  ASSERT_TRUE(part->Data(QStringLiteral("編集終了"), {}));
  ASSERT_FALSE(input->IsBeingEdited());

  // The input starts no link to any of these targets, while the output accepts the plain page
  // object alone. The trace and the tray are drawn objects too, so their refusal shows that the
  // target's action flags count.
  const struct {
    const char *what;
    TCommonObj *target;
    bool input, output;
  } cases[] = {
      {"page object", rect_, false, true},
      {"another output", ChildOf<TUserOutput>(other), false, false},
      {"trace", trace, false, false},
      {"tray", tray, false, false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(input->GetLink()->CanLink(c.target), c.input) << c.what;
    EXPECT_EQ(output->GetLink()->CanLink(c.target), c.output) << c.what;
  }
  // The answers are the reverse of those on the board: now the input receives links and the output
  // does not.
  EXPECT_EQ(input->LinkObjFrom(rect_, 0, 0), input);
  EXPECT_EQ(output->LinkObjFrom(rect_, 0, 0), nullptr);
}

TEST_F(UserConnectorTest, TheFirstLinkedOutputGivesThePartAtActionTheLastUnlinkRemovesIt) {
  TUserObjDe *part = NewPart(400, 300);
  TUserOutput *output = ChildOf<TUserOutput>(part);
  ASSERT_FALSE(part->Param.ActType.Contains(atAction));
  ASSERT_TRUE(output->GetLink()->DoLink(rect_));
  EXPECT_EQ(output->GetLinkedObj(), rect_);
  EXPECT_TRUE(part->Param.ActType.Contains(atAction));
  // Asked for its link, the part answers with its output's target, so callers need not look for
  // the connector themselves.
  EXPECT_EQ(part->GetLinkedObj(), rect_);
  // DoLink toggles: a second call with the target already linked takes the link away. As this is
  // the part's only linked output, atAction goes with it.
  output->GetLink()->DoLink(rect_);
  EXPECT_EQ(output->GetLinkedObj(), nullptr);
  EXPECT_FALSE(part->Param.ActType.Contains(atAction));
}

TEST_F(UserConnectorTest, AConnectorNamedWithThirteenCharactersDrawsItsCaption) {
  std::unique_ptr<TCommonObj> made = Made(TUserInput::kKindName);
  auto *input = static_cast<TUserInput *>(made.get());
  // (60, 30) is the middle of the 120 x 60 bitmap that Drawn paints on.
  input->Move(TRealPoint{60, 30}, nullptr, false);
  input->Maker()->SetCenter();
  // The deep copy keeps these pixels independent of the temporary bitmap and of the drawings that
  // follow.
  const QImage caption = Drawn(*input, QStringLiteral("入 力")).Image().copy();
  // Thirteen characters give exactly the picture of the standard caption. The next line drops one
  // character, and the twelve left give a different picture, so the length decides and not the
  // text.
  EXPECT_EQ(Drawn(*input, QStringLiteral("あいうえおかきくけこさしす")).Image(), caption);
  EXPECT_NE(Drawn(*input, QStringLiteral("あいうえおかきくけこさし")).Image(), caption);
}

TEST_F(UserConnectorTest, TheCentreIsHitAndBoundedAroundItsPoint) {
  std::unique_ptr<TCommonObj> centre = Made(TUserCenter::kKindName);
  centre->Move(TRealPoint{50, 40}, nullptr, false);
  // 60.4 is 10.4 from the centre's point and hits, 61.6 is 11.6 away and misses, so the reach ends
  // somewhere between the two.
  EXPECT_EQ(centre->Search(TRealPoint{60.4, 40}, k_allObj), centre.get());
  EXPECT_EQ(centre->Search(TRealPoint{61.6, 40}, k_allObj), nullptr);
  EXPECT_EQ(centre->BoundsRect(), (TRect{40, 30, 61, 51}));
  // Asked at its exact point, so the refusal is not a matter of missing the hit area.
  EXPECT_EQ(centre->LinkObjFrom(rect_, 50, 40), nullptr);
}

TEST_F(UserConnectorTest, ThePartKeepsItsLastCentre) {
  TUserObjDe *part = NewPart();
  TCommonObj *only = ChildOf<TUserCenter>(part);
  EXPECT_FALSE(part->RemoveObj(only));
  EXPECT_EQ(part->GetCenterObj(), only);
  // With a second centre in the part, the removal refused above is allowed.
  part->AddObj(Made(TUserCenter::kKindName));
  EXPECT_TRUE(part->RemoveObj(only));
  EXPECT_NE(part->GetCenterObj(), nullptr);
}

TEST_F(UserConnectorTest, AnimatedObjectsAndPartsThatAreFedCannotFeedAnInput) {
  TUserObjDe *a = NewPart(400, 300);
  TUserObjDe *b = NewPart(400, 500);
  TUcAnimated *animated = Place(NewObject<TUcAnimated>(), 100, 400);
  // The part finds the connector from the point it is given, in whole page coordinates, so the
  // input's real position is rounded first.
  const TPoint aInput = RealPointToPoint(ChildOf<TUserInput>(a)->Polygon()[0]);
  const TPoint bInput = RealPointToPoint(ChildOf<TUserInput>(b)->Polygon()[0]);
  EXPECT_EQ(a->LinkObjFrom(rect_, aInput.X, aInput.Y), ChildOf<TUserInput>(a));
  // The point is the one that succeeded just above, so the refusal comes from the animated source
  // and not from a miss.
  EXPECT_EQ(a->LinkObjFrom(animated, aInput.X, aInput.Y), nullptr);
  // a feeds b: b may not feed a, a may feed b.
  ChildOf<TUserOutput>(a)->GetLink()->SetLinkedObj(ChildOf<TUserInput>(b));
  // The first argument is the source. This asks whether b may feed a while a already feeds b; the
  // next line asks the direction already in place, which stays allowed.
  EXPECT_EQ(a->LinkObjFrom(b, aInput.X, aInput.Y), nullptr);
  EXPECT_EQ(b->LinkObjFrom(a, bInput.X, bInput.Y), ChildOf<TUserInput>(b));
}

TEST_F(UserConnectorTest, ACornerDragScalesFiguresWhileConnectorsKeepTheirSize) {
  TUserObjDe *part = NewPart();
  TCommonObj *figure = part->AddObj(NewObject<TTestRect>());
  static_cast<TTestRect *>(figure)->Place({{10, 10}, {60, 10}, {60, 40}, {10, 40}});
  // The outline is taken afresh from the children, the added figure included, before the grab
  // points are read from the polygon.
  part->FrontRect(false);
  part->Maker()->SetCenter();
  const TGrabRect grabs(part->Polygon().begin(), part->Polygon().end());
  const int iconWidth = ChildOf<TUserInput>(part)->BoundsRect().Width();
  const double width = figure->Polygon()[1].rx - figure->Polygon()[0].rx;
  // Corner 2 is dragged by the part's whole diagonal, away from corner 0, which doubles the part.
  // The figure's width of 50 should become 100; the offset is rounded to whole units, hence the
  // tolerance of 0.5.
  const TPoint offset{RoundReal(grabs[2].rx - grabs[0].rx), RoundReal(grabs[2].ry - grabs[0].ry)};
  part->Maker()->ReMake(part->FormatGrab(2, offset, grabs, 1));
  EXPECT_NEAR(figure->Polygon()[1].rx - figure->Polygon()[0].rx, 2 * width, 0.5);
  EXPECT_EQ(ChildOf<TUserInput>(part)->BoundsRect().Width(), iconWidth);
}

TEST_F(UserConnectorTest, ChildrenAtNegativeCoordinatesGiveTheirTrueOutline) {
  TUserObjDe *part = NewPart();
  // The connectors and centre of a new part would widen the outline, so only the figure may be
  // left.
  part->ClearChildren();
  auto *figure = static_cast<TTestRect *>(part->AddObj(NewObject<TTestRect>()));
  figure->Place({{-80, -60}, {-30, -60}, {-30, -20}, {-80, -20}});
  figure->Param.Width = 1;
  // The figure spans -80 to -30 and -60 to -20. With a line width of 1 the outline lies one unit
  // further out on each side, also below zero.
  EXPECT_EQ(part->FrontRect(false), (TRect{-81, -61, -29, -19}));
}

TEST_F(UserConnectorTest, TheCompositeRecordRoundTripsByteExact) {
  TUserObjDe *part = NewPart(200, 100);
  ChildOf<TUserOutput>(part)->GetLink()->DoLink(rect_);
  // A part read back takes the outline of its children; one that has it
  // already is written back as it was read.
  part->FrontRect(false);
  TMetaStream first;
  part->SaveToStream(first);
  // Writing leaves the position at the end, so the stream is rewound before it is read.
  first.SetPosition(0);
  std::unique_ptr<TCommonObj> back = Made(kUserObjKind);
  back->LoadFromStream(first);
  auto *read = static_cast<TUserObjDe *>(back.get());
  EXPECT_EQ(read->Count(), 3);
  // Straight after reading, the link is known by its id. The pointer to the object is checked only
  // after UpdateLink has looked it up on the page.
  EXPECT_EQ(ChildOf<TUserOutput>(read)->GetLinkedId(), rect_->Id());
  EXPECT_EQ(ChildOf<TUserInput>(read)->Owner(), read);
  // The page resolves the output's link as a book reader does.
  read->UpdateLink(&Page());
  EXPECT_EQ(ChildOf<TUserOutput>(read)->GetLinkedObj(), rect_);
  TMetaStream second;
  read->SaveToStream(second);
  const QByteArray a = first.Bytes(), b = second.Bytes();
  // Equal sizes are required first, which keeps the loop within both arrays; the loop then names
  // the first offset that differs.
  ASSERT_EQ(a.size(), b.size());
  for (int i = 0; i < a.size(); ++i)
    ASSERT_EQ(a[i], b[i]) << "offset " << i;
}

TEST_F(UserConnectorTest, APartFileWithoutACentreReadsBackWithItsConnectors) {
  TUserObjDe *part = NewPart();
  Inner(part);
  ASSERT_TRUE(part->SaveToFile(PathOf(QStringLiteral("part.lmo")), QString()));
  OfferFuzzSeed(PathOf(QStringLiteral("part.lmo")), QStringLiteral("connectors.lmo"));
  // Extract hands the centre over to the caller, so the part is without one for the second save.
  // RemoveObj would refuse, as it is the last centre.
  std::unique_ptr<TCommonObj> centre = part->Extract(part->GetCenterObj());
  ASSERT_TRUE(centre);
  ASSERT_TRUE(part->SaveToFile(PathOf(QStringLiteral("nocentre.lmo")), QString()));
  OfferFuzzSeed(PathOf(QStringLiteral("nocentre.lmo")), QStringLiteral("no_centre.lmo"));

  // Creation reads this global name to load a part from a file. It is cleared right after, or the
  // next object made would pick up the same file.
  CreatingFileName() = PathOf(QStringLiteral("nocentre.lmo"));
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QString::fromUtf16(kUserObjKind));
  CreatingFileName().clear();
  auto *back = static_cast<TUserObjDe *>(made.get());
  // Tells a part read from the file from a freshly made default one, which would bring its own
  // centre and make the next check meaningless.
  ASSERT_FALSE(back->IsNewObj());
  EXPECT_EQ(back->GetCenterObj(), nullptr);
  EXPECT_EQ(ChildOf<TUserInput>(back)->Owner(), back);
  EXPECT_NE(ChildOf<TUserOutput>(back), nullptr);
}

TEST_F(UserConnectorTest, APartWithADamagedRecordIsKeptAsAPlaceholderWithTheRestOfTheBook) {
  TUserObjDe *part = NewPart(200, 200);
  Inner(part);
  const QString path = PathOf(QStringLiteral("book.lmm"));
  // Without a work page the book's thumbnail is empty, which keeps the
  // file small.
  TMetaPage *work = book_->WorkPage;
  book_->WorkPage = nullptr;
  const bool saved = book_->SaveToFile(path, QString());
  // Put back before the result is asserted, so a failed save does not leave the book without its
  // work page.
  book_->WorkPage = work;
  ASSERT_TRUE(saved);
  OfferFuzzSeed(path, QStringLiteral("part_connectors.lmm"));
  const int objects = Page().Count();

  TMetaStream own;
  part->SaveToStream(own);
  const QByteArray good = ReadFileBytes(path);
  // The part's record is found by searching the saved file for the same bytes the part writes on
  // its own. If they are not there, the offsets below mean nothing, hence the assertion.
  const qsizetype at = good.indexOf(own.Bytes());
  ASSERT_GE(at, 0);
  const auto int32At = [&](qsizetype aAt) { return qFromLittleEndian<int32_t>(good.data() + aAt); };
  // A seed for the fuzzers: the child count behind the part's own record
  // claims far more children than the file holds.
  QByteArray beyond = good;
  // The record opens with its length, which leaves out the four bytes of the length itself. A
  // length of 100 puts the child count at at + 104.
  const qsizetype count = at + 4 + int32At(at);
  // The input, output and centre of a new part, plus the inner figure. It also confirms that the
  // offset really points at the child count.
  ASSERT_EQ(int32At(count), 4);
  qToLittleEndian<int32_t>(0x7FFFFFF0, beyond.data() + count);
  WriteAll(PathOf(QStringLiteral("beyond.lmm")), beyond);
  OfferFuzzSeed(PathOf(QStringLiteral("beyond.lmm")),
                QStringLiteral("part_children_beyond_bytes.lmm"));

  // The part's own polygon count claims more points than its record holds.
  const auto stringEnd = [&](qsizetype aAt) { return aAt + 4 + int32At(aAt); };
  // Steps over fields to the polygon count: 8 bytes, a string, 52 bytes, a string, 12 bytes, a
  // string. Each string is a four-byte length and its bytes, so with three empty strings the count
  // would be at at + 84. A change in the record's layout must be followed here.
  qsizetype polygon = stringEnd(at + 8);
  polygon = stringEnd(polygon + 4 + 48) + 4 + 8;
  polygon = stringEnd(polygon);
  // Starts again from the good bytes, so the polygon count is the only damage in this file.
  QByteArray bytes = good;
  qToLittleEndian<int32_t>(0x7FFFFFF0, bytes.data() + polygon);
  const QString spoiled = PathOf(QStringLiteral("spoiled.lmm"));
  WriteAll(spoiled, bytes);
  OfferFuzzSeed(spoiled, QStringLiteral("part_polygon_too_long.lmm"));

  std::unique_ptr<TAuthorBook> back = NewObject<TAuthorBook>();
  QString header;
  // Loading reports success despite the damage; what went wrong is told by ReadResult and Lost.
  ASSERT_TRUE(back->LoadFromFile(spoiled, header));
  EXPECT_EQ(back->ReadResult, TBookRead::brDamaged);
  EXPECT_EQ(back->Lost.Objects, 1);
  ASSERT_GE(back->Count(), 2);
  TCustomCompo *page = dynamic_cast<TCustomCompo *>(back->Pages(1));
  ASSERT_NE(page, nullptr);
  // The placeholder takes the damaged part's place, so the page counts as many objects as before
  // the save.
  EXPECT_EQ(page->Count(), objects);
  int kept = 0;
  for (TCommonObj *obj : *page->Pool())
    if (auto *dummy = dynamic_cast<TDummyDrawObj *>(obj); dummy && dummy->Unreadable()) ++kept;
  EXPECT_EQ(kept, 1);
  EXPECT_TRUE(msg::DamagedPartly(spoiled, back->PagesRead - 1, back->PagesStored - 1, back->Lost)
                  .contains(spoiled));
}

TEST_F(UserConnectorTest, ReleasingAGroupPutsBackOnlyTheGroupedObjects) {
  SelectAllExecute(*handler_, nullptr);
  QStringList files;
  ASSERT_TRUE(ObjectGroupingExecute(*handler_, Trac(), files));
  // The new group is expected at the end of the pool, after the objects that were there already.
  auto *group = dynamic_cast<TUserObjDe *>(Page().Pool()->Items(Page().Pool()->Count() - 1));
  ASSERT_NE(group, nullptr);
  // The group holds the grouped objects only: no connector or centre of a
  // new part stands over them.
  EXPECT_EQ(ChildOf<TUserInput>(group), nullptr);
  EXPECT_EQ(ChildOf<TUserOutput>(group), nullptr);
  EXPECT_EQ(ChildOf<TUserCenter>(group), nullptr);
  EXPECT_EQ(group->Count(), 2);
  ASSERT_TRUE(ObjectGroupReleaseExecute(*handler_, group));
  int loose = 0;
  // The pool also lists the page itself, which is passed over. Everything else must be a test
  // rectangle, so a leftover group or connector would fail the name check.
  for (TCommonObj *obj : *Page().Pool())
    if (obj != &Page()) {
      EXPECT_EQ(obj->Param.ObjName, QStringLiteral("テスト矩形"));
      ++loose;
    }
  EXPECT_EQ(loose, 2);
}

} // namespace
} // namespace lumora::test
