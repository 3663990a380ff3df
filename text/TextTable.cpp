/*
 * Builds and edits a table whose cells are text editors, and reads its older stored form. The
 * table's polygon is the one source of geometry: column boundaries are points of it, body rows
 * share the height below the header divider, and each cell is placed from these points. Cells
 * reach the table through the parent link in their maker, which sends their canvas requests and
 * repaints to the table, so that link must be set again whenever cells are made or read. Drags are
 * first tested, then worked out on straightened points and turned back. Grid changes go one row or
 * column at a time.
 */
#include "text/TextTable.h"

#include <QVariant>
#include <algorithm>
#include <array>
#include <cmath>

#include "core/drawable/DrawExe.h"
#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/GrabInfo.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/system/Exception.h"
#include "shell/input/MouseHandler.h"
#include "text/Painter.h"
#include "text/TableEvents.h"
#include "text/TextBox.h"
#include "text/TextShared.h"
#include "text/TextStore.h"

namespace lumora {

namespace {

constexpr TRect kCellBounds{0, 0, 160, 56};
constexpr TColor kAuthorGrip = 0x808080;
constexpr TColor kExecGrip = 0xF0CAA6;
// A corner drag keeps the table more than this wide and high.
constexpr double kMinTable = 20;

// Answers null both for a null cell and for a cell whose maker is of another class, so callers
// need a single test.
TCellMaker *CellMakerOf(TCommonObj *aCell) {
  return aCell ? dynamic_cast<TCellMaker *>(aCell->Maker()) : nullptr;
}

} // namespace

// ---- TTableAttr ----

int32_t TTableAttr::RunWidth(TCanvas &aCanvas, int32_t aLno, const QString &aText) {
  // Answered before the subtraction below, which for a negative character extra would make an
  // empty run wider than 0: 0 less -2 is 2.
  if (aText.isEmpty()) return 0;
  const int64_t width = int64_t(TStdAttr::RunWidth(aCanvas, aLno, aText));
  // One character extra is taken off the run: a width of 40 with an extra of 3 counts as 37. The
  // subtraction runs in 64 bits so that it cannot overflow, and the result is kept from going
  // below 0.
  return int32_t(std::max<int64_t>(width - aCanvas.GetTextCharacterExtra(), 0));
}

int32_t TTableAttr::WrapWidth(IDrawer &aSender) {
  // A cell's painter spans the cell as it is drawn, at the page's zoom (or
  // a print's), and the runs are measured at that zoom: its width is the
  // width to wrap to, in either mode.
  return aSender.DrawWidth();
}

// ---- TEditorCell ----

TObjInfo TEditorCell::GetObjInfo() {
  return CellInfo(kKindName);
}

TObjParam TEditorCell::DefaultParam() {
  // No kind name: the constructor gives it.
  TObjParam param = TextParam(QString(), 0);
  param.Coating = false;
  return param;
}

TEditorCell::TEditorCell(const TObjParam &aParam) : TTableCell(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  // No painter: one is made for each drawing and for an edit in place.
  FAbSpec = std::make_unique<TAbSpec>(AttrClass<TTableAttr>(), kCellBounds);
  // Provisional bounds; the table gives the cell its real place in LayoutCells.
  SetDefBounds(kCellBounds);
  FVisible = true;
}

TEditorCell::~TEditorCell() {
  // The link is cut before the edit is released, so that Table() answers null and the maker's
  // Update does nothing while the cell goes away.
  if (TCellMaker *maker = CellMakerOf(this)) maker->FParent = nullptr;
  ReleaseEditing();
}

// The link is held by the maker, not by the cell, so this answers null for a cell that was never
// adopted or was already detached.
TTextTable *TEditorCell::Table() const {
  TCellMaker *maker = dynamic_cast<TCellMaker *>(FMaker.get());
  return maker ? maker->FParent : nullptr;
}

void TEditorCell::CreateMode(TSysMode aMode) {
  // Read before the maker is replaced, because the old maker holds the link; without this a change
  // of mode would detach the cell from its table.
  TTextTable *parent = Table();
  FMaker = std::make_unique<TCellMaker>(this);
  static_cast<TCellMaker *>(FMaker.get())->FParent = parent;
  FGrabColor = kAuthorGrip;
  FEx.reset();
  // Every grab draws (or does not draw) itself: only the frame of grab 0
  // shows, and none is ever hit.
  if (FGrabInfo)
    for (int i = 0; i < FGrabInfo->Count(); ++i)
      FGrabInfo->SetGrabForm(i, TGrabType::gfOwn);
  if (FGrabInfo && FGrabInfo->Count() > 0) FGrabInfo->SetVisible(0, true);
  if (aMode == smExec) {
    FGrabColor = kExecGrip;
    FEx = std::make_unique<TDrawExe>(this);
  }
}

void TEditorCell::LoadOption(TMetaStream &aStream) {
  TCustomEditor::LoadOption(aStream);
  // Runs after the base has read the options, so that cells of records below 2.12 show their frame
  // whatever was loaded.
  if (FVersion < 2.12f && FGrabInfo && FGrabInfo->Count() > 0) FGrabInfo->SetVisible(0, true);
}

void TEditorCell::SetBoundsRect(const TRect &aRect) {
  SetDefBounds(aRect);
}

void TEditorCell::SetMargin(const TRealRect &aValue) {
  if (FAbSpec) FAbSpec->SetMargin(aValue);
}

// Fills and outlines the cell from the polygon handed in, then draws the text with a painter as
// large as that polygon's bounds. At a zoom the polygon is larger, and the wrap width grows with
// it through TTableAttr::WrapWidth.
void TEditorCell::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (aPolygon.size() < 4) return;
  const std::array<TPoint, 4> corners{RoundPoint(aPolygon[0]), RoundPoint(aPolygon[1]),
                                      RoundPoint(aPolygon[2]), RoundPoint(aPolygon[3])};
  PrepareCanvas(aCanvas);
  aCanvas.Polygon(corners);
  if (!FAbSpec) return;
  // A painter of the drawing's own: the one an edit in place made is held
  // by the caret and the input control and must outlive this drawing.
  const TRect box = PointsBounds(corners);
  std::unique_ptr<TAbDrawer> painter;
  if (DrawClassForMode() == dcDrawerEx)
    painter = std::make_unique<TDrawerEx>(box, FAbSpec->Text());
  else
    painter = std::make_unique<TDrawer>(box, FAbSpec->Text());
  painter->GetMargin(FAbSpec.get(), 1.0);
  // While the cell is edited its lines are wrapped by the edit's painter.
  if (!Editing()) painter->UpdateWrap();
  DrawText(aCanvas, aPolygon, *painter);
}

