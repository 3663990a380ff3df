// Fuzzes the figures of the "図形" section as a book's page reads them, and
// what runs on a figure read: "固有値", a grip drag of every grab
// (CheckForm, then FormatGrab on what it accepted), the maker's drawing and
// a save of the page.
//
// The input: the first byte picks the mode (bit 0: presentation), the rest
// are object entries as a page stores them (Int32 size, then the record),
// one after the other; a size that does not fit takes the rest. The target
// puts them on a page of a book (its own record before them, its
// system-object holder after them), followed by a triangle of its own, and
// reads the page. When every entry is of a figure kind, the page must hold
// one object per entry (a damaged one as the placeholder keeping its
// bytes) and the triangle after them must read back unchanged: a damaged
// figure never costs the rest of the book. An accepted grip drag must give
// points that are numbers.
//
// Seeds: fuzz/corpus/fuzz_figures is written by this target itself:
//   LUMORA_FIGURE_SEEDS=fuzz/corpus/fuzz_figures build/test/fuzz/fuzz_figures -runs=0
// writes, for every registered class of section "図形" and every guide
// line, its default record,
// the same cut to two points and one with all points alike, plus an
// isosceles triangle as version 2.1 stored it, a page of a cut, a flat
// and a whole triangle, an n-gon whose text and grab count disagree, a
// page of an elliptic arc of four points and one without axes, hyperbolas
// of four points and with the vertex on an asymptote, and pages of
// dimension lines whose labels are no line, a UTF-8 signature and bytes
// code page 932 does not know (read in either mode), and the trace and
// its shapes ("トレース", "フリー軌跡", ...) with counts above their stored
// points and point arrays whose byte count is no multiple of 16; run it
// again after adding figure classes.
//
// A trace shape or recorder read from any entry must hold its count within
// its points, a break right after them.
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/Interfaces.h"
#include "core/model/KindNames.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "figures/Triangles.h"
#include "fuzz/FuzzApp.h"
#include "platform/system/Exception.h"
#include "platform/system/Stream.h"
#include "presentation/MetaShape.h"
#include "presentation/TracePath.h"
#include "presentation/TracksEx.h"
#include "tests/kinds/BookKinds.h"
#include "tests/support/StartedContext.h"

using namespace lumora;

