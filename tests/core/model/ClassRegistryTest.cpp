// The class registry: choice of class by kind name and mode, creation by
// name, the making context's object from a record, the palette order.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/drawable/DummyDrawObj.h"
#include "core/model/NullObj.h"
#include "core/stream/MetaStream.h"
#include "platform/system/PlatformContext.h"
#include "tests/core/model/ModelTestClasses.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class ClassRegistryTest : public ModelTest {
protected:
  // The record of an object of the given kind, as a stream at position 0.
  void RecordOf(const QString &aKind, TMetaStream &aStream, const QString &aText = QString()) {
    // A plain test figure writes the record whatever aKind says. Only the stored name differs, so
    // a record can also name a kind that has no class or cannot be made in the current mode.
    std::unique_ptr<TTestFigure> figure = Figure(QStringLiteral("src"), Square(0, 0, 10));
    figure->Param.ObjName = aKind;
    figure->Param.Text = aText;
    figure->SaveToStream(aStream);
    // Loading reads from the current position, which after saving is the end of the record.
    aStream.SetPosition(0);
  }
};

TEST_F(ClassRegistryTest, ChoosesTheClassOfTheKindForTheMode) {
  struct Case {
    const char16_t *kind;
    TSysMode mode;
    const TObjClass *expected; // null: no class
  };
  // テスト対 belongs to two classes, one for each mode, so its name alone does not settle the class.
  const Case cases[] = {
      {u"テスト対", smAuthor, &ObjClassOf<TTestPairA>()},
      {u"テスト対", smExec, &ObjClassOf<TTestPairE>()},
      {u"テスト両方", smExec, &ObjClassOf<TTestBoth>()},     // otBoth in its form type
      {u"テスト図形", smAuthor, &ObjClassOf<TTestFigure>()}, // neither author nor exec
      {u"テスト図形", smExec, &ObjClassOf<TTestFigure>()},
      {u"テスト基準線", smAuthor, &ObjClassOf<TTestGuide>()},
      {u"テスト基準線", smExec, nullptr}, // author only
      {u"ﾃｽﾄ図形", smAuthor, nullptr},    // width matters
      {u"未登録", smAuthor, nullptr},
      {u"", smAuthor, nullptr},
  };
  for (const Case &c : cases) {
    const QString kind = QString::fromUtf16(c.kind);
    SCOPED_TRACE(kind.toStdString());
    // The mode has to be set before the look-ups, which read it when they are called; one list
    // serves all the cases.
    Info().SysMode = c.mode;
    const TObjInfo info = ObjClassList().GetInfo(kind);
    EXPECT_EQ(info.ObjClass, c.expected);
    std::unique_ptr<TCommonObj> obj = ObjClassList().CreateObject(kind);
    if (c.expected) {
      ASSERT_TRUE(obj);
      EXPECT_EQ(&obj->ClassType(), c.expected);
    } else {
      // An unknown kind is an ordinary answer, not an error: the info comes back empty and no
      // object is made.
      EXPECT_TRUE(info.Name.isEmpty());
      EXPECT_FALSE(obj);
    }
  }
}

TEST_F(ClassRegistryTest, AListTakesTheModeOfTheMakingContextItBelongsTo) {
  // The program's making context stays in author mode: a list of its own
  // follows only the making context it is given, and makes author classes
  // without one.
  Info().SysMode = smAuthor;
  // Declared before the list, so it is destroyed after it; the list goes on reading this object
  // once SetMakeInfo has been given its address.
  TMakeInfo2 presenting(TCoreContext::Get());
  presenting.SysMode = smExec;
  TObjClassList list(TPlatformContext::Get());
  list.Add(ObjClassOf<TTestPairA>());
  list.Add(ObjClassOf<TTestPairE>());
  const QString kind = QStringLiteral("テスト対");
  EXPECT_EQ(list.ClassOf(kind), &ObjClassOf<TTestPairA>());
  list.SetMakeInfo(&presenting);
  // The same kind was looked up just before, so this also shows that an earlier answer does not
  // outlive a change of making context.
  EXPECT_EQ(list.ClassOf(kind), &ObjClassOf<TTestPairE>());
  std::unique_ptr<TCommonObj> made = list.CreateObject(kind);
  ASSERT_TRUE(made);
  EXPECT_EQ(&made->ClassType(), &ObjClassOf<TTestPairE>());
  // Changing the mode is enough: the list sees it without another SetMakeInfo.
  presenting.SysMode = smAuthor;
  EXPECT_EQ(list.ClassOf(kind), &ObjClassOf<TTestPairA>());
}

