// User parts while presenting: a part written in author mode read back by
// the presentation classes, runs through its input and output, clicks on
// its inner objects, turning, zooming and moving, and the part's picture.
#include <QImage>
#include <cmath>
#include <functional>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/NullObj.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "media/userparts/UserObj.h"
#include "media/userparts/UserObjEx.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "presentation/Conductor.h"
#include "tests/presentation/ExecFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// Runs parts without a mouse: the tests hand circuits to the Exec of the part, its input or its
// output and look at the face colours that arrive. A circuit is a list of plain object pointers
// that starts with a click point, followed by the objects the run has come by. Present makes the
// part in author mode, streams it and reads it back in presentation mode onto page 1, so the tests
// must find the inner objects again among the part's children. Other tests call Rotate,
// ZoomPolygon, Move and DrawObj directly and compare points or pixels.
constexpr TColor kSourceFace = 0x123456;

class UserPartExTest : public ExecBookFixture {
protected:
  void SetUp() override {
    ExecBookFixture::SetUp();
    MakeBook(2);
  }

  TExecPage *P() const { return Page(1); }

  // A part built in author mode by aBuild (inner figures at the part's
  // coordinates), written and read back for presentation onto page 1.
  TUserObjEx *Present(const std::function<void(TUserObjDe &)> &aBuild) {
    SysInfo().SetSysMode(smAuthor);
    std::unique_ptr<TCommonObj> made =
        ObjClassList().CreateObject(QString::fromUtf16(kUserObjKind));
    auto *author = static_cast<TUserObjDe *>(made.get());
    // The builder runs while the mode is still author, so objects it takes from the registry are
    // author ones. Pointers it receives belong to the author part, which is destroyed when Present
    // returns; only the streamed copies live on.
    aBuild(*author);
    author->FrontRect(false);
    TMetaStream stream;
    author->SaveToStream(stream);
    stream.SetPosition(0);
    SysInfo().SetSysMode(smExec);
    std::unique_ptr<TCommonObj> read =
        ObjClassList().CreateObject(QString::fromUtf16(kUserObjKind));
    read->LoadFromStream(stream);
    // The page takes ownership. A null result means that the registry made something other than a
    // TUserObjEx.
    auto *part = dynamic_cast<TUserObjEx *>(P()->AddObj(std::move(read)));
    if (!part) return nullptr;
    part->UpdateLink(nullptr);
    part->UpdateLink(P());
    part->Open(1);
    return part;
  }
  // An inner figure of the part at (x, y), 40 x 20.
  static TTestRect *Inner(TUserObjDe &aPart, double x, double y) {
    // The part owns the figure. Its corners run clockwise from (x, y), so for (20, 10) index 2 is
    // (60, 30).
    auto *figure = static_cast<TTestRect *>(aPart.AddObj(NewObject<TTestRect>()));
    figure->Place({{x, y}, {x + 40, y}, {x + 40, y + 20}, {x, y + 20}});
    figure->SetVisible(true);
    return figure;
  }
  template <class T> static T *ChildOf(TCustomUserObj *aPart) {
    for (TCommonObj *child : aPart->Children())
      if (auto *found = dynamic_cast<T *>(child)) return found;
    return nullptr;
  }
  // Keeps the order of the children, which the tests rely on: index 0 is the figure added first.
  static std::vector<TTestRect *> Figures(TCustomUserObj *aPart) {
    std::vector<TTestRect *> figures;
    for (TCommonObj *child : aPart->Children())
      if (auto *figure = dynamic_cast<TTestRect *>(child)) figures.push_back(figure);
    return figures;
  }
  // Puts the conductor on page 1, or inside aWhere when one is given, as for a link within a part.
  // The options go into ObjValue, and a null target leaves the conductor unlinked.
  TConductor *Conductor(TCommonObj *aTarget, int32_t aOptions, TCustomCompo *aWhere = nullptr) {
    std::unique_ptr<TConductor> made = NewObject<TConductor>();
    made->ReName(0);
    made->SetAnchor({400, 400});
    made->Param.SetObjValue(aOptions);
    auto *c = static_cast<TConductor *>((aWhere ? aWhere : P())->AddObj(std::move(made)));
    if (aTarget) c->Link()->SetLinkedObj(aTarget);
    return c;
  }
  // The circuit owns none of its entries. Each call replaces clickEntry_, so the first pointer of
  // a circuit made earlier is dead and that circuit must not be run again.
  TCircuit Circuit(std::initializer_list<TCommonObj *> aEntries) {
    clickEntry_ = NewObject<TNullObj>(TPoint{1, 1});
    TCircuit circuit = std::make_unique<TObjList>();
    circuit->push_back(clickEntry_.get());
    for (TCommonObj *entry : aEntries)
      circuit->push_back(entry);
    return circuit;
  }

