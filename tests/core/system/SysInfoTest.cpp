/*
 * Exercises TSysInfo as the hub between the editor's mouse handler, the snapping map, the property
 * window and the drawing code. Fakes stand in for the first three: they store what they are told
 * and can write to one log, so a test sees both the resulting state and the order of calls. Pen
 * rules are checked by drawing on a real bitmap and reading pixels back. Objects with settable
 * abilities and links drive the rules for the last active object. The file and folder tests need
 * no started context and build their own state.
 */
#include "core/system/SysInfo.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Stream.h"
#include "tests/support/ScopedEnv.h"

namespace lumora {

// An object whose abilities and linked object the test sets.
class TActiveTestObj : public TCommonObj {
  LUMORA_OBJECT(TActiveTestObj, TCommonObj)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info;
    info.Name = QStringLiteral("テスト物");
    return info;
  }
  // Reads Param.ActType at each call, so a test changes an object's abilities by assigning that
  // set.
  bool ICan(TActKind aTask) override { return Param.ActType.Contains(aTask); }
  TCommonObj *GetLinkedObj() override { return linked; }
  // Not owned: the test must keep the linked object alive while this one may be asked for it.
  TCommonObj *linked = nullptr;

protected:
  TActiveTestObj() = default;
};

// The same, of the kind "伝送路".
class TWireTestObj : public TActiveTestObj {
  LUMORA_OBJECT(TWireTestObj, TActiveTestObj)
public:
  // Sets this kind apart in the last active test: a partner that is itself linked further normally
  // lets the object be taken, but with this flag the object is refused.
  static constexpr bool kLinkersStayInactive = true;
  static TObjInfo GetObjInfo() {
    TObjInfo info;
    info.Name = QStringLiteral("伝送路");
    return info;
  }

protected:
  TWireTestObj() = default;
};