// The font handed in is not used: new text takes the font of the cell's first item, or none when
// that item has no font.
void TEditorCell::Import(const QString &aText, const TFont *) {
  if (!FAbSpec) return;
  TStrAttr *first = FAbSpec->Text().GetItemAttr(0);
  if (first && first->Font()) {
    // Held by value, so that it stays valid even if the import frees the item it came from.
    const TFont font = *first->Font();
    TCustomEditor::Import(aText, &font);
  } else {
    TCustomEditor::Import(aText, nullptr);
  }
}

void TEditorCell::StartEdit(bool aScroll) {
  if (Editing() || !FAbSpec) return;
  // The edit needs a painter that lasts until EndEdit, so it is made before the base starts
  // editing.
  FAbSpec->CreateDrawer(dcDrawer, BoundsRect(), FAbSpec->Margin());
  TCustomEditor::StartEdit(aScroll);
  FFlex = false;
  // The table's state ends the edit, not the window.
  if (FEditorWin) FEditorWin->OnEndEdit = nullptr;
}

void TEditorCell::EndEdit() {
  if (!Editing()) return;
  TCustomEditor::EndEdit();
  // Freed only after the base has ended the edit, since the caret and the input control use this
  // painter until then.
  if (FAbSpec) FAbSpec->FreeDrawer();
  // The cell is part of the table's picture, so the table is repainted, not the cell alone.
  if (TTextTable *table = Table(); table && table->Maker()) table->Maker()->Update();
}

void TEditorCell::PolygonToGrab(std::span<TRealPoint> aGrab) {
  TDrawObj::PolygonToGrab(aGrab);
  EdgeMiddleGrabs(aGrab);
}

void TEditorCell::DrawGrab(TCanvas &aCanvas, int aNo) {
  if (aNo == 0) DrawFrameGrip(aCanvas, FGrabColor);
}

// ---- TCellMaker ----

TCellMaker::~TCellMaker() {
  FParent = nullptr;
}

// A cell in a table draws on the table's canvas; the cell's own is used only while there is no
// parent or the parent has no maker.
TCanvas *TCellMaker::Canvas() {
  if (FParent && FParent->Maker()) return FParent->Maker()->Canvas();
  return TEditorMake::Canvas();
}

// Derives the bounds, the centre and the edit painter's rectangle from the first four polygon
// points. Call it after each change of the cell's polygon, or these keep the old place.
void TCellMaker::SetCenter() {
  const std::vector<TRealPoint> &polygon = FSelf->Polygon();
  if (polygon.size() < 4) return;
  // The base method is named outright because the cell's own SetBoundsRect would go through
  // SetDefBounds.
  FSelf->TCommonObj::SetBoundsRect(RealPointsBounds(std::span(polygon).first(4)));
  if (auto *cell = dynamic_cast<TEditorCell *>(FSelf)) {
    // Points 0 and 2 are opposite corners, so their middle is the centre even when the cell is
    // rotated.
    cell->SetBCenter(MidRealPoint(polygon[0], polygon[2]));
    if (cell->AbSpec() && cell->AbSpec()->Drawer())
      cell->AbSpec()->Drawer()->SetRect(cell->TextArea());
  }
}

void TCellMaker::Update() {
  if (FParent && FParent->Maker()) FParent->Maker()->Update();
}

void TCellMaker::ReleaseProperty() {
  // Placed first, so that the repaint already shows the new bounds.
  SetCenter();
  Update();
  Invalidate(false);
}

// ---- TTextTable ----

