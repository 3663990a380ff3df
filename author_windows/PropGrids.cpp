/*
 * Implements grids that show a list of points, one per row, with either a visibility box or an
 * editable time. The values live in vectors beside the table, and the cells are text copies
 * rewritten after each change. A shared delegate paints the cells and passes typed text to
 * CellEdited, where the time grid checks and stores it; a click on a visibility box is handled in
 * the grab grid itself. User changes then go out through OnChange. SetCount clears the stored
 * values and builds the rows, so it has to run before positions, times or visibility are filled
 * in.
 */
#include "author_windows/PropGrids.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <array>

#include "platform/graphics/Color.h"

namespace lumora {

namespace {

// The caption row counts too: a list of 40 points has 41 rows, of which 28 are shown and the rest
// scrolled to.
constexpr int kMaxVisibleRows = 28;

// The low byte is red and the third byte blue, so 0x0000FF becomes pure red.
QColor ToQColor(TColor aColor) {
  return QColor(aColor & 0xFF, (aColor >> 8) & 0xFF, (aColor >> 16) & 0xFF);
}

// Draws the cells as the grids show them and hands finished edits back to
// the grid.
class TGridDelegate : public QStyledItemDelegate {
public:
  explicit TGridDelegate(TDrawArray *aGrid) : QStyledItemDelegate(aGrid), FGrid(aGrid) {}

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override {
    const QRect rect = option.rect;
    const int row = index.row();
    const int col = index.column();
    const bool fixed = row == 0 || col == 0;
    painter->save();
    if (fixed)
      painter->fillRect(rect, option.palette.button());
    else if (option.state & QStyle::State_Selected)
      painter->fillRect(rect, option.palette.highlight());
    const QString text = index.data().toString();
    const QFontMetrics metrics(option.font);
    const int h = metrics.height();
    const int top = rect.top() + (rect.height() - h) / 2;
    const int width = metrics.horizontalAdvance(text);
    int left;
    // Captions are centred. Numbers end 3 pixels before the right edge: in a cell from 0 to 49, a
    // text 20 wide starts at 49 + 1 - 3 - 20 = 27. A data text as wide as its cell or wider starts
    // at the left instead, so that its leading characters stay in view.
    if (row == 0)
      left = rect.left() + (rect.width() - width) / 2;
    else if (col == 0 || width < rect.width())
      left = rect.right() + 1 - 3 - width;
    else
      left = rect.left() + 3;
    painter->setFont(option.font);
    painter->setPen(option.palette.text().color());
    painter->drawText(QRect(left, top, width + 1, h), Qt::AlignLeft | Qt::AlignTop, text);
    painter->restore();
    // Both kinds of grid use this delegate, so the cast picks out the grab grid, whose column 1
    // has its swatch and box drawn over the cell background.
    if (auto *grab = dynamic_cast<TGrabGrid *>(FGrid); grab && col == 1 && row > 0)
      PaintGrab(painter, grab, row);
  }

  // The model is deliberately left alone here. Typed text reaches a cell only if the grid's
  // CellEdited accepts it and writes it back.
  void setModelData(QWidget *editor, QAbstractItemModel *,
                    const QModelIndex &index) const override {
    if (auto *line = qobject_cast<QLineEdit *>(editor))
      FGrid->CellEdited(index.column(), index.row(), line->text());
  }

private:
  static void PaintGrab(QPainter *painter, TGrabGrid *aGrid, int aRow) {
    const QRect box = aGrid->CheckRect(aRow);
    const int h = box.width();
    // The swatch lies one box width and a gap of h / 9 to the left of the box, which must match
    // the layout in CheckRect.
    const QRect swatch(box.left() - h - h / 9, box.top(), h, h);
    painter->save();
    painter->fillRect(swatch, ToQColor(TGrabGrid::GrabColor(aRow - 1)));
    painter->setPen(aGrid->palette().color(QPalette::Dark));
    painter->drawRect(swatch.adjusted(0, 0, -1, -1));
    painter->fillRect(box, Qt::white);
    painter->setPen(Qt::black);
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    if (aGrid->Visible(aRow - 1)) {
      QPen pen(Qt::black, 2);
      painter->setPen(pen);
      // The tick is two strokes meeting low in the box. With h = 15 and the box at (0, 0) they run
      // from (3, 7) to (6, 11) and on to (11, 3).
      painter->drawLine(box.left() + h / 5, box.top() + h / 2, box.left() + h * 2 / 5,
                        box.bottom() - h / 5);
      painter->drawLine(box.left() + h * 2 / 5, box.bottom() - h / 5, box.right() - h / 5,
                        box.top() + h / 5);
    }
    painter->restore();
  }

