/*
 * Supplies the input controls of a property box and lays them out on panels. GenPanel makes a
 * hidden panel for a pool, MakeEditor picks an editor for a field by its type and input class, and
 * ShowPanel settles the fields' places and reveals the panel. They run in that order, since an
 * editor is built on the pool's panel and ShowPanel records where the next panel of the page
 * starts. Each editor wraps a Qt widget, turning its content into a TPropVariant and back and
 * reporting changes. Coupled fields exchange enabled states by group number, and FitTitles later
 * widens the title column across the panels.
 */
#include "author_windows/PropEditors.h"
#include "author_windows/AuthorWindowsContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLocale>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <set>

#include "core/book/ActBlockList.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/Interfaces.h"
#include "core/model/ObjPool.h"
#include "core/system/Utilities.h"
#include "platform/system/Exception.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/input/MouseHandler.h"

namespace lumora {

namespace {

// Caption labels are navy.
const QColor kCaptionColor(0, 0, 128);
// The ground of a display text ($F4FCFF).
const QColor kDispColor(0xFF, 0xFC, 0xF4);
// Columns of a panel: the title stands in the first 47 pixels, the fields
// start at 50.
constexpr int kTitleWidth = 47;
constexpr int kFieldLeft = 50;
// The room kept right of the fields, the least a filling control keeps,
// the gap between fields that had to be moved apart, and the overlap that
// puts two fields on one row.
constexpr int kRightMargin = 5;
constexpr int kLeastFill = 24;
constexpr int kFieldGap = 4;
constexpr int kRowOverlap = 4;

// Gives the horizontal part alone; callers add Qt::AlignVCenter themselves. Centre is the result
// for any value not named as left or right.
Qt::Alignment ToQt(TAlignment aAlign) {
  switch (aAlign) {
  case TAlignment::taLeftJustify:
    return Qt::AlignLeft;
  case TAlignment::taRightJustify:
    return Qt::AlignRight;
  case TAlignment::taCenter:
    break;
  }
  return Qt::AlignHCenter;
}

// A panel of the box: it tells its pool when its size changes.
class TPropPanel : public QFrame {
public:
  TPropPanel(QWidget *aParent, TValuePool &aPool) : QFrame(aParent), FPool(aPool) {}

protected:
  // The base class handles the event first, so the frame is up to date when the pool reacts.
  void resizeEvent(QResizeEvent *event) override {
    QFrame::resizeEvent(event);
    FPool.PanelResize();
  }

private:
  // Held by reference, so the pool has to outlive the panel, whose resize events still reach it.
  TValuePool &FPool;
};

// The order of the tests matters: the object has to exist before it is cast or its name is read.
// An object without a name is refused because the lists built from this offer objects by name.
bool IsProgramObject(const TActInfo &aInfo) {
  return aInfo.ActObj() && dynamic_cast<IFActProg *>(aInfo.ActObj()) &&
         !aInfo.ActObj()->Name.isEmpty();
}

// Collects the names in registry order. Two objects of the same name give two entries, as nothing
// filters duplicates here.
QStringList RegisteredNames(const TActBlockList &aRegistry,
                            std::initializer_list<TActClass> aClasses) {
  QStringList names;
  for (int i = 0; i < aRegistry.Count(); ++i) {
    const TActInfo &info = aRegistry.Items(i);
    if (std::find(aClasses.begin(), aClasses.end(), info.ActClass()) == aClasses.end()) continue;
    if (IsProgramObject(info)) names << info.ActObj()->Name;
  }
  return names;
}

// The width aEdit has for its text: its contents less the two pixels a line
// edit keeps on each side.
int TextRoom(const QLineEdit &aEdit) {
  // The style option is filled by hand because QLineEdit keeps its own initStyleOption protected.
  // The frame width has to match hasFrame(), or the style would take off a border that is not
  // drawn.
  QStyleOptionFrame option;
  option.initFrom(&aEdit);
  option.lineWidth = aEdit.hasFrame()
                         ? aEdit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &aEdit)
                         : 0;
  const QRect contents =
      aEdit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &aEdit);
  const QMargins margins = aEdit.textMargins();
  return contents.width() - margins.left() - margins.right() - 4;
}

// Where aWidget of aEdit shows something on its panel: a text where its
// text stands (nothing for an empty one), a grid all its columns, a
// filling control a little room, any other control all of it.
QRect Shows(const TPropEdit &aEdit, const QWidget &aWidget) {
  // The null rectangle of an empty text adds nothing when Span unites it with others, so a blank
  // label neither pushes a neighbour nor widens the panel.
  if (const auto *label = qobject_cast<const QLabel *>(&aWidget)) {
    if (label->text().trimmed().isEmpty()) return {};
    const QFontMetrics metrics = label->fontMetrics();
    const QSize text(metrics.horizontalAdvance(label->text()), metrics.height());
    // alignedRect works in the label's own coordinates, hence the translation to the panel's. A
    // text wider than its label yields a rectangle that sticks out of it, which is how FitFields
    // notices a caption running into its neighbour.
    return QStyle::alignedRect(Qt::LeftToRight, label->alignment(), text, label->contentsRect())
        .translated(label->pos());
  }
  if (const auto *grid = dynamic_cast<const TDrawArray *>(&aWidget))
    return {grid->pos(), QSize(grid->FullWidth(), grid->height())};
  // The current width of a filling control merely follows the panel. Counting it would make the
  // panel need whatever width it happens to have, so a fixed small width stands in.
  if (&aWidget == aEdit.Control() && aEdit.Fills())
    return {aWidget.pos(), QSize(kLeastFill, aWidget.height())};
  return aWidget.geometry();
}

// What the field shows on its panel.
QRect Span(const TPropEdit &aEdit) {
  // Starts as a null rectangle, which a union ignores, so the first real rectangle is taken as it
  // is. It stays null when the field shows nothing.
  QRect span;
  for (const QWidget *w : aEdit.Widgets())
    span |= Shows(aEdit, *w);
  return span;
}

// Whether two fields share a row: they overlap by more than a stroke.
bool SameRow(const QRect &a, const QRect &b) {
  // bottom() is the last row inside a rectangle. With a on rows 0 to 19, a b starting at 15 gives
  // 19 - 15 = 4 and shares the row; one starting at 16 gives 3 and does not.
  return std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) >= kRowOverlap;
}

// Moves each widget of the field by the same distance, so a caption or side button keeps its place
// relative to the control.
void MoveField(const TPropEdit &aEdit, int aDx) {
  for (QWidget *w : aEdit.Widgets())
    w->move(w->x() + aDx, w->y());
}

} // namespace

// ---- TPropEdit ----

