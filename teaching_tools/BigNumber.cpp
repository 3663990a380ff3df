/*
 * Builds tables of 4, 8, 12 or 16 columns whose cells are cut to one character: read-only cells
 * with the names of places and groups on top, and a bottom row of empty cells to type digits in.
 * TBigNumber__ makes the cells, derives its polygon from four corners and draws the common rules;
 * its four subclasses supply the size, the texts and further rules. The polygon of 7 + columns
 * points is the shared state that GrabToPolygon writes and that cell layout and rules depend on.
 * Cells reach their table through their maker's FParent, which AddCell sets. Old records come in
 * through TBigNumLoader.
 */
#include "teaching_tools/BigNumber.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>

#include "core/drawable/CornerGrabs.h"
#include "core/drawable/DrawExe.h"
#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrabInfo.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/SymbolChars.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/system/Exception.h"
#include "teaching_tools/ToolDrawing.h"
#include "text/AbSpec.h"
#include "text/EditorTypes.h"
#include "text/EditorWin.h"
#include "text/TextBox.h"
#include "text/TextStore.h"

namespace lumora {

namespace {

const QString kLayout = QStringLiteral("レイアウト");
constexpr TRect kCellBounds{0, 0, 160, 56};
constexpr TColor kGrip = 0x808080;
// A corner drag keeps the table more than this wide and high.
constexpr double kMinTable = 20;
// Place names of one group of four, and the digit cell's mark.
const QStringList kPlaces{QStringLiteral("千"), QStringLiteral("百"), QStringLiteral("十"),
                          QStringLiteral("一")};
// A mark for SetRow, not a text to show: a cell given this comes out empty and open to typing.
const QString kDigit = QStringLiteral("d");

// Null for a null cell, and also for a cell with no maker or one of another kind.
TCellMaker *CellMakerOf(TCommonObj *aCell) {
  return aCell ? dynamic_cast<TCellMaker *>(aCell->Maker()) : nullptr;
}

QStringList Repeat(const QString &aText, int aCount) {
  QStringList list;
  for (int i = 0; i < aCount; ++i)
    list << aText;
  return list;
}

// Three empty places, then the group's name under the units place.
QStringList GroupName(const QString &aName) {
  return Repeat(QString(), 3) << aName;
}

} // namespace

// ---- TBigNumAttribute ----

TRealRect TBigNumAttribute::DrawText(TCanvas &aCanvas, const TRealRect &aRect) const {
  const QString text = FConductor ? FConductor->GetText(this) : QString();
  const double width = DrawWidth(aCanvas, text);
  TRealRect centred = aRect;
  const double spare = (aRect.rRight - aRect.rLeft) - width;
  // Centres by moving the left edge only: a rectangle 40 wide and a text 24 wide leave 16, so the
  // edge moves by 8. A text wider than the rectangle starts at the left edge.
  if (spare > 0) centred.rLeft += spare / 2;
  return TLabelAttribute::DrawText(aCanvas, centred);
}

// ---- TBigNumAttr ----

std::unique_ptr<TStrAttr> TBigNumAttr::New(TEOLAttr aEOL) {
  auto attr = std::make_unique<TBigNumAttribute>(this);
  attr->EOLAttr = aEOL;
  attr->HeightRate = 100;
  attr->SetCelHeight(16);
  attr->LineId = 0;
  attr->FCharExtra = 0;
  return attr;
}

// Earlier items are removed first and the remaining one is then cut from the right: the items "5"
// and "7" leave "7", while a single item "57" leaves "5". An empty text stays empty.
void TBigNumAttr::KeepOneCharacter() {
  if (FText->Count() <= 0) return;
  while (FText->Count() > 1)
    FText->DeleteItem(0);
  const QString text = FText->GetItemText(0);
  const QString first = MBLeftStr(text, 1);
  if (first != text) FText->SetItemText(0, first);
  // The item that is left must not end in a line break, as no second line may follow it.
  if (TStrAttr *attr = GetStrAttr(0); attr && attr->EOLAttr == eaCrlf) attr->EOLAttr = eaUnKnown;
}

void TBigNumAttr::WrapAll(IDrawer *aSender) {
  // The cut comes before the base wraps, so that lines are made only for the text that is kept.
  KeepOneCharacter();
  TLabelAttr::WrapAll(aSender);
}

void TBigNumAttr::WrapLine(IDrawer *, int32_t) {
  KeepOneCharacter();
}

// ---- TBigNumCell ----

TObjInfo TBigNumCell::GetObjInfo() {
  return CellInfo(kKindName);
}

TObjParam TBigNumCell::DefaultParam() {
  TObjParam param = TBigNumber__::TableParam(QString::fromUtf16(kKindName));
  // Four corners and the four edge middles that PolygonToGrab adds; the table itself has four
  // grips.
  param.Grabs = 8;
  return param;
}

TBigNumCell::TBigNumCell(const TObjParam &aParam) : TTableCell(aParam) {
  FAbSpec = std::make_unique<TAbSpec>(
      AttrClass<TBigNumAttr>(),
      [](const TRect &aRect, IIFStrings &aText) -> std::shared_ptr<IDrawer> {
        return std::make_shared<TLabelDrawer>(aRect, aText);
      },
      kCellBounds);
  FAbSpec->SetLabelObj(true);
  FAbSpec->Font()->SetName(QStringLiteral("ＭＳ ゴシック"));
  FAbSpec->Font()->SetSize(24);
  FAbSpec->SetMargin({0, 0, 0, 0});
  Param.ObjName = QString::fromUtf16(kKindName);
  SetDefBounds(kCellBounds);
  FVisible = true;
}

TBigNumCell::~TBigNumCell() {
  // The link to the table is cut first, so that Table() gives null to whatever runs while the
  // editor is released.
  if (TCellMaker *maker = CellMakerOf(this)) maker->FParent = nullptr;
  ReleaseEditing();
}

// Null while the cell has no maker or no parent, or when the parent is another kind of table, so
// callers have to test the result.
TBigNumber__ *TBigNumCell::Table() const {
  auto *maker = dynamic_cast<TCellMaker *>(FMaker.get());
  return maker ? dynamic_cast<TBigNumber__ *>(maker->FParent) : nullptr;
}

void TBigNumCell::SetText(const QString &aText, bool aReadOnly) {
  // The read-only state is set last, so that it holds whatever the import does to the cell.
  Import(aText, nullptr);
  SetReadOnly(aReadOnly);
}

void TBigNumCell::SetMargin(const TRealRect &aValue) {
  if (FAbSpec) FAbSpec->SetMargin(aValue);
}

void TBigNumCell::CreateMode(TSysMode aMode) {
  // The parent is kept aside because the assignment to FMaker destroys the old maker that holds
  // it. Without this the cell would lose its table at each change of mode.
  TTextTable *parent = nullptr;
  if (auto *maker = dynamic_cast<TCellMaker *>(FMaker.get())) parent = maker->FParent;
  FMaker = std::make_unique<TBigCellMaker>(this);
  static_cast<TCellMaker *>(FMaker.get())->FParent = parent;
  FEx.reset();
  if (FGrabInfo)
    for (int i = 0; i < std::min(FGrabInfo->Count(), 4); ++i)
      FGrabInfo->SetGrabForm(i, TGrabType::gfOwn);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TBigNumCell::SetBoundsRect(const TRect &aRect) {
  SetDefBounds(aRect);
}

void TBigNumCell::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (aPolygon.size() < 4 || !FAbSpec) return;
  PrepareCanvas(aCanvas);
  if (Param.Coating) {
    TRect face = RealPointsBounds(aPolygon.first(4));
    face = {face.Left, face.Top, face.Right + 2, face.Bottom + 2};
    // The clear pen gives a face without a border; the style is put back for the drawing that
    // follows.
    const TPenStyle pen = aCanvas.Pen().Style();
    aCanvas.Pen().SetStyle(psClear);
    aCanvas.Rectangle(face);
    aCanvas.Pen().SetStyle(pen);
  }
  // While the cell is edited its painter is held by the caret and the
  // input control: the drawing makes one of its own.
  const std::array<TPoint, 4> corners{RoundPoint(aPolygon[0]), RoundPoint(aPolygon[1]),
                                      RoundPoint(aPolygon[2]), RoundPoint(aPolygon[3])};
  TLabelDrawerEx painter(PointsBounds(corners), FAbSpec->Text());
  painter.GetMargin(FAbSpec.get(), 1.0);
  // No new wrapping during an edit: this painter shares the cell's text with the editor, and
  // wrapping can cut that text.
  if (!Editing()) painter.UpdateWrap();
  // The label's drawing: the painter centres the character in the cell by
  // itself (the text object's own centring would move it down once more).
  DrawLabel(aCanvas, aPolygon, 1.0, &painter);
}

bool TBigNumCell::PtinSelf(TRealPoint aPos, TSearch aKind) {
  if (SkipSearch(aKind)) return false;
  const TRect b = BoundsRect();
  // The right and bottom edges do not count: bounds from 0 to 40 take 0 but not 40.
  return aPos.rx >= b.Left && aPos.rx < b.Right && aPos.ry >= b.Top && aPos.ry < b.Bottom;
}

TCommonObj *TBigNumCell::Search(TRealPoint aPos, TSearch aKind) {
  // The name cells are read-only, so searches pass over them, except those of kind k_Coat.
  if (ReadOnly() && aKind != k_Coat) return nullptr;
  return PtinSelf(aPos, aKind) ? this : nullptr;
}

void TBigNumCell::StartEdit(bool aScroll) {
  if (ReadOnly() || Editing() || !FAbSpec) return;
  FAbSpec->CreateDrawer(0, BoundsRect(), FAbSpec->Margin());
  TCustomLabel::StartEdit(aScroll);
  FFlex = false;
  // The table's state ends the edit, not the window.
  if (FEditorWin) FEditorWin->OnEndEdit = nullptr;
}

void TBigNumCell::EndEdit() {
  if (!Editing()) return;
  TCustomLabel::EndEdit();
  // The table is updated after the edit has ended, so that its picture takes in the new character.
  // A cell without a table skips this.
  if (TTextTable *table = Table(); table && table->Maker()) table->Maker()->Update();
}

void TBigNumCell::PolygonToGrab(std::span<TRealPoint> aGrab) {
  TCustomLabel::PolygonToGrab(aGrab);
  // The middles are derived from the corners that the base has just written, so this call has to
  // come second.
  EdgeMiddleGrabs(aGrab);
}

void TBigNumCell::DrawGrab(TCanvas &aCanvas, int aNo) {
  if (aNo == 0 && !ReadOnly()) DrawFrameGrip(aCanvas, kGrip);
}

// ---- TBigCellMaker ----

void TBigCellMaker::SetCenter() {
  const std::vector<TRealPoint> &polygon = FSelf->Polygon();
  if (polygon.size() < 4) return;
  TRect b = RealPointsBounds(std::span(polygon).first(4));
  // Room for the line: a width of 3 gives 3 / 2 + 1 = 2 on each side, a width of 1 gives 1.
  const int grow = FSelf->Param.Width / 2 + 1;
  b = {b.Left - grow, b.Top - grow, b.Right + grow, b.Bottom + grow};
  // Named in full to pass by TBigNumCell::SetBoundsRect, which would hand the grown rectangle to
  // SetDefBounds.
  FSelf->TCommonObj::SetBoundsRect(b);
  if (auto *cell = dynamic_cast<TBigNumCell *>(FSelf)) {
    cell->SetBCenter(MidRealPoint(polygon[0], polygon[2]));
    // A painter that exists keeps its own rectangle, which must follow the cell when the table is
    // moved or resized.
    if (cell->AbSpec() && cell->AbSpec()->Drawer())
      cell->AbSpec()->Drawer()->SetRect(cell->TextArea());
  }
}

// ---- TBigNumber__ ----

TObjInfo TBigNumber__::TableInfo(int32_t aIndex, const QString &aKind, const QString &aCaption,
                                 const QString &aHint, const QString &aIcon) {
  TObjInfo info;
  info.IndexNo = aIndex;
  info.ClassName = QStringLiteral("文字");
  info.Name = aKind;
  info.FormType = {otLine, otSurface, otText, otTable};
  info.ActType = {atShow, atDrag, atSize, atLineColor, atFaceColor};
  info.Caption = aCaption;
  info.Hint = aHint;
  info.FilePath = aIcon;
  return info;
}

TObjParam TBigNumber__::TableParam(const QString &aKind) {
  TObjParam param = TextParam(aKind, 0);
  // Only the corners are grips, though the polygon has more points; GrabToPolygon derives those.
  param.Grabs = 4;
  return param;
}

std::vector<TRealPoint> TBigNumber__::NewPolygon(int aCols, int aRows) {
  const double w = aCols * kCell, h = aRows * kCell;
  // Points 0 to 3 are the corners, 4 and 5 the middles of the top and bottom edges, and 6 lies on
  // the left edge one row down. The loop adds the right-hand end of each column at that same
  // height, so point 6 + k ends column k, counted from 1. Four columns give 11 points.
  std::vector<TRealPoint> p{{0, 0}, {w, 0}, {w, h}, {0, h}, {w / 2, 0}, {w / 2, h}, {0, kCell}};
  for (int k = 1; k <= aCols; ++k)
    p.push_back({k * kCell, kCell});
  return p;
}

TBigNumber__::TBigNumber__(const TObjParam &aParam, std::vector<TRealPoint> aPolygon)
    : TTextTable(aParam, std::move(aPolygon)) {}

void TBigNumber__::AfterConstruction() {
  TCustomTable::AfterConstruction();
  // The cells are made here and not in the constructor because SetHeaders is virtual and would not
  // reach the subclass while the base is being constructed. They must exist before LayoutCells can
  // place them.
  MakeCells();
  LayoutCells();
  if (FMaker) FMaker->SetCenter();
}

void TBigNumber__::MakeCells() {
  while (Count() > 0)
    OwnedPool()->Delete(Count() - 1);
  for (int i = 0; i < ColCount() * RowCount(); ++i)
    AddCell();
  // SetRow passes over missing cells, so the texts have to wait until all the cells have been
  // added.
  SetHeaders();
}

TBigNumCell *TBigNumber__::GetCell(int aCol, int aRow) const {
  if (aCol < 0 || aCol >= ColCount() || aRow < 0 || aRow >= RowCount()) return nullptr;
  return dynamic_cast<TBigNumCell *>(GetCells(aCol, aRow));
}

// Stops at the shorter of the row and the list. The digit mark becomes an empty cell that can be
// edited; everything else is read-only, including the empty texts beside the group names.
void TBigNumber__::SetRow(int aRow, const QStringList &aTexts) {
  for (int c = 0; c < ColCount() && c < aTexts.size(); ++c)
    if (TBigNumCell *cell = GetCell(c, aRow)) {
      const bool digit = aTexts.at(c) == kDigit;
      cell->SetText(digit ? QString() : aTexts.at(c), !digit);
    }
}

TCommonObj *TBigNumber__::AddCell() {
  TCommonObj *cell = TCustomTable::AddCell();
  if (TCellMaker *maker = CellMakerOf(cell)) maker->FParent = this;
  return cell;
}

std::unique_ptr<TCommonObj> TBigNumber__::NewCell() {
  std::unique_ptr<TBigNumCell> cell = NewObject<TBigNumCell>();
  cell->Name = cell->CreateName(false);
  // Cells start without a line colour; the table draws the rules over them.
  cell->Param.LineColor = clNone;
  cell->Data(kLayout, {int(tlCenter), true});
  return cell;
}

void TBigNumber__::CreateMode(TSysMode aMode) {
  TTextTable::CreateMode(aMode);
  // The base's maker is replaced so that changed properties reach the cells through
  // TBigNumMaker::UndoProperty.
  FMaker = std::make_unique<TBigNumMaker>(this);
}

void TBigNumber__::Line(TCanvas &aCanvas, TRealPoint aFrom, TRealPoint aTo) {
  const TPoint a = RoundPoint(aFrom), b = RoundPoint(aTo);
  aCanvas.MoveTo(a.X, a.Y);
  aCanvas.LineTo(b.X, b.Y);
}

void TBigNumber__::DrawRules(TCanvas &aCanvas, std::span<const TRealPoint> p) {
  const int cols = ColCount();
  if (int64_t(p.size()) < int64_t(cols) + 7) return;
  aCanvas.Pen().SetStyle(psSolid);
  aCanvas.Pen().SetColor(Param.LineColor);
  aCanvas.Pen().SetWidth(Param.Width);
  aCanvas.Brush().SetStyle(bsClear);
  const std::array<TPoint, 5> outline{RoundPoint(p[0]), RoundPoint(p[1]), RoundPoint(p[2]),
                                      RoundPoint(p[3]), RoundPoint(p[0])};
  aCanvas.Polyline(outline);
  const double h = RowHeight(p);
  // Unit vectors along the bottom edge and up the left edge.
  const double len = RealDistance(p[3], p[0]);
  const TRealPoint up =
      len > 0 ? TRealPoint{(p[0].rx - p[3].rx) / len, (p[0].ry - p[3].ry) / len} : TRealPoint{};
  // One row's height, pointing up. Added to a bottom point it reaches the top of the last row;
  // taken from a top point it reaches the foot of the first row.
  const TRealPoint dh{up.rx * h, up.ry * h};
  Line(aCanvas, {p[3].rx + dh.rx, p[3].ry + dh.ry}, {p[2].rx + dh.rx, p[2].ry + dh.ry});
  // A column boundary k (after column k) on the top and bottom edges.
  const auto top = [&](int k) {
    const double t = double(k + 1) / cols;
    return TRealPoint{p[0].rx + (p[1].rx - p[0].rx) * t, p[0].ry + (p[1].ry - p[0].ry) * t};
  };
  const auto bottom = [&](int k) {
    const double t = double(k + 1) / cols;
    return TRealPoint{p[3].rx + (p[2].rx - p[3].rx) * t, p[3].ry + (p[2].ry - p[3].ry) * t};
  };
  // Left of the last four columns, boundaries are drawn in the first and last rows only, which
  // leaves the row of group names undivided. With 8 columns these are k = 0 to 2; with 4 there are
  // none.
  for (int k = 0; k <= cols - 6; ++k) {
    const TRealPoint a = top(k), b = bottom(k);
    Line(aCanvas, a, {a.rx - dh.rx, a.ry - dh.ry});
    Line(aCanvas, b, {b.rx + dh.rx, b.ry + dh.ry});
  }
  // The boundaries of the last four columns run the full height: k = 3 to 7 for 8 columns. For 4
  // columns k runs from -1 to 3, which takes in the left edge.
  for (int k = std::max(cols - 5, -1); k <= cols - 1; ++k) {
    // k = -1 is the left edge.
    const TRealPoint a = k < 0 ? p[0] : top(k), b = k < 0 ? p[3] : bottom(k);
    Line(aCanvas, a, b);
  }
}

// Draws a rule one row long, going down from point 6 moved by aShift. The subclasses use it to
// divide the row of group names, which the common rules leave open.
void TBigNumber__::RowOnePiece(TCanvas &aCanvas, std::span<const TRealPoint> p, TRealPoint aShift) {
  const double h = RowHeight(p);
  const double len = RealDistance(p[3], p[0]);
  if (len <= 0) return;
  const TRealPoint down{(p[3].rx - p[0].rx) / len * h, (p[3].ry - p[0].ry) / len * h};
  const TRealPoint from{p[6].rx + aShift.rx, p[6].ry + aShift.ry};
  Line(aCanvas, from, {from.rx + down.rx, from.ry + down.ry});
}

void TBigNumber__::DrawOverCells(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  SetPenBrush(aCanvas, Param);
  if (Param.LineColor != clNone) DrawRules(aCanvas, aPolygon);
}

void TBigNumber__::ZoomDraw(TCanvas &pCanvas, double pZoom, int px, int py) {
  for (TCommonObj *cell : Children())
    if (cell->ICan(atShow)) cell->ZoomDraw(pCanvas, pZoom, px, py);
  SetPenBrush(pCanvas, Param);
  if (Param.LineColor == clNone) return;
  // The scaling is done on a copy, so FPolygon stays as it is. A point at x = 40 with zoom 1.5 and
  // px = 10 goes to 70.
  std::vector<TRealPoint> zoomed = FPolygon;
  for (TRealPoint &p : zoomed)
    p = {pZoom * p.rx + px, pZoom * p.ry + py};
  DrawRules(pCanvas, zoomed);
}

void TBigNumber__::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  if (aRect.size() < 4) return;
  const std::array<TPoint, 5> outline{RoundPoint(aRect[0]), RoundPoint(aRect[1]),
                                      RoundPoint(aRect[2]), RoundPoint(aRect[3]),
                                      RoundPoint(aRect[0])};
  aCanvas.Polyline(outline);
}

