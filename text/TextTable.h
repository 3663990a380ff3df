#pragma once
// The text table "文字表": a grid of text cells drawn as one object, a
// header row of fixed height on top and body rows of equal height below
// it, with columns whose widths follow their boundaries. Every cell is a
// text object, the edit cell "編集セル", edited in place like a text box.
// The table owns its cells (its pool frees what it removes).
//
// Polygon (Param.Grabs = columns + 7 points): 0-3 the corners from the top
// left clockwise; 4 and 5 the middles of the top and bottom edges; 6 the
// left end of the header divider (its y is the header row's bottom); 7 to
// 6 + columns the right boundaries of the columns on the header divider.
// Cells lie row-major in the pool.
//
// Record: the table base's (own record with the target id when linked,
// then the cells as text-object records). Version: at least 3.21, or the
// version read when higher. A record older than 2.14 becomes selectable
// when it can be dragged, sized or turned. A record whose polygon is not
// of Param.Grabs points is refused (the page keeps it as a placeholder).
// The oldest records are read by TableLoader: the table's options, then
// its cells' texts and face colours inline; at most 50 columns and 99
// rows, more is refused.
#include <memory>

#include "core/drawable/CustomTable.h"
#include "core/model/KindNames.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "shell/clipboard/Copier.h"
#include "text/CustomEditor.h"
#include "text/StdAttr.h"

namespace lumora {

class TObjClassList;
class TTextTable;

// The line layout of cell texts: a run is as wide as its text less the
// spacing after its last character; the lines wrap to the painter's width
// as it is (the painter spans the cell as drawn, zoomed with the page).
class TTableAttr : public TStdAttr {
public:
  using TStdAttr::TStdAttr;
  int32_t RunWidth(TCanvas &aCanvas, int32_t aLno, const QString &aText) override;

protected:
  int32_t WrapWidth(IDrawer &aSender) override;
};

// What a table's cell is, whichever text object it is: never reshaped by
// its own grips, its grabs 0 to 3 the middles of its edges, its only grip
// a frame round it (grab 0), and its zoomed drawing leaving the canvas
// clip as it found it.
template <class TBase> class TTableCell : public TBase, public IOwnGrab {
public:
  // The catalogue record of a cell of kind aKind.
  static TObjInfo CellInfo(const char16_t *aKind) {
    TObjInfo info;
    info.IndexNo = -1;
    info.ClassName = QStringLiteral("文字");
    info.Name = QString::fromUtf16(aKind);
    info.FormType = {otSurface, otText};
    info.ActType = {atShow, atAction, atLineColor, atFaceColor};
    return info;
  }

  void ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double) override {
    this->DrawObj(aCanvas, aPolygon);
  }
  // The text object's, the canvas clip kept.
  void ZoomDraw(TCanvas &pCanvas, double pZoom, int px, int py) override {
    const bool hadClip = pCanvas.HasClip();
    const TRect saved = pCanvas.ClipRect();
    TBase::ZoomDraw(pCanvas, pZoom, px, py);
    if (hadClip)
      pCanvas.SetClipRect(saved);
    else
      pCanvas.ClearClip();
  }
  bool CheckForm(int, std::span<const TRealPoint>, TPoint &) override { return false; }
  void DragDraw(TCanvas &, TGrabRect &, const TGrabRect &) override {}
  TGrabRect FormatGrab(int, TPoint, const TGrabRect &pDragRect, int) override { return pDragRect; }
  void GrabToPolygon(std::span<const TRealPoint>) override {}
  void Open(int) override {}

  // ---- IOwnGrab ----
  bool PtInGrab(int, int, int) override { return false; }
  TRect GetGrabRect(int) override { return this->BoundsRect(); }

protected:
  using TBase::TBase;
  // Grabs 0 to 3 onto the middles of the edges 0-1, 1-2, 2-3 and 3-0.
  void EdgeMiddleGrabs(std::span<TRealPoint> aGrab) const {
    if (aGrab.size() < 4 || this->FPolygon.size() < 4) return;
    for (size_t i = 0; i < 4; ++i)
      aGrab[i] = MidRealPoint(this->FPolygon[i], this->FPolygon[(i + 1) % 4]);
  }
  // Grab 0's frame: the cell's bounds, 3 pixels wide in aColor.
  void DrawFrameGrip(TCanvas &aCanvas, TColor aColor) {
    aCanvas.Brush().SetStyle(bsClear);
    aCanvas.Pen().SetStyle(psSolid);
    aCanvas.Pen().SetColor(aColor);
    aCanvas.Pen().SetWidth(3);
    aCanvas.Rectangle(this->BoundsRect());
  }
};

// One cell of a text table. It is never reshaped by its own grips; its
// only visible grip is a frame round the cell (grab 0), drawn in $808080
// while authoring and $F0CAA6 while presenting.
class TEditorCell : public TTableCell<TCustomEditor> {
  LUMORA_OBJECT(TEditorCell, TCustomEditor)
public:
  static constexpr const char16_t *kKindName = kinds::EditCell.utf16();
  static constexpr bool kPageFace = true;
  static constexpr bool kCopiedAlone = false;
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  ~TEditorCell() override;

