#pragma once
// The sound objects: the sound action "音声", an action icon that plays its
// sound file when the run of a presentation reaches it, and the sound button
// "ボタンサウンド", a picture-faced button that plays its file when clicked.
// Both keep their file through a media-file reference (TQvSoundFile) and
// play through the one hidden player; closing the page that holds one stops
// the sound.
//
// Stored forms:
//   sound action: the object record with the file name in Param.Text, then
//     the single-link action's options (Int32 56, the action record, its
//     text, Int64 target id 0). The oldest action layout is read too.
//   sound button: the button's object record whose options are one string
//     (Int32 byte count, code page 932 bytes: the file name), the child
//     count 1 and the face's record.
#include <memory>
#include <span>

#include "core/drawable/ActionObj.h"
#include "core/model/KindNames.h"
#include "media/MediaFile.h"
#include "presentation/StampButtons.h"

namespace lumora {

class TObjClassList;

class TSoundPlay : public TSingleLinkAction, public TMediaFileOwner {
  LUMORA_OBJECT(TSoundPlay, TSingleLinkAction)
public:
  static constexpr const char16_t *kKindName = kinds::Sound.utf16();
  static constexpr TFilesFolder kFilesFolder = TFilesFolder::Sounds;
  static TObjInfo GetObjInfo();
  // Layer 10, priority 30, ActType [awSound], no grab, black line, no face
  // colour, Text "Sound".
  static TObjParam DefaultParam();
  ~TSoundPlay() override;

  IQvMediaPlay &MediaFile() const override { return *FMediaFile; }

  // The maker always; in presentation also the executor that plays.
  void CreateMode(TSysMode aMode) override;
  using TSingleLinkAction::DrawObj;
  // The icon with its top port, and "音" in blue about the centre.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // Leaving the page stops the sound.
  void Close() override;
  // "ファイル名": Param.Text := the name, which the reference takes; True.
  // Others False.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // "固有値" and "音声": the reference's file name.
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  // The oldest action record; its text is the file name, taken as it
  // stands.
  void LoadOption_Old(TMetaStream &aStream) override;

  using TMediaFileOwner::LoadOption;
  using TMediaFileOwner::SaveOption;
  using TSingleLinkAction::LoadOption;
  using TSingleLinkAction::SaveOption;

protected:
  TSoundPlay();

private:
  std::unique_ptr<TQvSoundFile> FMediaFile;
};

// The sound action's maker: the end of a property edit writes the
// reference's name back into Param.Text.
class TSoundPlayMake : public TActMake {
public:
  using TActMake::TActMake;
  void ReleaseProperty() override;
};

// The sound action's link: it never links.
class TSoundLink : public TActLink {
public:
  using TActLink::TActLink;
  bool CanLink(TCommonObj *) override { return false; }
  bool DoLink(TCommonObj *) override { return false; }
};

// Plays the owner's file; the run goes no further. True.
class TMediaEx : public TExe {
public:
  using TExe::TExe;
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
};

// The sound button's hidden action: it keeps the button's reference.
class TSoundAction : public TCompoAction, public TMediaFileOwner {
  LUMORA_OBJECT(TSoundAction, TCompoAction)
public:
  IQvMediaPlay &MediaFile() const override { return *FMediaFile; }
  // "ファイル名": the reference takes the name; True. Others False.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // The name the button read: the reference takes it as read, not chosen.
  void ReadFileName(const QString &aFile);
  // Its close, then the player's end of play.
  void Close() override;

  using TCompoAction::LoadOption;
  using TCompoAction::SaveOption;
  using TMediaFileOwner::LoadOption;
  using TMediaFileOwner::SaveOption;

protected:
  TSoundAction();
  std::unique_ptr<TExe> NewExecutor() override;

private:
  std::unique_ptr<TQvSoundFile> FMediaFile;
};

// Plays the hidden action's file; the run goes no further. True.
class TSoundExe : public TExe {
public:
  using TExe::TExe;
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
};

class TSoundButton : public TStampCompo, public TMediaFileOwner {
  LUMORA_OBJECT(TSoundButton, TStampCompo)
public:
  static constexpr const char16_t *kKindName = kinds::ButtonSound.utf16();
  static constexpr TFilesFolder kFilesFolder = TFilesFolder::Sounds;
  static TObjInfo GetObjInfo();
  // The hidden action's reference.
  IQvMediaPlay &MediaFile() const override;

  // The face "sound_btn.EMF", then the hidden action "音声ボタン".
  void CreateStamp() override;
  // Passed to the hidden action: "ファイル名" sets the file; True.
  // Others False.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // "固有値" and "音声": the file name.
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  // The compound's close, then the hidden action's (the sound stops).
  void Close() override;
  // The button's reading; the stored name goes to the action's reference,
  // and a record without awSound gets it.
  void LoadFromStream(TStream &aStream) override;
  // One string: the file name.
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;

  using TMediaFileOwner::LoadOption;
  using TMediaFileOwner::SaveOption;

protected:
  TSoundButton();
  explicit TSoundButton(const TObjParam &aParam);

private:
  TSoundAction *SoundAction() const;
  // The name read from the record, until the action takes it.
  QString FFileName;
};

// Registers the sound action and the sound button (and the button's hidden
// action, which is never stored).
void RegisterSoundClasses(TObjClassList &aList);

} // namespace lumora
