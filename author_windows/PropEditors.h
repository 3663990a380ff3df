#pragma once
// The editors of property fields: each owns one control on its panel,
// converts between the control and a field value, reports the teacher's
// changes, obeys the coupling messages of the value tree and on Apply
// makes its field's write into the target object. TPropWidgets builds the
// panels and editors of a value tree from their tables.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <map>
#include <vector>

#include "author_windows/PropGrids.h"
#include "author_windows/PropTree.h"
#include "shell/controls/NumEdit.h"
#include "shell/controls/P1Graphic.h"
#include "shell/controls/XSpinEdit.h"

namespace lumora {

class TActBlockList;
class TCoreContext;
class TPropWidgets;

// The base editor: the control, its caption label and the layout rules.
class TPropEdit : public TAbPropEdit {
public:
  ~TPropEdit() override;

  QWidget *Control() const { return FControl; }
  // The caption label; null without caption.
  QLabel *Label() const { return FLabel; }
  // The control's tag: the field's group id.
  int Tag() const { return FTag; }

  bool SetUpValue(const TPropVariant &aValue, bool aEnabled) override;
  TPropVariant ReleaseValue(TCommonObj *aObject, const TPropInfo &aInfo) override;
  bool GetEnabled(int &aGid) const override;
  void SetEnabled(int aGid, bool aValue) override;
  void Notify(int aGid, bool aValue) override;
  void Resize() override;
  int Height() const override;
  // The widgets the field stands in on its panel: the control, its caption
  // and whatever goes with them.
  virtual std::vector<QWidget *> Widgets() const;
  // The pixels the control lacks to show its values whole; 0 when none.
  virtual int Shortfall() const { return 0; }
  // Whether the control fills its panel to the right.
  bool Fills() const { return FFills; }
  // The control keeps its place and width from now on.
  void KeepPlace() { FFills = false; }

protected:
  explicit TPropEdit(const TPropInfo &aInfo) : FTag(aInfo.Gid) {}
  // Places aControl on aParent by the kind's bounds (left/top: the field's
  // Pos) and gives a non-empty caption its label.
  void Place(QWidget *aParent, QWidget *aControl, const TPropInfo &aInfo,
             bool aCaptionLabel = true);
  // Whether the field's built-in write of aTyp belongs to this editor.
  virtual bool Writes(TItemType aTyp) const { return aTyp != ItNon; }

