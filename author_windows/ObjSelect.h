#pragma once
// The palette window made at start-up: the palette of PaletteWindow.h with
// the character-entry box. While a label is edited in place the palette
// turns into "文字入力のボックス": a grid of the math font's digits,
// operators, brackets, units and symbols (group "文字選択"), and for a
// label also the fraction entry "分数". A click puts the entry's code into
// the edited text in the math font, or into the fraction input box while
// that is open; the fraction entry opens that box, docked at the bottom of
// the palette. Presses in the palette do not end the edit meanwhile.
#include <QString>
#include <vector>

#include "author_windows/PaletteWindow.h"

namespace lumora {

class TEditorIf;

// One entry of the character-entry box: what the grid shows under its
// picture, and the code a click inserts.
struct TLetterEntry {
  QString Caption;
  QString Code;
};
// The entries in the box's order, without the fraction entry.
const std::vector<TLetterEntry> &LetterEntries();

class TObjSelect : public TStampSelectW {
public:
  // The fraction entry: its caption and hint.
  static constexpr const char16_t *kFractionCaption = u"分数";
  static constexpr const char16_t *kLetterTitle = u"文字入力のボックス";

  explicit TObjSelect(TCoreContext &aContext, QWidget *aParent = nullptr);
  ~TObjSelect() override;

  // Opens the box for an editor: the title the palette showed is kept
  // (empty when it was hidden), a box open for another object is closed,
  // and the palette shows the entries under the title "文字入力のボックス".
  void ShowLetterWin(TEditorIf *aSpec, TCommonObj *aObj) override;
  // Only while the box shows: the fraction box and the palette close, and
  // when the palette showed a list before, it shows the page list again.
  void HideLetterWin() override;
  // Fills the small list with the entries; the fraction entry after "＝"
  // for a label that is not a place-value cell "位取セル".
  void SetupLetterWin();
  // A click on an entry (the active one).
  void SelectLetter() override;
  // The edited object and its setup are forgotten with the box.
  void SetPageList(const QString &aTitle, int aActive) override;

  QString wSaveTitle;
  TCommonObj *FObj = nullptr;
  TEditorIf *EditorIf = nullptr;

protected:
  // The palette closes, then the fraction box.
  void closeEvent(QCloseEvent *aEvent) override;

private:
  // Lays the palette out again around the fraction box.
  void Relayout();
};

} // namespace lumora
