#pragma once
// The object tray "OBJ台" ("トレー"): an invisible action container that
// turns the drawable object it is linked to (the board) into a holder of
// other objects while presenting. Conductors "伝送路" put into the tray are
// its filters: they run after every change of what it holds.
//
// Two classes share the kind name: TTray in author mode (this file) and
// TTrayEx in presentation (TrayEx.h). Both read and write one record: the
// object record with the action-container options (the action record and
// the board's id, LinkableContnr.h), then
//   Int32 n     the number of filters
//   n Int64     the ids of the pool members named "伝送路", in pool order.
// The low byte of ActParam.Value holds the tray flags: bits 0 to 4 let the
// take-in and take-out mode of the same number through, bit 5 lets drags
// off the board (mode 3) and clicks (mode 4) take out whatever bits 3 and 4
// say and gathers every object on the board after the tray was dragged.
//
// The tray's pool lists, never owns: the board at index 0 (the partner of
// its link), then the filters, then in presentation the objects held. The
// board and the filters are stored by id; the pool members are page
// objects, so nothing the page does to its objects (open, close, show,
// rename, scale, print) is passed on by the tray.
#include <cstdint>
#include <span>
#include <vector>

#include "core/drawable/LinkableContnr.h"

namespace lumora {

class TObjClassList;

// What both tray classes share: the record, the flags, the filter ids and
// the pool's fixed shape.
class TTrayBase : public TActContnr {
  LUMORA_ABSTRACT_OBJECT(TTrayBase, TActContnr)
public:
  static constexpr bool kHoldsDropped = true;
  static constexpr bool kUndoneByMembers = true;
  static constexpr bool kLinkPanel = false;
  // A new tray takes anything in and out.
  static constexpr uint8_t kAllModes = 0x1F;
  // Bit 5: drags and clicks take out; a dragged tray gathers everything.
  static constexpr uint8_t kLooseBit = 0x20;
  // Bit 2 also lets Shift+click on the board release everything.
  static constexpr uint8_t kReleaseBit = 0x04;
  // Its entry is its own record only: the board and the filters are
  // stored by id.
  static constexpr bool kEntryHoldsChildren = false;

  // Layer 10, priority 30, ActType [awTray], line width 1 in black, no
  // face colour, no grabs; the kind name "トレー" until the composite takes
  // its own.
  static TObjParam DefaultParam();

  uint8_t TrayFlags() const { return uint8_t(ActParam.Value & 0xFF); }
  void SetTrayFlags(uint8_t aFlags) { ActParam.Value = (ActParam.Value & ~0xFF) | aFlags; }
  // Whether the flags let mode aMode through (bit aMode set; modes above 7
  // never).
  bool AllowsMode(int aMode) const;

  // The board: the pool's first member unless that is a filter; null
  // without one.
  TCommonObj *Board();
  // The ids of the filters read, until UpdateLink lists them.
  const std::vector<int64_t> &Filters() const { return FFilters; }
  // The pool members named "伝送路", in pool order.
  TObjList FilterObjs();

  // ---- TCommonObj ----
  // The container's options, then Int32 n and the filter ids.
  void SaveOption(TMetaStream &aStream) override;
  // The container's options; a record older than 2.2 takes the flags $1F;
  // the filters are read only when more than 4 bytes of the record are
  // left (a record that stores n = 0 keeps them as they are). A count that
  // is negative or promises more ids than the record holds raises
  // EReadError before anything is read.
  void LoadOption(TMetaStream &aStream) override;
  // Only the tray's own object record: the pool members are stored by id.
  // A record that cannot be read leaves the stream at its end and raises
  // EUnreadRecord (the book keeps its bytes).
  void LoadFromStream(TStream &aStream) override;
  void SaveToStream(TStream &aStream) override;
  // The board from its stored id (the container's rule), sent to the back
  // of the page, then every stored filter id found in aCompo appended to
  // the pool (ids naming nothing are passed over).
  void UpdateLink(TCommonObj *aCompo) override;
  // The tray only: the page opens, closes, renames, scales and prints its
  // objects itself.
  void Close() override {}
  void ReName(int64_t aId) override { TCommonObj::ReName(aId); }
  void Scaling(double, TRealPoint) override {}
  void PrintObj(TCanvas &, double, int, int) override {}
  void ZoomDraw(TCanvas &, double, int, int) override {}

protected:
  TTrayBase();
  explicit TTrayBase(const TObjParam &aParam);

