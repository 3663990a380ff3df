#include "core/system/TempFiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <filesystem>
#include <limits>
#include <tuple>
#include <utility>

#include "core/model/CoreContext.h"
#include "core/stream/MetaStream.h"
#include "core/support/Instances.h"
#include "core/system/SysContext.h"
#include "core/system/Utilities.h"
#include "platform/system/Exception.h"
#include "platform/system/FileStamp.h"
#include "platform/system/ProcessList.h"
#include "platform/system/Stream.h"
#include "platform/system/Synchronize.h"
#include "platform/text/CodePage932.h"
#include "platform/text/IniFile.h"

namespace lumora {

namespace {

constexpr int32_t kMaxNameBytes = 100000;
constexpr int64_t kChunk = 64 * 1024;

// The digest by which the list knows a file's bytes.
constexpr QCryptographicHash::Algorithm kDigest = QCryptographicHash::Sha256;

// The digest of the next count bytes of the stream; the position is put
// back. Raises when the stream fails.
QByteArray DigestOfBytes(TStream &source, int64_t count) {
  const int64_t at = source.Position();
  QCryptographicHash hash(kDigest);
  QByteArray chunk;
  for (int64_t left = count; left > 0;) {
    const int64_t n = std::min(left, kChunk);
    chunk.resize(n);
    source.ReadBuffer(chunk.data(), n);
    hash.addData(chunk);
    left -= n;
  }
  source.SetPosition(at);
  return hash.result();
}

// The size and digest of a plain file (not a link), or size -1.
std::pair<int64_t, QByteArray> IdentityOfFile(const QString &path) {
  const QFileInfo info(path);
  if (info.isSymLink() || !info.isFile()) return {-1, {}};
  QFile file(path);
  QCryptographicHash hash(kDigest);
  if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) return {-1, {}};
  return {info.size(), hash.result()};
}

// Whether something (a file, a folder, a link, even a broken one) bears
// the path.
bool PathTaken(const QString &path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

// Copies count bytes from the stream's position into a new file; raises on
// any failure, removing what was written.
void WriteNewFile(const QString &path, TStream &source, int64_t count) {
  QFile out(path);
  // NewOnly creates the file exclusively: it never opens an existing file or
  // follows a link planted under the name.
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
    throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, out.errorString()));
  try {
    QByteArray chunk;
    for (int64_t left = count; left > 0;) {
      const int64_t n = std::min(left, kChunk);
      chunk.resize(n);
      source.ReadBuffer(chunk.data(), n);
      if (out.write(chunk) != n) throw EWriteError(QStringLiteral("Stream write error"));
      left -= n;
    }
    if (!out.flush()) throw EWriteError(QStringLiteral("Stream write error"));
    out.close();
    if (out.error() != QFileDevice::NoError)
      throw EWriteError(QStringLiteral("Stream write error"));
  } catch (...) {
    out.close();
    QFile::remove(path);
    throw;
  }
}

// The folder without trailing separators ("/" stays).
QString WithoutTrailingSlash(QString path) {
  while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
    path.chop(1);
  return path;
}

// Makes folder (with its parents) and answers it with a trailing '/', or ""
// when it cannot be made.
QString MadeFolder(const QString &folder) {
  if (folder.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir()) return QString();
  return WithoutTrailingSlash(folder) + u'/';
}

// Whether a is b or a folder above b (both canonical, without trailing '/').
bool IsSameOrAbove(const QString &a, const QString &b) {
  if (a.isEmpty() || b.isEmpty()) return false;
  if (a == b || a == QStringLiteral("/")) return true;
  return b.startsWith(a + u'/');
}

QString Canonical(const QString &path) {
  return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

} // namespace

bool IsBareFileName(const QString &name) {
  const QString trimmed = TrimBlanks(name);
  if (trimmed.isEmpty() || trimmed == QStringLiteral(".") || trimmed == QStringLiteral(".."))
    return false;
  for (QChar c : name)
    if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 32) return false;
  return true;
}