  // Keeps the click point alive while a circuit refers to it.
  std::unique_ptr<TNullObj> clickEntry_;
};

TEST_F(UserPartExTest, APartIsReadBackByThePresentationClasses) {
  TUserObjEx *part = Present([](TUserObjDe &p) { Inner(p, 20, 10); });
  ASSERT_NE(part, nullptr);
  EXPECT_NE(ChildOf<TUserInputEx>(part), nullptr);
  EXPECT_NE(ChildOf<TUserOutputEx>(part), nullptr);
  // An assertion, because the next line uses the pointer.
  ASSERT_NE(ChildOf<TUserCenterEx>(part), nullptr);
  EXPECT_FALSE(ChildOf<TUserCenterEx>(part)->Visible());
  EXPECT_EQ(ChildOf<TUserInputEx>(part)->Owner(), part);
  EXPECT_EQ(Figures(part).size(), 1u);
}

TEST_F(UserPartExTest, APageConductorAtTheInputReachesEveryInnerFigureAndShowsThePart) {
  TUserObjEx *part = Present([](TUserObjDe &p) {
    Inner(p, 20, 10);
    Inner(p, 70, 10);
  });
  ASSERT_NE(part, nullptr);
  // Showing is switched off both as an ability and as a state, so the checks after the run prove
  // that the run itself turned both on.
  part->Param.ActType.Exclude(atShow);
  part->SetVisible(false);
  TTestRect *source = Place(P(), 500, 300);
  source->Param.FaceColor = kSourceFace;
  // The conductor stands on the page and points at the input inside the part, so the run crosses
  // from the page into the part.
  TConductor *conductor = Conductor(ChildOf<TUserInputEx>(part), TConductor::kSurface);
  // The source comes before the conductor: its face colour is what the kSurface conductor carries
  // on to both inner figures.
  TCircuit circuit = Circuit({source, conductor});
  EXPECT_TRUE(ChildOf<TUserInputEx>(part)->Ex()->Exec(circuit, nullptr));
  for (TTestRect *figure : Figures(part))
    EXPECT_EQ(figure->Param.FaceColor, kSourceFace);
  EXPECT_TRUE(part->Param.ActType.Contains(atShow));
  EXPECT_TRUE(part->Visible());

  // A run that came by the input already ends there.
  TCircuit again = Circuit({source, ChildOf<TUserInputEx>(part)});
  // The refusal shows twice: Exec gives false, and it resets the caller's circuit pointer, so no
  // list is left to go on with.
  EXPECT_FALSE(ChildOf<TUserInputEx>(part)->Ex()->Exec(again, nullptr));
  EXPECT_EQ(again, nullptr);
}

TEST_F(UserPartExTest, TheOutputPassesTheOptionsOfTheConductorThatFedIt) {
  TUserObjEx *part = Present([](TUserObjDe &p) { Inner(p, 20, 10); });
  ASSERT_NE(part, nullptr);
  TUserOutputEx *output = ChildOf<TUserOutputEx>(part);
  TTestRect *target = Place(P(), 500, 300);
  output->GetLink()->SetLinkedObj(target);
  TTestRect *inner = Figures(part)[0];
  inner->Param.FaceColor = kSourceFace;

  // This conductor lives inside the part and feeds the output, whose own link leads on to the
  // target on the page.
  TConductor *fed = Conductor(output, TConductor::kSurface, part);
  fed->Param.SetValue2(0);
  TCircuit circuit = Circuit({inner, fed});
  EXPECT_TRUE(output->Ex()->Exec(circuit, nullptr));
  EXPECT_EQ(output->Param.ObjValue(), TConductor::kSurface);
  EXPECT_EQ(target->Param.FaceColor, kSourceFace);

  // With no conductor in the circuit the output must go back to its default options and shape and
  // an empty action type. Otherwise the kSurface of the run before would stick to it.
  TCircuit plain = Circuit({inner});
  output->Ex()->Exec(plain, nullptr);
  EXPECT_EQ(output->Param.ObjValue(), kUserIOOptions);
  EXPECT_EQ(output->Param.Value2(), kUserIOShape);
  EXPECT_TRUE(output->Param.ActType.Empty());
}

