/*
 * Each setter drops an unchanged value, so that Changed goes out only for a real change. The radio
 * rule lives in SetChecked, which walks the owner's children. Execute may go through SetChecked
 * before it runs the handler, so the handler already sees the new state.
 */
#include "shell/controls/Action.h"

#include <QPointer>

namespace lumora {

TAction::TAction(QObject *owner) : QObject(owner) {}

TAction::TAction(const QString &name, QObject *owner) : QObject(owner) {
  setObjectName(name);
}

void TAction::SetCaption(const QString &value) {
  if (FCaption == value) return;
  FCaption = value;
  emit Changed(this);
}

void TAction::SetHint(const QString &value) {
  if (FHint == value) return;
  FHint = value;
  emit Changed(this);
}

void TAction::SetChecked(bool value) {
  if (FChecked == value) return;
  FChecked = value;
  // FChecked is set before this walk, so the others send Changed first, while this action already
  // reads as checked. Their calls pass false and start no further walk.
  if (value && FGroupIndex > 0 && parent())
    for (QObject *child : parent()->children()) {
      auto *other = qobject_cast<TAction *>(child);
      if (other && other != this && other->FGroupIndex == FGroupIndex) other->SetChecked(false);
    }
  emit Changed(this);
}

void TAction::SetEnabled(bool value) {
  if (FEnabled == value) return;
  FEnabled = value;
  emit Changed(this);
}

void TAction::SetVisible(bool value) {
  if (FVisible == value) return;
  FVisible = value;
  emit Changed(this);
}

void TAction::SetShortCut(const QKeySequence &value) {
  if (FShortCut == value) return;
  FShortCut = value;
  emit Changed(this);
}

void TAction::SetAutoCheck(bool value) {
  if (FAutoCheck == value) return;
  FAutoCheck = value;
  emit Changed(this);
}

void TAction::SetGroupIndex(int value) {
  if (FGroupIndex == value) return;
  FGroupIndex = value;
  emit Changed(this);
}

// The AutoCheck toggle happens even without OnExecute, yet the answer is then false.
bool TAction::Execute(QObject *aComponent) {
  if (!FEnabled) return false;
  if (FAutoCheck && (!FChecked || FGroupIndex == 0)) SetChecked(!FChecked);
  if (!OnExecute) return false;
  // The handler may free the triggering control; the action itself may go
  // as well (a mode switch), so nothing of it is touched after the run.
  QPointer<TAction> self(this);
  // A nested Execute puts the outer run's component back.
  QObject *const saved = FActionComponent;
  FActionComponent = aComponent;
  OnExecute(this);
  if (self) FActionComponent = saved;
  return true;
}

} // namespace lumora