namespace {

// The log is held by reference and must outlive the fake. The handler below can write to the same
// log, which gives one order of calls across both.
struct TFakeAdsorb : IAdsorbMap {
  explicit TFakeAdsorb(std::vector<std::string> &aLog) : log(aLog) {}
  void OpenPage(TCommonObj *aPage) override {
    log.push_back("open");
    page = aPage;
  }
  void UpdateMap(TCommonObj *aPage0, TCommonObj *aPage) override {
    log.push_back("update");
    page0 = aPage0;
    page = aPage;
  }
  void ClosePage() override { log.push_back("close"); }
  void AddObj(TCommonObj *) override { log.push_back("add"); }
  std::vector<std::string> &log;
  TCommonObj *page0 = nullptr, *page = nullptr;
};

// Stores any state or mode without judging it, so a refusal seen in a test comes from TSysInfo.
struct TFakeHandler : IMouseHandler {
  TGrabState GrabState() const override { return state; }
  void SetGrabState(TGrabState aState) override { state = aState; }
  TObjMode ObjMode() const override { return mode; }
  void SetObjMode(TObjMode aMode) override { mode = aMode; }
  TCommonObj *ActiveObj() const override { return active; }
  void SetActiveObj(TCommonObj *aObj) override {
    active = aObj;
    if (log) log->push_back(aObj ? "select" : "deselect");
  }
  // Ignores the object asked about; the test sets one answer for all objects through userPart.
  TCommonObj *ParentUseObj(TCommonObj *) override { return userPart; }
  IAdsorbMap *Adsorb() override { return adsorb; }
  void ClearGrips() override {
    if (log) log->push_back("grips");
  }
  TGrabState state = gsNormal;
  TObjMode mode = omNon;
  TCommonObj *active = nullptr;
  TCommonObj *userPart = nullptr;
  IAdsorbMap *adsorb = nullptr;
  std::vector<std::string> *log = nullptr;
};

struct TFakePropServer : IPropServer {
  bool Showing() const override { return showing; }
  // Counts the call even when nothing is showing, so a needless Close is noticed too.
  void Close() override {
    showing = false;
    ++closes;
  }
  bool showing = false;
  int closes = 0;
};

class SysInfoTest : public ::testing::Test {
protected:
  void SetUp() override { TCoreContext::Start(); }
  void TearDown() override { TCoreContext::Reset(); }
  // Built before SetUp and destroyed after TearDown, anew for each test, so zoom, handler and last
  // active object do not carry over.
  TSysInfo info_;
};

// ---- Pen rule ----

constexpr TColor kPenBack = 0x404040;

struct TLineProbe {
  int thickness = 0; // pixels of column 30 that differ from the background
  // Stays the background when nothing is drawn; otherwise it ends as the lowest drawn pixel of the
  // column.
  TColor color = kPenBack;
};

// Draws a horizontal line through (30, 20) with the canvas's pen.
TLineProbe DrawLine(const std::function<void(TCanvas &)> &setPen) {
  TBitmap bitmap(60, 40);
  TCanvas &canvas = bitmap.Canvas();
  canvas.Brush().SetColor(kPenBack);
  canvas.FillRect(TRect{0, 0, 60, 40});
  // Has to follow the fill, because setting the pen may clear the brush that the fill uses.
  setPen(canvas);
  canvas.MoveTo(5, 20);
  canvas.LineTo(55, 20);
  TLineProbe probe;
  for (int y = 0; y < 40; ++y) {
    if (bitmap.Pixel(30, y) == kPenBack) continue;
    ++probe.thickness;
    probe.color = bitmap.Pixel(30, y);
  }
  return probe;
}

TEST_F(SysInfoTest, PenRuleScalesAwayFromZoomOneAndFadesThinLines) {
  struct Case {
    long double zoom;
    uint8_t width;
    bool coating;
    TColor face, line;
    int thickness;
    TColor color;
  };
  // At zoom 0.25 a width of 2 gives 0.5 pixel, drawn as one pixel with half the line colour. From
  // black, silver's 0xC0 gives 0x60, and red's 0xFF x 0.5 = 127.5 is cut to 0x7F. Colours are
  // written blue, green, red, so 0x00007F is a dark red. Width 0 leaves no share for the line
  // colour, so only the colour faded to remains.
  const Case cases[] = {
      {1.25L, 2, false, clWhite, clBlack, 2, clBlack}, // near 1: stored width
      {0.75L, 3, false, clWhite, clBlack, 3, clBlack},
      {1.5L, 2, false, clWhite, clBlack, 3, clBlack}, // 2 x 1.5
      {2.0L, 3, true, clWhite, clRed, 6, clRed},
      // 0.5 pixel: one pixel half way to silver, or to the face when filled.
      {0.25L, 2, false, clWhite, clBlack, 1, 0x606060},
      {0.25L, 2, true, clRed, clBlack, 1, 0x00007F},
      {1.0L, 0, true, clRed, clBlack, 1, clWhite},    // near 1 the fade is toward white
      {1.0L, 1, false, clWhite, clNone, 0, kPenBack}, // no line stays no line
      {0.25L, 2, false, clWhite, clNone, 0, kPenBack},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << double(c.zoom) << " width " << int(c.width));
    info_.SetZoom(c.zoom);
    TObjParam param;
    param.Width = c.width;
    param.Coating = c.coating;
    param.FaceColor = c.face;
    param.LineColor = c.line;
    const TLineProbe probe = DrawLine([&](TCanvas &canvas) {
      // Another style beforehand, so that the check after SetPen proves it sets the solid one.
      canvas.Pen().SetStyle(psDot);
      info_.SetPen(canvas, param);
      EXPECT_EQ(canvas.Pen().Style(), psSolid);
      EXPECT_EQ(canvas.Brush().Style(), bsSolid); // the brush is not touched
    });
    EXPECT_EQ(probe.thickness, c.thickness);
    EXPECT_EQ(probe.color, c.color);
  }
}

