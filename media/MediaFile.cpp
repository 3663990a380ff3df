#include "media/MediaFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/LeafObj.h"
#include "core/model/MakeInfo.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/TempFiles.h"
#include "core/system/Utilities.h"
#include "platform/media/MediaPlayer.h"
#include "platform/system/PlatformContext.h"
#include "platform/text/CodePage932.h"
#include "shell/controls/ProgramTitle.h"

namespace lumora {

namespace {

// The player the references that play sound share, held by them, kept in
// the program's context.
struct TSharedSoundPlayer {
  std::weak_ptr<IMediaPlayer> Player;
};

QString ProgramDir(const TCoreContext *aContext) {
  const TSysContext *system = aContext ? TSysContext::Of(*aContext) : nullptr;
  return system ? system->Paths().ProgramFolder : QString();
}

// The shared player's place in aContext; null without a context.
std::weak_ptr<IMediaPlayer> *SharedPlayer(TCoreContext *aContext) {
  return aContext ? &aContext->Need<TSharedSoundPlayer>().Player : nullptr;
}

// Tells aText in aContext's message box; where no program has started
// there is no one to tell.
void Say(const TCoreContext *aContext, const QString &aText) {
  if (aContext) SayToUser(*aContext, aText);
}

bool Exists(const QString &aPath) {
  return !aPath.isEmpty() && QFileInfo(aPath).isFile();
}

// The player forgets its file at the end of a play, whichever reference
// started it.
void ClosePlayer(IMediaPlayer &aPlayer) {
  aPlayer.Close();
  aPlayer.SetFileName(QString());
}

} // namespace

QString MediaTempPath(const TCoreContext *aContext) {
  const TTempFileList *list = aContext ? TTempFileList::Of(*aContext) : nullptr;
  return list ? list->TempPath() : QString();
}

QString MediaPathOf(const TCoreContext *aContext, const QString &aName) {
  const TTempFileList *list = aContext ? TTempFileList::Of(*aContext) : nullptr;
  return list ? list->PathOf(aName) : QString();
}

TCoreContext *TQvMediaFile::Context() const {
  return FOwner ? MakingContextOf(*FOwner) : nullptr;
}

IMediaPlayer *TQvMediaFile::SharedPlayerToPlay() {
  if (FPlayer) return FPlayer.get();
  // The player is shared in the owner's context and made on its platform: a
  // reference whose owner was made in none (nothing started) has nothing
  // to play on.
  TCoreContext *context = Context();
  std::weak_ptr<IMediaPlayer> *shared = SharedPlayer(context);
  if (!shared) return nullptr;
  FPlayer = shared->lock();
  if (FPlayer) return FPlayer.get();
  FPlayer = std::shared_ptr<IMediaPlayer>(NewMediaPlayer(context->Platform()));
  if (!FPlayer) return nullptr;
  IMediaPlayer *player = FPlayer.get();
  player->OnNotify = [player] { ClosePlayer(*player); };
  *shared = FPlayer;
  return player;
}

TQvMediaFile::~TQvMediaFile() {
  TCoreContext *context = FListedIn.Get();
  if (TTempFileList *list = context ? TTempFileList::Of(*context) : nullptr;
      list && !FFileName.isEmpty())
    list->Erase(FFileName);
}

void TQvMediaFile::SetFileName(const QString &aFile) {
  TakeFileName(aFile, true);
}

void TQvMediaFile::ReadFileName(const QString &aFile) {
  TakeFileName(aFile, false);
}

void TQvMediaFile::TakeFileName(const QString &aFile, bool aChosen) {
  const QString bare = BareFileName(aFile);
  // The same file again, also where it is listed under the name the book
  // keeps it by.
  const QString now = BareFileName(FFileName);
  if (bare == now || (!now.isEmpty() && Cp932KeptName(bare) == now)) return;
  TCoreContext *context = Context();
  const QString temp = MediaTempPath(context);
  QString listed;
  if (TTempFileList *list = context ? TTempFileList::Of(*context) : nullptr) {
    // The stored text handed to an object just read is a name it had.
    const bool chosen = aChosen && !context->MakeInfo().GivingStoredText();
    listed = chosen ? list->AddChosen(aFile) : list->Add(aFile);
    FListedIn = TKeptContext(context);
  }
  // A file of a name the book holds other bytes for is kept under a name of
  // its own.
  if (!listed.isEmpty() && listed != bare)
    FFileName = temp + listed;
  else
    FFileName = Exists(aFile) ? aFile : temp + bare;
}

void TQvMediaFile::LoadOption(const QString &aFile) {
  TCoreContext *context = Context();
  if (TTempFileList *list = context ? TTempFileList::Of(*context) : nullptr) {
    if (!FFileName.isEmpty()) list->Erase(FFileName);
    if (!aFile.isEmpty()) list->Use(aFile);
    FListedIn = TKeptContext(context);
  }
  FFileName = aFile;
}

QString TQvMediaFile::FilePath() const {
  const QString bare = BareFileName(FFileName);
  const TCoreContext *context = Context();
  const QString inFolder = bare.isEmpty() ? QString() : MediaPathOf(context, bare);
  if (Exists(inFolder)) return inFolder;
  const QString beside = ProgramDir(context) + FFileName;
  if (!FFileName.isEmpty() && Exists(beside)) return beside;
  return {};
}

IMediaPlayer *TQvMediaFile::Player() const {
  const std::weak_ptr<IMediaPlayer> *shared = SharedPlayer(Context());
  return shared ? shared->lock().get() : FPlayer.get();
}

int64_t TQvMediaFile::Position() const {
  IMediaPlayer *player = Player();
  return player ? player->Position() : 0;
}

void TQvMediaFile::SetPosition(int64_t aPosition) {
  IMediaPlayer *player = Player();
  if (!player || !player->IsOpen()) return;
  const bool playing = player->IsPlaying();
  player->SetPosition(aPosition);
  if (playing) player->Play();
}

bool TQvMediaFile::IsValidFileName(TCommonObj *aObj, const QString &aFile) {
  const TCoreContext *context = aObj ? MakingContextOf(*aObj) : Context();
  const QString dir = ProgramDir(context);
  if (!dir.isEmpty()) QDir::setCurrent(dir);
  if (!(Exists(MediaPathOf(context, BareFileName(aFile))) || Exists(aFile))) {
    Say(context, QStringLiteral("ファイルがありません。（") + aFile + QStringLiteral("）"));
    return false;
  }
  const QString ext = QLatin1Char('.') + QFileInfo(aFile).suffix().toUpper();
  auto among = [&ext](std::initializer_list<const char *> aList) {
    for (const char *e : aList)
      if (ext == QLatin1String(e)) return true;
    return false;
  };
  bool valid = false;
  if (aObj) {
    if (aObj->Param.ActType.Contains(awSound) && among({".WAV", ".MP3", ".WMA", ".SND"}))
      valid = true;
    else if (aObj->Param.ActType.Contains(awMPEG) && among({".AVI", ".MPG", ".WMV"}))
      valid = true;
    else if (aObj->ObjInfo().FormType.Contains(otPicture) &&
             among({".BMP", ".ICN", ".JPG", ".PNG", ".JPEG", ".EMF", ".SVG"}))
      valid = true;
  }
  if (!valid)
    Say(context, QStringLiteral("拡張子が正しくありません。（") + aFile + QStringLiteral("）"));
  return valid;
}

void TQvMediaFile::InitFileName(TCommonObj *aObj, const QString &aFile, bool) {
  SetFileName(aFile);
  if (auto *action = dynamic_cast<TActionObj *>(aObj)) action->ActParam.Text = FFileName;
}

void TQvMediaFile::WaitTempFile() {
  const TCoreContext *context = Context();
  if (TTempFileList *list = context ? TTempFileList::Of(*context) : nullptr) list->WaitThread();
}

void TQvMediaFile::Play() {
  if (!FWithPlayer) return;
  // The book's own bytes may still be on their way into the media folder,
  // where a file of the same name may lie meanwhile.
  WaitTempFile();
  // The player is made for a file to play: a play of nothing only ends the
  // one going on.
  const QString path = FilePath();
  IMediaPlayer *player = path.isEmpty() ? Player() : SharedPlayerToPlay();
  if (!player) return;
  if (player->IsPlaying()) {
    player->Stop();
    QCoreApplication::processEvents();
  }
  player->Close();
  player->SetFileName(path);
  if (path.isEmpty()) return;
  if (player->Open(player->FileName()))
    player->Play();
  else
    player->Close();
}

void TQvMediaFile::PlayerNotify() {
  if (IMediaPlayer *player = Player()) ClosePlayer(*player);
}

void TQvIllustFile::SetFileName(const QString &aFile) {
  if (BareFileName(aFile) == BareFileName(FFileName)) return;
  if (aFile.isEmpty() || QDir::isAbsolutePath(aFile) ||
      (aFile.size() > 1 && aFile[1] == QLatin1Char(':'))) {
    FFileName = aFile;
    return;
  }
  // A relative name stands for a file under the program folder: kept
  // relative, with "." and ".." parts resolved.
  FFileName = QDir::cleanPath(aFile);
}

void TQvIllustFile::InitFileName(TCommonObj *aObj, const QString &aFile, bool) {
  SetFileName(aFile);
  if (aObj && aObj->ObjInfo().FormType.Contains(otPicture)) aObj->Param.Text = FFileName;
}

} // namespace lumora
