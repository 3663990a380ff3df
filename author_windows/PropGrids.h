#pragma once
// The grids of point lists in the property box: the grab grid (one row per
// grab point: its colour swatch and visibility box, X and Y) and the time
// grid of a key-frame animation (one row per key position: X, Y and an
// editable time). Row 0 holds the column captions and column 0 the row
// numbers; neither can be selected.
#include <QTableWidget>
#include <functional>
#include <vector>

#include "author_windows/PropVariant.h"
#include "core/geometry/Geometry.h"
#include "platform/graphics/Color.h"

namespace lumora {

// A list of points; the coordinates read as text are rounded half away
// from zero.
class TPointsIF {
public:
  explicit TPointsIF(int aCount = 0) { SetCount(aCount); }

  int Count() const { return int(fPoints.size()); }
  // Resizes the list; every point becomes (0, 0).
  void SetCount(int aCount);
  TRealPoint Pos(int ix) const;
  void SetPos(int ix, TRealPoint aPos);
  QString PosX(int ix) const;
  QString PosY(int ix) const;
  // A text that is no real number stores 0.
  void SetPosX(int ix, const QString &aText);
  void SetPosY(int ix, const QString &aText);

private:
  std::vector<TRealPoint> fPoints;
};

// The point access both grids offer.
class IfPoints {
public:
  virtual int GetCount() const = 0;
  virtual void SetCount(int aCount) = 0;
  virtual TRealPoint GetPos(int ix) const = 0;
  virtual void SetPos(int ix, TRealPoint aPos) = 0;
  virtual QString GetPosX(int ix) const = 0;
  virtual void SetPosX(int ix, const QString &aText) = 0;
  virtual QString GetPosY(int ix) const = 0;
  virtual void SetPosY(int ix, const QString &aText) = 0;

protected:
  ~IfPoints() = default;
};

// The common grid.
class TDrawArray : public QTableWidget {
  Q_OBJECT
public:
  explicit TDrawArray(QWidget *AOwner = nullptr);

  // Captions of row 0; the grid gets at least as many columns.
  void SetCaptions(const QStringList &aCaps);
  // The columns whose data cells can be selected (and edited).
  void EditableCols(const std::vector<int> &aCols);
  // The first data row that can be selected (1 unless raised).
  void SetFirstSelectableRow(int aRow);
  // The grid's height shows aCount rows.
  void SetVisibleRowCount(int aCount);
  int VisibleRowCount() const { return FVisibleRows; }
  void SetVisibleColCount(int) {}
  // The number of data rows (rows less the caption row).
  int Count() const { return rowCount() - 1; }
  virtual void SetCount(int n);
  // Whether the cell can be selected.
  bool CanSelectCell(int aCol, int aRow) const;
  // The pixel height of the grid font.
  int FontHeight() const;
  // The width that shows every column whole beside the scroll bar.
  int FullWidth() const;

  // Reports a visibility toggle (Boolean) or an edited time (integer).
  std::function<void(const TPropVariant &aValue)> OnChange;

  // Puts aText into a cell that is not a caption or row number.
  void SetCell(int aCol, int aRow, const QString &aText);
  QString Cell(int aCol, int aRow) const;
  // A cell edit the grid took from its editor; the time grid checks it.
  virtual void CellEdited(int aCol, int aRow, const QString &aText);

protected:
  // Row numbers, captions and selectable flags after the shape changed.
  void RefreshCells();
  void SizeColumns();

  int FVisibleRows = 0;
  std::vector<int> fEditableCols;
  int FFirstSelectableRow = 1;
};

// The grab grid: column 1 shows each point's grab colour and a visibility
// box, columns 2 and 3 its X and Y.
class TGrabGrid : public TDrawArray, public IfPoints {
  Q_OBJECT
public:
  explicit TGrabGrid(QWidget *AOwner = nullptr);

  // The grab colour of point ix ($00BBGGRR): nine colours in turn.
  static TColor GrabColor(int ix);

  bool Visible(int ix) const;
  void SetVisible(int ix, bool aValue);
  const TPointsIF &Grabs() const { return fGrabs; }
  // The visibility box of data row aRow, in viewport pixels.
  QRect CheckRect(int aRow) const;

  void SetCount(int n) override;
  int GetCount() const override { return Count(); }
  TRealPoint GetPos(int ix) const override { return fGrabs.Pos(ix); }
  void SetPos(int ix, TRealPoint aPos) override;
  QString GetPosX(int ix) const override { return fGrabs.PosX(ix); }
  void SetPosX(int ix, const QString &aText) override;
  QString GetPosY(int ix) const override { return fGrabs.PosY(ix); }
  void SetPosY(int ix, const QString &aText) override;

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;

private:
  void ShowPoint(int ix);

  TPointsIF fGrabs;
  std::vector<bool> fVisible;
};

// The time grid: X, Y and a value column; the first data row shows "---"
// in the value column and cannot be edited.
class TValue1Grid : public TDrawArray, public IfPoints {
  Q_OBJECT
public:
  TValue1Grid(QWidget *AOwner, const QString &aCaption);

  int Values(int ix) const;
  void SetValues(int ix, int aValue);
  const TPointsIF &Grabs() const { return fGrabs; }
  QString Caption() const { return FCaption; }

  void SetCount(int n) override;
  int GetCount() const override { return Count(); }
  TRealPoint GetPos(int ix) const override { return fGrabs.Pos(ix); }
  void SetPos(int ix, TRealPoint aPos) override;
  QString GetPosX(int ix) const override { return fGrabs.PosX(ix); }
  void SetPosX(int ix, const QString &aText) override;
  QString GetPosY(int ix) const override { return fGrabs.PosY(ix); }
  void SetPosY(int ix, const QString &aText) override;

  // The time check: a whole number not below 0 is stored and reported
  // ("0", "00" and "000" store 0; other texts reading as 0 are no number).
  void CellEdited(int aCol, int aRow, const QString &aText) override;

private:
  void ShowRow(int aRow);

  TPointsIF fGrabs;
  std::vector<int> fValues;
  QString FCaption;
};

} // namespace lumora
