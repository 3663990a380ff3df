#pragma once
// The speech balloon as far as program blocks build on it: a text object
// with six grips (0-3 the body's corners from the top left clockwise, 4 the
// tail's base on the body's outline, 5 the tail's tip) whose text is laid
// out, drawn, edited and stored by its editor setup like a text box's.
//
// Stored options: the text object's (the drawable options, then the editor
// block for records from version 2.0 on). Records below 2.0 carry the
// balloon's older text record instead: a font, two bytes, an Int32 and a
// byte no longer used, and the text.
//
// The body is drawn as the polygon of its four corners; the rounded
// outline with the spliced-in tail and the tail's grips belong to the
// balloon kind of the text objects.
#include "text/CustomEditor.h"

namespace lumora {

class TBalloonMemo : public TCustomEditor {
  LUMORA_ABSTRACT_OBJECT(TBalloonMemo, TCustomEditor)
public:
  static constexpr int kGrabs = 6;

  // A balloon's own points: the body (0, 0)-(160, 59), the tail from the
  // middle of the bottom edge 13 pixels down.
  static std::vector<TRealPoint> DefaultPolygon();

  ~TBalloonMemo() override;

  void CreateMode(TSysMode aMode) override;
  void ReMake() override;
  using TCustomEditor::DrawObj;
  // The body in the object's pen and brush, then the text clipped to the
  // body's bounds.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  void LoadOption(TMetaStream &aStream) override;
  int MinGrabs() override { return kGrabs; }

protected:
  // The text setup of every balloon: layout centred, margins 0, the
  // setup's own font; the six default points, the bounds those of the body.
  explicit TBalloonMemo(const TObjParam &aParam);
};

// The maker of balloons: as the text objects', but a repaint covers the
// tail too.
class TBalloonMake : public TEditorMake {
public:
  using TEditorMake::TEditorMake;
  // The bounds and those of every point, grown by Param.Width div 2 + 1.
  void Invalidate(bool aEraseBack) override;
  // Records the picture again, then repaints.
  void Update() override;
};

} // namespace lumora
