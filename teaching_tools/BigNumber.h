#pragma once
// The place-value tables "位取表_千", "位取表_万", "位取表_億" and "位取表_兆":
// ruled tables for writing a number digit by digit under the names of its
// places. The header rows show the place names ("千", "百", "十", "一" per
// group of four, the group name "万", "億", "兆" under the units place of
// its group); the bottom row holds one digit cell per place, each keeping
// exactly the character typed last.
//
// They are text tables (editing a cell, the mouse states, the property
// snapshot) with a fixed number of columns and rows: a column or a row is
// never inserted or deleted. Param.Grabs is 4, the corners.
//
// Polygon (7 + columns points): 0-3 the corners from the top left
// clockwise; 4 and 5 the middles of the top and bottom edges; 6 on the left
// edge at 1/rows of the height (the left end of the header divider); 7 to
// 6 + columns the right boundaries of the columns on that divider.
//
// Record: the text table's (the table's own record, the cells, the target
// id). The oldest records are read by TBigNumLoader.
#include <QString>
#include <memory>
#include <vector>

#include "core/model/KindNames.h"
#include "teaching_tools/TextToolClasses.h"
#include "text/Label.h"
#include "text/TextTable.h"

namespace lumora {

class TObjClassList;
class TBigNumber__;

// The attributes of a cell's character: drawn centred in the cell.
class TBigNumAttribute : public TLabelAttribute {
public:
  using TLabelAttribute::TLabelAttribute;
  TRealRect DrawText(TCanvas &aCanvas, const TRealRect &aRect) const override;
};

// The line layout of a cell: one line of one character. Every position is
// the start of the text, so a character typed goes in front, and wrapping
// keeps the last line cut to its first character: the cell holds the
// character typed last.
class TBigNumAttr : public TLabelAttr {
public:
  using TLabelAttr::TLabelAttr;
  std::unique_ptr<TStrAttr> New(TEOLAttr aEOL) override;
  using TLabelAttr::New;
  TCaretPos LCPosToIdx(TCaretPos) override { return {0, 0}; }
  TCaretPos LCPosToIdx2(TCaretPos) override { return {0, 0}; }
  void WrapAll(IDrawer *aSender) override;
  void WrapLine(IDrawer *aSender, int32_t aLine) override;

private:
  void KeepOneCharacter();
};

// One cell "位取セル". A header cell is read-only: it is found only by the
// fill tool's search and never edited.
class TBigNumCell : public TTableCell<TCustomLabel> {
  LUMORA_OBJECT(TBigNumCell, TCustomLabel)
public:
  static constexpr const char16_t *kKindName = kinds::PlaceCell.utf16();
  static constexpr bool kPageFace = true;
  static constexpr bool kHoldsDigitsOnly = true;
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  ~TBigNumCell() override;

  TBigNumber__ *Table() const;
  // The text (no font), then ReadOnly := aReadOnly.
  void SetText(const QString &aText, bool aReadOnly);
  void SetMargin(const TRealRect &aValue);

  // The cell maker; in presentation mode also the executor.
  void CreateMode(TSysMode aMode) override;
  // The eight points follow the rectangle.
  void SetBoundsRect(const TRect &aRect) override;
  using TCustomLabel::DrawObj;
  // The face when coated, then the character centred through a painter of
  // the drawing's own (an edit in place keeps its painter).
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  bool PtinSelf(TRealPoint aPos, TSearch aKind) override;
  // Null for a read-only cell unless the fill tool searches.
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  // Nothing for a read-only cell; the table's state ends the edit.
  void StartEdit(bool aScroll) override;
  void EndEdit() override;
  // Grabs 0 to 3 are the middles of the edges 0-1, 1-2, 2-3 and 3-0.
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;

  // ---- IOwnGrab ----
  // An editable cell's frame for grab 0: 3 wide in $808080.
  void DrawGrab(TCanvas &aCanvas, int aNo) override;

protected:
  TBigNumCell() : TBigNumCell(DefaultParam()) {}
  explicit TBigNumCell(const TObjParam &aParam);
};

// The maker of a cell: it paints into its table's picture.
class TBigCellMaker : public TCellMaker {
public:
  using TCellMaker::TCellMaker;
  // The bounds of the four corners grown by Param.Width div 2 + 1.
  void SetCenter() override;
};

class TBigNumber__ : public TTextTable {
  LUMORA_ABSTRACT_OBJECT(TBigNumber__, TTextTable)
public:
  // Every column 50 wide and every row 50 high in a new table.
  static constexpr double kCell = 50;

  // The table's catalogue record and default parameters.
  static TObjInfo TableInfo(int32_t aIndex, const QString &aKind, const QString &aCaption,
                            const QString &aHint, const QString &aIcon);
  static TObjParam TableParam(const QString &aKind);
  // The polygon of a new table of aCols x aRows cells of kCell.
  static std::vector<TRealPoint> NewPolygon(int aCols, int aRows);