TPropEdit::~TPropEdit() {
  // A QObject deleted directly leaves its parent's list of children, so the panel will not delete
  // these widgets a second time.
  delete FLabel.data();
  delete FControl.data();
}

// Puts the control at its place from the table, right of the title column, and adds a caption
// label if one is wanted. Positions in aInfo.Pos count from the start of the field column, not
// from the panel's edge.
void TPropEdit::Place(QWidget *aParent, QWidget *aControl, const TPropInfo &aInfo,
                      bool aCaptionLabel) {
  const TInputInfo &kind = *aInfo.Item;
  FControl = aControl;
  // Setting a parent hides a widget in Qt, which is why setVisible follows once the geometry is
  // set.
  aControl->setParent(aParent);
  const int parentWidth = aParent ? aParent->width() : 0;
  const int parentHeight = aParent ? aParent->height() : 0;
  const int left = aInfo.Pos.X;
  const int top = aInfo.Pos.Y;
  // A table width of zero or less means that the control fills the panel up to its right edge;
  // Resize goes by this flag later.
  FFills = kind.Bouns.Right <= 0;
  // The filling width ends 5 pixels short of the panel's edge: on a panel 300 wide with left at 10
  // it is 300 - 50 - 10 - 5 = 235. The height below follows the same rule towards the bottom.
  const int width = kind.Bouns.Right > 0 ? kind.Bouns.Right : parentWidth - kFieldLeft - left - 5;
  const int height = kind.Bouns.Bottom > 0 ? kind.Bouns.Bottom : parentHeight - top - 5;
  // On a panel smaller than the margins the filling sizes come out negative, so they are cut off
  // at zero.
  aControl->setGeometry(left + kFieldLeft, top, std::max(width, 0), std::max(height, 0));
  aControl->setVisible(true);
  if (!aCaptionLabel || aInfo.Cap.isEmpty()) return;

  auto *label = new QLabel(aInfo.Cap, aParent);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, kCaptionColor);
  label->setPalette(palette);
  label->setAlignment(ToQt(kind.CapAlignment) | Qt::AlignVCenter);
  // The label needs its natural size before its width is read for the placement below.
  label->adjustSize();
  const int x = left + kFieldLeft;
  const int y = top;
  const int r = x + aControl->width();
  const int h = QFontMetrics(label->font()).height();
  // Centres the caption on the height given in the table: with y at 4, a height of 20 and a font
  // 12 high, the caption starts at 4 + (20 - 12) / 2 = 8.
  const int c = y + (kind.Bouns.Bottom - h) / 2;
  const int w = label->width();
  QPoint at;
  switch (kind.CapPosition) {
  case cpAbove:
    at = {x, y - h - 3};
    break;
  case cpBelow:
    at = {x, y + kind.Bouns.Bottom + 3};
    break;
  case cpRight:
    at = {r + 3, c};
    break;
  // A field with no caption position gets its caption on the left.
  case cpLeft:
  case cpNon:
    at = {x - w - 3, c};
    break;
  }
  // Shares the spare width evenly on both sides. For a caption 40 wide above a control from 60 to
  // 160, the shift is (160 - 60 - 40) / 2 = 30, which puts it at 90.
  if (kind.CapAlignment == TAlignment::taCenter) at.rx() += (r - at.x() - w) / 2;
  label->move(at);
  label->setVisible(true);
  FLabel = label;
}

// Loads a value and then the enabled state. The base version reports success in any case; the grid
// editors override it and return false when the target object has nothing for them to show.
bool TPropEdit::SetUpValue(const TPropVariant &aValue, bool aEnabled) {
  SetValue(aValue);
  if (FControl) FControl->setEnabled(aEnabled);
  return true;
}

// Reads the editor and writes to the object only for types that Writes accepts. The value is
// returned either way, so the caller can deal with the other types.
TPropVariant TPropEdit::ReleaseValue(TCommonObj *aObject, const TPropInfo &aInfo) {
  const TPropVariant value = Value();
  if (Writes(aInfo.Typ)) WriteItem(aObject, aInfo.Typ, value);
  return value;
}

// Hands out the field's group number in aGid along with its state. For a plain field the state is
// whether its control is enabled; TBoolBox answers with its tick instead.
bool TPropEdit::GetEnabled(int &aGid) const {
  aGid = FTag;
  return FControl && FControl->isEnabled();
}

// Only a negative group number addresses a plain field; a message for a particular group passes it
// by.
void TPropEdit::SetEnabled(int aGid, bool aValue) {
  if (aGid < 0 && FControl) FControl->setEnabled(aValue);
}

void TPropEdit::Notify(int aGid, bool aValue) {
  if (aGid < 0 && FControl) FControl->setEnabled(aValue);
}

// Measures from where the control stands now, not from its place in the table, so a field that
// FitFields has moved still ends 5 pixels before the panel's edge.
void TPropEdit::Resize() {
  if (!FFills || !FControl || !FControl->parentWidget()) return;
  FControl->resize(std::max(FControl->parentWidget()->width() - FControl->x() - 5, 0),
                   FControl->height());
}

int TPropEdit::Height() const {
  return FControl ? FControl->height() : 0;
}

// Lists the widgets that make up the field, the control first. Span and MoveField work from this
// list, so an editor with further widgets on the panel has to add them in an override.
std::vector<QWidget *> TPropEdit::Widgets() const {
  std::vector<QWidget *> widgets;
  if (FControl) widgets.push_back(FControl);
  if (FLabel) widgets.push_back(FLabel);
  return widgets;
}

// ---- texts ----

TTextOut::TTextOut(QWidget *aParent, const TPropInfo &aInfo) : TPropEdit(aInfo) {
  auto *label = new QLabel(aInfo.Cap);
  label->setAlignment(ToQt(aInfo.Item->CapAlignment) | Qt::AlignVCenter);
  // The label is the control itself and already carries the caption, so no second caption label is
  // asked for.
  Place(aParent, label, aInfo, false);
  label->resize(std::max(label->width() - 5, 0), label->height());
}

TPropVariant TTextOut::Value() const {
  return Text()->text();
}

void TTextOut::SetValue(const TPropVariant &aValue) {
  // An empty value leaves the caption standing.
  if (!aValue.IsEmpty()) Text()->setText(aValue.AsText());
}

TTextDisp::TTextDisp(QWidget *aParent, const TPropInfo &aInfo) : TTextOut(aParent, aInfo) {
  QPalette palette = Text()->palette();
  palette.setColor(QPalette::Window, kDispColor);
  Text()->setPalette(palette);
  // Without auto fill a label does not paint its ground and the colour would not show. FitFields
  // also tells display texts from plain ones by this flag and leaves their width alone.
  Text()->setAutoFillBackground(true);
}

