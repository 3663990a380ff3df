/*
 * Keeps a text box on the page and the text laid out inside it in step. The first four polygon
 * points are the box's corners; SetDefBounds changes them, and a following ReMake hands the box to
 * the painter, which lays the lines out in it. In-place editing opens a window on the same text
 * spec the page draws from, and ends through EndEdit or through the window's own close callback;
 * both drop the window pointer, close the spec and remake the object. Data and Value carry editing
 * commands and the text itself. Zoomed and printed drawing borrow the shared layout and painter,
 * so they restore them afterwards.
 */
#include "text/CustomEditor.h"

#include <QWidget>
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/drawable/DrawExe.h"
#include "core/geometry/Geometry.h"
#include "core/model/CoreContext.h"
#include "core/model/Exe.h"
#include "core/stream/MetaStream.h"
#include "core/support/RectOps.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/text/IniFile.h"
#include "shell/modes/AuthorHandler.h"
#include "text/Attr.h"
#include "text/Caret.h"
#include "text/EditorWin.h"
#include "text/InputControl.h"
#include "text/Painter.h"
#include "text/TextContext.h"
#include "text/TextShared.h"

namespace lumora {

namespace {

// Command to edit over a given widget: Data takes the widget as the first argument and the inside
// flag as the second.
const QString kSysEditStart = QStringLiteral("SYS編集開始");

// Only the exact word for top gives tlTop; any other value, even an empty or misspelled one,
// centres the text.
TTextLayout LayoutOf(const QString &aValue) {
  return aValue == QStringLiteral("上詰め") ? tlTop : tlCenter;
}

// Trims blanks and control characters at both ends.
QString TrimControls(const QString &aText) {
  qsizetype first = 0;
  qsizetype last = aText.size();
  // Everything up to U+0020 counts as blank; the full-width space U+3000 lies above it and stays.
  while (first < last && aText.at(first).unicode() <= 0x20)
    ++first;
  // Stops at first, so a text of blanks alone gives a length of 0 and not a negative one, which
  // mid would not treat as empty.
  while (last > first && aText.at(last - 1).unicode() <= 0x20)
    --last;
  return aText.mid(first, last - first);
}

} // namespace

// ---- Settings ----

TTextSettings &TextSettings(TCoreContext &aContext) {
  return TextContextOf(aContext).Settings;
}

// Every key has a default, so an absent section still leaves a usable font name, the size 24 and
// centred text.
void LoadTextSettings(TTextContext &aText, const TIniFile &aIni) {
  TTextSettings &s = aText.Settings;
  const QString gothic = QStringLiteral("ＭＳ ゴシック");
  const QString label = QStringLiteral("ラベル");
  const QString editor = QStringLiteral("文字編集");
  s.LabelFontName = aIni.ReadString(label, QStringLiteral("フォント名"), gothic);
  s.LabelFontSize = aIni.ReadInteger(label, QStringLiteral("フォントサイズ"), 24);
  s.LabelLayout =
      LayoutOf(aIni.ReadString(label, QStringLiteral("縦位置"), QStringLiteral("中央")));
  s.EditorFontName = aIni.ReadString(editor, QStringLiteral("フォント名"), gothic);
  s.EditorFontSize = aIni.ReadInteger(editor, QStringLiteral("フォントサイズ"), 24);
  s.EditorLayout =
      LayoutOf(aIni.ReadString(editor, QStringLiteral("縦位置"), QStringLiteral("中央")));
  aText.DigitFontPreferred =
      aIni.ReadString(QStringLiteral("文字入力"), QStringLiteral("優先数字フォント"),
                      QStringLiteral("なし")) == QStringLiteral("算数フォント");
}

// Without a system context or a settings file path the settings keep the values they had.
void ReadTextSettings(TCoreContext &aContext) {
  const TSysContext *system = TSysContext::Of(aContext);
  if (!system) return;
  const QString file = system->Paths().SettingsFile;
  if (file.isEmpty()) return;
  LoadTextSettings(TextContextOf(aContext), TIniFile(file));
}

// ---- TCustomEditor ----

TCustomEditor::TCustomEditor(const TObjParam &aParam) : TDrawObj(aParam) {
  // The clamp keeps a negative or huge grab count from sizing the polygon. With fewer than four
  // points the box has no corners, and TextArea falls back to the bounds.
  FPolygon.resize(size_t(std::clamp<int>(Param.Grabs, 0, 64)));
}

TCustomEditor::~TCustomEditor() {
  ReleaseEditing();
}

// The execution part is made for smExec alone; the maker is made for every mode.
void TCustomEditor::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TEditorMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

// EndEdit must run first: it still remakes the object and invalidates through FMaker. The
// destructor relies on this too, because the window's callbacks hold a pointer to this object.
void TCustomEditor::ReleaseEditing() {
  EndEdit();
  FMaker.reset();
  FEx.reset();
}

int TCustomEditor::DrawClassForMode() const {
  return MakingContext().SysMode == smExec ? dcDrawerEx : dcDrawer;
}

void TCustomEditor::SetReadOnly(bool aValue) {
  if (FAbSpec) FAbSpec->SetReadOnly(aValue);
}

// Sets bounds and grab points but does not tell the painter, so callers follow with ReMake. A
// polygon longer than eight points keeps its extra ones.
void TCustomEditor::SetDefBounds(const TRect &aValue) {
  FBoundsRect = aValue;
  if (FPolygon.size() < 8) FPolygon.resize(8);
  const TRealPoint c0{double(aValue.Left), double(aValue.Top)};
  const TRealPoint c1{double(aValue.Right), double(aValue.Top)};
  const TRealPoint c2{double(aValue.Right), double(aValue.Bottom)};
  const TRealPoint c3{double(aValue.Left), double(aValue.Bottom)};
  FPolygon[0] = c0;
  FPolygon[1] = c1;
  FPolygon[2] = c2;
  FPolygon[3] = c3;
  // The side middles follow in the order left, right, top, bottom: for the box (10, 20)-(110, 60)
  // they are (10, 40), (110, 40), (60, 20) and (60, 60).
  FPolygon[4] = MidRealPoint(c3, c0);
  FPolygon[5] = MidRealPoint(c1, c2);
  FPolygon[6] = MidRealPoint(c0, c1);
  FPolygon[7] = MidRealPoint(c2, c3);
}

// Taken from the corners because BoundsRect also holds the room for the frame's pen that SetCenter
// adds.
TRect TCustomEditor::TextArea() const {
  if (FPolygon.size() < 4) return BoundsRect();
  return RealPointsBounds(std::span<const TRealPoint>(FPolygon.data(), 4));
}

// Grows the box to its text and never shrinks it; the top left corner stays. The width is settled
// first, since it decides where lines wrap and so how high the text becomes. aMaxWidth limits the
// width only.
void TCustomEditor::FitBoxToText(int32_t aMaxWidth) {
  IDrawer *drawer = FAbSpec ? FAbSpec->Drawer() : nullptr;
  if (!drawer || FPolygon.size() < 4) return;
  ReMake(); // the painter takes the box and the margins
  const std::array<TPoint, 4> corners{RoundPoint(FPolygon[0]), RoundPoint(FPolygon[1]),
                                      RoundPoint(FPolygon[2]), RoundPoint(FPolygon[3])};
  const TRect box = PointsBounds(corners);
  // The painter lays the text out in the box less the margins, which it
  // scales by the layout's zoom.
  const double zoom =
      std::abs(FAbSpec->LayoutObj().Zoom - 1) > 0.001 ? FAbSpec->LayoutObj().Zoom : 1.0;
  // The left and top margins are the clip area's own offsets; the right and bottom ones are what
  // the area leaves of the box. In a box 100 wide, an area from 5 to 92 gives 5 and 8, or 10 and
  // 16 at zoom 2. Call it after a ReMake, so that the painter's area and TextArea describe the
  // same box.
  const auto margins = [&] {
    const TRealRect area = drawer->rClipRect(1);
    const TRect all = TextArea();
    return TRect{Round(area.rLeft * zoom), Round(area.rTop * zoom),
                 Round((all.Width() - area.rRight) * zoom),
                 Round((all.Height() - area.rBottom) * zoom)};
  };
  const int32_t frame = Param.Width;

  // The widest line as typed, each run measured in its own format the way
  // the lines are drawn.
  TAttr &layout = FAbSpec->LayoutObj();
  layout.RegularForm(-1);
  TCanvas &canvas = drawer->Canvas();
  TAbStrings &items = FAbSpec->Text().GetLines();
  int64_t widest = 0;
  int64_t line = 0;
  for (int32_t i = 0; i < items.Count(); ++i) {
    TStrAttr *attr = items.Objects(i);
    layout.SetAttrTo(canvas, i);
    line += layout.Measure().TextWidth(canvas, layout.GetText(attr));
    // A run marked eaUnKnown does not end its line, so the next run adds to it: runs of 30 and 50,
    // the second ending the line, count as one line of 80.
    if (attr->EOLAttr != eaUnKnown) {
      widest = std::max(widest, line);
      line = 0;
    }
  }
  TRect m = margins();
  const int64_t wanted = int64_t(m.Left) + widest + m.Right + frame;
  int32_t width = box.Width();
  // A limit below the present width has no effect: with a box of 200 and 500 wanted, a limit of
  // 400 gives 400, while a limit of 150 leaves 200.
  if (wanted > width) width = int32_t(std::min<int64_t>(wanted, std::max(aMaxWidth, width)));
  SetDefBounds({box.Left, box.Top, box.Left + width, box.Bottom});
  ReMake(); // lays the lines out again at the new width

  // Then every display line below the other, inside the frame.
  m = margins();
  // The height is asked for only now, because wrapping at the new width may have changed the
  // number of display lines.
  const int64_t high = int64_t(m.Top) + drawer->TextHeight(canvas) + m.Bottom + 2 * frame;
  if (high > box.Height()) {
    SetDefBounds({box.Left, box.Top, box.Left + width,
                  int32_t(std::min<int64_t>(box.Top + high, INT32_MAX))});
    ReMake();
  }
}

// -- editing --

void TCustomEditor::OpenWindow() {
  // Both callers have checked FAbSpec and have just made the window; neither pointer is tested
  // here.
  TLMEditorWin *win = FEditorWin.data();
  FAbSpec->Construct(win);
  win->Editor()->SetSpec(FAbSpec.get());
  FAbSpec->TextChanged();
  // The callbacks are set before the window is shown. OnEndEdit asks the object to close the
  // window, while OnClose reports that the window is closing by itself, so EditorWinClose does not
  // call CloseWin.
  win->OnEndEdit = [this] { EndEdit(); };
  win->OnClose = [this] { EditorWinClose(); };
  win->raise();
  win->show();
}

void TCustomEditor::StartEdit(bool aScroll) {
  if (Editing() || !FAbSpec) return;
  // With FFlex off, EditorWinClose leaves the box alone instead of taking over the window's
  // rectangle.
  FFlex = false;
  FEditorWin = new TLMEditorWin(this, aScroll);
  OpenWindow();
}

void TCustomEditor::StartEditIn(QWidget *aControl, bool aInside) {
  if (Editing() || !FAbSpec || !aControl) return;
  FFlex = false;
  FEditorWin = new TLMEditorWin(aControl, this, aInside);
  OpenWindow();
  const QRect r = aControl->geometry();
  // Adds the width to the left edge because QRect::right() is one less: left 10 and width 100 must
  // give 110, not 109. The object's former box is replaced.
  SetDefBounds({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
  // Passes the bare box on before ReMake, whose SetCenter widens the bounds by the frame's pen.
  FAbSpec->SetBoundsRect(BoundsRect());
  ReMake();
  if (IDrawer *drawer = FAbSpec->Drawer()) {
    drawer->Update(TextArea());
    drawer->Update(true);
  }
  if (FEditorWin) FEditorWin->update();
}

void TCustomEditor::EndEdit() {
  if (!Editing()) return;
  TLMEditorWin *win = FEditorWin.data();
  // Cleared before CloseWin, so that a callback arriving during the close finds no window and
  // neither closes it again nor reads its rectangle.
  FEditorWin = nullptr;
  win->CloseWin();
  if (FAbSpec) FAbSpec->Close();
  ReMake();
  if (FMaker) FMaker->Invalidate(false);
}

// Reached when the window closes by itself. If FFlex is set, the object first takes the window's
// rectangle, which has to be read before the remake below.
void TCustomEditor::EditorWinClose() {
  TLMEditorWin *win = FEditorWin.data();
  FEditorWin = nullptr;
  if (win && FFlex) {
    const TRect r = win->ObjRect();
    const TRect b = BoundsRect();
    // Move gets the shift of the top left corner: bounds at (10, 10) and a window at (30, 25) give
    // (20, 15). A change of size alone skips it, and SetDefBounds then sets the whole rectangle.
    if (r.Left != b.Left || r.Top != b.Top)
      TLeafObj::Move(TRealPoint{double(r.Left - b.Left), double(r.Top - b.Top)}, nullptr, true);
    SetDefBounds(r);
  }
  if (FAbSpec) FAbSpec->Close();
  ReMake();
  if (FMaker) FMaker->Invalidate(false);
}

// Editing ends before the base class closes, since EndEdit still remakes and repaints the object.
void TCustomEditor::Close() {
  EndEdit();
  TDrawObj::Close();
}

// Replaces the whole text. The font is copied by value into the spec's own font object; a null
// aFont keeps the font already there.
void TCustomEditor::Import(const QString &aText, const TFont *aFont) {
  if (!FAbSpec) return;
  if (aFont) *FAbSpec->Font() = *aFont;
  TIFStrings &text = FAbSpec->Text();
  text.ClearText();
  if (TStrAttr *first = text.GetItemAttr(0)) first->FCharExtra = 0;
  text.Import(ValueLines(aText), FAbSpec->Font().get());
}

// -- commands --

QStringList TCustomEditor::ValueLines(const QString &aValue) {
  // Splitting has to come before the removal, because CR and LF are themselves below 0x20 and
  // would vanish, joining the lines.
  QStringList lines = SplitTextLines(aValue);
  // Control characters (a stored NUL, a form feed) never enter an item: the
  // text store could not write and read them back alike. Tab stays.
  for (QString &line : lines)
    line.removeIf(
        [](QChar c) { return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F; });
  return lines;
}

// Leaves out the item at Last(), whereas Value goes through all items and trims the end.
QStringList TCustomEditor::StoreLines() const {
  QStringList lines;
  if (!FAbSpec) return lines;
  TAbStrings &items = FAbSpec->Text().GetLines();
  for (int32_t i = 0; i < items.Last(); ++i)
    lines << items.Strings(i);
  return lines;
}

bool TCustomEditor::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand == kTextEditEnd) {
    EndEdit();
    return true;
  }
  if (aCommand == kSysEditStart) {
    // An argument that is no widget becomes null, which StartEditIn ignores; the command still
    // counts as handled.
    auto *control =
        aArg.isEmpty() ? nullptr : qobject_cast<QWidget *>(aArg.at(0).value<QObject *>());
    StartEditIn(control, aArg.size() > 1 && aArg.at(1).toBool());
    return true;
  }
  if (aCommand == kTextEditStart) {
    // A missing argument counts as true.
    StartEdit(aArg.isEmpty() || aArg.at(0).toBool());
    return true;
  }
  if (aCommand == kTextLayout) {
    if (!FAbSpec) return true;
    if (!aArg.isEmpty()) {
      const int layout = aArg.at(0).toInt();
      // The range is tested before the cast, so a number outside the enumeration keeps the current
      // layout.
      if (layout >= tlNone && layout <= tlSys) FAbSpec->SetLayout(TTextLayout(layout));
    }
    if (aArg.size() > 1) FAbSpec->SetKinsoku(aArg.at(1).toBool());
    return true;
  }
  if (aCommand == kTextOwnValue) {
    if (!FAbSpec) return true;
    TIFStrings &text = FAbSpec->Text();
    auto *source =
        aArg.isEmpty() ? nullptr : dynamic_cast<TCustomEditor *>(aArg.at(0).value<TCommonObj *>());
    // The source's lines are copied only if it is another editor with a spec and a third argument
    // is given that differs from kTextCalcValue. In every other case the second argument is the
    // text, and without one the text becomes empty.
    const bool copyLines = source && source != this && source->FAbSpec && aArg.size() >= 3 &&
                           VariantToStr(aArg.at(2)) != kTextCalcValue;
    // Every line of the source, not only its last.
    const QStringList lines =
        copyLines ? source->StoreLines()
                  : ValueLines(aArg.size() > 1 ? VariantToStr(aArg.at(1)) : QString());
    text.ClearText();
    text.Import(lines, 0);
    return true;
  }
  return false;
}

// Replaces aArg with a single string. Each item is followed by CR LF, so the breaks left at the
// end are trimmed away, along with blanks at the start of the text.
bool TCustomEditor::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != kTextOwnValue) return TDrawObj::Value(aCommand, aArg);
  QString all;
  if (FAbSpec) {
    TAbStrings &items = FAbSpec->Text().GetLines();
    for (int32_t i = 0; i < items.Count(); ++i)
      all += items.Strings(i) + QStringLiteral("\r\n");
  }
  aArg = {TrimControls(all)};
  return true;
}

