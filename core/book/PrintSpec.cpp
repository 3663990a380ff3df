/*
 * Works out the geometry of a sheet carrying several page cells. Only the paper, the counts, the
 * margins and the gaps are inputs; Set頁サイズ derives the cell size from them, so it has to follow a
 * direct change to those fields. An edit goes through one shared slot: name the changed item, call
 * SaveValue, write the new value, then call CheckValue and Update余白X or Update余白Y, which may take
 * the value back through UndoValue. The book page's aspect and the printer's offsets come in with
 * TPrinterInfo, whose ResetInfo must have run first.
 */
#include "core/book/PrintSpec.h"

#include <algorithm>
#include <cmath>

namespace lumora {

namespace {

constexpr TPaperKind kPapers[kPaperKinds] = {
    {u"A4横", 297, 210, true},
    {u"A4縦", 210, 297, false},
    {u"A3横", 420, 297, true},
    {u"A3縦", 297, 420, false},
};

// The smallest cell side a layout may leave, mm.
constexpr double kMinCell = 10;

bool NearZero(double v, double aEpsilon) {
  return std::fabs(v) <= aEpsilon;
}

} // namespace

const TPaperKind &PaperKind(int a用紙) {
  return kPapers[std::clamp(a用紙, 0, kPaperKinds - 1)];
}

// ---- TPrinterInfo ----

double TPrinterInfo::PixcelToMM(double aPixelsPerInchY, double aValue) {
  // A device without a resolution gives 0 instead of a division by zero. At 96 pixels per inch, 96
  // pixels give 25.4 mm.
  if (aPixelsPerInchY <= 0) return 0;
  return aValue / aPixelsPerInchY * kMMPerInch;
}

void TPrinterInfo::ResetInfo(double aOffsetXMM, double aOffsetYMM, int aWinWidth, int aWinHeight,
                             double aScreenPixelsPerInchY) {
  F印刷開始X = aOffsetXMM;
  F印刷開始Y = aOffsetYMM;
  F頁幅 = PixcelToMM(aScreenPixelsPerInchY, aWinWidth);
  F頁高 = PixcelToMM(aScreenPixelsPerInchY, aWinHeight);
  // A page without height counts as square, so the aspect stays usable as a divisor.
  F縦横比 = F頁高 > 0 ? F頁幅 / F頁高 : 1;
}

double TPrinterInfo::X余白(double a余白, double a割合) const {
  // With an offset of 5, a margin of 10 and a ratio of -0.6, the scaled 4 is raised to 5. The
  // result can therefore differ from the plain product, which is why Update余白 measures the total
  // again after scaling.
  return std::max(F印刷開始X, a余白 * (1 + a割合));
}

double TPrinterInfo::Y余白(double a余白, double a割合) const {
  return std::max(F印刷開始Y, a余白 * (1 + a割合));
}

// ---- TPrintSpec ----

void TPrintSpec::SetPreview(double aPixelPerMM, QSize aClient) {
  FPixelPerMM = aPixelPerMM;
  FClient = aClient;
  FitPreview();
}

void TPrintSpec::FitPreview(int a) {
  // Until SetPreview has given a scale there is nothing to fit to, so choosing a paper earlier
  // leaves the zoom as it is.
  if (FPixelPerMM <= 0) return;
  const TPaperKind &paper = PaperKind(a < 0 ? 用紙 : a);
  FプレビューWidth = FClient.width() / FPixelPerMM;
  FプレビューHeight = FClient.height() / FPixelPerMM;
  // Half a millimetre off across the paper's long side keeps the sheet's
  // edge inside the board.
  if (paper.Landscape)
    FプレビューWidth -= 0.5;
  else
    FプレビューHeight -= 0.5;
  FプレビューZoom = std::min(FプレビューWidth / paper.Width, FプレビューHeight / paper.Height);
}

TPrintSpecRecord TPrintSpec::ToRecord() const {
  TPrintSpecRecord r;
  r.用紙 = 用紙;
  r.横頁数 = 横頁数;
  r.縦頁数 = 縦頁数;
  r.余白左 = 余白左;
  r.左右間隔 = 左右間隔;
  r.余白右 = 余白右;
  r.余白上 = 余白上;
  r.上下間隔 = 上下間隔;
  r.余白下 = 余白下;
  r.開始頁 = 開始頁;
  r.終了頁 = 終了頁;
  r.枠表示 = 枠表示;
  r.頁NO表示 = 頁NO表示;
  return r;
}

void TPrintSpec::FromRecord(const TPrintSpecRecord &r) {
  // Stored values are clamped into what the layout can use.
  用紙 = std::clamp(r.用紙, 0, kPaperKinds - 1);
  横頁数 = std::clamp(r.横頁数, 1, 99);
  縦頁数 = std::clamp(r.縦頁数, 1, 99);
  // A NaN compares false with both bounds and would pass through the clamp, so values that are not
  // finite become 0 first. 420 is the longest side in the paper table.
  auto length = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 420.0f) : 0.0f; };
  余白左 = length(r.余白左);
  左右間隔 = length(r.左右間隔);
  余白右 = length(r.余白右);
  余白上 = length(r.余白上);
  上下間隔 = length(r.上下間隔);
  余白下 = length(r.余白下);
  開始頁 = r.開始頁;
  終了頁 = r.終了頁;
  枠表示 = r.枠表示;
  頁NO表示 = r.頁NO表示;
  // The record holds no cell size, so it is derived here once all the fields it depends on are in
  // place.
  Set頁サイズ();
}

