#pragma once
// The panels of the property box. A panel holds the definitions of one or
// more strips of fields for one target object: it fills their values from
// the object when it is made, builds their fields when the box asks, and
// on Apply writes the edited values back through the fields' built-in
// writes and its own release callbacks (which receive the object being
// applied, so that one panel serves every object of a multiple selection).
//
// TPanelPool chooses the panels of one object from its catalogue record and
// parameters, then lets an object that offers panels of its own add them.
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "author_windows/PropTree.h"
#include "core/geometry/Geometry.h"
#include "core/params/ActParam.h"
#include "core/params/ObjParam.h"
#include "core/params/ObjTypes.h"

namespace lumora {

class TCommonObj;
class TActionObj;

// The number of tab sheets of the box.
inline constexpr int kPropPageCount = 5;

// What the panels of one box share: its tab sheets, and what a panel may
// ask of the box.
struct TPanelSite {
  std::array<QObject *, kPropPageCount> Pages{};
  // Gives a tab sheet its caption.
  std::function<void(QObject *aPage, const QString &aCaption)> SetCaption;
  // The box takes a width of its own (program blocks).
  std::function<void(int aWidth)> SetWidth;
  // The move the position panel asks for, made after every panel applied.
  TRealPoint MoveOffset;

  int PageIndex(const QObject *aPage) const;
};

// The base of all panels.
class TAbPanel {
public:
  TAbPanel(TPanelSite &aSite, QObject *aPage, TCommonObj *aTarget);
  virtual ~TAbPanel();
  TAbPanel(const TAbPanel &) = delete;
  TAbPanel &operator=(const TAbPanel &) = delete;

  // The panel's kind, as its class name ("TNamePanels", ...).
  virtual QString Kind() const { return QStringLiteral("TAbPanel"); }
  // The panel a multiple selection's box shows in place of this one: a
  // panel of the same class on the same page, or one without definitions
  // for the panels that keep no copy.
  std::unique_ptr<TAbPanel> Create() const;
  // Builds the fields of every definition in aRoot.
  virtual void GenItem(TPropRoot &aRoot);
  // Every definition shows its values.
  void SetupValue();
  // Whether it carries an object's own definition.
  virtual bool IsCustom() const { return false; }

  int Count() const { return FItemList.Count(); }
  TEntry *Entry(int aIndex) const { return FItemList.Entry(aIndex); }
  QObject *Page() const { return FPage; }
  TCommonObj *Target() const { return FTarget; }
  void SetTarget(TCommonObj *aTarget) { FTarget = aTarget; }

protected:
  // A definition from standard sub-panel aNo on the panel's page.
  TEntry *AddSubPanel(TSubPanelNo aNo);
  // The kind label at the top of a name panel.
  TEntry *AddKindLabel(const QString &aTitle);
  TEntry *AddEntry(std::unique_ptr<TEntry> aEntry);
  bool ObjCan(TActKind aKind) const;
  bool ClassHas(TObjType aType) const;
  bool ClassCan(TActKind aKind) const;

  // How the panel copies itself (unset: a panel without definitions).
  std::function<std::unique_ptr<TAbPanel>()> MyClass;

