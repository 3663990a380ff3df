/*
 * Builds, loads and saves lists of thumbnails for a media folder, for the stamps of a catalogue
 * and for user part files, and supplies the progress dialog of a rebuild. A cache file is a count
 * followed by sized entries, and each entry is copied into a stream of its own before it is
 * parsed, so a damaged one cannot take bytes from the next. For pictures the maker loads the
 * cache, compares it with the folder, asks the user when they differ, then remakes the list and
 * saves it if wanted. Stamp caches are written in catalogue order, and their reader depends on
 * that order.
 */
#include "author_windows/ThumbCache.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVariant>
#include <cmath>

#include "author_windows/StampCatalogue.h"
#include "author_windows/ThumbFiller.h"
#include "author_windows/Thumbnails.h"
#include "core/book/LmCompo.h"
#include "core/book/ThumbnailObj.h"
#include "core/geometry/Geometry.h"
#include "core/model/CoreContext.h"
#include "core/model/KindNames.h"
#include "core/stream/MetaStream.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"
#include "platform/system/Exception.h"
#include "platform/system/LittleEndian.h"
#include "platform/system/SafeSave.h"
#include "platform/system/Stream.h"
#include "platform/ui/MessageBox.h"

namespace lumora {

namespace {

const QString kImage = QStringLiteral("Image");

// A folder with one trailing separator.
QString WithSeparator(const QString &aFolder) {
  // An empty folder stays empty, since a separator alone would name the root. On Windows C:\Data
  // becomes C:/Data/, and a folder that already ends in a slash gets no second one.
  QString folder = QDir::fromNativeSeparators(aFolder);
  if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
  return folder;
}

// The next Int32 of the stream, when four bytes remain.
bool ReadInt32(TStream &aStream, int32_t &aValue) {
  // On false nothing has been consumed and aValue keeps what the caller put in it.
  if (aStream.Remaining() < 4) return false;
  uint8_t bytes[4];
  aStream.ReadBuffer(bytes, 4);
  aValue = le::Get<int32_t>(bytes);
  return true;
}

// The next entry of a cache file: its stored size, then exactly that many
// bytes in aEntry. False at the end of reading: no size left, a size of 0
// or less, or one beyond what is left of the file.
bool NextEntry(TStream &aFile, TMemoryStream &aEntry) {
  int32_t size = 0;
  // What is left is measured after the four size bytes, so a size of 60 needs 60 more bytes. The
  // test stands before the allocation, which a damaged size could otherwise make huge.
  if (!ReadInt32(aFile, size) || size <= 0 || size > aFile.Remaining()) return false;
  QByteArray bytes(size, Qt::Uninitialized);
  aFile.ReadBuffer(bytes.data(), size);
  aEntry.SetBytes(bytes);
  aEntry.SetPosition(0);
  return true;
}

// The whole file in memory; an empty stream when it does not read.
void LoadWhole(const QString &aFileName, TMemoryStream &aStream) {
  try {
    aStream.LoadFromFile(aFileName);
  } catch (const Exception &) {
    // Drops whatever was read before the failure, so the readers find no count and end with an
    // empty list.
    aStream.Clear();
  }
  aStream.SetPosition(0);
}

} // namespace

// ---- Media kinds ----

const TMediaKind *FindMediaKind(const QString &aName) {
  // The table lives as long as the program, so the returned pointer stays valid. A Disp of kImage
  // means that the file's own picture becomes the thumbnail; the other values name a picture
  // resource that serves as background for two labels.
  static const TMediaKind kinds[] = {
      {kinds::Still.toString(), kImage, {".bmp", ".jpg", ".emf", ".wmf", ".png", ".svg"}},
      {QStringLiteral("音"), QStringLiteral("BACK_SOUND.BMP"), {".snd", ".wav", ".mp3"}},
      {kinds::Sound.toString(), QStringLiteral("BACK_SOUND.BMP"), {".snd", ".wav", ".mp3", ".wma"}},
      {kinds::ButtonSound.toString(),
       QStringLiteral("BACK_SOUND.BMP"),
       {".snd", ".wav", ".mp3", ".wma"}},
      {kinds::Movie.toString(), QStringLiteral("BACK_MOVIE.BMP"), {".mpg", ".avi", ".wmv", ".mp4"}},
  };
  for (const TMediaKind &kind : kinds)
    if (kind.Name == aName) return &kind;
  return nullptr;
}

// Counts in units of 1000 bytes and drops the remainder before choosing the unit: 999,999 bytes
// give 999K, 1,000,000 give 1M, and a file below 1000 bytes shows 0K.
QString MediaSizeLabel(int64_t aBytes) {
  const int64_t n = aBytes / 1000;
  if (n > 999) return QString::number(Round(double(n) / 1000)) + u'M';
  return QString::number(n) + u'K';
}

// ---- Cache entries ----

bool ReadCacheEntry(TStream &aStream, const QString &aFolder, TThumbnail &aThumb) {
  // A false result tells the caller to stop reading the cache; true means the entry is usable,
  // with or without a picture. The fields are assigned only after all four strings were read, so a
  // failure among them leaves aThumb untouched.
  QString path, caption, hint, objName;
  try {
    ReadSizedString(aStream, kCacheStringMax, path);
    ReadSizedString(aStream, kCacheStringMax, caption);
    ReadSizedString(aStream, kCacheStringMax, hint);
    ReadSizedString(aStream, kCacheStringMax, objName);
  } catch (const EReadError &) {
    return false;
  }
  // Only the bare name of the stored path is used and the folder comes from the caller, so a cache
  // still works after its folder has moved: D:/Old/a.png read for E:/New becomes E:/New/a.png.
  aThumb.FilePath = WithSeparator(aFolder) + BareFileName(path);
  aThumb.Caption = caption;
  aThumb.Hint = hint;
  aThumb.ObjName = objName;
  // An entry that ends before its width or picture tag has no picture.
  int32_t orgWidth = 0;
  if (!ReadInt32(aStream, orgWidth)) return true;
  aThumb.OrgRect = {0, 0, orgWidth, 0};
  // The tag and size are read below only to check them. LoadPictFromStream starts again from here.
  const int64_t start = aStream.Position();
  QString tag;
  try {
    ReadSizedString(aStream, kCacheStringMax, tag);
  } catch (const EReadError &) {
    return true;
  }
  if (tag.isEmpty()) return true;
  // The picture's stored size must fit in the entry: one that does not
  // ends reading here.
  int32_t size = 0;
  if (!ReadInt32(aStream, size) || size > aStream.Remaining()) return false;
  aStream.SetPosition(start);
  TPicture picture;
  try {
    if (LoadPictFromStream(aStream, &picture) > 0 && picture.Graphic()) {
      aThumb.UpdateImage(orgWidth, picture.Graphic());
      // Set again after UpdateImage so that the stored width is what remains; EntryBytes writes it
      // back as Right minus Left.
      aThumb.OrgRect = {0, 0, orgWidth, 0};
    }
  } catch (const std::exception &) {
    // Bytes that do not decode leave the entry without a picture.
  }
  return true;
}

// The order of the fields must match ReadCacheEntry. Of OrgRect only the width is stored, which is
// why the reader restores a height of 0.
QByteArray TThumbMaker::EntryBytes(const TThumbnail &aThumb) {
  TMetaStream entry;
  WriteSizedString(entry, aThumb.FilePath);
  WriteSizedString(entry, aThumb.Caption);
  WriteSizedString(entry, aThumb.Hint);
  WriteSizedString(entry, aThumb.ObjName);
  entry.WriteBuffer(int32_t(aThumb.OrgRect.Right - aThumb.OrgRect.Left));
  entry.SaveGraphic(aThumb.Maker() ? aThumb.Maker()->Graphic() : nullptr);
  return entry.Bytes().left(entry.Size());
}

// ---- TThumbMaker ----

TThumbMaker::TThumbMaker(TThumbnails *aThumbList, const QString &aHolder)
    : FThumbList(aThumbList), FHolder(WithSeparator(aHolder)) {
  // The factory can be replaced to run a rebuild with another IProgress. The active window is
  // looked up when a rebuild starts, not when the maker is constructed.
  ProgressFactory = [] {
    return std::unique_ptr<IProgress>(new TProgress(QApplication::activeWindow()));
  };
}

void TThumbMaker::ClearThumbs() {
  FThumbList->Clear();
}

int TThumbMaker::ThumbCount() const {
  return FThumbList->Count();
}

void TThumbMaker::LoadThumbFile(const QString &aFolder, const QString &aFileName) {
  TMemoryStream file;
  LoadWhole(WithSeparator(aFolder) + aFileName, file);
  LoadThumbStream(file, aFolder);
}

void TThumbMaker::LoadThumbStream(TStream &file, const QString &aFolder) {
  // Cleared before the first read, so a missing or empty cache leaves an empty list and not the
  // entries of the folder shown before.
  ClearThumbs();
  int32_t count = 0;
  if (!ReadInt32(file, count)) return;
  TMemoryStream entry;
  for (int32_t i = 0; i < count && file.Remaining() > 0; ++i) {
    if (!NextEntry(file, entry)) break;
    std::unique_ptr<TSmallThumb> thumb = NewObject<TSmallThumb>();
    thumb->Maker()->SetCenter();
    // A failed entry is dropped and ends the loading; the entries before it stay in the list.
    if (!ReadCacheEntry(entry, aFolder, *thumb)) break;
    FThumbList->AddObj(std::move(thumb));
  }
}

bool TThumbMaker::SaveThumbFile(const QString &aFolder, const QString &aFileName) {
  QByteArray bytes;
  // The file is put together in memory first. Two entries of 100 and 60 bytes make 4 + (4 + 100) +
  // (4 + 60) = 172 bytes.
  le::Append<int32_t>(bytes, int32_t(FThumbList->Count()));
  for (int i = 0; i < FThumbList->Count(); ++i) {
    const QByteArray entry = EntryBytes(*FThumbList->Items(i));
    le::Append<int32_t>(bytes, int32_t(entry.size()));
    bytes.append(entry);
  }
  try {
    SaveFileSafely(WithSeparator(aFolder) + aFileName, bytes);
    return true;
  } catch (const Exception &) {
    // The cache only saves time: a folder that cannot take it (read-only
    // shared data) shows the thumbnails all the same, rebuilt next time.
    return false;
  }
}

// aList holds the file name, caption, hint and kind name, in that order. Picture kinds decode the
// stream; the others use only its size, as text on the background resource. A picture that has no
// graphic class adds nothing.
void TThumbMaker::AddMediaThumb(TStream &aStream, const QString &aDisp, const QStringList &aList) {
  const QString file = aList.value(0);
  const QString ext = FileExtOf(file);
  if (ext.compare(u".svg", Qt::CaseInsensitive) == 0) return;
  if (aDisp.isEmpty() || aDisp == kImage) {
    std::unique_ptr<TGraphic> graphic = CreateGraphicOfKind(FileKindOfExt(ext));
    if (!graphic) return;
    TPicture picture;
    try {
      graphic->LoadFromStream(aStream);
      picture.SetGraphic(std::move(graphic));
      FThumbList->AddThumb(&picture, aList, -1);
    } catch (const Exception &) {
      // A picture that does not read gets no thumbnail.
    }
    return;
  }
  TPicture background;
  try {
    if (!LoadPictureResource(background, aDisp)) return;
  } catch (const Exception &) {
    return;
  }
  TThumbnail *thumb = FThumbList->AddThumb(&background, aList, -1);
  if (!thumb) return;
  thumb->UpdateImage(41, background.Graphic());
  if (auto *bitmap = dynamic_cast<TBitmap *>(thumb->Maker()->Graphic());
      bitmap && !bitmap->Empty()) {
    TCanvas &canvas = bitmap->Canvas();
    canvas.Font() = TFont();
    canvas.Font().SetSize(10);
    canvas.Font().SetColor(0xFF0000);
    // A clear brush lets the background show between the letters. It is set back to solid
    // afterwards because the bitmap stays with the thumbnail.
    canvas.Brush().SetStyle(bsClear);
    const int cell = thumb->PictureRect().Width();
    const QString labels[] = {ext, MediaSizeLabel(aStream.Size())};
    const int ys[] = {16, 29};
    // Each label is centred on its own: in a cell 41 wide, a text 25 wide starts at (41 - 25) / 2
    // = 8.
    for (int i = 0; i < 2; ++i)
      canvas.TextOut((cell - canvas.TextWidth(labels[i])) / 2, ys[i], labels[i]);
    canvas.Brush().SetStyle(bsSolid);
  }
  // FilesToRebuild sets FActivRect, so it has to run before thumbnails of the sound and movie
  // kinds are added.
  thumb->OrgRect = FActivRect;
}

// Unlike AddMediaThumb, this lets a failed load throw; the catalogue rebuild catches it and goes
// on with the next record.
void TThumbMaker::AddStampThumb(TStream &aStream, int aSize, const QStringList &aList) {
  std::unique_ptr<TGraphic> graphic = CreateGraphicOfKind(FileKindOfExt(FileExtOf(aList.value(0))));
  if (!graphic) return;
  graphic->LoadFromStream(aStream);
  TPicture picture;
  picture.SetGraphic(std::move(graphic));
  FThumbList->AddThumb(&picture, aList, aSize);
}

// Leaves in the list what the cache gave, and answers the files to make, or none when there is
// nothing to do. Only pictures have a cache here; for other kinds the list is empty at the
// comparison, so a single file is enough to cause a rebuild.
QStringList TThumbMaker::FilesToRebuild(const TMediaKind &aKind) {
  FActivRect = {0, 0, 41, 41};
  ClearThumbs();
  const QString cache = FHolder + QString::fromUtf16(kThumbCacheFile);
  if (aKind.Disp == kImage && QFileInfo::exists(cache))
    LoadThumbFile(FHolder, QString::fromUtf16(kThumbCacheFile));
  QStringList files;
  ListFilesByExt(files, FHolder, aKind.Exts);
  files.sort();
  // The counts decide: 12 files against 12 loaded entries need no work, while 13 against 12 return
  // all 13, because a rebuild remakes the whole list.
  if (files.size() == ThumbCount()) return {};
  return files;
}

std::unique_ptr<IProgress> TThumbMaker::StartRebuild(const TMediaKind &aKind, qsizetype aCount) {
  std::unique_ptr<IProgress> progress = ProgressFactory();
  progress->Init(QStringLiteral("サムネール作成"),
                 QString::number(aCount) + QStringLiteral("個のサムネールを作成します。"), true);
  progress->Start(int(aCount));
  // Only pictures ask first; other kinds start at once. Null means that the user refused, and the
  // callers then return with the list as the cache left it.
  if (aKind.Disp == kImage && !progress->ShowModal()) return nullptr;
  return progress;
}

void TThumbMaker::ListThumbFile(const QString &aObjName, TThumbFiller &aFiller, int aFirst) {
  // Done first, so that it holds on each early return and before FilesToRebuild clears the list.
  aFiller.Stop();
  const TMediaKind *kind = FindMediaKind(aObjName);
  if (!kind) return;
  if (kind->Disp != kImage) {
    CreateThumbFile(aObjName);
    return;
  }
  const QStringList files = FilesToRebuild(*kind);
  if (files.isEmpty()) return;
  std::unique_ptr<IProgress> progress = StartRebuild(*kind, files.size());
  if (!progress) return;
  // The choice must be read before the dialog is destroyed on the next line.
  const bool save = progress->DoSave();
  progress.reset();
  ClearThumbs();
  for (const QString &file : files) {
    // Kinds without a graphic class (".svg", ".wmf") get no entry.
    if (!CreateGraphicOfKind(FileKindOfExt(FileExtOf(file)))) continue;
    // The entry gets its names but no picture yet, so the whole list stands before the filler
    // starts at aFirst.
    std::unique_ptr<TSmallThumb> thumb = NewObject<TSmallThumb>();
    thumb->FilePath = file;
    thumb->Caption = QFileInfo(file).completeBaseName();
    thumb->Hint = BareFileName(file);
    thumb->ObjName = kind->Name;
    thumb->Maker()->SetCenter();
    FThumbList->AddObj(std::move(thumb));
  }
  aFiller.Start(aFirst, save ? FHolder + QString::fromUtf16(kThumbCacheFile) : QString());
}

void TThumbMaker::CreateThumbFile(const QString &aObjName) {
  const TMediaKind *kind = FindMediaKind(aObjName);
  if (!kind) return;
  const bool image = kind->Disp == kImage;
  const QStringList files = FilesToRebuild(*kind);
  if (files.isEmpty()) return;
  std::unique_ptr<IProgress> progress = StartRebuild(*kind, files.size());
  if (!progress) return;
  progress->Show();
  // Entries loaded from the cache are dropped, otherwise the rebuilt ones would be added after
  // them. A later cancel keeps those made up to that point.
  ClearThumbs();
  for (const QString &file : files) {
    if (!progress->Advance(BareFileName(file))) return; // cancelled: nothing is saved
    try {
      TFileStream stream(file, fmOpenRead);
      AddMediaThumb(stream, kind->Disp,
                    {file, QFileInfo(file).completeBaseName(), BareFileName(file), kind->Name});
    } catch (const Exception &) {
      // A file that cannot be opened is passed over.
    }
  }
  const bool save = progress->DoSave();
  progress.reset();
  // Sound and movie lists are not written, as FilesToRebuild would not read them back. An empty
  // list writes no file either.
  if (ThumbCount() > 0 && save && image)
    SaveThumbFile(FHolder, QString::fromUtf16(kThumbCacheFile));
}

void TThumbMaker::CreateThumbFile(const QString &aFName, TStampCatalogue &aList) {
  if (aList.Count() == 0) return;
  if (!QFileInfo(FHolder).isDir()) {
    // One message, and no cache is written into a folder that is not there.
    MessageBox(ContextOf(*FThumbList).Platform())
        .Show(FHolder + QStringLiteral(" がありません。"), QString());
    return;
  }
  // An existing cache is kept without a look at its contents; it has to be removed before this
  // method makes a new one.
  if (QFileInfo::exists(FHolder + aFName)) return;
  ClearThumbs();
  for (aList.First(); !aList.Eof(); aList.Next()) {
    const TCatalogueRecord &r = aList.Current();
    const QString bare = BareFileName(r.File);
    // A file in the Thumbs folder wins over one of the same name in the holder itself. If both are
    // missing, the message names the second path.
    QString path = FHolder + QStringLiteral("Thumbs/") + bare;
    if (!QFileInfo(path).isFile()) path = FHolder + bare;
    if (!QFileInfo(path).isFile()) {
      MessageBox(ContextOf(*FThumbList).Platform())
          .Show(path + QStringLiteral(" が見つかりません。"), QString());
      continue;
    }
    try {
      TFileStream stream(path, fmOpenRead);
      AddStampThumb(stream, r.Size, {bare, r.Caption, r.Hint, kinds::Stamp.toString()});
    } catch (const Exception &) {
      // A picture that does not read has no entry.
    }
  }
  // Skipped records leave no gap mark, but the rest stay in catalogue order, as LoadStampCache
  // needs.
  SaveThumbFile(FHolder, aFName);
}

// Works without a cache: the files are read anew at each call, and one that fails does not stop
// the others.
void TThumbMaker::CreateUserFileThumb(TLmCompo &aBook) {
  ClearThumbs();
  const QStringList exts{".bmp", ".jpg", ".emf", ".lmo", ".svg"};
  QStringList files;
  ListFilesByExt(files, FHolder, exts);
  files.sort();
  for (const QString &file : files) {
    const QString name = BareFileName(file);
    try {
      TFileStream stream(file, fmOpenRead);
      if (FileExtOf(file).toLower() != u".lmo") {
        AddMediaThumb(stream, kImage,
                      {file, QFileInfo(file).completeBaseName(), name, kinds::Still.toString()});
        continue;
      }
      TPicture picture;
      aBook.LoadFileThumb(stream, picture);
      // For x.lmo with the lines A, B, C, D the caption is A and the hint is "x.lmo B D". Missing
      // lines count as empty text.
      const QStringList lines = aBook.GetDescription(stream).split(QStringLiteral("\r\n"));
      FThumbList->AddThumb(&picture,
                           {name, lines.value(0),
                            name + u' ' + lines.value(1) + u' ' + lines.value(3),
                            kinds::UserPart.toString()},
                           -1);
    } catch (const std::exception &) {
      // A part file that does not read is passed over without a message.
    }
  }
}

// ---- The stamp cache in catalogue order ----

void TSmallThumbs::LoadFromFile(const QString &aFName, TStampCatalogue &aList) {
  // Without records or a file the stream stays empty, and LoadStampCache then just clears the
  // list.
  TMemoryStream file;
  if (aList.Count() > 0 && QFileInfo(aFName).isFile()) LoadWhole(aFName, file);
  LoadStampCache(file, aList);
}

void TSmallThumbs::LoadStampCache(TStream &file, TStampCatalogue &aList) {
  Clear();
  if (aList.Count() == 0) return;
  int32_t count = 0;
  if (!ReadInt32(file, count)) return;
  aList.First();
  TMemoryStream entry;
  // Walks catalogue and cache side by side. A record whose file is missing moves only the
  // catalogue on, a foreign entry moves only the cache on, and a match moves both. With records A,
  // C and entries A, B, C, the second round passes over B and the third matches C.
  for (int32_t round = 0; round < count && !aList.Eof() && file.Remaining() > 0; ++round) {
    const QString folder = WithSeparator(ContextOf(*this).StampFolder);
    const QString file0 = aList.Current().File;
    const QString path = QDir::isAbsolutePath(file0) ? file0 : folder + file0;
    if (!QFileInfo(path).isFile()) {
      aList.Next();
      continue;
    }
    if (!NextEntry(file, entry)) break;
    QString stored;
    try {
      ReadSizedString(entry, kCacheStringMax, stored);
    } catch (const EReadError &) {
      break;
    }
    if (BareFileName(stored).compare(BareFileName(path), Qt::CaseInsensitive) != 0)
      continue; // the entry of a stamp not shown: the record meets the next entry
    // The name was read above for the comparison, and ReadCacheEntry expects the entry from its
    // start.
    entry.SetPosition(0);
    std::unique_ptr<TSmallThumb> thumb = NewObject<TSmallThumb>();
    thumb->Maker()->SetCenter();
    const bool whole = ReadCacheEntry(entry, QFileInfo(path).path(), *thumb);
    // Unlike LoadThumbStream, this keeps a matched entry even when its reading failed, and only
    // then stops.
    AddObj(std::move(thumb));
    aList.Next();
    if (!whole) break;
  }
}

// ---- TProgress ----

TProgress::TProgress(QWidget *aOwner) : QDialog(aOwner) {
  setObjectName(QStringLiteral("Progress"));
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(294, 95);
  Label1 = new QLabel(this);
  Label1->setGeometry(8, 6, 278, 18);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setGeometry(8, 28, 278, 16);
  ProgressBar1->setTextVisible(false);
  DoSaveBox = new QCheckBox(QStringLiteral("保存する"), this);
  DoSaveBox->setGeometry(8, 60, 100, 22);
  DoSaveBox->setChecked(true);
  OKbtn = new QPushButton(QStringLiteral("OK"), this);
  OKbtn->setGeometry(124, 58, 75, 25);
  NObtn = new QPushButton(QStringLiteral("キャンセル"), this);
  NObtn->setGeometry(208, 58, 75, 25);
  connect(OKbtn, &QPushButton::clicked, this, [this] { OKbtnClick(); });
  connect(NObtn, &QPushButton::clicked, this, [this] { NObtnClick(); });
}

void TProgress::Init(const QString &aTitle, const QString &aMessage, bool aCheckBox) {
  setWindowTitle(aTitle);
  Label1->setText(aMessage);
  DoSaveBox->setVisible(aCheckBox);
}

void TProgress::Start(int aMax) {
  ProgressBar1->setRange(0, std::max(aMax, 0));
  ProgressBar1->setValue(0);
}

bool TProgress::ShowModal() {
  // exec() makes the dialog modal only while it runs, which is how NObtnClick tells the question
  // from a running rebuild.
  return exec() == QDialog::Accepted;
}

void TProgress::Show() {
  // The question is already answered, so only Cancel stays usable during the rebuild.
  OKbtn->setEnabled(false);
  show();
}

bool TProgress::Advance(const QString &aFname) {
  // Cancel or closing the window hides the dialog, and that is the whole cancel signal: the next
  // call sees it and answers false.
  if (!isVisible()) return false;
  const int i = Position() + 1;
  Label1->setText(QString::number(i) + u'/' + QString::number(ProgressBar1->maximum()) +
                  QStringLiteral("  ") + aFname);
  // Called before each file is handled. With 3 files the calls show 1/3, 2/3 and 3/3; the third
  // hides the dialog but still answers true, so the last file is made.
  if (i < ProgressBar1->maximum())
    ProgressBar1->setValue(i);
  else
    hide();
  // The rebuild runs in the same thread as the dialog, so without this the label would not repaint
  // and a click on Cancel would not arrive.
  QApplication::processEvents();
  return true;
}

bool TProgress::DoSave() const {
  // Reads the tick alone, so the answer also holds once the dialog is hidden.
  return DoSaveBox->isChecked();
}

int TProgress::Position() const {
  return ProgressBar1->value();
}

void TProgress::OKbtnClick() {
  // Tested before accept(), which hides the dialog and with it the box.
  if (DoSaveBox->isVisible()) NObtn->setEnabled(true);
  accept();
}

void TProgress::NObtnClick() {
  // While shown modally Cancel refuses the rebuild; afterwards it stops it.
  if (isModal())
    reject();
  else
    hide();
}

} // namespace lumora