bool TPrintSpec::LoadFromStream(TMetaStream &aStream) {
  TPrintSpecRecord r;
  if (!r.Read(aStream)) return false;
  FromRecord(r);
  return true;
}

bool TPrintSpec::LoadFromOldStream(TMetaStream &aStream) {
  TPrintSpecRecord r;
  if (!r.ReadOld(aStream)) return false;
  FromRecord(r);
  return true;
}

void TPrintSpec::SaveToStream(TMetaStream &aStream) const {
  ToRecord().Write(aStream);
}

double TPrintSpec::FixedWidth() const {
  // There is one gap fewer than there are cells: three columns with gaps of 5 and margins of 10
  // take 2 * 5 + 20 = 30 mm, or 30.7 with the frame shown.
  return (横頁数 - 1) * double(左右間隔) + 余白左 + 余白右 + FrameAllowance();
}

double TPrintSpec::FixedHeight() const {
  return (縦頁数 - 1) * double(上下間隔) + 余白上 + 余白下 + FrameAllowance();
}

float TPrintSpec::CellWidth() const {
  // On A4横 two columns with margins of 10 and a gap of 5 leave (297 - 25) / 2 = 136 mm each.
  // Margins wider than the paper make the result negative; it is not clamped here, and
  // SetDefault余白 tests for it.
  return float((用紙幅() - FixedWidth()) / 横頁数);
}

float TPrintSpec::CellHeight() const {
  return float((用紙高() - FixedHeight()) / 縦頁数);
}

double TPrintSpec::MaxCellWidth(double aSide) const {
  return (用紙幅() - 2 * aSide - (横頁数 + 1) * FrameAllowance()) / 横頁数;
}

double TPrintSpec::MaxCellHeight(double aSide) const {
  return (用紙高() - 2 * aSide - (縦頁数 + 1) * FrameAllowance()) / 縦頁数;
}

void TPrintSpec::Set頁幅(double v) {
  Save頁幅 = F頁幅;
  F頁幅 = v;
}

void TPrintSpec::Set頁高(double v) {
  Save頁高 = F頁高;
  F頁高 = v;
}

void TPrintSpec::Set頁サイズ() {
  Set頁幅(CellWidth());
  Set頁高(CellHeight());
}

// Refits the preview only. The cell size still belongs to the former paper until Set頁サイズ or a
// method ending in it runs.
void TPrintSpec::Set用紙(int a用紙) {
  用紙 = std::clamp(a用紙, 0, kPaperKinds - 1);
  FitPreview(用紙);
}

void TPrintSpec::SetDefault(const TPrinterInfo &aInfo) {
  用紙 = aInfo.F縦横比 >= 1 ? 0 : 1;
  部数 = 1;
  指定範囲印刷 = false;
  開始頁 = 1;
  終了頁 = 1;
  横頁数 = 1;
  縦頁数 = 1;
  枠表示 = false;
  頁NO表示 = false;
  // Comes last because the default margins are computed from the paper, the counts and the frame
  // switch set above.
  SetDefault余白(aInfo);
}

void TPrintSpec::SaveMargins() {
  sv余白左 = 余白左;
  sv余白右 = 余白右;
  sv余白上 = 余白上;
  sv余白下 = 余白下;
  sv左右間隔 = 左右間隔;
  sv上下間隔 = 上下間隔;
}

void TPrintSpec::RestoreMargins() {
  余白左 = sv余白左;
  余白右 = sv余白右;
  余白上 = sv余白上;
  余白下 = sv余白下;
  左右間隔 = sv左右間隔;
  上下間隔 = sv上下間隔;
}