// -- storage --

void TCustomEditor::LoadOption(TMetaStream &aStream) {
  // The base class's options come first and the text after them, the order SaveOption writes.
  // Records below version 2 are read without a text part.
  TDrawObj::LoadOption(aStream);
  if (FVersion >= 2.0f && FAbSpec) FAbSpec->LoadFromStream(aStream);
}

void TCustomEditor::SaveOption(TMetaStream &aStream) {
  TDrawObj::SaveOption(aStream);
  if (FAbSpec) FAbSpec->SaveToStream(aStream);
}

// -- drawing --

void TCustomEditor::DrawTextInside(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon,
                                   TRect aClip) {
  const bool hadClip = aCanvas.HasClip();
  const TRect saved = aCanvas.ClipRect();
  // Narrows the clip already set and never widens it: (0, 0, 100, 50) within (20, 10, 200, 40)
  // gives (20, 10, 100, 40).
  TRect clip = aClip;
  if (hadClip)
    clip = {std::max(clip.Left, saved.Left), std::max(clip.Top, saved.Top),
            std::min(clip.Right, saved.Right), std::min(clip.Bottom, saved.Bottom)};
  aCanvas.SetClipRect(clip);
  // The qualified call bypasses overrides, so a derived DrawObj can use this method without
  // calling itself.
  TCustomEditor::DrawObj(aCanvas, aPolygon);
  if (hadClip)
    aCanvas.SetClipRect(saved);
  else
    aCanvas.ClearClip();
}

