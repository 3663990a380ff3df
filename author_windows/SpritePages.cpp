/*
 * Puts a sprite's trace, collision and range values into the property box and writes edits back.
 * The field tables are built once and shared; AddCustomPanels lays the sprite's present values
 * over a table and hands them to the box with a static callback, which later gets the edited
 * fields under the same indexes. A field's place in its table therefore ties filling and releasing
 * together, and moving one means changing both. A field that comes back empty carries no new
 * value.
 */
#include "author_windows/SpritePages.h"

#include <algorithm>
#include <vector>

#include "programs/ActSprite.h"

namespace lumora {

namespace {

// One field of the sprite's tables.
TPropInfo SpriteField(const char16_t *aCap, int32_t x, int32_t y, TKindNo aKind, int32_t aGid = 0,
                      int32_t aLo = 0, int32_t aHi = 0) {
  TPropInfo info;
  info.Cap = QString::fromUtf16(aCap);
  info.Pos = {x, y};
  info.Typ = PropTables().Kind(aKind).InputClass == ecTextOut ? ItNon : ItCustom;
  info.Item = &PropTables().Kind(aKind);
  info.Gid = aGid;
  // The limits go in crosswise: Val1 takes the upper and Val2 the lower, so the width field,
  // declared with 0 and 99, ends up with Val1 = 99 and Val2 = 0.
  info.Val1 = aHi;
  info.Val2 = aLo;
  return info;
}

// The radio group of the reference point; no standard panel uses it.
constexpr int32_t kPointGroup = 7;

// The tables, one per panel, shared by every sprite: a multiple selection
// of sprites matches its panels by them.
struct TSpriteTables {
  std::vector<TPropInfo> Line{
      SpriteField(u"トレース", 0, 5, InBoolRight),
      SpriteField(u"", 1, 33, InColorBar),
      SpriteField(u"太さ", 45, 50, InNumAbove, 0, 0, 99),
  };
  std::vector<TPropInfo> Point{
      SpriteField(u"中心", 0, 5, InBoolRight, kPointGroup),
      SpriteField(u"グラブ", 0, 27, InBoolRight, kPointGroup),
      SpriteField(u"NO.", 90, 27, InNumLeft, 0, -2999, 2999),
  };
  std::vector<TPropInfo> Motion{
      SpriteField(u"反発弾性率R", 20, 18, InFloatAbove, 0, -9999, 9999),
      SpriteField(u"R < 0 : 通過", 0, 42, InTextOutL),
      SpriteField(u"R = 0 : 停止", 0, 57, InTextOutL),
      SpriteField(u"R > 0 : 戻って停止", 0, 72, InTextOutL),
  };
  // The two headings take up indexes 0 and 3, which is why the coordinates are filled and read at
  // 1, 2, 4 and 5.
  std::vector<TPropInfo> Space{
      SpriteField(u"左上", 0, 1, InTextOutL),
      SpriteField(u"X", 14, 21, InNumLeft, 0, -2999, 2999),
      SpriteField(u"Y", 72, 21, InNumLeft, 0, -2999, 2999),
      SpriteField(u"右下", 0, 45, InTextOutL),
      SpriteField(u"X", 14, 66, InNumLeft, 0, -2999, 2999),
      SpriteField(u"Y", 72, 66, InNumLeft, 0, -2999, 2999),
  };
};

// Built on the first call, so PropTables() is not consulted before a sprite's pages are wanted.
const TSpriteTables &SpriteTables() {
  static const TSpriteTables tables;
  return tables;
}

int32_t Or(const TPropVariant &aValue, int32_t aOld) {
  return aValue.IsEmpty() ? aOld : aValue.AsInt();
}

// The callbacks are static and find their sprite through aObj, so they still work once this object
// and its reference are gone.
class TSpritePages : public TOwnProp {
public:
  explicit TSpritePages(TActSprite &aSprite) : FSprite(aSprite) {}

  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    // Pages 1 to 3 are used below; with fewer than four nothing is added.
    if (aPages.size() < 4) return;
    const TSpriteTables &t = SpriteTables();
    aPropIF.SetPageCaption(aPages[2], QStringLiteral("トレース"));
    aPropIF.SetPageCaption(aPages[3], QStringLiteral("衝突"));
    aPropIF.SetPageCaption(aPages[1], QStringLiteral("可動域"));