  TDrawArray *FGrid;
};

} // namespace

// ---- TPointsIF ----

void TPointsIF::SetCount(int aCount) {
  fPoints.assign(size_t(std::max(aCount, 0)), TRealPoint{0, 0});
}

// An index outside the list reads as (0, 0), and the setters ignore it, so callers need no range
// check.
TRealPoint TPointsIF::Pos(int ix) const {
  return ix >= 0 && ix < Count() ? fPoints[size_t(ix)] : TRealPoint{0, 0};
}

void TPointsIF::SetPos(int ix, TRealPoint aPos) {
  if (ix >= 0 && ix < Count()) fPoints[size_t(ix)] = aPos;
}

// Only the text is rounded; the stored coordinate keeps its fraction.
QString TPointsIF::PosX(int ix) const {
  return QString::number(RoundReal(Pos(ix).rx));
}

QString TPointsIF::PosY(int ix) const {
  return QString::number(RoundReal(Pos(ix).ry));
}

void TPointsIF::SetPosX(int ix, const QString &aText) {
  if (ix < 0 || ix >= Count()) return;
  bool ok = false;
  const double value = aText.trimmed().toDouble(&ok);
  fPoints[size_t(ix)].rx = ok ? value : 0;
}

void TPointsIF::SetPosY(int ix, const QString &aText) {
  if (ix < 0 || ix >= Count()) return;
  bool ok = false;
  const double value = aText.trimmed().toDouble(&ok);
  fPoints[size_t(ix)].ry = ok ? value : 0;
}

// ---- TDrawArray ----

TDrawArray::TDrawArray(QWidget *AOwner) : QTableWidget(1, 2, AOwner) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setFrameShape(QFrame::Box);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The view does not take ownership of a delegate; passing the grid as its parent is what frees
  // it.
  setItemDelegate(new TGridDelegate(this));
  QFont gridFont = font();
  gridFont.setPointSize(10);
  setFont(gridFont);
  // Column and row sizes derive from the font height, so the font has to be set before this.
  SizeColumns();
  RefreshCells();
}

int TDrawArray::FontHeight() const {
  return QFontMetrics(font()).height();
}

int TDrawArray::FullWidth() const {
  int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
  if (verticalHeader()->isVisible()) width += verticalHeader()->width();
  for (int c = 0; c < columnCount(); ++c)
    width += columnWidth(c);
  return width;
}

void TDrawArray::SizeColumns() {
  const int h = FontHeight();
  // The minimum sizes are lowered first, as the style's own minimum could otherwise override the
  // sizes below. A font height of 16 gives columns of 49, rows of 25 and a number column of 35
  // pixels.
  horizontalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setDefaultSectionSize(3 * h + 1);
  verticalHeader()->setDefaultSectionSize(h + 9);
  setColumnWidth(0, 2 * h + 3);
}

void TDrawArray::SetCaptions(const QStringList &aCaps) {
  if (columnCount() < aCaps.size()) setColumnCount(int(aCaps.size()));
  for (int i = 0; i < aCaps.size(); ++i) {
    QTableWidgetItem *cell = item(0, i);
    if (!cell) setItem(0, i, cell = new QTableWidgetItem);
    cell->setText(aCaps[i]);
  }
  RefreshCells();
}

// Replaces the earlier list. While the list is empty no cell can be selected or edited.
void TDrawArray::EditableCols(const std::vector<int> &aCols) {
  fEditableCols = aCols;
  RefreshCells();
}

void TDrawArray::SetFirstSelectableRow(int aRow) {
  FFirstSelectableRow = aRow;
  RefreshCells();
}

void TDrawArray::SetVisibleRowCount(int aCount) {
  FVisibleRows = aCount;
  int height = 2;
  for (int r = 0; r < aCount; ++r)
    height += (r < rowCount() ? rowHeight(r) : verticalHeader()->defaultSectionSize()) + 1;
  setFixedHeight(height);
}

void TDrawArray::SetCount(int n) {
  setRowCount(std::max(n, 0) + 1);
  SetVisibleRowCount(std::min(rowCount(), kMaxVisibleRows));
  RefreshCells();
}

