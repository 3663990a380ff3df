#pragma once
// Helpers of the text tests: a layout with the standard line-column
// conversions, a position log and caret to drive the store's caret
// operations, stores written as compact item lists, and item lists read
// back in the same form; for the layout a measurer that needs no installed
// font and a painter to wrap with.
//
// Item list form: items separated by blanks, each "text:kind" with the kind
// letters U eaUnKnown, C eaCrlf, A eaAutoRet, W eaWrapped, E eaEof,
// X eaCustom; "|" stands for an empty text ("|:E" is the empty end item).
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "text/Attr.h"
#include "text/Caret.h"
#include "text/CaretInterfaces.h"
#include "text/Drawer.h"
#include "text/EditorIf.h"
#include "text/StdAttr.h"
#include "text/StrAttr.h"
#include "text/TextStore.h"

namespace lumora::test {

// The standard layout, except that unwrapping is only recorded.
class TTestAttr : public TStdAttr {
public:
  using TStdAttr::TStdAttr;

  void UnWrapText(int32_t aIdx) override { UnwrapCalls.append(aIdx); }

  QList<int32_t> UnwrapCalls;
};

class TTestLabelAttr : public TTestAttr {
public:
  using TTestAttr::TTestAttr;
  bool IsLabel() const override { return true; }
};

using TTestLog = TLogPos;

// A caret object whose editing primitives do nothing; the fakes below
// override what their tests watch.
class TNullCaret : public ILCCaret {
public:
  void Clear() override {}
  void JoinLine(int32_t) override {}
  TCaretPos Current() override { return fLog.Loging() ? fLog.LogLC() : Caret; }
  void DeleteChars(int32_t, QString &) override {}
  int32_t DeleteRange(TCaretPos, TCaretPos, QString &) override { return 0; }
  void DeleteLine(bool) override {}
  void SplitLine() override {}
  void SetText(const QString &) override {}
  void InsertString(const QString &) override {}
  void InsertStringWrap(const QString &) override {}
  TCaretPos InsertItemBelow(const QString &, std::unique_ptr<TStrAttr>) override { return {}; }
  bool AtTextEnd() override { return false; }
  bool OnEndItem() override { return false; }
  bool AtLineStart() override { return false; }
  TRect ChangedRect() override { return {}; }
  bool Move(int32_t, int32_t) override { return false; }
  TCaretPos PosToLC(TPoint) override { return {}; }
  void InsertLines(const QString &) override {}
  void ApplyFont(TCanvas &) override {}
  void SetRangeAttr(const TRange &, const TStrAttr &) override {}
  void GetRangeText(TCaretPos, TCaretPos, QString &) override {}
  TCaretPos LCPos() override { return Caret; }
  void SetLCPos(TCaretPos aPos) override { Caret = aPos; }
  QString GetLineText() override { return {}; }
  TAbLog &Log() override { return fLog; }
  void SetLineText(const QString &) override {}
  void SetCaretVisible(bool) override {}

  TCaretPos Caret;

protected:
  TLogPos fLog;
};

class TTestCaret : public TNullCaret {};

inline char KindLetter(TEOLAttr aKind) {
  switch (aKind) {
  case eaUnKnown:
    return 'U';
  case eaCrlf:
    return 'C';
  case eaAutoRet:
    return 'A';
  case eaWrapped:
    return 'W';
  case eaEof:
    return 'E';
  case eaCustom:
    return 'X';
  default:
    return '?';
  }
}

inline TEOLAttr KindOf(QChar aLetter) {
  switch (aLetter.toLatin1()) {
  case 'U':
    return eaUnKnown;
  case 'A':
    return eaAutoRet;
  case 'W':
    return eaWrapped;
  case 'E':
    return eaEof;
  case 'X':
    return eaCustom;
  default:
    return eaCrlf;
  }
}

// The base font of the test stores.
inline std::shared_ptr<TFont> BaseFont(const QString &aFace = QStringLiteral("Gothic"),
                                       int aSize = 12) {
  auto font = std::make_shared<TFont>();
  font->SetName(aFace);
  font->SetSize(aSize);
  font->SetColor(0);
  return font;
}

// A store with the test layout holding the listed items before its end
// item; each item a copy of the end item's format.
template <class A = TTestAttr>
std::unique_ptr<TIFStrings> MakeStore(const QString &aItems = QString(),
                                      std::shared_ptr<TFont> aFont = BaseFont()) {
  auto store = std::make_unique<TIFStrings>(AttrClass<A>(), std::move(aFont), 0.0f);
  TAbStrings &lines = store->GetLines();
  for (const QString &item : aItems.split(u' ', Qt::SkipEmptyParts)) {
    const qsizetype colon = item.lastIndexOf(u':');
    QString text = item.left(colon);
    if (text == u"|") text.clear();
    const TEOLAttr kind = KindOf(item.at(colon + 1));
    lines.InsertItem(lines.Last(), text, store->Attr()->New(lines.Last(), kind));
  }
  return store;
}

// The items in the list form, the end item included.
inline QString Items(IIFStrings &aStore) {
  QStringList out;
  TAbStrings &lines = aStore.GetLines();
  for (int32_t i = 0; i < lines.Count(); ++i) {
    const QString text = lines.Strings(i);
    out << (text.isEmpty() ? QStringLiteral("|") : text) + u':' +
               QChar::fromLatin1(KindLetter(lines.Objects(i)->EOLAttr));
  }
  return out.join(u' ');
}

// The texts of the display lines before the end item: items continue a
// line while they end with eaUnKnown.
inline QStringList LineTexts(IIFStrings &aStore) {
  QStringList lines;
  QString line;
  TAbStrings &items = aStore.GetLines();
  for (int32_t i = 0; i < items.Last(); ++i) {
    line += items.Strings(i);
    if (items.Objects(i)->EOLAttr == eaUnKnown) continue;
    lines << line;
    line.clear();
  }
  return lines;
}

// Every character advances by as many pixels as the canvas's font has
// points, plus the canvas's character spacing (the last character's
// included); a text is as high as the font's point size.
class TFixedMeasure : public TTextMeasure {
public:
  int32_t TextWidth(const TCanvas &aCanvas, const QString &aText) const override {
    return MBLength(aText) * (std::abs(aCanvas.Font().Size()) + aCanvas.GetTextCharacterExtra());
  }
  int32_t TextHeight(const TCanvas &aCanvas, const QString &) const override {
    return std::abs(aCanvas.Font().Size());
  }
};

// A store with layout A, measured by the fixed measurer, whose items are in
// a font of aSize points (characters aSize pixels wide).
template <class A = TStdAttr>
std::unique_ptr<TIFStrings> MakeLayoutStore(const QString &aItems, int aSize = 10) {
  auto store = MakeStore<A>(aItems, BaseFont(QStringLiteral("Gothic"), aSize));
  store->Attr()->SetMeasure(std::make_shared<TFixedMeasure>());
  return store;
}

// A painter of a given width over a scratch canvas.
class TTestDrawer : public IDrawer {
public:
  explicit TTestDrawer(int32_t aWidth) : Width(aWidth) { fBitmap.SetSize(5, 5); }
  using IDrawer::Update;
  TCanvas &Canvas() override { return fBitmap.Canvas(); }
  int32_t DrawWidth() override { return Width; }
  void Update(bool aSelect) override { Updates += aSelect ? 1 : 0; }

