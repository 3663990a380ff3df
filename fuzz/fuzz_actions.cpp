// Fuzzes the record readers of action objects (single and multi link, the
// current and the oldest option layout), action containers and tables,
// the distributor, the group "グループ", the action "アクション", the page
// actions and the page buttons, the copy action "コピー＆複数ペースト" and
// the tray "OBJ台" of either mode, with the work that follows a load:
// resolving links and re-making (and, for the page actions and buttons in
// presentation, a run and the idle time after it). The first byte picks the
// class and the mode (bit 7 the copy action; bit 6 the page actions and
// buttons; the low bits 3 the tray, bit 3 its presentation class), the rest
// is the stored data.
// Bad data must end in lumora::Exception, never in a crash, a read out of
// bounds or a huge allocation.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "app/ProgramClasses.h"
#include "core/drawable/ActionObj.h"
#include "core/drawable/CoreClasses.h"
#include "core/drawable/CustomTable.h"
#include "core/drawable/LinkableContnr.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/stream/MetaStream.h"
#include "fuzz/FuzzApp.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Exception.h"
#include "platform/system/Stream.h"
#include "presentation/CopyPaste.h"
#include "presentation/Distributor.h"
#include "presentation/ForAction.h"
#include "presentation/ForGroup.h"
#include "presentation/PageActions.h"
#include "presentation/PageControl.h"
#include "presentation/StampButtons.h"
#include "presentation/Tray.h"
#include "presentation/TrayEx.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/StartedContext.h"

using namespace lumora;

namespace {

class TFuzzMultiLink : public TMultiLink {
public:
  using TMultiLink::TMultiLink;
  bool CanLink(TCommonObj *aObj) override { return aObj != nullptr; }
};

class TFuzzSingleAct : public TSingleLinkAction {
  LUMORA_OBJECT(TFuzzSingleAct, TSingleLinkAction)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info;
    info.Name = QStringLiteral("FuzzSingle");
    info.FormType = {otAction};
    return info;
  }
  void CreateMode(TSysMode) override {
    FMaker = std::make_unique<TActMake>(this);
    FLink = std::make_unique<TActLink>(this, nullptr);
  }

protected:
  TFuzzSingleAct() : TSingleLinkAction(TObjParam()) {}
};

class TFuzzMultiAct : public TMultiLinkAction {
  LUMORA_OBJECT(TFuzzMultiAct, TMultiLinkAction)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info;
    info.Name = QStringLiteral("FuzzMulti");
    info.FormType = {otAction};
    return info;
  }
  void CreateMode(TSysMode) override {
    FMaker = std::make_unique<TActMake>(this);
    FLink = std::make_unique<TFuzzMultiLink>(this, nullptr);
  }
  void LoadOption(TMetaStream &aStream) override {
    ReadActParam(aStream);
    TMultiLinkAction::LoadOption(aStream);
  }

protected:
  TFuzzMultiAct() : TMultiLinkAction(TObjParam()) {}
};

// A table whose cells are trays (any registered class would do).
class TFuzzTable : public TCustomTable {
  LUMORA_OBJECT(TFuzzTable, TCustomTable)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info;
    info.Name = QStringLiteral("FuzzTable");
    info.FormType = {otTable};
    return info;
  }
  std::unique_ptr<TCommonObj> NewCell() override { return NewObject<TTray>(); }
  void ReLayout(int aColCount) override {
    SetColCount(aColCount);
    LayoutCells();
  }
  void CellRect(TCommonObj *aCell, TRect &aRect) override {
    const int i = IndexOf(aCell), cols = std::max(ColCount(), 1);
    aRect = {(i % cols) * 10, (i / cols) * 10, (i % cols) * 10 + 10, (i / cols) * 10 + 10};
  }
  double RowHeight(std::span<const TRealPoint>) override { return 10; }
  void DrawRules(TCanvas &, std::span<const TRealPoint>) override {}
  void SetColCount(int aCount) override {
    Param.Grabs = int32_t(std::min<int64_t>(int64_t(aCount) + 7, INT32_MAX));
  }
  void SetRowCount(int) override {}
  void LayoutCells() override {
    for (TCommonObj *cell : Children()) {
      TRect r;
      CellRect(cell, r);
      cell->SetBoundsRect(r);
    }
  }
  using TCustomTable::DrawObj;
  void DrawObj(TCanvas &, std::span<const TRealPoint>) override {}

protected:
  TFuzzTable() : TCustomTable(TObjParam()) { Param.Grabs = 8; }
};

void RegisterClasses(TObjClassList &aList) {
  // The program's classes come first: of two classes of one kind name the
  // first is the one made.
  RegisterProgramClasses(aList);
  aList.Add<TFuzzSingleAct>();
  aList.Add<TFuzzMultiAct>();
  aList.Add<TFuzzTable>();
}

template <class T> void Exercise(TMemoryStream &aStream, bool aOldest, bool aRun = false) {
  std::unique_ptr<T> obj = NewObject<T>();
  if (aOldest) {
    TMetaStream record;
    record.CopyFrom(aStream, aStream.Remaining());
    record.SetPosition(0);
    obj->LoadOption_Old(record);
  } else {
    obj->LoadFromStream(aStream);
  }
  obj->UpdateLink(nullptr);
  obj->ReMake();
  TMetaStream out;
  obj->SaveToStream(out);
  if (aRun && obj->Ex()) {
    obj->Ex()->ExecRoot(TPoint{0, 0});
    PageControl(TCoreContext::Get()).Idle();
  }
}