TObjInfo TTextTable::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 3300;
  info.ClassName = QStringLiteral("文字");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otLine, otSurface, otText, otTable};
  info.ActType = {atShow, atDrag, atSize, atLineColor, atFaceColor, atSelectable};
  info.Caption = QStringLiteral("文字表");
  info.Hint = QStringLiteral("表形式の文章");
  info.FilePath = QStringLiteral("Text_Hyou.bmp");
  return info;
}

TObjParam TTextTable::DefaultParam() {
  TObjParam param;
  param.ObjName = QString::fromUtf16(kKindName);
  param.Layer = 10;
  param.Priority = 50;
  param.Rocking = false;
  param.ActType = {atShow, atLineColor, atFaceColor};
  param.Width = 1;
  // Seven fixed points and one for each of the four columns; it must equal the number of points in
  // DefaultPolygon.
  param.Grabs = 11;
  param.LineColor = 0x000000;
  param.FaceColor = 0xFFFFFF;
  param.Transparency = 0;
  param.Coating = true;
  return param;
}

// Points 0 to 3 are the corners, clockwise from the top left; 4 and 5 are the middles of the top
// and bottom edges; 6 is the left end of the header divider, and from 7 on comes the right
// boundary of each column, on that divider. A table of n columns therefore needs n + 7 points,
// here 11 for four columns.
std::vector<TRealPoint> TTextTable::DefaultPolygon() {
  return {{0, 0},  {200, 0}, {200, 90}, {0, 90},   {100, 0}, {100, 90},
          {0, 30}, {50, 30}, {100, 30}, {150, 30}, {200, 30}};
}

TTextTable::TTextTable() : TCustomTable(DefaultParam()) {
  Param.ObjName = QString::fromUtf16(kKindName);
  FPolygon = DefaultPolygon();
}

TTextTable::TTextTable(const TObjParam &aParam, std::vector<TRealPoint> aPolygon)
    : TCustomTable(aParam) {
  FPolygon = std::move(aPolygon);
}

void TTextTable::AfterConstruction() {
  TCustomTable::AfterConstruction();
  // Three rows of four cells; a record read later replaces them.
  for (int i = 0; i < 12; ++i)
    AddCell();
  // Placed once all twelve are there, because the body rows' height depends on the final row
  // count.
  LayoutCells();
  if (FMaker) FMaker->SetCenter();
}

TTextTable::~TTextTable() {
  // The cells go with the pool, after this table: they must not paint into
  // it on their way.
  for (TCommonObj *child : Children()) {
    if (auto *cell = dynamic_cast<TEditorCell *>(child)) cell->EndEdit();
    // Cut after the edit has ended; from here on the cell finds no table to repaint.
    if (TCellMaker *maker = CellMakerOf(child)) maker->FParent = nullptr;
  }
  FActiveCell = nullptr;
}

TEditorCell *TTextTable::Cell(int aCol, int aRow) const {
  // The column is checked here because cells are numbered row by row: in a table of four columns,
  // column 5 of row 0 could otherwise name index 5, which is column 1 of row 1.
  if (aCol < 0 || aRow < 0 || aCol >= ColCount()) return nullptr;
  return dynamic_cast<TEditorCell *>(GetCells(aCol, aRow));
}

TCommonObj *TTextTable::CellAt(TRealPoint aPos, TSearch aKind) {
  // Goes to the container's search directly, since the table's own Search answers the table and
  // not the cell for most kinds.
  return TCustomCompo::Search(aPos, aKind);
}

void TTextTable::SetPolygon(std::span<const TRealPoint> aObjRect) {
  // The points must be in place first, as LayoutCells reads them.
  TCustomTable::SetPolygon(aObjRect);
  LayoutCells();
}

void TTextTable::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TTextTableMaker>(this);
  FLink = std::make_unique<TTableLink>(this);
  FEx.reset();
  if (aMode == smExec) FEx = std::make_unique<TTextTableExe>(this);
}

// Needed after each base operation that may make or replace cells; a cell without the link neither
// draws on the table's canvas nor repaints it.
void TTextTable::AdoptCells() {
  for (TCommonObj *child : Children())
    if (TCellMaker *maker = CellMakerOf(child)) maker->FParent = this;
}

// Rows come first here, while Cell and GetCells take the column first.
void TTextTable::Rs_TableXY(int aRows, int aCols) {
  SetColCount(aCols);
  SetRowCount(aRows);
}

TCommonObj *TTextTable::AddCell() {
  TCommonObj *cell = TCustomTable::AddCell();
  if (TCellMaker *maker = CellMakerOf(cell)) maker->FParent = this;
  if (auto *editor = dynamic_cast<TCustomEditor *>(cell)) editor->Import(QString(), nullptr);
  return cell;
}

// Empties one column when aCol is 0 or more, otherwise the row aRow. In a table of 4 columns and 3
// rows, (2, -1) empties the three cells of column 2 and (-1, 1) the four cells of row 1.
void TTextTable::EmptyCells(int aCol, int aRow) {
  const int cols = ColCount();
  const int rows = RowCount();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      if ((aCol >= 0 && c != aCol) || (aCol < 0 && r != aRow)) continue;
      TCommonObj *cell = GetCells(c, r);
      if (TCellMaker *maker = CellMakerOf(cell)) maker->FParent = this;
      if (auto *editor = dynamic_cast<TCustomEditor *>(cell)) editor->Import(QString(), nullptr);
    }
}