TEST_F(ClassRegistryTest, AListMadeWhereAFreedOneWasDoesNotAnswerFromItsLookUps) {
  // Look-ups are remembered for a list's state: a new list in the same
  // memory, as the next program context's, must not be taken for the old.
  alignas(TObjClassList) unsigned char place[sizeof(TObjClassList)];
  const QString kind = QStringLiteral("テスト図形");
  // Placement new puts both lists at the same address, so the address cannot tell them apart.
  // Nothing else frees them, which is why each destructor is called by hand.
  auto *first = new (place) TObjClassList(TPlatformContext::Get());
  first->Add(ObjClassOf<TTestFigure>());
  EXPECT_EQ(first->GetInfo(kind).ObjClass, &ObjClassOf<TTestFigure>());
  first->~TObjClassList();
  auto *second = new (place) TObjClassList(TPlatformContext::Get());
  // As many changes as the first had, so a count of its own would match.
  second->Add(ObjClassOf<TTestGuide>());
  // The second list holds only TTestGuide, so the kind is unknown to it. An answer left over from
  // the first list would be TTestFigure's class.
  EXPECT_EQ(second->GetInfo(kind).ObjClass, nullptr);
  second->~TObjClassList();
}

TEST_F(ClassRegistryTest, AskingForBothTakesTheFirstClassOfTheKind) {
  // With otBoth neither class of the pair is ruled out, and TTestPairA comes first in the
  // registry. Asking for otExec passes over it to TTestPairE.
  EXPECT_EQ(ObjClassList().GetObjClass(QStringLiteral("テスト対"), otBoth),
            &ObjClassOf<TTestPairA>());
  EXPECT_EQ(ObjClassList().GetObjClass(QStringLiteral("テスト対"), otExec),
            &ObjClassOf<TTestPairE>());
}

TEST_F(ClassRegistryTest, AuthorObjectIgnoresTheMode) {
  Info().SysMode = smExec;
  std::unique_ptr<TCommonObj> obj = ObjClassList().AuthorObject(QStringLiteral("テスト基準線"));
  ASSERT_TRUE(obj);
  EXPECT_EQ(&obj->ClassType(), &ObjClassOf<TTestGuide>());
  // The same kind in the same mode: the ordinary way finds no class, as this one is for authors
  // only.
  EXPECT_FALSE(ObjClassList().CreateObject(QStringLiteral("テスト基準線")));
}

TEST_F(ClassRegistryTest, CreatedObjectHasFreshIdAndDefaultName) {
  std::unique_ptr<TCommonObj> a = ObjClassList().CreateObject(QStringLiteral("テスト図形"));
  std::unique_ptr<TCommonObj> b = ObjClassList().CreateObject(QStringLiteral("テスト図形"));
  ASSERT_TRUE(a && b);
  // Ids count up by one from clock_ * 62, so two objects made at the same clock value still
  // differ.
  EXPECT_EQ(a->Id(), clock_ * 62);
  EXPECT_EQ(b->Id(), clock_ * 62 + 1);
  // The default name is the kind followed by the id's text form in square brackets, so it is as
  // distinct as the id.
  EXPECT_EQ(a->Name, QStringLiteral("テスト図形[") + TMakeInfo2::TNameParent::IdToText(a->Id()) +
                         QLatin1Char(']'));
  // A class whose maker is missing (the null object) is named all the same.
  std::unique_ptr<TCommonObj> null = ObjClassList().CreateObject(QStringLiteral("空OBJ"));
  ASSERT_TRUE(null);
  EXPECT_EQ(null->Name, QStringLiteral("空OBJ[") + TMakeInfo2::TNameParent::IdToText(null->Id()) +
                            QLatin1Char(']'));
}