TLineEdit::TLineEdit(QWidget *aParent, const TPropInfo &aInfo) : TPropEdit(aInfo) {
  auto *edit = new QLineEdit;
  Place(aParent, edit, aInfo);
  // Goes through Changed rather than straight to ValueChange so that TTextEdit can check the text
  // first.
  QObject::connect(edit, &QLineEdit::textChanged, edit, [this] { Changed(); });
}

TPropVariant TLineEdit::Value() const {
  return Edit()->text();
}

void TLineEdit::SetValue(const TPropVariant &aValue) {
  // textChanged fires for a text set by code too, so loading a different text runs Changed just as
  // typing does.
  Edit()->setText(aValue.AsText());
}

void TLineEdit::Changed() {
  ValueChange();
}

namespace {

// aText in the message box of the box's context, under its title (the box
// gives its context before it builds any field).
void Tell(const TPropWidgets &aWidgets, const QString &aText) {
  SayToUser(*aWidgets.Context, aText);
}

} // namespace

TTextEdit::TTextEdit(QWidget *aParent, const TPropInfo &aInfo, const TPropWidgets &aWidgets)
    : TLineEdit(aParent, aInfo), FWidgets(aWidgets) {}

void TTextEdit::Changed() {
  // The setText that restores the old text fires textChanged again and re-enters here; the flag
  // makes that inner call do nothing.
  if (FUndoing) return;
  const QString text = Edit()->text();
  static const QString kRefused = QStringLiteral("/\\*?");
  // Searches from the end, so when a pasted text holds several refused characters, the last one is
  // named and a single message appears.
  for (qsizetype i = text.size() - 1; i >= 0; --i) {
    if (!kRefused.contains(text[i])) continue;
    Tell(FWidgets, QStringLiteral("記号(") + text[i] + QStringLiteral(")は使えません。"));
    // setText also empties the edit's undo history.
    FUndoing = true;
    Edit()->setText(FAccepted);
    FUndoing = false;
    return;
  }
  // Moves on only after the whole text has passed the check, so the text to fall back on holds no
  // refused character.
  FAccepted = text;
  ValueChange();
}

TMemoEdit::TMemoEdit(QWidget *aParent, const TPropInfo &aInfo) : TPropEdit(aInfo) {
  auto *memo = new QPlainTextEdit;
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // A bar that is there from the start keeps the text area from changing width as lines are added.
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Place(aParent, memo, aInfo);
  QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [this] { ValueChange(); });
}

TPropVariant TMemoEdit::Value() const {
  return Memo()->toPlainText();
}

void TMemoEdit::SetValue(const TPropVariant &aValue) {
  Memo()->setPlainText(aValue.AsText());
}

// ---- numbers ----

TNumInput::TNumInput(QWidget *aParent, const TPropInfo &aInfo, int aAccuracy) : TPropEdit(aInfo) {
  auto *edit = new TNumEdit;
  edit->SetAccuracy(aAccuracy);
  const TNumRange range = NumRange(aInfo);
  edit->SetMinValue(range.Min);
  edit->SetMaxValue(range.Max);
  Place(aParent, edit, aInfo);
  // Hung in last, so setting the accuracy, the range and the place reports no change through this
  // field.
  edit->OnChanged = [this](TNumEdit *) { ValueChange(); };
}

// An entry just begun, a lone sign or point, counts as 0, while an empty edit gives an empty
// value, which is not the same as 0. toInt yields 0 for a text it cannot read as a whole number in
// range.
TPropVariant TNumInput::Value() const {
  const QString text = Edit()->text().trimmed();
  if (text == QLatin1String("+") || text == QLatin1String("-") || text == QLatin1String("."))
    return int32_t(0);
  if (text.isEmpty()) return {};
  return int32_t(text.toInt());
}

void TNumInput::SetValue(const TPropVariant &aValue) {
  Edit()->setText(aValue.AsText());
}

// Returns how many pixels the edit lacks to show either end of its range; FitFields widens the
// control by that much. Ends are cut to -9999 and 99999 first, so a maximum of 2000000 asks for
// the room of five digits. If the longer end needs 45 pixels and the text has 38, the result is 7.
int TNumInput::Shortfall() const {
  const TNumEdit *edit = Edit();
  if (!edit) return 0;
  int need = 0;
  for (const double end : {edit->MinValue(), edit->MaxValue()})
    need = std::max(need, edit->fontMetrics().horizontalAdvance(
                              QString::number(std::clamp(end, -9999.0, 99999.0))));
  return std::max(need - TextRoom(*edit), 0);
}

TFloatInput::TFloatInput(QWidget *aParent, const TPropInfo &aInfo) : TNumInput(aParent, aInfo, 2) {}

TPropVariant TFloatInput::Value() const {
  const QString text = Edit()->text().trimmed();
  if (text == QLatin1String("+") || text == QLatin1String("-")) return 0.0;
  if (text.isEmpty()) return {};
  // Reads with the default locale, the one SetValue writes with, so both sides agree on the
  // decimal sign.
  return QLocale().toDouble(text);
}

void TFloatInput::SetValue(const TPropVariant &aValue) {
  // Numbers are formatted for the locale; a value of another kind is shown as the text it holds.
  if (aValue.Kind() == TPropVariant::vkReal || aValue.Kind() == TPropVariant::vkInt)
    Edit()->setText(QLocale().toString(aValue.AsReal()));
  else
    Edit()->setText(aValue.AsText());
}

TUpDownNum::TUpDownNum(QWidget *aParent, const TPropInfo &aInfo) : TNumInput(aParent, aInfo) {
  // The spin button is a child of the panel, not of the edit, so it is not covered by Place: this
  // class positions it, lists it in Widgets and deletes it.
  FUpDown = new TSpinButton(aParent);
  FUpDown->OnUpClick = [this] { Step(1); };
  FUpDown->OnDownClick = [this] { Step(-1); };
  // Beside the edit, 2 pixels wider and 1 higher than a plain spin button.
  FUpDown->setGeometry(FControl->x() + FControl->width(), FControl->y(), FUpDown->width() + 2,
                       FControl->height() + 1);
  FUpDown->setVisible(true);
}

TUpDownNum::~TUpDownNum() {
  delete FUpDown.data();
}

// Adds the spin button so that the layout counts its width and moves it together with the edit.
std::vector<QWidget *> TUpDownNum::Widgets() const {
  std::vector<QWidget *> widgets = TNumInput::Widgets();
  if (FUpDown) widgets.push_back(FUpDown);
  return widgets;
}

