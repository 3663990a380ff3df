/*
 * Lays out book pages on a printed sheet, held as a twelve-point polygon: four sheet corners, then
 * eight lines for the margins, the first cell and the gaps. SpecToPolygon scales a print spec into
 * it. A drag is tried on a copy of the grips by DragGrip, through CheckForm and FormatGrab;
 * GrabToPolygon then stores the result, measures the margins and hands the object to the board.
 * Painting and preparing the cells are left to that board, which is held weakly and may be gone.
 * The spec itself travels in the stream after the base object's options.
 */
#include "core/book/PrintInfoObj.h"

#include <QRectF>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>

#include "core/book/MetaBook.h"
#include "core/book/PrintSpec.h"
#include "core/stream/MetaStream.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"

namespace lumora {

// ---- TPrintSpecRecord ----

void TPrintSpecRecord::Write(TMetaStream &aStream) const {
  // The order and types of these writes are the stored format: Read takes the fields back in the
  // same sequence, the six lengths as floats.
  aStream.WriteBuffer(用紙);
  aStream.WriteBuffer(横頁数);
  aStream.WriteBuffer(縦頁数);
  for (float v : {余白左, 左右間隔, 余白右, 余白上, 上下間隔, 余白下})
    aStream.WriteBuffer(v);
  aStream.WriteBuffer(開始頁);
  aStream.WriteBuffer(終了頁);
  aStream.WriteBuffer(枠表示);
  aStream.WriteBuffer(頁NO表示);
}

bool TPrintSpecRecord::Read(TMetaStream &aStream) {
  // The length is checked before anything is taken, and the fields go into a local record, so a
  // refusal leaves this one as it was.
  if (!Readable(aStream, kSize)) return false;
  TPrintSpecRecord r;
  aStream.ReadBuffer(r.用紙);
  aStream.ReadBuffer(r.横頁数);
  aStream.ReadBuffer(r.縦頁数);
  for (float *v : {&r.余白左, &r.左右間隔, &r.余白右, &r.余白上, &r.上下間隔, &r.余白下})
    aStream.ReadBuffer(*v);
  aStream.ReadBuffer(r.開始頁);
  aStream.ReadBuffer(r.終了頁);
  aStream.ReadBuffer(r.枠表示);
  aStream.ReadBuffer(r.頁NO表示);
  *this = r;
  return true;
}

bool TPrintSpecRecord::ReadOld(TMetaStream &aStream) {
  if (!Readable(aStream, kOldSize)) return false;
  TPrintSpecRecord r;
  aStream.ReadBuffer(r.用紙);
  aStream.ReadBuffer(r.横頁数);
  aStream.ReadBuffer(r.縦頁数);
  // The old layout holds the six lengths as doubles; each is read at that width and narrowed to
  // float, or the fields after it would be read from the wrong place.
  for (float *v : {&r.余白左, &r.左右間隔, &r.余白右, &r.余白上, &r.上下間隔, &r.余白下}) {
    double d = 0;
    aStream.ReadBuffer(d);
    *v = float(d);
  }
  aStream.ReadBuffer(r.開始頁);
  aStream.ReadBuffer(r.終了頁);
  aStream.ReadBuffer(r.枠表示);
  aStream.ReadBuffer(r.頁NO表示);
  // One byte may follow the old record. It is passed over when present, and a stream that ends
  // without it is still accepted.
  if (Readable(aStream, 1)) aStream.Skip(1);
  *this = r;
  return true;
}

// ---- TPrtInf ----

TObjInfo TPrtInf::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("System");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otLine, otSurface, otBoth, otSystem};
  info.ActType = {atShow, atDrag, atSize, atRotate};
  info.Caption = QString::fromUtf16(kKindName);
  info.Hint = QStringLiteral("印刷属性を指定");
  return info;
}

TObjParam TPrtInf::DefaultParam() {
  TObjParam param;
  param.ObjName = QString::fromUtf16(kKindName);
  param.Layer = 10;
  param.Priority = 50;
  param.ActType = {atShow};
  param.Width = 1;
  param.Grabs = 12;
  param.LineColor = 0x000000;
  param.FaceColor = 0xFFFFFF;
  param.Coating = true;
  return param;
}

std::vector<TRealPoint> TPrtInf::DefaultPolygon() {
  // Corners, then the lines: 4 top margin, 5 bottom margin, 6 left margin,
  // 7 right margin, 8 first row bottom, 9 first column right, 10 second
  // row top, 11 second column left.
  return {{0, 0},  {792, 0}, {792, 560}, {0, 560}, {0, 13},  {0, 547},
          {27, 0}, {765, 0}, {0, 273},   {373, 0}, {0, 273}, {373, 0}};
}

