#include "platform/ui/MessageBox.h"

#include <cstdio>

#include "platform/system/PlatformContext.h"

namespace lumora {

TMsgResult DefaultButton(TMsgButtons buttons) {
  switch (buttons) {
  case TMsgButtons::mbOK:
  case TMsgButtons::mbOKCancel:
    return TMsgResult::mrOk;
  case TMsgButtons::mbYesNo:
  case TMsgButtons::mbYesNoCancel:
  case TMsgButtons::mbYesCancel:
    return TMsgResult::mrYes;
  }
  return TMsgResult::mrOk;
}

TMsgResult TStderrMessageBox::Show(const QString &text, const QString &caption,
                                   TMsgButtons buttons) {
  shown_.append(text);
  const QByteArray line =
      (caption.isEmpty() ? text : caption + QStringLiteral(": ") + text).toUtf8();
  std::fprintf(stderr, "%s\n", line.constData());
  return DefaultButton(buttons);
}

IMessageBox &MessageBox() {
  return TPlatformContext::Get().Service<IMessageBox>(
      [] { return std::make_unique<TStderrMessageBox>(); });
}

void SetMessageBox(std::unique_ptr<IMessageBox> box) {
  TPlatformContext::Get().SetService(std::move(box));
}

} // namespace lumora
