#pragma once
// Fractions inside a line of text. A fraction is stored as ordinary
// characters in one notation, "@frac_" numerator "," denominator "__"; the
// older notation "@frac(" numerator "," denominator ")" of old label records
// is still recognised everywhere, the current one searched for first. Both
// openings are 6 characters long. Nothing else of a fraction is stored.
//
// TFracDraw's class operations find a fraction in a text, split a text into
// plain and fraction runs and give a fraction's height; an instance is the
// renderer of one painting: it draws a run of text that may hold fractions
// into a rectangle of a canvas, numerator over a bar over denominator, and
// measures such runs. TTextInfo is the renderer's drawing state.
//
// Positions in the comments count characters from 1, as the notation's
// rules are written; a search finds the first occurrence, 0 when none.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "core/fonts/MetaFont.h"
#include "core/geometry/Geometry.h"
#include "text/EditorTypes.h"

namespace lumora {

class TAbStrings;
class TCanvas;
class TFont;
class TStrAttr;

// The drawing state of a renderer: font, zoom, spacing, vertical layout,
// horizontal alignment and the drawing rectangle with its vertical
// placement.
class TTextInfo {
public:
  TTextInfo();
  ~TTextInfo();
  TTextInfo(const TTextInfo &) = delete;
  TTextInfo &operator=(const TTextInfo &) = delete;

  TTextAlign Align() const { return FAlign; }
  // Only taCenter has an effect: the run is centred in the drawing rectangle.
  void SetAlign(TTextAlign aValue) { FAlign = aValue; }
  TMetaFont &Font() { return FFont; }
  const TRealLine &DrawRect() const { return FDrawRect; }
  const QString &Text() const { return FText; }
  void SetText(const QString &aValue) { FText = aValue; }
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout aValue) { FLayout = aValue; }

  // Prepares LWidth, Origin and the drawing rectangle for a run drawn into
  // aRect (inset 1.5 at the top-left and 1 at the bottom-right) and places
  // it vertically by the layout; aHasFrac tells whether the run itself
  // holds a fraction. Measures with the font selected into aCanvas.
  TRealLine SetDrawRect(TCanvas &aCanvas, const TRealRect &aRect, bool aHasFrac);

  TTextAlign FAlign = taLeftJustify;
  QString FText;
  // The drawing font: the run's face with the digit and symbol face beside it.
  TMetaFont FFont;
  double FCellHeight = 0; // the run's line cell height in pixels at zoom 1
  TTextLayout FLayout = tlCenter;
  double LWidth = 0;
  TRealPoint Origin; // the top-left of the rectangle handed to the renderer
  double Angle = 0;  // radians about Origin; nothing sets it
  TRealLine FDrawRect;
  double FCharExtra = 0; // the run's character spacing in pixels
  double FZoom = 1.0;
  bool FHasFrac = false; // some line of the painted text holds a fraction
};

class TFracDraw {
public:
  // ---- The notation ----
  // The position of the first fraction notation in aText; 0 or -1 when
  // there is none (test > 0). A notation without "," still counts when its
  // end follows; it draws with an empty numerator and denominator.
  static int32_t HasFraction(const QString &aText);
  // Splits off the first fraction: aLeft the text before it, the result
  // the notation, aRight the text after it. Without a fraction the result
  // and aLeft are empty and aRight is aText.
  static QString Fraction(const QString &aText, QString &aLeft, QString &aRight);
  // Appends the runs of aText to aList in order: every non-empty plain
  // stretch and every notation, each as one entry. True when at least one
  // notation was appended; an empty text appends nothing.
  static bool Fraction(const QString &aText, QStringList &aList);
  // aHeight without a fraction, else 2 × aHeight + aHeight div 16 + 1.
  static int32_t FracHeight(const QString &aText, int32_t aHeight);
  // The numerator and denominator of a notation; both empty when they
  // cannot be told apart.
  static void Parts(const QString &aNotation, QString &aNumerator, QString &aDenominator);
  // The drawn width of aText in aFont with the spacing aCharExtra (pixels).
  static int32_t DrawWidth(TCanvas &aCanvas, const QString &aText, const TFont &aFont,
                           double aCharExtra);

  // ---- The renderer ----
  // A renderer on aCanvas (not owned) whose font takes the canvas font's
  // properties; FHasFrac is set when aStrings is given and its whole text
  // holds a fraction.
  TFracDraw(TCanvas &aCanvas, TTextLayout aLayout, const TAbStrings *aStrings, double aZoom);
  ~TFracDraw();
  TFracDraw(const TFracDraw &) = delete;
  TFracDraw &operator=(const TFracDraw &) = delete;

  TTextInfo &Spec() { return *FDrawInfo; }
  // A copy of the drawing font's properties; setting takes the given font's.
  std::unique_ptr<TFont> Font() const;
  void SetFont(const TFont &aFont);

  // Draws aText, one item's text, in the item's format into aRect; answers
  // (x, 0), x how far the drawing advanced from aRect's left edge. aAngle
  // is accepted and not used. The canvas's font and spacing are given
  // back afterwards, also when drawing fails.
  TRealPoint Draw(const TRealRect &aRect, const QString &aText, const TStrAttr &aStrAttr,
                  double aAngle = 0);
  // The width aText takes drawn with the renderer's font; a negative
  // aCharExtra means the run's spacing.
  int32_t DrawWidth(const QString &aText, double aCharExtra);

  // Where the plain text of the run goes, and the box of a fraction; the
  // left edges advance while the run is drawn.
  TRealLine TextRect;
  TRealLine FracRect;

private:
  // Sets the run's text, spacing and rectangles.
  void Prepare(const TRealRect &aRect, const QString &aText, double aCharExtra);
  // Draws plain text into aRect; answers where it ends.
  double DrawPlain(const QString &aText, const TRealLine &aRect);
  // Draws a fraction at the current position; answers where it ends.
  double DrawFraction(const QString &aNotation);
  // The width of a fraction in the selected font.
  int32_t FractionWidth(const QString &aNotation) const;
  TPoint Turned(TRealPoint aPoint) const;

  std::unique_ptr<TTextInfo> FDrawInfo;
  TCanvas *fCanvas;
};

} // namespace lumora
