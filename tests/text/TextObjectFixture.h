#pragma once
// The ground of the text-object tests: the program context started in a
// folder of its own with the text classes registered before the program's,
// new ids that never wait for the clock, a page surface for the editor
// windows, the program's format dialog, objects made in either mode, and
// object records written and read back.
#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "app/ProgramClasses.h"
#include "core/model/BaseWindow.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "shell/startup/ProgramStart.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/ObjectRecords.h"
#include "tests/support/StartedContext.h"
#include "text/EditorWin.h"
#include "text/TextBox.h"
#include "text/TextContext.h"
#include "text/TextFormDlg.h"

namespace lumora::test {

// The command that pours a value into a text object or asks for its text.
inline const QString kOwnValue = QStringLiteral("固有値");

// A page surface the editor windows are laid on.
class TTestSurface : public QWidget, public TBaseWindow {
public:
  TTestSurface() { resize(800, 600); }
  void Invalidate(const TRect &, bool) override {}
  TCanvas *Canvas() override { return nullptr; }
};

class TextObjectFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    StartShell(CoreStartup({.RegisterClasses = RegisterProgramClasses,
                            .SystemState = true,
                            .ProgramFolder = dir_.path()}));
    TMakeInfo2::Get().NameParent().SetSleeper([](int) {});
    surface_ = std::make_unique<TTestSurface>();
    SysInfo().SetObjBase(surface_.get());
    dialog_ = MakeTextFormDlg(TextContextOf(TCoreContext::Get()));
  }
  void TearDown() override {
    dialog_.reset();
    QApplication::processEvents();
    if (SystemStarted()) SysInfo().SetObjBase(nullptr);
    surface_.reset();
    TCoreContext::Reset();
  }

  template <class T> static std::unique_ptr<T> Make(TSysMode aMode = smAuthor) {
    SysInfo().SetSysMode(aMode);
    TMakeInfo2::Get().SysMode = aMode;
    std::unique_ptr<T> made = NewObject<T>();
    SysInfo().SetSysMode(smAuthor);
    TMakeInfo2::Get().SysMode = smAuthor;
    if (made->Maker()) made->Maker()->Open();
    made->ReMake();
    return made;
  }

  // The object's record, and an object read back from one (ObjectRecords.h).
  static QByteArray Record(TCommonObj &aObj) { return ObjectRecord(aObj); }
  static std::unique_ptr<TCommonObj> ReadRecord(const QString &aKind, const QByteArray &aRecord,
                                                bool *aConsumed = nullptr) {
    return ReadObjectRecord(aKind, aRecord, aConsumed);
  }
  // The kind name stored at the start of a record's parameter block.
  static QString StoredKind(const QByteArray &aRecord) {
    TMetaStream stream;
    stream.SetBytes(aRecord);
    stream.SetPosition(8);
    QString kind;
    stream.ReadBuffer(kind);
    return kind;
  }
  static QString Text(TCommonObj &aObj) {
    QVariantList v;
    aObj.Value(QStringLiteral("固有値"), v);
    return v.isEmpty() ? QString() : v.first().toString();
  }
  static void SetText(TCustomEditor &aObj, const QString &aText) {
    aObj.Import(aText, nullptr);
    aObj.ReMake();
  }

  QTemporaryDir dir_;
  std::unique_ptr<TTestSurface> surface_;
  std::unique_ptr<TTextFormDlg> dialog_;
};

} // namespace lumora::test