TPrtInf::TPrtInf() : TPrtInf(DefaultParam()) {}

TPrtInf::TPrtInf(const TObjParam &pParam) : TDrawObj(pParam) {
  // The name is set again here because pParam may carry another one.
  Param.ObjName = QString::fromUtf16(kKindName);
  FVersion = kPrtVersion;
  FPolygon = DefaultPolygon();
  FBoundsRect = RealPointsBounds(FPolygon);
  FVisible = true;
}

void TPrtInf::CreateMode(TSysMode) {
  FMaker = std::make_unique<TPrtMake>(this);
}

void TPrtInf::LoadOption(TMetaStream &aStream) {
  TDrawObj::LoadOption(aStream);
  TPrintSpecRecord spec;
  // The base part comes first in the stream, so it is loaded before the record. FVersion then
  // picks the layout; a record that can't be read clears both the flag and the spec.
  const bool read = FVersion < kPrtVersion ? spec.ReadOld(aStream) : spec.Read(aStream);
  F頁設定済 = read;
  if (read)
    FSpec = spec;
  else
    FSpec.reset();
}

void TPrtInf::SaveOption(TMetaStream &aStream) {
  TDrawObj::SaveOption(aStream);
  // Both are needed: the 頁設定 command sets the flag without giving a spec, and then no record is
  // written.
  if (F頁設定済 && FSpec) FSpec->Write(aStream);
}

void TPrtInf::SetSpec(const TPrintSpecRecord &aSpec) {
  FSpec = aSpec;
  F頁設定済 = true;
}

namespace {

// The last page of the current book (its pages less the common page).
int LastBookPage(const TCoreContext &aContext) {
  TMetaBook *book = CurrentBook(aContext);
  // Without a book, or with the common page alone, this is 0.
  return book ? std::max(0, book->Count() - 1) : 0;
}

} // namespace

bool TPrtInf::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand == QStringView(kPageSetCommand)) return F頁設定済;
  if (aCommand == QStringLiteral("頁設定")) {
    if (aArg.size() < 5) return false;
    F指定範囲 = aArg[0].toBool();
    F開始頁 = aArg[1].toInt();
    F終了頁 = aArg[2].toInt();
    // At least one column and one row, so that the page counts multiplied and divided by them
    // later stay positive.
    F横頁数 = std::max(1, aArg[3].toInt());
    F縦頁数 = std::max(1, aArg[4].toInt());
    F頁設定済 = true;
    Fプレビュ頁 = 1;
    // Without a chosen range the two page numbers passed in are replaced by the whole book, from 1
    // to its last page.
    if (!F指定範囲) {
      F開始頁 = 1;
      F終了頁 = LastBookPage(ContextOf(*this));
    }
    return true;
  }
  if (aCommand == QStringLiteral("プレビュー頁")) {
    if (aArg.isEmpty()) return false;
    // The argument is a step from the sheet now shown, not a sheet number; stepping back stops at
    // 1.
    Fプレビュ頁 = std::max(1, Fプレビュ頁 + aArg[0].toInt());
    const int n = std::max(1, F縦頁数) * std::max(1, F横頁数);
    const int pages = F指定範囲 ? F終了頁 - F開始頁 + 1 : LastBookPage(ContextOf(*this));
    // Stops at the last sheet that has a page on it. With 10 pages, four to a sheet, a step to
    // sheet 4 gives 10 < 16 and falls back to 10 / 4 = 2, plus 1 for the remainder: sheet 3. With
    // no pages it stays at 1.
    if (pages < n * Fプレビュ頁) Fプレビュ頁 = std::max(1, pages / n + (pages % n > 0 ? 1 : 0));
    return true;
  }
  return false;
}

bool TPrtInf::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringLiteral("余白更新")) return TDrawObj::Value(aCommand, aArg);
  if (FPolygon.size() < 12) return false;
  // Replaces whatever aArg held with left, column gap, right, top, row gap and bottom, in polygon
  // units. Right and bottom are measured from the sheet's far edges: the default polygon gives 792
  // - 765 = 27 and 560 - 547 = 13.
  aArg = {F余白左, F左右間隔, FPolygon[1].rx - FPolygon[7].rx,
          F余白上, F上下間隔, FPolygon[3].ry - FPolygon[5].ry};
  return true;
}

