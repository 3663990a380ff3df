/*
 * Holds the setup of one text editor: the item store and painter for its whole life and, while
 * editing, the caret, undo stack and input control built over them. SetMargin is the central step,
 * passing margins to the painter, the resulting canvas rectangle to the store, and the line-start
 * prohibition to the layout, so it runs again whenever the painter, its rectangle or the loaded
 * settings change. Construct needs a painter and starts editing; Close ends it and leaves store
 * and painter standing. The streaming methods write and read the settings in one fixed order,
 * followed by the text.
 */
#include "text/AbSpec.h"

#include <QAbstractSlider>
#include <QEvent>
#include <QMenu>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/geometry/Geometry.h"
#include "core/stream/MetaStream.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Graphic.h"
#include "text/Caret.h"
#include "text/InputControl.h"
#include "text/Painter.h"
#include "text/TextUndo.h"

namespace lumora {

namespace {

constexpr uint16_t kArrowUp = 38;
constexpr uint16_t kArrowDown = 40;
// Margins beyond this many millimetres (a damaged record) are cut to it, so
// that their pixel values stay integers.
constexpr double kMaxMarginMM = 10000;
// The bits of the wrap set this version knows (twNon to twVersion).
constexpr uint8_t kWrapBits = 0x7F;

uint8_t ReadByte(TMetaStream &aStream) {
  uint8_t value = 0;
  aStream.TStream::ReadBuffer(&value, 1);
  return value;
}

void WriteByte(TMetaStream &aStream, uint8_t aValue) {
  aStream.WriteBuffer(&aValue, 1);
}

// T decides how many bytes are taken, so LoadFromStream must name the same types, in the same
// order, as SaveToStream writes.
template <typename T> T ReadTyped(TMetaStream &aStream) {
  T value{};
  aStream.ReadBuffer(value);
  return value;
}

// NaN and infinities become 0 first, because std::clamp would hand a NaN through. Otherwise 25000
// becomes 10000 and -25000 becomes -10000; smaller negative margins stay as they are.
double SaneMargin(double aValue) {
  if (!std::isfinite(aValue)) return 0;
  return std::clamp(aValue, -kMaxMarginMM, kMaxMarginMM);
}

// Hands the input control's wheel to the editor setup.
class TWheelFilter : public QObject {
public:
  // The parent owns the filter, so it dies with the control. It keeps a plain reference to the
  // setup, which therefore has to outlive the control; the setup's destructor ensures that by
  // calling Close.
  TWheelFilter(QObject *aParent, TAbSpec &aSpec) : QObject(aParent), FSpec(aSpec) {}

protected:
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override {
    if (aEvent->type() == QEvent::Wheel) {
      auto *wheel = static_cast<QWheelEvent *>(aEvent);
      // MouseWheel returns true on every path, so the control itself gets no wheel events.
      return FSpec.MouseWheel(wheel->angleDelta().y());
    }
    return QObject::eventFilter(aWatched, aEvent);
  }

private:
  TAbSpec &FSpec;
};

// Any code other than dcDrawerEx gives the plain painter, so the result is never null.
std::shared_ptr<IDrawer> MakeDrawer(int aDrawClass, const TRect &aRect, IIFStrings &aText) {
  if (aDrawClass == dcDrawerEx) return std::make_shared<TDrawerEx>(aRect, aText);
  return std::make_shared<TDrawer>(aRect, aText);
}

} // namespace

TAbSpec::TAbSpec(const TAttrClass &aAttrClass, int aDrawClass, const TRect &aDrawRect) {
  Init(aAttrClass);
  FDrawer = MakeDrawer(aDrawClass, aDrawRect, *FIFText);
  SetMargin({0, 0, 0, 0});
}

// The factory is kept because CreateDrawer uses it again. An empty one leaves the setup without a
// painter until CreateDrawer is called.
TAbSpec::TAbSpec(const TAttrClass &aAttrClass, TDrawerClass aDrawerClass, const TRect &aDrawRect)
    : FDrawerClass(std::move(aDrawerClass)) {
  Init(aAttrClass);
  if (FDrawerClass) FDrawer = FDrawerClass(aDrawRect, *FIFText);
  SetMargin({0, 0, 0, 0});
}

// The rectangle is ignored and no painter is made: CreateDrawer has to come before Construct,
// which otherwise returns null.
TAbSpec::TAbSpec(const TAttrClass &aAttrClass, const TRect &) {
  Init(aAttrClass);
  SetMargin({0, 0, 0, 0});
}

void TAbSpec::Init(const TAttrClass &aAttrClass) {
  FSpecVersion = kSpecVersion;
  FModified = false;
  FReadOnly = false;
  FFont = std::make_shared<TFont>();
  FFont->SetName(QStringLiteral("ＭＳ ゴシック"));
  FFont->SetSize(24);
  FCharExtra = 5;
  FWordWrap = {twAutoReturn};
  FTextAlign = taLeftJustify;
  FLayout = tlCenter;
  FLabelObj = false;
  // The store shares FFont with this object; LoadFromStream later gives the same font to items
  // that arrive without one.
  FIFText = std::make_unique<TIFStrings>(aAttrClass, FFont, float(FCharExtra));
  if (FIFText->Attr()) FIFText->Attr()->Spec = this;
}

TAbSpec::~TAbSpec() {
  Close();
  // The items' layout goes before the painter that may still refer to it.
  FDrawer.reset();
  if (FIFText && FIFText->Attr()) FIFText->Attr()->Spec = nullptr;
}

// ---- TEditorIf ----

TRect TAbSpec::ClipRect() const {
  // FCanvasRect is taken at zoom 1, as SetMargin asks the painter for it, and is scaled only here:
  // at zoom 1.5 an edge at 200 is reported at 300.
  const double zoom = FIFText->Attr() ? FIFText->Attr()->Zoom : 1.0;
  return {Round(FCanvasRect.Left * zoom), Round(FCanvasRect.Top * zoom),
          Round(FCanvasRect.Right * zoom), Round(FCanvasRect.Bottom * zoom)};
}

bool TAbSpec::Modified() const {
  return (FUndo && FUndo->Modified()) || FModified;
}

bool TAbSpec::ReadOnly() const {
  // The control answers while it exists; before and after editing the stored flag does.
  return FIO && FControlRef ? FIO->ReadOnly() : FReadOnly;
}

bool TAbSpec::SymbolIndicate() const {
  return FIFText->Attr() && FIFText->Attr()->SymbolIndicate;
}

void TAbSpec::SetModified(bool aValue) {
  FModified = aValue;
  // The undo stack has to be emptied as well, or Modified would go on reporting its records.
  // Marking a text as unmodified therefore also discards what could be undone.
  if (!aValue && FUndo) FUndo->Clear();
}

void TAbSpec::SetMargin(const TRealRect &aValue) {
  FMargin = aValue;
  if (FDrawer) {
    // The painter must have the margins before its clip rectangle is read, and the store receives
    // that result.
    FDrawer->GetMargin(this, 1.0);
    FCanvasRect = FDrawer->ClipRect();
    FIFText->SetCanvasRect(FCanvasRect);
  }
  if (FIFText->Attr()) FIFText->Attr()->SetKinsoku(FDrawer.get(), FKinsoku);
  if (TBaseIO *control = Control()) {
    // Millimetres to pixels: 5 mm at 96 pixels per inch is 18.9, so 19. The control is widened by
    // this much to cover the right margin too.
    const int right = Round(FMargin.rRight * ScreenPixelsPerInch() / 25.4);
    const TRect r = FCanvasRect;
    // The lower bound of 0 matters when the margins are larger than the box.
    control->setGeometry(r.Left, r.Top, std::max(r.Width() + right, 0), std::max(r.Height(), 0));
    control->CancelSelect();
    // The widened control may reach under the scroll bar, which has to stay on top.
    if (FScrollBar) FScrollBar->raise();
  }
}

void TAbSpec::SetPopupMenu(TPopupMenu *aValue) {
  FPopupMenu = aValue;
  TBaseIO *control = Control();
  if (!control) return;
  // Without this, each further call would add a connection and one click would open several menus.
  QObject::disconnect(control, &QWidget::customContextMenuRequested, nullptr, nullptr);
  if (!aValue) {
    control->setContextMenuPolicy(Qt::DefaultContextMenu);
    return;
  }
  control->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu belongs to someone else and may be destroyed before the control; the guard is then
  // null and the request does nothing.
  QPointer<QMenu> guard(aValue);
  QObject::connect(control, &QWidget::customContextMenuRequested, control,
                   [control, guard](const QPoint &aPos) {
                     if (guard) guard->popup(control->mapToGlobal(aPos));
                   });
}

void TAbSpec::SetReadOnly(bool aValue) {
  FReadOnly = aValue;
  if (IAbIO *io = IO()) io->SetReadOnly(aValue);
}

void TAbSpec::SetSymbolIndicate(bool aValue) {
  if (FIFText->Attr()) FIFText->Attr()->SymbolIndicate = aValue;
}

void TAbSpec::SetKinsoku(bool aValue) {
  FKinsoku = aValue;
  if (FIFText->Attr()) FIFText->Attr()->SetKinsoku(FDrawer.get(), aValue);
}

IDrawer *TAbSpec::CreateDrawer(int aDrawClass, const TRect &aDrawRect, const TRealRect &aMargin) {
  FDrawer.reset();
  // A stored factory takes precedence over aDrawClass. The caret and control are built on the
  // painter of their time, so after a replacement Construct has to run again. The returned pointer
  // stays owned here.
  FDrawer = FDrawerClass ? FDrawerClass(aDrawRect, *FIFText)
                         : MakeDrawer(aDrawClass, aDrawRect, *FIFText);
  SetMargin(aMargin);
  return FDrawer.get();
}

IAbIO *TAbSpec::Construct(TEditorForm *aParent) {
  // Any earlier editing ends first, even if the next check then returns null.
  Close();
  if (!aParent || !FDrawer) return nullptr;
  FScrollBar = aParent->ScrollBar();
  FParent = aParent;
  // The order follows the dependencies: the control needs the caret, and the undo stack needs
  // both.
  FCaret = std::make_unique<TAbCaret>(*FIFText, *FDrawer);
  auto *control = new TBaseIO(aParent, *FDrawer, *FCaret, FScrollBar.data());
  FControlRef = control;
  FControl = control;
  FUndo = std::make_unique<textundo::TAbUndo>(control, *FIFText, *FCaret, INT_MAX);
  control->SetUndoIF(FUndo.get());
  FCaret->SetCaretIO(control);
  FIFText->SetCaret(FCaret.get());
  FIO = control;
  control->SetReadOnly(FReadOnly);
  FCaret->SetLCPos({0, 0});
  FBevelWidth = 2;
  // The same margins are set again because only now is there a control to be placed.
  SetMargin(FMargin);
  SetModified(false);
  FDrawer->Update(false);
  if (FScrollBar) {
    QScrollBar *bar = FScrollBar.data();
    // Qt emits actionTriggered after adjusting the slider position but before the value follows,
    // so the position written back here is the one that takes effect. With the control as context,
    // the connection ends when the control does.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, control, [this, bar](int aAction) {
      int pos = bar->sliderPosition();
      ScrollBarScroll(aAction, pos);
      bar->setSliderPosition(pos);
    });
  }
  FFilter = new TWheelFilter(control, *this);
  control->installEventFilter(FFilter.data());
  if (FPopupMenu) SetPopupMenu(FPopupMenu);
  control->CancelSelect();
  control->UpdateScrollBar();
  return FIO;
}