TEST_F(ClassRegistryTest, ClassDescriptorsKnowTheirParentsAndWhetherTheyCanBeMade) {
  const TObjClass &figure = ObjClassOf<TTestPairA>();
  EXPECT_TRUE(figure.InheritsFrom(ObjClassOf<TRepreLeaf>()));
  EXPECT_TRUE(figure.InheritsFrom(ObjClassOf<TCommonObj>()));
  EXPECT_FALSE(figure.InheritsFrom(ObjClassOf<TCustomCompo>()));
  EXPECT_EQ(figure.ClassParent(), &ObjClassOf<TTestFigure>());
  EXPECT_STREQ(figure.ClassName(), "TTestPairA");
  EXPECT_TRUE(ObjClassOf<TRepreLeaf>().IsAbstract());
  // Asking an abstract class for an object gives null instead of raising.
  EXPECT_FALSE(ObjClassOf<TRepreLeaf>().Create());
  EXPECT_EQ(figure.GetObjInfo().ObjClass, &figure);
  // The composite's kind name comes from its class's catalogue record.
  std::unique_ptr<TTestPage> page = Page();
  EXPECT_EQ(page->Param.ObjName, QStringLiteral("テスト頁"));
}

TEST_F(ClassRegistryTest, RecordMakesObjectOfItsKindAndTellsItTheFileName) {
  TMetaStream stream;
  RecordOf(QStringLiteral("テスト対"), stream, QStringLiteral("file.wav"));
  Info().SysMode = smExec;
  std::unique_ptr<TCommonObj> obj = Info().LoadFromStream(stream);
  ASSERT_TRUE(obj);
  EXPECT_EQ(&obj->ClassType(), &ObjClassOf<TTestPairE>());
  // On loading, the record's text reaches the object as a data entry whose key, ファイル名, means "file
  // name".
  EXPECT_EQ(static_cast<TTestFigure *>(obj.get())->DataLog,
            QStringList{QStringLiteral("ファイル名=file.wav")});
  EXPECT_EQ(stream.Position(), 4); // behind the size field
  stream.Seek(0, TSeekOrigin::soEnd);
  EXPECT_FALSE(Info().LoadFromStream(stream)); // at the end: none
}

TEST_F(ClassRegistryTest, KindOfNoClassOfTheModeLoadsAsPlaceholder) {
  // The first kind has a class, but for author mode only. The stored kind must survive in each
  // case, so that the placeholder can still tell what it stands for.
  for (const char16_t *kind : {u"テスト基準線", u"未登録の種類", u"テスト例外"}) {
    const QString name = QString::fromUtf16(kind);
    SCOPED_TRACE(name.toStdString());
    TMetaStream stream;
    RecordOf(name, stream, QStringLiteral("stored text"));
    Info().SysMode = smExec;
    std::unique_ptr<TCommonObj> obj = Info().LoadFromStream(stream);
    ASSERT_TRUE(obj);
    EXPECT_EQ(&obj->ClassType(), &ObjClassOf<TDummyDrawObj>());
    EXPECT_EQ(obj->Param.ObjName, QStringLiteral("仮オブジェクト"));
    // The wanted kind takes the place of the stored text, because ObjName now holds the
    // placeholder's own kind.
    EXPECT_EQ(obj->Param.Text, name);
    EXPECT_EQ(obj->Param.Width, 1); // the rest of the stored parameters
    EXPECT_EQ(obj->Param.FaceColor, clWhite);
    EXPECT_EQ(stream.Position(), 4);
  }
}

TEST_F(ClassRegistryTest, OldLauncherKindLoadsAsItsSuccessor) {
  const QString old = QStringLiteral("ACTスターター");
  // The old name resolves to the successor's class, yet CreateObject refuses to make a new object
  // under it. Only loading a record follows the old name through.
  EXPECT_EQ(ObjClassList().GetInfo(old).ObjClass, &ObjClassOf<TTestLaunch>());
  EXPECT_FALSE(ObjClassList().CreateObject(old));
  TMetaStream stream;
  RecordOf(old, stream);
  std::unique_ptr<TCommonObj> obj = Info().LoadFromStream(stream);
  ASSERT_TRUE(obj);
  EXPECT_EQ(&obj->ClassType(), &ObjClassOf<TTestLaunch>());
}

