#pragma once
// The text subsystem's part of the program's context (TCoreContext): the
// text settings read at start-up, the author window's services the editor
// window uses, and the program's text format dialog (owned by the program
// windows the start-up makes, reached through here).
//
// InstallTextObjects makes it after the shell's stores; a context started
// without it makes it on first use. TCoreContext::Reset() frees it.
#include <QPointer>
#include <functional>

#include "text/CustomEditor.h"
#include "text/EditorWin.h"

namespace lumora {

class TCoreContext;
class TTextFormDlg;

struct TTextContext {
  TTextSettings Settings;
  // Typed digits go into the arithmetic font.
  bool DigitFontPreferred = false;
  // Closes the fraction input box when one is open; empty while there is
  // none.
  std::function<void()> CloseFracForm;
  // The one fraction input box (FracEdit.h) while it is open.
  QPointer<QWidget> FracForm;
  TEditorWinHost EditorWinHost;
  // The program's text format dialog "タブ付きページ"; null when none.
  QPointer<TTextFormDlg> TextFormDlg;
  // Makes the dialog on the first ask for it when there is none yet (see
  // TextFormDlgOnFirstUse); null when none is to be made.
  std::function<TTextFormDlg *()> MakeTextFormDlg;
};

// The text subsystem's part of aContext, made when there is none.
TTextContext &TextContextOf(TCoreContext &aContext);
// The same, or null when aContext has no such part.
TTextContext *TextContextIfAny(const TCoreContext &aContext);

} // namespace lumora