TEST_F(UserPartExTest, AClickRunsTheLinkedInnerObjectUnderItOnly) {
  TUserObjEx *part = Present([](TUserObjDe &p) {
    Inner(p, 20, 10);
    Inner(p, 70, 10);
  });
  ASSERT_NE(part, nullptr);
  TTestRect *button = Figures(part)[0];
  TTestRect *picture = Figures(part)[1];
  button->Param.FaceColor = kSourceFace;
  TTestRect *target = Place(P(), 500, 300);
  // The click's path is button, conductor, target. The picture gets no link, so a click on it has
  // nothing to run.
  button->SetLinkedObj(Conductor(target, TConductor::kSurface));
  // As built, the centres are (40, 20) and (90, 20), each well inside its own figure.
  const TRealPoint onButton = button->BCenter(), onPicture = picture->BCenter();

  clickEntry_ = NewObject<TNullObj>(RealPointToPoint(onButton));
  TCircuit click = std::make_unique<TObjList>(TObjList{clickEntry_.get()});
  EXPECT_TRUE(part->Ex()->Exec(click, nullptr));
  EXPECT_EQ(target->Param.FaceColor, kSourceFace);

  // A separate click point is used because the first circuit still refers to clickEntry_.
  std::unique_ptr<TNullObj> other = NewObject<TNullObj>(RealPointToPoint(onPicture));
  TCircuit miss = std::make_unique<TObjList>(TObjList{other.get()});
  // The target already has the colour from the first click, so only the returned false tells that
  // nothing ran.
  EXPECT_FALSE(part->Ex()->Exec(miss, nullptr));
}

TEST_F(UserPartExTest, TurningTurnsTheWholePartAboutItsCentreChild) {
  TUserObjEx *part = Present([](TUserObjDe &p) { Inner(p, 20, 10); });
  ASSERT_NE(part, nullptr);
  const TRealPoint centre = ChildOf<TUserCenterEx>(part)->Polygon()[0];
  TTestRect *figure = Figures(part)[0];
  const TRealPoint corner = figure->Polygon()[0];
  part->Rotate(M_PI / 2, {});
  const TRealPoint turned = figure->Polygon()[0];
  // A turn keeps the distance to its centre: a corner 30 left of and 40 above it is 50 away before
  // and after. The next check makes sure that the corner moved at all.
  EXPECT_NEAR(std::hypot(turned.rx - centre.rx, turned.ry - centre.ry),
              std::hypot(corner.rx - centre.rx, corner.ry - centre.ry), 1e-6);
  EXPECT_GT(std::hypot(turned.rx - corner.rx, turned.ry - corner.ry), 1.0);
  EXPECT_EQ(ChildOf<TUserCenterEx>(part)->Polygon()[0], centre);
  // Grip 8 is hit only for a presentation handler in rotate mode.
  EXPECT_FALSE(part->PtInGrab(8, RoundReal(turned.rx), RoundReal(turned.ry)));
}