void TTextTable::InsertCol(int aCol) {
  const int cols = ColCount();
  if (cols <= 0) return;
  // The new column stands to the right of the clamped aCol. With four columns, aCol 3 gives 4, a
  // new last column, and aCol -1 is taken as 0 and gives 1.
  const int added = std::clamp(aCol, 0, cols - 1) + 1;
  TCustomTable::InsertCol(aCol);
  AdoptCells();
  // Only when the base really added a column; otherwise an existing column would lose its text.
  if (ColCount() > cols) EmptyCells(added, -1);
}

void TTextTable::InsertRow(int aRow) {
  const int rows = RowCount();
  if (rows <= 0) return;
  const int count = Count();
  const int added = std::clamp(aRow, 0, rows - 1) + 1;
  TCustomTable::InsertRow(aRow);
  AdoptCells();
  // Growth is seen from the number of cells here; if the base added none, no row is emptied.
  if (Count() > count) EmptyCells(-1, added);
}

std::unique_ptr<TCommonObj> TTextTable::NewCell() {
  std::unique_ptr<TEditorCell> cell = NewObject<TEditorCell>();
  cell->Name = cell->CreateName(false);
  // Line colour and coating follow the table, so an added cell matches its frame.
  cell->Param.LineColor = Param.LineColor;
  cell->Param.Coating = Param.Coating;
  cell->Data(kTextLayout, {int(tlCenter), true});
  return cell;
}

// The opposite direction to LayoutCells: takes the points from where the cells now stand, after
// the number of columns has changed.
void TTextTable::ReLayout(int aColCount) {
  if (aColCount <= 0) return;
  // Straightens the points in place and keeps the angle. The guard below turns them back on every
  // way out, an exception included.
  const double angle = UnRotate(FPolygon);
  struct TBack {
    TTextTable &table;
    double angle;
    ~TBack() {
      if (angle != 0) RotateRealPoints(table.FPolygon, {0, 0}, angle);
    }
  } back{*this, angle};
  // The grab count, the number of points and the grab information must change together, as loading
  // and layout rely on n + 7 points.
  Param.Grabs = aColCount + 7;
  FPolygon.resize(size_t(Param.Grabs));
  InitGrabInfo();
  // The column boundaries on the header divider: the header cells' bottom
  // right corners.
  TCommonObj *lastHeader = nullptr;
  for (int k = 0; k < aColCount; ++k) {
    TCommonObj *header = GetCells(k, 0);
    // A missing or unplaced header cell ends the loop; the right edge then follows the last header
    // found.
    if (!header || header->Polygon().size() < 3) break;
    FPolygon[size_t(7 + k)] = header->Polygon()[2];
    lastHeader = header;
  }
  if (lastHeader && lastHeader->Polygon().size() >= 2) {
    // The right edge moves to the last header's top right corner, and the two middle points are
    // centred anew.
    FPolygon[1].rx = FPolygon[2].rx = lastHeader->Polygon()[1].rx;
    FPolygon[4].rx = (FPolygon[0].rx + FPolygon[1].rx) / 2;
    FPolygon[5].rx = (FPolygon[3].rx + FPolygon[2].rx) / 2;
  }
  if (Count() > 0) {
    // The last cell stands at the bottom right, so its lower edge is the table's.
    TCommonObj *last = FPool->Items(Count() - 1);
    if (last && last->Polygon().size() >= 3)
      FPolygon[2].ry = FPolygon[3].ry = FPolygon[5].ry = last->Polygon()[2].ry;
  }
}

// Works out a cell's place from its index and the points; the rectangle stays empty for an unknown
// cell or too few points. In the default table, index 5 is column 1, row 1: left 50 and right 100
// from points 7 and 8, a row height of (90 - 30) / 2 = 30, so top 30 and bottom 60.
void TTextTable::CellRect(TCommonObj *aCell, TRect &aRect) {
  aRect = {};
  const int cols = ColCount();
  const int index = IndexOf(aCell);
  if (cols <= 0 || index < 0 || int64_t(FPolygon.size()) < int64_t(cols) + 7) return;
  const int col = index % cols;
  const int row = index / cols;
  const int rows = RowCount();
  // Column c lies between points 6 + c and 7 + c, so neighbours round the same value and share an
  // edge without a gap.
  aRect.Left = Round(FPolygon[size_t(6 + col)].rx);
  aRect.Right = Round(FPolygon[size_t(7 + col)].rx);
  if (row == 0) {
    aRect.Top = Round(FPolygon[0].ry);
    aRect.Bottom = Round(FPolygon[7].ry);
    return;
  }
  // The header has a height of its own, so the rest is divided by rows - 1; the test avoids
  // dividing by 0.
  const double h = rows > 1 ? (FPolygon[3].ry - FPolygon[6].ry) / (rows - 1) : 0;
  aRect.Top = Round(FPolygon[6].ry + (row - 1) * h);
  aRect.Bottom = Round(FPolygon[6].ry + row * h);
}

double TTextTable::RowHeight(std::span<const TRealPoint> aPoints) {
  const int rows = RowCount();
  if (rows < 2 || aPoints.size() < 7) return 0;
  // Points 3 and 6 both lie on the left edge, so their distance is the height of the body rows in
  // a rotated table too.
  return RealDistance(aPoints[3], aPoints[6]) / (rows - 1);
}