// Computes in 64 bits, so a step beyond the largest int does not wrap before it is clamped. Equal
// ends mean that there is no range to keep to. With a range of 0 to 10, a step up from 10 gives
// 11, which is clamped back to 10.
void TUpDownNum::Step(int aDelta) {
  const TNumRange range{int32_t(Edit()->MinValue()), int32_t(Edit()->MaxValue())};
  int64_t next = int64_t(Value().AsInt()) + aDelta;
  if (range.Min != range.Max) next = std::clamp<int64_t>(next, range.Min, range.Max);
  Edit()->setText(QString::number(next));
}

// ---- lists ----

TComboInput::TComboInput(QWidget *aParent, const TPropInfo &aInfo, const QStringList &aItems)
    : TPropEdit(aInfo) {
  auto *combo = new QComboBox;
  combo->setEditable(false);
  combo->addItems(aItems);
  // Adding items to an empty combo box selects the first one; this takes that back, so the field
  // shows nothing until a value is set.
  combo->setCurrentIndex(-1);
  Place(aParent, combo, aInfo);
  // activated comes from the user's choice alone, not from setCurrentIndex, so loading a value
  // reports no change.
  QObject::connect(combo, &QComboBox::activated, combo, [this] { ValueChange(); });
}

TPropVariant TComboInput::Value() const {
  return Combo()->currentText();
}

// Picks the first item whose text matches exactly. A value that is not in the list leaves the
// selection as it was.
void TComboInput::SetValue(const TPropVariant &aValue) {
  const QString text = aValue.AsText();
  for (int i = 0; i < Combo()->count(); ++i)
    if (Combo()->itemText(i) == text) {
      Combo()->setCurrentIndex(i);
      return;
    }
}

// With nothing selected the text is empty and the value is 0.
TPropVariant TNumCombo::Value() const {
  return int32_t(Combo()->currentText().toInt());
}

// The sizes are kept as texts because the combo finds a value by comparing texts; a size missing
// here, such as 11, selects nothing new.
QStringList TFontSize::Items() {
  return {"9",  "10", "12", "14", "16", "18",  "20",  "22",  "24",  "28",  "32",  "36",  "40", "48",
          "56", "64", "72", "80", "96", "112", "128", "144", "160", "192", "256", "320", "384"};
}

TFontSize::TFontSize(QWidget *aParent, const TPropInfo &aInfo)
    : TNumCombo(aParent, aInfo, Items()) {}

TCharCombo::TCharCombo(QWidget *aParent, const TPropInfo &aInfo)
    : TComboInput(aParent, aInfo, {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}) {}

TConditionalCombo::TConditionalCombo(QWidget *aParent, const TPropInfo &aInfo)
    : TComboInput(aParent, aInfo, {"=", "<", ">"}) {}

// The names are taken when the editor is built, so objects registered afterwards are not offered
// by an existing combo.
QStringList TBootCombo::Items(const TActBlockList &aRegistry) {
  return RegisteredNames(aRegistry, {acStatement, acTerminator});
}

TBootCombo::TBootCombo(QWidget *aParent, const TPropInfo &aInfo, const TActBlockList &aRegistry)
    : TCharCombo(aParent, aInfo, Items(aRegistry)) {}

QStringList TLaunchCombo::Items(const TActBlockList &aRegistry) {
  return RegisteredNames(aRegistry, {acBooter, acLauncher});
}

TLaunchCombo::TLaunchCombo(QWidget *aParent, const TPropInfo &aInfo, const TActBlockList &aRegistry)
    : TCharCombo(aParent, aInfo, Items(aRegistry)) {}

QStringList TShapeListCombo::Items(const TActBlockList &aRegistry) {
  return RegisteredNames(aRegistry, {acCardList, acShapeList});
}

TShapeListCombo::TShapeListCombo(QWidget *aParent, const TPropInfo &aInfo,
                                 const TActBlockList &aRegistry)
    : TCharCombo(aParent, aInfo, Items(aRegistry)) {}

// Lists what the sprites and lists of the registry are linked to. A link to a card or shape list
// shows that linked list, a link to any other program object shows nothing, and a link to an
// object outside the program shows the registered object itself.
TSpriteCombo::TSpriteCombo(QWidget *aParent, const TPropInfo &aInfo, const TActBlockList &aRegistry)
    : TCharCombo(aParent, aInfo, QStringList()) {
  // Several registered objects can be linked to one list; the set lets it appear once.
  std::set<TCommonObj *> listed;
  for (int i = 0; i < aRegistry.Count(); ++i) {
    const TActInfo &info = aRegistry.Items(i);
    const TActClass actClass = info.ActClass();
    if (actClass != acSprite && actClass != acCardList && actClass != acShapeList) continue;
    if (!IsProgramObject(info)) continue;
    TCommonObj *linked = info.ActObj()->GetLinkedObj();
    if (!linked) continue;
    TCommonObj *shown = nullptr;
    if (auto *program = dynamic_cast<IFActProg *>(linked)) {
      const TActClass linkedClass = program->GetActClass();
      if (linkedClass == acCardList || linkedClass == acShapeList) shown = linked;
    } else {
      shown = info.ActObj();
    }
    if (!shown || !listed.insert(shown).second) continue;
    // The object's address travels as item data so that Object can find it without going by name.
    // The combo does not own the object, so the entry is of use only while the object lives.
    Combo()->addItem(shown->Name, QVariant::fromValue(quintptr(shown)));
  }
  // A closing entry with address 0 stands for no object.
  Combo()->addItem(QStringLiteral(" --- "), QVariant::fromValue(quintptr(0)));
  Combo()->setCurrentIndex(-1);
}

// An index without an item, such as -1, has no data and reads as 0, so it gives a null pointer
// just like the dashed entry.
TCommonObj *TSpriteCombo::Object(int aIndex) const {
  return reinterpret_cast<TCommonObj *>(Combo()->itemData(aIndex).value<quintptr>());
}

// ---- colours ----

TColorBoxA::TColorBoxA(QWidget *aParent, const TPropInfo &aInfo, TPropWidgets &aWidgets,
                       TColor aBack)
    : TPropEdit(aInfo), FWidgets(aWidgets) {
  auto *graphic = new TP1Graphic;
  graphic->SetBackColor(aBack);
  // Without a program there is no handler to have loaded the brush.
  graphic->setCursor(FWidgets.Context ? ScreenCursor(FWidgets.Context->Platform(), crBrush)
                                      : QCursor(Qt::ArrowCursor));
  Place(aParent, graphic, aInfo);
  graphic->OnMouseDown = [this](QWidget *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    Pressed();
  };
}

// A transparent box has the value clNone, whatever colour it still holds underneath.
TPropVariant TColorBoxA::Value() const {
  return int32_t(Graphic()->Transparent() ? clNone : Graphic()->BackColor());
}