  QPointer<QWidget> FControl;
  QPointer<QLabel> FLabel;
  int FTag = 0;
  bool FFills = false;
};

// A text on the panel: the field's caption, or the value shown in its
// place. Only a name field is written.
class TTextOut : public TPropEdit {
public:
  TTextOut(QWidget *aParent, const TPropInfo &aInfo);
  TPropVariant Value() const override;
  void SetValue(const TPropVariant &aValue) override;

protected:
  bool Writes(TItemType aTyp) const override { return aTyp == ItName; }
  QLabel *Text() const { return static_cast<QLabel *>(FControl.data()); }
};

// A framed, opaque text.
class TTextDisp : public TTextOut {
public:
  TTextDisp(QWidget *aParent, const TPropInfo &aInfo);
};

// A one-line text.
class TLineEdit : public TPropEdit {
public:
  TLineEdit(QWidget *aParent, const TPropInfo &aInfo);
  TPropVariant Value() const override;
  void SetValue(const TPropVariant &aValue) override;
  QLineEdit *Edit() const { return static_cast<QLineEdit *>(FControl.data()); }

protected:
  virtual void Changed();
};

// A name: the characters "/", "\", "*" and "?" are refused with a message,
// shown in the context of aWidgets.
class TTextEdit : public TLineEdit {
public:
  TTextEdit(QWidget *aParent, const TPropInfo &aInfo, const TPropWidgets &aWidgets);

protected:
  void Changed() override;

private:
  const TPropWidgets &FWidgets;
  QString FAccepted;
  bool FUndoing = false;
};

// Several lines without wrapping.
class TMemoEdit : public TPropEdit {
public:
  TMemoEdit(QWidget *aParent, const TPropInfo &aInfo);
  TPropVariant Value() const override;
  void SetValue(const TPropVariant &aValue) override;
  QPlainTextEdit *Memo() const { return static_cast<QPlainTextEdit *>(FControl.data()); }
};

// A whole number within the field's range; a lone sign or point is 0.
class TNumInput : public TPropEdit {
public:
  TNumInput(QWidget *aParent, const TPropInfo &aInfo, int aAccuracy = 0);
  TPropVariant Value() const override;
  void SetValue(const TPropVariant &aValue) override;
  TNumEdit *Edit() const { return static_cast<TNumEdit *>(FControl.data()); }
  // The field shows the ends of its range up to five characters (a page
  // coordinate "-2999", "10000"); wider ranges are limits, not values.
  int Shortfall() const override;
};

// A number with two decimals.
class TFloatInput : public TNumInput {
public:
  TFloatInput(QWidget *aParent, const TPropInfo &aInfo);
  TPropVariant Value() const override;
  void SetValue(const TPropVariant &aValue) override;
};

// A whole number with up and down buttons beside it.
class TUpDownNum : public TNumInput {
public:
  TUpDownNum(QWidget *aParent, const TPropInfo &aInfo);
  ~TUpDownNum() override;
  TSpinButton *UpDown() const { return FUpDown; }
  // Moves the number by aDelta within the range.
  void Step(int aDelta);
  std::vector<QWidget *> Widgets() const override;

private:
  QPointer<TSpinButton> FUpDown;
};

// A drop-down list; a value selects the first item of that text.
class TComboInput : public TPropEdit {
public:
  TComboInput(QWidget *aParent, const TPropInfo &aInfo, const QStringList &aItems);
  TPropVariant Value() const override;
  void SetValue(const TPropVariant &aValue) override;
  QComboBox *Combo() const { return static_cast<QComboBox *>(FControl.data()); }
};

// A list of numbers: the selected item as an integer.
class TNumCombo : public TComboInput {
public:
  using TComboInput::TComboInput;
  TPropVariant Value() const override;
};

class TFontSize : public TNumCombo {
public:
  TFontSize(QWidget *aParent, const TPropInfo &aInfo);
  static QStringList Items();
};

class TCharCombo : public TComboInput {
public:
  TCharCombo(QWidget *aParent, const TPropInfo &aInfo);
  TCharCombo(QWidget *aParent, const TPropInfo &aInfo, const QStringList &aItems)
      : TComboInput(aParent, aInfo, aItems) {}
};

class TConditionalCombo : public TComboInput {
public:
  TConditionalCombo(QWidget *aParent, const TPropInfo &aInfo);
};

// The names of the registered program objects of some classes.
// Each lists the objects of aRegistry.
class TBootCombo : public TCharCombo {
public:
  TBootCombo(QWidget *aParent, const TPropInfo &aInfo, const TActBlockList &aRegistry);
  // Statement and end blocks.
  static QStringList Items(const TActBlockList &aRegistry);
};

class TLaunchCombo : public TCharCombo {
public:
  TLaunchCombo(QWidget *aParent, const TPropInfo &aInfo, const TActBlockList &aRegistry);
  // Booters and launchers.
  static QStringList Items(const TActBlockList &aRegistry);
};

class TShapeListCombo : public TCharCombo {
public:
  TShapeListCombo(QWidget *aParent, const TPropInfo &aInfo, const TActBlockList &aRegistry);
  // Card and shape lists.
  static QStringList Items(const TActBlockList &aRegistry);
};

// The objects a block can move: each once, by name, with the object kept
// as the item's data; then " --- " without object.
class TSpriteCombo : public TCharCombo {
public:
  TSpriteCombo(QWidget *aParent, const TPropInfo &aInfo, const TActBlockList &aRegistry);
  // The object of item aIndex; null for " --- ".
  TCommonObj *Object(int aIndex) const;
};

// A colour swatch: a press takes the colour of the box's colour sample.
class TColorBoxA : public TPropEdit {
public:
  TColorBoxA(QWidget *aParent, const TPropInfo &aInfo, TPropWidgets &aWidgets,
             TColor aBack = 0xFFFFFF);
  TPropVariant Value() const override;
  void SetValue(const TPropVariant &aValue) override;
  void Notify(int aGid, bool aValue) override;
  TP1Graphic *Graphic() const { return static_cast<TP1Graphic *>(FControl.data()); }

protected:
  bool Writes(TItemType aTyp) const override { return aTyp == ItLineColor || aTyp == ItFaceColor; }

private:
  void Pressed();
  TPropWidgets &FWidgets;
};

// The colour bar: a black swatch.
class TColorBoxB : public TColorBoxA {
public:
  TColorBoxB(QWidget *aParent, const TPropInfo &aInfo, TPropWidgets &aWidgets)
      : TColorBoxA(aParent, aInfo, aWidgets, 0x000000) {}
};

// A check box. Its tick is its sender state; a group message with its own
// group id (or none) sets the tick.
class TBoolBox : public TPropEdit {
public:
  TBoolBox(QWidget *aParent, const TPropInfo &aInfo);
  TPropVariant Value() const override;
  void SetValue(const TPropVariant &aValue) override;
  bool GetEnabled(int &aGid) const override;
  void Notify(int aGid, bool aValue) override;

protected:
  bool Writes(TItemType aTyp) const override {
    return aTyp == ItRocking || aTyp == ItNoLine || aTyp == ItNoFace || aTyp == ItPageFace;
  }
};

// A file: the button " …" chooses it, the edit beside it shows it.
class TFileName : public TPropEdit {
public:
  TFileName(QWidget *aParent, const TPropInfo &aInfo, TPropWidgets &aWidgets);
  ~TFileName() override;
  TPropVariant Value() const override;
  void SetValue(const TPropVariant &aValue) override;
  QToolButton *Button() const { return FButton; }
  QLineEdit *Edit() const { return static_cast<QLineEdit *>(FControl.data()); }
  std::vector<QWidget *> Widgets() const override;
  // The name the open dialog starts with.
  QString InitialFile() const { return FInitialFile; }
  // What the button does: the dialog, then the checks.
  void Choose();

protected:
  bool Writes(TItemType aTyp) const override { return aTyp == ItFile; }

private:
  TPropWidgets &FWidgets;
  QPointer<QToolButton> FButton;
  QString FInitialFile;
};

// The grid editors: the grid fills the panel and reports its own changes.
class TArrayEdit : public TPropEdit {
public:
  TPropVariant Value() const override;
  void SetValue(const TPropVariant &) override {}
  void Resize() override;
  TDrawArray *Grid() const { return static_cast<TDrawArray *>(FControl.data()); }

protected:
  TArrayEdit(QWidget *aParent, const TPropInfo &aInfo, TDrawArray *aGrid, TValuePool &aPool);
  // The panel takes the grid's height.
  void FitParent();
  TValuePool &FPool;
};

// The grab grid of the target: one row per grab point.
class TGrabEdit : public TArrayEdit {
public:
  TGrabEdit(QWidget *aParent, const TPropInfo &aInfo, TValuePool &aPool);
  // The visibility of every grab point.
  bool ArrayValue(std::vector<TPropVariant> &aValues) const override;
  bool SetUpValue(const TPropVariant &aValue, bool aEnabled) override;
  TGrabGrid *Grabs() const { return static_cast<TGrabGrid *>(FControl.data()); }

protected:
  bool Writes(TItemType) const override { return false; }
};

// The key times of an animation: a row per key position.
class TAnimaTime : public TArrayEdit {
public:
  TAnimaTime(QWidget *aParent, const TPropInfo &aInfo, TValuePool &aPool);
  bool SetUpValue(const TPropVariant &aValue, bool aEnabled) override;
  // aTimes[i] := the time of row i + 1, for the rows there are.
  void GetTimes(std::vector<int> &aTimes) const;
  TValue1Grid *Times() const { return static_cast<TValue1Grid *>(FControl.data()); }
};

// The mouse pick: after a press on the button the pointer's screen
// position, less its panel's origin, goes into the panel's X and Y fields
// until the next press on the panel.
class TXYPosition : public TPropEdit {
public:
  TXYPosition(QWidget *aParent, TValuePool &aPool, const TPropInfo &aInfo);
  ~TXYPosition() override;
  TPropVariant Value() const override { return {}; }
  void SetValue(const TPropVariant &) override {}
  QPushButton *Button() const { return static_cast<QPushButton *>(FControl.data()); }
  bool Tracking() const { return FTracking; }

private:
  class TTracker;
  void Start();
  void Stop();
  void Track(QPoint aGlobal);

