#pragma once
// The dimension line "寸法線" of the "図形" section: an elliptic arc (same
// geometry, grips, drawing, hit test, mirroring and "固有値") with a label at
// its middle, into which the teacher writes a measure.
//
// The label sits centred on P1 on the page surface: an edit box in author
// mode (a double-click on it opens the digit-and-symbol palette bound to
// it), a white panel in presentation. Its box is max(characters x 14, 50,
// |half the axis 0-2|) wide and 28 high. The figure keeps the label's text,
// place and shown state itself; the control only shows them, and exists
// only where there is a page surface to put it on.
//
// Stored: after the drawable option block, the label in code page 932
// followed by CR LF (no length, no signature), in every mode. Read back:
// the rest of the record as lines of text (a byte-order signature picks
// UTF-8 or UTF-16, else code page 932); the first line is the label, none
// gives an empty label.
#include <QPointer>
#include <QString>
#include <memory>

#include "figures/EllipticArc.h"

class QLabel;
class QLineEdit;
class QTimer;
class QWidget;

namespace lumora {

using TDimensionData = TEllipData;

class TDimensionLine : public TCustomEllipArc {
  LUMORA_OBJECT(TDimensionLine, TCustomEllipArc)
public:
  static constexpr const char16_t *kKindName = u"寸法線";
  // The label's font, by face name and size in points.
  static constexpr const char16_t *kLabelFont = u"ms lumora2.0";
  static constexpr int kLabelFontSize = 14;
  // The least width of the label box.
  static constexpr int kLabelMinWidth = 50;
  // How long the edit stays disabled after its page opens (ms).
  static constexpr int kLabelDelay = 100;

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();
  // (-60, 0), (0, -48), (60, 0), (-58, -10), (58, -10): a bow over the top
  // from A on the right to B on the left, the label on top at P1.
  static std::span<const TRealPoint> DefaultShape();

  ~TDimensionLine() override;

  std::span<const TRealPoint> Template() const override { return DefaultShape(); }

  // ---- The label ----
  const QString &LabelText() const { return FLabel; }
  // Sets the label (and its control's text), placing its box afresh.
  void SetLabelText(const QString &aText);
  // The label box for the polygon aPolygon and the label as it is: page
  // pixels, centred on P1.
  TRect LabelRect(std::span<const TRealPoint> aPolygon) const;
  // Whether the label is shown (its control is, when there is one).
  bool LabelShown() const { return FLabelShown; }
  // Whether the label takes input (false while the opening delay runs).
  bool LabelEnabled() const { return FLabelEnabled; }
  // The controls: the author edit, the presentation panel; null when not
  // made (the other mode, or no page surface).
  QLineEdit *CenterLabel() const;
  QLabel *CenterLabelExec() const;
  // The opening delay's timer; null when it is not running.
  QTimer *LabelTimer() const { return FTimer.get(); }
  // The timer's tick: the label takes input again and the timer goes.
  void LabelTimerTick();

  // ---- Overrides ----

  // The page holding the figure is shown: in author mode the edit shows
  // (when the figure has atShow), its caret at the end, disabled for
  // kLabelDelay ms; in presentation the panel shows when the figure is
  // visible.
  void Open(int aPNo) override;
  // The page is turned away: the label hides.
  void Close() override;
  // The presentation panel follows the figure's visibility.
  void SetVisible(bool aVisible) override;
  // The elliptic maker, whose repaint area takes in the label's box.
  void CreateMode(TSysMode aMode) override;
  using TCustomEllipArc::DrawObj;
  // The arc, then the label box placed on P1; the edit is shown exactly
  // when the figure has atShow, the panel when the figure is visible, and
  // either only while the figure stands on the page shown.
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  // Notes where the record ends: the label runs up to there.
  void LoadFromMStream(TMetaStream &aStream) override;
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;

protected:
  TDimensionLine() : TDimensionLine(DefaultParam()) {}
  explicit TDimensionLine(const TObjParam &pParam);

private:
  // Makes the control of the mode the figure was made in, on the page
  // surface, when there is a surface and no control yet.
  void MakeLabelControl();
  // Moves the control to the box of aPolygon.
  void PlaceLabel(std::span<const TRealPoint> aPolygon);
  void ShowLabel(bool aShown);
  void EnableLabel(bool aEnabled);
  // Whether the figure stands on the page shown (or on a common page
  // behind it), so that its edit may show.
  bool OnShownPage();

  bool FAuthorLabel = true;
  QString FLabel;
  TRect FLabelRect;
  bool FLabelShown = false;
  bool FLabelEnabled = true;
  bool FOpened = false;
  int64_t FRecordEnd = -1;
  QPointer<QLineEdit> FEdit;
  QPointer<QLabel> FPanel;
  std::unique_ptr<QTimer> FTimer;
};

// The elliptic maker of the dimension line: the label's box, which stands
// out of the arc's bounds above P1, is part of what it shows.
class TDimensionMake : public TEllipticMake {
public:
  using TEllipticMake::TEllipticMake;
  TRect PaintArea() const override;
};

// The label text that the bytes after the option block hold: the first
// line, decoded by a byte-order signature when there is one, else as code
// page 932; empty when there is no line.
QString DimensionLabelFromBytes(const QByteArray &aBytes);

// Registers "寸法線".
void RegisterDimensionLineFamily(TObjClassList &aList);

} // namespace lumora