TEST_F(ClassRegistryTest, RecordTooShortForItsHeaderRaisesBehindTheSizeField) {
  TMetaStream stream;
  // The size field announces two bytes and two follow, so the stream agrees with its own size and
  // it is the header that does not fit.
  stream.WriteBuffer(int32_t(2));
  stream.WriteBuffer(uint16_t(0xCCCD));
  stream.SetPosition(0);
  EXPECT_THROW(Info().LoadFromStream(stream), EReadError);
  // Even after the exception the size field counts as read, leaving the stream where a successful
  // load leaves it.
  EXPECT_EQ(stream.Position(), 4);
}

TEST_F(ClassRegistryTest, PaletteOrderIsStableByCatalogueNumber) {
  // Registration order: 空OBJ -1, 仮オブジェクト -1, テスト図形 100, the pairs
  // and others 100, ..., テスト頁 -1, テストグループ 200.
  ObjClassList().LoadPaletteIdx(QStringLiteral("[図形]\n"
                                               "テスト図形=9999\n"
                                               "テスト頁=1\n"
                                               "自在曲線=5\n"
                                               "; comment\n"));
  // Class names are collected rather than kinds, since the two classes of テスト対 would look the same
  // by kind.
  QStringList order;
  for (int i = 0; i < ObjClassList().Count(); ++i)
    order << QString::fromLatin1(ObjClassList().Items(i).ClassName());
  // Classes with equal numbers keep their registration order. The entry of 9999 does not send
  // テスト図形 to the end: TTestFigure still leads the classes numbered 100, and TTestGroup with 200
  // comes after them.
  EXPECT_EQ(order,
            QStringList({"TNullObj", "TDummyDrawObj", "TTestPage", "TTestFigure", "TTestPairA",
                         "TTestPairE", "TTestBoth", "TTestGuide", "TTestLaunch", "THexLeaf",
                         "TTestBroken", "TTestGroup", "TTestAction"}));
}

TEST_F(ClassRegistryTest, PaletteListIsWrittenBySectionInRegistryOrder) {
  const QString text = ObjClassList().PaletteListText();
  EXPECT_TRUE(text.startsWith(QStringLiteral("[ダミー]\n空OBJ=-1\n仮オブジェクト=-1\n\n[テスト]\n"
                                             "テスト図形=100\nテスト対=100\n")))
      << text.toStdString();
  // TTestPairA and TTestPairE share kind and section, so a line for each class would repeat the
  // key.
  EXPECT_EQ(text.count(QStringLiteral("テスト対=")), 1); // one key per kind and section

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString old = QDir::currentPath();
  // SavePaletteList takes no path and writes to the current directory. The old directory is
  // restored straight after the call, before an ASSERT could end the test and leave later tests in
  // a folder that is deleted with dir.
  QDir::setCurrent(dir.path());
  ObjClassList().SavePaletteList();
  QDir::setCurrent(old);
  QFile file(dir.filePath(QStringLiteral("パレット.ini")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(file.readAll()), text);
}

TEST_F(ClassRegistryTest, ContextStartsCleanAndRaisesWhenNotStarted) {
  // These are the same 13 classes the palette order test lists, present before the context is
  // started again.
  EXPECT_EQ(ObjClassList().Count(), 13);
  Info().SysMode = smExec;
  // Starting again gives an empty registry and author mode, so neither classes nor mode carry
  // over. ObjClassList() and Info() are called afresh each time, because a reference kept from
  // before could belong to the old context.
  TCoreContext::Start();
  EXPECT_EQ(ObjClassList().Count(), 0);
  EXPECT_EQ(Info().SysMode, smAuthor);
  TCoreContext::Reset();
  EXPECT_FALSE(TCoreContext::Started());
  // After Reset there is no context to ask, and the accessor raises instead of handing out an
  // empty list.
  EXPECT_THROW(ObjClassList(), Exception);
}

} // namespace
} // namespace lumora::test