void TAbSpec::Close() {
  // Cleared before the deletion, so that IO returns nothing while the control is being destroyed.
  // With no control the delete does nothing, so Close can be called repeatedly.
  FIO = nullptr;
  FControl = nullptr;
  // The control refers to the caret and the painter: it goes first.
  delete FControlRef.data();
  FControlRef = nullptr;
  // Painter and store outlive the editing objects, so their links to them are cut before the caret
  // is freed.
  if (FDrawer) FDrawer->SetSelector(nullptr);
  if (FIFText) FIFText->SetCaret(nullptr);
  FUndo.reset();
  FCaret.reset();
  FParent = nullptr;
  FScrollBar = nullptr;
  FPopupMenu = nullptr;
  // Scrolling kept the caret in sight while typing; outside editing the
  // text shows from its first line again.
  if (FIFText) FIFText->SetDrawTop(0);
}

TStrAttr *TAbSpec::CurrentAttr() {
  int32_t item = 0;
  // Several items can share a display line, as both do in "ab:U cd:C", so the position is
  // converted to an item index, which comes back in Line. Without a caret the first item is used.
  if (FCaret && FIFText->Attr()) item = FIFText->Attr()->LCPosToIdx(FCaret->SelectedPos()).Line;
  return FIFText->GetItemAttr(item);
}

