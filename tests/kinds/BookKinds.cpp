/*
 * Supplies the memo of the test books and registers the plain kinds. The memo answers one query
 * and keeps the arguments of one command, passing other names on to TTestRect. Its paint draws
 * nothing and only records.
 */
#include "tests/kinds/BookKinds.h"

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/DrawingsPutOff.h"
#include "tests/kinds/PartKinds.h"

namespace lumora::test {

TObjInfo TBookTestMemo::GetObjInfo() {
  TObjInfo info = TTestRect::GetObjInfo();
  // The catalogue number, class name, form and ability stay those of TTestRect.
  info.Name = QString::fromUtf16(kSysTextKind);
  return info;
}

TBookTestMemo::TBookTestMemo() : TTestRect(DefaultParam(QString::fromUtf16(kSysTextKind))) {}

bool TBookTestMemo::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringLiteral("固有値")) return TTestRect::Value(aCommand, aArg);
  aArg = {Param.Text};
  return true;
}

bool TBookTestMemo::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringLiteral("レイアウト")) return TTestRect::Data(aCommand, aArg);
  Layout = aArg;
  return true;
}

void TBookTestMemo::Paint(TCanvas &) {
  gLog << QStringLiteral("memo ") + Name;
  // Stays -1 when the memo has no context, the same value as before a first paint.
  OwedWhenPainted = Context() ? OwedDrawings(*Context()) : -1;
}

void RegisterPlainBookKinds(TObjClassList &aList) {
  aList.Add<TBookTestBook>();
  aList.Add<TBookTestPage>();
  aList.Add<TPlainRect>();
  aList.Add<TPlainStill>();
  aList.Add<TPlainMemo>();
  aList.Add<TPlainStamp>();
  aList.Add<TTestPictureStamp>();
  aList.Add<TPlainPart>();
}

} // namespace lumora::test