  std::vector<int64_t> FFilters;
};

// The author tray.
class TTray : public TTrayBase {
  LUMORA_OBJECT(TTray, TTrayBase)
public:
  // Palette 1570, section "アクション", kind "OBJ台", FormType [otAuthor],
  // ActType [awTray], caption "トレー", hint "オブジェクト台", icon
  // "TRAY.bmp".
  static TObjInfo GetObjInfo();

  ~TTray() override;

  // TTrayMake and TTrayLink in every mode.
  void CreateMode(TSysMode aMode) override;
  bool ICan(TActKind aTask) override { return aTask == atAction || aTask == awTray; }
  // Only conductors link into a tray: the tray for null or a conductor
  // class (otConductor), else null.
  TCommonObj *LinkObjFrom(TCommonObj *aObj, int aX, int aY) override;
  using TActContnr::DrawObj;
  // The container box with both connector circles in Param.LineColor,
  // filled with $F0F3F5 when flag bit 5 is set, and "トレー" in blue at the
  // anchor moved by (-14, -5).
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // The maker's picture only.
  void Paint(TCanvas &aCanvas) override;
  using TActContnr::Move;
  using TActContnr::Paint;
  // Only the anchor moves; the maker re-centres, records and invalidates.
  void Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) override;
  // The maker's picture only.
  void ReMake() override;
  // Its own flag only: hiding the tray must not hide its board.
  void SetVisible(bool aVisible) override { FVisible = aVisible; }
  void Open(int) override {}
  // 3.2, or the version it was read with when that is newer.
  float GetVersion() const override;

protected:
  // ActParam.ExeType [exExec], flags $1F.
  TTray();
};

// The author tray's maker.
class TTrayMake : public TActContnrMake {
public:
  using TActContnrMake::TActContnrMake;
  // Unforced, an object with an id keeps its name; otherwise a new id and
  // "トレー[id]".
  QString CreateName(bool aForce) override;
};

// The author tray's link: a conductor joins or leaves the filters; any
// other object becomes the board.
class TTrayLink : public TContnrLink {
public:
  using TContnrLink::TContnrLink;

  // The board, or null (a filter is no board).
  TCommonObj *GetLinkedObj() override;
  // The board takes pool index 0 (before the filters); null lets the
  // board go and keeps the filters.
  void SetLinkedObj(TCommonObj *Value) override;
  // The board (or a composite holding it), or a filter.
  bool IsLinked(TCommonObj *aObj) override;
  // Lets the board go when aObj is the board or holds it; a filter leaves
  // the filters.
  void RemoveLink(TCommonObj *aObj) override;
  // A conductor always; otherwise the container's rule, aObj linked to
  // nothing but this tray, and no table.
  bool CanLink(TCommonObj *aObj) override;
  // A conductor is put in or taken out of the filters (True when put in).
  // Any other object is linked or unlinked as the board: linked, it gains
  // awTray, links back to the tray and goes to the back of the page;
  // unlinked, it loses both. True when the tray is now linked to it.
  bool DoLink(TCommonObj *aObj) override;
};

// The rules the links of both tray classes share for the board at pool
// index 0 beside the filters.
TCommonObj *TrayBoardOf(TCommonObj *aTray);
void SetTrayBoard(TCommonObj *aTray, TCommonObj *aBoard);
// Whether aTray lists aObj behind its board (a filter or a held object).
// The tray links count what they list as linked, and let go of it when
// the object leaves its page, so that the tray never lists an object that
// was freed.
bool TrayListsObj(TCommonObj *aTray, TCommonObj *aObj);
void TrayUnlist(TCommonObj *aTray, TCommonObj *aObj);

// Registers the author tray (the presentation tray registers itself with
// RegisterTrayExClasses).
void RegisterTrayClasses(TObjClassList &aList);

} // namespace lumora