void TCustomEditor::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (FAbSpec && FAbSpec->Drawer()) DrawText(aCanvas, aPolygon, *FAbSpec->Drawer());
}

void TCustomEditor::DrawText(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon,
                             IDrawer &aDrawer) {
  if (!FAbSpec || aPolygon.size() < 4) return;
  IDrawer *drawer = &aDrawer;
  const std::array<TPoint, 4> corners{RoundPoint(aPolygon[0]), RoundPoint(aPolygon[1]),
                                      RoundPoint(aPolygon[2]), RoundPoint(aPolygon[3])};
  // A box reaching beyond any page (a damaged record) shows no text: its
  // lines could not be laid out in pixels.
  constexpr int32_t kFar = 1 << 24;
  // Widened to 64 bits before std::abs, because the smallest int32 value has no positive
  // counterpart.
  for (const TPoint &p : corners)
    if (std::abs(int64_t(p.X)) > kFar || std::abs(int64_t(p.Y)) > kFar) return;
  const TTextLayout layout = FAbSpec->Layout();
  double spare = 0;
  if (layout != tlTop) {
    // In 64 bits: the corners of a damaged record may lie at the ends of
    // the pixel range.
    const TRect box = PointsBounds(corners);
    const int64_t boxHeight = int64_t(box.Bottom) - box.Top;
    const int64_t textHeight = drawer->TextHeight(aCanvas);
    // Text higher than the box leaves spare at 0 and so starts at the top under every layout. A
    // box of 100 with text of 60 leaves 40: centred text moves down 20, bottom text 40.
    if (textHeight < boxHeight) spare = double(boxHeight - textHeight);
  }
  TRealPoint origin{double(corners[0].X), double(corners[0].Y)};
  if (layout == tlCenter || layout == tlLabel)
    origin.ry += spare / 2;
  else if (layout == tlBottom)
    origin.ry += spare;
  drawer->PaintText(aCanvas, origin, 1.0);
  if (FAbSpec->BorderLine()) {
    const TRect clip = FAbSpec->ClipRect();
    const auto at = [](int64_t aValue) {
      return int32_t(std::clamp<int64_t>(aValue, INT32_MIN, INT32_MAX));
    };
    // The clip rectangle is relative to the box, so the first corner is added. The sums run in 64
    // bits and are clamped, as coordinates near the int32 limits would overflow.
    const TRect r{at(int64_t(clip.Left) + corners[0].X), at(int64_t(clip.Top) + corners[0].Y),
                  at(int64_t(clip.Right) + corners[0].X + 1),
                  at(int64_t(clip.Bottom) + corners[0].Y + 1)};
    aCanvas.Pen().SetStyle(psDot);
    aCanvas.Pen().SetWidth(1);
    aCanvas.Brush().SetStyle(bsClear);
    aCanvas.Rectangle(r);
  }
}

