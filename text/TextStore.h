#pragma once
// The text store of every text-bearing page object: an ordered list of text
// items, each a run of characters in one format that either continues its
// display line or ends it (its attributes' end kind). The last item is
// always the end-of-text item (eaEof, normally empty); no item holds a line
// break.
//
// Stored record (little-endian), written into the text object's record:
//   Int32 N, then N bytes of item list:
//     Int32 T, then T bytes: every item's text followed by CR LF, in code
//       page 932 (the end-of-text item included);
//     Int32 C, the number of items;
//     C attribute records (TStrAttribute), in item order.
//
// Reading mends what it can instead of refusing the text: decoded lines are
// paired with the stored attribute records without reading past the item
// list (a line without a record takes the attributes of the line before, a
// record without a line is skipped), and a loaded store always ends with
// exactly one empty end-of-text item. A size N of 0 or less, or one reaching
// past the end of the stream, leaves the store as it was and consumes the
// Int32 only. An error inside the item list (a font record without face or
// size, a record cut short) raises and also leaves the store as it was; the
// stream is then already behind the N bytes.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Types.h"
#include "text/Attr.h"
#include "text/EditorTypes.h"
#include "text/StrAttr.h"

namespace lumora {

class ILCCaret;
class TFont;
class TMetaStream;

// The items: each entry a text and its attributes, which the list owns.
class TAbStrings {
public:
  explicit TAbStrings(TAttr *aAttr = nullptr) : FAttr(aAttr) {}
  TAbStrings(const TAbStrings &) = delete;
  TAbStrings &operator=(const TAbStrings &) = delete;

  // The number of items, and the index of the end-of-text item.
  int32_t Count() const { return int32_t(fItems.size()); }
  int32_t Last() const { return Count() - 1; }
  const QString &Strings(int32_t i) const { return fItems.at(size_t(i)).Text; }
  void SetStrings(int32_t i, const QString &aText) { fItems.at(size_t(i)).Text = aText; }
  TStrAttr *Objects(int32_t i) const { return fItems.at(size_t(i)).Attr.get(); }
  // Replaces the attributes of item i, freeing the old ones.
  void SetObjects(int32_t i, std::unique_ptr<TStrAttr> aAttr);
  // Raw list operations, without the end-of-text rules.
  void InsertObject(int32_t i, const QString &aText, std::unique_ptr<TStrAttr> aAttr);
  void AddObject(const QString &aText, std::unique_ptr<TStrAttr> aAttr);
  void Clear() { fItems.clear(); }
  // The index of the item holding aAttr; -1 when none.
  int32_t IndexOfObject(const TStrAttr *aAttr) const;

  // Inserts after item a, but never after the end-of-text item; sets
  // aAttr's LineId to the index it gets and answers that index.
  int32_t InsertItem(int32_t a, const QString &aText, std::unique_ptr<TStrAttr> aAttr);
  // A new item holding aStr, copied from item aPos.Line with kind eaCrlf,
  // placed by InsertItem; answers (its index, character count of aStr).
  TCaretPos Append(TCaretPos aPos, const QString &aStr);
  // Inserts aStr into item aPos.Line at column aPos.Col (clamped to the
  // item); at or past the end-of-text item into a new item made before it
  // first. Answers the position behind the inserted text. An empty aStr
  // changes nothing and answers aPos.
  TCaretPos Insert(TCaretPos aPos, const QString &aStr);
  // Item aId2's text := text aId1 + text aId2, and item aId1 goes. Nothing
  // for indices out of range, equal indices or the end-of-text item as aId1.
  void Concat(int32_t aId1, int32_t aId2);
  // Removes item aIdx; never the end-of-text item.
  void Delete(int32_t aIdx);
  // The item texts one per line (CR LF, code page 932), without the
  // end-of-text item. Raises EFOpenError naming the file when it cannot be
  // written.
  void SaveToFile(const QString &aFileName) const;
  void LoadFromStream(TMetaStream &aStream);
  void SaveToStream(TMetaStream &aStream) const;
  // Texts of older versions hold the private codes of the digit and symbol
  // font in the faces "ZIzidUV" and "ＭＳ ゴシック": every such item becomes
  // one item per run, each a copy of the source's attributes, the code runs
  // holding the key letter in face aFontName. The last run takes the
  // source's kind, the others continue its line (a custom item's runs stay
  // custom), so display lines and their columns are kept. A store holding
  // no code in those faces is left as it is, so running it again changes
  // nothing.
  void SplitPrivateRuns(const QString &aFontName);