TEST_F(SysInfoTest, PenFromWidthAndColourClearsTheBrushAndNeverUsesAFace) {
  info_.SetZoom(0.25L);
  TLineProbe probe = DrawLine([&](TCanvas &canvas) {
    // No face is passed here, so 2.0 x 0.25 = 0.5 pixel fades half way to silver, as for an
    // uncoated object.
    info_.SetPen(canvas, 2.0, clBlack);
    EXPECT_EQ(canvas.Brush().Style(), bsClear);
  });
  EXPECT_EQ(probe.thickness, 1);
  EXPECT_EQ(probe.color, 0x606060);

  // clNone: neither the outline nor the inside of a rectangle is drawn.
  info_.SetZoom(1.0L);
  TBitmap bitmap(20, 20);
  TCanvas &canvas = bitmap.Canvas();
  canvas.Brush().SetColor(kPenBack);
  canvas.FillRect(TRect{0, 0, 20, 20});
  // A solid red brush first: if SetPen left it in place, the pixel at (10, 10) would turn red.
  canvas.Brush().SetColor(clRed);
  info_.SetPen(canvas, 3.0, clNone);
  EXPECT_EQ(canvas.Pen().Style(), psClear);
  EXPECT_EQ(canvas.Brush().Style(), bsClear);
  canvas.Rectangle(2, 2, 18, 18);
  EXPECT_EQ(bitmap.Pixel(2, 10), kPenBack);
  EXPECT_EQ(bitmap.Pixel(10, 10), kPenBack);
}

TEST(BlendColorTest, BlendsChannelsAndGuardsTheFraction) {
  EXPECT_EQ(BlendColor(clBlack, clSilver, 0.5), 0x606060);
  EXPECT_EQ(BlendColor(RGB(200, 100, 0), RGB(0, 0, 255), 0.25), RGB(50, 25, 191));
  EXPECT_EQ(BlendColor(clBlack, clNone, 0.0), clWhite);
  EXPECT_EQ(BlendColor(clBlack, clWindow, 0.0), ColorToRGB(clWindow));
  EXPECT_EQ(BlendColor(clRed, clBlue, std::nan("")), clBlue);
  EXPECT_EQ(BlendColor(clRed, clBlue, -3), clBlue);
  EXPECT_EQ(BlendColor(clRed, clBlue, 7), clRed);
}

// ---- Selection state ----

TEST_F(SysInfoTest, GrabStateIsRefusedWhileMultiSelecting) {
  struct Case {
    TGrabState start, asked;
    bool answer;
    TGrabState after;
  };
  // A multi state can be left for another multi state but not for gsNormal or gsNone. Asking for
  // gsNone from gsNormal is granted, yet the stored state stays gsNormal.
  const Case cases[] = {
      {gsMultiSelect, gsNormal, false, gsMultiSelect},
      {gsMultiMoving, gsNone, false, gsMultiMoving},
      {gsMultiSelect, gsMultiMoving, true, gsMultiMoving},
      {gsNormal, gsNone, true, gsNormal},
      {gsOpen, gsMoving, true, gsMoving},
  };
  TFakeHandler handler;
  info_.SetGrabHandle(&handler);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.start) << " -> " << int(c.asked));
    // Written straight into the fake, since going through info_ would apply the rule under test.
    handler.state = c.start;
    // More than a query: an accepted state is also stored in the handler, as gsOpen to gsMoving
    // shows.
    EXPECT_EQ(info_.IsValidGrabState(c.asked), c.answer);
    EXPECT_EQ(info_.GrabState(), c.after);
  }
}

TEST_F(SysInfoTest, ClearActiveClosesAShowingPropertyWindowAndKeepsCreateMode) {
  auto obj = NewObject<TActiveTestObj>();
  TFakeHandler handler;
  info_.SetGrabHandle(&handler);
  TFakePropServer server;
  for (bool showing : {false, true}) {
    for (TObjMode mode : {omCreate, omLink}) {
      // Everything is set again in each round, because ClearActive changes it.
      handler.active = obj.get();
      handler.state = gsMoving;
      handler.mode = mode;
      server.showing = showing;
      server.closes = 0;
      info_.ClearActive(&server);
      EXPECT_EQ(server.closes, showing ? 1 : 0);
      EXPECT_EQ(info_.ActiveObj(), nullptr);
      EXPECT_EQ(info_.GrabState(), gsNormal);
      // Creation goes on after the selection is cleared, while linking falls back to omNon.
      EXPECT_EQ(info_.ObjMode(), mode == omCreate ? omCreate : omNon);
    }
  }
  info_.ClearActive(nullptr); // no server: nothing to close
}