// ---- TMediaTableReader ----

TMediaTableReader::TMediaTableReader(TStream &source, QString tempPath, TTempFileList *list)
    : source_(source), tempPath_(std::move(tempPath)), list_(list) {}

void TMediaTableReader::ReadName() {
  if (ended_) return;
  try {
    ReadSizedString(source_, kMaxNameBytes, name_);
  } catch (const Exception &) {
    name_.clear(); // fewer than 4 bytes left: a truncated entry
  }
  if (name_.isEmpty()) ended_ = true;
}

void TMediaTableReader::CopyEntry() {
  if (ended_) return;
  try {
    const int32_t size = ReadStreamInt32(source_);
    if (size == 0) return;
    // A size that cannot be right leaves no way to find the next entry.
    if (!Readable(source_, size)) {
      ended_ = true;
      return;
    }
    const int64_t next = source_.Position() + size;
    if (tempPath_.isEmpty() || !IsBareFileName(name_)) {
      source_.SetPosition(next);
      return;
    }
    const QByteArray digest = DigestOfBytes(source_, size);
    // The bytes are kept once: in the file the list already holds them in,
    // or in a file of their name that holds the same bytes; else in a new
    // file, which never replaces a file of the folder.
    QString file;
    if (list_) {
      const int i = list_->IndexOfName(name_);
      if (i >= 0) {
        const TTempFile &listed = list_->FileList()[size_t(i)];
        if (listed.Size == size && listed.Digest == digest &&
            IdentityOfFile(tempPath_ + listed.File) == std::pair<int64_t, QByteArray>(size, digest))
          file = listed.File;
      }
    }
    if (file.isEmpty() &&
        IdentityOfFile(tempPath_ + name_) == std::pair<int64_t, QByteArray>(size, digest))
      file = name_;
    if (file.isEmpty()) {
      file = list_ ? list_->FreeName(name_) : name_;
      if (PathTaken(tempPath_ + file)) {
        source_.SetPosition(next);
        return;
      }
      try {
        WriteNewFile(tempPath_ + file, source_, size);
      } catch (const Exception &) {
        // The file could not be written: go on with the next entry.
        source_.SetPosition(next);
        return;
      }
    }
    source_.SetPosition(next);
    if (list_) list_->Register(name_, file, size, digest);
  } catch (const Exception &) {
    ended_ = true; // the size itself is cut off
  }
}

QStringList TMediaTableReader::ReadNames() {
  QStringList names;
  while (!ended_ && Readable(source_, 1)) {
    ReadName();
    if (ended_) break;
    try {
      const int32_t size = ReadStreamInt32(source_);
      if (size < 0 || !Readable(source_, size)) break;
      source_.Skip(size);
      if (size > 0) names << name_;
    } catch (const Exception &) {
      break;
    }
  }
  return names;
}

int TMediaTableReader::Run(int count, const std::function<bool()> &stop,
                           const TStepRunner &inMain) {
  const TStepRunner run = inMain ? inMain : [](const std::function<void()> &fn) { fn(); };
  int n = 0;
  while (!ended_ && Readable(source_, 1) && (count <= 0 || n < count) && !(stop && stop())) {
    run([this] { ReadName(); });
    if (ended_) break;
    run([this] { CopyEntry(); });
    ++n;
  }
  return n;
}

// ---- TCopyThread ----

TCopyThread::TCopyThread(TTempFileList &owner, QString tempPath, QString fileName, int64_t pos,
                         int count, uint64_t generation)
    : owner_(owner), TempPath(std::move(tempPath)), DataFName(std::move(fileName)), Pos(pos),
      Count(count), FGeneration(generation) {}

