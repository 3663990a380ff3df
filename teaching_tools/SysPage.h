#pragma once
// The page-property object "ページプロパティ" of legacy books. A legacy page
// holds one; reading its record hands the page's two notes (text and font)
// to the system text boxes of the book's work page, and the legacy reader
// gives the page the object's face colour and coating instead of adding it
// (its form type holds otSystem). It is invisible, never hit, never drawn
// and never written, so a book saved afterwards holds no such object.
//
// Legacy record, after the drawable option block:
//   8 bytes (only when the header's ObjValue is above 1000), skipped
//   a tagged picture, dropped
//   note 0: font record, text string
//   note 1: font record, text string
//   a text string and a tagged picture, dropped
#include <QString>

#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"
#include "core/model/KindNames.h"

namespace lumora {

class TFont;
class TObjClassList;

class TSys_Page : public TDrawObj {
  LUMORA_OBJECT(TSys_Page, TDrawObj)
public:
  static constexpr const char16_t *kKindName = kinds::PageProperty.utf16();
  // The face every note is set in, whatever the record names.
  static constexpr const char16_t *kNoteFace = u"MS Pゴシック";

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // The maker TPagePropMake in every mode; no executor.
  void CreateMode(TSysMode aMode) override;
  void DrawDragImage(TCanvas &, const TGrabRect &) override {}
  void HideDragImage(TCanvas &, const TGrabRect &) override {}
  using TDrawObj::DrawObj;
  void DrawObj(TCanvas &, std::span<const TRealPoint>) override {}
  // Writes nothing, not even the record header.
  void SaveToStream(TStream &) override {}
  // Reads the legacy record (see above); ObjValue ends as
  // (ObjValue mod 1000) + 11000 and the object locked.
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &) override {}
  void ZoomDraw(TCanvas &, double, int, int) override {}
  bool PtInObj(TPoint) override { return false; }
  bool CheckForm(int, std::span<const TRealPoint>, TPoint &) override { return true; }
  TGrabRect FormatGrab(int, TPoint, const TGrabRect &pDragRect, int) override { return pDragRect; }

  // Gives note aNo (0 or 1) to the system text box aNo of the work page of
  // the current book of the context the page was made in: the bounds of the
  // author window's note strip (when the window exists), the note's
  // margins, and the text in aFont with its face replaced by kNoteFace.
  // Nothing without a work page or that text box.
  void SetSysMemo(int aNo, const QString &aText, const TFont &aFont) const;

protected:
  TSys_Page();
  explicit TSys_Page(const TObjParam &pParam);
};

// The page-property object's maker: the drawable maker, unchanged.
class TPagePropMake : public TMakeObj {
public:
  using TMakeObj::TMakeObj;
};

void RegisterSysPage(TObjClassList &aList);

} // namespace lumora