void TColorBoxA::SetValue(const TPropVariant &aValue) {
  // An empty value leaves the colour as it stands.
  if (aValue.IsEmpty()) return;
  const TColor color = aValue.AsInt();
  if (color == clNone) {
    Graphic()->SetTransparent(true);
  } else {
    Graphic()->SetTransparent(false);
    Graphic()->SetBackColor(color);
  }
}

// A click with any mouse button takes over the palette's current colour. If the box already has
// that value nothing is reported; a transparent box counts as clNone, so a click with an ordinary
// colour fills it.
void TColorBoxA::Pressed() {
  if (!FWidgets.ColorPalette) return;
  const TColor color = FWidgets.ColorPalette->BackColor();
  if (Value().AsInt() == color) return;
  Graphic()->SetTransparent(false);
  Graphic()->SetBackColor(color);
  ValueChange();
}

// Disabling also turns the box transparent, which makes its value clNone. Enabling shows the
// colour it holds again, and a box whose colour is clNone takes the palette's.
void TColorBoxA::Notify(int aGid, bool aValue) {
  if (aGid >= 0) return;
  Graphic()->setEnabled(aValue);
  Graphic()->SetTransparent(!aValue);
  if (Graphic()->BackColor() == clNone && FWidgets.ColorPalette)
    Graphic()->SetBackColor(FWidgets.ColorPalette->BackColor());
  Graphic()->update();
}

// ---- check box ----

TBoolBox::TBoolBox(QWidget *aParent, const TPropInfo &aInfo) : TPropEdit(aInfo) {
  auto *box = new QCheckBox;
  Place(aParent, box, aInfo);
  // A tick set by a coupling message is a change too, so that the fields
  // coupled with this one follow it.
  QObject::connect(box, &QCheckBox::toggled, box, [this] { ValueChange(); });
}

TPropVariant TBoolBox::Value() const {
  return static_cast<QCheckBox *>(FControl.data())->isChecked();
}

void TBoolBox::SetValue(const TPropVariant &aValue) {
  // toggled fires only when the tick really changes, so setting the same state again is silent.
  static_cast<QCheckBox *>(FControl.data())->setChecked(aValue.AsBool());
}

// Reports the tick in place of the enabled state, so that ticking the box switches the fields
// coupled with it.
bool TBoolBox::GetEnabled(int &aGid) const {
  aGid = FTag;
  return static_cast<QCheckBox *>(FControl.data())->isChecked();
}

// A box with group 3 follows messages for group 3 and those with a negative number, but not those
// for group 4. A box whose own number is negative follows none.
void TBoolBox::Notify(int aGid, bool aValue) {
  if (FTag >= 0 && (aGid < 0 || aGid == FTag))
    static_cast<QCheckBox *>(FControl.data())->setChecked(aValue);
}

// ---- file ----

TFileName::TFileName(QWidget *aParent, const TPropInfo &aInfo, TPropWidgets &aWidgets)
    : TPropEdit(aInfo), FWidgets(aWidgets) {
  auto *edit = new QLineEdit;
  Place(aParent, edit, aInfo);
  FButton = new QToolButton(aParent);
  FButton->setText(QStringLiteral(" …"));
  FButton->setGeometry(aInfo.Pos.X + kFieldLeft, aInfo.Pos.Y, 18, 18);
  FButton->setVisible(true);
  // The button takes the field's left end and the edit gives way without moving its right edge. An
  // edit at 50 and 200 wide starts at 50 + 18 + 5 = 73 and is 200 - 23 = 177 wide, still ending at
  // 250.
  const int editLeft = FButton->x() + FButton->width() + 5;
  edit->setGeometry(editLeft, edit->y(), std::max(edit->width() - (editLeft - edit->x()), 0),
                    edit->height());
  QObject::connect(FButton, &QToolButton::clicked, FButton, [this] { Choose(); });
  QObject::connect(edit, &QLineEdit::textChanged, edit, [this] { ValueChange(); });
}

TFileName::~TFileName() {
  delete FButton.data();
}

// Adds the browse button so that it moves and is measured with the edit.
std::vector<QWidget *> TFileName::Widgets() const {
  std::vector<QWidget *> widgets = TPropEdit::Widgets();
  if (FButton) widgets.push_back(FButton);
  return widgets;
}

TPropVariant TFileName::Value() const {
  return Edit()->text();
}

void TFileName::SetValue(const TPropVariant &aValue) {
  // Kept apart from the edit's text: Choose opens the dialog at this loaded value, not at what has
  // been typed since.
  FInitialFile = aValue.AsText();
  Edit()->setText(FInitialFile);
}

namespace {

// Where the file editor's dialog opens: at the value's own file when its
// folder is there, else in the dialog folder (with the value's name).
QString PropFileStart(const TCoreContext &aContext, const QString &aFile) {
  const QFileInfo info(aFile);
  if (aFile.isEmpty()) return GetDialogFolder(aContext);
  // The folder is what counts; the file itself need not exist.
  if (info.isAbsolute() && info.absoluteDir().exists()) return aFile;
  // Only the bare name is kept: a file bg.png whose own folder is gone is looked for as bg.png in
  // the dialog folder.
  return QDir(GetDialogFolder(aContext)).filePath(info.fileName());
}

} // namespace

// Lets the user pick a file, through the OpenDialog hook if one is set, else through the platform
// dialog, which needs a context. An empty answer changes nothing.
void TFileName::Choose() {
  const QString chosen =
      FWidgets.OpenDialog
          ? FWidgets.OpenDialog(FInitialFile)
          : AskOpenFileName(FControl, QString(), PropFileStart(*FWidgets.Context, FInitialFile),
                            QString());
  if (chosen.isEmpty()) return;
  // The existence test uses the absolute path, while the edit receives the answer in the form it
  // was given.
  const QString full = QFileInfo(chosen).absoluteFilePath();
  if (QFileInfo::exists(full))
    Edit()->setText(chosen);
  else
    Tell(FWidgets, QStringLiteral("ファイルがありません。(") + full + u')');
}

// ---- grids ----

TArrayEdit::TArrayEdit(QWidget *aParent, const TPropInfo &aInfo, TDrawArray *aGrid,
                       TValuePool &aPool)
    : TPropEdit(aInfo), FPool(aPool) {
  // Place is not used here: a grid has no caption and starts at the panel's left edge instead of
  // the field column.
  FControl = aGrid;
  aGrid->setParent(aParent);
  const TInputInfo &kind = *aInfo.Item;
  QFont font = aGrid->font();
  // For a grid the table's Default1 serves as the font size in points.
  if (kind.Default1 > 0) font.setPointSize(kind.Default1);
  aGrid->setFont(font);
  // The table's height counts visible rows here, not pixels.
  if (kind.Bouns.Bottom > 0) aGrid->SetVisibleRowCount(kind.Bouns.Bottom);
  aGrid->setGeometry(0, 0, aParent ? aParent->width() : aGrid->width(), aGrid->height());
  FitParent();
  aGrid->setVisible(true);
  // Passes the grid's change on as this field's own, with the value the grid supplies.
  aGrid->OnChange = [this](const TPropVariant &aValue) {
    if (OnChange) OnChange(this, aValue);
  };
}