void TCopyThread::Extract(TTempFileList *owner, const QString &tempPath, const QString &fileName,
                          int64_t pos, int count, const std::function<bool()> &stop,
                          const TMediaTableReader::TStepRunner &inMain) {
  // A missing or read-only folder disables extraction.
  const QFileInfo folder(tempPath);
  if (tempPath.isEmpty() || !folder.isDir() || !folder.isWritable()) return;
  if (pos < 0) return;
  std::unique_ptr<TFileStream> source;
  try {
    source = std::make_unique<TFileStream>(fileName, fmOpenRead);
    source->SetPosition(pos);
  } catch (const Exception &) {
    return;
  }
  TMediaTableReader reader(*source, tempPath, owner);
  try {
    reader.Run(count, stop, inMain);
  } catch (const Exception &) {
    // The steps handle bad data themselves; this is the stream failing.
  }
}

void TCopyThread::run() {
  Extract(
      &owner_, TempPath, DataFName, Pos, Count, [this] { return isInterruptionRequested(); },
      [](const std::function<void()> &fn) { Synchronize(fn); });
  // After this step the thread touches nothing the main thread owns.
  Synchronize([this] {
    FEnded.store(true, std::memory_order_release);
    owner_.WorkerEnded(FGeneration);
  });
}

// ---- TTempFileList ----

QString TTempFileList::TempFolderFor(const QString &dataFolder, const QString &tempSetting,
                                     const QString &programFolder) {
  if (tempSetting == QStringLiteral("NO")) return QString();
  // Only the last path part counts, whatever folder the value names.
  qsizetype p = tempSetting.size();
  while (p > 0 && tempSetting[p - 1] != u'/' && tempSetting[p - 1] != u'\\')
    --p;
  const QString last = tempSetting.mid(p);
  QString folder;
  // A part that names no folder of its own (empty, ".", "..") would make the
  // data folder or the one above it the temporary folder, which ClearTemp
  // empties.
  if (!dataFolder.isEmpty() && IsBareFileName(last))
    folder = MadeFolder(WithoutTrailingSlash(dataFolder) + u'/' + last);
  if (folder.isEmpty() && !programFolder.isEmpty())
    folder = MadeFolder(WithoutTrailingSlash(programFolder) + QStringLiteral("/LM_Temp"));
  return folder;
}

TTempFileList::TTempFileList(TPlatformContext &aPlatform, const QString &dataFolder,
                             const QString &tempSetting, const QString &programFolder)
    : FPlatform(aPlatform), FTempPath(TempFolderFor(dataFolder, tempSetting, programFolder)),
      FDataFolder(dataFolder), FProgramFolder(programFolder),
      FContext(std::make_unique<QObject>()) {}

TTempFileList::~TTempFileList() {
  if (SaveToTempThread) {
    SaveToTempThread->requestInterruption();
    ReapThread();
  }
  // End notices still queued go with FContext, before the rest of the list.
}

void TTempFileList::Construct(TCoreContext &aContext, const QString &dataFolder) {
  const TProgramPaths &paths = aContext.Store<TSysContext>().Paths();
  const TIniFile ini(paths.SettingsFile);
  Construct(aContext, dataFolder,
            ini.ReadString(QStringLiteral("ホルダー"), QStringLiteral("Temp"),
                           QStringLiteral(".\\LM_Temp")),
            paths.ProgramFolder);
}

void TTempFileList::Construct(TCoreContext &aContext, const QString &dataFolder,
                              const QString &tempSetting, const QString &programFolder) {
  aContext.Free<TTempFileList>();
  aContext.Put(
      std::make_unique<TTempFileList>(aContext.Platform(), dataFolder, tempSetting, programFolder));
}

TTempFileList *TTempFileList::Of(const TCoreContext &aContext) {
  return aContext.Find<TTempFileList>();
}

int TTempFileList::IndexOfName(const QString &name) const {
  for (size_t i = 0; i < Files.size(); ++i)
    if (Files[i].Name == name) return int(i);
  return -1;
}

QString TTempFileList::Add(const QString &fileName) {
  return AddAs(fileName, BareFileName(fileName));
}

QString TTempFileList::AddAs(const QString &fileName, const QString &bare) {
  if (!IsBareFileName(bare)) return QString();
  const int i = IndexOfName(bare);
  if (i >= 0) {
    ++Files[size_t(i)].UseCount;
    return bare;
  }
  Files.push_back({.Name = bare, .UseCount = 1, .File = bare});
  CopyToTemp(fileName, Files.size() - 1);
  return bare;
}

