// A text box drawn at a zoom: the author painter and the presentation
// painter lay the same text out at the same places, inside the box less
// its margins scaled by the zoom.
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "tests/support/StartedContext.h"
#include "tests/text/TextObjectFixture.h"
#include "text/AbSpec.h"
#include "text/Painter.h"

namespace lumora::test {
namespace {

class ZoomedText : public TextObjectFixture {
protected:
  void TearDown() override {
    SysInfo().SetZoom(1);
    TextObjectFixture::TearDown();
  }

  // A text box made in aMode and shown at aZoom the way that mode shows a
  // page: its corners scaled, the layout at the system zoom, re-made.
  std::unique_ptr<TEditorObj> Shown(TSysMode aMode, double aZoom, const TRealRect &aMargin,
                                    const QString &aText, TTextLayout aLayout = tlTop) {
    SysInfo().SetZoom(1);
    auto box = Make<TEditorObj>(aMode);
    box->Param.LineColor = clNone;
    box->Param.Coating = false;
    box->AbSpec()->SetLayout(aLayout);
    box->SetDefBounds({20, 10, 220, 130});
    SetText(*box, aText);
    box->SetMargin(aMargin);
    std::vector<TRealPoint> points = box->Polygon();
    for (TRealPoint &p : points)
      p = {p.rx * aZoom, p.ry * aZoom};
    Supports<IRepresent>(box.get())->SetPolygon(points);
    SysInfo().SetZoom(aZoom);
    box->Maker()->Refresh();
    box->ReMake();
    return box;
  }

  static TBitmap Drawn(TEditorObj &aBox) {
    TBitmap bitmap(400, 300);
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(TRect{0, 0, 400, 300});
    aBox.DrawObj(bitmap.Canvas(), aBox.Polygon());
    return bitmap;
  }
};

// The rows and columns of the dark ink of each line: runs of inked rows.
std::vector<TRect> Lines(const TBitmap &aBitmap) {
  std::vector<TRect> lines;
  bool in = false;
  for (int y = 0; y < aBitmap.Height(); ++y) {
    int left = aBitmap.Width(), right = -1;
    for (int x = 0; x < aBitmap.Width(); ++x)
      if ((aBitmap.Pixel(x, y) & 0xFF) < 0x80) {
        left = std::min(left, x);
        right = std::max(right, x + 1);
      }
    if (right < 0) {
      in = false;
      continue;
    }
    if (!in) lines.push_back({left, y, right, y + 1});
    in = true;
    TRect &line = lines.back();
    line.Left = std::min(line.Left, left);
    line.Right = std::max(line.Right, right);
    line.Bottom = y + 1;
  }
  return lines;
}

std::string Str(const std::vector<TRect> &aLines) {
  std::string s;
  for (const TRect &r : aLines)
    s += "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
         std::to_string(r.Right) + "," + std::to_string(r.Bottom) + ") ";
  return s;
}

TEST_F(ZoomedText, BothModesPutTheLinesAtTheSamePlacesInsideTheZoomedMargins) {
  const QString shortLines = QStringLiteral("■■\r\n■\r\n■■■");
  const QString longLine = QStringLiteral("■■■■■■■■■■■■■■■■■■■■");
  struct Case {
    double zoom;
    TRealRect margin; // millimetres
    QString text;
    size_t lines;
  };
  const TRealRect none{0, 0, 0, 0}, some{4, 3, 5, 0};
  const Case cases[] = {
      {1.0, none, shortLines, 3}, {1.5, none, shortLines, 3}, {0.75, none, shortLines, 3},
      {1.0, some, shortLines, 3}, {1.5, some, shortLines, 3}, {0.75, some, shortLines, 3},
      {1.0, none, longLine, 4},   {0.75, none, longLine, 4},  {1.5, some, longLine, 4},
      {0.75, some, longLine, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " margin " << c.margin.rLeft << " "
                                    << c.text.size() << " characters");
    auto author = Shown(smAuthor, c.zoom, c.margin, c.text);
    auto shown = Shown(smExec, c.zoom, c.margin, c.text);
    ASSERT_TRUE(dynamic_cast<TDrawerEx *>(shown->AbSpec()->Drawer()));
    const std::vector<TRect> a = Lines(Drawn(*author));
    const std::vector<TRect> p = Lines(Drawn(*shown));
    EXPECT_EQ(a.size(), c.lines) << Str(a);
    EXPECT_EQ(Str(p), Str(a));
    // The text lies in the box less its margins, at the zoom.
    const TRect box = author->TextArea();
    const double ppmm = 96 / 25.4 * c.zoom;
    for (const TRect &line : a) {
      EXPECT_GE(line.Left, box.Left + c.margin.rLeft * ppmm - 1) << Str(a);
      EXPECT_LE(line.Left, box.Left + (c.margin.rLeft + 1) * ppmm) << Str(a);
      EXPECT_LE(line.Right, box.Right - c.margin.rRight * ppmm + 1) << Str(a);
    }
    EXPECT_GE(a.front().Top, box.Top + c.margin.rTop * ppmm - 1) << Str(a);
    EXPECT_LE(a.front().Top, box.Top + (c.margin.rTop + 3) * ppmm) << Str(a);

    // Placed in the middle of the box, too.
    const std::vector<TRect> centred =
        Lines(Drawn(*Shown(smAuthor, c.zoom, c.margin, c.text, tlCenter)));
    EXPECT_EQ(Str(Lines(Drawn(*Shown(smExec, c.zoom, c.margin, c.text, tlCenter)))), Str(centred));
  }
}

} // namespace
} // namespace lumora::test