int TBigNumber__::AnchorGrab(int pGrab) {
  return CornerAcross(pGrab);
}

void TBigNumber__::PolygonToGrab(std::span<TRealPoint> aGrab) {
  for (size_t i = 0; i < aGrab.size() && i < FPolygon.size() && int64_t(i) < Param.Grabs; ++i)
    aGrab[i] = FPolygon[i];
}

void TBigNumber__::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  const int cols = ColCount();
  if (aGrab.size() < 4) return;
  // Only the corners are taken from aGrab; all other points are worked out again from them.
  FPolygon.resize(size_t(7 + cols));
  for (size_t i = 0; i < 4; ++i)
    FPolygon[i] = aGrab[i];
  FPolygon[4] = MidRealPoint(aGrab[0], aGrab[1]);
  FPolygon[5] = MidRealPoint(aGrab[3], aGrab[2]);
  // Point 6 lies one row down the left edge, so at a third of the height when there are three
  // rows.
  const double t = 1.0 / RowCount();
  FPolygon[6] = {aGrab[0].rx + (aGrab[3].rx - aGrab[0].rx) * t,
                 aGrab[0].ry + (aGrab[3].ry - aGrab[0].ry) * t};
  // The last boundary: the foot of the perpendicular from point 6 onto the
  // right edge.
  const TRealPoint a = aGrab[1], b = aGrab[2];
  const double dx = b.rx - a.rx, dy = b.ry - a.ry, d2 = dx * dx + dy * dy;
  // The foot's place on the right edge as a fraction, 0 for an edge of no length. With the edge
  // from (160, 0) to (160, 120) and point 6 at (0, 40), u = 40 x 120 / 14400 = 1/3 and the foot is
  // (160, 40). Four columns then end at 40, 80, 120 and 160.
  const double u = d2 > 0 ? ((FPolygon[6].rx - a.rx) * dx + (FPolygon[6].ry - a.ry) * dy) / d2 : 0;
  const TRealPoint last{a.rx + u * dx, a.ry + u * dy};
  for (int k = 1; k <= cols; ++k) {
    const double s = double(k) / cols;
    FPolygon[size_t(6 + k)] = {FPolygon[6].rx + (last.rx - FPolygon[6].rx) * s,
                               FPolygon[6].ry + (last.ry - FPolygon[6].ry) * s};
  }
  // Comes last because the cells are placed from the points just written.
  LayoutCells();
}