void TTempFileList::Use(const QString &fileName) {
  const int i = IndexOfName(BareFileName(fileName));
  if (i >= 0) ++Files[size_t(i)].UseCount;
}

QString TTempFileList::AddChosen(const QString &fileName) {
  // Without a folder the book keeps no media: the file plays where it is.
  const QString bare =
      FTempPath.isEmpty() ? BareFileName(fileName) : Cp932KeptName(BareFileName(fileName));
  const int i = IndexOfName(bare);
  const QString source = i >= 0 ? SourceOf(fileName) : QString();
  // A name not listed, no file outside the folder, or the bytes the name
  // holds already: as any other registration.
  if (source.isEmpty() || FTempPath.isEmpty() || !IsBareFileName(bare))
    return AddAs(fileName, bare);
  std::error_code ec;
  const std::filesystem::path own = QFile::encodeName(FTempPath).toStdString();
  const std::filesystem::path from =
      QFile::encodeName(QFileInfo(source).absolutePath()).toStdString();
  if (std::filesystem::equivalent(own, from, ec)) return AddAs(fileName, bare);
  TTempFile &listed = Files[size_t(i)];
  // The bytes of a book being read are still to come: they are the name's.
  if (listed.Pending) return AddAs(fileName, bare);
  if (listed.HasBytes() &&
      IdentityOfFile(source) == std::pair<int64_t, QByteArray>(listed.Size, listed.Digest))
    return AddAs(fileName, bare);
  if (listed.UseCount <= 0) {
    // Nothing uses the bytes the name held: it takes the file chosen.
    listed = {.Name = bare, .UseCount = 1, .File = bare};
    CopyToTemp(fileName, size_t(i));
    return bare;
  }
  // The name is in use for other bytes: the file chosen is kept beside
  // them under a name of its own.
  const QString ownName = FreeName(bare, true);
  Files.push_back({.Name = ownName, .UseCount = 1, .File = ownName});
  CopyToTemp(fileName, Files.size() - 1);
  return ownName;
}

QString TTempFileList::PathOf(const QString &name) const {
  if (FTempPath.isEmpty()) return QString();
  const int i = IndexOfName(name);
  return FTempPath + (i >= 0 ? Files[size_t(i)].File : name);
}

QString TTempFileList::FreeName(const QString &name, bool listedToo) const {
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString stem = dot > 0 ? name.left(dot) : name;
  const QString ext = dot > 0 ? name.mid(dot) : QString();
  QString candidate = name;
  for (int n = 2; PathTaken(FTempPath + candidate) || (listedToo && IndexOfName(candidate) >= 0);
       ++n)
    candidate = stem + QStringLiteral("(%1)").arg(n) + ext;
  return candidate;
}

void TTempFileList::Register(const QString &name, const QString &file, int64_t size,
                             const QByteArray &digest) {
  const int i = IndexOfName(name);
  if (i < 0) {
    Files.push_back({name, 1, file, size, digest, false, {}, true});
    return;
  }
  TTempFile &listed = Files[size_t(i)];
  const bool same = listed.Size == size && listed.Digest == digest;
  if (listed.Pending || !listed.HasBytes() || listed.UseCount <= 0 || same) {
    listed.File = file;
    listed.Size = size;
    listed.Digest = digest;
    listed.Checked = {};
    listed.Pending = false;
    if (!std::exchange(listed.TableUse, true)) ++listed.UseCount;
    return;
  }
  // The name holds other bytes that the open book uses: these are listed
  // under a name of their own, so that neither replaces the other.
  const QString other = IndexOfName(file) < 0 ? file : FreeName(file, true);
  Files.push_back({other, 1, file, size, digest, false, {}, true});
}

QString TTempFileList::SourceOf(const QString &fileName) const {
  if (QFileInfo(fileName).isFile()) return fileName;
  if (!FProgramFolder.isEmpty() && QFileInfo(FProgramFolder + fileName).isFile())
    return FProgramFolder + fileName;
  return QString();
}