void TTextTable::SetColCount(int aCount) {
  if (aCount <= 0 || aCount == ColCount()) return;
  // Each step must change the count: a table without cells cannot grow.
  while (ColCount() < aCount) {
    const int before = ColCount();
    // Grows behind the last column, so existing cells keep their column and row.
    InsertCol(before - 1);
    if (ColCount() == before) return;
  }
  while (ColCount() > aCount) {
    const int before = ColCount();
    // Deletes the first column beyond those to be kept: going from 6 to 4, column 4 goes twice.
    DeleteCol(aCount);
    if (ColCount() == before) return;
  }
}

void TTextTable::SetRowCount(int aCount) {
  if (aCount <= 0 || aCount == RowCount()) return;
  while (RowCount() < aCount) {
    const int before = RowCount();
    InsertRow(before - 1);
    if (RowCount() == before) return;
  }
  while (RowCount() > aCount) {
    const int before = RowCount();
    DeleteRow(before - 1);
    if (RowCount() == before) return;
  }
}

void TTextTable::LayoutCells() {
  // Without a point for every column boundary the cells stay where they are.
  if (ColCount() <= 0 || int64_t(FPolygon.size()) < int64_t(ColCount()) + 7) return;
  for (TCommonObj *cell : Children()) {
    TRect r;
    CellRect(cell, r);
    cell->SetBoundsRect(r);
    // After the bounds, so that the centre and an edit's painter follow the new place.
    if (cell->Maker()) cell->Maker()->SetCenter();
  }
}

bool TTextTable::Data(const QString &aCommand, const QVariantList &aArg) {
  if (TCustomTable::Data(aCommand, aArg)) return true;
  // What the base does not handle is passed on only for this command, and only while a cell is
  // active. The third argument must be present but is not handed on.
  if (aCommand != kTextOwnValue || aArg.size() < 3 || !FActiveCell) return false;
  return FActiveCell->Data(kTextOwnValue, {aArg[0], VarRecToStr(aArg[1]), QString()});
}

TCommonObj *TTextTable::Search(TRealPoint aPos, TSearch aKind) {
  // Only k_Item looks into the cells; the other kinds answer the table itself or nothing.
  if (aKind == k_Item) return SearchCell(aPos);
  if (aKind == k_ExecObj) return nullptr;
  return PtinSelf(aPos, aKind) ? this : nullptr;
}

void TTextTable::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  const TRect b = BoundsRect();
  const bool hadClip = aCanvas.HasClip();
  const TRect saved = aCanvas.ClipRect();
  TRect clip{b.Left - 1, b.Top - 2, b.Right, b.Bottom};
  // Cut down to the clip already set, so that the table never paints outside what the caller
  // allowed: a left of -1 against a saved left of 10 gives 10.
  if (hadClip)
    clip = {std::max(clip.Left, saved.Left), std::max(clip.Top, saved.Top),
            std::min(clip.Right, saved.Right), std::min(clip.Bottom, saved.Bottom)};
  aCanvas.SetClipRect(clip);
  for (TCommonObj *cell : Children())
    cell->DrawObj(aCanvas);
  // After the cells, whose filled faces would cover it.
  DrawOverCells(aCanvas, aPolygon);
  // Leaves the canvas as it was found: the old clip again, or none if there was none.
  if (hadClip)
    aCanvas.SetClipRect(saved);
  else
    aCanvas.ClearClip();
}

void TTextTable::ZoomDraw(TCanvas &pCanvas, double pZoom, int px, int py) {
  for (TCommonObj *cell : Children())
    if (cell->ICan(atShow)) cell->ZoomDraw(pCanvas, pZoom, px, py);
}

void TTextTable::Paint(TCanvas &aCanvas) {
  if (FMaker) FMaker->Paint(aCanvas);
}

// Renews each cell's link and derived place from its own polygon, without laying the cells out
// anew, and repaints once at the end.
void TTextTable::ReMake() {
  for (TCommonObj *cell : Children()) {
    try {
      if (TCellMaker *maker = CellMakerOf(cell)) maker->FParent = this;
      if (cell->Maker()) cell->Maker()->SetCenter();
    } catch (const std::exception &) {
      // One cell that cannot be placed does not stop the others.
    }
  }
  if (FMaker) FMaker->Update();
}

void TTextTable::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  if (aRect.size() < 4) return;
  const std::array<TPoint, 5> outline{RoundPoint(aRect[0]), RoundPoint(aRect[1]),
                                      RoundPoint(aRect[2]), RoundPoint(aRect[3]),
                                      RoundPoint(aRect[0])};
  aCanvas.Polyline(outline);
  if (aRect.size() < 8) return;
  if (RowCount() > 1) {
    // The header divider, from its left end to the last column boundary.
    const TPoint from = RoundPoint(aRect[6]), to = RoundPoint(aRect.back());
    aCanvas.MoveTo(from.X, from.Y);
    aCanvas.LineTo(to.X, to.Y);
  }
  if (ColCount() > 1) {
    // Only the first column boundary is shown. In the default table d is 50, which gives a line
    // from (50, 0) to (50, 90).
    const double d = RealDistance(aRect[6], aRect[7]);
    const TPoint top = RoundPoint({aRect[0].rx + d, aRect[0].ry});
    const TPoint bottom = RoundPoint({aRect[3].rx + d, aRect[3].ry});
    aCanvas.MoveTo(top.X, top.Y);
    aCanvas.LineTo(bottom.X, bottom.Y);
  }
}

