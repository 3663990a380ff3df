/*
 * Test object kinds that keep what loading a legacy book does to them in public fields, for a test
 * to inspect. Their catalogue entries are copies of TPlainRect's with another name and form type.
 * The group and the animator fill their names from the stream in LoadOption_Old.
 */
#include "tests/kinds/LegacyKinds.h"

#include "core/model/CoreContext.h"
#include "core/stream/MetaStream.h"

namespace lumora::test {
namespace {

TObjInfo PlainInfo(const QString &aKind, TFormType aForm) {
  TObjInfo info = TPlainRect::GetObjInfo();
  info.Name = aKind;
  info.FormType = aForm;
  return info;
}

} // namespace

TObjInfo TLegacyPageClear::GetObjInfo() {
  return PlainInfo(QString::fromUtf16(kPageClearKind), {otStamp});
}

TLegacyPageClear::TLegacyPageClear() : MadeWithStampSize(TCoreContext::Get().CreatingStampSize) {
  FPolygon = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
}

void TLegacyPageClear::Move(TRealPoint aOffset) {
  Moved = {Moved.rx + aOffset.rx, Moved.ry + aOffset.ry};
  TPlainRect::Move(aOffset);
}

TObjInfo TLegacyGroup::GetObjInfo() {
  return PlainInfo(QString::fromUtf16(kGroupKind), {otAction});
}

void TLegacyGroup::LoadOption_Old(TMetaStream &aStream) {
  int32_t n = 0;
  aStream.ReadBuffer(n);
  // Checks the count before the loop, at four bytes a name, the length that even an empty one
  // takes.
  CheckReadable(aStream, n, 4);
  for (int32_t i = 0; i < n; ++i) {
    QString name;
    aStream.ReadBuffer(name);
    Names << name;
  }
}

TObjInfo TLegacyAnimator::GetObjInfo() {
  return PlainInfo(QString::fromUtf16(kAnimatorKind), {otSurface});
}

void TLegacyAnimator::LoadOption_Old(TMetaStream &aStream) {
  aStream.ReadBuffer(Linked);
}

void TLegacyAnimator::AddNewObj(std::unique_ptr<TCommonObj> aObj, int32_t aTime) {
  // Hidden first, because aObj is empty after the move below; it must not be null.
  aObj->SetVisible(false);
  Keys.emplace_back(std::move(aObj), aTime);
}

void RegisterLegacyKinds(TObjClassList &aList) {
  aList.Add<TLegacyPage>();
  aList.Add<TLegacyTape>();
  aList.Add<TLegacyPageClear>();
  aList.Add<TLegacyGroup>();
  aList.Add<TLegacyAnimator>();
}

} // namespace lumora::test