TPropVariant TArrayEdit::Value() const {
  const TDrawArray *grid = Grid();
  return grid->Cell(grid->currentColumn(), grid->currentRow());
}

// Makes the panel as high as the grid. Resize goes the other way and gives the grid the panel's
// height; once the two agree, neither changes anything and they cannot chase each other.
void TArrayEdit::FitParent() {
  QWidget *parent = FControl ? FControl->parentWidget() : nullptr;
  if (parent && parent->height() != FControl->height())
    parent->resize(parent->width(), FControl->height());
}

void TArrayEdit::Resize() {
  if (!FControl || !FControl->parentWidget()) return;
  QWidget *parent = FControl->parentWidget();
  FControl->resize(std::max(parent->width() - FControl->x() - 5, 0), parent->height());
}

TGrabEdit::TGrabEdit(QWidget *aParent, const TPropInfo &aInfo, TValuePool &aPool)
    : TArrayEdit(aParent, aInfo, new TGrabGrid, aPool) {}

bool TGrabEdit::ArrayValue(std::vector<TPropVariant> &aValues) const {
  aValues.clear();
  for (int i = 0; i < Grabs()->Count(); ++i)
    aValues.emplace_back(Grabs()->Visible(i));
  return true;
}

// Ignores the value handed in and reads the pool's target object instead. Returns false when there
// is no target, it is no IRepresent, or it has no grabs.
bool TGrabEdit::SetUpValue(const TPropVariant &, bool) {
  TCommonObj *target = FPool.Root().TargetObj;
  auto *represent = dynamic_cast<IRepresent *>(target);
  if (!target || !represent || target->Param.Grabs <= 0) return false;
  const int count = target->Param.Grabs;
  std::vector<TRealPoint> points(static_cast<size_t>(count));
  // Sized beforehand, as PolygonToGrab gets the vector to fill and the loop below reads one point
  // for each grab.
  represent->PolygonToGrab(points);
  TGrabInfo *grabs = represent->GetGrabInfo();
  Grabs()->SetCount(count);
  for (int i = 0; i < count; ++i) {
    Grabs()->SetPos(i, points[size_t(i)]);
    // Without grab info each point is shown as not visible.
    Grabs()->SetVisible(i, grabs && grabs->GetVisible(i));
  }
  FitParent();
  return true;
}

TAnimaTime::TAnimaTime(QWidget *aParent, const TPropInfo &aInfo, TValuePool &aPool)
    : TArrayEdit(aParent, aInfo, new TValue1Grid(nullptr, QStringLiteral("時間")), aPool) {
  // The caption row and the linked object's row hold no time.
  Times()->SetFirstSelectableRow(2);
}

// Row 0 belongs to the linked object and rows 1 to count to the members, so row 2 shows the place
// of Items(1) and the time GetTime(1).
bool TAnimaTime::SetUpValue(const TPropVariant &, bool) {
  TCommonObj *target = FPool.Root().TargetObj;
  auto *compo = dynamic_cast<TCustomCompo *>(target);
  if (!compo) return false;
  const int count = compo->Count();
  Times()->SetCount(count + 1);
  if (TCommonObj *linked = target->GetLinkedObj()) Times()->SetPos(0, linked->BCenter());
  for (int i = 1; i <= count; ++i)
    Times()->SetPos(i, compo->Pool()->Items(i - 1)->BCenter());
  FitParent();
  auto *timer = dynamic_cast<IQvTimer *>(target);
  // The places are filled in by now even if the target keeps no times; false reports that there is
  // nothing to edit.
  if (!timer) return false;
  for (int i = 1; i <= count && i - 1 < timer->Count(); ++i)
    Times()->SetValues(i, timer->GetTime(i - 1));
  return true;
}

// The caller sets the size of aTimes, and entry i - 1 comes from row i. With 4 rows and room for 2
// times, last is min(4, 3) = 3, so rows 1 and 2 are read. Entries past the grid's rows stay
// untouched.
void TAnimaTime::GetTimes(std::vector<int> &aTimes) const {
  const int last = std::min(Times()->Count(), int(aTimes.size()) + 1);
  for (int i = 1; i < last; ++i)
    aTimes[size_t(i - 1)] = Times()->Values(i);
}

// ---- mouse pick ----