  int32_t Width;
  int Updates = 0;

private:
  TBitmap fBitmap;
};

// A text editor setup holding margins and wrapping settings; its
// margin setter hands the margins to Painter as the real one does.
class TTestSpec : public TEditorIf {
public:
  TRect ClipRect() const override { return {}; }
  bool Modified() const override { return false; }
  bool ReadOnly() const override { return false; }
  bool SymbolIndicate() const override { return false; }
  void SetModified(bool) override {}
  void SetMargin(const TRealRect &aValue) override {
    FMargin = aValue;
    ++MarginSets;
    if (Painter) Painter->GetMargin(this, Zoom);
  }
  void SetPopupMenu(TPopupMenu *) override {}
  void SetReadOnly(bool) override {}
  void SetSymbolIndicate(bool) override {}
  IDrawer *CreateDrawer(int, const TRect &, const TRealRect &) override { return nullptr; }
  IAbIO *Construct(TEditorForm *) override { return nullptr; }
  void Close() override {}
  TStrAttr *CurrentAttr() override { return nullptr; }
  void Draw(TCanvas &, int, int) override {}
  bool Empty() const override { return false; }
  IAbIO *IO() override { return nullptr; }
  void RefreshCaret() override {}
  void SetBoundsRect(const TRect &) override {}
  void SetFocus() override {}
  void TextChanged() override {}
  void LoadFromStream(TMetaStream &) override {}
  void SaveToStream(TMetaStream &) override {}

  void SetWordWrap(TTextWrap aWrap) { FWordWrap = aWrap; }

  IDrawer *Painter = nullptr;
  double Zoom = 1.0;
  int MarginSets = 0;
};

// The caret object's editing primitives as the selection calls them:
// every call is recorded with the log's position at that moment.
class TTestEditCaret : public TNullCaret {
public:
  void GetRangeText(TCaretPos aFrom, TCaretPos aTo, QString &aText) override {
    Calls << Call("range", aFrom, aTo);
    aText = RangeText;
  }
  int32_t DeleteRange(TCaretPos aFrom, TCaretPos aTo, QString &aText) override {
    fLog.SetLogLC(aFrom);
    Calls << Call("delete", aFrom, aTo);
    aText.clear();
    return CountAfterDelete;
  }
  void SplitLine() override { Calls << Call("split", fLog.LogLC(), fLog.LogLC()); }

  static QString Call(const char *aName, TCaretPos a, TCaretPos b) {
    return QStringLiteral("%1 %2,%3-%4,%5")
        .arg(QLatin1String(aName))
        .arg(a.Line)
        .arg(a.Col)
        .arg(b.Line)
        .arg(b.Col);
  }

  QString RangeText;
  int32_t CountAfterDelete = 3;
  QStringList Calls;
};

class TTestUndo : public IUndo {
public:
  void Add(uint16_t aOperator, TCaretPos aPos) override {
    Records << QStringLiteral("%1 at %2,%3").arg(aOperator).arg(aPos.Line).arg(aPos.Col);
  }
  void Add(uint16_t aOperator) override { Add(aOperator, {}); }
  bool CanUndo() const override { return false; }
  void Clear() override {}
  void ExecuteUndo() override {}
  bool Enabled() const override { return true; }
  void SetEnabled(bool) override {}
  bool Modified() const override { return false; }
  QStringList Records;
};

} // namespace lumora::test