// The painter works in the zoomed polygon's box for this one drawing only.
void TCustomEditor::ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double) {
  IDrawer *drawer = FAbSpec ? FAbSpec->Drawer() : nullptr;
  if (drawer) drawer->SetRect(RealPointsBounds(aPolygon));
  DrawObj(aCanvas, aPolygon);
  // The painter keeps the object's own box for the page's drawing.
  if (drawer) drawer->SetRect(TextArea());
}

void TCustomEditor::ZoomDraw(TCanvas &pCanvas, double pZoom, int px, int py) {
  if (!FAbSpec || !FAbSpec->TextIF()->Attr()) {
    TDrawObj::ZoomDraw(pCanvas, pZoom, px, py);
    return;
  }
  TAttr &layout = FAbSpec->LayoutObj();
  const double saved = layout.Zoom;
  // A destructor puts the zoom back, so an exception while drawing cannot leave the shared layout
  // at pZoom.
  struct TRestore {
    TAttr &l;
    double z;
    ~TRestore() { l.Zoom = z; }
  } restore{layout, saved};
  layout.Zoom = pZoom;
  TDrawObj::ZoomDraw(pCanvas, pZoom, px, py);
}

// Prints at aZoom, shifted by (ax, ay). Frame width and layout zoom are changed for the drawing
// and come back on every way out, the early return included.
void TCustomEditor::PrintObj(TCanvas &aCanvas, double aZoom, int ax, int ay) {
  if (!FAbSpec || !FAbSpec->TextIF()->Attr()) return;
  TAttr &layout = FAbSpec->LayoutObj();
  struct TRestore {
    TObjParam &param;
    uint8_t width;
    TAttr &l;
    double zoom;
    ~TRestore() {
      param.Width = width;
      l.Zoom = zoom;
    }
  } restore{Param, Param.Width, layout, layout.Zoom};
  // Multiplies the zoom in force, where ZoomDraw replaces it: a zoom of 1.5 printed at 4 becomes
  // 6.
  layout.Zoom = layout.Zoom * aZoom;
  const int width = Round(Param.Width * aZoom);
  // The frame prints at least 1 wide and has to fit a byte: width 3 at zoom 4 gives 12, width 0
  // gives 1, and 40 at zoom 8 would be 320 and becomes 255.
  Param.Width = uint8_t(std::clamp(width < 2 ? 1 : width, 1, 255));
  aCanvas.Pen().SetStyle(psClear);
  if (Param.Coating && Param.Transparency != 0) {
    ClearDraw_(&aCanvas, TPoint{ax, ay}, aZoom);
    return;
  }
  // Works on a copy, so the object's own polygon stays unscaled. At zoom 2 and offset (5, 5) the
  // point (10, 20) prints at (25, 45).
  std::vector<TRealPoint> points = FPolygon;
  for (TRealPoint &p : points)
    p = {p.rx * aZoom + ax, p.ry * aZoom + ay};
  IDrawer *drawer = FAbSpec->Drawer();
  if (drawer) drawer->SetRect(RealPointsBounds(points));
  DrawObj(aCanvas, points);
  if (drawer) drawer->SetRect(TextArea());
}

