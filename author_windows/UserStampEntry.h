#pragma once
// "ユーザースタンプ登録": the teacher adds a picture of their own to the
// stamp catalogue under the category "ユーザー", with a caption, a hint
// and the default width of a placed stamp. The picture is copied into the
// stamp folder, the catalogue saved and the stamp cache built again.
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lumora {

class TCoreContext;
class TPlatformContext;
class TStampCatalogue;

inline constexpr const char16_t *kPictureMissing = u"指定したファイルが見つかりません。";
inline constexpr const char16_t *kSizeNotPositive = u"サイズは1以上の整数を入れてください。";

struct TUserStampEntry {
  QString Picture; // the picture file chosen
  QString Caption;
  QString Hint;
  QString Size; // as typed
};

// Registers aEntry in aCatalogue, kept in aStampFolder (with a trailing
// separator): the picture is copied into the folder first (never onto
// itself; a file of the same bare name that another record uses and that
// holds another picture is refused), then a "ユーザー" record naming the
// copy is appended and the catalogue saved. Answers false when nothing was
// registered, with aMessage what to tell the teacher (empty when the
// catalogue has said it itself, in the message box of aPlatform); the
// catalogue is then as it was.
bool RegisterUserStamp(TPlatformContext &aPlatform, TStampCatalogue &aCatalogue,
                       const QString &aStampFolder, const TUserStampEntry &aEntry,
                       QString &aMessage);

class TUserStampEntryForm : public QDialog {
public:
  // A form of the program context aContext, which it must not outlive.
  explicit TUserStampEntryForm(TCoreContext &aContext, QWidget *aParent = nullptr);
  ~TUserStampEntryForm() override;

  // The picture chosen with "画像ファイル": an existing file fills the
  // preview, the caption and hint with its bare name and the size with its
  // width; a missing one is refused.
  void SetPicture(const QString &aFile);
  // "登録".
  void Button2Click();
  const QString &Picture() const { return FPicture; }

  // The picture dialog; by default Qt's file dialog with the picture filter.
  std::function<QString()> PictureDialog;

  QPushButton *Button1;
  QLabel *Image1;
  QLineEdit *LabeledEdit1; // キャプション
  QLineEdit *LabeledEdit2; // ヒント
  QLineEdit *LabeledEdit3; // サイズ
  QPushButton *Button2;

protected:
  void showEvent(QShowEvent *aEvent) override;

private:
  void UpdateButtons();
  TCoreContext &FContext;
  QString FPicture;
};

// The program's form of aContext: made on the first ask while the program
// windows hold what NewUserStampEntryForm answers; null while there is none.
TUserStampEntryForm *UserStampEntryForm(const TCoreContext &aContext);
std::unique_ptr<QObject> NewUserStampEntryForm(TCoreContext &aContext);

} // namespace lumora
