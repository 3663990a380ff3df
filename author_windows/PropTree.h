#pragma once
// The value tree of the property box: one root for the box, one value pool
// per panel, one field per built record. The tree keeps each field's
// shown value and whether the teacher changed it, couples the fields of a
// box (senders and receivers, groups that behave as radio buttons) and on
// Apply hands each changed panel's values back to its release callback.
//
// The tree does not know widgets: a field talks to its editor through
// TAbPropEdit, and a TPanelBuilder makes the panels and editors (the
// property widgets, or a test's stand-ins).
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "author_windows/PropTables.h"
#include "author_windows/PropVariant.h"
#include "core/model/Interfaces.h"

namespace lumora {

class TAbPropEdit;
class TCommonObj;
class TPropRoot;
class TPropValue;
class TValuePool;

// The release callback of a panel: the panel as Sender, the target object
// and the panel's values in table order.
using TEventProc = std::function<void(TValuePool *Sender, TCommonObj *aPanel,
                                      const std::vector<TPropVariant> &aValue)>;
// An editor's change report with its new value.
using TValueChange = std::function<void(TAbPropEdit *Sender, const TPropVariant &aValue)>;

// What one object shows in a panel described by a constant table: the
// value of each record, in table order (empty until set), and where the
// panel's mouse pick measures from. An object fills one for each panel it
// adds and hands it to the box; the table is not copied and must outlive
// the box.
class TPanelValues {
public:
  explicit TPanelValues(std::span<const TPropInfo> aPropDefs)
      : FPropDefs(aPropDefs), FValues(aPropDefs.size()) {}
  // With the values of the first records, in order (no more than records).
  TPanelValues(std::span<const TPropInfo> aPropDefs, std::initializer_list<TPropVariant> aFirst)
      : TPanelValues(aPropDefs) {
    size_t n = 0;
    for (const TPropVariant &value : aFirst)
      (*this)[n++] = value;
  }

  std::span<const TPropInfo> PropDefs() const { return FPropDefs; }
  const std::vector<TPropVariant> &Values() const { return FValues; }
  // The value of record aN (checked).
  TPropVariant &operator[](size_t aN) { return FValues.at(aN); }
  const TPropVariant &operator[](size_t aN) const { return FValues.at(aN); }
  // The mouse pick's origin on the screen: the picked position is the
  // pointer's screen position minus this point.
  TPoint Origin;

private:
  std::span<const TPropInfo> FPropDefs;
  std::vector<TPropVariant> FValues;
};

// The definition of one panel: a title, a height (-1 for a grid panel) and
// the records of its fields, which stay in their constant table (the
// definition points at them), with what this box shows in them: the
// values, which fields start enabled, each field's group and the mouse
// pick's origin.
class TEntry {
public:
  TEntry(const QString &aTitle, int aHeight, std::span<const TPropInfo> aPropDefs);
  ~TEntry();
  TEntry(const TEntry &) = delete;
  TEntry &operator=(const TEntry &) = delete;

  // The tab sheet the panel goes on.
  QObject *Page() const { return FPage; }
  void SetPage(QObject *aPage) { FPage = aPage; }
  const QString &Title() const { return FTitle; }
  int Height() const { return FHeight; }
  TEventProc Release;

  int Count() const { return int(FPropDefs.size()); }
  const TPropInfo *GetPropDefs(int id) const;
  TPropVariant GetValue(int aN) const;
  void SetValue(int aN, const TPropVariant &aValue);
  // Every record's value, and the mouse pick's origin, of aValues.
  void SetValues(const TPanelValues &aValues);
  bool GetEnabled(int aN) const;
  void SetEnabled(int aN, bool aValue);
  // The group of record aN's field in this box: its record's unless set.
  int32_t GetGroup(int aN) const;
  void SetGroup(int aN, int32_t aGid);
  TPoint Origin() const { return FOrigin; }
  // Record aN as this box shows it: the record with this definition's
  // group for it.
  TPropInfo Shown(int aN) const;
  // The panel built from the definition; null before.
  TValuePool *ValuePool() const { return FValuePool; }