// Takes the largest cell the paper allows, trims it to the page's aspect and centres the grid. For
// 2 x 2 cells on A4横, offsets of 5 and a page of 200 x 150 mm, the room per cell is 143.5 x 100;
// the aspect 1.333 cuts the width to 133.3, so the side margins become 15.2 and the top and bottom
// ones 5.
void TPrintSpec::SetDefault余白(const TPrinterInfo &aInfo) {
  SaveMargins();
  double w = std::min(MaxCellWidth(aInfo.F印刷開始X), aInfo.F頁幅);
  double h = std::min(MaxCellHeight(aInfo.F印刷開始Y), aInfo.F頁高);
  const double r = aInfo.F頁高 > 0 ? aInfo.F頁幅 / aInfo.F頁高 : 1;
  if (h > 0 && r < w / h)
    w = std::min(w, h * r);
  else
    h = std::min(h, w / r);
  余白左 = float(std::max(aInfo.F印刷開始X, (用紙幅() - 横頁数 * w) / 2));
  // Uses the left margin just stored, so the right one takes whatever width is left over.
  余白右 = float(std::max(aInfo.F印刷開始X, 用紙幅() - 横頁数 * w - 余白左));
  左右間隔 = 0;
  余白上 = float(std::max(aInfo.F印刷開始Y, (用紙高() - 縦頁数 * h) / 2));
  余白下 = float(std::max(aInfo.F印刷開始Y, 用紙高() - 縦頁数 * h - 余白上));
  上下間隔 = 0;
  Set頁サイズ();
  // Thirty columns on A4横 with offsets of 5 would leave 287 / 30 = 9.6 mm. The count then returns
  // to the value SaveValue kept, the margins to those held on entry, and the cell size is derived
  // again from both.
  if (頁幅() < kMinCell || 頁高() < kMinCell) {
    UndoValue();
    RestoreMargins();
    Set頁サイズ();
  }
}

void TPrintSpec::SetChangedItem(int aTag) {
  switch (aTag) {
  case 1:
    F変更項目 = T項目No::No余白左;
    break;
  case 2:
    F変更項目 = T項目No::No余白上;
    break;
  case 3:
    F変更項目 = T項目No::No左右間隔;
    break;
  case 4:
    F変更項目 = T項目No::No上下間隔;
    break;
  case 5:
    F変更項目 = T項目No::No余白右;
    break;
  case 6:
    F変更項目 = T項目No::No余白下;
    break;
  case 7:
    F変更項目 = T項目No::No横頁数;
    break;
  case 8:
    F変更項目 = T項目No::No縦頁数;
    break;
  case 10:
    F変更項目 = T項目No::Noプリンタ;
    break;
  // Tags without a case, such as 9, end here, and SaveValue, UndoValue and CheckValue then do
  // nothing. No用紙 has no tag; it is set through SetChengedNo.
  default:
    F変更項目 = T項目No::Noその他;
    break;
  }
}

// There is a single slot, so this has to run after the changed item is named and before its field
// is overwritten. Update余白 also measures the size of the change against it.
void TPrintSpec::SaveValue() {
  switch (F変更項目) {
  case T項目No::No余白左:
    FSaveValue = 余白左;
    break;
  case T項目No::No左右間隔:
    FSaveValue = 左右間隔;
    break;
  case T項目No::No余白右:
    FSaveValue = 余白右;
    break;
  case T項目No::No余白上:
    FSaveValue = 余白上;
    break;
  case T項目No::No上下間隔:
    FSaveValue = 上下間隔;
    break;
  case T項目No::No余白下:
    FSaveValue = 余白下;
    break;
  case T項目No::No用紙:
    FSaveValue = 用紙;
    break;
  case T項目No::No横頁数:
    FSaveValue = 横頁数;
    break;
  case T項目No::No縦頁数:
    FSaveValue = 縦頁数;
    break;
  default:
    break;
  }
}

void TPrintSpec::UndoValue() {
  // Counts share the double slot with the lengths. The small addition keeps a value a hair below a
  // whole number, such as 2.9999999999, from being cut down to 2.
  const auto whole = [this] { return int32_t(FSaveValue + 1e-9); };
  switch (F変更項目) {
  case T項目No::No余白左:
    余白左 = float(FSaveValue);
    break;
  case T項目No::No左右間隔:
    左右間隔 = float(FSaveValue);
    break;
  case T項目No::No余白右:
    余白右 = float(FSaveValue);
    break;
  case T項目No::No余白上:
    余白上 = float(FSaveValue);
    break;
  case T項目No::No上下間隔:
    上下間隔 = float(FSaveValue);
    break;
  case T項目No::No余白下:
    余白下 = float(FSaveValue);
    break;
  case T項目No::No用紙:
    用紙 = std::clamp(whole(), 0, kPaperKinds - 1);
    break;
  case T項目No::No横頁数:
    横頁数 = std::max(1, whole());
    break;
  case T項目No::No縦頁数:
    縦頁数 = std::max(1, whole());
    break;
  default:
    break;
  }
}

