#pragma once
// Media-file references: what a page object that shows or plays an outside
// file keeps of it. A reference knows the file by name, finds it in the
// open book's media folder or beside the program, checks names the teacher
// gives, and plays sound through the one program-wide hidden player.
//
// The player is shared by the references made "with player" (the sound
// objects): it is made when the first of them plays (a book of many
// sounds opens without making it) and lives while any reference that has
// played does. A reference without player (a still picture's) never
// touches it, so deleting a picture never silences a sound.
#include <QString>
#include <memory>

#include "core/model/CoreContext.h"
#include "core/model/QvMediaPlay.h"

namespace lumora {

class IMediaPlayer;
class TCoreContext;

class TQvMediaFile : public IQvMediaPlay {
public:
  // aPlayer: the reference plays sound, through the player its owner's
  // context shares (made at its first play when there is none). aOwner:
  // the object that keeps the reference, whose context the reference works
  // in (the settings, the shared player, the program folder); without one
  // it plays on a player of its own and finds no file beside the program.
  explicit TQvMediaFile(bool aPlayer, const TCommonObj *aOwner = nullptr)
      : FWithPlayer(aPlayer), FOwner(aOwner) {}
  // One use less of the file in the media folder; the player goes with the
  // last reference that shares it.
  virtual ~TQvMediaFile();
  TQvMediaFile(const TQvMediaFile &) = delete;
  TQvMediaFile &operator=(const TQvMediaFile &) = delete;

  QString FileName() const override { return FFileName; }
  // The teacher's choice of a file. Nothing when aFile's bare name is that
  // of the current name. Otherwise the file is registered with the media
  // folder (copied in when new); the name becomes aFile when that file
  // exists, else the media folder + its bare name. A file whose name the
  // book holds other bytes for is registered under a name of its own, and
  // the name becomes the media folder + that name.
  void SetFileName(const QString &aFile) override;
  // A name read with the object, taken as SetFileName takes it, except
  // that a listed name is only counted: the book's own bytes are those its
  // media table holds for the name, whatever file the name stands for.
  void ReadFileName(const QString &aFile);
  // The name read with the object, kept as it is: one more use of it in the
  // media folder's list (nothing is copied in: the book's own bytes are
  // those its media table holds for the name).
  void LoadOption(const QString &aFile) override;
  // The file of the media folder holding the bytes of the bare name when it
  // exists; else the program folder + the name when that exists; else
  // empty.
  QString FilePath() const override;
  IMediaPlayer *Player() const override;
  int64_t Position() const override;
  // Only with a file open: the position moves, and a play goes on.
  void SetPosition(int64_t aPosition) override;
  // The file must exist (as given, relative to the program folder, or in
  // the media folder by its bare name) and its extension fit aObj: sound
  // (.WAV .MP3 .WMA .SND) for objects that play sound, movies (.AVI .MPG
  // .WMV) for movie objects, pictures (.BMP .ICN .JPG .PNG .JPEG .EMF
  // .SVG) for picture kinds. Otherwise the teacher is told why and the
  // answer is False.
  bool IsValidFileName(TCommonObj *aObj, const QString &aFile) override;
  // SetFileName, then an action object's ActParam.Text := the name.
  void InitFileName(TCommonObj *aObj, const QString &aFile, bool aDefault) override;
  void SaveOption(QString &aFile) const override { aFile = FFileName; }
  void WaitTempFile() override;
  // A reference without player does nothing. Otherwise a play going on
  // stops, and the player (made now when there is none and there is a file
  // to play) opens FilePath and plays it. A file that cannot be played
  // closes the player again, silently.
  void Play() override;
  // With the player: closed, its file name cleared.
  void PlayerNotify() override;
  virtual void LoadFromClipBoard() {}

protected:
  QString FFileName;

private:
  void TakeFileName(const QString &aFile, bool aChosen);

  // The context whose temporary media list holds FFileName, while it
  // stands: the reference may be freed after it.
  TKeptContext FListedIn;

  // The player of the owner's context, shared from this reference's first
  // play on.
  IMediaPlayer *SharedPlayerToPlay();
  // The context the owner was made in, or is being made in; null without
  // an owner.
  TCoreContext *Context() const;

  const bool FWithPlayer;
  const TCommonObj *FOwner;
  std::shared_ptr<IMediaPlayer> FPlayer; // set once a reference with player plays
};

// Sound objects make this kind.
class TQvSoundFile : public TQvMediaFile {
public:
  using TQvMediaFile::TQvMediaFile;
};

// A still picture's reference (never with player). A name is normalised
// once: a name with a drive or an absolute path stays, others are taken
// relative to the program folder; nothing is copied into the media folder.
class TQvIllustFile : public TQvMediaFile {
public:
  explicit TQvIllustFile(const TCommonObj *aOwner = nullptr) : TQvMediaFile(false, aOwner) {}
  void SetFileName(const QString &aFile) override;
  // The name as it is (a picture's file is not kept in the media folder).
  void LoadOption(const QString &aFile) override { FFileName = aFile; }
  // SetFileName, then a picture object's Param.Text := the name.
  void InitFileName(TCommonObj *aObj, const QString &aFile, bool aDefault) override;
};

// An object that owns a reference answers the media-file interface as its
// own through this forwarder.
class TMediaFileOwner : public IQvMediaPlay {
public:
  virtual IQvMediaPlay &MediaFile() const = 0;

  QString FileName() const override { return MediaFile().FileName(); }
  void SetFileName(const QString &aFile) override { MediaFile().SetFileName(aFile); }
  QString FilePath() const override { return MediaFile().FilePath(); }
  IMediaPlayer *Player() const override { return MediaFile().Player(); }
  int64_t Position() const override { return MediaFile().Position(); }
  void SetPosition(int64_t aPosition) override { MediaFile().SetPosition(aPosition); }
  bool IsValidFileName(TCommonObj *aObj, const QString &aFile) override {
    return MediaFile().IsValidFileName(aObj, aFile);
  }
  void InitFileName(TCommonObj *aObj, const QString &aFile, bool aDefault) override {
    MediaFile().InitFileName(aObj, aFile, aDefault);
  }
  void LoadOption(const QString &aFile) override { MediaFile().LoadOption(aFile); }
  void SaveOption(QString &aFile) const override { MediaFile().SaveOption(aFile); }
  void WaitTempFile() override { MediaFile().WaitTempFile(); }
  void Play() override { MediaFile().Play(); }
  void PlayerNotify() override { MediaFile().PlayerNotify(); }

protected:
  ~TMediaFileOwner() = default;
};

// The media folder of the open book of aContext ("" when there is none).
QString MediaTempPath(const TCoreContext *aContext);
// The file of that folder holding the bytes of a bare name ("" when there
// is no folder).
QString MediaPathOf(const TCoreContext *aContext, const QString &aName);

} // namespace lumora
