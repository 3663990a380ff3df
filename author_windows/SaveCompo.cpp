/*
 * Lays out the part file panel and runs its save, open and unlock steps, while an ICompoFileHost
 * does the reading and writing. A part's description travels as a string list whose order both
 * directions share: 0 file name, 1 name, 2 producer, 3 password, 4 date, and on saving the file
 * name again as 5. SetDescription and FileOpenButtonClick fill the fields and Passwd from such a
 * list, and a non-empty Passwd locks the panel until PasswordEnter sees the same text.
 * FUserDocFolder is where parts are saved and where both choosers start; FolderSetSpeedButtonClick
 * moves it.
 */
#include "author_windows/SaveCompo.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "author_windows/AuthorWindowsContext.h"
#include "core/book/LmCompo.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"

namespace lumora {

namespace {

const QString kLmo = QStringLiteral(".lmo");
const QString kEmf = QStringLiteral(".emf");
const QString kFilter =
    QStringLiteral("コンポーネント(*.lmo);;メタファイル(*.emf);;全てのファイル(*.*)");

QLineEdit *LabeledEdit(QWidget *aParent, QGridLayout *aGrid, int aRow, const QString &aLabel,
                       const QString &aName) {
  auto *edit = new QLineEdit(aParent);
  edit->setObjectName(aName);
  aGrid->addWidget(new QLabel(aLabel, aParent), aRow, 0);
  aGrid->addWidget(edit, aRow, 1);
  return edit;
}

// The bare name without its extension.
QString Stem(const QString &aName) {
  // completeBaseName cuts just the last suffix, and any leading folder: "a.b.emf" gives "a.b".
  return QFileInfo(aName).completeBaseName();
}

} // namespace

QString ShortDateFormat(const TCoreContext &aContext) {
  TAuthorWindowsContext *context = AuthorWindowsContextIfAny(aContext);
  return context && !context->ShortDateFormat.isEmpty() ? context->ShortDateFormat
                                                        : QStringLiteral("yyyy/MM/dd");
}

// A part that is no number counts as 0, which QDate::isValid refuses, so "2024//1" fails like
// "2024/2/30", while "2024/2/29" passes.
bool IsValidDateText(const QString &aText) {
  const QStringList parts = aText.split(u'/');
  if (parts.size() != 3) return false;
  int numbers[3];
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    numbers[i] = parts[i].trimmed().toInt(&ok);
    if (!ok) numbers[i] = 0;
  }
  // QDate accepts negative years as years BC, hence the extra test on the year.
  return QDate::isValid(numbers[0], numbers[1], numbers[2]) && numbers[0] > 0;
}