void TAbSpec::Draw(TCanvas &aCanvas, int aX, int aY) {
  if (!FDrawer) return;
  if (const TGraphic *graphic = FDrawer->Graphic()) aCanvas.Draw(aX, aY, *graphic);
}

bool TAbSpec::Empty() const {
  // The store's Count leaves out the end item, so 0 means that nothing else is there.
  return FIFText->Count() == 0;
}

IAbIO *TAbSpec::IO() {
  // The control goes with its window, which may be freed by its parent.
  return FControlRef ? FIO : nullptr;
}

void TAbSpec::RefreshCaret() {
  IAbIO *io = IO();
  if (!io || !FCaret) return;
  const TStrAttr *attr = FIFText->GetItemAttr(FCaret->LCPos().Line);
  if (attr && attr->Font()) io->CreateCaret(std::abs(attr->Font()->Height()));
  io->SetCaretVisible(true);
}

void TAbSpec::SetBoundsRect(const TRect &) {
  TBaseIO *control = Control();
  if (!control || !control->isVisible() || !FParent || !FDrawer) return;
  QWidget *parent = FParent.data();
  const bool updates = parent->updatesEnabled();
  parent->setUpdatesEnabled(false);
  // The destructor restores the previous state on leaving, so a parent whose updates were already
  // off keeps them off.
  struct TRestore {
    QWidget *w;
    bool on;
    ~TRestore() { w->setUpdatesEnabled(on); }
  } restore{parent, updates};
  const int barWidth = FScrollBar ? FScrollBar->width() : 0;
  // The argument is not used: the size comes from the parent, less the scroll bar. A parent 300
  // wide with a bar of 17 leaves 283.
  FDrawer->SetRect({0, 0, std::max(parent->width() - barWidth, 0), parent->height()});
  // Each step builds on the one before: the margins need the new rectangle, wrapping needs the
  // width they leave, and painting needs the wrapped lines.
  SetMargin(FMargin);
  FDrawer->UpdateWrap();
  FDrawer->Update(true);
}