void TCustomEditor::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  if (aRect.size() < 4) return;
  // The first corner is repeated because a polyline does not close itself.
  const std::array<TPoint, 5> outline{RoundPoint(aRect[0]), RoundPoint(aRect[1]),
                                      RoundPoint(aRect[2]), RoundPoint(aRect[3]),
                                      RoundPoint(aRect[0])};
  aCanvas.Polyline(outline);
}

// SetCenter gives the painter its box before Update lays the text out, or the lines would wrap at
// the former box.
void TCustomEditor::ReMake() {
  if (FMaker) FMaker->SetCenter();
  if (FAbSpec && FAbSpec->Drawer()) FAbSpec->Drawer()->Update(TextArea());
  TDrawObj::ReMake();
}

void TCustomEditor::Scaling(double aRate, TRealPoint aOrg) {
  TLeafObj::Scaling(aRate, aOrg);
  if (!FAbSpec) return;
  TAbStrings &items = FAbSpec->Text().GetLines();
  // Each font once, however many items share it; the exact height is kept
  // so that scaling back gives the heights back without rounding drift.
  std::map<const TFont *, double> scaled;
  for (int32_t i = 0; i < items.Last(); ++i) {
    TFont *font = items.Objects(i)->Font().get();
    // Items may share a font, and scaling it once per item would multiply its height repeatedly.
    if (!font || scaled.count(font)) continue;
    const auto kept = FExactHeight.find(font);
    double exact = font->Height();
    // The kept height is used only while it still rounds to the font's height; otherwise the font
    // was changed since. Height 10 scaled by 0.33 is set to 3 but kept as 3.3, so scaling back
    // gives 10, where 3 would give 9.
    if (kept != FExactHeight.end() && Round(kept->second) == font->Height()) exact = kept->second;
    exact *= aRate;
    font->SetHeight(Round(exact));
    scaled[font] = exact;
  }
  // Replacing the map also drops the heights of fonts that this pass did not meet.
  FExactHeight = std::move(scaled);
  const TRealRect m = FAbSpec->Margin();
  FAbSpec->SetMargin({m.rLeft * aRate, m.rTop * aRate, m.rRight * aRate, m.rBottom * aRate});
}

