#pragma once
// The program's message box: a modal QMessageBox over the active window,
// installed as the program-wide message box at start-up. Its buttons carry
// the program's own Japanese names, whatever translation Qt has loaded.
#include <QMessageBox>
#include <functional>
#include <memory>

#include "platform/ui/MessageBox.h"

namespace lumora {

class TQtMessageBox : public IMessageBox {
public:
  // Runs before every box is made: start-up closes its picture here, which
  // would otherwise lie above the box (and could be the active window the
  // box is parented to).
  std::function<void()> BeforeShow;

  // The box Show runs, not yet shown: text under caption (the program's
  // name when empty) with the buttons, over aParent.
  static std::unique_ptr<QMessageBox> MakeBox(const QString &text, const QString &caption,
                                              TMsgButtons buttons, QWidget *aParent);
  TMsgResult Show(const QString &text, const QString &caption, TMsgButtons buttons) override;
};

} // namespace lumora