void TAbSpec::SetFocus() {
  TBaseIO *control = Control();
  if (!control) return;
  control->setFocus(Qt::OtherFocusReason);
  if (FCaret) FCaret->SetLCPos(FCaret->LCPos());
}

void TAbSpec::TextChanged() {
  if (TBaseIO *control = Control()) control->UpdateDraw();
}

void TAbSpec::ScrollBarScroll(int aAction, int &aPos) {
  TBaseIO *control = Control();
  if (!control || !FDrawer) return;
  // aPos is the wanted first line on entry; a caller must use its value afterwards, since a
  // refused step changes it.
  if (aPos == FIFText->GetDrawTop()) return;
  switch (aAction) {
  case QAbstractSlider::SliderToMinimum:
  case QAbstractSlider::SliderToMaximum:
  case QAbstractSlider::SliderNoAction:
    return;
  case QAbstractSlider::SliderSingleStepAdd:
    // Once the last visible line reaches the end item, a further step down is refused and aPos
    // goes back to the current first line, taking the bar with it.
    if (FIFText->Attr()->LineToidx(FIFText->GetBottomLine()) >= FIFText->Count()) {
      aPos = FIFText->GetDrawTop();
      return;
    }
    break;
  default:
    break;
  }
  if (aPos < 0) return;
  FIFText->SetDrawTop(aPos);
  FDrawer->Update(true);
  control->update();
}