int TTextTable::AnchorGrab(int pGrab) {
  // The frame's pairs are the container's; a column boundary anchors on 6.
  const int anchor = TRepreContnr::AnchorGrab(pGrab);
  return anchor < 0 ? 6 : anchor;
}

// Answers the points after dragging grab pNo and leaves the table unchanged. It moves along the
// axes, so aRect must already be straightened, as FormatGrab does; a grab out of range or fewer
// than 8 points gives aRect back.
TGrabRect TTextTable::MovedGrabs(int pNo, TPoint pOffset, const TGrabRect &aRect) const {
  TGrabRect p = aRect;
  const int last = int(p.size()) - 1;
  if (pNo < 0 || pNo > last || p.size() < 8) return p;
  const TRealPoint to{p[size_t(pNo)].rx + pOffset.X, p[size_t(pNo)].ry + pOffset.Y};
  const double dx = pOffset.X, dy = pOffset.Y;
  const bool manyRows = RowCount() > 1;
  if (pNo <= 3) {
    // Corners scale the whole table against the opposite one: 0 against 2, 1 against 3.
    ScaleGrabs(pNo, (pNo + 2) % 4, last, p, to);
  } else if (pNo == 4) {
    if (manyRows) {
      // All but the bottom points move, so the header keeps its height and the body rows take up
      // the change: 10 upwards makes the default body 70 high instead of 60.
      for (int i = 0; i <= last; ++i)
        if (i != 2 && i != 3 && i != 5) p[size_t(i)].ry += dy;
    } else {
      ScaleGrabs(4, 5, last, p, to);
    }
  } else if (pNo == 5) {
    if (manyRows) {
      // Only the bottom edge moves, so again the header keeps its height.
      for (const int i : {2, 3, 5})
        p[size_t(i)].ry += dy;
    } else {
      ScaleGrabs(5, 4, last, p, to);
    }
  } else if (pNo == 6) {
    // The left edge moves alone and only the first column changes its width.
    for (const int i : {0, 3, 6})
      p[size_t(i)].rx += dx;
  } else if (pNo == 7) {
    // This grab works both ways. Sideways, all column boundaries and the right edge shift, so only
    // the first column changes; up or down, the divider and the bottom shift, so only the header
    // does.
    for (int i = 7; i <= last; ++i)
      p[size_t(i)].rx += dx;
    p[1].rx += dx;
    p[2].rx += dx;
    for (int i = 5; i <= last; ++i)
      p[size_t(i)].ry += dy;
    p[2].ry += dy;
    p[3].ry += dy;
  } else {
    // The boundary and everything to its right shift together, so later columns keep their widths.
    // Moving grab 9 by 20 in the default table makes column 2 70 wide instead of 50 and the table
    // 220.
    for (int i = pNo; i <= last; ++i)
      p[size_t(i)].rx += dx;
    p[1].rx += dx;
    p[2].rx += dx;
  }
  // The middle grabs are centred anew, whichever edge has moved.
  p[4].rx = p[5].rx = (p[0].rx + p[1].rx) / 2;
  return p;
}

// Tells whether a drag may be carried out, testing a straightened copy so that the comparisons
// hold for a rotated table too.
bool TTextTable::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  const int last = int(pRect.size()) - 1;
  if (pRect.size() < 8 || pNo < 0 || pNo > last) return false;
  TGrabRect p(pRect.begin(), pRect.end());
  UnRotate(p);
  const TRealPoint to{p[size_t(pNo)].rx + pOffset.X, p[size_t(pNo)].ry + pOffset.Y};
  const bool manyRows = RowCount() > 1;
  // Every comparison that cannot be decided (not a number) refuses.
  if (pNo <= 3) {
    const TRealPoint opposite = p[size_t((pNo + 2) % 4)];
    const TRealPoint from = p[size_t(pNo)];
    // The signs make one test serve all four corners and refuse a drag across the opposite one.
    // Grab 2 of the default table gives -1 for both, so its new x and y must each be above 20.
    const double sx = from.rx <= opposite.rx ? 1 : -1, sy = from.ry <= opposite.ry ? 1 : -1;
    return sx * (opposite.rx - to.rx) > kMinTable && sy * (opposite.ry - to.ry) > kMinTable;
  }
  if (pNo == 4) {
    // A one-row table's header is its whole height: it keeps more than
    // kMinTable of it.
    if (!manyRows) return p[5].ry - to.ry > kMinTable;
    // The header travels with the top edge, so its height is added: with the bottom at 90 and a
    // header of 30, the new top must stay above 60.
    return p[5].ry > to.ry + (p[6].ry - p[4].ry);
  }
  if (pNo == 5) {
    if (!manyRows) return to.ry - p[4].ry > kMinTable;
    // The bottom may not reach the header divider, or the body rows would have no height.
    return to.ry > p[6].ry;
  }
  if (pNo == 6) return to.ry > p[1].ry + 5 && to.rx < p[7].rx;
  if (pNo == 7) return to.rx > p[0].rx + kMinTable && to.ry > p[0].ry + kMinTable;
  // A column may shrink to nothing, but its boundary may not pass the one to its left: grab 8 of
  // the default table stops at 50.
  return to.rx >= p[size_t(pNo - 1)].rx;
}

