/*
 * Makes the multi-line text objects, fills them from files, other text boxes or plain values, and
 * connects the text editor to the shell. Each object keeps its text, margins and layout in one
 * TAbSpec built in its constructor; drawing, Data and loading work on that spec. Data takes a
 * command name with arguments, answers the commands it knows and passes the rest to the base
 * class. A memo goes its own way after an edit, when its box is refitted, and on disk, where it is
 * stored as a text box. InstallTextObjects must run before text boxes are made, because their
 * constructor takes its font from the settings read there.
 */
#include "text/TextBox.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "core/fonts/MetaFont.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/stream/MetaStream.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/system/Stream.h"
#include "platform/text/CodePage932.h"
#include "shell/commands/CommandModule.h"
#include "shell/commands/UserAction.h"
#include "shell/controls/ShellContext.h"
#include "shell/modes/ModeCreator.h"
#include "shell/startup/Startup.h"
#include "text/BalloonMemo.h"
#include "text/Caret.h"
#include "text/Cp932Admit.h"
#include "text/Drawer.h"
#include "text/EditorWin.h"
#include "text/Label.h"
#include "text/StdAttr.h"
#include "text/TextContext.h"
#include "text/TextFormDlg.h"
#include "text/TextShared.h"
#include "text/TextTable.h"

namespace lumora {

namespace {

const QString kFileName = QStringLiteral("ファイル名");
constexpr TRect kTextBoxBounds{0, 0, 160, 56};
// The biggest text file taken in; a larger one is refused.
constexpr qint64 kMaxTextFile = 16 * 1024 * 1024;

// Shared by the kinds below, which differ in number, name and hint; the memo also replaces ActType
// with a longer list.
TObjInfo TextInfo(int32_t aIndex, const QString &aKind, const QString &aHint) {
  TObjInfo info;
  info.IndexNo = aIndex;
  info.ClassName = QStringLiteral("文字");
  info.Name = aKind;
  info.Caption = QStringLiteral("文字ﾎﾞｯｸｽ");
  info.Hint = aHint;
  info.FilePath = QStringLiteral("func_memo.jpg");
  info.FormType = {otLine, otSurface, otText};
  info.ActType = {atShow, atDrag, atSize, atLineColor, atFaceColor};
  return info;
}

// The corner polygon, background and frame.
void DrawFrame(TDrawObj &aObj, TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  // Reads four points without checking, so a caller must first refuse a shorter polygon, as both
  // DrawObj methods do.
  const std::array<TPoint, 4> corners{RoundPoint(aPolygon[0]), RoundPoint(aPolygon[1]),
                                      RoundPoint(aPolygon[2]), RoundPoint(aPolygon[3])};
  aObj.PrepareCanvas(aCanvas);
  aCanvas.Polygon(corners);
}

// The text of a ".txt" file: UTF-8 when it is valid UTF-8, else code page
// 932. False when it cannot be read or holds what code page 932 cannot.
bool ReadTextFile(const QString &aFileName, QString &aText) {
  QFile file(aFileName);
  // The size is tested before anything is read, so an oversized file never reaches memory. A file
  // of exactly 16777216 bytes still passes.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTextFile) return false;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return false;
  // Stateless makes a sequence cut off at the end of the file count as an error, instead of being
  // held back for a further call. The bytes 41 E3 81 therefore fail as UTF-8 and go to code page
  // 932.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) text = FromCp932(bytes);
  // A byte order mark is not part of the text and must go before the admission test sees it.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  const TCp932Admission admitted = AdmitCp932Text(text);
  if (!admitted.Admitted()) return false;
  // Written only once every test has passed, so the caller's string is unchanged when the answer
  // is False.
  aText = admitted.Text;
  return true;
}

} // namespace

TObjParam TextParam(const QString &aKind, int32_t aObjValue) {
  TObjParam param;
  param.ObjName = aKind;
  param.Layer = 10;
  param.Priority = 50;
  param.Rocking = false;
  param.ActType = {atShow, atLineColor, atFaceColor};
  param.Width = 1;
  param.Grabs = 8;
  param.LineColor = 0x000000;
  param.FaceColor = 0xFFFFFF;
  param.Transparency = 0;
  param.Coating = true;
  param.SetObjValue(aObjValue);
  return param;
}

TOldTextRecord ReadOldText(TMetaStream &aStream) {
  TOldTextRecord record;
  record.Font.SetName(QStringLiteral("ＭＳ ゴシック"));
  record.Font.SetSize(24);
  aStream.ReadBuffer(record.Font);
  // A byte, a byte, an Int32 and a byte no longer used.
  uint8_t unused[7];
  // The qualified call takes the plain byte read of TStream. All 7 bytes (1 + 1 + 4 + 1) must be
  // consumed, or the text would be read from the wrong place.
  aStream.TStream::ReadBuffer(unused, sizeof unused);
  aStream.ReadBuffer(record.Text);
  return record;
}

// ---- TEditorObj ----

TObjInfo TEditorObj::GetObjInfo() {
  return TextInfo(3100, QString::fromUtf16(kKindName), QStringLiteral("文章の編集"));
}

TObjParam TEditorObj::DefaultParam() {
  return TextParam(QString::fromUtf16(kKindName), 0);
}

TEditorObj::TEditorObj(const TObjParam &aParam) : TCustomEditor(aParam) {
  FAbSpec = std::make_unique<TAbSpec>(AttrClass<TCustomAttr>(), DrawClassForMode(), BoundsRect());
  const TTextSettings &settings = TextSettings(MakingContext().Context());
  FAbSpec->Font()->SetName(settings.EditorFontName);
  FAbSpec->Font()->SetSize(settings.EditorFontSize);
  FAbSpec->SetLayout(settings.EditorLayout);
  // Set whatever name aParam brings, so a derived kind has to put its own name in after this
  // constructor, as TSysEditor does.
  Param.ObjName = QString::fromUtf16(kKindName);
  SetDefBounds(kTextBoxBounds);
  FAbSpec->SetMargin({0, 0, 0, 0});
  FVisible = true;
}

TEditorObj::~TEditorObj() {
  // Released here, while the object is still a TEditorObj: virtual calls made during the release
  // still reach this class's overrides.
  ReleaseEditing();
}

void TEditorObj::ReMake() {
  // The zoom is stored before the base class remakes the object, so that the work done there finds
  // the current value. It is skipped while the text has no attribute.
  if (FAbSpec && FAbSpec->TextIF()->Attr()) FAbSpec->LayoutObj().Zoom = ZoomOf(*this);
  TCustomEditor::ReMake();
}

void TEditorObj::SetMargin(const TRealRect &aValue) {
  if (FAbSpec) FAbSpec->SetMargin(aValue);
}

void TEditorObj::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (aPolygon.size() < 4) return;
  DrawFrame(*this, aCanvas, aPolygon);
  // Rounded the same way as in DrawFrame, so the text's clip rectangle agrees with the frame to
  // the pixel.
  const std::array<TPoint, 4> corners{RoundPoint(aPolygon[0]), RoundPoint(aPolygon[1]),
                                      RoundPoint(aPolygon[2]), RoundPoint(aPolygon[3])};
  DrawTextInside(aCanvas, aPolygon, PointsBounds(corners));
}

