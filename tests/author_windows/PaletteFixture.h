#pragma once
// The grounds of the palette window and book menu tests: the program
// context with an empty author book, a data root of its own (LUMORA_DATA)
// holding the data folder, a recorded message box and a registry in
// memory, the stamp kind registered, and helpers that write pictures and a
// stamp catalogue into the stamp folder.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "author_windows/StampCatalogue.h"
#include "author_windows/ThumbCache.h"
#include "core/model/CoreContext.h"
#include "core/pictures/StampFactory.h"
#include "core/system/Utilities.h"
#include "media/sound/Sound.h"
#include "media/stamps/Stamp.h"
#include "media/stills/Illust.h"
#include "platform/system/PlatformContext.h"
#include "platform/system/Registry.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {

// A test figure listed in the palette: section Section, palette number
// Index, caption Text; its record names an icon file the program does
// not have, as a class whose picture is not made yet.
#define LUMORA_PALETTE_TEST_KIND(Class, Kind, Section, Index, Text)                                \
  class Class : public TTestRect {                                                                 \
    LUMORA_OBJECT(Class, TTestRect)                                                                \
  public:                                                                                          \
    static TObjInfo GetObjInfo() {                                                                 \
      TObjInfo info = TTestRect::GetObjInfo();                                                     \
      info.IndexNo = Index;                                                                        \
      info.ClassName = QStringLiteral(Section);                                                    \
      info.Name = QStringLiteral(Kind);                                                            \
      info.Caption = QStringLiteral(Text);                                                         \
      info.Hint = QStringLiteral(Kind) + QStringLiteral("を置く");                                 \
      info.FilePath = QStringLiteral("test_icon.bmp");                                             \
      return info;                                                                                 \
    }                                                                                              \
                                                                                                   \
  protected:                                                                                       \
    Class() : TTestRect(DefaultParam(QStringLiteral(Kind))) {}                                     \
  };

// A rebuild's progress that goes on without a window and saves nothing.
class TQuietProgress : public IProgress {
public:
  void Init(const QString &, const QString &, bool) override {}
  void Start(int) override {}
  bool ShowModal() override { return true; }
  void Show() override {}
  bool Advance(const QString &) override { return true; }
  bool DoSave() const override { return false; }
};

class PaletteFixture : public BookFixture {
protected:
  void SetUp() override {
    hadData_ = qEnvironmentVariableIsSet("LUMORA_DATA");
    savedData_ = qgetenv("LUMORA_DATA");
    ASSERT_TRUE(data_.isValid());
    qputenv("LUMORA_DATA", data_.path().toUtf8());
    auto box = std::make_unique<TRecordBox>();
    box_ = box.get();
    SetMessageBox(std::move(box));
    auto registry = std::make_unique<TMemoryRegistry>();
    registry_ = registry.get();
    SetRegistry(std::move(registry));
    BookFixture::SetUp();
    RegisterStampClasses(ObjClassList());
    // The kinds whose files the palette lists from the media folders.
    RegisterSoundClasses(ObjClassList());
    RegisterStillClasses(ObjClassList());
    ResetStampMaker(TCoreContext::Get());
    dataFolder_ = GetDataFolder(TCoreContext::Get());
    stampFolder_ = dataFolder_ + QStringLiteral("/Stamp/");
    ASSERT_TRUE(QDir().mkpath(stampFolder_));
    box_->shown.clear();
  }
  void TearDown() override {
    ResetStampMaker(TCoreContext::Get());
    BookFixture::TearDown();
    SetRegistry(nullptr);
    SetMessageBox(nullptr);
    if (hadData_)
      qputenv("LUMORA_DATA", savedData_);
    else
      qunsetenv("LUMORA_DATA");
  }
  // A picture of one colour written into aFolder; its path.
  static QString WritePicture(const QString &aFolder, const QString &aName, int w, int h,
                              QColor aColor) {
    QDir().mkpath(aFolder);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(aColor);
    const QString path = QDir(aFolder).filePath(aName);
    EXPECT_TRUE(image.save(path));
    return path;
  }
  // The catalogue "Stamp.cds" of the stamp folder with these records, each
  // picture written as a 40 x 20 picture.
  void WriteCatalogue(const std::vector<TCatalogueRecord> &aRecords) {
    TStampCatalogue catalogue;
    for (const TCatalogueRecord &r : aRecords) {
      WritePicture(stampFolder_, BareFileName(r.File), 40, 20, Qt::blue);
      catalogue.Append(r);
    }
    ASSERT_TRUE(
        catalogue.SaveToFile(TPlatformContext::Get(), stampFolder_ + QStringLiteral("Stamp.cds")));
  }
  static TCatalogueRecord Record(const QString &aClass, const QString &aFile, int aSize) {
    TCatalogueRecord r;
    r.Class = aClass;
    r.Caption = aFile.section(u'.', 0, 0);
    r.File = aFile;
    r.Hint = QStringLiteral("ヒント ") + aFile;
    r.Size = aSize;
    return r;
  }

  QTemporaryDir data_;
  QString dataFolder_;
  QString stampFolder_;
  TRecordBox *box_ = nullptr;
  TMemoryRegistry *registry_ = nullptr;
  bool hadData_ = false;
  QByteArray savedData_;
};

} // namespace lumora::test
