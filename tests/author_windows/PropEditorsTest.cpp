// The editors built offscreen from their kinds: layout, what they report,
// their checks and messages, the program lists, coupling driven by clicks,
// the mouse pick and the writes Apply makes.
#include <QCheckBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include "core/model/CoreContext.h"
#include "core/model/QvMediaPlay.h"
#include "tests/author_windows/PropFixture.h"

namespace lumora::test {
namespace {

// Records what a field reports, then lets the tree handle it as usual.
struct Reports {
  // The handler already on the field is copied first and called from the new one, so recording
  // does not cut the field off from the tree. The new handler captures this object and stays on
  // the field, so a Reports must live as long as the field can still report.
  explicit Reports(TPropValue *aField) {
    TValueChange tree = aField->Input()->OnChange;
    aField->Input()->OnChange = [this, tree](TAbPropEdit *aSender, const TPropVariant &aValue) {
      values.push_back(aValue);
      if (tree) tree(aSender, aValue);
    };
  }
  std::vector<TPropVariant> values;
};

// The cast is unchecked: aField must be the index of a tick box in the pool's kind.
QCheckBox *Check(TValuePool *aPool, int aField) {
  return static_cast<QCheckBox *>(TPropWidgets::Editor(aPool->Props(aField))->Control());
}

void Click(QWidget *aWidget) {
  QTest::mouseClick(aWidget, Qt::LeftButton, {}, aWidget->rect().center());
}

// Positions are in the panel's own coordinates. Label sizes depend on the font, so the expected
// values are computed from the measured width and height instead of being fixed.
TEST_F(WidgetTest, CaptionLabelsStandWhereTheirKindPutsThem) {
  TValuePool *position = Add(SubPosition);
  TValuePool *line = Add(SubLine);
  TValuePool *lock = Add(SubLock);
  TValuePool *name = Add(SubName);

  // cpLeft, right-justified: the label ends 3 pixels left of the control.
  // A number field is as wide as its kind, or wider where its range's
  // numbers need more room.
  TPropEdit *x = Editor<TPropEdit>(position, 1);
  EXPECT_EQ(x->Control()->pos(), QPoint(64, 21));
  EXPECT_EQ(x->Control()->height(), 18);
  EXPECT_GE(x->Control()->width(), 32);
  ASSERT_NE(x->Label(), nullptr);
  EXPECT_EQ(x->Label()->x() + x->Label()->width(), 61);
  const int h = QFontMetrics(x->Label()->font()).height();
  // The label is centred on the control's 18 pixels: with a font height of 14 it starts at 21 +
  // (18 - 14) / 2 = 23.
  EXPECT_EQ(x->Label()->y(), 21 + (18 - h) / 2);
  EXPECT_EQ(x->Label()->text(), QStringLiteral("X"));

  // cpAbove, centred over the control.
  TPropEdit *width = Editor<TPropEdit>(line, 1);
  const int w = width->Label()->width();
  // The control runs from 95 to 127. A label 20 wide would start at 95 + (32 - 20) / 2 = 101, and
  // its bottom edge is 3 pixels above the control's top at 21.
  EXPECT_EQ(width->Label()->pos(), QPoint(95 + (127 - 95 - w) / 2, 21 - h - 3));
  // cpRight: 3 pixels right of the control.
  EXPECT_EQ(Editor<TPropEdit>(lock, 0)->Label()->x(), 50 + 18 + 3);
  // A filling kind takes the panel's width less the title column and 5.
  EXPECT_EQ(Editor<TPropEdit>(name, 0)->Control()->width(), 185 - 50 - 5);
  EXPECT_EQ(Editor<TPropEdit>(name, 0)->Label(), nullptr);
  // Panels stack in the order they are made.
  auto *p1 = static_cast<QWidget *>(position->Panel());
  auto *p2 = static_cast<QWidget *>(line->Panel());
  EXPECT_EQ(p1->geometry(), QRect(0, 0, 185, 45));
  // The first panel is 45 high, so the second starts at exactly that height with no gap.
  EXPECT_EQ(p2->y(), 45);
  // The caption of a text is its own text; the kind label shows its value.
  EXPECT_EQ(Editor<TTextOut>(position, 0)->Value(), TPropVariant(QStringLiteral("左上座標")));
}

TEST_F(WidgetTest, NumberFieldsReportIntegersAndALoneSignAsZero) {
  // Values are given in field order; the empty first one belongs to the caption, which leaves 7
  // for field 1.
  TValuePool *position = Add(SubPosition, {TPropVariant(), int32_t(7)});
  Open();
  // Made after Open, so that it wraps the handler the field has once the box is open.
  Reports reports(position->Props(1));
  TNumInput *x = Editor<TNumInput>(position, 1);
  EXPECT_EQ(x->Edit()->text(), QStringLiteral("7"));
  EXPECT_EQ(x->Edit()->MinValue(), -2999);
  x->Edit()->setFocus();
  // With everything selected, the typed sign replaces the 7 instead of joining it.
  x->Edit()->selectAll();
  QTest::keyClicks(x->Edit(), QStringLiteral("-"));
  ASSERT_FALSE(reports.values.empty());
  // A sign with no digits yet is reported as 0, so the receiver gets an integer even halfway
  // through typing.
  EXPECT_EQ(reports.values.back(), TPropVariant(int32_t(0)));
  QTest::keyClicks(x->Edit(), QStringLiteral("12"));
  // The digits join the sign already in the field, so the text is now -12. Only the last report is
  // checked, as typing can report more than once.
  EXPECT_EQ(reports.values.back(), TPropVariant(int32_t(-12)));
  EXPECT_TRUE(position->Props(1)->Modified());
}

TEST_F(WidgetTest, ANameWithAPathSymbolIsRefusedWithItsMessage) {
  TValuePool *name = Add(SubName, {QStringLiteral("old")});
  Open();
  Reports reports(name->Props(0));
  TTextEdit *edit = Editor<TTextEdit>(name, 0);
  edit->Edit()->selectAll();
  edit->Edit()->insert(QStringLiteral("a/b"));
  EXPECT_EQ(box_->shown, QStringList{QStringLiteral("記号(/)は使えません。")});
  EXPECT_EQ(edit->Edit()->text(), QStringLiteral("old"));
  // The refused text must not be reachable through the field's own undo either.
  EXPECT_FALSE(edit->Edit()->isUndoAvailable());
  // A refusal is silent towards the tree: there is no report, and the pool does not count as
  // modified.
  EXPECT_TRUE(reports.values.empty());
  EXPECT_FALSE(name->Modified());

  edit->Edit()->insert(QStringLiteral("?x*"));
  EXPECT_EQ(box_->shown.last(), QStringLiteral("記号(*)は使えません。")); // the last one named
  // The text is back to "old" with the cursor at its end, so one more key gives "oldn" and shows
  // that the field still works after two refusals.
  QTest::keyClicks(edit->Edit(), QStringLiteral("n"));
  EXPECT_EQ(reports.values.back(), TPropVariant(QStringLiteral("oldn")));
}

TEST_F(WidgetTest, TheFileButtonTakesOnlyAFileThatExists) {
  QTemporaryDir dir;
  const QString there = dir.filePath(QStringLiteral("a.wav"));
  QFile file(there);
  // The file is left empty: it only has to exist.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  QString chosen;
  QString initial;
  // The lambda reads chosen by reference, so each click below can return another path, and it
  // keeps the path the field passed in.
  widgets_.OpenDialog = [&](const QString &aInitial) {
    initial = aInitial;
    return chosen;
  };
  TValuePool *pool = Add(SubFile, {QStringLiteral("old.wav")});
  Open();
  Reports reports(pool->Props(0));
  TFileName *field = Editor<TFileName>(pool, 0);
  EXPECT_EQ(field->Button()->geometry(), QRect(50, 7, 18, 18));
  // The edit follows the button with a gap of 5: 50 + 18 + 5 = 73.
  EXPECT_EQ(field->Edit()->x(), 50 + 18 + 5);

  chosen = dir.filePath(QStringLiteral("missing.wav"));
  Click(field->Button());
  // The dialog is opened with the field's present text as its starting point.
  EXPECT_EQ(initial, QStringLiteral("old.wav"));
  EXPECT_EQ(box_->shown,
            QStringList{QStringLiteral("ファイルがありません。(") + chosen + QStringLiteral(")")});
  // A missing file leaves the old text in place and reports nothing.
  EXPECT_EQ(field->Edit()->text(), QStringLiteral("old.wav"));
  EXPECT_TRUE(reports.values.empty());

  chosen = there;
  Click(field->Button());
  EXPECT_EQ(field->Edit()->text(), there);
  ASSERT_FALSE(reports.values.empty());
  EXPECT_EQ(reports.values.back(), TPropVariant(there));
  // Still the one message from the missing file; the second choice added none.
  EXPECT_EQ(box_->shown.size(), 1);
}

TEST_F(WidgetTest, ListsOfFixedItems) {
  TValuePool *text = Add(SubText);
  auto *sizes = Editor<TFontSize>(text, 1);
  ASSERT_EQ(sizes->Combo()->count(), 27);
  EXPECT_EQ(sizes->Combo()->itemText(0), QStringLiteral("9"));
  EXPECT_EQ(sizes->Combo()->itemText(26), QStringLiteral("384"));
  // The value is matched by the number an item shows, not by its index: 112 far exceeds the 27
  // rows.
  sizes->SetValue(int32_t(112));
  EXPECT_EQ(sizes->Value(), TPropVariant(int32_t(112)));
  sizes->SetValue(int32_t(113)); // no such item: the selection stays
  EXPECT_EQ(sizes->Value(), TPropVariant(int32_t(112)));

  TPropInfo info;
  // These lists are built directly on the page from a kind, without a pool, so only the item has
  // to be filled in.
  info.Item = Kind(InCharCombo);
  TCharCombo letters(page_.get(), info);
  EXPECT_EQ(letters.Combo()->count(), 10);
  EXPECT_EQ(letters.Combo()->itemText(9), QStringLiteral("J"));
  info.Item = Kind(InCondComboLeft);
  TConditionalCombo conditions(page_.get(), info);
  EXPECT_EQ(conditions.Combo()->itemText(2), QStringLiteral(">"));
  // Conditions are set and read back as the symbol's text, not as a row number.
  conditions.SetValue(QStringLiteral("<"));
  EXPECT_EQ(conditions.Value(), TPropVariant(QStringLiteral("<")));
}

class ProgramListTest : public WidgetTest {
protected:
  // Puts a named block on the current page and registers it, since the program lists read the
  // registry and not the page. The page owns the block; the returned pointer is borrowed.
  TTestBlock *Block(const QString &aName, TActClass aClass) {
    std::unique_ptr<TTestBlock> made = NewObject<TTestBlock>();
    made->ReName(0);
    // Assigned after ReName, so that the given name is the one that stands.
    made->Name = aName;
    made->actClass = aClass;
    auto *block = static_cast<TTestBlock *>(Page()->AddObj(std::move(made)));
    // A negative result would mean that the block was not registered, and the list checks would
    // then fail for the wrong reason.
    EXPECT_GE(ActBlockRegistry(TCoreContext::Get()).AddAct(block), 0);
    return block;
  }
  static TCustomCompo *Page() {
    return static_cast<TCustomCompo *>(CurrentWorkPage(TCoreContext::Get()));
  }
};

TEST_F(ProgramListTest, TheProgramListsNameTheRegisteredObjectsOfTheirClasses) {
  Block(QStringLiteral("go"), acStatement);
  Block(QStringLiteral("end"), acTerminator);
  Block(QStringLiteral("boot"), acBooter);
  Block(QStringLiteral("launch"), acLauncher);
  Block(QStringLiteral("cards"), acCardList);
  Block(QStringLiteral("shapes"), acShapeList);
  Block(QString(), acStatement); // no name: not offered
  // Each list keeps two classes and leaves out the rest, in the order the blocks were registered:
  // "go" before "end", although that is not alphabetical.
  EXPECT_EQ(TBootCombo::Items(ActBlockRegistry(TCoreContext::Get())), (QStringList{"go", "end"}));
  EXPECT_EQ(TLaunchCombo::Items(ActBlockRegistry(TCoreContext::Get())),
            (QStringList{"boot", "launch"}));
  EXPECT_EQ(TShapeListCombo::Items(ActBlockRegistry(TCoreContext::Get())),
            (QStringList{"cards", "shapes"}));
}

// An acSprite block appears under its own name when it links to a figure. One that links to a card
// list stands for that list, which must still appear only once. A link to a statement, or no link
// at all, gives no entry.
TEST_F(ProgramListTest, TheSpriteListNamesEachObjectOnceAndEndsWithNone) {
  TTestRect *figure = PlaceFigure(Page(), 0, 0);
  TTestRect *other = PlaceFigure(Page(), 200, 0);
  TTestBlock *cards = Block(QStringLiteral("cards"), acCardList);
  cards->SetLinkedObj(other);
  TTestBlock *sprite = Block(QStringLiteral("sprite"), acSprite);
  sprite->SetLinkedObj(figure);
  TTestBlock *toCards = Block(QStringLiteral("toCards"), acSprite);
  // Leads to cards, which has to stay a single row; the name toCards itself is not offered.
  toCards->SetLinkedObj(cards);
  TTestBlock *toBlock = Block(QStringLiteral("toBlock"), acSprite);
  toBlock->SetLinkedObj(Block(QStringLiteral("stmt"), acStatement));
  // Has no linked object, so it must be missing from the list.
  Block(QStringLiteral("alone"), acSprite);

  TPropInfo info;
  info.Item = Kind(InSpriteCombo);
  TSpriteCombo list(page_.get(), info, ActBlockRegistry(TCoreContext::Get()));
  QStringList names;
  for (int i = 0; i < list.Combo()->count(); ++i)
    names << list.Combo()->itemText(i);
  EXPECT_EQ(names, (QStringList{"cards", "sprite", " --- "}));
  // Object uses the same index as the rows, so a chosen row leads straight to its block.
  EXPECT_EQ(list.Object(0), cards);
  EXPECT_EQ(list.Object(1), sprite);
  // The closing " --- " row stands for no object and gives null.
  EXPECT_EQ(list.Object(2), nullptr);
}

// Adds a figure on the current page as the root's target, so that Release has an object to write
// to.
class CouplingTest : public WidgetTest {
protected:
  void SetUp() override {
    // The base class must run first: root_ and the current page are used right after it.
    WidgetTest::SetUp();
    target_ = PlaceFigure(CurrentWorkPage(TCoreContext::Get())
                              ? static_cast<TCustomCompo *>(CurrentWorkPage(TCoreContext::Get()))
                              : nullptr,
                          0, 0);
    root_->TargetObj = target_;
  }
  TTestRect *target_ = nullptr;
};

TEST_F(CouplingTest, TheLinesNoLineBoxCouplesTheLineAndTheFace) {
  // Values in field order: colour, width, and the no-line box, which starts unticked.
  TValuePool *line = Add(SubLineNoLine, {int32_t(0x0000FF), int32_t(2), false});
  TValuePool *face = Add(SubFace, {int32_t(0x00FF00), int32_t(0), true});
  std::vector<std::vector<TPropVariant>> lineCalls, faceCalls;
  // Entries are numbered in the order the pools were added: 0 is the line, 1 the face. These hooks
  // record the values Release passes for each.
  entries_.Entry(0)->Release = [&](TValuePool *, TCommonObj *aTarget,
                                   const std::vector<TPropVariant> &v) {
    EXPECT_EQ(aTarget, target_);
    lineCalls.push_back(v);
  };
  entries_.Entry(1)->Release = [&](TValuePool *, TCommonObj *, const std::vector<TPropVariant> &v) {
    faceCalls.push_back(v);
  };
  Open();

  auto *bar = Editor<TColorBoxB>(line, 0);
  EXPECT_FALSE(bar->Graphic()->Transparent());
  // This one click has to do everything checked below: grey out the line's colour bar and width,
  // untick the face's box, which started ticked, and enable the face's colour box.
  Click(Check(line, 2));
  EXPECT_TRUE(Check(line, 2)->isChecked());
  EXPECT_FALSE(bar->Graphic()->isEnabled());
  EXPECT_TRUE(bar->Graphic()->Transparent());
  EXPECT_FALSE(Editor<TNumInput>(line, 1)->Control()->isEnabled());
  EXPECT_FALSE(Check(face, 2)->isChecked());
  EXPECT_TRUE(Editor<TColorBoxA>(face, 0)->Graphic()->isEnabled());

  // Both parameters start opposite to the expected result, so the checks below can pass only if
  // Release wrote them.
  target_->Param.LineColor = 0x0000FF;
  target_->Param.Coating = false;
  // Both panels count as changed, although the face was changed only through the coupling.
  EXPECT_EQ(root_->Release(), 2);
  // The line's values still carry 0x0000FF, yet the target ends without a colour: the ticked box
  // decides.
  EXPECT_EQ(target_->Param.LineColor, clNone);
  EXPECT_TRUE(target_->Param.Coating);
  ASSERT_EQ(lineCalls.size(), 1u);
  // The colour bar was not changed: it gives the value it was shown with.
  const std::vector<TPropVariant> lineValues = {int32_t(0x0000FF), int32_t(2), true};
  EXPECT_EQ(lineCalls[0], lineValues);
  ASSERT_EQ(faceCalls.size(), 1u);
  // The last value is false because the line's box unticked it; nothing clicked it directly.
  const std::vector<TPropVariant> faceValues = {int32_t(0x00FF00), int32_t(0), false};
  EXPECT_EQ(faceCalls[0], faceValues);
}

TEST_F(CouplingTest, GroupRunBoxesActAsRadioButtons) {
  TValuePool *run = Add(SubGroupRun);
  Open();
  // Fields 1, 2 and 3 form the group: ticking 2 clears 1, then ticking 3 clears 2. Field 0 is
  // clicked last to show that it clears nothing.
  Click(Check(run, 1));
  Click(Check(run, 2));
  EXPECT_FALSE(Check(run, 1)->isChecked());
  EXPECT_TRUE(Check(run, 2)->isChecked());
  Click(Check(run, 3));
  EXPECT_FALSE(Check(run, 2)->isChecked());
  EXPECT_TRUE(Check(run, 3)->isChecked());
  Click(Check(run, 0));
  EXPECT_TRUE(Check(run, 3)->isChecked()); // "ドラッグ可" belongs to no group
}

TEST_F(CouplingTest, NothingCountsAsChangedBeforeTheBoxOpens) {
  TValuePool *run = Add(SubGroupRun);
  // The clicks do tick the boxes, but with no Open call nothing is passed on, so the group rule
  // does not run and Release finds nothing to write.
  Click(Check(run, 1));
  Click(Check(run, 2));
  EXPECT_TRUE(Check(run, 1)->isChecked()); // not mediated either
  EXPECT_FALSE(run->Modified());
  EXPECT_EQ(root_->Release(), 0);
}

TEST_F(CouplingTest, AColourBoxTakesTheSampleColourOnAPress) {
  TP1Graphic sample;
  sample.SetBackColor(0x123456);
  // Only the address is handed over, so sample has to outlive the clicks on the colour box.
  widgets_.ColorPalette = &sample;
  TValuePool *face = Add(SubFace, {int32_t(clNone)});
  Open();
  auto *box = Editor<TColorBoxA>(face, 0);
  // clNone is shown as a transparent box, while the value stays clNone.
  EXPECT_TRUE(box->Graphic()->Transparent());
  EXPECT_EQ(box->Value(), TPropVariant(int32_t(clNone)));
  Reports reports(face->Props(0));
  Click(box->Graphic());
  EXPECT_EQ(box->Value(), TPropVariant(int32_t(0x123456)));
  ASSERT_EQ(reports.values.size(), 1u);
  Click(box->Graphic()); // the same colour again: no report
  EXPECT_EQ(reports.values.size(), 1u);
  // The target is written only here; until then the colour exists in the box alone.
  root_->Release();
  EXPECT_EQ(target_->Param.FaceColor, 0x123456);
}

TEST_F(CouplingTest, TheMousePickMeasuresFromItsOriginAsAPoint) {
  // An origin far down a tall screen: packed as X * 1000 + Y it would read
  // back as (4, 200).
  TPanelValues shown(Sub(SubRotateAt).Input);
  // Packing would give 3 * 1000 + 1200 = 4200, and the Y part would spill over into X.
  shown.Origin = {3, 1200};
  TValuePool *rotate = Add(SubRotateAt, shown);
  Open();
  // Field 5 is the pick button; the position it measures goes into fields 3 and 4.
  auto *pick = Editor<TXYPosition>(rotate, 5);
  EXPECT_EQ(pick->Button()->text(), QStringLiteral("マウスで指定"));
  auto *panel = static_cast<QWidget *>(rotate->Panel());
  // The local position stays at (5, 5) and only the global one changes, so the results show that
  // the pick measures in screen coordinates.
  auto move = [&](QPoint aGlobal) {
    QMouseEvent event(QEvent::MouseMove, QPointF(5, 5), QPointF(aGlobal), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &event);
  };
  Click(pick->Button());
  ASSERT_TRUE(pick->Tracking());
  // Less the origin (3, 1200) this gives 103 - 3 = 100 and 1250 - 1200 = 50.
  move({103, 1250});
  EXPECT_EQ(Editor<TNumInput>(rotate, 3)->Value(), TPropVariant(int32_t(100)));
  EXPECT_EQ(Editor<TNumInput>(rotate, 4)->Value(), TPropVariant(int32_t(50)));
  // A point left of and above the origin gives negative numbers: 0 - 3 = -3 and 1100 - 1200 =
  // -100.
  move({0, 1100});
  EXPECT_EQ(Editor<TNumInput>(rotate, 3)->Value(), TPropVariant(int32_t(-3)));
  EXPECT_EQ(Editor<TNumInput>(rotate, 4)->Value(), TPropVariant(int32_t(-100)));
  // Picked numbers count as changes, just as typed ones do.
  EXPECT_TRUE(rotate->Props(3)->Modified());

  // The press only ends the tracking. Its own position, which would give X = 7, is not taken over.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(10, 10), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(panel, &press);
  EXPECT_FALSE(pick->Tracking());
  // Would give X = 500 if the pick were still tracking; the field has to keep -3.
  move({503, 1700});
  EXPECT_EQ(Editor<TNumInput>(rotate, 3)->Value(), TPropVariant(int32_t(-3)));
}

// A figure with a media file, refusing or taking names as told.
class TTestMedia : public TTestRect, public IQvMediaPlay {
  LUMORA_OBJECT(TTestMedia, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.Name = QStringLiteral("テストメディア");
    return info;
  }
  QString FileName() const override { return file; }
  void SetFileName(const QString &aFile) override { file = aFile; }
  // Remembers who was asked and answers with valid, so a test can tell a refused name from one
  // that was not checked at all.
  bool IsValidFileName(TCommonObj *aObj, const QString &) override {
    asked = aObj;
    return valid;
  }
  QString file = QStringLiteral("a.wav");
  bool valid = true;
  // Null means that no check has taken place; a test resets it before looking for one.
  TCommonObj *asked = nullptr;

protected:
  TTestMedia() : TTestRect(DefaultParam(QStringLiteral("テストメディア"))) {}
};

// Differs from TTestMedia in its form type. It still has the media interface, so a test can see
// which of the two decides where a file name goes.
class TTestPicture : public TTestMedia {
  LUMORA_OBJECT(TTestPicture, TTestMedia)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestMedia::GetObjInfo();
    info.FormType = {otSurface, otPicture};
    return info;
  }

protected:
  TTestPicture() = default;
};

// The cases run in order on one target, so each starts from what the earlier ones left.
TEST_F(CouplingTest, BuiltInWritesGoIntoTheTargetsParameters) {
  struct Case {
    TItemType typ;
    TPropVariant value;
    std::function<bool(const TTestRect &)> holds;
  };
  // Some rows depend on the one before: ItNoLine true clears the colour, the first false turns
  // that into black, and the second false leaves the black alone. Others show limits: the text "x"
  // gives priority 0, and a width of 300 is cut to 255. ItCustom writes nothing, so the text is
  // still "t".
  const Case cases[] = {
      {ItName, QStringLiteral("新"), [](auto &o) { return o.Name == QStringLiteral("新"); }},
      {ItPriority, QStringLiteral("x"), [](auto &o) { return o.Param.Priority == 0; }},
      {ItPriority, int32_t(42), [](auto &o) { return o.Param.Priority == 42; }},
      {ItRocking, true, [](auto &o) { return o.Param.Rocking; }},
      {ItLineWidth, int32_t(300), [](auto &o) { return o.Param.Width == 255; }},
      {ItLineColor, int32_t(0x112233), [](auto &o) { return o.Param.LineColor == 0x112233; }},
      {ItNoLine, true, [](auto &o) { return o.Param.LineColor == clNone; }},
      {ItNoLine, false, [](auto &o) { return o.Param.LineColor == clBlack; }},
      {ItNoLine, false, [](auto &o) { return o.Param.LineColor == clBlack; }},
      {ItFaceColor, int32_t(0x445566), [](auto &o) { return o.Param.FaceColor == 0x445566; }},
      {ItNoFace, true, [](auto &o) { return !o.Param.Coating; }},
      {ItPageFace, false, [](auto &o) { return o.Param.Coating; }},
      {ItTransparency, int32_t(40), [](auto &o) { return o.Param.Transparency == 40; }},
      {ItText, QStringLiteral("t"), [](auto &o) { return o.Param.Text == QStringLiteral("t"); }},
      {ItCustom, QStringLiteral("t2"), [](auto &o) { return o.Param.Text == QStringLiteral("t"); }},
  };
  target_->Param.LineColor = 0x010101;
  for (const Case &c : cases) {
    WriteItem(target_, c.typ, c.value);
    // The item's number is added to the message, since every case fails on this same line.
    EXPECT_TRUE(c.holds(*target_)) << int(c.typ);
  }
  target_->Param.LineColor = 0x010101;
  // Black is put in only where there was no colour, so 0x010101 survives.
  WriteItem(target_, ItNoLine, false); // a colour stays when unticked
  EXPECT_EQ(target_->Param.LineColor, 0x010101);
}

TEST_F(CouplingTest, AFileFieldGoesThroughTheMediaInterface) {
  auto *page = static_cast<TCustomCompo *>(CurrentWorkPage(TCoreContext::Get()));
  auto *media = static_cast<TTestMedia *>(page->AddObj(NewObject<TTestMedia>()));
  auto *picture = static_cast<TTestPicture *>(page->AddObj(NewObject<TTestPicture>()));

  WriteItem(media, ItFile, QStringLiteral("b.wav"));
  // The object passed to the check is the one being written.
  EXPECT_EQ(media->asked, media);
  EXPECT_EQ(media->file, QStringLiteral("b.wav"));
  media->valid = false;
  WriteItem(media, ItFile, QStringLiteral("c.mp4"));
  // A refused name leaves the earlier file in place.
  EXPECT_EQ(media->file, QStringLiteral("b.wav"));
  media->asked = nullptr;
  // valid is still false here, so a check would refuse; asked staying null shows that none was
  // made.
  WriteItem(media, ItFile, QStringLiteral("b.wav")); // the same name is not checked
  EXPECT_EQ(media->asked, nullptr);

  WriteItem(picture, ItFile, QStringLiteral("p.png")); // a picture keeps it in its text
  EXPECT_EQ(picture->Param.Text, QStringLiteral("p.png"));
  // The media interface is passed over for a picture, so its file keeps the starting name.
  EXPECT_EQ(picture->file, QStringLiteral("a.wav"));
  WriteItem(target_, ItFile, QStringLiteral("p.png")); // no media: left alone
  EXPECT_NE(target_->Param.Text, QStringLiteral("p.png"));
}

} // namespace
} // namespace lumora::test