  TColor GrabColor() const { return FGrabColor; }
  // The table the cell paints into; null while it belongs to none.
  TTextTable *Table() const;

  // The setup's margins (millimetres).
  void SetMargin(const TRealRect &aValue);

  // ---- Overrides ----
  // The cell maker TCellMaker; the grab colour of the mode; in smExec
  // grab 0 shown and the executor TDrawExe.
  void CreateMode(TSysMode aMode) override;
  // Records before 2.12 show grab 0.
  void LoadOption(TMetaStream &aStream) override;
  // The eight points follow the rectangle.
  void SetBoundsRect(const TRect &aRect) override;
  using TCustomEditor::DrawObj;
  // The cell's outline in its pen and brush, then its text through a
  // painter of its own made for the drawing, never the one an edit in
  // place holds.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // The text in the font of its first line (aFont is not used).
  void Import(const QString &aText, const TFont *aFont) override;
  // Opens the editor window with an author painter over the cell; the
  // table's state ends the edit, not the window.
  void StartEdit(bool aScroll) override;
  // While an editor window is open: ends the edit, frees its painter and
  // records the table again.
  void EndEdit() override;
  // Grabs 0 to 3 are the middles of the edges 0-1, 1-2, 2-3 and 3-0.
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;

  // ---- IOwnGrab ----
  // Grab 0: a frame of the cell's bounds, 3 pixels wide in the grab colour.
  void DrawGrab(TCanvas &aCanvas, int aNo) override;

protected:
  TEditorCell() : TEditorCell(DefaultParam()) {}
  explicit TEditorCell(const TObjParam &aParam);

private:
  TColor FGrabColor = 0x808080;
};

// The maker of cells: no picture of its own; the cell is drawn into its
// table's picture, so recording a cell records the table.
class TCellMaker : public TEditorMake {
public:
  using TEditorMake::TEditorMake;
  ~TCellMaker() override;

  TTextTable *FParent = nullptr;

  void Open() override {}
  // The table's recording canvas.
  TCanvas *Canvas() override;
  void Paint(TCanvas &) override {}
  // The cell's bounds are those of its four corners; its centre theirs.
  void SetCenter() override;
  // The table's maker records the table.
  void Update() override;
  void UpdateDraw(const TGraphic *) override { Update(); }
  void ReleaseProperty() override;
};

class TTextTable : public TCustomTable, public ITextTableResize {
  LUMORA_OBJECT(TTextTable, TCustomTable)
public:
  static constexpr const char16_t *kKindName = kinds::TextTable.utf16();
  // The panel's limits, also those of the oldest records.
  static constexpr int kMaxRows = 99;
  static constexpr int kMaxCols = 50;
  // Records older than this become selectable when they can move.
  static constexpr float kSelectableVersion = 2.14f;

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();
  // The polygon of a new table: 200 x 90, header 30 high, four columns of
  // 50.
  static std::vector<TRealPoint> DefaultPolygon();

  ~TTextTable() override;

  TEditorCell *Cell(int aCol, int aRow) const;
  // Every cell in pool order.
  TObjList Cells() const { return Children(); }
  // The cell under the point that a search of aKind finds; null when none.
  TCommonObj *CellAt(TRealPoint aPos, TSearch aKind);

  // ---- ITextTableResize ----
  // The columns first, then the rows: counts of 0 or less and counts equal
  // to the present ones change nothing in that dimension; new cells are
  // empty, removed cells freed.
  void Rs_TableXY(int aRows, int aCols) override;

  // ---- The table base ----
  TCommonObj *AddCell() override;
  // The base's insertion; the cells of the new column (row) are emptied.
  void InsertCol(int aCol) override;
  void InsertRow(int aRow) override;
  // An empty cell with the table's line colour and coating, laid out
  // centred with kinsoku.
  std::unique_ptr<TCommonObj> NewCell() override;
  // The frame and the column boundaries taken from the cells after
  // columns or rows were inserted or deleted.
  void ReLayout(int aColCount) override;
  void CellRect(TCommonObj *aCell, TRect &aRect) override;
  // The body rows' height: from point 6 to point 3 shared by the rows
  // below the header; 0 with fewer than two rows.
  double RowHeight(std::span<const TRealPoint> aPoints) override;
  void DrawRules(TCanvas &, std::span<const TRealPoint>) override {}
  // Columns inserted after the last or the last ones deleted until there
  // are aCount; nothing for 0 or less.
  void SetColCount(int aCount) override;
  void SetRowCount(int aCount) override;
  void LayoutCells() override;