int TPrtInf::FirstShownPage() const {
  // Sheet 3 with two rows and two columns, starting at page 1, begins at 2 * 2 * 2 + 1 = 9.
  return (Fプレビュ頁 - 1) * F縦頁数 * F横頁数 + F開始頁;
}

void TPrtInf::SpecToPolygon(const TPrintSpec &aSpec) {
  // One factor scales every length, so the sheet keeps its proportions at any preview zoom.
  const double a = aSpec.PPM() * aSpec.PreviewZoom();
  std::vector<TRealPoint> p(12);
  const double w = a * aSpec.用紙幅(), h = a * aSpec.用紙高();
  p[0] = {0, 0};
  p[1] = {w, 0};
  p[2] = {w, h};
  p[3] = {0, h};
  p[4] = {0, a * aSpec.余白上};
  p[5] = {0, h - a * aSpec.余白下};
  p[6] = {a * aSpec.余白左, 0};
  p[7] = {w - a * aSpec.余白右, 0};
  p[8] = {0, p[4].ry + a * aSpec.頁高()};
  p[9] = {p[6].rx + a * aSpec.頁幅(), 0};
  p[10] = {0, p[8].ry + a * aSpec.上下間隔};
  p[11] = {p[9].rx + a * aSpec.左右間隔, 0};
  FPolygon = std::move(p);
  FBoundsRect = RealPointsBounds(FPolygon);
  F横頁数 = aSpec.横頁数;
  F縦頁数 = aSpec.縦頁数;
  // Comes after the polygon is replaced, since the margins are measured from it.
  UpdateMargins();
}

void TPrtInf::UpdateMargins() {
  if (FPolygon.size() < 12) return;
  const auto distance = [this](int a, int b) {
    return std::hypot(FPolygon[a].rx - FPolygon[b].rx, FPolygon[a].ry - FPolygon[b].ry);
  };
  // The lines' points lie on the sheet's top or left edge, so each distance is a plain horizontal
  // or vertical one. Being a distance, a gap is never negative here.
  F余白左 = distance(0, 6);
  F左右間隔 = distance(9, 11);
  F余白上 = distance(0, 4);
  F上下間隔 = distance(8, 10);
}

