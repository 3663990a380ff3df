/*
 * Tells known English error texts in Japanese and hands out the message box that the platform's
 * context keeps. The stderr box does not wait for anyone: it records and prints the text as given,
 * untranslated, and answers the default button at once.
 */
#include "platform/ui/MessageBox.h"

#include <QRegularExpression>
#include <cstdio>

#include "platform/system/PlatformContext.h"

namespace lumora {

// Only the matched part is replaced and the rest is copied: "Stream write error: x" becomes
// "書き込めませんでした。: x".
QString ShownText(const QString &text) {
  struct TTold {
    QRegularExpression english;
    QString japanese;
  };
  // A name runs to the last closing bracket of its line.
  static const TTold kTold[] = {
      {QRegularExpression(QStringLiteral(R"re(Can't Open File\(([^\n]*)\))re")),
       QStringLiteral("「\\1」を開けませんでした。")},
      {QRegularExpression(QStringLiteral(R"re(Cannot open file "([^"\n]*)"[^\n]*)re")),
       QStringLiteral("「\\1」を開けませんでした。")},
      {QRegularExpression(QStringLiteral(R"re(Cannot create file "([^"\n]*)"[^\n]*)re")),
       QStringLiteral("「\\1」を作れませんでした。")},
      {QRegularExpression(QStringLiteral(R"re(No Graphic File\(([^\n]*)\))re")),
       QStringLiteral("「\\1」は絵として読めませんでした。")},
      {QRegularExpression(QStringLiteral(R"re(Can't Create Image\(([^\n]*)\))re")),
       QStringLiteral("「\\1」の絵を作れませんでした。")},
      {QRegularExpression(QStringLiteral("Can't Create Image")),
       QStringLiteral("絵を作れませんでした。")},
      {QRegularExpression(QStringLiteral(R"re(Resource (\S+) not found)re")),
       QStringLiteral("「\\1」が見つかりませんでした。")},
      {QRegularExpression(QStringLiteral("No Graphic ClipBoard")),
       QStringLiteral("クリップボードに絵がありません。")},
      {QRegularExpression(QStringLiteral("Stream write error")),
       QStringLiteral("書き込めませんでした。")},
      {QRegularExpression(QStringLiteral("Picture data too large")),
       QStringLiteral("絵のデータが大きすぎます。")},
      {QRegularExpression(QStringLiteral(
           R"re(Stream read error|Illegal [A-Za-z]+( [A-Za-z]+)*|An? [a-z ]+ of \d+ points|)re"
           R"re(A hyperbola that has no curve|An elliptic arc without axes|Scissors of \d+ points|)re"
           R"re(Class not found|Bad command record|Book stream damaged|No book stream|)re"
           R"re(Still entry without a path)re")),
       QStringLiteral("データが正しくありません。")},
  };
  // One pass from the left, the first text that stands at a place taken:
  // what is told in Japanese, a name in it included, is not read again.
  QString shown;
  // The patterns are tried in table order at each place, so "Can't Create Image(a.bmp)" is taken
  // by the entry with a name before the bare one could match its beginning.
  for (qsizetype at = 0; at < text.size();) {
    const TTold *found = nullptr;
    QRegularExpressionMatch match;
    for (const TTold &told : kTold) {
      // Anchored, a pattern has to start exactly at this place. Otherwise a match further on would
      // be taken and the text before it lost.
      match = told.english.match(text, at, QRegularExpression::NormalMatch,
                                 QRegularExpression::AnchorAtOffsetMatchOption);
      // An empty match would not move the position on, and the loop would never end.
      if (match.hasMatch() && match.capturedLength() > 0) {
        found = &told;
        break;
      }
    }
    if (!found) {
      shown += text[at++];
      continue;
    }
    // A copy, since replace changes the string in place and the table serves later calls.
    QString japanese = found->japanese;
    shown += japanese.replace(QStringLiteral("\\1"), match.captured(1));
    at = match.capturedEnd();
  }
  return shown;
}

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
  // Reached only by a value outside the enumeration.
  return TMsgResult::mrOk;
}

TMsgResult TStderrMessageBox::Show(const QString &text, const QString &caption,
                                   TMsgButtons buttons) {
  shown_.append(text);
  // The caption goes only into the printed line: "Error" and "No file" print "Error: No file",
  // while the kept text is "No file".
  const QByteArray line =
      (caption.isEmpty() ? text : caption + QStringLiteral(": ") + text).toUtf8();
  // Passed as an argument, not as the format, so a percent sign in the text is printed as it is.
  std::fprintf(stderr, "%s\n", line.constData());
  return DefaultButton(buttons);
}

IMessageBox &MessageBox(TPlatformContext &aPlatform) {
  return aPlatform.Service<IMessageBox>([] { return std::make_unique<TStderrMessageBox>(); });
}

// Start-up and tests install the box before any context is made.
void SetMessageBox(std::unique_ptr<IMessageBox> box) {
  TPlatformContext::Get().SetService(std::move(box));
}

} // namespace lumora
