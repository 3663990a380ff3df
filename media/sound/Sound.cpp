/*
 * Keeps a sound file's name and plays it, either when a run reaches the action icon or when the
 * button is clicked. Both kinds hold a TQvSoundFile; the button's sits in a hidden TSoundAction
 * made by CreateStamp, to which the button passes its commands, its close and its stored name. The
 * executors TMediaEx and TSoundExe play through PlayOwner and then end the run. When a button is
 * read, LoadOption parks the name in FFileName and LoadFromStream hands it on, so the action must
 * exist by then.
 */
#include "media/sound/Sound.h"

#include "core/model/ClassRegistry.h"
#include "core/stream/MetaStream.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"

namespace lumora {

namespace {

const QString kSoundKind = QString::fromUtf16(TSoundPlay::kKindName);
const QString kButtonKind = QString::fromUtf16(TSoundButton::kKindName);
// The value command that asks for the sound's file, as "固有値" does.
const QString kSoundFileValue = QStringLiteral("音声");
const QString kFileCommand = QStringLiteral("ファイル名");
constexpr TColor kLabelBlue = 0xFF0000;

bool IsFileValue(const QString &aCommand) {
  return aCommand == u"固有値" || aCommand == kSoundFileValue;
}

void PlayOwner(TCommonObj *aOwner) {
  // An owner that does not offer the media interface is passed over without a sound or an error.
  if (auto *media = dynamic_cast<IQvMediaPlay *>(aOwner)) media->Play();
}

} // namespace

// ---- TSoundPlay ----

TObjInfo TSoundPlay::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 1380;
  info.ClassName = QStringLiteral("アクション");
  info.Name = kSoundKind;
  info.FormType = {otAction, otFile};
  info.ActType = {awSound};
  info.Caption = QStringLiteral("サウンド");
  info.Hint = QStringLiteral("音とのリンク");
  info.FilePath = QStringLiteral("func_sound.jpg");
  return info;
}

TObjParam TSoundPlay::DefaultParam() {
  TObjParam param;
  param.Layer = 10;
  param.Priority = 30;
  param.Rocking = false;
  param.ActType = {awSound};
  param.Width = 1;
  param.Grabs = 0;
  param.LineColor = clBlack;
  param.FaceColor = clNone;
  param.Transparency = 0;
  param.Coating = false;
  param.Text = QStringLiteral("Sound");
  param.SetObjValue(0);
  return param;
}

TSoundPlay::TSoundPlay()
    : TSingleLinkAction(DefaultParam()), FMediaFile(std::make_unique<TQvSoundFile>(true, this)) {}

TSoundPlay::~TSoundPlay() {
  // These three were made with a pointer to this object, so they go first, while FMediaFile and
  // the base are still whole.
  FEx.reset();
  FLink.reset();
  FMaker.reset();
}

void TSoundPlay::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TSoundPlayMake>(this);
  FLink = std::make_unique<TSoundLink>(this, nullptr);
  // Dropped before the mode is tested, so an object switched from presenting to another mode keeps
  // no executor that could play.
  FEx.reset();
  if (aMode == smExec) FEx = std::make_unique<TMediaEx>(this);
}

void TSoundPlay::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint>) {
  aCanvas.Pen().SetColor(Param.LineColor);
  const TRealPoint c = BCenter();
  const TRect r = IconRect(c);
  DrawPorts(aCanvas, r, false, true);
  aCanvas.Rectangle(r);
  // Brush style and font colour are put back after the label; otherwise whatever is drawn next on
  // this canvas would get a clear brush and blue text.
  const TBrushStyle style = aCanvas.Brush().Style();
  const TColor color = aCanvas.Font().Color();
  aCanvas.Brush().SetStyle(bsClear);
  aCanvas.Font().SetColor(kLabelBlue);
  aCanvas.TextOut(RoundReal(c.rx) - 5, RoundReal(c.ry) - 5, QStringLiteral("音"));
  aCanvas.Font().SetColor(color);
  aCanvas.Brush().SetStyle(style);
}

void TSoundPlay::Close() {
  TSingleLinkAction::Close();
  PlayerNotify();
}

bool TSoundPlay::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != kFileCommand) return false;
  // A command without arguments clears the name. The reference takes the name before the
  // comparison below, because taking it may change it; bare names are compared, so a mere
  // difference of folder leaves Param.Text as given.
  Param.Text = aArg.isEmpty() ? QString() : aArg.front().toString();
  FMediaFile->SetFileName(Param.Text);
  // A file kept under a name of its own (the book holds other bytes under
  // its name) is stored by that name.
  if (BareFileName(FMediaFile->FileName()) != BareFileName(Param.Text))
    Param.Text = FMediaFile->FileName();
  return true;
}

bool TSoundPlay::Value(const QString &aCommand, QVariantList &aArg) {
  if (!IsFileValue(aCommand)) return TSingleLinkAction::Value(aCommand, aArg);
  aArg = {FMediaFile->FileName()};
  return true;
}