bool TAbSpec::MouseWheel(int aDelta) {
  IAbIO *io = IO();
  if (aDelta == 0 || !FCaret || !io) return true;
  const bool up = aDelta > 0;
  const int32_t line = FCaret->LCPos().Line;
  const int32_t target = up ? line - 1 : line + 1;
  if (target >= FIFText->GetDrawTop() && target <= FIFText->GetBottomLine()) {
    io->MoveCaret(QString(QChar(up ? kArrowUp : kArrowDown)));
    return true;
  }
  QScrollBar *bar = FScrollBar.data();
  if (!bar || !bar->isEnabled()) return true;
  int pos = bar->value() + (up ? -bar->singleStep() : bar->singleStep());
  if (pos < 0) return true;
  ScrollBarScroll(up ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd,
                  pos);
  // pos may have been reset by a refused step. setValue does not emit actionTriggered, so the text
  // is not scrolled a second time.
  bar->setValue(pos);
  return true;
}

// ---- The editor block ----

void TAbSpec::SaveToStream(TMetaStream &aStream) {
  // LoadFromStream depends on this exact order and on these widths.
  aStream.WriteBuffer(float(kSpecVersion));
  WriteByte(aStream, FKinsoku ? 1 : 0);
  aStream.WriteBuffer(double(FMargin.rLeft));
  aStream.WriteBuffer(double(FMargin.rTop));
  aStream.WriteBuffer(double(FMargin.rRight));
  aStream.WriteBuffer(double(FMargin.rBottom));
  WriteByte(aStream, FBorderLine ? 1 : 0);
  WriteByte(aStream, FWordWrap.ToBits());
  WriteByte(aStream, SymbolIndicate() ? 1 : 0);
  WriteByte(aStream, uint8_t(FTextAlign));
  WriteByte(aStream, uint8_t(FLayout));
  WriteByte(aStream, FReadOnly ? 1 : 0);
  FIFText->SaveToStream(aStream);
}

void TAbSpec::LoadFromStream(TMetaStream &aStream) {
  float version = ReadTyped<float>(aStream);
  // A block without a version starts with the kinsoku flag. A version that
  // is not a number counts as present.
  if (version < 1.0f) {
    // Steps back over the four bytes just read, so that the flag is read from its own place.
    // Version 0 also means that no read-only byte follows the layout.
    aStream.Seek(-4, TSeekOrigin::soCurrent);
    version = 0;
  }
  // Everything up to the text is read into locals first, so a read that throws among them leaves
  // the setup unchanged.
  const bool kinsoku = ReadByte(aStream) != 0;
  TRealRect margin;
  margin.rLeft = SaneMargin(ReadTyped<double>(aStream));
  margin.rTop = SaneMargin(ReadTyped<double>(aStream));
  margin.rRight = SaneMargin(ReadTyped<double>(aStream));
  margin.rBottom = SaneMargin(ReadTyped<double>(aStream));
  const bool border = ReadByte(aStream) != 0;
  const uint8_t wrap = ReadByte(aStream) & kWrapBits;
  const bool symbols = ReadByte(aStream) != 0;
  const uint8_t align = ReadByte(aStream);
  const uint8_t layout = ReadByte(aStream);
  bool readOnly = false;
  if (version >= 1.0f || std::isnan(version)) readOnly = ReadByte(aStream) != 0;

  FSpecVersion = std::isnan(version) ? kSpecVersion : version;
  FKinsoku = kinsoku;
  FMargin = margin;
  FBorderLine = border;
  FWordWrap = TTextWrap::FromBits(wrap);
  SetSymbolIndicate(symbols);
  FTextAlign = align <= taCenter ? TTextAlign(align) : taLeftJustify;
  // tlLabel and values beyond tlSys are not accepted from a stream and become tlCenter.
  FLayout = layout <= tlSys && layout != tlLabel ? TTextLayout(layout) : tlCenter;
  FIFText->LoadFromStream(aStream);
  // An item the store made up while mending (a missing end item) has no
  // font, which would be written as none and read back as the default one:
  // it takes the text's base font, as the end item of a new text does.
  TAbStrings &items = FIFText->GetLines();
  // This Count, unlike the store's own, includes the end item, so that one is mended too.
  for (int32_t i = 0; i < items.Count(); ++i)
    if (!items.Objects(i)->Font()) items.Objects(i)->SetFont(FFont);
  SetReadOnly(readOnly);
  // FMargin and FKinsoku were assigned directly above; this call carries both to the painter and
  // the layout.
  if (FDrawer) SetMargin(FMargin);
}

} // namespace lumora