bool TEditorObj::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand == kFileName) {
    const QString name = aArg.isEmpty() ? QString() : VariantToStr(aArg.at(0));
    // Only what follows the last dot counts, in lower case: "a.old.TXT" is taken, "a.txt.bak" and
    // a name without a dot are not.
    if (QFileInfo(name).suffix().toLower() != QStringLiteral("txt")) return false;
    QString content;
    if (!FAbSpec || !ReadTextFile(name, content)) return false;
    FAbSpec->Text().Import(ValueLines(content), 0);
    return true;
  }
  if (aCommand == kTextOwnValue) {
    if (!FAbSpec) return true;
    TIFStrings &text = FAbSpec->Text();
    TCommonObj *sourceObj = aArg.isEmpty() ? nullptr : aArg.at(0).value<TCommonObj *>();
    auto *source = dynamic_cast<TEditorObj *>(sourceObj);
    // Items are copied only from a different text box, with at least three arguments of which the
    // third is not kTextCalcValue. With {source, value, kTextCalcValue} the value is used instead.
    // The source must not be this object, since the loop below counts the source's items while it
    // adds to this text.
    if (source && source != this && source->AbSpec() && aArg.size() >= 3 &&
        VariantToStr(aArg.at(2)) != kTextCalcValue) {
      TAttr &own = FAbSpec->LayoutObj();
      TAttr &from = source->AbSpec()->LayoutObj();
      // RegularForm here and WrapAll after the loop belong together for both texts. The source's
      // layout is touched too, so leaving between them would keep the source unwrapped.
      own.RegularForm(-1);
      from.RegularForm(-1);
      TIFStrings &src = source->AbSpec()->Text();
      // ImportLine returns the position for the next line; handing it back keeps the items in the
      // source's order.
      int32_t at = 0;
      for (int32_t i = 0; i < src.Count(); ++i)
        at = text.ImportLine(src.GetItemText(i), at);
      from.WrapAll(source->AbSpec()->Drawer());
      own.WrapAll(FAbSpec->Drawer());
      return true;
    }
    const QString value = aArg.size() > 1 ? VariantToStr(aArg.at(1)) : QString();
    text.Import(ValueLines(value), 0);
    return true;
  }
  return TCustomEditor::Data(aCommand, aArg);
}