TCompoFileForm::TCompoFileForm(TCoreContext &aContext, ICompoFileHost *aHost, QWidget *aParent)
    : QWidget(aParent), FContext(aContext), FHost(aHost) {
  setObjectName(QStringLiteral("CompoFileForm"));
  setFixedHeight(kPanelHeight);
  auto *row = new QHBoxLayout(this);

  ComponentGroup = new QGroupBox(QStringLiteral("コンポーネント情報"), this);
  auto *component = new QGridLayout(ComponentGroup);
  NameLabeledEdit = LabeledEdit(ComponentGroup, component, 0, QStringLiteral("名称"),
                                QStringLiteral("NameLabeledEdit"));
  ProducerEdit = LabeledEdit(ComponentGroup, component, 1, QStringLiteral("制作者"),
                             QStringLiteral("ProducerEdit"));
  DateMaskEdit = LabeledEdit(ComponentGroup, component, 2, QStringLiteral("日付"),
                             QStringLiteral("DateMaskEdit"));
  DateMaskEdit->setMaxLength(10);
  PasswordMaskEdit = LabeledEdit(ComponentGroup, component, 3, QStringLiteral("パスワード"),
                                 QStringLiteral("PasswordMaskEdit"));
  PasswordMaskEdit->setEchoMode(QLineEdit::Password);
  row->addWidget(ComponentGroup, 3);

  FileGroup = new QGroupBox(QStringLiteral("ファイル情報"), this);
  auto *file = new QGridLayout(FileGroup);
  FileNameEdit =
      LabeledEdit(FileGroup, file, 0, QStringLiteral("ファイル名"), QStringLiteral("FileNameEdit"));
  FolderSetSpeedButton = new QToolButton(FileGroup);
  FolderSetSpeedButton->setObjectName(QStringLiteral("FolderSetSpeedButton"));
  FolderSetSpeedButton->setText(QStringLiteral("..."));
  file->addWidget(FolderSetSpeedButton, 0, 2);
  FileTypeComboBox = new QComboBox(FileGroup);
  FileTypeComboBox->setObjectName(QStringLiteral("FileTypeComboBox"));
  // The item order is a rule: index 0 means ".lmo", 1 ".emf" and 2 any file, and the save, open
  // and rename steps test these numbers.
  FileTypeComboBox->addItems({QStringLiteral("コンポーネント(*.lmo)"),
                              QStringLiteral("メタファイル(*.emf)"),
                              QStringLiteral("全てのファイル(*.*)")});
  file->addWidget(new QLabel(QStringLiteral("ファイルの種類"), FileGroup), 1, 0);
  file->addWidget(FileTypeComboBox, 1, 1);
  row->addWidget(FileGroup, 2);

  auto *buttons = new QVBoxLayout;
  SaveButton = new QPushButton(QStringLiteral("保存"), this);
  SaveButton->setObjectName(QStringLiteral("SaveButton"));
  CanelBtn = new QPushButton(QStringLiteral("キャンセル"), this);
  CanelBtn->setObjectName(QStringLiteral("CanelBtn"));
  buttons->addWidget(SaveButton);
  buttons->addWidget(CanelBtn);
  row->addLayout(buttons);

  connect(SaveButton, &QPushButton::clicked, this, [this] { SaveBtnMouseUp(); });
  connect(CanelBtn, &QPushButton::clicked, this, [this] { CanelBtnMouseUp(); });
  connect(FolderSetSpeedButton, &QToolButton::clicked, this,
          [this] { FolderSetSpeedButtonClick(); });
  // activated comes from the user's choice alone, so setCurrentIndex in FileOpenButtonClick does
  // not rename the file just opened.
  connect(FileTypeComboBox, &QComboBox::activated, this, [this] { FileTypeComboBoxSelect(); });
  connect(PasswordMaskEdit, &QLineEdit::returnPressed, this, [this] { PasswordEnter(); });

  ChooseOpenFile = [this](const QString &aFolder) {
    return AskOpenFileName(this, QStringLiteral("ファイルを開く"), aFolder, kFilter);
  };
  ChooseSaveFile = [this](const QString &aFolder) {
    return AskSaveFileName(this, QStringLiteral("ファイルを保存する"), aFolder, kFilter);
  };
  Today = [] { return QDate::currentDate(); };

  if (const TSysInfo *sys = SysInfoOf(aContext)) FUserDocFolder = sys->UserObjFolder();
  if (!FUserDocFolder.isEmpty()) QDir().mkpath(FUserDocFolder);
  // The program's own format from now on; the process locale stays.
  AuthorWindowsContextOf(aContext).ShortDateFormat = QStringLiteral("yyyy/MM/dd");
  // Runs last because it calls Today and reads back the format, both set just above.
  DateMaskEdit->setText(Today().toString(ShortDateFormat(aContext)));
}

TCompoFileForm::~TCompoFileForm() = default;

void TCompoFileForm::showEvent(QShowEvent *aEvent) {
  QWidget::showEvent(aEvent);
  FormShow();
}

bool TCompoFileForm::event(QEvent *aEvent) {
  // A key a field does not claim for itself comes up to the panel before
  // any shortcut of the window sees it.
  if (aEvent->type() == QEvent::ShortcutOverride) {
    const auto *key = static_cast<QKeyEvent *>(aEvent);
    // Shift and the keypad flag are ignored, since Backtab arrives with Shift and keypad arrows
    // carry the flag. Ctrl+Left keeps a modifier and goes on to the base class.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      if (mods == Qt::NoModifier) {
        // Accepting the override makes Qt deliver the key as an ordinary key press instead of
        // matching it against shortcuts.
        aEvent->accept();
        return true;
      }
      break;
    default:
      break;
    }
  }
  return QWidget::event(aEvent);
}