  // Whether both stand for like panels of a multiple selection: the same
  // page, height and records. Titles and values do not count.
  bool IsSame(const TEntry &aItem) const;
  // Takes page, title, height, release callback, records and what they show.
  void Assigne(const TEntry &aItem);
  // Shows the values in the built panel and clears its change flags.
  void SetupValue();

private:
  friend class TValuePool;

  QObject *FPage = nullptr;
  QString FTitle;
  int FHeight = 0;
  std::vector<const TPropInfo *> FPropDefs;
  std::vector<TPropVariant> FValue;
  std::vector<bool> FEnabled;
  std::vector<int32_t> FGroup;
  TPoint FOrigin;
  TValuePool *FValuePool = nullptr;
};

// An owning list of definitions.
class TEntryList {
public:
  TEntry *Add(std::unique_ptr<TEntry> aEntry);
  TEntry *Entry(int id) const;
  int Count() const { return int(FItems.size()); }
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TEntry>> FItems;
};

// The definitions made from the standard sub-panels.
class TEntrant {
public:
  // The panel of a sub-panel record (one to seven fields).
  static std::unique_ptr<TEntry> Entry(const TSubPanel &aubPanel);
  // The kind label at the top of a name panel: the one-field SubKind
  // definition showing aTitle.
  static std::unique_ptr<TEntry> Entry(const QString &aTitle);
};

// The editor of one field, as the value tree sees it.
class TAbPropEdit {
public:
  virtual ~TAbPropEdit() = default;

  // The value the control holds.
  virtual TPropVariant Value() const = 0;
  // Puts a value into the control (a change the control reports).
  virtual void SetValue(const TPropVariant &aValue) = 0;
  // Shows the value and the enabled state; False when the editor could
  // not show it (a grid without points).
  virtual bool SetUpValue(const TPropVariant &aValue, bool aEnabled) = 0;
  // The current value, after the built-in write of aInfo.Typ into aObject.
  virtual TPropVariant ReleaseValue(TCommonObj *aObject, const TPropInfo &aInfo) = 0;
  // The sender state (a check box: its tick; others: enabled); aGid takes
  // the control's tag.
  virtual bool GetEnabled(int &aGid) const = 0;
  // Only for aGid < 0: the control's enabled state.
  virtual void SetEnabled(int aGid, bool aValue) = 0;
  // A coupling message; only for aGid < 0 in the base (enabled state).
  virtual void Notify(int aGid, bool aValue) = 0;
  // The control's width follows its parent's.
  virtual void Resize() {}
  virtual int Height() const = 0;
  // A grid field's values, one per row, which a release callback receives
  // in place of the panel's values; False for other editors.
  virtual bool ArrayValue(std::vector<TPropVariant> &aValues) const {
    (void)aValues;
    return false;
  }

  // Reports the current value to OnChange.
  void ValueChange();
  TValueChange OnChange;
};

// Makes the panels and editors of a tree.
class TPanelBuilder {
public:
  virtual ~TPanelBuilder() = default;
  // Makes aPool's panel on its definition's page (a grid panel when the
  // first record edits ItArray); answers it, owned by the pool.
  virtual QObject *GenPanel(TValuePool &aPool) = 0;
  // The editor of a field on aPool's panel.
  virtual std::unique_ptr<TAbPropEdit> MakeEditor(TValuePool &aPool, const TPropInfo &aInfo) = 0;
  // The panel is complete.
  virtual void ShowPanel(TValuePool &aPool) { (void)aPool; }
};

// One field: its record as the box shows it (TEntry::Shown), the value
// shown and whether the teacher changed it.
class TPropValue {
public:
  TPropValue(TValuePool &aOwner, const TPropInfo &aInfo, int aRecord);

  TValuePool &Owner() const { return FOwner; }
  const TPropInfo &Info() const { return FInfo; }
  // The position of the field's record in its definition.
  int Record() const { return FRecord; }
  int Gid() const { return FInfo.Gid; }
  TItemType ItemType() const { return FInfo.Typ; }
  TAbPropEdit *Input() const { return FInput.get(); }
  void SetInput(std::unique_ptr<TAbPropEdit> aInput);