bool TBigNumber__::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pNo < 0 || pNo > 3 || pRect.size() < 4) return false;
  TGrabRect p(pRect.begin(), pRect.begin() + 4);
  // Turns a copy level, so that width and height can be read straight from x and y.
  UnRotate(p);
  const TRealPoint to{p[size_t(pNo)].rx + pOffset.X, p[size_t(pNo)].ry + pOffset.Y};
  const TRealPoint opposite = p[size_t((pNo + 2) % 4)];
  const TRealPoint from = p[size_t(pNo)];
  // The signs tell on which side of the opposite corner the grip started. Corner 0 of a level
  // table 160 wide may move 139 to the right, which leaves 21, but not 150, which leaves 10.
  // Dragging past the opposite corner gives a negative size and is refused too.
  const double sx = from.rx <= opposite.rx ? 1 : -1, sy = from.ry <= opposite.ry ? 1 : -1;
  // Every comparison that cannot be decided (not a number) refuses.
  return sx * (opposite.rx - to.rx) > kMinTable && sy * (opposite.ry - to.ry) > kMinTable;
}

TGrabRect TBigNumber__::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  TGrabRect p = pDragRect;
  if (pNo < 0 || pNo > 3 || p.size() < 4) return p;
  const double angle = UnRotate(p);
  const TRealPoint to{p[size_t(pNo)].rx + pOffset.X, p[size_t(pNo)].ry + pOffset.Y};
  // Scales the level grips about the opposite corner, 3 for grip 1; the angle that UnRotate
  // returned then turns them back.
  ScaleGrabs(pNo, (pNo + 2) % 4, int(p.size()) - 1, p, to);
  if (angle != 0) RotateRealPoints(p, {0, 0}, angle);
  return p;
}

