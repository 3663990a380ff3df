#pragma once
// The base of every page object that carries edited text (text boxes,
// system text boxes, memos, and the later labels, balloons and cells). It
// owns one editor setup (TAbSpec), keeps the eight-point rectangle with its
// grips (0-3 the corners from the top left clockwise, 4 left, 5 right,
// 6 top, 7 bottom edge middles; at least 9 pixels wide and high), places
// the text vertically in it, opens and ends in-place editing in an editor
// window, answers the string commands, prints and draws zoomed with scaled
// fonts, and stores the drawable options followed by the editor block.
// Text objects never turn, mirror or flip.
//
// Commands (Data): "編集開始" [scroll bar], "編集終了", "SYS編集開始"
// [control, inside], "レイアウト" [layout, kinsoku], "固有値" [source,
// value, mode]. Value("固有値") answers the whole text, lines joined by
// CR LF, trimmed.
#include <QPointer>
#include <map>
#include <memory>

#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"
#include "core/model/Interfaces.h"
#include "text/AbSpec.h"
#include "text/EditorWin.h"

class QWidget;

namespace lumora {

class TCoreContext;
class TIniFile;
struct TTextContext;

// The text settings of the settings file, read once at start-up.
struct TTextSettings {
  QString LabelFontName = QStringLiteral("ＭＳ ゴシック");
  int LabelFontSize = 24;
  TTextLayout LabelLayout = tlCenter;
  QString EditorFontName = QStringLiteral("ＭＳ ゴシック");
  int EditorFontSize = 24;
  TTextLayout EditorLayout = tlCenter;
};
// The settings of aContext, which a text object takes while it is being
// made in it (from its making context).
TTextSettings &TextSettings(TCoreContext &aContext);
// Reads [ラベル], [文字編集] and [文字入力] of aIni into aText: the vertical
// positions are tlTop exactly for "上詰め"; DigitFontPreferred is set
// exactly for 優先数字フォント "算数フォント".
void LoadTextSettings(TTextContext &aText, const TIniFile &aIni);
// The same from the settings file of aContext's system state, when it has
// one.
void ReadTextSettings(TCoreContext &aContext);

class TCustomEditor : public TDrawObj, public IText, public ITextFit {
  LUMORA_ABSTRACT_OBJECT(TCustomEditor, TDrawObj)
public:
  // The smallest width and height a drag may leave.
  static constexpr int kMinSide = 9;

  // Ends editing first.
  ~TCustomEditor() override;

  TAbSpec *AbSpec() const { return FAbSpec.get(); }
  bool ReadOnly() const { return FAbSpec && FAbSpec->ReadOnly(); }
  void SetReadOnly(bool aValue);
  TLMEditorWin *EditorWin() const { return FEditorWin.data(); }
  bool Editing() const { return !FEditorWin.isNull(); }

  // ---- Added operations ----
  virtual void EndEdit();
  // Opens the editor window over the object; nothing while editing.
  virtual void StartEdit(bool aScroll);
  // Edits the object in place of aControl's parent (a note panel).
  virtual void StartEditIn(QWidget *aControl, bool aInside);
  // Replaces the whole text by aText (lines at CR LF) in aFont, or in the
  // setup's font without one.
  virtual void Import(const QString &aText, const TFont *aFont);

  // The bounds become aValue and the eight points follow.
  void SetDefBounds(const TRect &aValue);
  void FitBoxToText(int32_t aMaxWidth) override;
  // The rectangle the painter lays the text out in: the box of the four
  // corners, without the bounds' room for the frame's pen.
  TRect TextArea() const;

  // ---- Overrides ----
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  using TDrawObj::DrawObj;
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  void Close() override;
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  void ReMake() override;
  void Scaling(double aRate, TRealPoint aOrg) override;
  void PrintObj(TCanvas &aCanvas, double aZoom, int ax, int ay) override;
  void ZoomDraw(TCanvas &pCanvas, double pZoom, int px, int py) override;
  const TObjEventClass *OwnEvent(TMouseEventHandler *aHandle,
                                 const TObjEventClass *aEvent) override;
  void ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) override;
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  bool IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint> pRect,
                   TPoint pNew) override;
  double RotateAngle(int aGrabNo, TRealPoint aOffSet, TGrabRect &aRect) override;
  // False for pSequence of 0 or less; True when CreateAnchorGrab is -1;
  // else whether the rectangle as drawn out (pRect, whatever the mouse
  // point) has the least size CheckForm allows.
  bool IsCreateEnd_(int pSequence, std::span<TRealPoint> pRect, TPoint pNew) override;
  // The text maker TEditorMake in every mode; in smExec also the executor.
  void CreateMode(TSysMode aMode) override;
  void ReverseObj() override {}
  void TurnUpside() override {}

protected:
  TCustomEditor() = default;
  explicit TCustomEditor(const TObjParam &aParam);

  // Ends editing, then frees the maker and the executor: the editor window
  // and the maker's painter graphic refer to the text setup, so both go
  // before it. Called by the destructor of each kind, while the kind's own
  // operations still answer for it.
  void ReleaseEditing();
  // Draws the text through aDrawer, placed in the box of aPolygon's four
  // corners as the layout says, and the border when the setup has one.
  void DrawText(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, IDrawer &aDrawer);
  // Draws the text (DrawObj) clipped to aClip within any clip the canvas
  // already has, and gives the canvas its clip back.
  void DrawTextInside(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, TRect aClip);

  // The window closed other than by EndEdit: with FFlex the object takes
  // the window's editing rectangle.
  void EditorWinClose();
  // Binds the window's events and shows it.
  void OpenWindow();
  // The text as the store holds it, one line per item.
  QStringList StoreLines() const;
  // Splits a value into its lines (CR LF, CR or LF), without control
  // characters but Tab.
  static QStringList ValueLines(const QString &aValue);
  // The painter class of the mode the object is made in.
  int DrawClassForMode() const;

  std::unique_ptr<TAbSpec> FAbSpec;
  bool FFlex = false;
  QPointer<TLMEditorWin> FEditorWin;
  // The exact font heights scaling left behind, by font.
  std::map<const TFont *, double> FExactHeight;
};

// The maker of every text object.
class TEditorMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  void Open() override;
  void Close() override;
  void ReMake(const TGrabRect &aGrab) override;
  void SetCenter() override;
  void Refresh() override;
  void ReleaseProperty() override;

private:
  TCustomEditor *Owner() const;
};

} // namespace lumora
