#pragma once
// The thumbnail maker: fills a thumbnail list from a media folder, the
// user-part folder or the stamp catalogue, and keeps ready-made thumbnails
// in a cache file so that a folder of pictures shows without decoding
// them: "Thumbnails.dat" in a picture folder, "StampList.thm" in the stamp
// folder.
//
// Cache file (little-endian; a string is an Int32 byte count and that many
// code page 932 bytes):
//
//   Int32 Count
//   Count entries, each:
//     Int32   Size      bytes of the rest of the entry
//     string  FilePath  (only its bare name is used when reading)
//     string  Caption
//     string  Hint
//     string  ObjName
//     Int32   OrgWidth  the default picture width
//     tagged picture    the fitted bitmap (tag string, Int32 size, bytes)
//
// Every entry is read inside its stored size, which must fit in what is
// left of the file; an entry size of 0 or less, or a picture that does not
// fit in its entry, ends reading there; strings over 100,000 bytes or past
// the end of the entry read as empty.
//
// A long rebuild shows a progress window ("サムネール作成") that the user
// can cancel; it is reached through IProgress so that tests script it.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/graphics/Types.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace lumora {

class TLmCompo;
class TStampCatalogue;
class TStream;
class TThumbnail;
class TThumbFiller;
class TThumbnails;

inline constexpr const char16_t *kThumbCacheFile = u"Thumbnails.dat";
inline constexpr const char16_t *kStampCacheFile = u"StampList.thm";
// The longest string a cache entry may hold.
inline constexpr int32_t kCacheStringMax = 100000;

// One media kind: its name, the background resource of its thumbnails
// ("Image" for pictures) and its file extensions.
struct TMediaKind {
  QString Name;
  QString Disp;
  QStringList Exts;
};
// The five media kinds; null for any other name.
const TMediaKind *FindMediaKind(const QString &aName);
// The size label of a sound or movie file: n = bytes div 1000, then
// Round(n / 1000) + "M" above 999, else n + "K".
QString MediaSizeLabel(int64_t aBytes);

// The progress of a rebuild.
class IProgress {
public:
  virtual ~IProgress() = default;
  // Caption, message and whether "保存する" is offered.
  virtual void Init(const QString &aTitle, const QString &aMessage, bool aCheckBox) = 0;
  virtual void Start(int aMax) = 0;
  // Shown modally; true for OK.
  virtual bool ShowModal() = 0;
  // Shown without blocking.
  virtual void Show() = 0;
  // One file more; false once the window was closed (cancelled).
  virtual bool Advance(const QString &aFname) = 0;
  virtual bool DoSave() const = 0;
};

// The progress window "Progress": message, bar, "保存する", OK and キャンセル.
class TProgress : public QDialog, public IProgress {
public:
  explicit TProgress(QWidget *aOwner = nullptr);

  void Init(const QString &aTitle, const QString &aMessage, bool aCheckBox) override;
  void Start(int aMax) override;
  bool ShowModal() override;
  void Show() override;
  // False when the window is not showing; else the message and the bar
  // move on (the window closes at the last file) and pending events run,
  // so that Cancel can be pressed; true.
  bool Advance(const QString &aFname) override;
  bool DoSave() const override;
  int Position() const;

  QLabel *Label1;
  QProgressBar *ProgressBar1;
  QCheckBox *DoSaveBox;
  QPushButton *OKbtn;
  QPushButton *NObtn;

private:
  void OKbtnClick();
  void NObtnClick();
};

class TThumbMaker {
public:
  TThumbMaker(TThumbnails *aThumbList, const QString &aHolder);

  // The files of a media folder; an unknown kind leaves the list as it is.
  void CreateThumbFile(const QString &aObjName);
  // The same, but a picture folder that is rebuilt lists one cell per
  // picture at once and aFiller decodes the pictures afterwards, from entry
  // aFirst on (the visible page first); a picture that does not decode
  // keeps its cell with the still placeholder. Other kinds fill at once.
  void ListThumbFile(const QString &aObjName, TThumbFiller &aFiller, int aFirst = 0);
  // Builds the stamp cache aFName of the stamp folder from the catalogue
  // (nothing when it exists already).
  void CreateThumbFile(const QString &aFName, TStampCatalogue &aList);
  // The pictures and part files of the user-part folder.
  void CreateUserFileThumb(TLmCompo &aBook);

  void ClearThumbs();
  int ThumbCount() const;
  // Reads a cache file of aFolder into the list (cleared first).
  void LoadThumbFile(const QString &aFolder, const QString &aFileName);
  // The same from a stream holding a whole cache file.
  void LoadThumbStream(TStream &aFile, const QString &aFolder);
  // Writes the list as a cache file; false when it could not be written.
  bool SaveThumbFile(const QString &aFolder, const QString &aFileName);
  // A thumbnail of a media file (aList: file, caption, hint, kind name).
  void AddMediaThumb(TStream &aStream, const QString &aDisp, const QStringList &aList);
  // A stamp thumbnail read by the file's kind, with default width aSize.
  void AddStampThumb(TStream &aStream, int aSize, const QStringList &aList);

  // Makes the progress window of a rebuild (a TProgress over the active
  // window unless replaced).
  std::function<std::unique_ptr<IProgress>()> ProgressFactory;

  // The entry bytes of one thumbnail, as a cache file stores them after
  // the entry's size.
  static QByteArray EntryBytes(const TThumbnail &aThumb);

private:
  // Steps shared by the folder fills: the list emptied, a picture folder's
  // cache read, and the folder's files when the list must be rebuilt from
  // them (none when the cache answers or the folder is empty).
  QStringList FilesToRebuild(const TMediaKind &aKind);
  // The progress window of a rebuild of aCount files; null when the
  // picture rebuild was refused.
  std::unique_ptr<IProgress> StartRebuild(const TMediaKind &aKind, qsizetype aCount);

  TThumbnails *FThumbList;
  QString FHolder;
  TRect FActivRect{};
};

// Reads the entry at the stream's position into aThumb with aFolder as the
// folder of its file. aStream holds exactly the entry (its stored size).
// False when its picture does not fit in the entry (reading ends there).
bool ReadCacheEntry(TStream &aStream, const QString &aFolder, TThumbnail &aThumb);

} // namespace lumora