bool TPrtInf::DragGrip(int aGrip, TRealPoint aPos, std::vector<TRealPoint> &g,
                       double aAspect) const {
  // The move is worked out in a copy and g is replaced only at the end, so a refused drag leaves
  // the grips untouched. aAspect is a cell's width over its height and is divided by below.
  if (g.size() < 12 || aGrip < 4 || aGrip > 11 || aAspect <= 0) return false;
  const int cols = std::max(1, F横頁数), rows = std::max(1, F縦頁数);
  if (cols == 1 && aGrip == 11) aGrip = 9;
  if (rows == 1 && aGrip == 10) aGrip = 8;
  const double x0 = g[0].rx, y0 = g[0].ry, x1 = g[1].rx, y3 = g[3].ry;
  const bool horizontal = aGrip == 4 || aGrip == 5 || aGrip == 8 || aGrip == 10;
  const double nx = aPos.rx, ny = aPos.ry;
  if (horizontal ? (ny < y0 || ny > y3) : (nx < x0 || nx > x1)) return false;
  const double cw = g[9].rx - g[6].rx, ch = g[8].ry - g[4].ry;
  const double gapX = g[11].rx - g[9].rx, gapY = g[10].ry - g[8].ry;
  // The total gap widths use the margins last measured by UpdateMargins, while gapX and gapY come
  // from the grips passed in.
  const double gw = (cols - 1) * F左右間隔, gh = (rows - 1) * F上下間隔;
  const double sheetW = x1 - x0, sheetH = y3 - y0;
  std::vector<TRealPoint> n = g;
  switch (aGrip) {
  case 4:
    if (ny - y0 > (y3 - g[5].ry) + F余白上) return false;
    n[4].ry = ny;
    n[8].ry = ny + ch;
    n[10].ry = n[8].ry + gapY;
    break;
  case 5: {
    if (rows * ch + gh + (y3 - ny) > sheetH) return false;
    // The block keeps its size and is set to end at ny, so the top line is found backwards from
    // the sheet's bottom.
    n[4].ry = y3 - (rows * ch + (rows - 1) * gapY + (y3 - ny));
    n[8].ry = n[4].ry + ch;
    n[10].ry = n[8].ry + gapY;
    break;
  }
  case 6:
    if (cols * cw + gw + (nx - x0) > sheetW) return false;
    n[6].rx = nx;
    n[9].rx = nx + cw;
    n[11].rx = n[9].rx + gapX;
    break;
  case 7:
    if (nx > x1 || cols * cw + gw + (x1 - nx) > sheetW) return false;
    n[6].rx += nx - g[7].rx;
    n[9].rx = n[6].rx + cw;
    n[11].rx = n[9].rx + gapX;
    break;
  case 8: {
    const double nh = ny - g[4].ry;
    // A cell is at least 23 high, and its width follows the aspect, so both directions must fit:
    // at 4 / 3, a height of 60 makes it 80 wide.
    if (nh < 23 || rows * nh + F余白上 + gh > sheetH ||
        (g[6].rx - x0) + cols * aAspect * nh + gw > sheetW)
      return false;
    n[8].ry = ny;
    n[10].ry = std::max(ny + gapY, ny);
    n[9].rx = g[6].rx + aAspect * nh;
    n[11].rx = std::max(n[9].rx + gapX, n[9].rx);
    break;
  }
  case 9: {
    const double nw = nx - g[6].rx;
    // The same resize led by the width, at least 45; the height follows, 120 wide giving 90 at 4 /
    // 3.
    if (nw < 45 || (g[6].rx - x0) + cols * nw + gw > sheetW ||
        rows * nw / aAspect + F余白上 + gh > sheetH)
      return false;
    n[9].rx = nx;
    n[11].rx = std::max(nx + gapX, nx);
    n[8].ry = g[4].ry + nw / aAspect;
    n[10].ry = std::max(n[8].ry + gapY, n[8].ry);
    break;
  }
  case 10:
    // Only the gap changes, and it applies between every two rows: with three rows, a gap of 10
    // takes 20 from the sheet. A line dragged above the cell's bottom is refused.
    if ((ny - g[8].ry) * (rows - 1) < 0 ||
        rows * ch + F余白上 + (ny - g[8].ry) * (rows - 1) > sheetH)
      return false;
    n[10].ry = ny;
    break;
  case 11:
    if ((nx - g[9].rx) * (cols - 1) < 0 ||
        cols * cw + F余白左 + (nx - g[9].rx) * (cols - 1) > sheetW)
      return false;
    n[11].rx = nx;
    break;
  }
  // The closing lines follow the block of cells.
  const double cw2 = n[9].rx - n[6].rx, ch2 = n[8].ry - n[4].ry;
  // For two rows from 13, each 260 high with a gap of 10, the bottom line lands at 13 + 520 + 10 =
  // 543.
  n[5].ry = n[4].ry + rows * ch2 + (rows - 1) * (n[10].ry - n[8].ry);
  n[7].rx = n[6].rx + cols * cw2 + (cols - 1) * (n[11].rx - n[9].rx);
  // A lone row or column has no gap, so its gap line is laid on the cell's edge, where drawing and
  // hit tests treat the two as one.
  if (rows == 1) n[10] = n[8];
  if (cols == 1) n[11] = n[9];
  g = std::move(n);
  return true;
}

void TPrtInf::AfterConstruction() {
  // The corners get round grips; 4 to 11 are the numbers that DrawGrab and PtInGrab handle.
  TDrawObj::AfterConstruction();
  for (int grab = 0; grab < 12; ++grab)
    SetGrabForm(grab, grab < 4 ? TGrabType::gfCircle : TGrabType::gfOwn);
}

void TPrtInf::ReMake() {
  const std::shared_ptr<const TBoard> board = FBoard.lock();
  // FDrawing is set while the board prepares; a re-make arriving then is dropped, or the two would
  // call each other without end.
  if (!board || !board->Paint || FDrawing) return;
  PrepareBoard();
  TDrawObj::ReMake();
}

void TPrtInf::PrepareBoard() {
  // Preparing the cells turns the book's pages, and a page turned re-makes
  // its system objects, this one among them: not again meanwhile.
  const std::shared_ptr<const TBoard> board = FBoard.lock();
  if (!board || !board->Prepare || FDrawing) return;
  FDrawing = true;
  // Clears the flag on every way out, an exception included; left set, it would block each later
  // re-make.
  const auto done = qScopeGuard([this] { FDrawing = false; });
  board->Prepare(*this);
}

void TPrtInf::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (const std::shared_ptr<const TBoard> board = FBoard.lock(); board && board->Paint)
    board->Paint(*this, aCanvas, aPolygon);
}

