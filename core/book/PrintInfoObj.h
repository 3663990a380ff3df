#pragma once
// The print-layout object "印刷設定": a system object kept in a page's
// holder of system objects (the common page's holder makes one), which
// carries the book's N-up print settings in the book file. On the print
// setup board it is the sheet with its grid of page cells and the eight
// grips of its margin, cell and gap lines; the pages in the cells are drawn
// by the print setup window through the board it lends the object, so
// without that window the object draws nothing and does not re-make itself.
//
// One class serves both modes (its form type holds otBoth).
//
// Stored form: the drawable object's record (polygon, grab block, the
// 32-byte option block), then, when the page setup has been done, the
// settings record (TPrintSpecRecord, 46 bytes). Objects whose record
// version is below 2.2 hold the older 70-byte settings record instead; it
// is read and written back in the current form.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"
#include "core/model/KindNames.h"

namespace lumora {

class TMetaStream;
class TPrintSpec;

// The stored print settings (little-endian, no length prefix). Lengths are
// millimetres.
struct TPrintSpecRecord {
  static constexpr int kSize = 46;
  // The older form: the six lengths as Doubles.
  static constexpr int kOldSize = 70;

  int32_t 用紙 = 0; // paper: 0 "A4横", 1 "A4縦", 2 "A3横", 3 "A3縦"
  int32_t 横頁数 = 2;
  int32_t 縦頁数 = 2;
  float 余白左 = 0;
  float 左右間隔 = 0;
  float 余白右 = 0;
  float 余白上 = 0;
  float 上下間隔 = 0;
  float 余白下 = 0;
  int32_t 開始頁 = 1;
  int32_t 終了頁 = 1;
  bool 枠表示 = false;
  bool 頁NO表示 = false;

  void Write(TMetaStream &aStream) const;
  // False, with nothing read, when fewer than kSize bytes remain.
  bool Read(TMetaStream &aStream);
  // The older form; one further byte is skipped when the stream holds more.
  // False, with nothing read, when fewer than kOldSize bytes remain.
  bool ReadOld(TMetaStream &aStream);

  bool operator==(const TPrintSpecRecord &) const = default;
};

class TPrtInf : public TDrawObj, public IOwnGrab {
  LUMORA_OBJECT(TPrtInf, TDrawObj)
public:
  // What the print setup window lends the object while it exists: the
  // pages drawn into the cells ahead of a re-make (drawing them turns the
  // book's pages, which cannot happen while the object records itself),
  // the drawing of the board picture, and the settings taking up the lines
  // after a grip drag.
  struct TBoard {
    std::function<void(TPrtInf &)> Prepare;
    std::function<void(TPrtInf &, TCanvas &, std::span<const TRealPoint>)> Paint;
    std::function<void(TPrtInf &)> PolygonToSpec;
  };
  // The window keeps the board; the object uses it only while the window
  // does, so neither needs to outlive the other. Without one the object
  // draws nothing.
  void LendBoard(std::weak_ptr<const TBoard> aBoard) { FBoard = std::move(aBoard); }

  static constexpr const char16_t *kKindName = kinds::PrintSet.utf16();
  // Answers (as the command's result) whether the page setup was done.
  static constexpr const char16_t *kPageSetCommand = u"頁設定済";
  // The record version written at least.
  static constexpr float kPrtVersion = 2.2f;

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();
  // The sheet of 792 x 560 with its margin and cell lines, in point order.
  static std::vector<TRealPoint> DefaultPolygon();

  // The maker TPrtMake, in both modes; no executor.
  void CreateMode(TSysMode aMode) override;
  // The drawable options, then the settings record when one is stored.
  void LoadOption(TMetaStream &aStream) override;
  // The drawable options, then the settings record while the page setup is
  // done.
  void SaveOption(TMetaStream &aStream) override;
  // "頁設定済": whether the page setup was done. "頁設定" (range switch,
  // first page, last page, cells across, cells down): takes the layout;
  // without the range all pages of the current book. "プレビュー頁" (d):
  // moves the shown sheet by d, kept within the sheets there are. Other
  // commands False.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // "余白更新": the six pixel lengths left margin, column gap, right
  // margin, top margin, row gap, bottom margin.
  bool Value(const QString &aCommand, QVariantList &aArg) override;

  // The twelve points from the settings at the board's pixels per mm.
  void SpecToPolygon(const TPrintSpec &aSpec);
  // The margins and gaps as measured on the polygon.
  void UpdateMargins();
  // One drag step of grip aGrip to aPos over the grips aGrips (the
  // polygon's twelve points), for a book page of aspect aAspect: false,
  // leaving aGrips as they were, when the step is refused. With one column
  // grip 11 acts on grip 9, with one row grip 10 on grip 8; the corners do
  // not move.
  bool DragGrip(int aGrip, TRealPoint aPos, std::vector<TRealPoint> &aGrips, double aAspect) const;
  // The first book page of the shown sheet.
  int FirstShownPage() const;
  // The larger of the base record version, the version read and 2.2.
  float GetVersion() const override;
  // Grips 0 to 3 round and fixed, 4 to 11 the object's own.
  void AfterConstruction() override;
  // Only while the print setup window exists.
  void ReMake() override;
  // The board picture, through the window's painter.
  using TDrawObj::DrawObj;
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // Found inside the margin lines; once selected, only near them.
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  // Grips 4 to 11 only, each by DragGrip.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // The dragged lines into the polygon (one row or column keeps the gap
  // line on the cell line), the margins measured again, the settings told.
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  // The sheet and one line across it for each margin, cell and gap line.
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  // ---- IOwnGrab ----
  // A line grip is taken anywhere within 5 pixels of its line across the
  // sheet (the second row's and column's give way to the first's).
  bool PtInGrab(int aNo, int X, int Y) override;
  // A 9 x 9 square on the sheet's left (rows) or top (columns) edge,
  // magenta for the first cell's lines, silver for the others.
  void DrawGrab(TCanvas &aCanvas, int aNo) override;
  TRect GetGrabRect(int) override { return {}; }
  // 12 (also stored as the grab count).
  int MinGrabs() override;
  // No opposite grab.
  int OppositeGrab(int) override { return -1; }
  // 11: the anchor of a creation drag.
  int CreateAnchorGrab() override { return 11; }
  // Mirroring does nothing.
  void ReverseObj() override {}

  // The settings read with the book (none when the setup was never done).
  const std::optional<TPrintSpecRecord> &Spec() const { return FSpec; }
  // Takes settings: the page setup counts as done.
  void SetSpec(const TPrintSpecRecord &aSpec);
  bool PageSetDone() const { return F頁設定済; }

  bool F指定範囲 = false;
  int32_t F開始頁 = 0;
  int32_t F終了頁 = 0;
  int32_t F横頁数 = 0;
  int32_t F縦頁数 = 0;
  double F余白左 = 0;
  double F左右間隔 = 0;
  double F余白上 = 0;
  double F上下間隔 = 0;
  int32_t Fプレビュ頁 = 1;

protected:
  TPrtInf();
  explicit TPrtInf(const TObjParam &pParam);

private:
  void PrepareBoard();

  bool F頁設定済 = false;
  bool FDrawing = false;
  std::weak_ptr<const TBoard> FBoard;
  std::optional<TPrintSpecRecord> FSpec;
};

// The maker of the print-layout object.
class TPrtMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  // The bounds from the polygon; the link centre and the rotation centre
  // are the centroid of the four sheet corners.
  void SetCenter() override;
};

} // namespace lumora
