#pragma once
// The speech balloon "吹き出し": a text object whose body is a rectangle
// with rounded corners and whose tail is a triangle from two points on the
// body's outline to a tip outside the body. Six grips: 0-3 the body's
// corners from the top left clockwise, 4 the tail's base on the outline,
// 5 the tail's tip. The text is laid out, drawn, edited and stored by its
// editor setup like a text box's. Program blocks derive from it.
//
// Stored options: the text object's (the drawable options, then the editor
// block for records from version 2.0 on). Records below 2.0 carry the
// balloon's older text record instead: a font, two bytes, an Int32 and a
// byte no longer used, and the text; such a balloon gets a left margin of
// 1 mm and no kinsoku.
//
// The body's corner radius follows the font: half its height, at least
// 0.14 and at most 0.41 of the body's height, at most 0.32 of its width.
// The tail's base can only lie on the body's outline and its tip only
// outside the body; resizing the body by a corner keeps the tail at the
// same relative place.
#include <vector>

#include "core/model/KindNames.h"
#include "text/CustomEditor.h"

namespace lumora {

// The outline of a balloon, relative to polygon point 0.
struct TBalloonShape {
  double Radius = 0;
  int Segments = 0; // per corner
  // The rounded body, clockwise on the screen from the left side's upper
  // end, closed (the last point repeats the first).
  std::vector<TRealPoint> OutLine;
  // The outline drawn: the body with the tail spliced in, closed.
  std::vector<TRealPoint> DrawLine;
  // Where the tail's sides cross the outline: on segment K1 - 1 to K1 at
  // X1 and on segment K2 - 1 to K2 at X2; 0 when there is no tail.
  int K1 = 0;
  int K2 = 0;
  TRealPoint X1;
  TRealPoint X2;
};

class TBalloonMemo : public TCustomEditor {
  LUMORA_OBJECT(TBalloonMemo, TCustomEditor)
public:
  static constexpr bool kReMadeAfterCopy = true;
  static constexpr const char16_t *kKindName = kinds::Balloon.utf16();
  static constexpr int kGrabs = 6;
  // The smallest width and height of the body a drag may leave.
  static constexpr int kMinBody = 23;
  // The length of the tail while the balloon is drawn out.
  static constexpr int kNewTail = 8;

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();
  // A balloon's own points: the body (0, 0)-(160, 59), the tail from the
  // middle of the bottom edge 13 pixels down.
  static std::vector<TRealPoint> DefaultPolygon();

  // The corner radius for a font of height aFontHeight (pixels, negative
  // for the character height) and a body of aWidth x aHeight.
  static double CornerRadius(int aFontHeight, double aWidth, double aHeight);
  // The segments per corner for radius aRadius: 5, 18, 23 or 41.
  static int CornerSegments(double aRadius);
  // The body outline and the outline with the tail for the points aPolygon
  // (at least six) and a font of height aFontHeight.
  static TBalloonShape Shape(std::span<const TRealPoint> aPolygon, int aFontHeight);

  ~TBalloonMemo() override;

  void CreateMode(TSysMode aMode) override;
  void ReMake() override;
  using TCustomEditor::DrawObj;
  // The outline with the tail (filled when coated), then the text clipped
  // to the body's bounds.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // The body's outline and a line from the tail's base to its tip.
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  void LoadOption(TMetaStream &aStream) override;
  // "固有値" [source, value, mode]: from another text box or balloon (the
  // mode not "計算値") every item of the source but its end item is poured
  // in after the text's own; else the value's lines replace the text.
  // Other commands as the text object's.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  int MinGrabs() override { return kGrabs; }
  // 0 <-> 2, 1 <-> 3; -1 for the tail's grips.
  int OppositeGrab(int pGrab) override;
  // Near the body's bounds and inside the body; the tail does not count.
  bool PtInObj(TPoint pPoint) override;
  // Corners: the body stays at least kMinBody wide and high with point 2
  // right of and below point 0. The tail's base: pOffset becomes the move
  // onto the nearest foot on the outline; refused when there is none. The
  // tip: accepted outside the body. Other grips: refused.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // A corner moves with its neighbours keeping the sides parallel, and the
  // tail keeps its place relative to the body; the tail's grips move
  // alone.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // The text object's rule or the right button; at every step the tail
  // hangs kNewTail pixels down from the middle of the bottom edge.
  bool IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint> pRect,
                   TPoint pNew) override;

  // The outlines of the last drawing.
  const std::vector<TRealPoint> &OutLine() const { return FOutLine; }
  const std::vector<TRealPoint> &DrawLine() const { return FDrawLine; }
  int DtCount() const { return FDtCount; }

protected:
  TBalloonMemo() : TBalloonMemo(DefaultParam()) {}
  // The text setup of every balloon: layout centred, margins 0, the
  // setup's own font; the six default points, the bounds those of the body.
  explicit TBalloonMemo(const TObjParam &aParam);

  // The height of the setup's font; that of a new setup without one.
  int FontHeight() const;

  std::vector<TRealPoint> FOutLine;
  int FDtCount = 0;

private:
  std::vector<TRealPoint> FDrawLine;
};

// The maker of balloons: as the text objects', but a repaint covers the
// tail too.
class TBalloonMake : public TEditorMake {
public:
  using TEditorMake::TEditorMake;
  // The bounds and those of every point, grown by Param.Width div 2 + 1.
  TRect PaintArea() const override;
  // Records the picture again, then repaints.
  void Update() override;
};

} // namespace lumora