TCommonObj *TPrtInf::Search(TRealPoint aPos, TSearch aKind) {
  TCommonObj *found = TDrawObj::Search(aPos, aKind);
  if (!found || FPolygon.size() < 12) return nullptr;
  // The hit area is the block of cells between the margin lines, not the whole sheet.
  const QRectF cells(QPointF(FPolygon[6].rx, FPolygon[4].ry),
                     QPointF(FPolygon[7].rx, FPolygon[5].ry));
  const QPointF at(aPos.rx, aPos.ry);
  TSysInfo *system = SysInfoOf(*this);
  IMouseHandler *handler = system ? system->GrabHandle() : nullptr;
  if (!handler || !handler->ActiveObj()) return cells.contains(at) ? found : nullptr;
  // Selected: only near the cells' outline, so that the grips inside stay
  // free to take.
  const bool nearOutline =
      cells.adjusted(-5, -5, 5, 5).contains(at) && !cells.adjusted(5, 5, -5, -5).contains(at);
  return nearOutline ? found : nullptr;
}

namespace {

double BookAspect(const TCoreContext &aContext) {
  TMetaBook *book = CurrentBook(aContext);
  // The fallback keeps the ratio positive, as DragGrip refuses any other.
  if (!book || book->WinWidth <= 0 || book->WinHeight <= 0) return 4.0 / 3.0;
  return double(book->WinWidth) / book->WinHeight;
}

} // namespace

bool TPrtInf::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pNo < 4 || pNo > 11 || pRect.size() < 12) return false;
  std::vector<TRealPoint> grips(pRect.begin(), pRect.end());
  const TRealPoint at{pRect[size_t(pNo)].rx + pOffset.X, pRect[size_t(pNo)].ry + pOffset.Y};
  // Only the verdict is used: the moved grips are thrown away and pOffset is not changed.
  return DragGrip(pNo, at, grips, BookAspect(ContextOf(*this)));
}

TGrabRect TPrtInf::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  if (pNo < 4 || pNo > 11 || pDragRect.size() < 12) return pDragRect;
  std::vector<TRealPoint> grips(pDragRect.begin(), pDragRect.end());
  const TRealPoint at{pDragRect[size_t(pNo)].rx + pOffset.X, pDragRect[size_t(pNo)].ry + pOffset.Y};
  // A refused move gives back the shape it was given, so the lines stay where they were.
  if (!DragGrip(pNo, at, grips, BookAspect(ContextOf(*this)))) return pDragRect;
  return TGrabRect(grips.begin(), grips.end());
}

void TPrtInf::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  if (aGrab.size() < 12 || FPolygon.size() < 12) return;
  // The corners are not taken over, so a drag can't change the sheet's size.
  for (size_t i = 4; i < 12; ++i)
    FPolygon[i] = aGrab[i];
  if (F縦頁数 <= 1) FPolygon[10] = FPolygon[8];
  if (F横頁数 <= 1) FPolygon[11] = FPolygon[9];
  FBoundsRect = RealPointsBounds(FPolygon);
  // The margins are measured before the board turns the polygon into a spec, and the cells are
  // prepared last, from the finished layout.
  UpdateMargins();
  if (const std::shared_ptr<const TBoard> board = FBoard.lock(); board && board->PolygonToSpec)
    board->PolygonToSpec(*this);
  PrepareBoard();
}

void TPrtInf::PolygonToGrab(std::span<TRealPoint> aGrab) {
  if (FPolygon.size() < 12) return;
  // A shorter span gets as many points as it can hold.
  for (size_t i = 0; i < std::min<size_t>(aGrab.size(), 12); ++i)
    aGrab[i] = FPolygon[i];
  if (aGrab.size() >= 12) {
    if (F縦頁数 <= 1) aGrab[10] = FPolygon[8];
    if (F横頁数 <= 1) aGrab[11] = FPolygon[9];
  }
  UpdateMargins();
}