void TSoundPlay::LoadOption_Old(TMetaStream &aStream) {
  // The base's reading comes first, since it supplies the ActParam.Text that the three lines below
  // hand on.
  TSingleLinkAction::LoadOption_Old(aStream);
  FMediaFile->ReadFileName(ActParam.Text);
  FMediaFile->LoadOption(ActParam.Text);
  Param.Text = ActParam.Text;
}

void TSoundPlayMake::ReleaseProperty() {
  if (auto *media = dynamic_cast<IQvMediaPlay *>(FSelf)) FSelf->Param.Text = media->FileName();
  TActMake::ReleaseProperty();
}

bool TMediaEx::Exec(TCircuit &aCircuit, TCommonObj *) {
  PlayOwner(FSelf);
  // The circuit is dropped and True answered whether or not anything was played, so a sound that
  // cannot play does not hold up the caller.
  aCircuit.reset();
  return true;
}

// ---- TSoundAction ----

TSoundAction::TSoundAction()
    : TCompoAction([] {
        TObjParam param = DefaultParam();
        // Made under the button's kind name; CreateStamp later renames the finished action to the
        // sound kind.
        param.ObjName = kButtonKind;
        return param;
      }()),
      FMediaFile(std::make_unique<TQvSoundFile>(true, this)) {}

std::unique_ptr<TExe> TSoundAction::NewExecutor() {
  return std::make_unique<TSoundExe>(this);
}

bool TSoundAction::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != kFileCommand) return false;
  FMediaFile->SetFileName(aArg.isEmpty() ? QString() : aArg.front().toString());
  return true;
}

void TSoundAction::ReadFileName(const QString &aFile) {
  FMediaFile->ReadFileName(aFile);
}

void TSoundAction::Close() {
  TCompoAction::Close();
  PlayerNotify();
}

bool TSoundExe::Exec(TCircuit &aCircuit, TCommonObj *) {
  PlayOwner(FSelf);
  aCircuit.reset();
  return true;
}

// ---- TSoundButton ----

TObjInfo TSoundButton::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 1370;
  info.ClassName = QStringLiteral("アクション");
  info.Name = kButtonKind;
  info.FormType = {otStamp, otFile};
  info.ActType = {atShow, atAction, awSound};
  info.Caption = QStringLiteral("ﾎﾞﾀﾝｻｳﾝﾄﾞ");
  info.Hint = QStringLiteral("音をだすボタン");
  info.FilePath = QStringLiteral("sound_btn.EMF");
  return info;
}

TSoundButton::TSoundButton() : TSoundButton(DefaultParam()) {
  FMakeStamp = true;
}

TSoundButton::TSoundButton(const TObjParam &aParam)
    : TStampCompo([&aParam] {
        TObjParam param = aParam;
        param.ObjName = kButtonKind;
        // The kind's action types are added to those aParam brings, so a change to GetObjInfo's
        // ActType also changes the parameters of each button made here.
        param.ActType += GetObjInfo().ActType;
        param.Coating = false;
        return param;
      }()) {}

TSoundAction *TSoundButton::SoundAction() const {
  // The cast is unchecked: it relies on CreateStamp handing over a TSoundAction and nothing else.
  // A null action stays null, which the callers below test for.
  return static_cast<TSoundAction *>(Action());
}

IQvMediaPlay &TSoundButton::MediaFile() const {
  // The hidden action is made with the button and lives as long.
  return SoundAction()->MediaFile();
}

void TSoundButton::CreateStamp() {
  TStampCompo::CreateStamp();
  std::unique_ptr<TCompoAction> action = NewObject<TSoundAction>();
  action->Param.ObjName = kSoundKind;
  action->Name = QStringLiteral("音声ボタン");
  TakeAction(std::move(action));
}

bool TSoundButton::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != kFileCommand || !SoundAction()) return false;
  return SoundAction()->Data(aCommand, aArg);
}

bool TSoundButton::Value(const QString &aCommand, QVariantList &aArg) {
  if (!IsFileValue(aCommand)) return TStampCompo::Value(aCommand, aArg);
  // Without an action the answer is an empty name, still with True.
  aArg = {SoundAction() ? SoundAction()->FileName() : QString()};
  return true;
}

void TSoundButton::Close() {
  TStampCompo::Close();
  if (SoundAction()) SoundAction()->Close();
}

void TSoundButton::LoadFromStream(TStream &aStream) {
  // The base reads the record, options included, and so fills FFileName; asking for the name any
  // earlier would hand the action an empty one.
  TStampCompo::LoadFromStream(aStream);
  if (SoundAction()) SoundAction()->ReadFileName(FFileName);
  if (!Param.ActType.Contains(awSound)) Param.ActType.Include(awSound);
}

void TSoundButton::LoadOption(TMetaStream &aStream) {
  QString name;
  aStream.ReadBuffer(name);
  FFileName = name;
}

void TSoundButton::SaveOption(TMetaStream &aStream) {
  // A string is written even without an action, because LoadOption reads exactly one string from
  // each record.
  aStream.WriteBuffer(SoundAction() ? SoundAction()->FileName() : QString());
}

void RegisterSoundClasses(TObjClassList &aList) {
  aList.Add<TSoundPlay>();
  aList.Add<TSoundButton>();
}

} // namespace lumora