void TBigNumber__::LoadOption(TMetaStream &aStream) {
  // Every cell is placed from the polygon's points.
  if (int64_t(FPolygon.size()) != int64_t(ColCount()) + 7)
    throw EReadError(QStringLiteral("Illegal Table Polygon"));
  TCustomTable::LoadOption(aStream);
}

void TBigNumber__::LoadOption_Old(TMetaStream &aStream) {
  TBigNumLoader(this).LoadTable(aStream);
  // Takes the four corners out and puts them back, so that GrabToPolygon gives the old polygon its
  // 7 + columns points and places the cells.
  TGrabRect grabs(4);
  PolygonToGrab(grabs);
  GrabToPolygon(grabs);
}

// ---- TBigNumMaker ----

void TBigNumMaker::UndoProperty(const TObjParam &aUndoParam) {
  auto *table = dynamic_cast<TBigNumber__ *>(FSelf);
  if (!table) return;
  table->LayoutCells();
  const TObjParam &p = table->Param;
  for (TCommonObj *cell : table->Cells()) {
    // Only properties that differ from aUndoParam are passed on. A cell with a face colour of its
    // own keeps it when just the table's line width has changed.
    if (p.Width != aUndoParam.Width) cell->Param.Width = p.Width;
    if (p.LineColor != aUndoParam.LineColor) cell->Param.LineColor = p.LineColor;
    if (p.Transparency != aUndoParam.Transparency) cell->Param.Transparency = p.Transparency;
    if (p.Coating != aUndoParam.Coating) cell->Param.Coating = p.Coating;
    if (p.FaceColor != aUndoParam.FaceColor) cell->Param.FaceColor = p.FaceColor;
    // Follows the copying because SetCenter grows the cell's bounds by its line width.
    if (cell->Maker()) cell->Maker()->SetCenter();
  }
  Update();
}

