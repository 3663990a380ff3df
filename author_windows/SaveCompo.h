#pragma once
// The save and open panel of the user-part board: the fields of a part
// file's description (file name, name "名称", producer "制作者", date
// "日付", edit password "パスワード") and the file type, with which the
// teacher saves the part on the board as a part file (".lmo") or exports it
// as a metafile (".emf") into the user-part folder, opens a part file or
// imports a metafile onto the board, and unlocks the panel of a part that
// carries an edit password by typing that password and Enter.
//
// The edit password is the teacher's own lock: the panel stores what was
// typed into the part file and compares later input with it.
#include <QStringList>
#include <QWidget>
#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace lumora {

class TCoreContext;

// What the panel asks of the board it lies in.
class ICompoFileHost {
public:
  virtual ~ICompoFileHost() = default;
  // Whether the part holds any child.
  virtual bool IsAvailableObj() = 0;
  // Writes the part (or exports it for a ".emf" path) with aHeader as its
  // description lines 0 to 5; false when nothing was written.
  virtual bool SaveToFile(const QString &aFileName, const QStringList &aHeader) = 0;
  // Reads a part file or imports a metafile onto the board; false when
  // nothing was read. aHeader gets the description lines.
  virtual bool LoadFromFile(const QString &aFileName, QStringList &aHeader) = 0;
  virtual bool LoadEmfFile(const QString &aFileName, QStringList &aHeader) = 0;
  virtual void FilePanelClose() = 0;
  // Forgets the steps recorded on the board (after a save).
  virtual void ClearUndo() = 0;
};

// The short date format of the panel's date field that aContext keeps, and
// whether aText (year, month and day split at "/") is a date.
QString ShortDateFormat(const TCoreContext &aContext);
bool IsValidDateText(const QString &aText);

class TCompoFileForm : public QWidget {
  Q_OBJECT
public:
  // Fixes the user-part folder (made when missing) and the program's short
  // date format "yyyy/mm/dd" in aContext, which the panel must not outlive;
  // the date field holds today.
  TCompoFileForm(TCoreContext &aContext, ICompoFileHost *aHost, QWidget *aParent = nullptr);
  ~TCompoFileForm() override;

  static constexpr int kPanelHeight = 162;

  QString Passwd;
  QString UserDocFolder() const { return FUserDocFolder; }
  bool HasPasswd() const { return !Passwd.isEmpty(); }

  // The fields from description lines 0 to 4; locked while a password is
  // set.
  void SetDescription(const QStringList &aHeader);
  void SetPanelEnabled(bool aValue);
  // The panel's save button.
  void SaveBtnMouseUp();
  void CanelBtnMouseUp();
  // Chooses a file and opens or imports it onto the board.
  void FileOpenButtonClick();
  void FileTypeComboBoxSelect();
  void FolderSetSpeedButtonClick();
  // Enter in the password field.
  void PasswordEnter();
  // Today's date in the date field when it holds no date.
  void FormShow();

  // The file choosers; by default the platform's dialogs. Answer the
  // chosen path, empty when cancelled. Tests replace them.
  std::function<QString(const QString &aFolder)> ChooseOpenFile;
  std::function<QString(const QString &aFolder)> ChooseSaveFile;
  // Today; tests pin it.
  std::function<QDate()> Today;

  QGroupBox *ComponentGroup;
  QGroupBox *FileGroup;
  QLineEdit *NameLabeledEdit;
  QLineEdit *ProducerEdit;
  QLineEdit *DateMaskEdit;
  QLineEdit *PasswordMaskEdit;
  QLineEdit *FileNameEdit;
  QToolButton *FolderSetSpeedButton;
  QComboBox *FileTypeComboBox;
  QPushButton *SaveButton;
  QPushButton *CanelBtn;

protected:
  void showEvent(QShowEvent *aEvent) override;
  // The arrow keys and Tab belong to the panel's fields while one of them
  // has the keyboard: the board's shortcuts (moving the chosen figure) do
  // not take them.
  bool event(QEvent *aEvent) override;

private:
  // The known extension of aName (".lmo" or ".emf", lower case), else "".
  static QString KnownExt(const QString &aName);
  void SayError(const QString &aText);

  TCoreContext &FContext;
  ICompoFileHost *FHost;
  QString FUserDocFolder;
};

} // namespace lumora