void TTempFileList::CopyToTemp(const QString &fileName, size_t i) {
  if (FTempPath.isEmpty()) return;
  const QString source = SourceOf(fileName);
  if (source.isEmpty()) return;
  TTempFile &entry = Files[i];
  const auto [size, digest] = IdentityOfFile(source);
  if (size < 0) return;
  // A file of the folder is taken as it is: copying it onto itself (or onto
  // a link to it) would empty it first.
  const QString named = FTempPath + entry.Name;
  std::error_code ec;
  const bool inFolder = std::filesystem::equivalent(QFile::encodeName(source).toStdString(),
                                                    QFile::encodeName(named).toStdString(), ec);
  if (inFolder || IdentityOfFile(named) == std::pair<int64_t, QByteArray>(size, digest)) {
    entry.File = entry.Name;
  } else {
    const QString file = FreeName(entry.Name);
    try {
      CopyFileByStream(FTempPath + file, source);
    } catch (const Exception &) {
      // A media file that cannot be copied is simply not there to play.
      return;
    }
    entry.File = file;
  }
  entry.Size = size;
  entry.Digest = digest;
  entry.Checked = {};
}

void TTempFileList::Erase(const QString &fileName) {
  if (OtherCopyRunning(ProcessList(FPlatform))) return;
  const int i = IndexOfName(BareFileName(fileName));
  if (i >= 0 && Files[i].UseCount > 0) --Files[i].UseCount;
}

void TTempFileList::LoadFromFile(const QString &bookFile, int64_t offset) {
  if (FTempPath.isEmpty()) return;
  ReapThread();
  for (TTempFile &file : Files)
    if (std::exchange(file.TableUse, false) && file.UseCount > 0) --file.UseCount;
  MarkPending(bookFile, offset);
  if (!QCoreApplication::instance()) {
    TCopyThread::Extract(this, FTempPath, bookFile, offset, -1);
    return;
  }
  const uint64_t generation = ++FGeneration;
  SaveToTempThread =
      std::make_unique<TCopyThread>(*this, FTempPath, bookFile, offset, -1, generation);
  SaveToTempThread->start(QThread::LowPriority);
}

void TTempFileList::MarkPending(const QString &bookFile, int64_t offset) {
  QStringList names;
  try {
    TFileStream source(bookFile, fmOpenRead);
    if (offset < 0 || offset > source.Size()) return;
    source.SetPosition(offset);
    names = TMediaTableReader(source, FTempPath, this).ReadNames();
  } catch (const Exception &) {
    return; // the extraction finds nothing either
  }
  for (const QString &name : names) {
    if (!IsBareFileName(name)) continue;
    const int i = IndexOfName(name);
    if (i < 0)
      Files.push_back({name, 0, name, -1, {}, true});
    else if (Files[size_t(i)].UseCount <= 0)
      Files[size_t(i)] = {name, 0, name, -1, {}, true};
  }
}

void TTempFileList::WorkerEnded(uint64_t generation) {
  QMetaObject::invokeMethod(
      FContext.get(), [this, generation] { ThreadDone(generation); }, Qt::QueuedConnection);
}

void TTempFileList::ThreadDone(uint64_t generation) {
  // The notice of a worker that a wait has already joined and freed (and
  // perhaps replaced by one at the same address) comes late: not this one's.
  if (!SaveToTempThread || SaveToTempThread->Generation() != generation) return;
  ReapThread();
}

void TTempFileList::ReapThread() {
  // Every step of the worker, its last one included, posts an event that
  // wakes this loop. The events handled here may free the worker
  // (ThreadDone) or even start another; whichever worker there is, it is
  // joined only after its last step.
  while (SaveToTempThread && !SaveToTempThread->Ended())
    WaitForMessages();
  if (!SaveToTempThread) return;
  SaveToTempThread->wait(); // returning from run(): it needs the main thread no more
  SaveToTempThread.reset();
}