// ---- The four tables ----

TObjInfo TBigNum1::GetObjInfo() {
  return TableInfo(3301, QString::fromUtf16(kKindName), QStringLiteral("位取表(千)"),
                   QStringLiteral("千までの位取り表"), QStringLiteral("order4.jpg"));
}
TBigNum1::TBigNum1() : TBigNumber__(TableParam(QString::fromUtf16(kKindName)), NewPolygon(4, 2)) {}
void TBigNum1::SetHeaders() {
  SetRow(0, kPlaces);
  SetRow(1, Repeat(kDigit, 4));
}

TObjInfo TBigNum2::GetObjInfo() {
  return TableInfo(3302, QString::fromUtf16(kKindName), QStringLiteral("位取表(万)"),
                   QStringLiteral("万までの位取り表"), QStringLiteral("order8.jpg"));
}
TBigNum2::TBigNum2() : TBigNumber__(TableParam(QString::fromUtf16(kKindName)), NewPolygon(8, 3)) {}
void TBigNum2::SetHeaders() {
  // The upper group has its places in the first row and its name 万 below them in the fourth
  // column. The last four columns carry their places in the second row, so the first stays empty
  // there.
  SetRow(0, QStringList(kPlaces) << Repeat(QString(), 4));
  SetRow(1, GroupName(QStringLiteral("万")) << kPlaces);
  SetRow(2, Repeat(kDigit, 8));
}
void TBigNum2::DrawRules(TCanvas &aCanvas, std::span<const TRealPoint> p) {
  TBigNumber__::DrawRules(aCanvas, p);
  // Repeats the base's size test, because an early return there does not show here.
  if (Param.LineColor == clNone || p.size() < size_t(ColCount() + 7)) return;
  // The rule under the first row stops where the last four columns begin: with 8 columns at point
  // 10, the end of the fourth column.
  Line(aCanvas, p[6], p[size_t(ColCount() + 2)]);
}