  TAttr *FAttr; // makes new attributes; not owned

private:
  struct TItem {
    QString Text;
    std::unique_ptr<TStrAttr> Attr;
  };
  // A copy of aSource's attributes made by the layout.
  std::unique_ptr<TStrAttr> CopyOf(const TStrAttr &aSource, TEOLAttr aKind) const;
  // Makes the last item the one empty end-of-text item.
  void MendEnd();

  std::vector<TItem> fItems;
};

// The store as the layout, painter, caret, input control and editor setup
// reach it.
class IIFStrings {
public:
  virtual ~IIFStrings() = default;

  virtual TRect GetCanvasRect() const = 0;
  virtual int32_t GetBottomLine() const = 0;
  virtual int32_t GetDrawTop() const = 0;
  // Text and attributes of item i; an index out of range reads the nearest item.
  virtual QString GetItemText(int32_t i) const = 0;
  virtual TStrAttr *GetItemAttr(int32_t i) const = 0;
  virtual QString TextOfAttr(const TStrAttr *aAttr) const = 0;
  virtual TAbStrings &GetLines() = 0;
  virtual void SetBottomLine(int32_t aValue) = 0;
  virtual void SetCanvasRect(const TRect &aRect) = 0;
  virtual void SetDrawTop(int32_t aValue) = 0;
  virtual void SetItemText(int32_t i, const QString &aText) = 0;
  virtual void SetItemAttr(int32_t i, std::unique_ptr<TStrAttr> aAttr) = 0;
  virtual void AssignText(const IIFStrings &aSrc) = 0;
  virtual void AddItemAtCaret(const QString &aText, std::unique_ptr<TStrAttr> aAttr) = 0;
  virtual TAttr *Attr() const = 0;
  virtual int32_t CanvasWidth() const = 0;
  virtual void ClearAttr() = 0;
  virtual int32_t ClearText() = 0;
  virtual void DeleteItem(int32_t i) = 0;
  // The index of the end-of-text item (items besides it).
  virtual int32_t Count() const = 0;
  virtual void RenumberFrom(int32_t a, int32_t aStep) = 0;
  virtual void AddImport(const QString &aText, const TFont *aFont) = 0;
  virtual void ClearImport(const QString &aText) = 0;
  virtual void ImportText(const QString &aText, int32_t aid) = 0;
  virtual int32_t ImportLine(const QString &aText, int32_t aid) = 0;
  virtual void Import(const QStringList &aTextList, const TFont *aFont) = 0;
  virtual void Import(const QStringList &aTextList, int32_t aLine) = 0;
  virtual void InsertAtCaret(const QString &aStr) = 0;
  virtual int32_t InsertWrap(int32_t aId, const QString &aStr,
                             std::unique_ptr<TStrAttr> aStrAttr) = 0;
  virtual void InsertItemAtCaret(const QString &aText, std::unique_ptr<TStrAttr> aAttr) = 0;
  virtual bool IsLastItem(int32_t i) const = 0;
  virtual void PointOf(TCaretPos aPos, TPoint &aPoint) = 0;
  virtual void ChangedRect(TRect &aRect) = 0;
  virtual void SetCaret(ILCCaret *aCaret) = 0;
  virtual void SetRangeAttr(const TRange &aRange, const TStrAttr &aAttr) = 0;
  virtual int32_t TextWidth(const QString &aStr) = 0;
  virtual QString UnwrapParagraph(int32_t i) = 0;
  virtual void RenumberAfter(int32_t a) = 0;
  virtual void LoadFromStream(TMetaStream &aStream) = 0;
  virtual void SaveToStream(TMetaStream &aStream) const = 0;
};

// Makes the layout object of a store (the text object's layout class).
using TAttrClass = std::function<std::unique_ptr<TAttr>(IIFStrings &)>;
template <class A> TAttrClass AttrClass() {
  return [](IIFStrings &aText) { return std::make_unique<A>(aText); };
}

class TIFStrings final : public IIFStrings {
public:
  // An empty store without a layout: it ignores stored texts.
  TIFStrings();
  // A store with a layout of class aAttrClass holding one end-of-text item
  // whose font is aFont itself (shared, so that it follows later changes of
  // the editor setup's base font) and whose spacing is aExtra.
  TIFStrings(const TAttrClass &aAttrClass, std::shared_ptr<TFont> aFont, float aExtra);
  ~TIFStrings() override;

  // Told nothing by the store itself; the input control sets it to its repaint.
  void SetOnChange(std::function<void()> aOnChange) { FOnChange = std::move(aOnChange); }