  // ---- TCommonObj ----
  // The maker TTextTableMaker and the link; in smExec the executor.
  void CreateMode(TSysMode aMode) override;
  // Whether aTask is among the table's own abilities.
  bool ICan(TActKind aTask) override { return Param.ActType.Contains(aTask); }
  // The table base's commands; then "固有値" with at least three
  // arguments goes to the active cell as [sender, value as text, ""].
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // k_Item: the cell under the point; k_ExecObj: none; other kinds: the
  // table itself when it is hit.
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  using TCustomTable::DrawObj;
  // Every cell, then what the kind draws over them, clipped to the table's
  // bounds.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // Every cell that shows, zoomed.
  void ZoomDraw(TCanvas &pCanvas, double pZoom, int px, int py) override;
  using TCustomTable::Paint;
  // The table's picture.
  void Paint(TCanvas &aCanvas) override;
  // Every cell placed again (errors of one cell ignored), then the
  // table's picture recorded once.
  void ReMake() override;
  // The new points, and the cells laid out on them (the page's zoom sets
  // the points of every object).
  void SetPolygon(std::span<const TRealPoint> aObjRect) override;
  // The outline; the header divider with more than one row; the first
  // column's boundary with more than one column.
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  // 0 <-> 2, 1 <-> 3, 4 <-> 5, 6 <-> 7; any other grab 6.
  int AnchorGrab(int pGrab) override;
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // The polygon must have Param.Grabs points; then the table base's
  // options; records before 2.14 become selectable when they can move.
  void LoadOption(TMetaStream &aStream) override;
  // The oldest record: TableLoader.
  void LoadOption_Old(TMetaStream &aStream) override;
  // The record with its cells; every cell then paints into this table.
  void LoadFromStream(TStream &aStream) override;
  float GetVersion() const override;
  const TObjEventClass *OwnEvent(TMouseEventHandler *aHandle,
                                 const TObjEventClass *aEvent) override;

  // Every cell's maker paints into this table.
  void AdoptCells();

protected:
  TTextTable();
  // A table of another kind: its own parameters and polygon.
  TTextTable(const TObjParam &aParam, std::vector<TRealPoint> aPolygon);
  void AfterConstruction() override;
  // What the kind draws over its cells, in their clip: nothing here.
  virtual void DrawOverCells(TCanvas &, std::span<const TRealPoint>) {}

private:
  // The grab points moved as the grab model says (upright).
  TGrabRect MovedGrabs(int pNo, TPoint pOffset, const TGrabRect &aRect) const;
  // Empties the cells of column aCol (row aRow when aCol < 0).
  void EmptyCells(int aCol, int aRow);
};

// The maker of text tables: a snapshot of the table when the property box
// opens; applying copies what changed of the line, face and transparency
// into the cells and lays them out again when the table moved.
class TTextTableMaker : public TTableMaker {
public:
  using TTableMaker::TTableMaker;

  void OpenProperty() override;
  void ReleaseProperty() override;
  void UndoProperty(const TObjParam &aUndoParam) override;

  TObjParam svParam;
  TRect svRect;
  int svCols = 0;
  int svRows = 0;

private:
  TTextTable *Table() const;
  // Copies the parameters that differ between aFrom and the table's into
  // every cell and re-makes them.
  void CopyChangedParams(const TObjParam &aFrom);
};

// The reader of the oldest table records (after the drawable part): the
// click target and snap radius, the table's font and text settings, then,
// for a positive count, four line types, the column and row counts and
// one record per cell (font, settings, face colour, text). Line types,
// alignments, layouts and word-wrap flags are read and not applied.
// The pieces of an old table record that every old table reads alike.
struct TOldTableHead {
  int64_t Click = 0;
  double Adsorb = 0;
  // The cell count: the frame, the sizes and the cells follow only when
  // it is above 0.
  int32_t Count = 0;
  int32_t Cols = 0;
  int32_t Rows = 0;
};
// The table's options (its font, settings and a text: read, not applied)
// and the cell count; with a count above 0 also the frame and rule lines
// (read, not applied), the columns and the rows.
TOldTableHead ReadOldTableHead(TMetaStream &aStream);

struct TOldCellRecord {
  TFont Font;
  int32_t Colour = 0;
  QString Text;
};
// The fewest bytes of one old cell record: its font tag, settings and text
// count.
inline constexpr int64_t kOldCellMinBytes = 4 + 7 + 4;
// One old cell record: its font (named "ＭＳ ゴシック" unless the record
// names one), its settings (read, not applied), face colour and text.
TOldCellRecord ReadOldCell(TMetaStream &aStream);

class TableLoader {
public:
  explicit TableLoader(TTextTable *aTable) : FSelf(aTable) {}
  // Raises EReadError for columns outside 1..50, rows outside 1..99 or a
  // polygon that does not fit the columns.
  void LoadTable(TMetaStream &aStream);

private:
  TTextTable *FSelf;
  int64_t FClick = 0;
  double FAdsorb = 0;
  int32_t FCols = 0;
  int32_t FRows = 0;
};

// Registers the text table and the edit cell, in this order.
void RegisterTextTable(TObjClassList &aList);

} // namespace lumora