// The page a tray is linked on: a board (id 1001) and a conductor (id
// 1002), the ids the tray seeds store.
class TFuzzPage : public TCustomCompo {
  LUMORA_OBJECT(TFuzzPage, TCustomCompo)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info;
    info.Name = QStringLiteral("FuzzPage");
    return info;
  }

protected:
  TFuzzPage() = default;
};

// A tray read from the stream and linked on that page, then opened,
// dragged, turned, gathered and written.
template <class T> void ExerciseTray(TMemoryStream &aStream) {
  // The page outlives the tray, which lists its objects.
  std::unique_ptr<TFuzzPage> page = NewObject<TFuzzPage>();
  int64_t id = 1000;
  for (const char16_t *kind : {u"長方形", u"伝送路"}) {
    std::unique_ptr<TCommonObj> obj = ObjClassList().CreateObject(QString::fromUtf16(kind));
    if (!obj) continue;
    obj->ReName(++id);
    page->AddObj(std::move(obj));
  }
  std::unique_ptr<T> tray = NewObject<T>();
  tray->LoadFromStream(aStream);
  tray->UpdateLink(page.get());
  tray->ReMake();
  if constexpr (std::is_same_v<T, TTrayEx>) {
    tray->Open(1);
    tray->Move({5, 5}, nullptr, true);
    tray->RotateInside(0.5, {10, 10});
    tray->Gather(true);
    QVariantList value;
    tray->Value(QStringLiteral("固有値"), value);
  }
  TMetaStream out;
  tray->SaveToStream(out);
}

// The copy action read from the stream, then run from a model of the page
// when presenting: the offset and limit its text gave lay out the copy.
void ExerciseCopy(TMemoryStream &aStream) {
  std::unique_ptr<TFor_Copy> copy = NewObject<TFor_Copy>();
  copy->LoadFromStream(aStream);
  copy->UpdateLink(nullptr);
  copy->ReMake();
  TMetaStream out;
  copy->SaveToStream(out);
  if (!copy->Ex()) return;
  std::unique_ptr<TCommonObj> model = ObjClassList().CreateObject(QStringLiteral("長方形"));
  if (!model) return;
  TCircuit circuit = std::make_unique<TObjList>();
  circuit->push_back(model.get());
  // No page is shown: the run ends before a copy is placed.
  copy->Ex()->Exec(circuit, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool started =
      (test::StartTestCore({.RegisterClasses = RegisterClasses, .NoSleep = true}), true);
  (void)started;
  if (size < 1) return 0;
  TMakeInfo2::Get().SysMode = (data[0] & 8) ? smExec : smAuthor;
  TMemoryStream stream;
  stream.SetBytes(QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1)));
  try {
    // Bit 7: the copy action's record, whose text carries its offset and
    // limit; a copy action made for presentation also runs once.
    if (data[0] & 0x80) {
      ExerciseCopy(stream);
      return 0;
    }
    // Bit 6: the page actions and the page buttons, whatever bits 4 and 5
    // say; bit 5 then reads the oldest option layout.
    if (data[0] & 0x40) {
      const bool oldest = (data[0] & 0x20) != 0;
      const bool run = (data[0] & 8) != 0;
      switch (data[0] & 7) {
      case 0:
        Exercise<TFor_Page>(stream, oldest, run);
        break;
      case 1:
        Exercise<TRandom_Page>(stream, oldest, run);
        break;
      case 2:
        Exercise<TOnPage>(stream, oldest, run);
        break;
      case 3:
        Exercise<TLMTimer>(stream, oldest, run);
        break;
      case 4:
        Exercise<TBackButton>(stream, oldest, run);
        break;
      case 5:
        Exercise<TForwardButton>(stream, oldest, run);
        break;
      case 6:
        Exercise<TPageClearButton>(stream, oldest, run);
        break;
      default:
        Exercise<TActionStamp>(stream, oldest, run);
        break;
      }
      return 0;
    }
    // Bits 4 and 5: the distributor's record, whatever the low bits say.
    if ((data[0] & 0x30) == 0x30) {
      Exercise<TDistributor>(stream, false);
      return 0;
    }
    // Bit 4 alone: the group and the action, current or oldest layout.
    if (data[0] & 0x10) {
      const bool oldest = (data[0] & 1) != 0;
      if (data[0] & 2)
        Exercise<TFor_Action>(stream, oldest);
      else
        Exercise<TFor_Group>(stream, oldest);
      return 0;
    }
    switch (data[0] & 7) {
    case 0:
      Exercise<TFuzzSingleAct>(stream, false);
      break;
    case 1:
      Exercise<TFuzzSingleAct>(stream, true);
      break;
    case 2:
      Exercise<TFuzzMultiAct>(stream, false);
      break;
    case 3:
      // The tray of the mode: the author's or the presentation's.
      if (data[0] & 8)
        ExerciseTray<TTrayEx>(stream);
      else
        ExerciseTray<TTray>(stream);
      break;
    default: {
      std::unique_ptr<TFuzzTable> table = NewObject<TFuzzTable>();
      table->LoadFromStream(stream);
      table->UpdateLink(nullptr);
      QVariantList all;
      table->Value(QStringLiteral("固有値"), all);
      table->Data(QStringLiteral("セル固有値"), {QStringLiteral("1:2:3"), 1, 2});
      table->InsertCol(0);
      table->InsertRow(0);
      table->DeleteCol(0);
      table->DeleteRow(0);
      break;
    }
    }
  } catch (const Exception &) {
  }
  return 0;
}