TGrabRect TTextTable::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  TGrabRect p = pDragRect;
  const double angle = UnRotate(p);
  p = MovedGrabs(pNo, pOffset, p);
  // Turned back by the angle taken out above, so the dragged outline lies as the table does.
  if (angle != 0) RotateRealPoints(p, {0, 0}, angle);
  return p;
}

void TTextTable::LoadOption(TMetaStream &aStream) {
  // Every cell is placed from the polygon's points.
  if (int64_t(FPolygon.size()) != int64_t(Param.Grabs))
    throw EReadError(QStringLiteral("Illegal Table Polygon"));
  TCustomTable::LoadOption(aStream);
  if (FVersion < kSelectableVersion) {
    // For records older than this version the flag is derived: the table ends up selectable
    // exactly when it may be dragged, sized or rotated.
    Param.ActType.Include(atSelectable);
    if (!Param.ActType.Contains(atDrag) && !Param.ActType.Contains(atSize) &&
        !Param.ActType.Contains(atRotate))
      Param.ActType.Exclude(atSelectable);
  }
}

void TTextTable::LoadOption_Old(TMetaStream &aStream) {
  TableLoader(this).LoadTable(aStream);
}

void TTextTable::LoadFromStream(TStream &aStream) {
  // Dropped before reading, since the cell it points to may be replaced.
  FActiveCell = nullptr;
  TCustomTable::LoadFromStream(aStream);
  // The cells just read have makers without a parent.
  AdoptCells();
}

float TTextTable::GetVersion() const {
  // At least kSelectableVersion, so that a table stored under this version keeps its own
  // atSelectable when read back instead of having it derived in LoadOption.
  return std::max({TCustomTable::GetVersion(), FVersion, kSelectableVersion});
}

const TObjEventClass *TTextTable::OwnEvent(TMouseEventHandler *aHandle,
                                           const TObjEventClass *aEvent) {
  if (!aEvent) return nullptr;
  if (ContextOf(*this).MakeInfo().SysMode == smExec) {
    // The presentation state lives above this library: the handler names it.
    TEventClass own = aHandle ? aHandle->TableClass : nullptr;
    // In the presentation only the handler's class is offered, and only if it is of the kind asked
    // for; a missing handler or class gives null.
    return own && own->InheritsFrom(aEvent) ? own : nullptr;
  }
  if (TTableEvent::StaticClass()->InheritsFrom(aEvent)) return TTableEvent::StaticClass();
  if (TTableCoatEvent::StaticClass()->InheritsFrom(aEvent)) return TTableCoatEvent::StaticClass();
  return nullptr;
}

// ---- TTextTableMaker ----

TTextTable *TTextTableMaker::Table() const {
  return dynamic_cast<TTextTable *>(FSelf);
}

// Keeps the state that ReleaseProperty compares with and whose row and column counts UndoProperty
// brings back.
void TTextTableMaker::OpenProperty() {
  TTextTable *table = Table();
  if (!table) return;
  svParam = table->Param;
  svRect = table->BoundsRect();
  svCols = table->ColCount();
  svRows = table->RowCount();
}

// Hands on only the values in which the table differs from aFrom. If just the line width changed,
// a cell with a face colour of its own keeps it.
void TTextTableMaker::CopyChangedParams(const TObjParam &aFrom) {
  TTextTable *table = Table();
  if (!table) return;
  const TObjParam &p = table->Param;
  for (TCommonObj *cell : table->Cells()) {
    if (p.Width != aFrom.Width) cell->Param.Width = p.Width;
    if (p.LineColor != aFrom.LineColor) cell->Param.LineColor = p.LineColor;
    if (p.Transparency != aFrom.Transparency) cell->Param.Transparency = p.Transparency;
    if (p.Coating != aFrom.Coating) cell->Param.Coating = p.Coating;
    if (p.FaceColor != aFrom.FaceColor) cell->Param.FaceColor = p.FaceColor;
    // Placed again; the table's picture is recorded once for all.
    if (cell->Maker()) cell->Maker()->SetCenter();
  }
}

void TTextTableMaker::ReleaseProperty() {
  TTextTable *table = Table();
  if (!table) {
    TTableMaker::ReleaseProperty();
    return;
  }
  table->ReMake();
  SetCenter();
  const TRect r = table->BoundsRect();
  const bool topLeft = r.Left != svRect.Left || r.Top != svRect.Top;
  const bool bottomRight = r.Right != svRect.Right || r.Bottom != svRect.Bottom;
  // Moving the table changes both corners and lays the cells out again; a change at one corner
  // alone does not do so here.
  if (topLeft && bottomRight) table->LayoutCells();
  CopyChangedParams(svParam);
  TTableMaker::ReleaseProperty();
  // The state now reached becomes the reference for the next change.
  OpenProperty();
}