TObjInfo TBigNum3::GetObjInfo() {
  return TableInfo(3303, QString::fromUtf16(kKindName), QStringLiteral("位取表(億)"),
                   QStringLiteral("億までの位取り表"), QStringLiteral("order12.jpg"));
}
TBigNum3::TBigNum3() : TBigNumber__(TableParam(QString::fromUtf16(kKindName)), NewPolygon(12, 3)) {}
void TBigNum3::SetHeaders() {
  SetRow(0, QStringList(kPlaces) << kPlaces << Repeat(QString(), 4));
  SetRow(1, GroupName(QStringLiteral("億")) << GroupName(QStringLiteral("万")) << kPlaces);
  SetRow(2, Repeat(kDigit, 12));
}
void TBigNum3::DrawRules(TCanvas &aCanvas, std::span<const TRealPoint> p) {
  TBigNumber__::DrawRules(aCanvas, p);
  if (Param.LineColor == clNone || p.size() < size_t(ColCount() + 7)) return;
  Line(aCanvas, p[6], p[size_t(ColCount() + 2)]);
  // Point 10 ends the fourth column, so this rule stands between 億 and 万. The boundary after
  // column eight already runs the full height.
  RowOnePiece(aCanvas, p, {p[10].rx - p[6].rx, p[10].ry - p[6].ry});
}

