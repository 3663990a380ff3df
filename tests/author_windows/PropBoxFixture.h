#pragma once
// The grounds of the property box tests: kinds whose catalogue records
// pick each row of the panel choice, action objects whose own parameters
// pick the rest, an object with a panel of its own, and a program context
// with an empty author book in which boxes are opened offscreen.
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <memory>

#include "author_windows/PropBox.h"
#include "core/drawable/ActionObj.h"
#include "shell/undo/AbUndo.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/ProgramAbUndo.h"

namespace lumora::test {

LUMORA_DRAW_TEST_KIND(TBoxSystemShown, "テスト系表示", ({otSurface, otSystem}), ({atShow}))
LUMORA_DRAW_TEST_KIND(TBoxSystemAct, "テスト系動作", ({otSystem}), ({}))
LUMORA_DRAW_TEST_KIND(TBoxBlock, "テストブロック", ({otSurface, otActBlock}), ({atShow, atDrag}))
LUMORA_DRAW_TEST_KIND(TBoxTrace, "テスト軌跡", ({otSurface}), ({awTrace}))
LUMORA_DRAW_TEST_KIND(TBoxPageButton, "テスト頁ボタン", ({otSurface}), ({awPage, atShow}))
LUMORA_DRAW_TEST_KIND(TBoxGuide, "基準線", ({otSurface}), ({atShow}),
                      static constexpr bool kHasPropBox = false;)
LUMORA_DRAW_TEST_KIND(TBoxFigure, "テスト図形", ({otLine, otSurface}), ({atShow}))
LUMORA_DRAW_TEST_KIND(TBoxTool, "テスト道具", ({otSurface}), ({atShow}),
                      static constexpr TKindPanels kPanels = TKindPanels::NamesOnly;)

// A single-link action without abilities of its own class: its own kind
// name and ActType pick the row.
class TBoxAct : public TSingleLinkAction {
  LUMORA_OBJECT(TBoxAct, TSingleLinkAction)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info;
    info.IndexNo = -1;
    info.ClassName = QStringLiteral("アクション");
    info.Name = QStringLiteral("テスト箱動作");
    info.FormType = {otAction};
    return info;
  }
  void CreateMode(TSysMode) override {
    FMaker = std::make_unique<TActMake>(this);
    FLink = std::make_unique<TActLink>(this, nullptr);
  }

protected:
  TBoxAct() : TSingleLinkAction(Param0()) {}
  static TObjParam Param0() {
    TObjParam param;
    param.ObjName = QStringLiteral("テスト箱動作");
    param.Layer = 10;
    param.Width = 1;
    param.Grabs = 1;
    param.FaceColor = clNone;
    return param;
  }
};

// The same action of a kind whose class chooses its panels.
template <TKindPanels Panels, bool LinkPanel = true> class TBoxPanelsAct : public TBoxAct {
  LUMORA_OBJECT(TBoxPanelsAct, TBoxAct)
public:
  static constexpr TKindPanels kPanels = Panels;
  static constexpr bool kLinkPanel = LinkPanel;

protected:
  TBoxPanelsAct() = default;
};

class TBoxMultiLink : public TMultiLink {
public:
  using TMultiLink::TMultiLink;
  bool CanLink(TCommonObj *aObj) override { return aObj != nullptr; }
};

// A multi-link action of the same kind.
class TBoxMultiAct : public TMultiLinkAction {
  LUMORA_OBJECT(TBoxMultiAct, TMultiLinkAction)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TBoxAct::GetObjInfo();
    info.Name = QStringLiteral("テスト箱複動作");
    return info;
  }
  void CreateMode(TSysMode) override {
    FMaker = std::make_unique<TActMake>(this);
    FLink = std::make_unique<TBoxMultiLink>(this, nullptr);
  }

protected:
  TBoxMultiAct() : TMultiLinkAction(Param0()) {}
  static TObjParam Param0() {
    TObjParam param;
    param.ObjName = QStringLiteral("テスト箱複動作");
    param.Grabs = 1;
    param.FaceColor = clNone;
    return param;
  }
};

// aInfo as the kind aName, with aType among its forms.
inline TObjInfo WithForm(TObjInfo aInfo, const QString &aName, TObjType aType) {
  aInfo.Name = aName;
  aInfo.FormType.Include(aType);
  return aInfo;
}

// A figure with a line of its own, and one that is a text object too.
class TBoxLined : public TTestRect {
  LUMORA_OBJECT(TBoxLined, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    return WithForm(TTestRect::GetObjInfo(), QStringLiteral("テスト線付き"), otLine);
  }

protected:
  explicit TBoxLined(const QString &aKind = QStringLiteral("テスト線付き"))
      : TTestRect(DefaultParam(aKind)) {}
};

class TBoxText : public TBoxLined {
  LUMORA_OBJECT(TBoxText, TBoxLined)
public:
  static TObjInfo GetObjInfo() {
    return WithForm(TBoxLined::GetObjInfo(), QStringLiteral("テスト文字"), otText);
  }

protected:
  TBoxText() : TBoxLined(QStringLiteral("テスト文字")) {}
};