void TTextTableMaker::UndoProperty(const TObjParam &aUndoParam) {
  TTextTable *table = Table();
  if (!table) return;
  // The grid comes first, because the layout needs the points of the final columns. The table's
  // own Param is not changed here; cells take its values where these differ from aUndoParam.
  table->SetColCount(svCols);
  table->SetRowCount(svRows);
  table->LayoutCells();
  CopyChangedParams(aUndoParam);
  Update();
}

// ---- TableLoader ----

TOldTableHead ReadOldTableHead(TMetaStream &aStream) {
  TOldTableHead head;
  aStream.ReadBuffer(head.Click);
  aStream.ReadBuffer(head.Adsorb);
  TFont font;
  font.SetName(QStringLiteral("ＭＳ ゴシック"));
  aStream.ReadBuffer(font);
  // Alignment, text layout, colour, word wrap: read, not applied.
  uint8_t settings[7];
  // Read as seven raw bytes through the base stream; they must be consumed to reach the fields
  // behind them.
  aStream.TStream::ReadBuffer(settings, sizeof settings);
  QString unused;
  aStream.ReadBuffer(unused);
  aStream.ReadBuffer(head.Count);
  // Such a head ends here in the stream, without rule lines, columns or rows, so nothing more may
  // be read.
  if (head.Count <= 0) return head;
  // Frame, rule lines, title lines across and down: read, not applied.
  TLineType line;
  for (int i = 0; i < 4; ++i)
    aStream.ReadBuffer(line);
  aStream.ReadBuffer(head.Cols);
  aStream.ReadBuffer(head.Rows);
  return head;
}

// The reads follow the record's field order; leaving out even an unused one would shift all that
// come after it.
TOldCellRecord ReadOldCell(TMetaStream &aStream) {
  TOldCellRecord cell;
  cell.Font.SetName(QStringLiteral("ＭＳ ゴシック"));
  aStream.ReadBuffer(cell.Font);
  // Alignment, text layout and word wrap: read, not applied.
  uint8_t align = 0, layout = 0, wrap = 0;
  aStream.TStream::ReadBuffer(&align, 1);
  aStream.TStream::ReadBuffer(&layout, 1);
  aStream.ReadBuffer(cell.Colour);
  aStream.TStream::ReadBuffer(&wrap, 1);
  aStream.ReadBuffer(cell.Text);
  return cell;
}

void TableLoader::LoadTable(TMetaStream &aStream) {
  const TOldTableHead head = ReadOldTableHead(aStream);
  FClick = head.Click;
  FAdsorb = head.Adsorb;
  if (head.Count > 0) {
    FCols = head.Cols;
    FRows = head.Rows;
    // The property panel's limits: more would be no table a teacher made.
    if (FCols < 1 || FCols > TTextTable::kMaxCols || FRows < 1 || FRows > TTextTable::kMaxRows)
      throw EReadError(QStringLiteral("Illegal Table Size"));
    // Each cell record takes at least its font tag, settings and text count.
    CheckReadable(aStream, int64_t(FCols) * FRows, kOldCellMinBytes);
    // Changing the grid may rewrite the points, so the loaded polygon is kept and set again once
    // the columns and rows are right.
    const std::vector<TRealPoint> saved = FSelf->Polygon();
    FSelf->Param.Grabs = 11;
    FSelf->Rs_TableXY(FRows, FCols);
    // SetColCount and SetRowCount stop quietly when a step has no effect, so the result is checked
    // before the cells are filled.
    if (FSelf->ColCount() != FCols || FSelf->RowCount() != FRows)
      throw EReadError(QStringLiteral("Illegal Table Size"));
    FSelf->SetPolygon(saved);
  }
  // Every cell is placed from the polygon's points.
  if (int64_t(FSelf->Polygon().size()) != int64_t(FSelf->Param.Grabs) || FSelf->Param.Grabs < 8)
    throw EReadError(QStringLiteral("Illegal Table Polygon"));
  FSelf->InitGrabInfo();
  FSelf->LayoutCells();
  if (FSelf->Maker()) FSelf->Maker()->ReleaseProperty();
  // Without cell records the table keeps the cells it has, now placed by the loaded polygon.
  if (head.Count <= 0) return;
  // The records come row by row, from left to right.
  for (int r = 0; r < FRows; ++r)
    for (int c = 0; c < FCols; ++c) {
      // Read before the cell is looked up, so that the stream stays in step even where there is no
      // cell.
      TOldCellRecord record = ReadOldCell(aStream);
      TEditorCell *cell = FSelf->Cell(c, r);
      if (!cell) continue;
      // Only the lower 24 bits are kept: 0xFF123456 becomes 0x123456.
      cell->Param.FaceColor = TColor(record.Colour) & 0xFFFFFF;
      cell->Param.Coating = FSelf->Param.Coating;
      cell->Import(record.Text, &record.Font);
    }
  FSelf->ReMake();
}

// ---- Registration ----

void RegisterTextTable(TObjClassList &aList) {
  aList.Add<TTextTable>();
  aList.Add<TEditorCell>();
}

} // namespace lumora