bool TPrintSpec::CheckValue(const TPrinterInfo &aInfo) {
  const float x = float(aInfo.F印刷開始X);
  const float y = float(aInfo.F印刷開始Y);
  switch (F変更項目) {
  case T項目No::No余白左:
    余白左 = std::max(余白左, x);
    break;
  case T項目No::No余白右:
    余白右 = std::max(余白右, x);
    break;
  case T項目No::No余白上:
    余白上 = std::max(余白上, y);
    break;
  case T項目No::No余白下:
    余白下 = std::max(余白下, y);
    break;
  case T項目No::No左右間隔:
    左右間隔 = std::max(左右間隔, 0.0f);
    break;
  case T項目No::No上下間隔:
    上下間隔 = std::max(上下間隔, 0.0f);
    break;
  case T項目No::No横頁数:
    横頁数 = std::max(横頁数, 1);
    break;
  case T項目No::No縦頁数:
    縦頁数 = std::max(縦頁数, 1);
    break;
  default:
    break;
  }
  return true;
}

// One direction's margins, gap and cell count, as member pointers, so that
// one margin change serves across and down.
struct TPrintSpec::TAxis {
  T項目No NearNo, GapNo, FarNo;
  float TPrintSpec::*Near;
  float TPrintSpec::*Gap;
  float TPrintSpec::*Far;
  int32_t TPrintSpec::*Count;
  double (TPrintSpec::*Paper)() const;
  double (TPrintSpec::*Fixed)() const;
  float (TPrintSpec::*Cell)() const;
  double (TPrinterInfo::*Margin)(double, double) const;
  bool Across;

  static const TAxis X, Y;
};

// The entries are matched to the fields by position. The near, gap and far members have the same
// type, so swapping them would still compile.
const TPrintSpec::TAxis TPrintSpec::TAxis::X = {
    T項目No::No余白左,       T項目No::No左右間隔,    T項目No::No余白右,    &TPrintSpec::余白左,
    &TPrintSpec::左右間隔,   &TPrintSpec::余白右,    &TPrintSpec::横頁数,  &TPrintSpec::用紙幅,
    &TPrintSpec::FixedWidth, &TPrintSpec::CellWidth, &TPrinterInfo::X余白, true};
const TPrintSpec::TAxis TPrintSpec::TAxis::Y = {
    T項目No::No余白上,        T項目No::No上下間隔,     T項目No::No余白下,    &TPrintSpec::余白上,
    &TPrintSpec::上下間隔,    &TPrintSpec::余白下,     &TPrintSpec::縦頁数,  &TPrintSpec::用紙高,
    &TPrintSpec::FixedHeight, &TPrintSpec::CellHeight, &TPrinterInfo::Y余白, false};

void TPrintSpec::Update余白X(const TPrinterInfo &aInfo) {
  Update余白(aInfo, TAxis::X, TAxis::Y);
}

void TPrintSpec::Update余白Y(const TPrinterInfo &aInfo) {
  Update余白(aInfo, TAxis::Y, TAxis::X);
}

