#pragma once
// The multi-line text objects of the "文字" palette section: the text box
// "文字編集", its page-bound variant "Sys文字編集" (the two notes every page
// holds, edited in the author window's note panels) and the older memo
// "メモ", which is stored back as a text box. A text box clips its text to
// its rectangle; a memo does not. New text boxes take the font and vertical
// position of the [文字編集] settings; a memo has a left margin of 1 mm.
#include "core/model/KindNames.h"
#include "platform/graphics/Font.h"
#include "text/CustomEditor.h"
#include "text/TextObjects.h"

namespace lumora {

// The record a new text object of kind aKind starts from: layer 10,
// priority 50, shown, a black line 1 wide, coated white, 8 grips, object
// value aObjValue.
TObjParam TextParam(const QString &aKind, int32_t aObjValue);

// The text record of a label or memo stored before 2.0.
struct TOldTextRecord {
  TFont Font;
  QString Text;
};
// Its font ("ＭＳ ゴシック" 24 unless the record names others), seven
// bytes of settings no longer used, and its text.
TOldTextRecord ReadOldText(TMetaStream &aStream);

class TEditorObj : public TCustomEditor {
  LUMORA_OBJECT(TEditorObj, TCustomEditor)
public:
  static constexpr bool kReMadeAfterCopy = true;
  static constexpr const char *kIconSvg = "textbox.svg";
  static constexpr const char16_t *kKindName = kinds::TextBox.utf16();
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  ~TEditorObj() override;

  // The setup's margins (millimetres).
  virtual void SetMargin(const TRealRect &aValue);

  void ReMake() override;
  using TCustomEditor::DrawObj;
  // Frame and background, then the text clipped to the rectangle.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // "ファイル名" [file]: a ".txt" file (any case) replaces the first item
  // of the text; a missing or unreadable one answers False and changes
  // nothing. The file is read as UTF-8 when valid, else as code page 932;
  // text code page 932 cannot hold is refused (False). "固有値" from
  // another text box pours the source's items in; a value replaces the
  // first item by its lines.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;

protected:
  TEditorObj() : TEditorObj(DefaultParam()) {}
  explicit TEditorObj(const TObjParam &aParam);
};

class TSysEditor : public TEditorObj {
  LUMORA_OBJECT(TSysEditor, TEditorObj)
public:
  // Its copy is not laid out again.
  static constexpr bool kReMadeAfterCopy = false;
  static constexpr const char16_t *kKindName = kinds::SysText.utf16();
  static TObjInfo GetObjInfo();

  using TEditorObj::DrawObj;
  // Only the text, at point 0.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // The note panel's rectangle: the eight points follow it.
  void SetBoundsRect(const TRect &aRect) override;

protected:
  TSysEditor();
};

class TMemoObj : public TCustomEditor {
  LUMORA_OBJECT(TMemoObj, TCustomEditor)
public:
  static constexpr const char *kIconSvg = "memo.svg";
  static constexpr const char16_t *kKindName = kinds::Memo.utf16();
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  ~TMemoObj() override;

  using TCustomEditor::DrawObj;
  // Frame, background and text, not clipped.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // Stored as a text box "文字編集".
  void SaveToStream(TStream &aStream) override;
  // Records below version 2.0 carry the memo's older text record: font,
  // four unused values and the text; margins 0 and no kinsoku then, and
  // the old digit and symbol codes of the text become arithmetic-font runs.
  void LoadOption(TMetaStream &aStream) override;
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // Its lines are not clipped to its box, but the page shows an object
  // only inside its box: after an edit the box grows to hold every line.
  void EndEdit() override;

protected:
  TMemoObj() : TMemoObj(DefaultParam()) {}
  explicit TMemoObj(const TObjParam &aParam);

private:
  bool FReleasing = false;
};

} // namespace lumora