void TTempFileList::WaitThread() {
  if (!SaveToTempThread) return;
  const bool cursor = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
  if (cursor) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  ReapThread();
  if (cursor) QGuiApplication::restoreOverrideCursor();
}

void TTempFileList::SaveToStream(TStream &stream) {
  if (FTempPath.isEmpty()) return;
  WaitThread();
  for (TTempFile &file : Files) {
    // Only bytes the list took for the book are the book's: another file of
    // the name may lie in the folder.
    if (file.UseCount <= 0 || !file.HasBytes()) continue;
    if (file.Size > std::numeric_limits<int32_t>::max()) continue;
    const QString path = FTempPath + file.File;
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() != file.Size) continue;
    const int64_t start = stream.Position();
    try {
      QFile source(path);
      if (!source.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\"").arg(path));
      const TFileStamp stamp = FileStampOf(source.handle());
      if (stamp.Size != file.Size) throw EReadError(QStringLiteral("Stream read error"));
      WriteSizedString(stream, file.Name);
      WriteStreamInt32(stream, int32_t(file.Size));
      // Bytes found to be the book's before, in the file as it stood then,
      // are not checked again: a book saved often does not digest its
      // media each time.
      if (file.Checked == stamp) {
        stream.WriteFileBytes(source.handle(), 0, file.Size);
        continue;
      }
      QCryptographicHash hash(kDigest);
      stream.WriteFileBytes(source.handle(), 0, file.Size,
                            [&hash](const QByteArray &aPiece) { hash.addData(aPiece); });
      // Changed since the list took it: not the book's bytes any more.
      if (hash.result() != file.Digest) throw EReadError(QStringLiteral("Stream read error"));
      if (stamp.Settled() && FileStampOf(source.handle()) == stamp) file.Checked = stamp;
    } catch (const Exception &) {
      // Leave no part of the entry behind.
      stream.SetSize(start);
      stream.SetPosition(start);
    }
  }
}

bool TTempFileList::IsProtectedFolder(const QString &folder) const {
  // The forms a Windows-style setting could leave behind.
  if (folder.isEmpty() || folder == QStringLiteral("\\") || folder == QStringLiteral(":") ||
      folder == QStringLiteral("C:\\"))
    return true;
  const QString plain = WithoutTrailingSlash(folder);
  if (plain.size() <= 3 && plain.size() >= 2 && plain[1] == u':') return true; // a drive root
  const QString canon = Canonical(folder);
  if (canon.isEmpty() || canon == QStringLiteral("/")) return true;
  const QString guarded[] = {Canonical(QDir::homePath()), Canonical(DataRoot())};
  for (const QString &g : guarded)
    if (IsSameOrAbove(canon, g)) return true;
  const QString same[] = {Canonical(FDataFolder), Canonical(FProgramFolder)};
  for (const QString &s : same)
    if (!s.isEmpty() && canon == s) return true;
  return false;
}

void TTempFileList::ClearTemp() {
  WaitThread();
  if (IsProtectedFolder(FTempPath)) return;
  const QDir dir(FTempPath);
  const QStringList names =
      dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString &name : names)
    QFile::remove(dir.filePath(name)); // a link goes, not what it points to
  Files.clear();
}

void TTempFileList::ClearUseCount() {
  for (TTempFile &file : Files) {
    file.UseCount = 0;
    file.TableUse = false;
  }
}

TTempFileList::TUses TTempFileList::UseCounts() const {
  TUses uses;
  uses.reserve(Files.size());
  for (const TTempFile &file : Files)
    uses.emplace_back(file.UseCount, file.TableUse);
  return uses;
}

void TTempFileList::RestoreUseCounts(const TUses &aCounts) {
  // Names are only ever added behind those listed (the list empties only
  // with the folder).
  for (size_t i = 0; i < std::min(aCounts.size(), Files.size()); ++i)
    std::tie(Files[i].UseCount, Files[i].TableUse) = aCounts[i];
}

} // namespace lumora
