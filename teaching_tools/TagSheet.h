#pragma once
// The sticky note "ふせん": several lines of rich text on the page as real
// controls over the page surface: a title bar 20 high with a "-" button,
// and a rich-text box below it. It folds to a 20 x 20 square (only the
// button shows), is dragged by its title bar (each release locks or
// unlocks the text), and a double click in the box shows an on-screen
// keyboard below the note (above it near the bottom of the page), hidden
// again when the box loses the focus. The object draws nothing on the
// page: its polygon follows the controls and its face colour is the box's
// (see-through when uncoated). The controls show while the note's page is
// open; a note read with a book's pages waits hidden for its page.
//
// Record: the drawable options, then the box's text in the box's own rich
// format (HTML, UTF-8) up to the last byte of the record but one, and the
// folded byte. A record below version 2.0 holds neither.
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>
#include <memory>

#include "figures/CustomRect.h"
#include "teaching_tools/TextToolClasses.h"

namespace lumora {

// The on-screen keyboard of a sticky note: keys that type into its box.
class TTouchKeyboard : public QWidget {
public:
  TTouchKeyboard(QTextEdit *aTarget, QWidget *aParent);

private:
  QPointer<QTextEdit> FTarget;
};

class TTagSheet : public TCustomRect {
  LUMORA_OBJECT(TTagSheet, TCustomRect)
public:
  static constexpr const char16_t *kKindName = u"ふせん";
  static constexpr int kBar = 20;
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  ~TTagSheet() override;

  QWidget *ToolBar() const { return FToolBar; }
  QTextEdit *Memo() const { return FMemo; }
  QPushButton *MinimamButton() const { return FMinimamButton; }
  // None until the keyboard is first shown.
  QWidget *TouchKeyboard() const { return FTouchKeyboard; }
  bool Minimized() const { return minimized; }
  // The note's text without its formatting (also for a note without
  // controls, from the text it was read with).
  QString PlainText() const;
  // The note's text with its formatting, in the box's rich format.
  QString RichText() const;

  // Folds or opens the note (the "-" button).
  void ToggleMinimized();
  // Places the controls for the folded or the open note.
  void LayoutControls();
  // The keyboard shown below the box, or above the title bar when it would
  // pass the bottom of the page.
  void ShowKeyboard();
  void HideKeyboard();

  // Dragging by the title bar, in the bar's coordinates.
  void BarDown(QPoint aPos);
  void BarMove(QPoint aPos);
  void BarUp();

  using TCustomRect::DrawObj;
  // The box takes the note's face colour; the controls are laid out.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // The controls show when the note is shown (atShow).
  void Open(int aPNo) override;
  void Close() override;
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  // The rectangle figure's shape rule (TCustomRect::RectangleCheck and
  // RectangleFormat).
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  bool eventFilter(QObject *aWatched, QEvent *aEvent);

protected:
  TTagSheet() : TTagSheet(DefaultParam()) {}
  explicit TTagSheet(const TObjParam &aParam);

private:
  QPointer<QWidget> FToolBar;
  QPointer<QTextEdit> FMemo;
  // The memo and its viewport as the objects the filter watches: while the
  // memo is being destroyed their events still arrive, and the memo is no
  // longer a text edit to be asked for its viewport.
  QPointer<QObject> FWatchedMemo, FWatchedViewport;
  QPointer<QPushButton> FMinimamButton;
  // Made at its first showing, on the page surface the controls were made
  // on.
  QPointer<QWidget> FTouchKeyboard;
  QPointer<QWidget> FKeyboardParent;
  std::unique_ptr<QObject> FFilter;
  // The text read while there are no controls (no widget application).
  QByteArray FStoredText;
  bool minimized = false;
  bool mdownFlag = false;
  QPoint basePos;
  TRect baseRect;
};

} // namespace lumora