class TXYPosition::TTracker : public QObject {
public:
  explicit TTracker(TXYPosition &aOwner) : FOwner(aOwner) {}

protected:
  // Swallows mouse moves and presses while a place is being picked, so the panel does not react to
  // them; other events pass through.
  bool eventFilter(QObject *, QEvent *event) override {
    switch (event->type()) {
    case QEvent::MouseMove:
      FOwner.Track(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
      return true;
    case QEvent::MouseButtonPress:
      // Stop deletes this tracker, so nothing after the call may use its members.
      FOwner.Stop();
      return true;
    default:
      return false;
    }
  }

private:
  TXYPosition &FOwner;
};

// The entry's origin is copied when the field is built and stays fixed; without an entry, places
// count from the screen's own origin.
TXYPosition::TXYPosition(QWidget *aParent, TValuePool &aPool, const TPropInfo &aInfo)
    : TPropEdit(aInfo), FPool(aPool), FOrigin(aPool.Entry() ? aPool.Entry()->Origin() : TPoint{}) {
  auto *button = new QPushButton(aInfo.Cap);
  Place(aParent, button, aInfo, false);
  QObject::connect(button, &QPushButton::clicked, button, [this] { Start(); });
}

// Has to come before the base class deletes the button, so that the panel is not left with the
// mouse grabbed and a filter pointing here.
TXYPosition::~TXYPosition() {
  Stop();
}

// Begins picking: the panel grabs the mouse, so moves outside it count as well. A second click
// while tracking does nothing.
void TXYPosition::Start() {
  if (FTracking || !FControl) return;
  FPanel = FControl->parentWidget();
  if (!FPanel) return;
  FTracker = new TTracker(*this);
  FPanel->installEventFilter(FTracker);
  // Without mouse tracking Qt sends moves only while a button is held down.
  FPanel->setMouseTracking(true);
  FPanel->grabMouse();
  FPanel->setFocus();
  FTracking = true;
}

// Can be called at any time, since it returns at once when no tracking is on. The panel is tested
// because it may be gone by then, but the tracker has to be deleted either way.
void TXYPosition::Stop() {
  if (!FTracking) return;
  FTracking = false;
  if (FPanel) {
    FPanel->removeEventFilter(FTracker);
    FPanel->releaseMouse();
  }
  delete FTracker;
  FTracker = nullptr;
}

// Turns a screen position into one relative to the origin and shows it in the pool's fields for x
// and y. A pointer at 500 with an origin at 120 gives 380.
void TXYPosition::Track(QPoint aGlobal) {
  const int x = aGlobal.x() - FOrigin.X;
  const int y = aGlobal.y() - FOrigin.Y;
  for (int i = 0; i < FPool.Count(); ++i) {
    TPropValue *field = FPool.Props(i);
    if (field->Info().Com == IaXPos)
      field->Input()->SetValue(int32_t(x));
    else if (field->Info().Com == IaYPos)
      field->Input()->SetValue(int32_t(y));
  }
}

// ---- building ----

QObject *TPropWidgets::GenPanel(TValuePool &aPool) {
  TEntry *entry = aPool.Entry();
  auto *page = qobject_cast<QWidget *>(entry->Page());
  auto *panel = new TPropPanel(page, aPool);
  // Stays hidden until ShowPanel, so the user does not see the fields being moved.
  panel->hide();
  // Reads 0 for a page without panels. ShowPanel moves it on, so a panel has to be shown before
  // the next one of the same page is generated, or both would start at the same height.
  const int top = FNextTop[page];
  const int pageWidth = page ? page->width() : 0;
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // The type of the entry's first field decides the kind of panel.
  const TPropInfo *first = entry->GetPropDefs(0);
  if (first && first->Typ == ItArray) {
    // A grid panel: the grid sets its height.
    panel->setGeometry(0, top, pageWidth, std::max((page ? page->height() : 0) - top, 0));
    // The missing title tells FitFields and FitTitles that this panel has no title column.
    FPanels.push_back({panel, nullptr, nullptr, 0});
    return panel;
  }
  panel->setGeometry(0, top, pageWidth, std::max(entry->Height(), 0));
  auto *title = new QLabel(u' ' + entry->Title(), panel);
  title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  title->setGeometry(1, 0, kTitleWidth - 2, panel->height());
  auto *bevel = new QFrame(panel);
  bevel->setFrameStyle(QFrame::VLine | QFrame::Raised);
  bevel->setGeometry(kTitleWidth - 2, 0, 3, panel->height());
  FPanels.push_back({panel, title, bevel, 0});
  return panel;
}

std::unique_ptr<TAbPropEdit> TPropWidgets::MakeEditor(TValuePool &aPool, const TPropInfo &aInfo) {
  auto *panel = qobject_cast<QWidget *>(aPool.Panel());
  // A function rather than a reference taken up front, so only the combos that list program
  // objects need a context and the other editors can be built without one.
  const auto registry = [this]() -> const TActBlockList & {
    if (!Context) throw Exception(QStringLiteral("The property box has no program context"));
    return ActBlockRegistry(*Context);
  };
  // The position type wins over whatever input class the table gives.
  if (aInfo.Typ == ItPosition) return std::make_unique<TXYPosition>(panel, aPool, aInfo);
  switch (aInfo.Item->InputClass) {
  case ecTextOut:
    return std::make_unique<TTextOut>(panel, aInfo);
  case ecTextDisp:
    return std::make_unique<TTextDisp>(panel, aInfo);
  case ecTextEdit:
    return std::make_unique<TTextEdit>(panel, aInfo, *this);
  case ecLineEdit:
    return std::make_unique<TLineEdit>(panel, aInfo);
  case ecMemoEdit:
    return std::make_unique<TMemoEdit>(panel, aInfo);
  case ecFileName:
    return std::make_unique<TFileName>(panel, aInfo, *this);
  case ecNumInput:
    return std::make_unique<TNumInput>(panel, aInfo);
  case ecFloatInput:
    return std::make_unique<TFloatInput>(panel, aInfo);
  case ecUpDownNum:
    return std::make_unique<TUpDownNum>(panel, aInfo);
  case ecCharCombo:
    return std::make_unique<TCharCombo>(panel, aInfo);
  case ecConditionalCombo:
    return std::make_unique<TConditionalCombo>(panel, aInfo);
  case ecBootCombo:
    return std::make_unique<TBootCombo>(panel, aInfo, registry());
  case ecLaunchCombo:
    return std::make_unique<TLaunchCombo>(panel, aInfo, registry());
  case ecSpriteCombo:
    return std::make_unique<TSpriteCombo>(panel, aInfo, registry());
  case ecShapeListCombo:
    return std::make_unique<TShapeListCombo>(panel, aInfo, registry());
  case ecFontSize:
    return std::make_unique<TFontSize>(panel, aInfo);
  case ecBoolBox:
    return std::make_unique<TBoolBox>(panel, aInfo);
  case ecColorBoxA:
    return std::make_unique<TColorBoxA>(panel, aInfo, *this);
  case ecColorBoxB:
    return std::make_unique<TColorBoxB>(panel, aInfo, *this);
  case ecGrabEdit:
    return std::make_unique<TGrabEdit>(panel, aInfo, aPool);
  case ecAnimaTime:
    return std::make_unique<TAnimaTime>(panel, aInfo, aPool);
  case ecXYPosition:
    return std::make_unique<TXYPosition>(panel, aPool, aInfo);
  }
  // An input class without a case above yields no editor.
  return nullptr;
}

// The pointer leads into FPanels, so it should not be kept across a GenPanel, which adds to that
// list. Null means that the panel is not recorded.
TPropWidgets::TPanelFit *TPropWidgets::Fit(const QObject *aPanel) {
  for (TPanelFit &fit : FPanels)
    if (fit.Panel == aPanel) return &fit;
  return nullptr;
}

// Settles the fields in stages that build on each other: controls short of room grow, texts widen,
// then fields that collide move right, and at last the needed width and the panel's height are
// taken from the result.
void TPropWidgets::FitFields(TValuePool &aPool) {
  auto *panel = qobject_cast<QWidget *>(aPool.Panel());
  if (!panel) return;
  TPanelFit *fit = Fit(panel);
  // Where the fields begin: right of the title column, or at the left of a
  // grid's panel, which has none.
  const int column = fit && fit->Title ? kFieldLeft : 0;
  // The fields with their places in the table; fields the table puts on
  // one place are meant to stand together and never push one another.
  struct TField {
    TPropEdit *Edit;
    TPoint Pos;
    int Left = 0;
  };
  // Inputs that are not a TPropEdit are left out of the layout.
  std::vector<TField> fields;
  for (int i = 0; i < aPool.Count(); ++i)
    if (TPropEdit *edit = Editor(aPool.Props(i)))
      fields.push_back({edit, aPool.Props(i)->Info().Pos});
  const auto apart = [](const TField &a, const TField &b) {
    return a.Edit != b.Edit && !(a.Pos == b.Pos);
  };
  // A control short of room grows; a caption centred above or below it
  // stays centred, what of the field stands right of it moves along.
  for (const TField &field : fields) {
    const int grow = field.Edit->Shortfall();
    QWidget *control = field.Edit->Control();
    if (grow <= 0 || !control) continue;
    // The old right edge, taken before the resize, tells which widgets stand right of the control.
    // If an edit from 50 to 90 grows by 6, its spin button at 90 moves to 96 and a caption centred
    // above it moves by 3.
    const int edge = control->x() + control->width();
    control->resize(control->width() + grow, control->height());
    for (QWidget *w : field.Edit->Widgets()) {
      const auto *label = qobject_cast<QLabel *>(w);
      if (w == control) continue;
      if (w->x() >= edge)
        w->move(w->x() + grow, w->y());
      else if (label && (label->alignment() & Qt::AlignHCenter) &&
               !SameRow(w->geometry(), control->geometry()))
        w->move(w->x() + grow / 2, w->y());
    }
  }
  // A text in a filling place takes the room up to the next field on its
  // row; when that is too little it reaches to the left, as far as the
  // field column and what stands left of it allow, then to the right (the
  // fields there move on below). Such a text keeps its place from then on.
  for (TField &field : fields) {
    auto *text = qobject_cast<QLabel *>(field.Edit->Control());
    if (!text || !field.Edit->Fills() || text->autoFillBackground()) continue;
    const QRect place = text->geometry();
    // right is the first pixel past the text, hence the + 1; least is the furthest left the text
    // may start.
    int least = column, right = place.right() + 1;
    for (const TField &other : fields) {
      const QRect span = Span(*other.Edit);
      if (!apart(field, other) || span.isEmpty() || !SameRow(span, place)) continue;
      if (span.right() < place.left()) least = std::max(least, span.right() + 1 + kFieldGap);
      if (span.left() > place.left()) right = std::min(right, span.left() - kFieldGap);
    }
    const int need = text->fontMetrics().horizontalAdvance(text->text());
    int left = place.left();
    // With a place from 120 to 160, a need of 70 and least at 80, left becomes 160 - 70 = 90 and
    // the text fits. With least at 100 it stops there, and the next line pushes right to 170.
    if (right - left < need) left = std::max(least, std::min(left, right - need));
    if (right - left < need) right = left + need;
    if (left == place.left() && right == place.right() + 1) continue;
    text->setGeometry(left, place.top(), right - left, place.height());
    // Otherwise Resize would still treat the text as filling and stretch it back to the panel's
    // edge.
    field.Edit->KeepPlace();
  }
  // From left to right, a field that reaches into the title column or into
  // a field left of it on its row moves right, clear of them.
  for (TField &field : fields)
    field.Left = Span(*field.Edit).left();
  // Left keeps the place from before any move. Sorting and comparing by it means that fields which
  // began at the same x do not push each other, however far one has moved.
  std::stable_sort(fields.begin(), fields.end(),
                   [](const TField &a, const TField &b) { return a.Left < b.Left; });
  for (size_t i = 0; i < fields.size(); ++i) {
    // Measured anew for each field, so a move made for one field carries on to those right of it.
    // If a neighbour ends at 120 and this field starts at 110, least is 120 + 1 + 4 = 125 and it
    // moves by 15.
    const QRect span = Span(*fields[i].Edit);
    if (span.isEmpty()) continue;
    int least = column;
    for (size_t j = 0; j < i; ++j)
      if (const QRect left = Span(*fields[j].Edit);
          apart(fields[i], fields[j]) && fields[j].Left < fields[i].Left && SameRow(left, span))
        least = std::max(least, left.right() + 1 + kFieldGap);
    if (span.left() < least) MoveField(*fields[i].Edit, least - span.left());
  }
  // Qt holds back the resize event of a hidden widget until it is shown, so the pool is told
  // directly; filling controls can then adapt to their new places.
  aPool.PanelResize();
  if (!fit) return;
  int need = 0, depth = 0;
  for (const TField &field : fields) {
    const QRect span = Span(*field.Edit);
    need = std::max(need, span.right() + 1);
    depth = std::max(depth, span.bottom() + 1);
  }
  fit->Need = need + kRightMargin;
  // A panel lower than its last row grows under it.
  const int height = depth + panel->height() - panel->contentsRect().bottom();
  // Panels only grow here, and a grid's panel is left out because FitParent sets its height.
  if (fit->Title && height > panel->height()) {
    panel->resize(panel->width(), height);
    for (QWidget *w : {static_cast<QWidget *>(fit->Title), fit->Bevel.data()})
      if (w) w->resize(w->width(), height);
  }
}

// Widens the title column of all titled panels alike, so that their fields stay in line. A title
// 58 pixels wide needs a column of 60 and shifts everything by 13. The shift counts from
// kTitleWidth and is not remembered, so this belongs once, after FitFields has run for the panels;
// a second call would shift them again.
void TPropWidgets::FitTitles() {
  int column = kTitleWidth;
  for (const TPanelFit &fit : FPanels)
    if (fit.Title)
      column = std::max(column, fit.Title->fontMetrics().horizontalAdvance(fit.Title->text()) + 2);
  const int shift = column - kTitleWidth;
  if (shift <= 0) return;
  for (TPanelFit &fit : FPanels) {
    if (!fit.Panel || !fit.Title) continue;
    // Direct children are enough, as anything inside them moves along. The divider is among them
    // and so stays at the column's new edge.
    for (QWidget *w : fit.Panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
      if (w != fit.Title) w->move(w->x() + shift, w->y());
    fit.Title->resize(fit.Title->width() + shift, fit.Title->height());
    // FitFields measured this width before the shift.
    fit.Need += shift;
  }
}

// The width the widest remaining panel needs; a panel that FitFields has not measured counts as 0.
int TPropWidgets::NeededWidth() const {
  int need = 0;
  for (const TPanelFit &fit : FPanels)
    if (fit.Panel) need = std::max(need, fit.Need);
  return need;
}

void TPropWidgets::ShowPanel(TValuePool &aPool) {
  auto *panel = qobject_cast<QWidget *>(aPool.Panel());
  if (!panel) return;
  // Comes before the height is read below, as it may make the panel grow.
  FitFields(aPool);
  panel->show();
  FNextTop[panel->parentWidget()] = panel->y() + panel->height();
}

// Gives null for a missing field as well as for an input of another kind, so callers need a single
// test.
TPropEdit *TPropWidgets::Editor(TPropValue *aField) {
  return aField ? dynamic_cast<TPropEdit *>(aField->Input()) : nullptr;
}

} // namespace lumora