// ---- TSysEditor ----

TObjInfo TSysEditor::GetObjInfo() {
  return TextInfo(-1, QString::fromUtf16(kKindName), QStringLiteral("文章の編集"));
}

TSysEditor::TSysEditor() : TEditorObj(TEditorObj::DefaultParam()) {
  // The base constructor has just written the text box's name, so this kind's name must be set
  // afterwards.
  Param.ObjName = QString::fromUtf16(kKindName);
}

void TSysEditor::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (aPolygon.empty() || !FAbSpec || !FAbSpec->Drawer()) return;
  // One point is enough here, unlike the framed kinds, which need four. The text starts at that
  // point rounded to whole pixels and is painted at a fixed zoom of 1.
  const TPoint origin = RoundPoint(aPolygon[0]);
  FAbSpec->Drawer()->PaintText(aCanvas, {double(origin.X), double(origin.Y)}, 1.0);
}

void TSysEditor::SetBoundsRect(const TRect &aRect) {
  SetDefBounds(aRect);
}

// ---- TMemoObj ----

TObjInfo TMemoObj::GetObjInfo() {
  TObjInfo info = TextInfo(-1, QString::fromUtf16(kKindName), QStringLiteral("複数行の文章"));
  // Replaces the whole list from TextInfo, so the shared actions are repeated; atRotate and
  // atAdsorb are the additions.
  info.ActType = {atShow, atDrag, atSize, atRotate, atLineColor, atFaceColor, atAdsorb};
  return info;
}

TObjParam TMemoObj::DefaultParam() {
  return TextParam(QString::fromUtf16(kKindName), -1);
}

TMemoObj::TMemoObj(const TObjParam &aParam) : TCustomEditor(aParam) {
  // The attribute and drawer classes are fixed, where a text box chooses its drawer through
  // DrawClassForMode. The text box settings are not applied either.
  FAbSpec = std::make_unique<TAbSpec>(AttrClass<TStdAttr>(), dcDrawer, BoundsRect());
  Param.ObjName = QString::fromUtf16(kKindName);
  SetDefBounds(kTextBoxBounds);
  FAbSpec->SetMargin({1.0, 0, 0, 0});
  FVisible = true;
}

TMemoObj::~TMemoObj() {
  // Must be set before the release: if that ends the edit through EndEdit, the flag stops it from
  // refitting and repainting an object that is being destroyed.
  FReleasing = true;
  ReleaseEditing();
}

void TMemoObj::EndEdit() {
  // Asked before the base class ends the edit, because afterwards there would be no edit left to
  // detect. A call without an edit leaves the box alone.
  const bool edited = Editing();
  TCustomEditor::EndEdit();
  if (!edited || FReleasing || Polygon().size() < 4) return;
  // The present width, taken along the top edge, is handed on: corners at x = 10 and 170 give 160.
  FitBoxToText(Round(Polygon()[1].rx - Polygon()[0].rx));
  if (FMaker) FMaker->Invalidate(false);
}

void TMemoObj::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (aPolygon.size() < 4) return;
  DrawFrame(*this, aCanvas, aPolygon);
  TCustomEditor::DrawObj(aCanvas, aPolygon);
}

void TMemoObj::SaveToStream(TStream &aStream) {
  // The name has to be in place before the base class stores the object.
  Param.ObjName = QString::fromUtf16(TEditorObj::kKindName);
  TCustomEditor::SaveToStream(aStream);
}