// -- geometry --

bool TCustomEditor::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  // Tries the drag of grab pNo on a copy. The result is refused if a side is shorter than kMinSide
  // or the third corner is not right of and below the first, as in a box turned inside out.
  if (pRect.size() < 8) return false;
  const TGrabRect rect(pRect.begin(), pRect.begin() + 8);
  const TGrabRect moved = TransformGrabRectInt(pNo, rect, pOffset);
  if (moved.size() < 4) return false;
  // A comparison that cannot be decided (not a number) accepts.
  const bool refused = RealDistance(moved[0], moved[1]) < kMinSide ||
                       RealDistance(moved[0], moved[3]) < kMinSide || moved[2].rx <= moved[0].rx ||
                       moved[2].ry <= moved[0].ry;
  return !refused;
}

TGrabRect TCustomEditor::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  return ProportionalGrabDrag(pNo, pDragRect, pOffset);
}

void TCustomEditor::PolygonToGrab(std::span<TRealPoint> aGrab) {
  TDrawObj::PolygonToGrab(aGrab);
  // The side middles are worked out again from the corners, so they cannot drift away from the
  // sides.
  if (aGrab.size() >= 8) {
    const std::array<TRealPoint, 4> corners{aGrab[0], aGrab[1], aGrab[2], aGrab[3]};
    SetSideMiddleGrabs(aGrab, corners);
  }
}

