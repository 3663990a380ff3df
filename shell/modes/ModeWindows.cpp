/*
 * Reads the window style from the settings and works out where mode windows go. The colour and the
 * close request live in the shell context, while the form, rectangles and window state live in the
 * context's TMonitorSetter. SetupAuthorRect sizes a window and CentreOnWorkArea can then place it,
 * measuring the frame as it is at that moment.
 */
#include "shell/modes/ModeWindows.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/text/IniFile.h"
#include "shell/controls/ShellContext.h"

namespace lumora {

TColor WindowColor(const TCoreContext &aContext) {
  // Reading makes no shell context; without one the colour is that of a default-constructed
  // TShellContext.
  const TShellContext *shell = ShellContextIfAny(aContext);
  return shell ? shell->WindowColor : TShellContext().WindowColor;
}

void SetWindowColor(TCoreContext &aContext, TColor aColor) {
  ShellContextOf(aContext).WindowColor = aColor;
}

// Width and height fall back separately: a stored 0 x 700 gives 800 x 700. There is no upper limit
// here.
TStyleSettings ReadStyleSettings(const TIniFile &aIni, TColor aDefaultColor) {
  TStyleSettings style;
  const QString section = QStringLiteral("スタイル");
  style.Width = aIni.ReadInteger(section, QStringLiteral("ウィンド幅"), 800);
  style.Height = aIni.ReadInteger(section, QStringLiteral("ウィンド高"), 600);
  style.Color =
      TColor(aIni.ReadInteger(section, QStringLiteral("ウィンド色"), int32_t(aDefaultColor)));
  // A size no page can have keeps the default.
  if (style.Width <= 0) style.Width = 800;
  if (style.Height <= 0) style.Height = 600;
  return style;
}

TStyleSettings ReadStyleSettings(const TCoreContext &aContext, TColor aDefaultColor) {
  const TSysContext *system = TSysContext::Of(aContext);
  // With no settings file named, an empty TIniFile goes through the same reading, so the defaults
  // are kept in one place.
  if (!system || system->Paths().SettingsFile.isEmpty())
    return ReadStyleSettings(TIniFile(), aDefaultColor);
  return ReadStyleSettings(TIniFile(system->Paths().SettingsFile), aDefaultColor);
}

bool &CloseDlgRequest(TCoreContext &aContext) {
  return ShellContextOf(aContext).CloseDlgRequest;
}

// ---- TMonitorSetter ----

TMonitorSetter &MonitorSetter(TCoreContext &aContext) {
  return aContext.Need<TMonitorSetter>();
}

void TMonitorSetter::SetForm(QWidget *aForm, QWidget *aPanel) {
  fForm = aForm;
  // A null panel keeps the earlier one, whereas the form is always replaced.
  if (aPanel) fPanel = aPanel;
}

void TMonitorSetter::SaveFormRect(QWidget *aForm) {
  QWidget *form = aForm ? aForm : QApplication::activeWindow();
  if (!form || !form->isVisible()) return;
  // Both rectangles are emptied and only the window state is kept; AuthorConstruct centres the
  // window when the author rectangle is empty. A missing or hidden form changes nothing.
  fAuthorRect = QRect();
  fExeFormRect = QRect();
  FWindowState = form->windowState();
}

void CentreOnWorkArea(QWidget &aForm) {
  const QScreen *screen = aForm.screen() ? aForm.screen() : QApplication::primaryScreen();
  if (!screen) return;
  const QRect work = screen->availableGeometry();
  const QSize size = aForm.frameGeometry().size();
  // A frame 800 wide in a work area 1920 wide starts 560 from its left edge. One larger than the
  // area would give a negative offset, so 0 keeps its top left corner inside.
  aForm.move(work.left() + std::max(0, (work.width() - size.width()) / 2),
             work.top() + std::max(0, (work.height() - size.height()) / 2));
}

void TMonitorSetter::SetupAuthorRect(QWidget &aForm, const TRect &aNeeded) {
  const TRect &needed = aNeeded;
  const QScreen *screen = aForm.screen() ? aForm.screen() : QApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect();
  // The needed size counts the frame; the window is sized without it.
  const QSize frame = aForm.frameGeometry().size() - aForm.geometry().size();
  // The work area's right and bottom edges, just past its last pixels.
  const int right = work.left() + work.width();
  const int bottom = work.top() + work.height();
  // For a work area of 1280 x 1000 at 0,0, a needed 1400 x 700 and a frame of 16 x 39, the width
  // is cut to 1280 and the window gets 1264 x 661. Without a screen the rectangle is invalid and
  // only the resize below runs, which leaves the position alone.
  if (work.isValid() && (right < needed.Width() || bottom < needed.Height())) {
    const int width = std::min(needed.Width(), right);
    const int height = std::min(needed.Height(), bottom);
    aForm.setGeometry(work.left(), work.top(), width - frame.width(), height - frame.height());
    return;
  }
  aForm.resize(needed.Width() - frame.width(), needed.Height() - frame.height());
}

// A maximized or full-screen window reports the size it would return to, so CloseAuthor can store
// that beside the window state.
QRect NormalRect(const QWidget &aForm) {
  return aForm.isMaximized() || aForm.isFullScreen() ? aForm.normalGeometry() : aForm.geometry();
}

} // namespace lumora
