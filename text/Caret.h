#pragma once
// The caret object of a text edited in place, and its position log.
//
// The caret object sits between the input control and the text store: it
// knows the caret's line-column position, converting to and from the
// control's caret pixel position through the store's layout, and offers the
// editing primitives. Edits run inside transactions of the position log:
// while one is open, every primitive works at the log's position, the
// control's caret is hidden and stays where it was, and the log records the
// area touched; closing the outermost transaction moves the caret once, to
// the log's position, and shows it. Pixels are thus computed twice per
// transaction, not once per primitive.
#include <QString>
#include <QStringList>
#include <memory>

#include "text/CaretInterfaces.h"

namespace lumora {

class IDrawer;
class IIFStrings;
class TAttr;
class TBitmap;

class TLogPos final : public TAbLog {
public:
  int32_t Col() const override { return FCurrent.Col; }
  int32_t Line() const override { return FCurrent.Line; }
  TCaretPos LogLC() const override { return FCurrent; }
  void SetCol(int32_t aValue) override;
  void SetLine(int32_t aValue) override;
  void SetLogLC(TCaretPos aValue) override;
  TCaretPos BottomRight() const override { return FBottomRight; }
  bool MultiLine() const override { return FTopLeft.Line != FBottomRight.Line; }
  TCaretPos TopLeft() const override { return FTopLeft; }
  // The outermost BeginLog takes the caret's position and hides the caret.
  void BeginLog(ILCCaret *aLCCaret) override;
  // The outermost EndLog (or one without a BeginLog) moves the caret to the
  // log's position and shows it.
  void EndLog() override;
  bool Loging() const override { return FDepth > 0; }
  bool Move(int32_t aLine, int32_t aCol) override;

private:
  TCaretPos FBottomRight;
  ILCCaret *FCaret = nullptr; // of the outermost transaction; kept after it closes
  TCaretPos FCurrent;
  int32_t FDepth = 0;
  TCaretPos FTopLeft;
};

class TAbCaret final : public ILCCaret {
public:
  // Keeps the store and the painter (neither owned) and makes the log.
  TAbCaret(IIFStrings &aText, IDrawer &aDrawer);
  ~TAbCaret();
  TAbCaret(const TAbCaret &) = delete;
  TAbCaret &operator=(const TAbCaret &) = delete;

  IIFStrings &IFText() const { return *FIFText; }
  ICaretIO *CaretIO() const { return FCaretIO; }
  void SetCaretIO(ICaretIO *aValue) { FCaretIO = aValue; }
  // The top of the selection when there is one, else Current().
  TCaretPos SelectedPos();

  void Clear() override;
  void JoinLine(int32_t aLine) override;
  TCaretPos Current() override;
  void DeleteChars(int32_t aCount, QString &aText) override;
  int32_t DeleteRange(TCaretPos aFrom, TCaretPos aTo, QString &aText) override;
  void DeleteLine(bool aUnwrap) override;
  void SplitLine() override;
  void SetText(const QString &aText) override;
  void InsertString(const QString &aText) override;
  void InsertStringWrap(const QString &aText) override;
  TCaretPos InsertItemBelow(const QString &aText, std::unique_ptr<TStrAttr> aAttr) override;
  bool AtTextEnd() override;
  bool OnEndItem() override;
  bool AtLineStart() override;
  TRect ChangedRect() override;
  bool Move(int32_t aLine, int32_t aCol) override;
  TCaretPos PosToLC(TPoint aPoint) override;
  void InsertLines(const QString &aText) override;
  void ApplyFont(TCanvas &aCanvas) override;
  void SetRangeAttr(const TRange &aRange, const TStrAttr &aAttr) override;
  void GetRangeText(TCaretPos aFrom, TCaretPos aTo, QString &aText) override;
  TCaretPos LCPos() override;
  void SetLCPos(TCaretPos aPos) override;
  QString GetLineText() override;
  TAbLog &Log() override { return FLog; }
  void SetLineText(const QString &aText) override;
  void SetCaretVisible(bool aValue) override;

private:
  TAttr &Layout() const;
  // The canvas positions are measured on: the control's, or a scratch one.
  TCanvas &MeasureCanvas();
  // The text of display line aLine.
  QString LineTextAt(int32_t aLine);
  // The last item of the current display line: the item that ends it.
  int32_t LineEndItem();
  // Removes the emptied item aItem, handing its line end to the item before.
  void RemoveEmptied(int32_t aItem);
  // One step of DeleteChars; answers the characters it used up (0: nothing
  // could be deleted).
  int32_t DeleteStep(int32_t aCount, QString &aText);
  // Carries the log's column, counted from the start of its display line
  // before a rewrap, onto the wrapped lines.
  void FixColumn();

  ICaretIO *FCaretIO = nullptr;
  IIFStrings *FIFText;
  TLogPos FLog;
  IDrawer *FDrawer;
  // Where the caret stands while no input control is attached.
  TCaretPos FDetachedPos;
  std::unique_ptr<TBitmap> FScratch;
};

// Splits a text at CR LF, CR or LF; a final line break adds no empty line.
QStringList SplitTextLines(const QString &aText);

} // namespace lumora