  TValuePool &FPool;
  TPoint FOrigin;
  QPointer<QWidget> FPanel;
  TTracker *FTracker = nullptr;
  bool FTracking = false;
};

// Builds the panels and editors of a value tree on the tab sheets the
// definitions name.
class TPropWidgets : public TPanelBuilder {
public:
  // The colour sample whose colour a colour field takes.
  QPointer<TP1Graphic> ColorPalette;
  // The program context whose registered program objects the block lists
  // offer; its box sets it before any panel is built.
  const TCoreContext *Context = nullptr;
  // The open dialog of file fields: the chosen file, or empty when the
  // teacher cancelled. A platform dialog unless replaced.
  std::function<QString(const QString &aInitialFile)> OpenDialog;

  QObject *GenPanel(TValuePool &aPool) override;
  std::unique_ptr<TAbPropEdit> MakeEditor(TValuePool &aPool, const TPropInfo &aInfo) override;
  // Lays the panel's fields out so that none is cut (FitFields), then
  // shows it.
  void ShowPanel(TValuePool &aPool) override;

  // The editor's control of a field (tests and the box reach controls
  // through it).
  static TPropEdit *Editor(TPropValue *aField);

  // Widens the title column of every panel built so far to its widest
  // title; the fields move right with it.
  void FitTitles();
  // The width the panels built so far need to show everything whole.
  int NeededWidth() const;

private:
  // A panel built, its title column and the width it needs.
  struct TPanelFit {
    QPointer<QWidget> Panel;
    QPointer<QLabel> Title;
    QPointer<QWidget> Bevel;
    int Need = 0;
  };
  TPanelFit *Fit(const QObject *aPanel);
  // A control that lacks room grows, and what stands right of it on its
  // row moves along; a text wider than its place reaches to the left as
  // far as its row allows; then the panel's need is noted.
  void FitFields(TValuePool &aPool);

  // Where the next panel of a page goes.
  std::map<QObject *, int> FNextTop;
  std::vector<TPanelFit> FPanels;
};

} // namespace lumora