void TMemoObj::LoadOption(TMetaStream &aStream) {
  // The base part comes first in the stream, and the older text record follows it. From version
  // 2.0 on there is no such record, so reading on would take bytes that belong to something else.
  TCustomEditor::LoadOption(aStream);
  if (FVersion >= 2.0f || !FAbSpec) return;
  // The memo's older text record.
  TOldTextRecord record = ReadOldText(aStream);
  // Replaces the 1 mm left margin given by the constructor.
  FAbSpec->SetMargin({0, 0, 0, 0});
  FAbSpec->SetKinsoku(false);
  Import(record.Text, &record.Font);
  // An old text holds the digit and symbol font's private codes: they
  // become runs in the arithmetic font, as a stored text's do when read.
  FAbSpec->Text().GetLines().SplitPrivateRuns(MathFontName());
}

bool TMemoObj::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != kTextOwnValue) return TCustomEditor::Data(aCommand, aArg);
  if (!FAbSpec) return true;
  TIFStrings &text = FAbSpec->Text();
  auto *source =
      aArg.isEmpty() ? nullptr : dynamic_cast<TMemoObj *>(aArg.at(0).value<TCommonObj *>());
  // Only another memo counts as a source here; a text box passed as the source gives a null cast,
  // and the value in the second argument is used.
  if (source && source != this && aArg.size() >= 3 && VariantToStr(aArg.at(2)) != kTextCalcValue)
    return TCustomEditor::Data(aCommand, aArg);
  const QStringList lines = ValueLines(aArg.size() > 1 ? VariantToStr(aArg.at(1)) : QString());
  if (text.Count() == 0) {
    text.ClearText();
    text.Import(lines, 0);
  } else {
    // An empty list would bring no line to put in the first item's place, so it is turned into one
    // empty line and the old item is still replaced.
    FAbSpec->LayoutObj().RegularForm(-1);
    // A value of several lines takes the first item's place line by line.
    text.Import(lines.isEmpty() ? QStringList{QString()} : lines, 0);
  }
  return true;
}

// ---- Registration ----

void RegisterTextObjects(TObjClassList &aList) {
  aList.Add<TEditorObj>();
  aList.Add<TSysEditor>();
  aList.Add<TMemoObj>();
  aList.Add<TLabelObj>();
  aList.Add<TBalloonMemo>();
  RegisterTextTable(aList);
}

void InstallTextObjects(TCoreContext &aContext) {
  TTextContext &text = TextContextOf(aContext);
  // Read before the hooks are set up; the TEditorObj constructor depends on these settings for its
  // font and layout.
  ReadTextSettings(aContext);
  ShellContextOf(aContext).TextFormDlgFactory = [context = &aContext] {
    return TextFormDlgOnFirstUse(*context);
  };
  // The author window's commands, while the context holds a command module.
  const auto commandsOf = [context = &aContext]() -> TCommandModule * {
    // Looked up at each call and not kept, so the hooks follow a command module that comes later
    // or goes away, and do nothing while there is none. The context itself is held by pointer and
    // must outlive the hooks.
    const TShellContext *shell = ShellContextIfAny(*context);
    return shell ? shell->CommandModule : nullptr;
  };
  TEditorWinHost &host = text.EditorWinHost;
  host.SetMainMenuEnabled = [commandsOf](bool aValue) {
    if (TCommandModule *commands = commandsOf()) {
      if (aValue)
        commands->Actions().MainMenuEnable();
      else
        commands->Actions().MainMenuDisable();
    }
  };
  host.SetArrowKeyEnabled = [commandsOf](bool aValue) {
    TCommandModule *commands = commandsOf();
    if (!commands) return;
    // The arrow, shifted arrow and Tab actions are switched as one group; a name without a menu
    // action is passed over.
    for (const char *name : {"LEFTArrow", "RightArrow", "UpArrow", "DownArrow", "SftLEFTArrow",
                             "SftRightArrow", "SftUpArrow", "SftDownArrow", "TabKey"})
      if (QAction *key = commands->Actions().MenuAction(QString::fromLatin1(name)))
        key->setEnabled(aValue);
  };
  host.RequestCloseDialog = [context = &aContext] {
    // Only raises a flag in the shell context; no dialog is closed inside this call.
    ShellContextOf(*context).CloseDlgRequest = true;
  };
}

} // namespace lumora
