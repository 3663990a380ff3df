#pragma once
// The text objects as the program installs them: their classes (text box
// "文字編集", system text box "Sys文字編集", memo "メモ", label "ラベル") registered after
// the shell's, the text settings read, the format dialog made at start-up
// and the author window's services for the editor window.
namespace lumora {

class TCoreContext;
class TObjClassList;

// Registers the text box, the system text box, the memo, the label, the
// speech balloon and the text table with its cells.
void RegisterTextObjects(TObjClassList &aList);
// The text objects in the running program of aContext: their settings read
// from its settings file, the format dialog made at start-up and the author
// window's services for the editor window.
void InstallTextObjects(TCoreContext &aContext);

} // namespace lumora