TEST_F(UserPartExTest, ZoomingByOneChangesNothingByTwoDoublesPartAndFigures) {
  TUserObjEx *part = Present([](TUserObjDe &p) { Inner(p, 20, 10); });
  ASSERT_NE(part, nullptr);
  const std::vector<TRealPoint> polygon = part->Polygon();
  const std::vector<TRealPoint> figure = Figures(part)[0]->Polygon();
  // A factor this close to one must count as one. Multiplied through, a 60 would become about
  // 60.000006 and fail the exact comparison.
  part->ZoomPolygon(1.0000001L);
  EXPECT_EQ(part->Polygon(), polygon);
  EXPECT_EQ(Figures(part)[0]->Polygon(), figure);
  part->ZoomPolygon(2);
  // Zooming multiplies the coordinates themselves, not just the size: a figure corner at (60, 30)
  // goes to (120, 60), so the figure also moves away from the origin.
  EXPECT_DOUBLE_EQ(part->Polygon()[2].rx, 2 * polygon[2].rx);
  EXPECT_DOUBLE_EQ(Figures(part)[0]->Polygon()[2].ry, 2 * figure[2].ry);
}

TEST_F(UserPartExTest, MovingMovesDrawableChildrenNotTheConnectors) {
  TUserObjEx *part = Present([](TUserObjDe &p) { Inner(p, 20, 10); });
  ASSERT_NE(part, nullptr);
  const TRealPoint input = ChildOf<TUserInputEx>(part)->Polygon()[0];
  const TRealPoint centre = ChildOf<TUserCenterEx>(part)->Polygon()[0];
  const TRealPoint figure = Figures(part)[0]->Polygon()[0];
  // Move takes an offset, not a target. The centre child has to follow the figures, or a later
  // turn would go about the place the part has left.
  part->Move(TRealPoint{10, 20}, nullptr, true);
  EXPECT_EQ(ChildOf<TUserInputEx>(part)->Polygon()[0], input);
  EXPECT_EQ(ChildOf<TUserCenterEx>(part)->Polygon()[0],
            (TRealPoint{centre.rx + 10, centre.ry + 20}));
  EXPECT_EQ(Figures(part)[0]->Polygon()[0], (TRealPoint{figure.rx + 10, figure.ry + 20}));
}

// The part's own picture (what a see-through part dragged or captured over
// its background shows) draws each clickable stamp at its place; drawn
// where their pictures start, the buttons all landed on one spot.
TEST_F(UserPartExTest, ThePartsPictureShowsEveryClickableStampAtItsPlace) {
  constexpr TColor kFaceBlue = 0xD7782D;
  const QString forward = QStringLiteral("次ページボタン");
  // The first round uses two different buttons, the second the same kind twice, so stamps of one
  // kind must also be drawn each at its own place.
  for (const QString &second : {QStringLiteral("前ページボタン"), forward}) {
    TUserObjEx *part = Present([&](TUserObjDe &p) {
      for (const auto &[kind, x] : {std::pair{forward, 150.0}, std::pair{second, 260.0}}) {
        std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(kind);
        // This leaves only the builder, not the test; a button missing for that reason shows up in
        // the count at the end.
        ASSERT_NE(made, nullptr);
        made->Move(TRealPoint{x, 120});
        p.AddObj(std::move(made));
      }
    });
    ASSERT_NE(part, nullptr);
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
      // The canvas ends and goes out of scope before the pixels are read, so that all drawing has
      // reached the image.
      TCanvas canvas(&image);
      part->DrawObj(canvas);
      canvas.End();
    }
    int buttons = 0;
    for (TCommonObj *child : part->Children()) {
      // The input, output and centre are children too and have no button face to sample.
      if (!child->ObjInfo().FormType.Contains(otStamp)) continue;
      ++buttons;
      // The face's blue, low at the left where the arrow does not reach.
      const TRect b = child->BoundsRect();
      // For a button of 80 x 40 at (150, 120) the sampled pixel is (160, 150).
      const QColor shown = image.pixelColor(b.Left + b.Width() / 8, b.Top + b.Height() * 3 / 4);
      const QColor blue = ToQColor(kFaceBlue);
      // The differences of the three channels are added up: 7 + 8 + 8 = 23 still passes, 8 in each
      // channel does not.
      EXPECT_LT(std::abs(shown.red() - blue.red()) + std::abs(shown.green() - blue.green()) +
                    std::abs(shown.blue() - blue.blue()),
                24)
          << second.toStdString() << " at " << b.Left << ": " << shown.name().toStdString();
    }
    // Without this count the loop would pass for a part that holds no stamps.
    EXPECT_EQ(buttons, 2);
  }
}

} // namespace
} // namespace lumora::test