  TPanelSite &FSite;
  TEntryList FItemList;
  QObject *FPage;
  TCommonObj *FTarget;
};

// Puts aKind in aObj's Param.ActType or takes it out; an empty value (a
// field a multiple selection showed empty) leaves it as it is.
void SetObjAct(TCommonObj *aObj, TActKind aKind, const TPropVariant &aValue);

// Tells aText, why a panel refuses a value entered for aObj, in the message
// box of aObj's context under its title.
void TellRefused(const TCommonObj &aObj, const QString &aText);

// An action object's action record as the action panels see it; all
// accessors do nothing (or answer defaults) for other objects.
class TQVActParam {
public:
  explicit TQVActParam(TCommonObj *aObj);
  bool IsAction() const { return fObject != nullptr; }
  TExeType ExeType() const;
  void SetExeType(TExeType aValue);
  double Angle() const;
  void SetAngle(double aValue);
  int32_t Value() const;
  void SetValue(int32_t aValue);
  QString Text() const;
  void SetText(const QString &aValue);
  TRealPoint MovePos() const;
  void SetMovePos(TRealPoint aValue);
  double Scaling() const;
  void SetScaling(double aValue);

private:
  TActionObj *fObject = nullptr;
};

// A panel made from an object's own definition.
class TCustomPanel : public TAbPanel {
public:
  TCustomPanel(TPanelSite &aSite, QObject *aPage, TCommonObj *aTarget, const QString &aTitle,
               int aHeight, const TPanelValues &aValues, const TEventProc &aRelease);
  QString Kind() const override { return QStringLiteral("TCustomPanel"); }
  bool IsCustom() const override { return true; }
};

// The shared own panel of a multiple selection: the definition of one
// object, applied to each selected object through that object's own
// release callback.
class TCustomMultiPanel : public TCustomPanel {
public:
  TCustomMultiPanel(TPanelSite &aSite, QObject *aPage, TCommonObj *aTarget, const QString &aTitle,
                    int aHeight, const TPanelValues &aValues);
  QString Kind() const override { return QStringLiteral("TCustomMultiPanel"); }
  // aObj's release callback for this panel.
  void Register(TCommonObj *aObj, const TEventProc &aRelease);

private:
  struct TCustomRelease {
    TCommonObj *Target;
    TEventProc Release;
  };
  std::vector<TCustomRelease> FReleaseList;
};

// The own panels of an object offered by another object (an adapter).
class TOwnProp : public IfOwnProp {
public:
  virtual ~TOwnProp() = default;
};

// Offers the own panels of an object that does not derive from IfOwnProp
// itself (the sprite's pages): answers an adapter for aObj, or null.
using TOwnPropAdapter = std::function<std::unique_ptr<TOwnProp>(TCommonObj *aObj)>;
// The pages TPages over aObj when it is a TObj; null for any other object.
template <class TObj, class TPages> std::unique_ptr<TOwnProp> OwnPagesOf(TCommonObj *aObj) {
  auto *obj = dynamic_cast<TObj *>(aObj);
  if (!obj) return nullptr;
  return std::make_unique<TPages>(*obj);
}
const std::vector<TOwnPropAdapter> &OwnPropAdapters();
// aObj's own panels: the object itself when it offers them, else an
// adapter (kept in aKeep); null when it has none.
IfOwnProp *OwnPropOf(TCommonObj *aObj, std::unique_ptr<TOwnProp> &aKeep);

// The panels of one object.
class TPanelPool {
public:
  TPanelPool(TPanelSite &aSite, TCommonObj *aObj);
  ~TPanelPool();

  // Chooses and makes the panels of the object, its own last.
  void PropertyPages();
  TCommonObj *Target() const { return FTarget; }
  int Count() const { return int(FPanels.size()); }
  TAbPanel *Panel(int aIndex) const { return FPanels.at(size_t(aIndex)).get(); }
  TAbPanel *Add(std::unique_ptr<TAbPanel> aPanel);
  // The panels with a definition on page aPage (0 ... 4).
  std::vector<TAbPanel *> PanelsOn(int aPage) const;

private:
  void AddNamePanels(QObject *aPage);
  void AddActNamePanels(QObject *aPage);
  void AddLink();
  void AddOwnPanels();

  TPanelSite &FSite;
  TCommonObj *FTarget;
  std::vector<std::unique_ptr<TAbPanel>> FPanels;
};

// The box as one object sees it: each AddPanel makes a TCustomPanel in the
// object's pool.
class TCustomProp : public TQVPropIF {
public:
  TCustomProp(TPanelSite &aSite, TPanelPool &aOwner) : FSite(aSite), FOwner(aOwner) {}
  TEntry *AddPanel(QObject *aPage, const QString &aTitle, int aHeight, const TPanelValues &aValues,
                   const TEventProc &aRelease) override;
  void SetPageCaption(QObject *aPage, const QString &aCaption) override;

protected:
  TPanelSite &FSite;
  TPanelPool &FOwner;
};

} // namespace lumora