bool TCustomEditor::IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint> pRect,
                                TPoint pNew) {
  const bool end = TDrawObj::IsCreateEnd(pButton, pSequence, pRect, pNew);
  if (end && pRect.size() >= 8) {
    const std::array<TRealPoint, 4> corners{pRect[0], pRect[1], pRect[2], pRect[3]};
    SetSideMiddleGrabs(pRect, corners);
  }
  return end;
}

bool TCustomEditor::IsCreateEnd_(int pSequence, std::span<TRealPoint> pRect, TPoint) {
  // Creation cannot end at the first step. An anchor of -1 ends it without a size check; any other
  // anchor outside the grabs refuses.
  if (pSequence <= 0) return false;
  const int b = CreateAnchorGrab();
  if (b == -1) return true;
  if (b < 0 || size_t(b) >= pRect.size()) return false;
  // The rectangle as drawn out: it ends once it has the least size.
  TPoint none{0, 0};
  return CheckForm(b, pRect, none);
}

// The angle is 0 whatever the drag, so the box stays upright, as CheckForm's corner comparison
// expects.
double TCustomEditor::RotateAngle(int, TRealPoint, TGrabRect &) {
  return 0;
}

const TObjEventClass *TCustomEditor::OwnEvent(TMouseEventHandler *, const TObjEventClass *aEvent) {
  // Offers no event class in execution mode; otherwise it answers the editor's class only if that
  // derives from the one asked for.
  if (ContextOf(*this).MakeInfo().SysMode == smExec || !aEvent) return nullptr;
  return TEditorObjEvent::StaticClass()->InheritsFrom(aEvent) ? TEditorObjEvent::StaticClass()
                                                              : nullptr;
}

