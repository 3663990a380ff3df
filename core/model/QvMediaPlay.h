#pragma once
// The media-file interface of page objects that show or play an outside
// file (still pictures, sound and movie objects): the object's file as its
// media-file reference keeps it. The book walks read file names through it;
// the property box's file field checks and sets a new file through it; the
// sound objects play through it.
#include <QString>
#include <cstdint>

namespace lumora {

class IMediaPlayer;
class TCommonObj;

class IQvMediaPlay {
public:
  // The file name as the reference keeps it.
  virtual QString FileName() const = 0;
  // Takes aFile as the object's file.
  virtual void SetFileName(const QString &aFile) { (void)aFile; }
  // The file to open: found in the open book's media folder or beside the
  // program; empty when not found.
  virtual QString FilePath() const { return {}; }
  // The program-wide hidden player; none before a sound object made it.
  virtual IMediaPlayer *Player() const { return nullptr; }
  // The player's position (milliseconds).
  virtual int64_t Position() const { return 0; }
  virtual void SetPosition(int64_t aPosition) { (void)aPosition; }
  // Whether aFile may become aObj's file (it exists and its extension fits
  // the object); when not, tells the teacher why. An object that cannot
  // take another file refuses every name.
  virtual bool IsValidFileName(TCommonObj *aObj, const QString &aFile) {
    (void)aObj;
    (void)aFile;
    return false;
  }
  // Takes aFile and writes the name back into the owning object aObj.
  virtual void InitFileName(TCommonObj *aObj, const QString &aFile, bool aDefault) {
    (void)aObj;
    (void)aFile;
    (void)aDefault;
  }
  // A stored name, taken as it stands / the name to store.
  virtual void LoadOption(const QString &aFile) { (void)aFile; }
  virtual void SaveOption(QString &aFile) const { aFile = FileName(); }
  // Waits until the open book's media files are extracted.
  virtual void WaitTempFile() {}
  // Plays the file from its start.
  virtual void Play() {}
  // The end of a play: the player is closed and forgets its file.
  virtual void PlayerNotify() {}

protected:
  ~IQvMediaPlay() = default;
};

} // namespace lumora
