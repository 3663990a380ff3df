#pragma once
// The grounds of the property-field tests: the program-wide tables, a
// value tree over stand-in editors (no widgets), and a shown tab sheet on
// which the real editors are built.
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

#include "author_windows/PropEditors.h"
#include "author_windows/PropTree.h"
#include "core/book/ActBlockList.h"
#include "core/model/CoreContext.h"
#include "tests/shell/ShellFixtures.h"

namespace lumora::test {

// An editor without a control: it holds a value, an enabled state, a tick
// for check kinds, and records the coupling messages it gets.
class FakeEdit : public TAbPropEdit {
public:
  explicit FakeEdit(const TPropInfo &aInfo)
      : tag(aInfo.Gid), check(aInfo.Item && aInfo.Item->InputClass == ecBoolBox) {}
  TPropVariant Value() const override { return value; }
  void SetValue(const TPropVariant &aValue) override {
    value = aValue;
    ValueChange();
  }
  bool SetUpValue(const TPropVariant &aValue, bool aEnabled) override {
    SetValue(aValue);
    enabled = aEnabled;
    return true;
  }
  TPropVariant ReleaseValue(TCommonObj *aObject, const TPropInfo &aInfo) override {
    WriteItem(aObject, aInfo.Typ, value);
    return value;
  }
  bool GetEnabled(int &aGid) const override {
    aGid = tag;
    return check ? value.AsBool() : enabled;
  }
  void SetEnabled(int aGid, bool aValue) override {
    if (aGid < 0) enabled = aValue;
  }
  void Notify(int aGid, bool aValue) override {
    notes.push_back({aGid, aValue});
    if (check && tag >= 0 && (aGid < 0 || aGid == tag)) {
      if (value.AsBool() != aValue) SetValue(aValue);
    } else if (aGid < 0) {
      enabled = aValue;
    }
  }
  int Height() const override { return 18; }

  struct Note {
    int gid;
    bool value;
  };
  int tag;
  bool check;
  TPropVariant value;
  bool enabled = true;
  std::vector<Note> notes;
};

// Makes FakeEdits and remembers the records it was asked to build.
class FakeBuilder : public TPanelBuilder {
public:
  QObject *GenPanel(TValuePool &) override { return nullptr; }
  std::unique_ptr<TAbPropEdit> MakeEditor(TValuePool &, const TPropInfo &aInfo) override {
    built.push_back(aInfo);
    return std::make_unique<FakeEdit>(aInfo);
  }
  std::vector<TPropInfo> built;
};

inline FakeEdit *Fake(TValuePool *aPool, int aField) {
  return static_cast<FakeEdit *>(aPool->Props(aField)->Input());
}

// The program-wide tables.
class TablesTest : public ::testing::Test {
protected:
  static const TSubPanel &Sub(TSubPanelNo aNo) { return PropTables().Sub(aNo); }
  static const TInputInfo *Kind(TKindNo aNo) { return &PropTables().Kind(aNo); }
};

// A value tree over stand-in editors; panels are added from sub-panels.
class TreeTest : public TablesTest {
protected:
  TValuePool *Add(TSubPanelNo aNo) {
    TEntry *entry = entries_.Add(TEntrant::Entry(Sub(aNo)));
    return root_.GenItem(*entry);
  }
  // Shows every panel's values, then opens the box for changes.
  void Open() {
    for (int i = 0; i < entries_.Count(); ++i)
      entries_.Entry(i)->SetupValue();
    root_.Enabled = true;
  }

  FakeBuilder builder_;
  TEntryList entries_;
  TPropRoot root_{builder_};
};

// The program context with an empty author book, a shown tab sheet of the
// box's width, and a value tree built as real widgets on it. Messages are
// recorded.
class WidgetTest : public BookFixture {
protected:
  void SetUp() override {
    BookFixture::SetUp();
    auto box = std::make_unique<TRecordBox>();
    box_ = box.get();
    SetMessageBox(std::move(box));
    page_ = std::make_unique<QWidget>();
    page_->resize(185, 460);
    page_->show();
    widgets_.Context = &TCoreContext::Get();
    root_ = std::make_unique<TPropRoot>(widgets_);
  }
  void TearDown() override {
    root_.reset();
    entries_.Clear();
    page_.reset();
    SetMessageBox(nullptr);
    ActBlockRegistry(TCoreContext::Get()).Clear();
    BookFixture::TearDown();
  }
  // A panel of the sub-panel aNo on the page, showing aValues.
  TValuePool *Add(TSubPanelNo aNo, const TPanelValues &aValues) {
    TEntry *entry = entries_.Add(TEntrant::Entry(Sub(aNo)));
    entry->SetPage(page_.get());
    entry->SetValues(aValues);
    TValuePool *pool = root_->GenItem(*entry);
    entry->SetupValue();
    return pool;
  }
  // The same with the values of its first records, in order.
  TValuePool *Add(TSubPanelNo aNo, std::initializer_list<TPropVariant> aFirst = {}) {
    return Add(aNo, TPanelValues(Sub(aNo).Input, aFirst));
  }
  void Open() { root_->Enabled = true; }
  static const TSubPanel &Sub(TSubPanelNo aNo) { return PropTables().Sub(aNo); }
  static const TInputInfo *Kind(TKindNo aNo) { return &PropTables().Kind(aNo); }
  template <class T> static T *Editor(TValuePool *aPool, int aField) {
    return dynamic_cast<T *>(TPropWidgets::Editor(aPool->Props(aField)));
  }

  TRecordBox *box_ = nullptr;
  std::unique_ptr<QWidget> page_;
  TPropWidgets widgets_;
  TEntryList entries_;
  std::unique_ptr<TPropRoot> root_;
};

} // namespace lumora::test
