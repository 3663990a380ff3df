#pragma once
// An action of the command module: a named command with the caption, hint,
// checked and enabled state that the controls bound to it show, and the
// category, shortcut, visibility and radio group that its menu items
// follow. Controls follow it through the Changed signal; Execute runs
// OnExecute.
#include <QKeySequence>
#include <QObject>
#include <QString>
#include <functional>

namespace lumora {

class TAction : public QObject {
  Q_OBJECT
public:
  explicit TAction(QObject *owner = nullptr);
  TAction(const QString &name, QObject *owner = nullptr);

  QString Name() const { return objectName(); }
  void SetName(const QString &name) { setObjectName(name); }
  QString Caption() const { return FCaption; }
  void SetCaption(const QString &value);
  QString Hint() const { return FHint; }
  void SetHint(const QString &value);
  // Checking an action of a radio group (GroupIndex above 0) unchecks the
  // other actions of that group with the same owner (its action list).
  bool Checked() const { return FChecked; }
  void SetChecked(bool value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  QString Category() const { return FCategory; }
  void SetCategory(const QString &value) { FCategory = value; }
  QKeySequence ShortCut() const { return FShortCut; }
  void SetShortCut(const QKeySequence &value);
  // Execute toggles Checked first; a checked action of a radio group stays
  // checked.
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int value);
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }

  // Runs OnExecute when the action is enabled and has a handler; answers
  // whether it ran. aComponent is the control that triggered it (a picture
  // button, a menu item), null when none; it is ActionComponent meanwhile.
  bool Execute(QObject *aComponent = nullptr);
  // The control that triggered the execution running now; null otherwise.
  QObject *ActionComponent() const { return FActionComponent; }

  std::function<void(TAction *sender)> OnExecute;

signals:
  // Any of Caption, Hint, Checked, Enabled, Visible, ShortCut, AutoCheck,
  // GroupIndex changed.
  void Changed(lumora::TAction *sender);

private:
  QString FCaption;
  QString FHint;
  QString FCategory;
  QKeySequence FShortCut;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  bool FAutoCheck = false;
  int FGroupIndex = 0;
  int FTag = 0;
  QObject *FActionComponent = nullptr;
};

} // namespace lumora