void TCompoFileForm::FormShow() {
  SaveButton->setEnabled(true);
  // Fields locked by SetPanelEnabled stay locked: it disabled them one by one, and enabling a
  // group leaves such children disabled. The save button is enabled here but stays hidden.
  FileGroup->setEnabled(true);
  ComponentGroup->setEnabled(true);
  FileGroup->show();
  if (!IsValidDateText(DateMaskEdit->text()))
    DateMaskEdit->setText(Today().toString(ShortDateFormat(FContext)));
}

void TCompoFileForm::SetDescription(const QStringList &aHeader) {
  // A list shorter than five lines is allowed; the lines it lacks read as empty.
  const auto line = [&aHeader](int aNo) { return aNo < aHeader.size() ? aHeader[aNo] : QString(); };
  FileNameEdit->setText(line(0));
  NameLabeledEdit->setText(line(1));
  ProducerEdit->setText(line(2));
  Passwd = line(3);
  DateMaskEdit->setText(line(4));
  SetPanelEnabled(Passwd.isEmpty());
}

// ComponentGroup is left out of the list on purpose of the lock: the password field lies in it,
// and disabling the group would leave no way to unlock. The cancel button stays usable too.
void TCompoFileForm::SetPanelEnabled(bool aValue) {
  for (QWidget *w : std::initializer_list<QWidget *>{FileGroup, FileNameEdit, FolderSetSpeedButton,
                                                     FileTypeComboBox, NameLabeledEdit,
                                                     ProducerEdit, DateMaskEdit, SaveButton})
    w->setEnabled(aValue);
  SaveButton->setVisible(aValue);
  if (!aValue) PasswordMaskEdit->clear();
}

// Compares exactly, case included. Passwd and the typed text both stay after a match, so a later
// save writes the same password again unless the field is changed.
void TCompoFileForm::PasswordEnter() {
  if (Passwd.isEmpty()) return;
  if (PasswordMaskEdit->text() == Passwd) SetPanelEnabled(true);
}

void TCompoFileForm::SayError(const QString &aText) {
  MessageBox(FContext.Platform()).Show(aText, QString::fromUtf16(kProductName), TMsgButtons::mbOK);
}

QString TCompoFileForm::KnownExt(const QString &aName) {
  // "Plan.EMF" gives ".emf"; a name without a suffix gives just ".", which matches neither and so
  // answers empty.
  const QString ext = u'.' + QFileInfo(aName).suffix().toLower();
  return ext == kLmo || ext == kEmf ? ext : QString();
}

// The checks run from the board to the fields to the disk, and each one that fails returns with
// the panel still open. The host writes only after all of them have passed.
void TCompoFileForm::SaveBtnMouseUp() {
  if (!FHost) return;
  const QString quotedFolder = u'"' + FUserDocFolder + u'"';
  if (!FHost->IsAvailableObj()) {
    SayError(QStringLiteral("空ファイルは保存出来ません。") + quotedFolder);
    return;
  }
  if (NameLabeledEdit->text().isEmpty()) {
    SayError(QStringLiteral("名称が入力されていません。"));
    NameLabeledEdit->setFocus();
    return;
  }
  QString fileName = FileNameEdit->text().trimmed();
  if (fileName.isEmpty()) {
    SayError(QStringLiteral("ファイル名が入力されていません。"));
    FileNameEdit->setFocus();
    return;
  }
  // A name without one of the two extensions takes the chosen type's.
  if (KnownExt(fileName).isEmpty()) {
    // The extension is appended, not exchanged: "plan.v2" with type 0 becomes "plan.v2.lmo".
    const int type = FileTypeComboBox->currentIndex();
    if (type == 0)
      fileName += kLmo;
    else if (type == 1)
      fileName += kEmf;
    else
      return;
  }
  const QString path = QDir(FUserDocFolder).filePath(fileName);
  // Tested after the extension is added, so the question concerns the file that would really be
  // replaced. Any answer but Yes stops the save.
  if (QFileInfo::exists(path) &&
      MessageBox(FContext.Platform())
              .Show(QStringLiteral("同じ名前のファイルがあります。\r\n上書きしますか？"),
                    QString::fromUtf16(kProductName), TMsgButtons::mbYesNo) != TMsgResult::mrYes)
    return;
  // mkpath also succeeds when the folder already exists, so this fails only when it cannot be
  // made.
  if (!QDir().mkpath(FUserDocFolder)) {
    SayError(QStringLiteral("フォルダーを作成出来ません。") + quotedFolder);
    return;
  }
  const QString date = DateMaskEdit->text();
  const QStringList header{fileName,
                           NameLabeledEdit->text(),
                           ProducerEdit->text(),
                           PasswordMaskEdit->text(),
                           IsValidDateText(date) ? date : QString(),
                           fileName};
  // A failed save leaves the panel open and the board's steps as they
  // were: the part is not saved yet.
  if (!FHost->SaveToFile(path, header)) return;
  // Shows the name with its extension, so the next save finds a known one and appends nothing.
  FileNameEdit->setText(fileName);
  FHost->FilePanelClose();
  FHost->ClearUndo();
}