void TPrtInf::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  if (aRect.size() < 12) return;
  const auto line = [&aCanvas](double x0, double y0, double x1, double y1) {
    aCanvas.MoveTo(int(std::lround(x0)), int(std::lround(y0)));
    aCanvas.LineTo(int(std::lround(x1)), int(std::lround(y1)));
  };
  const TRealPoint *p = aRect.data();
  const double right = p[1].rx, bottom = p[3].ry;
  line(p[0].rx, p[0].ry, p[1].rx, p[1].ry);
  line(p[1].rx, p[1].ry, p[2].rx, p[2].ry);
  line(p[2].rx, p[2].ry, p[3].rx, p[3].ry);
  line(p[3].rx, p[3].ry, p[0].rx, p[0].ry);
  // Lines less than half a pixel apart count as one: 10 meets 8 when there is no gap, and 5 meets
  // 8 when a single row fills the block.
  const auto same = [](double a, double b) { return std::fabs(a - b) < 0.5; };
  for (int i : {4, 8, 10, 5}) {
    if ((i == 10 || i == 5) && same(p[i].ry, p[8].ry)) continue;
    line(p[i].rx, p[i].ry, right, p[i].ry);
  }
  for (int i : {6, 9, 11, 7}) {
    if ((i == 11 || i == 7) && same(p[i].rx, p[9].rx)) continue;
    line(p[i].rx, p[i].ry, p[i].rx, bottom);
  }
}

bool TPrtInf::PtInGrab(int aNo, int X, int Y) {
  if (aNo < 4 || aNo > 11 || FPolygon.size() < 12) return false;
  const std::vector<TRealPoint> &p = FPolygon;
  const auto onRow = [&](int i) {
    return X >= p[0].rx && X <= p[1].rx && std::fabs(Y - p[size_t(i)].ry) <= 5;
  };
  const auto onColumn = [&](int i) {
    return Y >= p[0].ry && Y <= p[2].ry && std::fabs(X - p[size_t(i)].rx) <= 5;
  };
  switch (aNo) {
  case 4:
  case 5:
  case 8:
    return onRow(aNo);
  case 10:
    return onRow(10) && !onRow(8);
  case 6:
  case 7:
  case 9:
    return onColumn(aNo);
  default: // 11
    return onColumn(11) && !onColumn(9);
  }
}

void TPrtInf::DrawGrab(TCanvas &aCanvas, int aNo) {
  if (aNo < 4 || aNo > 11 || FPolygon.size() < 12) return;
  const std::vector<TRealPoint> &p = FPolygon;
  // A gap grip lying on the cell's edge is not drawn, so it doesn't cover the grip that PtInGrab
  // would pick there.
  if (aNo == 10 && std::fabs(p[10].ry - p[8].ry) < 0.5) return;
  if (aNo == 11 && std::fabs(p[11].rx - p[9].rx) < 0.5) return;
  aCanvas.Pen().SetColor(clBlack);
  aCanvas.Pen().SetWidth(1);
  aCanvas.Pen().SetStyle(psSolid);
  aCanvas.Brush().SetStyle(bsSolid);
  // The two grips that resize the cells stand out in magenta; the others are grey.
  aCanvas.Brush().SetColor(aNo == 8 || aNo == 9 ? TColor(0xFF00FF) : TColor(0xC0C0C0));
  const bool row = aNo == 4 || aNo == 5 || aNo == 8 || aNo == 10;
  // The 9-pixel square is centred on its line by the offset of 4, and sits at the sheet's left
  // edge for rows and top edge for columns.
  const TPoint at =
      row ? TPoint{int(std::lround(p[0].rx)), int(std::lround(p[size_t(aNo)].ry)) - 4}
          : TPoint{int(std::lround(p[size_t(aNo)].rx)) - 4, int(std::lround(p[0].ry))};
  aCanvas.Rectangle(at.X, at.Y, at.X + 9, at.Y + 9);
}

float TPrtInf::GetVersion() const {
  // SaveOption writes the current record layout whatever version was loaded, so the number must
  // not fall below kPrtVersion, against which LoadOption chooses the layout.
  return std::max({TDrawObj::GetVersion(), FVersion, kPrtVersion});
}

int TPrtInf::MinGrabs() {
  // Also puts the stored count back to 12, one grip for each polygon point.
  Param.Grabs = 12;
  return 12;
}

// ---- TPrtMake ----

void TPrtMake::SetCenter() {
  SetBounds();
  const std::vector<TRealPoint> &polygon = FSelf->Polygon();
  if (polygon.size() < 4) return;
  // Only the four corners count, so the centre is the sheet's and doesn't shift when margins or
  // cells change.
  const TRealPoint centre = QuadCentroid(std::span(polygon.data(), 4));
  if (auto *prt = dynamic_cast<TPrtInf *>(FSelf)) prt->SetBCenter(centre);
  FSelf->SetRCenter(centre);
}

} // namespace lumora