TObjInfo TBigNum4::GetObjInfo() {
  return TableInfo(3304, QString::fromUtf16(kKindName), QStringLiteral("位取表(兆)"),
                   QStringLiteral("兆までの位取り表"), QStringLiteral("order16.jpg"));
}
TBigNum4::TBigNum4() : TBigNumber__(TableParam(QString::fromUtf16(kKindName)), NewPolygon(16, 3)) {}
void TBigNum4::SetHeaders() {
  SetRow(0, QStringList(kPlaces) << kPlaces << kPlaces << Repeat(QString(), 4));
  SetRow(1, GroupName(QStringLiteral("兆"))
                << GroupName(QStringLiteral("億")) << GroupName(QStringLiteral("万")) << kPlaces);
  SetRow(2, Repeat(kDigit, 16));
}
void TBigNum4::DrawRules(TCanvas &aCanvas, std::span<const TRealPoint> p) {
  TBigNumber__::DrawRules(aCanvas, p);
  if (Param.LineColor == clNone || p.size() < size_t(ColCount() + 7)) return;
  Line(aCanvas, p[6], p[size_t(ColCount() + 2)]);
  const TRealPoint first{p[10].rx - p[6].rx, p[10].ry - p[6].ry};
  RowOnePiece(aCanvas, p, first);
  // The two steps add up to p[14] - p[6], which puts this rule after column eight; the one before
  // stands after column four. The boundary after column twelve comes from the common rules.
  RowOnePiece(aCanvas, p, {first.rx + p[14].rx - p[10].rx, first.ry + p[14].ry - p[10].ry});
}