// Tries first to keep the cells' aspect by scaling the cross direction. With 2 x 2 cells on A4横,
// all margins and gaps 10 and a page aspect of 1.4833, moving the left margin to 20 narrows the
// cells to 128.5. They then need 86.63 in height, which leaves 36.74 of the 210 mm, so the
// vertical margins and gap grow from 10 to 12.25. Failing that, the opposite margin takes the
// change, and failing that too, the changed value is given up.
void TPrintSpec::Update余白(const TPrinterInfo &aInfo, const TAxis &a, const TAxis &c) {
  float &crossNear = this->*c.Near, &crossFar = this->*c.Far, &crossGap = this->*c.Gap;
  const float keptNear = crossNear, keptFar = crossFar, keptGap = crossGap;
  double d = 0;
  bool measured = true;
  if (F変更項目 == a.NearNo)
    d = this->*a.Near - FSaveValue;
  else if (F変更項目 == a.FarNo)
    d = this->*a.Far - FSaveValue;
  else if (F変更項目 == a.GapNo)
    d = (this->*a.Gap - FSaveValue) * (this->*a.Count - 1);
  else
    measured = false;
  // Read before the cross margins are touched, since it is the base of the scaling factor k.
  const double fixed = (this->*c.Fixed)();
  bool ok = false;
  if (measured && NearZero(d, 1e-9)) {
    // Nothing moved along (one cell's gap): the cells keep their size.
    ok = true;
  } else if (measured && fixed > 0 && (!a.Across || aInfo.F縦横比 > 0)) {
    // Resize: the cells narrow (widen) by d / cells and keep the page's
    // aspect, the other direction's margins and gap scaling by one factor.
    const double cell = (this->*a.Cell)();
    const double other = a.Across ? cell / aInfo.F縦横比 : cell * aInfo.F縦横比;
    const double room = (this->*c.Paper)() - this->*c.Count * other;
    const double k = room / fixed - 1;
    crossNear = float((aInfo.*c.Margin)(crossNear, k));
    crossFar = float((aInfo.*c.Margin)(crossFar, k));
    crossGap = float(std::max(0.0, (1 + k) * crossGap));
    // A margin held at the printer's offset did not follow k, so the total misses the room and the
    // cells would lose the aspect.
    ok = NearZero((this->*c.Fixed)() - room, 0.001);
  }
  if (!ok) {
    // Move: the opposite margin absorbs the change.
    const auto absorb = [&](float &aChanged, float &aOpposite) {
      // When the left margin goes from 10 to 15, a right margin of 12 should become 7. With an
      // offset of 8 it stops at 8, misses the target by 1 and the move counts as failed.
      const double target = aOpposite - (aChanged - FSaveValue);
      aOpposite = float((aInfo.*a.Margin)(target, 0));
      return NearZero(aOpposite - target, 1e-5);
    };
    if (F変更項目 == a.NearNo)
      ok = absorb(this->*a.Near, this->*a.Far);
    else if (F変更項目 == a.FarNo)
      ok = absorb(this->*a.Far, this->*a.Near);
    else if (F変更項目 == a.GapNo) {
      this->*a.Gap = std::max(this->*a.Gap, 0.0f);
      ok = true;
    } else
      ok = true;
  }
  if (!ok) {
    UndoValue();
    crossNear = keptNear;
    crossFar = keptFar;
    crossGap = keptGap;
  }
  Set頁サイズ();
}

// Two estimates bring the cells near the page's aspect. The first pass shrinks margins and may be
// stopped by the printer's offset; the second corrects the remainder by enlarging the margins of
// one direction. For cells of aspect 1.42 and a page of 1.5, d is 0.08 and the side margins are
// first multiplied by 0.92.
void TPrintSpec::Setレイアウト(const TPrinterInfo &aInfo) {
  const auto difference = [&] {
    const double h = CellHeight();
    // Cells without height have no aspect; 0 reads as already matching and leaves the margins
    // alone.
    return h > 0 ? aInfo.F縦横比 - CellWidth() / h : 0.0;
  };
  const auto scaleX = [&](double k) {
    余白左 = float(aInfo.X余白(余白左 * k, 0));
    余白右 = float(aInfo.X余白(余白右 * k, 0));
    左右間隔 = float(k * 左右間隔);
  };
  const auto scaleY = [&](double k) {
    余白上 = float(aInfo.Y余白(余白上 * k, 0));
    余白下 = float(aInfo.Y余白(余白下 * k, 0));
    上下間隔 = float(k * 上下間隔);
  };
  double d = difference();
  if (NearZero(d, 1e-4)) return;
  if (d > 0)
    scaleX(1 - d); // the page is wider than the cell: narrower side margins
  else
    scaleY(1 + d);
  Set頁サイズ();
  d = difference();
  if (NearZero(d, 1e-4)) return;
  if (d < 0)
    scaleX(1 - d);
  else
    scaleY(1 + d); // larger top and bottom margins flatten the cells
  Set頁サイズ();
}

// Uses the stored cell size, so Set頁サイズ must have run after the last change. At 600 pixels per
// inch a cell of 127 x 95.25 mm is 3000 x 2250 pixels, and a page of 960 x 720 gets the zoom
// 3.125. The smaller ratio keeps the whole page inside the cell.
double TPrintSpec::印刷Zoom(double aPixelsPerInchY, int aWinWidth, int aWinHeight) const {
  if (aWinWidth <= 0 || aWinHeight <= 0) return 0;
  const double q = aPixelsPerInchY / kMMPerInch;
  return std::min(q * 頁幅() / aWinWidth, q * 頁高() / aWinHeight);
}

} // namespace lumora
