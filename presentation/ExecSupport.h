#pragma once
// What the presentation states share besides the grips: the rotation-centre
// indicator, the tray handling of a press (dropping objects into and out of
// the object trays of the page) and the drag tracer, which carries the
// trace recorders linked to a dragged or turned object along with it.
// Without trays or trace recorders on the page the last two change nothing.
#include <QString>
#include <memory>
#include <vector>

#include "core/geometry/Geometry.h"
#include "core/params/ObjParam.h"
#include "core/params/ObjTypes.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Types.h"
#include "shell/input/MouseEvents.h"

namespace lumora {

class TCanvas;
class TCommonObj;
class TCoreContext;
class TCustomCompo;
class TExeMultiTrac;
struct TExecContext;

// Whether aObj is there and its own parameters carry the ability aKind.
bool HasAct(const TCommonObj *aObj, TActKind aKind);
// The zoom of the page shown in aContext (the system state's raw zoom); 1
// without a system state.
long double GlobalZoom(const TCoreContext &aContext);
// Whether aObj is one of aCircuit.
bool CircuitHolds(const TObjList &aCircuit, TCommonObj *aObj);

// The red circle with a dot that shows the centre an object turns about.
class TExCenter : public TSafetyMetafile {
public:
  // Hidden; the picture is drawn once.
  // A mark shown on the page window of aContext.
  explicit TExCenter(TCoreContext &aContext);
  // Rounded to a point: shows the indicator there (the old place and the
  // new one repainted); nothing when it shows there already.
  void SetPos(TRealPoint aValue);
  // On a change, repaints the indicator's area on the page form.
  void SetVisible(bool aValue);
  bool Visible() const { return FVisible; }
  TPoint Pos() const { return FPos; }
  // The indicator's area on the page.
  TRect Area() const;
  // Draws the picture at its place while it shows.
  void Paint(TCanvas &aCanvas) const;

private:
  void Invalidate() const;

  TPoint FPos;
  TRect FRect{-10, -10, 11, 11};
  bool FVisible = false;
  TCoreContext &FContext;
};

// The trays below the object of a press (or the objects of a selection)
// that take it in after a drag or a click, and those it leaves.
class TTrayHandling {
public:
  // aOnTheTray: the object lay on its tray at the press.
  TTrayHandling(TCommonObj *aObj, bool aOnTheTray);
  // For the objects of a selection: the tracker learns, per object, whether
  // it lay on its tray at the press.
  explicit TTrayHandling(TExeMultiTrac *aMultiTrac);

  // After a drag of aObj (the press's object when null): out of the tray
  // it left, into the last tray it lies over.
  void DragOperation(TCommonObj *aObj = nullptr);
  // After a click that ran nothing: out of the tray that holds the object,
  // else into the last tray it lies over.
  void ClickOperation();
  // After a drag of a selection: DragOperation for every selected object
  // that is no tray, with its own press flag.
  void MultiDragOperation();

private:
  // The trays below aObj that may take it, in the walk's order; the walk
  // ends at the first that may not.
  std::vector<ITray *> Trays(TCommonObj *aObj) const;

  TCommonObj *FObj;
  TCustomCompo *FPage;
  bool FOnTheTray;
  TExeMultiTrac *FMultiTrac = nullptr;
};

// Carries the trace recorders linked to the traced objects along with a
// drag or a turn. One drag tracer exists at most: Construct makes it.
class TTracer {
public:
  virtual ~TTracer();
  // Moves the recorder of aTraceObj by aOffset.
  virtual void Move(TCommonObj *aTraceObj, TRealPoint aOffset, TShiftState aShift);
  // Turns the recorders of aTraceObj about aCenter to the bearing aAngle.
  virtual void Rotate(TCommonObj *aTraceObj, TRealPoint aCenter, double aAngle);
  // The recorder of aTraceObj starts recording.
  virtual void Start(TCommonObj *aTraceObj, int aX, int aY);
  // The recording of aTraceObj breaks off.
  virtual void Stop(TCommonObj *aTraceObj, TCommonObj *aTray);
  // The recorder's start: its rotation centre at its second point.
  void SetOpenPos(TCommonObj *aTraceObj);
  // Whether aTraceObj has a recorder in the list.
  bool Traces(TCommonObj *aTraceObj) const;
  // Whether aObj can be traced: a drawable composite, or an object whose
  // linked object records traces.
  static bool CanTrace(TCommonObj *aObj);

protected:
  struct TTrace {
    TCommonObj *TraceObj;
    TCommonObj *Recorder;
    TRealPoint TracePos;
  };
  // Adds aObj (and, for a composite, its traced inner objects); true when
  // it is traced.
  bool Add(TCommonObj *aObj);
  const TTrace *First(TCommonObj *aTraceObj) const;
  const TTrace *Last(TCommonObj *aTraceObj) const;

  std::vector<TTrace> FTraceList;
};

// A drag tracer, as a pen tracer, is held by its presentation part alone
// (TExecContext), which lets it go before freeing it: freed, it has nothing
// to leave.
class TDragTracer : public TTracer {
public:
  // The drag tracer of aExec (made on first use); aObj's recorders are told
  // that a drag trace starts.
  static TDragTracer *Construct(TExecContext &aExec, TCommonObj *aObj);
  // The drag tracer of aExec when one exists.
  static TDragTracer *Current(const TExecContext &aExec);
  // Ends the drag tracer of aExec (its recorders are forgotten).
  static void Release(TExecContext &aExec);
};

// Carries the trace recorders of an object a pen moves, and starts and ends
// their pen traces. One pen tracer exists at most.
class TPenTracer : public TTracer {
public:
  // The pen tracer of aExec, which holds it.
  explicit TPenTracer(TExecContext &aExec) : FExec(aExec) {}
  // The pen tracer of aExec (made on first use); aObj's recorders are told
  // that a trace starts.
  static TPenTracer *Construct(TExecContext &aExec, TCommonObj *aObj);
  // The pen tracer of aExec with aObj added; null when aObj has nothing to
  // trace.
  static TPenTracer *IsTracer(TExecContext &aExec, TCommonObj *aObj);
  static TPenTracer *Current(const TExecContext &aExec);
  // Whether a pen trace of aExec runs.
  static bool Running(const TExecContext &aExec);
  // The recorders start at the object's place; the trace runs.
  void Start(TCommonObj *aTraceObj, int aX, int aY) override;
  // As the drag tracer; the shift goes along only while a trace runs.
  void Move(TCommonObj *aTraceObj, TRealPoint aOffset, TShiftState aShift) override;
  void Rotate(TCommonObj *, TRealPoint, double) override {}
  // The trace ends ("トレース終了").
  void Stop(TCommonObj *aTraceObj, TCommonObj *aTray) override;
  // The object went into a tray at (aX, aY) ("トレー軌跡"); the trace ends.
  void TrayPenMode(TCommonObj *aTraceObj, int aX, int aY);
  // Stops a running trace; with the sprite layer idle every traced object
  // is painted onto its back again.
  void Close(TCommonObj *aTraceObj, TCommonObj *aTray);

private:
  TExecContext &FExec;
};

} // namespace lumora
