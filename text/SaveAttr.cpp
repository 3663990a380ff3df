/*
 * Keeps one owned copy of the attributes per canvas, paired by index across two vectors; Add looks
 * a canvas up through Get first, so none is listed twice.
 */
#include "text/SaveAttr.h"

#include "text/Attr.h"
#include "text/StrAttr.h"

namespace lumora {

TSaveAttr::~TSaveAttr() = default;

TStrAttr *TSaveAttr::Get(const TCanvas *aCanvas) const {
  for (size_t i = 0; i < FCanvasList.size(); ++i)
    if (FCanvasList[i] == aCanvas) return FAttrList[i].get();
  return nullptr;
}

TStrAttr *TSaveAttr::Add(const TCanvas *aCanvas, const TStrAttr &aAttr) {
  if (TStrAttr *copy = Get(aCanvas)) {
    if (!copy->Equal(&aAttr)) copy->Assign(aAttr);
    return copy;
  }
  // The kind passed here is provisional, since Assign overwrites it.
  std::unique_ptr<TStrAttr> copy = FAttr->New(0, eaCrlf);
  copy->Assign(aAttr);
  FCanvasList.push_back(aCanvas);
  FAttrList.push_back(std::move(copy));
  return FAttrList.back().get();
}

} // namespace lumora