TEST_F(SysInfoTest, GrabHandleBringsItsSnappingMapAndClosePageClearsAll) {
  std::vector<std::string> log;
  TFakeAdsorb adsorb(log);
  TFakeHandler handler, noGrips;
  handler.adsorb = &adsorb;
  handler.log = &log;
  info_.SetGrabHandle(&handler);
  EXPECT_EQ(info_.Adsorb(), &adsorb);

  auto page0 = NewObject<TActiveTestObj>(), page = NewObject<TActiveTestObj>();
  info_.OpenAdsorb(page.get());
  info_.UpdateAdsorb(page0.get(), page.get());
  EXPECT_EQ(adsorb.page0, page0.get());
  EXPECT_EQ(adsorb.page, page.get());
  // The active object is dropped while the map is still open, then the map closes, and the grips
  // go last.
  info_.ClosePage();
  EXPECT_EQ(log, (std::vector<std::string>{"open", "update", "deselect", "close", "grips"}));

  // A handler without grips leaves no map of the former one behind.
  info_.SetGrabHandle(&noGrips);
  EXPECT_EQ(info_.Adsorb(), nullptr);
  // There is no map now, so opening and closing have to manage without one.
  info_.OpenAdsorb(page.get());
  info_.ClosePage();
  info_.SetGrabHandle(nullptr);
  // With no handler the state reads gsNone, which is not a multi state, so the request below is
  // granted.
  EXPECT_EQ(info_.GrabState(), gsNone);
  EXPECT_TRUE(info_.IsValidGrabState(gsNormal));
}

TEST_F(SysInfoTest, SysModeReachesTheMakingContextItWasMadeFor) {
  TSysInfo made(TMakeInfo2::Get());
  made.SetSysMode(smExec);
  EXPECT_EQ(made.SysMode(), smExec);
  EXPECT_EQ(TMakeInfo2::Get().SysMode, smExec);
  // Back to smAuthor, so that smExec set on info_ below would show if it leaked into the program's
  // mode.
  made.SetSysMode(smAuthor);
  EXPECT_EQ(TMakeInfo2::Get().SysMode, smAuthor);
  // A system state made for no program leaves the program's mode alone.
  info_.SetSysMode(smExec);
  EXPECT_EQ(info_.SysMode(), smExec);
  EXPECT_EQ(TMakeInfo2::Get().SysMode, smAuthor);
}

// ---- Last active object ----

TEST_F(SysInfoTest, LastActiveFollowsTheLinkAndUserPartRules) {
  // kPlain is a partner with no link of its own; kPlainLinked and kWire are both linked further,
  // so they differ only in the partner's kind.
  enum TLinkKind { kNone, kPlain, kPlainLinked, kWire };
  struct Case {
    const char *name;
    TActType acts;
    TLinkKind link;
    bool inUserPart;
    bool taken;
  };
  // atShow is required and awCustom rules an object out. A link to a partner that ends there
  // blocks it unless it is atSelectable, and inside a user part atShow alone is not enough: atSize
  // lets it through.
  const Case cases[] = {
      {"shown, no link", {atShow}, kNone, false, true},
      {"not shown", {atDrag}, kNone, false, false},
      {"custom action", {atShow, awCustom}, kNone, false, false},
      {"linked to an end", {atShow}, kPlain, false, false},
      {"linked, selectable", {atShow, atSelectable}, kPlain, false, true},
      {"linked to a chain", {atShow}, kPlainLinked, false, true},
      {"linked to a wire", {atShow}, kWire, false, false},
      {"in a user part, fixed", {atShow}, kNone, true, false},
      {"in a user part, sizable", {atShow, atSize}, kNone, true, true},
  };
  auto previous = NewObject<TActiveTestObj>();
  auto userPart = NewObject<TActiveTestObj>();
  auto oldPart = NewObject<TActiveTestObj>();
  TFakeHandler handler;
  info_.SetGrabHandle(&handler);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each round starts with no last active object; the one taken in the round before has been
    // destroyed by now.
    info_.SetLastActive(nullptr);
    handler.userPart = oldPart.get();
    // atDrag is needed because the handler reports a user part at this point, where an object with
    // atShow alone would be refused.
    previous->Param.ActType = {atShow, atDrag};
    info_.SetLastActive(previous.get());
    ASSERT_EQ(info_.LastActive(), previous.get());

    auto obj = NewObject<TActiveTestObj>();
    obj->Param.ActType = c.acts;
    std::unique_ptr<TActiveTestObj> partner, further;
    if (c.link == kWire)
      partner = NewObject<TWireTestObj>();
    else if (c.link != kNone)
      partner = NewObject<TActiveTestObj>();
    if (c.link == kPlainLinked || c.link == kWire) {
      further = NewObject<TActiveTestObj>();
      partner->linked = further.get();
    }
    obj->linked = partner.get();
    // Now differs from oldPart, so the checks can tell whether the user part was taken over with
    // the object.
    handler.userPart = c.inUserPart ? userPart.get() : nullptr;

    info_.SetLastActive(obj.get());
    EXPECT_EQ(info_.LastActive(), c.taken ? obj.get() : previous.get());
    // Object and user part change together or not at all: an accepted object outside any user part
    // sets null, a refused one leaves oldPart.
    EXPECT_EQ(info_.LastUserObj(), c.taken ? handler.userPart : oldPart.get());
  }
  // Null clears the object and keeps its user part (that of the last case).
  info_.SetLastActive(nullptr);
  EXPECT_EQ(info_.LastActive(), nullptr);
  EXPECT_EQ(info_.LastUserObj(), userPart.get());
}