  TRect GetCanvasRect() const override { return FCanvasRect; }
  int32_t GetBottomLine() const override { return FBottomLine; }
  int32_t GetDrawTop() const override { return FDrawTop; }
  QString GetItemText(int32_t i) const override;
  TStrAttr *GetItemAttr(int32_t i) const override;
  QString TextOfAttr(const TStrAttr *aAttr) const override;
  TAbStrings &GetLines() override { return FLines; }
  void SetBottomLine(int32_t aValue) override { FBottomLine = aValue; }
  void SetCanvasRect(const TRect &aRect) override { FCanvasRect = aRect; }
  void SetDrawTop(int32_t aValue) override { FDrawTop = aValue; }
  void SetItemText(int32_t i, const QString &aText) override;
  void SetItemAttr(int32_t i, std::unique_ptr<TStrAttr> aAttr) override;
  // Copies every item of aSrc, each with attributes of its own.
  void AssignText(const IIFStrings &aSrc) override;
  // Inserts an item after the item at the caret's position and moves the
  // log behind it. Without a caret nothing happens.
  void AddItemAtCaret(const QString &aText, std::unique_ptr<TStrAttr> aAttr) override;
  TAttr *Attr() const override { return FAttr.get(); }
  int32_t CanvasWidth() const override { return FCanvasRect.Width(); }
  // Detaches the layout from its editor setup and frees it; the items'
  // attributes are told they have none.
  void ClearAttr() override;
  // Leaves one empty item carrying a copy of the last item's attributes;
  // with fewer than 2 items answers Count() and changes nothing, else 0.
  int32_t ClearText() override;
  void DeleteItem(int32_t i) override { FLines.Delete(i); }
  int32_t Count() const override { return FLines.Last(); }
  void RenumberFrom(int32_t a, int32_t aStep) override;
  void AddImport(const QString &aText, const TFont *aFont) override;
  void ClearImport(const QString &) override {}
  void ImportText(const QString &aText, int32_t aid) override;
  // ImportText, answering the item the text ended in, so that a next text
  // can continue after it.
  int32_t ImportTextAt(const QString &aText, int32_t aid);
  int32_t ImportLine(const QString &aText, int32_t aid) override;
  void Import(const QStringList &aTextList, const TFont *aFont) override;
  void Import(const QStringList &aTextList, int32_t aLine) override;
  void InsertAtCaret(const QString &aStr) override;
  int32_t InsertWrap(int32_t aId, const QString &aStr, std::unique_ptr<TStrAttr> aStrAttr) override;
  void InsertItemAtCaret(const QString &aText, std::unique_ptr<TStrAttr> aAttr) override;
  bool IsLastItem(int32_t i) const override { return i >= FLines.Count() - 1; }
  void PointOf(TCaretPos aPos, TPoint &aPoint) override;
  void ChangedRect(TRect &aRect) override;
  void SetCaret(ILCCaret *aCaret) override { FCaret = aCaret; }
  void SetRangeAttr(const TRange &aRange, const TStrAttr &aAttr) override;
  int32_t TextWidth(const QString &aStr) override;
  QString UnwrapParagraph(int32_t i) override;
  void RenumberAfter(int32_t a) override { RenumberFrom(a, 1); }
  void LoadFromStream(TMetaStream &aStream) override;
  void SaveToStream(TMetaStream &aStream) const override;

private:
  // The item i clamped to the items there are; -1 for an empty store.
  int32_t Clamp(int32_t i) const;
  // Width of aStr in the format of item aItem.
  int32_t WidthIn(int32_t aItem, const QString &aStr) const;
  // The index position of the log's (or, outside a transaction, the caret's) position.
  TCaretPos CaretIndex(bool aForInsert);
  // Splits item i at column c into two items of the same format, the first
  // ending with eaUnKnown; answers whether it split.
  bool SplitItem(int32_t i, int32_t c, bool aKeepCustom);
  void ApplyAttr(int32_t i, const TStrAttr &aAttr);
  // SetRangeAttr on a store that has a layout and items.
  void FormatRange(const TRange &aRange, const TStrAttr &aAttr);
  // Private codes entered into the faces of older texts are held the way
  // loading reads them back (SplitPrivateRuns), so that a saved text reads
  // back as it was. It keeps every display line and column, so positions
  // held as line and column stay right.
  void KeepPrivateCodesAsRead();
  // Pours aText into the items from aid on (ImportText, ImportLine).
  int32_t Pour(const QString &aText, int32_t aid, bool aToParagraphEnd);

  TRect FCanvasRect;
  ILCCaret *FCaret = nullptr;
  int32_t FDrawTop = 0;
  int32_t FBottomLine = 0;
  std::unique_ptr<TAttr> FAttr; // declared before the items, which refer to it
  TAbStrings FLines;
  std::function<void()> FOnChange;
};

} // namespace lumora