// ---- TBigNumLoader ----

void TBigNumLoader::LoadTable(TMetaStream &aStream) {
  const TOldTableHead head = ReadOldTableHead(aStream);
  // With no cells announced, the rest is left unread and the table keeps the cells it was built
  // with.
  if (head.Count <= 0) return;
  FCols = head.Cols;
  FRows = head.Rows;
  FSelf->Param.Grabs = 4;
  if (FSelf->Maker()) FSelf->Maker()->ReleaseProperty();
  if (FCols < 0 || FRows < 0) throw EReadError(QStringLiteral("Illegal Table Size"));
  // The announced size is tested against the stream before the loop starts. The product is taken
  // in 64 bits, as 100000 x 100000 cells would overflow 32.
  CheckReadable(aStream, int64_t(FCols) * FRows, kOldCellMinBytes);
  for (int64_t index = 0; index < int64_t(FCols) * FRows; ++index) {
    TOldCellRecord record = ReadOldCell(aStream);
    // The table's own cells are addressed by their index in the pool; the
    // records beyond them are read and dropped.
    if (index >= FSelf->Count()) continue;
    // The index runs row by row over this table's own columns: 10 with 8 columns is column 2, row
    // 1, both counted from 0.
    auto *cell = dynamic_cast<TBigNumCell *>(
        FSelf->GetCells(int(index) % FSelf->ColCount(), int(index) / FSelf->ColCount()));
    if (!cell) continue;
    const TColor face = TColor(record.Colour);
    // clNone stands for the table's face colour; any other value keeps its lower 24 bits.
    cell->Param.FaceColor = face == clNone ? FSelf->Param.FaceColor : face & 0xFFFFFF;
    cell->Param.Coating = FSelf->Param.Coating;
    record.Font.SetName(IsFullWidthSymbol(record.Text) ? QStringLiteral("ms lumora2.0")
                                                       : QStringLiteral("ＭＳ ゴシック"));
    // SetHeaders has already settled which cells can be typed in, so the state is put back after
    // the import and the name cells stay closed.
    const bool readOnly = cell->ReadOnly();
    cell->Import(record.Text, &record.Font);
    cell->SetReadOnly(readOnly);
  }
  FSelf->ReMake();
}

// ---- Registration ----

void RegisterBigNumCell(TObjClassList &aList) {
  aList.Add<TBigNumCell>();
}

void RegisterBigNumbers(TObjClassList &aList) {
  aList.Add<TBigNum1>();
  aList.Add<TBigNum2>();
  aList.Add<TBigNum3>();
  aList.Add<TBigNum4>();
}

} // namespace lumora