  TBigNumCell *GetCell(int aCol, int aRow) const;

  // ---- The table base ----
  int ColCount() const override { return 4; }
  int RowCount() const override { return 3; }
  TCommonObj *AddCell() override;
  std::unique_ptr<TCommonObj> NewCell() override;
  // The columns and rows are fixed.
  void InsertCol(int) override {}
  void InsertRow(int) override {}
  void ReLayout(int) override {}
  void SetColCount(int) override {}
  void SetRowCount(int) override {}
  void Rs_TableXY(int, int) override {}
  // The base rules: the outline, the divider above the digit row, the
  // column boundaries (full height over the last five, short pieces in the
  // top and bottom rows over the others).
  void DrawRules(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // The texts of the header cells (read-only) and the empty digit cells.
  virtual void SetHeaders() = 0;
  // Over the cells, in their clip: the rules unless the line colour is
  // none.
  void DrawOverCells(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;

  // ---- TCommonObj ----
  void CreateMode(TSysMode aMode) override;
  void ZoomDraw(TCanvas &pCanvas, double pZoom, int px, int py) override;
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  int AnchorGrab(int pGrab) override;
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  // The corners; points 4 to the last rebuilt from them; the cells laid out.
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  // Only corners: scaled about the opposite corner, more than 20 from it.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // The polygon must have 7 + columns points; then the table base's.
  void LoadOption(TMetaStream &aStream) override;
  // The oldest record: TBigNumLoader.
  void LoadOption_Old(TMetaStream &aStream) override;

protected:
  TBigNumber__(const TObjParam &aParam, std::vector<TRealPoint> aPolygon);
  // The cells: columns x rows, then the headers.
  void AfterConstruction() override;
  void MakeCells();
  // Draws the line from aFrom to aTo.
  static void Line(TCanvas &aCanvas, TRealPoint aFrom, TRealPoint aTo);
  // The piece of the left edge in row 1, moved right by aShift.
  void RowOnePiece(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, TRealPoint aShift);
  // Sets row aRow's cells from aTexts ("" an empty read-only cell, "d" an
  // empty digit cell).
  void SetRow(int aRow, const QStringList &aTexts);
};

// The maker of the place-value tables: the text table's property snapshot.
class TBigNumMaker : public TTextTableMaker {
public:
  using TTextTableMaker::TTextTableMaker;
  // The columns and rows are fixed: only what changed of the parameters
  // goes back.
  void UndoProperty(const TObjParam &aUndoParam) override;
};

class TBigNum1 : public TBigNumber__ {
  LUMORA_OBJECT(TBigNum1, TBigNumber__)
public:
  static constexpr const char16_t *kKindName = u"位取表_千";
  static TObjInfo GetObjInfo();
  int ColCount() const override { return 4; }
  int RowCount() const override { return 2; }
  void SetHeaders() override;

protected:
  TBigNum1();
};

class TBigNum2 : public TBigNumber__ {
  LUMORA_OBJECT(TBigNum2, TBigNumber__)
public:
  static constexpr const char16_t *kKindName = u"位取表_万";
  static TObjInfo GetObjInfo();
  int ColCount() const override { return 8; }
  int RowCount() const override { return 3; }
  void SetHeaders() override;
  void DrawRules(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;

protected:
  TBigNum2();
};

class TBigNum3 : public TBigNumber__ {
  LUMORA_OBJECT(TBigNum3, TBigNumber__)
public:
  static constexpr const char16_t *kKindName = u"位取表_億";
  static TObjInfo GetObjInfo();
  int ColCount() const override { return 12; }
  int RowCount() const override { return 3; }
  void SetHeaders() override;
  void DrawRules(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;

protected:
  TBigNum3();
};

class TBigNum4 : public TBigNumber__ {
  LUMORA_OBJECT(TBigNum4, TBigNumber__)
public:
  static constexpr const char16_t *kKindName = u"位取表_兆";
  static TObjInfo GetObjInfo();
  int ColCount() const override { return 16; }
  int RowCount() const override { return 3; }
  void SetHeaders() override;
  void DrawRules(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;

protected:
  TBigNum4();
};

// The reader of the oldest table records (after the drawable part): the
// click target and snap radius, the table's font and text settings, then,
// for a positive count, four line types, the column and row counts and one
// record per cell (font, settings, face colour, text). Cell records beyond
// the table's own cells are read and dropped.
class TBigNumLoader {
public:
  explicit TBigNumLoader(TBigNumber__ *aTable) : FSelf(aTable) {}
  void LoadTable(TMetaStream &aStream);

  int32_t FCols = 0;
  int32_t FRows = 0;

private:
  TBigNumber__ *FSelf;
};

} // namespace lumora