  // The value last shown or applied.
  const TPropVariant &Value() const { return FValue; }
  void SetValue(const TPropVariant &aValue) { FValue = aValue; }
  bool Modified() const { return FModified; }
  void SetModified(bool aValue) { FModified = aValue; }
  // The editor's value after its built-in write into aTarget.
  TPropVariant Release(TCommonObj *aTarget);

private:
  TValuePool &FOwner;
  const TPropInfo FInfo;
  int FRecord;
  TPropVariant FValue;
  std::unique_ptr<TAbPropEdit> FInput;
  bool FModified = false;
};

// One panel: the fields built from one definition.
class TValuePool {
public:
  TValuePool(TPropRoot &aRoot, TEntry *aEntry, int aid);
  ~TValuePool();
  TValuePool(const TValuePool &) = delete;
  TValuePool &operator=(const TValuePool &) = delete;

  TPropRoot &Root() const { return FRoot; }
  TEntry *Entry() const { return FEntry; }
  // 1-based position in the root.
  int ID() const { return FID; }
  // The panel widget (owned), once built.
  QObject *Panel() const { return FPanel; }

  int Count() const { return int(FProps.size()); }
  // The field at aid; null at or beyond the count.
  TPropValue *Props(int aid) const;
  // The field built from record aRecord of the definition; null when that
  // record made none.
  TPropValue *FieldOfRecord(int aRecord) const;
  TPropVariant Values(int aIndex) const;
  void SetValues(int aIndex, const TPropVariant &aValue);
  bool Modified() const;

  // Builds the panel and its fields (GenItem of the root).
  void GenItem(TPanelBuilder &aBuilder);
  // The stored value of field aId; when it was changed, first its editor's
  // built-in write into the target, whose result becomes the stored value.
  // Empty at or beyond the count.
  TPropVariant ReleaseValue(int aId);
  // Applies the panel when a field was changed: the built-in writes, then
  // the release callback with one value per record in table order (a
  // record that made no field gives its definition's value; a grid panel
  // gives one value per grid row instead). Answers whether it applied.
  bool Release();
  // Every field's editor follows its parent's width (kinds that fill).
  void PanelResize();

private:
  TPropRoot &FRoot;
  TEntry *FEntry;
  int FID;
  std::vector<std::unique_ptr<TPropValue>> FProps;
  QPointer<QObject> FPanel;

  friend class TEntry;
};

// The whole box: its panels, the target object and the coupling.
class TPropRoot {
public:
  explicit TPropRoot(TPanelBuilder &aBuilder);
  ~TPropRoot();

  // Changes are mediated and flagged only while enabled (off while the box
  // is being built and its values set up).
  bool Enabled = false;
  // The object the box edits.
  TCommonObj *TargetObj = nullptr;

  int Count() const { return int(FPools.size()); }
  TValuePool *Pool(int aIndex) const;
  // A new panel for aEntry (id: count + 1), built with its fields.
  TValuePool *GenItem(TEntry &aEntry);
  bool Modified() const;

  // An editor reported aValue for aField: mediated, and the field is
  // flagged when its stored value is empty or differs from aValue.
  void FieldChanged(TPropValue &aField, const TPropVariant &aValue);
  // Couples the other fields with aSender.
  void Mediate(TPropValue &aSender);
  // Applies every changed panel, in order; answers how many applied.
  int Release();

private:
  TPanelBuilder &FBuilder;
  std::vector<std::unique_ptr<TValuePool>> FPools;
};

// The write Apply makes for a field that edits aTyp: the value goes into
// aObject's name or parameters. Types without one write nothing.
void WriteItem(TCommonObj *aObject, TItemType aTyp, const TPropVariant &aValue);

// The property box as a page object sees it when it adds its own panels.
class TQVPropIF {
public:
  virtual ~TQVPropIF() = default;
  // A new panel on aPage made from the object's own constant table,
  // showing what aValues hold for it, with its release callback.
  virtual TEntry *AddPanel(QObject *aPage, const QString &aTitle, int aHeight,
                           const TPanelValues &aValues, const TEventProc &aRelease) = 0;
  virtual void SetPageCaption(QObject *aPage, const QString &aCaption) = 0;
};

// Offered by page objects that add panels of their own: aPages are the
// box's five tab sheets in order.
class IfOwnProp {
public:
  virtual void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) = 0;

protected:
  ~IfOwnProp() = default;
};

} // namespace lumora