bool TDrawArray::CanSelectCell(int aCol, int aRow) const {
  // The lower bound of 1 keeps the caption row out of reach even if the first selectable row is
  // set to 0 or less.
  return aCol > 0 && aRow >= std::max(FFirstSelectableRow, 1) && aRow < rowCount() &&
         aCol < columnCount() &&
         std::find(fEditableCols.begin(), fEditableCols.end(), aCol) != fEditableCols.end();
}

void TDrawArray::RefreshCells() {
  for (int r = 0; r < rowCount(); ++r)
    for (int c = 0; c < columnCount(); ++c) {
      QTableWidgetItem *cell = item(r, c);
      // Every cell gets an item here, which SetCell relies on: it skips a cell that has none.
      if (!cell) setItem(r, c, cell = new QTableWidgetItem);
      if (c == 0 && r > 0) cell->setText(QString::number(r));
      Qt::ItemFlags flags = Qt::ItemIsEnabled;
      if (CanSelectCell(c, r)) flags |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
      cell->setFlags(flags);
    }
}

void TDrawArray::SetCell(int aCol, int aRow, const QString &aText) {
  if (aRow <= 0 || aCol <= 0 || aRow >= rowCount() || aCol >= columnCount()) return;
  QTableWidgetItem *cell = item(aRow, aCol);
  if (!cell) return;
  if (cell->text() != aText) cell->setText(aText);
}

QString TDrawArray::Cell(int aCol, int aRow) const {
  const QTableWidgetItem *cell = item(aRow, aCol);
  return cell ? cell->text() : QString();
}

// The plain grid drops edits; since the delegate writes nothing either, the cell keeps its old
// text.
void TDrawArray::CellEdited(int, int, const QString &) {}

// ---- TGrabGrid ----

TGrabGrid::TGrabGrid(QWidget *AOwner) : TDrawArray(AOwner) {
  SetCaptions({QString(), QStringLiteral("表示"), QStringLiteral("X"), QStringLiteral("Y")});
  setColumnWidth(1, 3 * FontHeight() + 7);
  SetCount(8);
  SetVisibleRowCount(9);
  setCurrentCell(-1, -1);
}

TColor TGrabGrid::GrabColor(int ix) {
  static constexpr std::array<TColor, 9> kColors = {
      0x0000FF, 0xFF0000, 0x008000, 0x800080, 0x008080, 0x808000, 0x000080, 0xFFFF00, 0x000000};
  // The remainder of a negative number is negative in C++, hence the second step: -1 gives 8, and
  // 9 gives 0 again.
  return kColors[size_t(((ix % 9) + 9) % 9)];
}

bool TGrabGrid::Visible(int ix) const {
  return ix >= 0 && ix < int(fVisible.size()) && fVisible[size_t(ix)];
}

void TGrabGrid::SetVisible(int ix, bool aValue) {
  if (ix < 0 || ix >= int(fVisible.size())) return;
  fVisible[size_t(ix)] = aValue;
  // Visibility is not part of any cell item, so no model change would trigger the repaint.
  viewport()->update();
}

QRect TGrabGrid::CheckRect(int aRow) const {
  const QModelIndex index = model()->index(aRow, 1);
  const QRect cell = visualRect(index);
  const int h = FontHeight();
  const int gap = h / 9;
  // Swatch, gap and box are centred as one group. With h = 18 the gap is 2 and the group 38 wide;
  // in a cell of 61 pixels it starts at 11 and the box at 31. Painting and the mouse test both use
  // this rectangle, so they stay in step.
  const int left = cell.left() + (cell.width() - (2 * h + gap)) / 2;
  const int top = cell.top() + (cell.height() - h) / 2;
  return QRect(left + h + gap, top, h, h);
}

// Afterwards all points are (0, 0) and hidden. The rows must exist before ShowPoint runs, because
// SetCell ignores rows beyond the table.
void TGrabGrid::SetCount(int n) {
  n = std::max(n, 0);
  fVisible.assign(size_t(n), false);
  fGrabs.SetCount(n);
  TDrawArray::SetCount(n);
  if (n < 8) SetVisibleRowCount(n + 1);
  for (int ix = 0; ix < n; ++ix)
    ShowPoint(ix);
}

// Points count from 0 and data rows from 1. A bad index leads to a row that SetCell refuses.
void TGrabGrid::ShowPoint(int ix) {
  SetCell(2, ix + 1, fGrabs.PosX(ix));
  SetCell(3, ix + 1, fGrabs.PosY(ix));
}

