/*
 * Runs a click through a chain of linked objects and carries out action records on the objects it
 * reaches. Exec applies the action to its own object through DoAct, asks IsCircuitEnd whether the
 * run goes on, and if so joins the circuit and calls the linked object's executor. DoAct picks its
 * steps from the record's ExeType; the geometric ones change the points and let the maker renew
 * the centre and the picture. The circuit is shared by the whole run and is freed where the run
 * ends.
 */
#include "core/drawable/DrawExe.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/drawable/ExecServices.h"
#include "core/model/BaseWindow.h"
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "core/model/LeafObj.h"
#include "core/model/MakeInfo.h"
#include "core/model/NullObj.h"
#include "core/model/ObjPool.h"
#include "core/support/RectOps.h"
#include "core/system/SysContext.h"

namespace lumora {

namespace {

// The tracer follows a rotation in steps of this angle.
constexpr double kTraceStep = std::numbers::pi / 32;
// An angle read from a book may be anything: beyond this many steps (a
// hundred turns) the tracer goes the rest of the way in one move.
constexpr double kMaxTraceSteps = 6400;
// A grab count read from a book is not trusted for an allocation.
constexpr int kMaxGrabs = 1 << 20;

// The object's grab points (Param.Grabs of them, from its polygon).
std::vector<TRealPoint> GrabPoints(TCommonObj *aObj, IRepresent &aRep) {
  // A negative grab count gives an empty list, so the callers' loops then do nothing.
  std::vector<TRealPoint> grabs(size_t(std::clamp(aObj->Param.Grabs, 0, kMaxGrabs)));
  aRep.PolygonToGrab(grabs);
  return grabs;
}

// The object takes the grab points: through its maker (centre, picture,
// invalidation) when it has one.
void ReMakeFrom(TCommonObj *aObj, IRepresent &aRep, const std::vector<TRealPoint> &aGrabs) {
  if (TCustomMaker *maker = aObj->Maker())
    maker->ReMake(aGrabs);
  else
    aRep.GrabToPolygon(aGrabs);
}

} // namespace

TDrawExe::TDrawExe(TCommonObj *aSelf) : TDrawingExe(aSelf) {}

// FSelf is looked up before Exec adds it, so links in a ring, A to B to A, end on the second visit
// to A. With an action, an object reached while the circuit has one entry may pass to any linked
// object; from two entries on the kind of the linked object counts.
bool TDrawExe::IsCircuitEnd(TCircuit &aCircuit, TCommonObj *aAction) {
  bool goesOn = false;
  if (aCircuit) {
    TCommonObj *linked = FSelf->GetLinkedObj();
    bool passes = linked != nullptr;
    // An action passed along goes on only through a conductor or a copy
    // and multiple paste.
    if (passes && aAction && aCircuit->size() > 1)
      passes =
          linked->ObjInfo().FormType.Contains(otConductor) || linked->ClassType().RelaysAction();
    const bool startedByClick =
        !aCircuit->empty() && dynamic_cast<TNullObj *>(aCircuit->front()) != nullptr;
    const bool visited = std::find(aCircuit->begin(), aCircuit->end(), FSelf) != aCircuit->end();
    goesOn = passes && startedByClick && !visited;
  }
  if (goesOn) return false;
  // The caller's pointer is emptied, so aCircuit must not be used after a True answer.
  aCircuit.reset();
  return true;
}

// The action comes before the test for the end, so the last object of a chain is still acted on.
// False therefore says that the run stopped, not that nothing was done.
bool TDrawExe::Exec(TCircuit &aCircuit, TCommonObj *aAction) {
  if (aAction) DoAct(aAction);
  if (IsCircuitEnd(aCircuit, aAction)) return false;
  TCommonObj *linked = FSelf->GetLinkedObj();
  if (!linked) return false;
  // The object has to be in the circuit before the next executor runs, or the test for a visited
  // object would miss it.
  aCircuit->push_back(FSelf);
  TExe *next = linked->Ex();
  return next && next->Exec(aCircuit, aAction);
}

// An angle of 0 counts as done even for an object held by several pins, because the pins are not
// counted until later.
bool TDrawExe::ActRotate(const TActParam &aParam) {
  if (aParam.Angle == 0) return true;
  IRepresent *rep = Supports<IRepresent>(FSelf);
  if (!rep) return false;
  // An angle that is not a number would leave the polygon without
  // coordinates.
  if (!std::isfinite(aParam.Angle)) return false;
  // Invalidated here at the old place and again after the turn at the new one; with only one of
  // the two, stale or missing pixels could stay on the screen.
  InvalidateArea();
  std::vector<TRealPoint> grabs = GrabPoints(FSelf, *rep);
  TRealPoint centre;
  if (!PinCenter(centre)) return false;
  RotateRealPoints(grabs, centre, aParam.Angle);
  ReMakeFrom(FSelf, *rep, grabs);
  InvalidateArea();
  if (TCommonObj *tracer = Tracer()) RotateTracer(tracer, aParam.Angle, centre);
  return true;
}

bool TDrawExe::ActScale(double aRate) {
  auto *leaf = dynamic_cast<TRepreLeaf *>(FSelf);
  if (!leaf) return false;
  InvalidateArea();
  leaf->Scaling(aRate, leaf->BCenter());
  // Scaling has changed the polygon, so the centre is set anew before the picture is updated.
  if (TCustomMaker *maker = leaf->Maker()) {
    maker->SetCenter();
    maker->Update();
  }
  InvalidateArea();
  return true;
}

bool TDrawExe::ActMirror() {
  auto *leaf = dynamic_cast<TRepreLeaf *>(FSelf);
  if (!leaf) return false;
  // The undo step is recorded while the polygon still has its old shape.
  if (IExecUndo *undo = ExecUndo(FInfo->Context())) undo->Edit(euTransform, leaf, 0);
  InvalidateArea();
  leaf->ReverseObj();
  if (TCustomMaker *maker = leaf->Maker()) {
    maker->SetCenter();
    maker->Update();
  }
  InvalidateArea();
  return true;
}

bool TDrawExe::ActTurnUpside() {
  auto *leaf = dynamic_cast<TRepreLeaf *>(FSelf);
  if (!leaf) return false;
  if (IExecUndo *undo = ExecUndo(FInfo->Context())) undo->Edit(euTransform, leaf, 0);
  InvalidateArea();
  leaf->TurnUpside();
  if (TCustomMaker *maker = leaf->Maker()) {
    maker->SetCenter();
    maker->Update();
  }
  InvalidateArea();
  return true;
}

// The steps run in a fixed order: visibility, move, rotation, mirror, upside down, scaling. A
// record with both a move and a rotation thus turns the object at its new place. Of the answers
// only those of OnOff and ActRotate are kept, the later one replacing the earlier, and they decide
// only whether the grips are brought up to date.
void TDrawExe::DoAct(TCommonObj *aClient) {
  auto *action = dynamic_cast<TActionObj *>(aClient);
  if (!action) return;
  const TActParam p = action->ActParam;
  bool r = true;
  if (p.ExeType.Contains(exShow) || p.ExeType.Contains(exHide) || p.ExeType.Contains(exAlt))
    r = OnOff(p.ExeType);
  if (p.ExeType.Contains(exMove)) Move(p);
  if (p.ExeType.Contains(exRotate)) r = ActRotate(p);
  if (p.ExeType.Contains(exLineSymm)) ActMirror();
  if (p.ExeType.Contains(exTurnUpside)) ActTurnUpside();
  if (p.ExeType.Contains(exScaling)) ActScale(p.Scaling);

  const TExecServices &services = ExecServices(FInfo->Context());
  if (services.SpriteLayer && services.SpriteLayer->Active())
    services.SpriteLayer->RePaintBack(FSelf);

  IExecGrips *grips = services.Grips;
  if (!r || !grips || !grips->Showing()) return;
  if (!FSelf->Visible()) {
    grips->HideGrips();
    return;
  }
  // Grips without an owner are taken to belong to this object when it is the active or the last
  // active one.
  TCommonObj *owner = grips->GripObj();
  bool mine = owner == FSelf;
  if (const TSysInfo *system = SysInfoOf(FInfo->Context()); !owner && system)
    mine = system->ActiveObj() == FSelf || system->LastActive() == FSelf;
  if (mine) grips->UpdateGrab();
}

void TDrawExe::Move(const TActParam &ActValue) {
  IRepresent *rep = Supports<IRepresent>(FSelf);
  if (!rep) return;
  TRealPoint offset = ActValue.MovePos;
  // The wanted position becomes an offset: first point (10, 20) and MovePos (50, 60) give (40,
  // 40). An object without polygon points takes MovePos itself as the offset.
  if (ActValue.ExeType.Contains(exPosition) && !FSelf->Polygon().empty())
    offset = SubRealPoint(ActValue.MovePos, FSelf->Polygon().front());
  TCustomMaker *maker = FSelf->Maker();
  const double zoom = SystemZoom(FInfo->Context());

  // A zoom within 0.001 of 1 counts as unzoomed, and the offset is then used as it stands.
  if (std::fabs(zoom - 1) <= 0.001) {
    if (maker) maker->Invalidate(false);
    std::vector<TRealPoint> grabs = GrabPoints(FSelf, *rep);
    for (TRealPoint &g : grabs)
      g = AddRealPoint(g, offset);
    ReMakeFrom(FSelf, *rep, grabs);
    if (maker) maker->Invalidate(false);
    return;
  }

  // The offset is given for zoom 1: (3, 0) at zoom 2 moves the points by (6, 0). What is left
  // below 0.01 on both axes is dropped without a repaint.
  offset = {offset.rx * zoom, offset.ry * zoom};
  if (std::fabs(offset.rx) < 0.01 && std::fabs(offset.ry) < 0.01) return;
  if (maker) maker->Invalidate(false);
  FSelf->ReMakeFrontObj(nullptr, nullptr);
  std::vector<TRealPoint> grabs = GrabPoints(FSelf, *rep);
  for (TRealPoint &g : grabs)
    g = AddRealPoint(g, offset);
  ReMakeFrom(FSelf, *rep, grabs);
  if (maker) maker->Invalidate(false);
  if (TCommonObj *tracer = Tracer()) tracer->Move(offset, TShiftState{ssMiddle});
}

// The toggle goes by the atShow flag as it was on entry, not by Visible(). It is applied last, so
// it wins when combined with exShow or exHide: a shown object with exShow and exAlt ends hidden.
bool TDrawExe::OnOff(TExeType pExec) {
  const bool wasShown = FSelf->Param.ActType.Contains(atShow);
  if (pExec.Contains(exShow)) FSelf->SetVisible(true);
  if (pExec.Contains(exHide)) FSelf->SetVisible(false);
  if (pExec.Contains(exAlt)) FSelf->SetVisible(!wasShown);
  const bool visible = FSelf->Visible();
  if (visible)
    FSelf->Param.ActType.Include(atShow);
  else
    FSelf->Param.ActType.Exclude(atShow);
  // A see-through picture is captured again over what lies under it now.
  if (visible && FSelf->Param.Transparency != 0) FSelf->ReMake();
  InvalidateArea();
  return true;
}

// aCenter is written even when the answer is False, so callers must test the answer before using
// it. An object without a pool has no pins and turns about its own centre.
bool TDrawExe::PinCenter(TRealPoint &aCenter) {
  aCenter = FSelf->RCenter();
  TAbObjectPool *pool = FSelf->Pool();
  if (!pool) return true;
  int pins = 0;
  for (TCommonObj *obj : *pool)
    if (obj && obj->ClassType().Pins()) {
      aCenter = obj->RCenter();
      ++pins;
    }
  return pins < 2;
}

void TDrawExe::Move(TRealPoint pOffset) {
  IRepresent *rep = Supports<IRepresent>(FSelf);
  if (!rep) return;
  std::vector<TRealPoint> points = FSelf->Polygon();
  for (TRealPoint &p : points)
    p = AddRealPoint(p, pOffset);
  rep->SetPolygon(points);
  if (TCustomMaker *maker = FSelf->Maker()) maker->Update();
}

void TDrawExe::InvalidateArea() {
  TBaseWindow *base = FInfo ? FInfo->Base : nullptr;
  if (!base) return;
  // The 0.1 keeps odd widths off the exact half: width 5 gives 2.6 and grows by 3, where 2.5 would
  // go to the even 2 and cut the line's edge.
  const int grow = Round(FSelf->Param.Width / 2.0 + 0.1);
  TRect r = InflateRect(FSelf->BoundsRect(), grow);
  if (IExecGrips *grips = ExecServices(FInfo->Context()).Grips) {
    const TPoint o = grips->ControlOrigin();
    r = {r.Left + o.X, r.Top + o.Y, r.Right + o.X, r.Bottom + o.Y};
  }
  base->Invalidate(r, false);
}

TCommonObj *TDrawExe::Tracer() {
  TCommonObj *linked = FSelf->GetLinkedObj();
  return linked && linked->Param.ActType.Contains(awTrace) ? linked : nullptr;
}

// A turn of pi/4 makes 8 moves of pi/32, then the closing move. The centre is read again for each
// step, so each move starts from where the tracer really is.
void TDrawExe::RotateTracer(TCommonObj *aTracer, double aAngle, TRealPoint aCenter) {
  const TRealPoint start = aTracer->BCenter();
  const double steps = std::trunc(aAngle / kTraceStep);
  // A negative angle gives no steps, and the closing move then makes the whole turn.
  const int n = steps > 0 ? int(std::min(steps, kMaxTraceSteps)) : 0;
  for (int i = 0; i < n; ++i) {
    const TRealPoint c = aTracer->BCenter();
    aTracer->Move(SubRealPoint(RotateRealPoint(c, aCenter, kTraceStep), c), TShiftState{ssRight});
  }
  const TRealPoint c = aTracer->BCenter();
  // The target is worked out from the starting centre and the full angle, so this move covers the
  // remainder below one step and any rounding gathered on the way.
  aTracer->Move(SubRealPoint(RotateRealPoint(start, aCenter, aAngle), c), TShiftState{ssRight});
  if (TCustomMaker *maker = aTracer->Maker()) maker->Invalidate(false);
}

} // namespace lumora