// A figure with a panel of its own on the last tab: one number, written
// into Param.Value2 by its callback.
class TBoxOwn : public TTestRect, public IfOwnProp {
  LUMORA_OBJECT(TBoxOwn, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.Name = QStringLiteral("テスト独自");
    return info;
  }
  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    static const std::vector<TPropInfo> table{[] {
      TPropInfo info;
      info.Cap = QStringLiteral("値");
      info.Pos = {20, 5};
      info.Typ = ItCustom;
      info.Item = &PropTables().Kind(InNumLeft);
      return info;
    }()};
    aPropIF.AddPanel(aPages[4], QStringLiteral("独自"), 32, TPanelValues(table, {Param.Value2()}),
                     [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
                       if (!v[0].IsEmpty()) aObj->Param.SetValue2(v[0].AsInt());
                     });
  }

protected:
  TBoxOwn() : TTestRect(DefaultParam(QStringLiteral("テスト独自"))) {}
};

// The program context with an empty author book (page 1 the work page, its
// undo stack recording), messages recorded, and one box at a time.
class BoxTest : public BookFixture {
protected:
  void SetUp() override {
    BookFixture::SetUp();
    TPropertyBox::LastPropPage(TCoreContext::Get()) = 0;
    auto box = std::make_unique<TRecordBox>();
    messages_ = box.get();
    SetMessageBox(std::move(box));
    book_->WorkPage->Open(1);
    ASSERT_NE(ProgramAbUndo(), nullptr);
  }
  void TearDown() override {
    server_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetMessageBox(nullptr);
    BookFixture::TearDown();
  }

  TCustomCompo &Page() const { return *book_->WorkPage; }
  template <class T> T *Put(double x = 100, double y = 100) {
    std::unique_ptr<T> made = NewObject<T>();
    made->ReName(0);
    auto *obj = static_cast<T *>(Page().AddObj(std::move(made)));
    if constexpr (std::is_base_of_v<TTestRect, T>)
      obj->Place({{x, y}, {x + 100, y}, {x + 100, y + 50}, {x, y + 50}});
    return obj;
  }
  TPropBoxServer *Open(TCommonObj *aObj) {
    server_ = TPropBoxServer::OpenBox(TCoreContext::Get(), aObj, nullptr, [this] {
      ++closed_;
      server_.reset();
    });
    return Server();
  }
  TPropBoxServer *Server() const { return static_cast<TPropBoxServer *>(server_.get()); }
  TPropertyBox *Box() const { return Server() ? Server()->Box() : nullptr; }

  // The pool of the box built from sub-panel aNo (the first one).
  TValuePool *PoolOf(TSubPanelNo aNo) const {
    const TPropInfo *first = &PropTables().Sub(aNo).Input.front();
    TPropRoot &root = Server()->Root();
    for (int i = 0; i < root.Count(); ++i)
      if (TEntry *entry = root.Pool(i)->Entry(); entry && entry->GetPropDefs(0) == first)
        return root.Pool(i);
    return nullptr;
  }
  // The pool of an own panel, by its title.
  TValuePool *PoolTitled(const QString &aTitle) const {
    TPropRoot &root = Server()->Root();
    for (int i = 0; i < root.Count(); ++i)
      if (TEntry *entry = root.Pool(i)->Entry(); entry && entry->Title() == aTitle)
        return root.Pool(i);
    return nullptr;
  }
  static TPropEdit *Edit(TValuePool *aPool, int aRecord) {
    return aPool ? TPropWidgets::Editor(aPool->FieldOfRecord(aRecord)) : nullptr;
  }
  // The teacher puts aValue into field aRecord of sub-panel aNo.
  void Set(TSubPanelNo aNo, int aRecord, const TPropVariant &aValue) {
    TPropEdit *edit = Edit(PoolOf(aNo), aRecord);
    ASSERT_NE(edit, nullptr) << int(aNo) << " / " << aRecord;
    edit->SetValue(aValue);
    // Not every control reports a value put in by code (a colour swatch).
    edit->ValueChange();
  }
  void SetTitled(const QString &aTitle, int aRecord, const TPropVariant &aValue) {
    TPropEdit *edit = Edit(PoolTitled(aTitle), aRecord);
    ASSERT_NE(edit, nullptr) << aTitle.toStdString() << " / " << aRecord;
    edit->SetValue(aValue);
    edit->ValueChange();
  }
  TPropVariant Shown(TSubPanelNo aNo, int aRecord) const {
    TPropEdit *edit = Edit(PoolOf(aNo), aRecord);
    return edit ? edit->Value() : TPropVariant();
  }
  void Apply() { Box()->OkBotton->click(); }
  // The operators of the undo records, oldest first.
  static std::vector<int> Operators() {
    std::vector<int> ops;
    for (const auto &record : ProgramAbUndo()->Records())
      if (auto *obj = dynamic_cast<TUndoObj *>(record.get())) ops.push_back(obj->FOperator);
    return ops;
  }

  std::unique_ptr<TAbPropServ> server_;
  int closed_ = 0;
  TRecordBox *messages_ = nullptr;
};

} // namespace lumora::test
