#include "text/Attr.h"

#include "platform/graphics/Font.h"
#include "text/StrAttr.h"
#include "text/TextStore.h"

namespace lumora {

std::unique_ptr<TStrAttr> TAttr::New(TEOLAttr aEOL) {
  auto attr = std::make_unique<TStrAttribute>(this);
  attr->EOLAttr = aEOL;
  return attr;
}

std::unique_ptr<TStrAttr> TAttr::New(int32_t aPreLine, TEOLAttr aEOL) {
  const TStrAttr *source = FText->GetItemAttr(aPreLine);
  std::unique_ptr<TStrAttr> attr = New(aEOL == eaAuto ? eaCrlf : aEOL);
  if (!source) return attr;
  attr->Assign(*source);
  if (aEOL != eaAuto) attr->EOLAttr = aEOL;
  attr->LineId = aPreLine;
  if (attr->Font()) attr->SetCelHeight(float(attr->Font()->Size()));
  return attr;
}

QString TAttr::GetText(const TStrAttr *aObj) const {
  return FText->TextOfAttr(aObj);
}

} // namespace lumora