void TCompoFileForm::CanelBtnMouseUp() {
  if (FHost) FHost->FilePanelClose();
}

void TCompoFileForm::FileOpenButtonClick() {
  if (!FHost || !ChooseOpenFile) return;
  const QString chosen = ChooseOpenFile(FUserDocFolder);
  if (chosen.isEmpty()) return;
  FileGroup->show();
  // A part opened earlier may have left the panel locked; the last line locks it again when the
  // new part has a password.
  SetPanelEnabled(true);
  FileNameEdit->setText(QFileInfo(chosen).fileName());
  const QString ext = KnownExt(chosen);
  if (ext.isEmpty()) return;
  FileTypeComboBox->setCurrentIndex(ext == kLmo ? 0 : 1);
  QStringList header;
  const bool read =
      ext == kLmo ? FHost->LoadFromFile(chosen, header) : FHost->LoadEmfFile(chosen, header);
  if (!read) return;
  const auto line = [&header](int aNo) { return aNo < header.size() ? header[aNo] : QString(); };
  NameLabeledEdit->setText(line(1));
  ProducerEdit->setText(line(2));
  Passwd = line(3);
  // An empty date line leaves the date field as it was, whereas SetDescription would empty it.
  if (!line(4).isEmpty()) DateMaskEdit->setText(line(4));
  if (!Passwd.isEmpty()) SetPanelEnabled(false);
}

// Swaps the extension for the chosen type's: "plan.emf" with type 0 becomes "plan.lmo". An empty
// file name falls back to the part's name, then to a fixed default; the all-files type changes
// nothing.
void TCompoFileForm::FileTypeComboBoxSelect() {
  const int type = FileTypeComboBox->currentIndex();
  if (type != 0 && type != 1) return;
  QString name = FileNameEdit->text();
  if (name.isEmpty()) name = NameLabeledEdit->text();
  if (name.isEmpty()) name = QStringLiteral("新ファイル");
  FileNameEdit->setText(Stem(name) + (type == 0 ? kLmo : kEmf));
}

// Saves nothing itself: it only takes over the folder and file name for the next save. Choosing
// "/parts/plan" with type 1 sets the folder to "/parts" and the name to "plan.emf".
void TCompoFileForm::FolderSetSpeedButtonClick() {
  if (!ChooseSaveFile) return;
  const QString chosen = ChooseSaveFile(FUserDocFolder);
  if (chosen.isEmpty()) return;
  FileGroup->show();
  SetPanelEnabled(true);
  const QFileInfo info(chosen);
  FUserDocFolder = info.absolutePath();
  QString name = info.fileName();
  const int type = FileTypeComboBox->currentIndex();
  // An unknown extension is replaced here, so "plan.txt" with type 0 becomes "plan.lmo"; with the
  // all-files type the name stays as chosen.
  if (KnownExt(name).isEmpty() && type != 2) name = Stem(name) + (type == 0 ? kLmo : kEmf);
  FileNameEdit->setText(name);
}

} // namespace lumora
