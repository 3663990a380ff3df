#pragma once
// The font dialog "フォント": the face (a name field over the list of the
// installed faces), the style ("標準", "斜体", "太字", "太字 斜体"), the
// size in points, strike-out and underline, and the colour (the sixteen
// basic colours, and the colour it was given when that is none of them),
// with a sample of the choice. Return in any field chooses OK; Escape and
// the close box cancel.
#include <QColor>
#include <QDialog>
#include <QFont>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace lumora {

class TFontDialog : public QDialog {
  Q_OBJECT
public:
  explicit TFontDialog(QWidget *aParent = nullptr);
  ~TFontDialog() override;

  // The choice the fields show: the face named in the name field, the
  // style, the size and the two lines.
  QFont Font() const;
  void SetFont(const QFont &aFont);
  QColor Color() const;
  void SetColor(const QColor &aColor);

  // Shows the dialog over aOver's window until it is answered: true when
  // the user chose OK. A test answers in its place with OnExecute.
  bool Execute(QWidget *aOver = nullptr);
  std::function<bool(TFontDialog &)> OnExecute;

  QLineEdit *NameEdit = nullptr;
  QListWidget *NameList = nullptr;
  QComboBox *StyleBox = nullptr;
  QSpinBox *SizeEdit = nullptr;
  QCheckBox *StrikeOutBox = nullptr;
  QCheckBox *UnderlineBox = nullptr;
  QComboBox *ColorBox = nullptr;
  QLabel *Sample = nullptr;

private:
  void ShowSample();
  // The face of the list that the name field starts: the same name, else
  // the first that begins with it.
  void FollowName(const QString &aText);
};

} // namespace lumora