void TGrabGrid::SetPos(int ix, TRealPoint aPos) {
  fGrabs.SetPos(ix, aPos);
  ShowPoint(ix);
}

void TGrabGrid::SetPosX(int ix, const QString &aText) {
  fGrabs.SetPosX(ix, aText);
  ShowPoint(ix);
}

void TGrabGrid::SetPosY(int ix, const QString &aText) {
  fGrabs.SetPosY(ix, aText);
  ShowPoint(ix);
}

void TGrabGrid::mousePressEvent(QMouseEvent *event) {
  const QPoint pos = event->position().toPoint();
  const QModelIndex index = indexAt(pos);
  if (index.isValid() && index.column() == 1 && index.row() > 0 &&
      CheckRect(index.row()).contains(pos)) {
    const int ix = index.row() - 1;
    // The toggle comes first, so OnChange receives the new state. The press is not passed on to
    // the table, so it neither moves the selection nor starts an edit.
    SetVisible(ix, !Visible(ix));
    if (OnChange) OnChange(Visible(ix));
    event->accept();
    return;
  }
  TDrawArray::mousePressEvent(event);
}

void TGrabGrid::wheelEvent(QWheelEvent *event) {
  // An ignored event goes on to the parent widget, so the wheel does not scroll this grid.
  event->ignore();
}

// ---- TValue1Grid ----

TValue1Grid::TValue1Grid(QWidget *AOwner, const QString &aCaption)
    : TDrawArray(AOwner), FCaption(aCaption) {
  SetCaptions({QString(), QStringLiteral("X"), QStringLiteral("Y"), aCaption});
  setColumnWidth(3, 3 * FontHeight() + 7);
  EditableCols({3});
  SetCount(3);
  // Reserves the height of nine rows although four exist; a later SetCount fits the height to its
  // own count.
  SetVisibleRowCount(9);
  setCurrentCell(-1, -1);
}

int TValue1Grid::Values(int ix) const {
  return ix >= 0 && ix < int(fValues.size()) ? fValues[size_t(ix)] : 0;
}

// Stores the value without the check made in CellEdited and without calling OnChange, which is
// kept for edits by the user.
void TValue1Grid::SetValues(int ix, int aValue) {
  if (ix < 0 || ix >= int(fValues.size())) return;
  fValues[size_t(ix)] = aValue;
  ShowRow(ix + 1);
}

void TValue1Grid::SetCount(int n) {
  n = std::max(n, 0);
  fValues.assign(size_t(n), 0);
  fGrabs.SetCount(n);
  TDrawArray::SetCount(n);
  if (n < 8) SetVisibleRowCount(n + 1);
  for (int row = 1; row <= n; ++row)
    ShowRow(row);
}

void TValue1Grid::ShowRow(int aRow) {
  const int ix = aRow - 1;
  SetCell(1, aRow, fGrabs.PosX(ix));
  SetCell(2, aRow, fGrabs.PosY(ix));
  // The first row shows dashes whatever value is stored for it.
  SetCell(3, aRow, aRow == 1 ? QStringLiteral("---") : QString::number(Values(ix)));
}

void TValue1Grid::SetPos(int ix, TRealPoint aPos) {
  fGrabs.SetPos(ix, aPos);
  ShowRow(ix + 1);
}

void TValue1Grid::SetPosX(int ix, const QString &aText) {
  fGrabs.SetPosX(ix, aText);
  ShowRow(ix + 1);
}

void TValue1Grid::SetPosY(int ix, const QString &aText) {
  fGrabs.SetPosY(ix, aText);
  ShowRow(ix + 1);
}

void TValue1Grid::CellEdited(int aCol, int aRow, const QString &aText) {
  // Row 1 is refused, and the row bound keeps the index valid because SetCount gives fValues one
  // entry per data row.
  if (aCol == 3 && aRow > 1 && aRow < rowCount()) {
    const QString text = aText.trimmed();
    const int n = text.toInt();
    const bool zeroText =
        text == QLatin1String("0") || text == QLatin1String("00") || text == QLatin1String("000");
    // toInt returns 0 for text that is no number or too large, so a zero counts only when typed as
    // one. "12" is stored, while "abc", "-5" and "0000" leave the old time.
    if (n > 0 || (n == 0 && zeroText)) {
      fValues[size_t(aRow - 1)] = n;
      if (OnChange) OnChange(int32_t(n));
    }
  }
  // The cell shows the stored time again, whether the edit was taken or
  // not.
  ShowRow(aRow);
}

} // namespace lumora