    TPanelValues line(t.Line);
    line[0] = FSprite.ActParam.ExeType.Contains(exTrace);
    line[1] = int32_t(FSprite.Param.LineColor);
    line[2] = int32_t(FSprite.Param.Width);
    aPropIF.AddPanel(aPages[2], QStringLiteral("線"), 77, line, LineRelease);

    // The point as it is stored: -1 (or below) for the rotation centre,
    // else the 0-based index of the target's point.
    const int32_t point = FSprite.ActParam.Value;
    TPanelValues shown(t.Point);
    // A stored 4 shows the second radio button on and number 4; a stored -1 shows the first one on
    // and number 0.
    shown[0] = point < 0;
    shown[1] = point >= 0;
    shown[2] = std::max(point, 0);
    aPropIF.AddPanel(aPages[2], QStringLiteral("ポイント"), 63, shown, PointRelease);

    TPanelValues motion(t.Motion);
    motion[0] = FSprite.ReboundRatio();
    aPropIF.AddPanel(aPages[3], QStringLiteral("動作"), 90, motion, MotionRelease);

    const TRect space = FSprite.WorkSpace();
    TPanelValues bounds(t.Space);
    bounds[1] = int32_t(space.Left);
    bounds[2] = int32_t(space.Top);
    bounds[4] = int32_t(space.Right);
    bounds[5] = int32_t(space.Bottom);
    aPropIF.AddPanel(aPages[1], QStringLiteral("可動域"), 90, bounds, SpaceRelease);
  }

private:
  static void LineRelease(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *sprite = dynamic_cast<TActSprite *>(aObj);
    if (!sprite) return;
    if (!v[0].IsEmpty()) {
      if (v[0].AsBool())
        sprite->ActParam.ExeType.Include(exTrace);
      else
        sprite->ActParam.ExeType.Exclude(exTrace);
    }
    sprite->Param.LineColor = TColor(Or(v[1], int32_t(sprite->Param.LineColor)));
    // Clamped before the narrowing: 300 becomes 99, where a bare cast to uint8_t would wrap it to
    // 44.
    sprite->Param.Width = uint8_t(std::clamp(Or(v[2], sprite->Param.Width), 0, 99));
  }
  static void PointRelease(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *sprite = dynamic_cast<TActSprite *>(aObj);
    if (!sprite) return;
    int32_t &point = sprite->ActParam.Value;
    // The centre wins and drops the number. Otherwise the grab point stores the number, raised to
    // 0 if negative, so that it cannot be taken for the centre.
    if (!v[0].IsEmpty() && v[0].AsBool())
      point = -1;
    else if (!v[1].IsEmpty() && v[1].AsBool())
      point = std::max(Or(v[2], point), 0);
  }
  static void MotionRelease(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *sprite = dynamic_cast<TActSprite *>(aObj);
    if (sprite && !v[0].IsEmpty()) sprite->SetReboundRatio(v[0].AsReal());
  }
  static void SpaceRelease(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    auto *sprite = dynamic_cast<TActSprite *>(aObj);
    if (!sprite) return;
    const TRect old = sprite->WorkSpace();
    // All four edges are set in one call, so unedited ones come from the old space: changing just
    // Left to 10 in (0, 0, 200, 100) gives (10, 0, 200, 100).
    sprite->SetWorkSpace(
        {Or(v[1], old.Left), Or(v[2], old.Top), Or(v[4], old.Right), Or(v[5], old.Bottom)});
  }

  TActSprite &FSprite;
};

} // namespace

std::unique_ptr<TOwnProp> SpritePages(TCommonObj *aObj) {
  return OwnPagesOf<TActSprite, TSpritePages>(aObj);
}

} // namespace lumora