namespace {

const QString kFigureSection = QStringLiteral("図形");

// An empty page as a book stores it, cut where its children go: its own
// record before them and its system-object holder after them; and the
// triangle that follows the fuzzed entries.
struct TFrame {
  QByteArray PageRecord;
  QByteArray Holder;
  QByteArray Sentinel;
};

QByteArray RecordOf(TCommonObj &aObj) {
  TMetaStream stream;
  aObj.SaveToStream(stream);
  return stream.Bytes();
}

void SetMode(TSysMode aMode) {
  fuzz::SetReadingMode(aMode);
}

TFrame MakeFrame() {
  SetMode(smAuthor);
  TFrame frame;
  std::unique_ptr<test::TBookTestPage> page = NewObject<test::TBookTestPage>();
  TMemoryStream stream;
  page->SaveToStream(stream);
  const QByteArray empty(stream.Memory(), qsizetype(stream.Size()));
  const qsizetype own = qFromLittleEndian<int32_t>(empty.constData()) + 4;
  frame.PageRecord = empty.left(own);
  frame.Holder = empty.mid(own + 4); // past the count 0
  std::unique_ptr<TCommonObj> triangle = ObjClassList().CreateObject(QStringLiteral("三角形"));
  triangle->ReName(900);
  triangle->Name = QStringLiteral("後の三角形");
  frame.Sentinel = RecordOf(*triangle);
  return frame;
}

// The kind named by an entry's record; empty when it cannot be read.
QString KindOf(const QByteArray &aEntry) {
  try {
    TMetaStream stream;
    stream.SetBytes(aEntry);
    stream.SetPosition(8); // past the size and the version
    TObjParam param;
    stream.ReadBuffer(param);
    return param.ObjName;
  } catch (const Exception &) {
    return QString();
  }
}

// The figures, the scissors that cut them, and the trace whose shapes are
// figures.
bool IsFigureKind(const QString &aKind) {
  const TObjClass *cls = ObjClassList().ClassOf(aKind);
  return cls && (cls->GetObjInfo().ClassName == kFigureSection || aKind == kinds::Cutter ||
                 aKind == kinds::Trace);
}

// Whether a trace shape's or recorder's count stays within its points with
// a break after them.
bool CountFits(TCommonObj &aObj) {
  int32_t count = -1;
  if (auto *shape = dynamic_cast<TMetaShape *>(&aObj))
    count = shape->Count();
  else if (auto *recorder = dynamic_cast<TTracksEx *>(&aObj))
    count = recorder->Count();
  else
    return true;
  const std::vector<TRealPoint> &points = aObj.Polygon();
  return size_t(count) < points.size() && tracepath::IsBreak(points[size_t(count)]);
}

// A composite's entry goes on with its child count: the target gives it
// none.
bool IsCompositeKind(const QString &aKind) {
  const TObjClass *cls = ObjClassList().ClassOf(aKind);
  return cls && cls->EntryHoldsChildren();
}

// ---- Seeds ----

void WriteSeed(const QString &aFolder, const QString &aName, TSysMode aMode,
               const QByteArray &aEntries) {
  QFile file(QDir(aFolder).filePath(aName));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::_Exit(2);
  const char mode = aMode == smExec ? 1 : 0;
  if (file.write(&mode, 1) != 1 || file.write(aEntries) != aEntries.size() || !file.flush())
    std::_Exit(2);
}

// A point array as stored: Int32 byte count, then the points, then
// aExtra zero bytes that the count includes.
QByteArray PointBytes(const std::vector<TRealPoint> &aPoints, int aExtra) {
  TMetaStream stream;
  stream.WriteBuffer(int32_t(aPoints.size() * 16 + size_t(aExtra)));
  for (const TRealPoint &p : aPoints) {
    stream.WriteBuffer(p.rx);
    stream.WriteBuffer(p.ry);
  }
  stream.WriteBuffer(QByteArray(aExtra, '\0').constData(), aExtra);
  return stream.Bytes();
}

// aObj's record with aPoints as its point array (aGrabBlock: followed by
// its grab block, as a drawable object stores it) and aCount as its count.
QByteArray RecordWithPoints(TCommonObj &aObj, const QByteArray &aPoints, int32_t aCount,
                            bool aGrabBlock) {
  TObjParam param = aObj.Param;
  param.SetObjValue(aCount);
  TMetaStream stream;
  stream.WriteBuffer(int32_t(0));
  stream.WriteVersion(aObj.GetVersion());
  stream.WriteBuffer(param);
  stream.WriteBuffer(int32_t(10));
  stream.WriteBuffer(aObj.Id());
  stream.WriteBuffer(aObj.Name);
  stream.WriteBuffer(aPoints.constData(), aPoints.size());
  if (aGrabBlock && aObj.GrabInfo()) aObj.GrabInfo()->SaveToStream(stream);
  aObj.SaveOption(stream);
  QByteArray bytes = stream.Bytes();
  qToLittleEndian(int32_t(bytes.size() - 4), bytes.data());
  return bytes;
}

// The trace in both modes and its shapes, sound and damaged.
void WriteTraceSeeds(const QString &aFolder) {
  using tracepath::kBreak;
  const std::vector<TRealPoint> path{kBreak, {10, 10}, {50, 10}, kBreak, {100, 10}, {140, 10}};
  for (const TSysMode mode : {smAuthor, smExec}) {
    SetMode(mode);
    const QString suffix = mode == smExec ? QStringLiteral("_exec") : QString();
    QByteArray above, unaligned;
    for (const char16_t *kind : {u"フリー軌跡", u"ペン軌跡", u"トレー軌跡", u"アニメ軌跡"}) {
      std::unique_ptr<TCommonObj> shape = ObjClassList().CreateObject(QString::fromUtf16(kind));
      shape->ReName(2100);
      shape->Name = QStringLiteral("shape");
      above += RecordWithPoints(*shape, PointBytes(path, 0), 1000, true);
      unaligned += RecordWithPoints(*shape, PointBytes(path, 8), 5, true);
    }
    WriteSeed(aFolder, QStringLiteral("trace_shapes_count_above_points") + suffix, mode, above);
    WriteSeed(aFolder, QStringLiteral("trace_shapes_points_not_16") + suffix, mode, unaligned);

    std::unique_ptr<TCommonObj> trace = ObjClassList().CreateObject(kinds::Trace.toString());
    trace->ReName(2101);
    trace->Name = QStringLiteral("trace");
    WriteSeed(aFolder, QStringLiteral("trace") + suffix, mode, RecordOf(*trace));
    WriteSeed(aFolder, QStringLiteral("trace_count_above_points") + suffix, mode,
              RecordWithPoints(*trace, PointBytes(path, 0), 900, false));
    WriteSeed(aFolder, QStringLiteral("trace_points_not_16") + suffix, mode,
              RecordWithPoints(*trace, PointBytes(path, 7), 4, false));
  }
  SetMode(smAuthor);
}

void WriteSeeds(const QString &aFolder) {
  if (!QDir().mkpath(aFolder)) std::_Exit(2);
  const TObjClassList &list = ObjClassList();
  for (int i = 0; i < list.Count(); ++i) {
    const TObjClass &cls = list.Items(i);
    const TObjInfo &info = cls.GetObjInfo();
    // Guide lines are never stored, but a book may still carry one.
    const bool guide = info.Name.endsWith(QStringLiteral("基準線"));
    if ((info.ClassName != kFigureSection && !guide) || cls.IsAbstract()) continue;
    const TSysMode mode = info.FormType.Contains(otExec) ? smExec : smAuthor;
    SetMode(mode);
    std::unique_ptr<TCommonObj> obj = cls.Create();
    // Fixed ids and names: the seeds come out the same at every run.
    obj->ReName(1000 + i);
    obj->Name = QString::fromLatin1(cls.ClassName());
    const QString name = QString::fromLatin1(cls.ClassName());
    WriteSeed(aFolder, name, mode, RecordOf(*obj));
    auto *figure = dynamic_cast<IRepresent *>(obj.get());
    if (!figure) continue;
    const std::vector<TRealPoint> polygon = obj->Polygon();
    if (polygon.size() >= 2) {
      figure->SetPolygon(std::span<const TRealPoint>(polygon).first(2));
      WriteSeed(aFolder, name + QStringLiteral("_two_points"), mode, RecordOf(*obj));
    }
    std::vector<TRealPoint> alike(std::max<size_t>(polygon.size(), 3), TRealPoint{40, 40});
    figure->SetPolygon(alike);
    WriteSeed(aFolder, name + QStringLiteral("_no_area"), mode, RecordOf(*obj));
  }
  // An isosceles triangle as version 2.1 stored it, its apex at vertex 1.
  SetMode(smAuthor);
  std::unique_ptr<TCommonObj> old = ObjClassList().CreateObject(QStringLiteral("二等辺三角形"));
  old->ReName(2000);
  old->Name = QStringLiteral("old");
  std::vector<TRealPoint> points = old->Polygon();
  std::rotate(points.begin(), points.begin() + 2, points.begin() + 3);
  dynamic_cast<IRepresent &>(*old).SetPolygon(points);
  QByteArray record = RecordOf(*old);
  qToLittleEndian(std::bit_cast<uint32_t>(2.1f), record.data() + 4);
  WriteSeed(aFolder, QStringLiteral("TIsoscelesTriangle_version_2_1"), smAuthor, record);
  // Three on one page: a triangle cut to two points, a flat one, a whole
  // one.
  std::unique_ptr<TCommonObj> cut = ObjClassList().CreateObject(QStringLiteral("三角形"));
  std::unique_ptr<TCommonObj> flat = ObjClassList().CreateObject(QStringLiteral("三角形"));
  std::unique_ptr<TCommonObj> whole = ObjClassList().CreateObject(QStringLiteral("正三角形"));
  cut->ReName(2001);
  flat->ReName(2002);
  whole->ReName(2003);
  cut->Name = QStringLiteral("cut");
  flat->Name = QStringLiteral("flat");
  whole->Name = QStringLiteral("whole");
  const std::vector<TRealPoint> two{{0, 0}, {40, 0}};
  const std::vector<TRealPoint> line{{0, 0}, {20, 20}, {40, 40}};
  dynamic_cast<IRepresent &>(*cut).SetPolygon(two);
  dynamic_cast<IRepresent &>(*flat).SetPolygon(line);
  WriteSeed(aFolder, QStringLiteral("triangles_cut_flat_whole"), smAuthor,
            RecordOf(*cut) + RecordOf(*flat) + RecordOf(*whole));
  // A regular n-gon of five points whose stored text says 40 corners.
  std::unique_ptr<TCommonObj> ngon = ObjClassList().CreateObject(QStringLiteral("正多角形"));
  ngon->ReName(2004);
  ngon->Name = QStringLiteral("ngon");
  std::vector<TRealPoint> corners = ngon->Polygon();
  corners.resize(5);
  ngon->Param.Grabs = 5;
  dynamic_cast<IRepresent &>(*ngon).SetPolygon(corners);
  ngon->Param.Text = QStringLiteral("40");
  WriteSeed(aFolder, QStringLiteral("ngon_text_disagrees"), smAuthor, RecordOf(*ngon));
  // Elliptic arcs that rebuild badly: four points (end A comes from the
  // template), and axes of no length with the ends apart.
  std::unique_ptr<TCommonObj> four = ObjClassList().CreateObject(QStringLiteral("楕円弧"));
  std::unique_ptr<TCommonObj> flatArc = ObjClassList().CreateObject(QStringLiteral("楕円弧"));
  four->ReName(2005);
  flatArc->ReName(2006);
  four->Name = QStringLiteral("four");
  flatArc->Name = QStringLiteral("flat");
  std::vector<TRealPoint> arcPoints = four->Polygon();
  arcPoints.resize(4);
  dynamic_cast<IRepresent &>(*four).SetPolygon(arcPoints);
  const std::vector<TRealPoint> noAxes{{30, 30}, {30, 30}, {30, 30}, {35, 78}, {25, 78}};
  dynamic_cast<IRepresent &>(*flatArc).SetPolygon(noAxes);
  WriteSeed(aFolder, QStringLiteral("elliptic_arcs_four_points_no_axes"), smAuthor,
            RecordOf(*four) + RecordOf(*flatArc));
  // Dimension lines whose label bytes are no line, "2＋3" after a UTF-8
  // signature, and bytes code page 932 does not know.
  QByteArray labels;
  const QByteArray kLabelBytes[] = {QByteArray(), QByteArray::fromHex("EFBBBF32EFBC8B330D0A"),
                                    QByteArray::fromHex("31FF81A00D0A82")};
  for (int k = 0; k < 3; ++k) {
    std::unique_ptr<TCommonObj> line = ObjClassList().CreateObject(QStringLiteral("寸法線"));
    line->ReName(2010 + k);
    line->Name = QStringLiteral("label%1").arg(k);
    QByteArray entry = RecordOf(*line);
    entry.chop(2); // the empty label's CR LF
    entry += kLabelBytes[k];
    qToLittleEndian(int32_t(entry.size() - 4), entry.data());
    labels += entry;
  }
  WriteSeed(aFolder, QStringLiteral("dimension_lines_no_line_bom_bad_bytes"), smAuthor, labels);
  WriteSeed(aFolder, QStringLiteral("dimension_lines_in_presentation"), smExec, labels);
  // A hyperbola without its axis point, and one whose vertex lies on an
  // asymptote: the curve cannot be rebuilt as stored.
  std::unique_ptr<TCommonObj> bola = ObjClassList().CreateObject(QStringLiteral("双曲線"));
  bola->ReName(2007);
  bola->Name = QStringLiteral("bola");
  std::vector<TRealPoint> bolaPoints = bola->Polygon();
  dynamic_cast<IRepresent &>(*bola).SetPolygon(std::span<const TRealPoint>(bolaPoints).first(4));
  WriteSeed(aFolder, QStringLiteral("THyperbola_four_points"), smAuthor, RecordOf(*bola));
  bolaPoints[1].ry = bolaPoints[0].ry;
  dynamic_cast<IRepresent &>(*bola).SetPolygon(bolaPoints);
  WriteSeed(aFolder, QStringLiteral("THyperbola_vertex_on_asymptote"), smAuthor, RecordOf(*bola));
  // The scissors in both modes, whole and cut to two points; their record
  // without the child count, which the run adds.
  for (const TSysMode mode : {smAuthor, smExec}) {
    SetMode(mode);
    std::unique_ptr<TCommonObj> scissors = ObjClassList().CreateObject(kinds::Cutter.toString());
    scissors->ReName(2005);
    scissors->Name = QStringLiteral("scissors");
    const QString name =
        mode == smExec ? QStringLiteral("scissors_exec") : QStringLiteral("scissors");
    QByteArray whole = RecordOf(*scissors);
    whole.chop(4);
    WriteSeed(aFolder, name, mode, whole);
    const std::vector<TRealPoint> two{{0, 0}, {0, 40}};
    dynamic_cast<IRepresent &>(*scissors).SetPolygon(two);
    QByteArray cut = RecordOf(*scissors);
    cut.chop(4);
    WriteSeed(aFolder, name + QStringLiteral("_two_points"), mode, cut);
  }
  WriteTraceSeeds(aFolder);
  SetMode(smAuthor);
}

// ---- The run ----

// Splits aData into entries whose sizes fit.
std::vector<QByteArray> Entries(const uint8_t *aData, size_t aSize) {
  std::vector<QByteArray> entries;
  size_t at = 0;
  while (aSize - at >= 8 && entries.size() < 64) {
    int32_t size = qFromLittleEndian<int32_t>(aData + at);
    const size_t left = aSize - at - 4;
    if (size <= 0 || size_t(size) > left) size = int32_t(left);
    QByteArray entry(reinterpret_cast<const char *>(aData + at), qsizetype(size) + 4);
    qToLittleEndian(size, entry.data());
    entries.push_back(entry);
    at += size_t(size) + 4;
  }
  return entries;
}

// Drags every grab of aObj by an offset taken from aSeed, as the grips do,
// and keeps what the figure accepted.
void DragEveryGrab(TCommonObj &aObj, uint32_t aSeed) {
  auto *figure = dynamic_cast<IRepresent *>(&aObj);
  if (!figure) return;
  const int count = std::clamp(aObj.Param.Grabs, 0, 64);
  for (int g = 0; g < count; ++g) {
    TGrabRect grabs(static_cast<size_t>(count));
    figure->PolygonToGrab(grabs);
    aSeed = aSeed * 1103515245u + 12345u;
    TPoint offset{int((aSeed >> 8) % 161) - 80, int((aSeed >> 16) % 161) - 80};
    if (!figure->CheckForm(g, grabs, offset)) continue;
    const TGrabRect reshaped = figure->FormatGrab(g, offset, grabs, aObj.Param.Width);
    for (const TRealPoint &p : reshaped)
      if (!std::isfinite(p.rx) || !std::isfinite(p.ry)) {
        fprintf(stderr, "%s: grab %d reshaped to a point that is no number\n",
                aObj.Param.ObjName.toUtf8().constData(), g);
        std::abort();
      }
    figure->GrabToPolygon(reshaped);
    aObj.ReMake();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const TFrame frame = [] {
    fuzz::StartBookReader();
    if (const char *folder = std::getenv("LUMORA_FIGURE_SEEDS")) {
      WriteSeeds(QString::fromLocal8Bit(folder));
      std::_Exit(0);
    }
    return MakeFrame();
  }();
  if (size < 1) return 0;
  SetMode((data[0] & 1) ? smExec : smAuthor);
  const std::vector<QByteArray> entries = Entries(data + 1, size - 1);
  bool figuresOnly = true;
  for (const QByteArray &entry : entries)
    figuresOnly = figuresOnly && IsFigureKind(KindOf(entry));

  QByteArray bytes = frame.PageRecord;
  const int32_t count = qToLittleEndian(int32_t(entries.size() + 1));
  bytes.append(reinterpret_cast<const char *>(&count), 4);
  for (const QByteArray &entry : entries) {
    bytes.append(entry);
    if (IsCompositeKind(KindOf(entry))) bytes.append(QByteArray(4, '\0'));
  }
  bytes.append(frame.Sentinel);
  bytes.append(frame.Holder);
  TMemoryStream stream;
  stream.SetBytes(bytes);

  std::unique_ptr<test::TBookTestPage> page = NewObject<test::TBookTestPage>();
  try {
    page->LoadFromStream(stream);
  } catch (const Exception &) {
    if (figuresOnly) {
      fprintf(stderr, "a page of figures failed to load\n");
      std::abort();
    }
    return 0;
  }
  if (figuresOnly) {
    // The page orders its objects by layer and priority: the triangle is
    // looked for among them all.
    bool found = false;
    for (int i = 0; i < page->Count() && !found; ++i)
      found = RecordOf(*page->Pool()->Items(i)) == frame.Sentinel;
    if (page->Count() != int(entries.size()) + 1 || !found) {
      fprintf(stderr, "%zu figure entries: the page holds %d objects and lost what follows\n",
              entries.size(), page->Count());
      std::abort();
    }
  }
  for (int i = 0; i < page->Count(); ++i)
    if (!CountFits(*page->Pool()->Items(i))) {
      fprintf(stderr, "a trace read with its count beyond its points\n");
      std::abort();
    }
  uint32_t seed = 0;
  for (size_t i = 0; i < std::min<size_t>(size, 16); ++i)
    seed = seed * 31 + data[i];
  try {
    for (int i = 0; i < page->Count(); ++i) {
      TCommonObj *obj = page->Pool()->Items(i);
      // A see-through figure blends up to 810,000 pixels at every re-make,
      // which the fuzzer's counters make seconds long; the drags and the
      // area are the point here, not the blending.
      obj->Param.Transparency = 0;
      QVariantList value;
      obj->Value(QStringLiteral("固有値"), value);
      obj->Data(QStringLiteral("固有値"), {QVariant(), 2.5});
      DragEveryGrab(*obj, seed + uint32_t(i));
    }
    TMemoryStream out;
    page->SaveToStream(out);
  } catch (const Exception &) {
  }
  return 0;
}
