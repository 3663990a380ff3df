#pragma once
// Kinds of the presentation tests: a button-like action "テスト実行" that
// shows itself (its catalogue record has atShow and atAction), so that a
// click in presentation runs its executor, which logs "exec <name>".
#include "tests/kinds/FigureKinds.h"

namespace lumora::test {

class TRunButton : public TTestRect {
  LUMORA_OBJECT(TRunButton, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.IndexNo = -1;
    info.Name = QStringLiteral("テスト実行");
    info.ActType = {atShow, atAction};
    return info;
  }

protected:
  TRunButton() : TTestRect(DefaultParam(QStringLiteral("テスト実行"))) {}
};

} // namespace lumora::test
