#pragma once
// The N-up print settings: a sheet of paper carries 横頁数 x 縦頁数 page
// cells with margins around the grid and gaps between the cells. All
// lengths are millimetres; the cell size is always derived from the paper,
// the counts, the margins and the gaps. TPrinterInfo holds the printer's
// offsets and the book page's size in millimetres, which the defaults and
// the margin changes keep to.
#include <QSize>
#include <cstdint>

#include "core/book/PrintInfoObj.h"

namespace lumora {

class TMetaStream;

inline constexpr double kMMPerInch = 25.4;

// One row of the paper table (indexed by 用紙, 0..3).
struct TPaperKind {
  const char16_t *Caption;
  double Width;
  double Height;
  bool Landscape;
};
inline constexpr int kPaperKinds = 4;
// The row of a paper index, clamped into the table.
const TPaperKind &PaperKind(int a用紙);

// The setting changed last.
enum class T項目No : uint8_t {
  Noその他,
  No余白左,
  No左右間隔,
  No余白右,
  No余白上,
  No上下間隔,
  No余白下,
  No用紙,
  No横頁数,
  No縦頁数,
  Noプリンタ
};

class TPrinterInfo {
public:
  // Pixels to millimetres on a device of aPixelsPerInchY vertical logical
  // pixels per inch (the vertical figure converts horizontal counts too).
  static double PixcelToMM(double aPixelsPerInchY, double aValue);

  // The printer's unprintable strips (mm), and the book page's window size
  // in pixels converted with the screen's vertical pixels per inch.
  void ResetInfo(double aOffsetXMM, double aOffsetYMM, int aWinWidth, int aWinHeight,
                 double aScreenPixelsPerInchY);

  // A margin scaled by 1 + a割合, never below the printer's offset.
  double X余白(double a余白, double a割合) const;
  double Y余白(double a余白, double a割合) const;

  double F印刷開始X = 0;
  double F印刷開始Y = 0;
  double F頁幅 = 0;
  double F頁高 = 0;
  double F縦横比 = 1;
};

class TPrintSpec {
public:
  TPrintSpec() = default;

  // The board the layout is previewed on: its pixels per millimetre and
  // client size; fits the current paper onto it.
  void SetPreview(double aPixelPerMM, QSize aClient);
  // Fits paper a (the current one when negative) onto the board.
  void FitPreview(int a = -1);
  double PPM() const { return FPixelPerMM; }
  double PreviewZoom() const { return FプレビューZoom; }

  // The stored record and back (方向 follows 用紙; the range switch and
  // the copies are not stored).
  TPrintSpecRecord ToRecord() const;
  void FromRecord(const TPrintSpecRecord &aRecord);
  // Read the record and derive the cell size; false when too short.
  bool LoadFromStream(TMetaStream &aStream);
  bool LoadFromOldStream(TMetaStream &aStream);
  void SaveToStream(TMetaStream &aStream) const;

  double 用紙幅() const { return PaperKind(用紙).Width; }
  double 用紙高() const { return PaperKind(用紙).Height; }
  bool Landscape() const { return PaperKind(用紙).Landscape; }

  // The fixed lengths across and down (margins, gaps and, with the frame,
  // one frame allowance) and the cell size they leave.
  double FixedWidth() const;
  double FixedHeight() const;
  float CellWidth() const;
  float CellHeight() const;
  double MaxCellWidth(double aSide) const;
  double MaxCellHeight(double aSide) const;

  // New settings for the book page of aInfo: A4 in the page's orientation,
  // one cell, default margins.
  void SetDefault(const TPrinterInfo &aInfo);
  // The cells as large as possible, at most the book page's size, centred;
  // a layout whose cells would be under 10 mm takes the last change back.
  void SetDefault余白(const TPrinterInfo &aInfo);
  // A horizontal (vertical) margin or gap changed: keeps the cells' aspect.
  void Update余白X(const TPrinterInfo &aInfo);
  void Update余白Y(const TPrinterInfo &aInfo);
  // Fits loaded settings to the book page's aspect.
  void Setレイアウト(const TPrinterInfo &aInfo);
  // Clamps the changed item; always true.
  bool CheckValue(const TPrinterInfo &aInfo);
  // The change protocol: the changed item's value before the change.
  void SaveValue();
  void UndoValue();
  void Set頁サイズ();
  void Set用紙(int a用紙);
  // The item a control tag stands for.
  void SetChangedItem(int aTag);

  double 頁幅() const { return F頁幅; }
  double 頁高() const { return F頁高; }
  void Set頁幅(double v);
  void Set頁高(double v);
  T項目No ChengedNo() const { return F変更項目; }
  void SetChengedNo(T項目No v) { F変更項目 = v; }

  // Book-page pixels to pixels of a device of aPixelsPerInchY for one cell.
  double 印刷Zoom(double aPixelsPerInchY, int aWinWidth, int aWinHeight) const;

  int32_t 用紙 = 0;
  float 余白左 = 0;
  float 余白右 = 0;
  float 余白上 = 0;
  float 余白下 = 0;
  float 左右間隔 = 0;
  float 上下間隔 = 0;
  int32_t 横頁数 = 1;
  int32_t 縦頁数 = 1;
  bool 指定範囲印刷 = false;
  int32_t 開始頁 = 1;
  int32_t 終了頁 = 1;
  bool 枠表示 = false;
  bool 頁NO表示 = false;
  int32_t 部数 = 1;

private:
  struct TAxis;
  // A margin or gap along a changed: the cells keep their aspect through
  // the margins and gap of the other direction c, or the opposite margin
  // along a takes the change.
  void Update余白(const TPrinterInfo &aInfo, const TAxis &a, const TAxis &c);
  void SaveMargins();
  void RestoreMargins();
  double FrameAllowance() const { return 枠表示 ? 0.7 : 0; }

  double FPixelPerMM = 0;
  QSize FClient;
  double FプレビューWidth = 0;
  double FプレビューHeight = 0;
  double FプレビューZoom = 0;
  T項目No F変更項目 = T項目No::Noその他;
  double FSaveValue = 0;
  float sv余白左 = 0, sv余白右 = 0, sv余白上 = 0, sv余白下 = 0, sv左右間隔 = 0, sv上下間隔 = 0;
  double Save頁幅 = 0;
  double Save頁高 = 0;
  double F頁幅 = 0;
  double F頁高 = 0;
};

} // namespace lumora
