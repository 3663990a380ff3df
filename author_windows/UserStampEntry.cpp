/*
 * Registers a picture file as a stamp: the dialog gathers the picture, caption, hint and width,
 * and a free function checks them, puts the picture in the stamp folder, appends a record and
 * saves the catalogue. That function works without the dialog and reports failure through its
 * answer and a message text; showing the text is left to the dialog. The dialog works on the
 * palette's own catalogue when there is a palette, else on one loaded from file. One form per
 * context is shared through the author windows context: a slot object installs the maker there,
 * and the form enters and removes itself.
 */
#include "author_windows/UserStampEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "author_windows/AuthorWindowsContext.h"
#include "author_windows/PaletteWindow.h"
#include "author_windows/StampCatalogue.h"
#include "core/model/CoreContext.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Bitmap.h"
#include "platform/text/CodePage932.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"

namespace lumora {

namespace {

const QString kCaption = QStringLiteral("ユーザースタンプ登録");

void ShowError(const TCoreContext &aContext, const QString &aText) {
  MessageBox(aContext.Platform()).Show(aText, kCaption, TMsgButtons::mbOK);
}

QByteArray FileBytes(const QString &aFile) {
  QFile file(aFile);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Copies aFrom to aTo through a temporary file beside it, so that a failed
// copy leaves the file that was there.
bool CopyOver(const QString &aFrom, const QString &aTo) {
  const QString temporary = aTo + QStringLiteral(".lumora-copy");
  // QFile::copy does not overwrite, so a temporary left by an interrupted run would make each
  // later copy to this name fail.
  QFile::remove(temporary);
  if (!QFile::copy(aFrom, temporary)) return false;
  // QFile::rename does not replace an existing file either, so the old one has to go first. By now
  // the new content is completely written beside it.
  QFile::remove(aTo);
  if (QFile::rename(temporary, aTo)) return true;
  QFile::remove(temporary);
  return false;
}

} // namespace

bool RegisterUserStamp(TPlatformContext &aPlatform, TStampCatalogue &aCatalogue,
                       const QString &aStampFolder, const TUserStampEntry &aEntry,
                       QString &aMessage) {
  // The checks come before the folder is touched, so a refusal here leaves both disk and catalogue
  // alone. The message starts empty because an empty one on failure tells the caller to show
  // nothing more.
  aMessage.clear();
  if (!QFileInfo(aEntry.Picture).isFile()) {
    aMessage = QString::fromUtf16(kPictureMissing);
    return false;
  }
  bool ok = false;
  // Blanks around the number are accepted, but the rest must be a whole number: " 120 " gives 120,
  // while "12.5", "0" and an empty text are refused.
  const int size = aEntry.Size.trimmed().toInt(&ok);
  if (!ok || size < 1) {
    aMessage = QString::fromUtf16(kSizeNotPositive);
    return false;
  }
  // Copied in under the name the catalogue keeps (in code page 932).
  const QString bare = Cp932KeptName(BareFileName(QDir::fromNativeSeparators(aEntry.Picture)));
  const QString target = aStampFolder + bare;
  QDir().mkpath(aStampFolder);
  const QFileInfo source(aEntry.Picture);
  const QFileInfo there(target);
  bool copied = false;
  // Canonical paths see through links and relative parts, so a picture chosen from the stamp
  // folder itself is recognised however its path was written. In this case and the next nothing is
  // copied, but a record is still appended, so one file can serve several records with different
  // captions or sizes.
  if (there.exists() && source.canonicalFilePath() == there.canonicalFilePath()) {
    // The picture is in the stamp folder already.
  } else if (there.exists() && FileBytes(target) == FileBytes(aEntry.Picture)) {
    // The same picture is there.
  } else {
    // A different picture already has this name. It is refused only if a record refers to that
    // name, since replacing the file would change the picture of that stamp; a file that no record
    // names is replaced.
    if (there.exists()) {
      for (int i = 0; i < aCatalogue.Count(); ++i)
        if (BareFileName(QDir::fromNativeSeparators(aCatalogue.Records(i).File)) == bare) {
          aMessage = QStringLiteral("同じ名前の別の画像がスタンプに登録されています。（") + bare +
                     QStringLiteral("）");
          return false;
        }
    }
    if (!CopyOver(aEntry.Picture, target)) {
      aMessage = QStringLiteral("画像ファイルをコピーできませんでした。（") + aEntry.Picture +
                 QStringLiteral("）");
      return false;
    }
    copied = !there.exists();
  }
  // The whole catalogue is kept so that a failed save can undo the append. Otherwise the list in
  // memory would show a stamp that the stored catalogue lacks.
  const TStampCatalogue before = aCatalogue;
  TCatalogueRecord record;
  record.Class = QStringLiteral("ユーザー");
  record.Caption = aEntry.Caption;
  record.Hint = aEntry.Hint;
  record.File = target;
  record.Size = size;
  aCatalogue.Append(record);
  if (!aCatalogue.SaveToFile(aPlatform, aStampFolder + QStringLiteral("Stamp.cds"))) {
    aCatalogue = before;
    // A picture that was in the folder beforehand, or that took the place of an existing file, is
    // not removed here. The message stays empty on this path.
    if (copied) QFile::remove(target);
    return false;
  }
  return true;
}

// ---- TUserStampEntryForm ----

TUserStampEntryForm *UserStampEntryForm(const TCoreContext &aContext) {
  TAuthorWindowsContext *windows = AuthorWindowsContextIfAny(aContext);
  if (!windows) return nullptr;
  // The maker is asked only while no form is entered. Its form enters itself in the constructor,
  // so later calls take the line below.
  if (!windows->UserStampEntry && windows->MakeUserStampEntry) return windows->MakeUserStampEntry();
  return windows->UserStampEntry;
}

TUserStampEntryForm::TUserStampEntryForm(TCoreContext &aContext, QWidget *aParent)
    : QDialog(aParent), FContext(aContext) {
  setObjectName(QStringLiteral("UserStampEntryForm"));
  setWindowTitle(kCaption);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(389, 253);
  Button1 = new QPushButton(QStringLiteral("画像ファイル"), this);
  Image1 = new QLabel(this);
  Image1->setFixedSize(200, 200);
  Image1->setAlignment(Qt::AlignCenter);
  LabeledEdit1 = new QLineEdit(this);
  LabeledEdit1->setToolTip(QStringLiteral("スタンプ一覧に表示される名前"));
  LabeledEdit2 = new QLineEdit(this);
  LabeledEdit2->setToolTip(QStringLiteral("スタンプ一覧の最下部に出る説明"));
  LabeledEdit3 = new QLineEdit(this);
  LabeledEdit3->setToolTip(QStringLiteral("デフォルトの横幅"));
  Button2 = new QPushButton(QStringLiteral("登録"), this);
  auto *fields = new QFormLayout;
  fields->addRow(QStringLiteral("キャプション"), LabeledEdit1);
  fields->addRow(QStringLiteral("ヒント"), LabeledEdit2);
  fields->addRow(QStringLiteral("サイズ"), LabeledEdit3);
  auto *right = new QVBoxLayout;
  right->addWidget(Button1);
  right->addLayout(fields);
  right->addStretch();
  right->addWidget(Button2);
  auto *layout = new QHBoxLayout(this);
  layout->addWidget(Image1);
  layout->addLayout(right);
  // Kept as a replaceable function so that a picture can be supplied without opening the file
  // dialog. An empty answer, as from a cancelled dialog, leaves the fields as they are.
  PictureDialog = [this] {
    return AskOpenFileName(
        this, QString(), GetDialogFolder(FContext),
        QStringLiteral("すべて (*.png *.jpg *.jpeg *.bmp);;Portable Network Graphics (*.png);;"
                       "JPEG イメージファイル (*.jpg);;JPEG イメージファイル (*.jpeg);;"
                       "ビットマップ (*.bmp)"));
  };
  connect(Button1, &QPushButton::clicked, this, [this] {
    const QString file = PictureDialog ? PictureDialog() : QString();
    if (!file.isEmpty()) SetPicture(file);
  });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  for (QLineEdit *edit : {LabeledEdit1, LabeledEdit2, LabeledEdit3})
    connect(edit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  Button2->setEnabled(false);
  // The first form made for the context becomes the shared one; a further form works but is not
  // entered. The destructor makes the matching check, so that closing a further form does not
  // remove the shared one's entry.
  if (TAuthorWindowsContext &windows = AuthorWindowsContextOf(aContext); !windows.UserStampEntry)
    windows.UserStampEntry = this;
}

TUserStampEntryForm::~TUserStampEntryForm() {
  if (TAuthorWindowsContext *windows = AuthorWindowsContextIfAny(FContext);
      windows && windows->UserStampEntry == this)
    windows->UserStampEntry = nullptr;
}

// Showing the form starts a fresh entry, so a caller that presets a picture must call SetPicture
// after the show, or it is wiped here.
void TUserStampEntryForm::showEvent(QShowEvent *aEvent) {
  QDialog::showEvent(aEvent);
  FPicture.clear();
  Image1->clear();
  for (QLineEdit *edit : {LabeledEdit1, LabeledEdit2, LabeledEdit3})
    edit->clear();
  Button2->setEnabled(false);
}

void TUserStampEntryForm::SetPicture(const QString &aFile) {
  if (!QFileInfo(aFile).isFile()) {
    ShowError(FContext, QString::fromUtf16(kPictureMissing));
    return;
  }
  FPicture = aFile;
  QImageReader reader(aFile);
  // A file that exists but cannot be read as an image is still taken: the preview stays empty and
  // the size becomes 0, which the register button refuses until a positive width is typed. An
  // image of 800 by 400 is previewed at 200 by 100, and its size field gets 800, the unscaled
  // width.
  const QImage image = ReadClearedImage(reader);
  Image1->setPixmap(QPixmap::fromImage(
      image.isNull() ? image : image.scaled(Image1->size(), Qt::KeepAspectRatio)));
  const QString bare = BareFileName(QDir::fromNativeSeparators(aFile));
  LabeledEdit1->setText(bare);
  LabeledEdit2->setText(bare);
  LabeledEdit3->setText(QString::number(image.isNull() ? 0 : image.width()));
  UpdateButtons();
}

// Checks only that everything is filled in; whether the size is a valid number is decided on the
// click.
void TUserStampEntryForm::UpdateButtons() {
  Button2->setEnabled(!FPicture.isEmpty() && !LabeledEdit1->text().isEmpty() &&
                      !LabeledEdit2->text().isEmpty() && !LabeledEdit3->text().isEmpty());
}

void TUserStampEntryForm::Button2Click() {
  bool ok = false;
  // The same rule is applied again in RegisterUserStamp for other callers; checking here as well
  // lets the focus go to the size field.
  const int size = LabeledEdit3->text().trimmed().toInt(&ok);
  if (!ok || size < 1) {
    ShowError(FContext, QString::fromUtf16(kSizeNotPositive));
    LabeledEdit3->setFocus();
    return;
  }
  TStampSelectW *palette = StampSelectW(FContext);
  TStampCatalogue own;
  // A reference, not a copy: with a palette, the new record goes straight into the list it is
  // using. Without one, the stored catalogue is loaded first so that the record joins the existing
  // ones.
  TStampCatalogue &catalogue = palette ? palette->StampList() : own;
  if (!palette) own.LoadFromFile(FContext.Platform(), StampCatalogueFile(FContext));
  // The category filter in force is noted before the list is changed and rebuilt, and is put back
  // after the rebuild, so the palette keeps its selection.
  const TCatalogueFilter filter = catalogue.Filter();
  const bool filtered = catalogue.Filtered();
  QString message;
  const QString &folder = FContext.StampFolder;
  // The entry is filled by position and its four members are all strings, so a changed order would
  // still compile. On failure the dialog stays open with its input for another try.
  if (!RegisterUserStamp(
          FContext.Platform(), catalogue, folder,
          {FPicture, LabeledEdit1->text(), LabeledEdit2->text(), LabeledEdit3->text()}, message)) {
    if (!message.isEmpty()) ShowError(FContext, message);
    return;
  }
  if (palette) palette->CreateNewStampList();
  catalogue.SetFilter(filter);
  catalogue.SetFiltered(filtered);
  accept();
}

namespace {

// Holds the form made on the first ask; freed, it frees it and stops the
// making.
class TUserStampEntrySlot : public QObject {
public:
  explicit TUserStampEntrySlot(TCoreContext &aContext) : FContext(aContext) {
    AuthorWindowsContextOf(aContext).MakeUserStampEntry = [this]() -> TUserStampEntryForm * {
      // Made without a parent widget, so this pointer is the form's only owner.
      if (!FForm) FForm = std::make_unique<TUserStampEntryForm>(FContext);
      return FForm.get();
    };
  }
  ~TUserStampEntrySlot() override {
    if (TAuthorWindowsContext *windows = AuthorWindowsContextIfAny(FContext))
      windows->MakeUserStampEntry = nullptr;
    FForm.reset();
  }

private:
  TCoreContext &FContext;
  std::unique_ptr<TUserStampEntryForm> FForm;
};

} // namespace

// No form is built yet. The caller must keep the returned object for as long as the form is wanted
// and free it before the context ends.
std::unique_ptr<QObject> NewUserStampEntryForm(TCoreContext &aContext) {
  return std::make_unique<TUserStampEntrySlot>(aContext);
}

} // namespace lumora