// ---- TEditorMake ----

TCustomEditor *TEditorMake::Owner() const {
  // Null when the object is no TCustomEditor, so callers test the result.
  return dynamic_cast<TCustomEditor *>(FSelf);
}

void TEditorMake::Open() {
  TDrawMake::Open();
  if (TCustomEditor *owner = Owner(); owner && owner->AbSpec() && owner->AbSpec()->Drawer())
    owner->AbSpec()->Drawer()->CreateGraphic();
}

void TEditorMake::Close() {
  if (TCustomEditor *owner = Owner()) {
    // Editing ends while the painter still has its graphic, because EndEdit remakes the object
    // through that painter.
    if (owner->Editing()) owner->EndEdit();
    if (owner->AbSpec() && owner->AbSpec()->Drawer()) owner->AbSpec()->Drawer()->FreeGraphic();
  }
  TDrawMake::Close();
}

void TEditorMake::SetCenter() {
  const std::vector<TRealPoint> &polygon = FSelf->Polygon();
  if (polygon.size() < 4) {
    TDrawMake::SetCenter();
    return;
  }
  const std::span<const TRealPoint> corners(polygon.data(), 4);
  const TRect box = RealPointsBounds(corners);
  // The bounds get half the pen's width plus one pixel on each side: a frame of 3 adds 2.
  FSelf->TCommonObj::SetBoundsRect(InflateRect(box, FSelf->Param.Width / 2 + 1));
  if (auto *obj = dynamic_cast<TDrawObj *>(FSelf))
    obj->SetBCenter(MidRealPoint(polygon[0], polygon[2]));
  // The text is laid out from the box's corner and clipped to the box, so
  // its lines wrap at the box itself: the bounds' room for the frame's
  // pen would let a line run past the box's edge and be cut there.
  if (TCustomEditor *owner = Owner(); owner && owner->AbSpec() && owner->AbSpec()->Drawer())
    owner->AbSpec()->Drawer()->SetRect(owner->TextArea());
}

// Turns the dragged grabs into the polygon first, since both the centre and the painter's box are
// derived from it.
void TEditorMake::ReMake(const TGrabRect &aGrab) {
  if (auto *leaf = dynamic_cast<TRepreLeaf *>(FSelf)) leaf->GrabToPolygon(aGrab);
  SetCenter();
  if (TCustomEditor *owner = Owner(); owner && owner->AbSpec() && owner->AbSpec()->Drawer())
    owner->AbSpec()->Drawer()->Update(owner->TextArea());
  Update();
  Invalidate(false);
}

void TEditorMake::Refresh() {
  // The zoom is set before the base class refreshes, so that the text is drawn at the owner's
  // present zoom.
  if (TCustomEditor *owner = Owner(); owner && owner->AbSpec() && owner->AbSpec()->TextIF()->Attr())
    owner->AbSpec()->LayoutObj().Zoom = ZoomOf(*owner);
  TDrawMake::Refresh();
}

void TEditorMake::ReleaseProperty() {
  FSelf->ReMake();
}

} // namespace lumora
