#pragma once
// The objects the teaching-tool and text-object fuzz targets read their
// inputs into, and the record heads an input's bytes follow: one copy for
// the targets and for the benchmark that reads and draws their seeds.
#include <QByteArray>
#include <QString>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "core/drawable/DrawObj.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/pictures/StampFactory.h"
#include "core/stream/MetaStream.h"
#include "core/system/Utilities.h"
#include "teaching_tools/Balance.h"
#include "teaching_tools/BarGraph.h"
#include "teaching_tools/Blocks.h"
#include "teaching_tools/ChartPaper.h"
#include "teaching_tools/CircleGraph.h"
#include "teaching_tools/Clock.h"
#include "teaching_tools/DivisionLines.h"
#include "teaching_tools/Hakari.h"
#include "teaching_tools/Masu.h"
#include "teaching_tools/NLines2.h"
#include "teaching_tools/NumberLine.h"
#include "teaching_tools/NumberLines.h"
#include "teaching_tools/ProportionalLine.h"
#include "teaching_tools/SectionPaper.h"
#include "teaching_tools/SetSquares.h"
#include "text/BalloonMemo.h"
#include "text/Label.h"
#include "text/TextBox.h"

namespace lumora::fuzz {

// The tools' pictures (in aFolder, with a trailing slash), put into the
// stamp store as a book's stamp list would bring them.
inline void StoreToolPictures(const QString &aFolder) {
  const std::pair<QString, QString> pictures[] = {
      {QStringLiteral("Clock.EMF"), QStringLiteral("Clock.EMF")},
      {QStringLiteral("1kg.EMF"), QStringLiteral("1kg.EMF")},
      {QStringLiteral("10kg.EMF"), QStringLiteral("10kg.EMF")},
      {QStringLiteral("BalanceScale/BalanceScaleBase.png"),
       QString::fromUtf16(TBalance::kStandStamp)}};
  for (const auto &[file, name] : pictures) {
    std::unique_ptr<TGraphic> graphic =
        CreateGraphicOfKind(FileKindOfExt(FileExtOf(aFolder + file)));
    if (!graphic) std::abort();
    graphic->LoadFromFile(aFolder + file);
    if (!StampMaker(TCoreContext::Get()).AddGraphic(name, *graphic)) std::abort();
  }
}

inline QByteArray RecordOf(TCommonObj &aObj) {
  TMetaStream stream;
  aObj.SaveToStream(stream);
  return stream.Bytes();
}

// The dial, chart and box tools, by the number an input gives (0 and
// anything unknown: the clock).
inline std::unique_ptr<TCommonObj> MakeTool(int aClass) {
  switch (aClass) {
  case 1:
    return NewObject<TkHakari1>();
  case 2:
    return NewObject<TkHakari10>();
  case 3:
    return NewObject<TBalance>();
  case 5:
    return NewObject<TCircleGraph>();
  case 6:
    return NewObject<TBarGraph>();
  case 7:
    return NewObject<TNumberLines>();
  case 8:
    return NewObject<TkNLines2>();
  case 9:
  case 10:
    return NewObject<TkMasu>();
  default:
    return NewObject<TClockModel>();
  }
}

// The ruled tools: the number lines and the set squares.
inline std::unique_ptr<TCommonObj> MakeRuled(int aClass, bool aIsosceles) {
  switch (aClass) {
  case 1:
    return NewObject<TNumbers1>();
  case 2:
    return NewObject<TNumbers2>();
  case 3:
    return NewObject<TNumbersH>();
  default:
    if (aIsosceles) return NewObject<TkTriangle2R>();
    return NewObject<TkTriangle1>();
  }
}

// The papers and the blocks.
inline std::unique_ptr<TCommonObj> MakePaper(int aClass) {
  switch (aClass) {
  case 1:
    return NewObject<TSectionPaper>();
  case 2:
    return NewObject<TGeoBoard>();
  case 3:
    return NewObject<TChartPaper>();
  default:
    return NewObject<TkBlocks>();
  }
}

// A new tool's record up to its option block (32 bytes, and the clock's
// hand byte or a chart's count and one item); with aFour, its polygon cut
// to four points (a balance stored before it had its side middles).
inline QByteArray ToolRecordHead(int aClass, bool aFour = false) {
  std::unique_ptr<TCommonObj> obj = MakeTool(aClass);
  if (aFour) {
    std::vector<TRealPoint> corners(obj->Polygon().begin(), obj->Polygon().begin() + 4);
    if (auto *drawable = dynamic_cast<TDrawObj *>(obj.get())) drawable->SetPolygon(corners);
  }
  const QByteArray full = RecordOf(*obj);
  return full.left(full.size() - 32 - (aClass == 0 ? 1 : 0) - (aClass >= 5 ? 4 + 16 : 0));
}

// A new tape diagram's or litre box's record up to its option block (its
// own data included); aText into the parameter text first.
inline QByteArray OwnToolRecordHead(int aClass, const QString &aText = QString()) {
  std::unique_ptr<TCommonObj> obj = MakeTool(aClass);
  if (!aText.isEmpty()) obj->Param.Text = aText;
  TMetaStream options;
  obj->SaveOption(options);
  const QByteArray full = RecordOf(*obj);
  return full.left(full.size() - options.Size());
}

// The text objects, by the number an input gives.
inline std::unique_ptr<TCustomEditor> MakeText(int aClass) {
  switch (aClass) {
  case 1:
    return NewObject<TSysEditor>();
  case 2:
    return NewObject<TMemoObj>();
  case 3:
    return NewObject<TLabelObj>();
  case 4:
    return NewObject<TBalloonMemo>();
  default:
    return NewObject<TEditorObj>();
  }
}

// The record of a new text object of aClass up to its option block.
inline QByteArray TextRecordHead(int aClass) {
  std::unique_ptr<TCustomEditor> obj = MakeText(aClass);
  TMetaStream full;
  obj->SaveToMStream(full);
  TMetaStream setup;
  obj->AbSpec()->SaveToStream(setup);
  return full.Bytes().left(full.Bytes().size() - 32 - setup.Bytes().size());
}

} // namespace lumora::fuzz
