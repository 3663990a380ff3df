#pragma once
// The author window as the mode switch needs it until the full author
// window (tool column, memo strips, status bar) replaces it: a top-level
// window whose page area scrolls the base form, sized to the page (cut to
// the screen), and whose closing asks the author creator or, during a mode
// switch, only closes.
#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QSize>

#include "platform/graphics/Types.h"

class QScrollArea;

namespace lumora {

class TBaseForm;
class TMetaBook;

class TAuthorForm : public QMainWindow {
public:
  explicit TAuthorForm(TBaseForm *aBase);
  ~TAuthorForm() override;

  // The client rectangle a book needs: its page size.
  TRect getClient(TMetaBook *aBook) const;
  // Takes the base form into the page area at the book's size.
  void TakeBase(TMetaBook *aBook);
  // Gives the base form back: no parent, hidden.
  void ReleaseBase();
  // Sizes the window to the page or, for a page larger than the screen's
  // available area, to that area (keeping room for the frame).
  void FitToScreen();
  // The page display after a page change.
  void PagePaint();

  // Closing the window quits the program (the window the program started
  // with); false while a mode switch closes it.
  bool CanQuit = true;

protected:
  void moveEvent(QMoveEvent *aEvent) override;
  void closeEvent(QCloseEvent *aEvent) override;

private:
  TBaseForm *FBase;
  QScrollArea *FArea;
  QSize FPage;
  QMargins FFrame;
  bool FFramed = false;
};

} // namespace lumora