// ---- Files and folders ----

TEST(SysInfoFilesTest, EmfAndPngSwapOnlyInTabletBooks) {
  QTemporaryDir dir;
  struct Case {
    const char *book; // null: a memory stream
    const char *path, *expected;
  };
  // The swap needs a file stream whose name ends in .lmm3, in either case; the bare name "lmm3"
  // has no extension and does not count. A swapped path also loses its folder, after a backslash
  // or a slash, while a path left alone keeps it.
  const Case cases[] = {
      {"x.lmm3", "C:\\a\\b.EMF", "b.png"},
      {"x.LMM3", "pics/c.d.png", "c.d.emf"},
      {"x.lmm3", "b.emf", "b.png"},
      {"x.lmm3", "C:\\a\\b.bmp", "C:\\a\\b.bmp"},
      {"x.lmm3", "C:\\a\\emf", "C:\\a\\emf"},
      {"x.lmm2", "C:\\a\\b.EMF", "C:\\a\\b.EMF"},
      {"lmm3", "C:\\a\\b.EMF", "C:\\a\\b.EMF"},
      {nullptr, "C:\\a\\b.EMF", "C:\\a\\b.EMF"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    std::unique_ptr<TStream> stream;
    if (c.book)
      stream = std::make_unique<TFileStream>(dir.filePath(QString::fromUtf8(c.book)), fmCreate);
    else
      stream = std::make_unique<TMemoryStream>();
    EXPECT_EQ(TSysInfo::ChangeEmfPngExt(*stream, QString::fromUtf8(c.path)),
              QString::fromUtf8(c.expected));
  }
}

// The four folders lie under the data root, never at the file system's root,
// and follow the root when LUMORA_DATA changes.
TEST(SysInfoFilesTest, DataFolderGivesTheFourFoldersUnderTheDataRoot) {
  test::ScopedEnv root("LUMORA_DATA", "/srv/root-a/");
  TSysInfo info;
  // The leading backslash becomes a slash, and the slash that ends the root is not doubled when
  // the two are joined.
  info.SetLumoraHolder(QStringLiteral("\\Lumora算数"));
  EXPECT_EQ(info.LumoraDir(), QStringLiteral("/Lumora算数"));
  EXPECT_EQ(info.DataFolder(), QStringLiteral("/srv/root-a/Lumora算数"));
  EXPECT_EQ(info.UserObjFolder(), QStringLiteral("/srv/root-a/Lumora算数/ユーザーオリジナル"));
  EXPECT_EQ(info.MaterialFolder(), QStringLiteral("/srv/root-a/Lumora算数/教材"));
  // The still and sound folders end in a slash, unlike the three above.
  EXPECT_EQ(info.StillFolder(), QStringLiteral("/srv/root-a/Lumora算数/静止画/"));
  EXPECT_EQ(info.SoundFolder(), QStringLiteral("/srv/root-a/Lumora算数/音/"));
  info.SetLumoraHolder(QStringLiteral("/data/"));
  // info is not told of the change, so the right answer below proves that the root is read at each
  // call and not kept from the first.
  qputenv("LUMORA_DATA", "/srv/root-b");
  EXPECT_EQ(info.SoundFolder(), QStringLiteral("/srv/root-b/data/音/"));
}

} // namespace
} // namespace lumora
