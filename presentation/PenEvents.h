#pragma once
// The pen states of presentation: while the pen selector "ペン選択" is open
// the presentation handler holds one of them, and every press draws.
//   TStraightPenEvent   a press, a drag and a release draw one straight line;
//   TMultiLinePenEvent  clicks add corners to a polyline; a double click, a
//                       right click or a click near the last corner ends it;
//   TFreePenEvent       a drag draws a free curve through a trace recorder.
// The lines are drawn as the pen kinds "実直線" and "実折れ線", on layer 11
// and not stored (awNoSave), and become the ordinary "直線" and "折れ線"
// once finished. The free curve is drawn by a trace recorder ("トレース")
// linked to a hidden pen tip, a "直線" without a line colour; the recorder
// is reached only through its string commands and its Move.
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "figures/Lines.h"
#include "platform/graphics/Color.h"
#include "presentation/ExecHandler.h"

namespace lumora {

class IRepresent;

// One pen.
struct TPenSpec {
  QString ObjNmae;             // "直線", "折れ線" or "曲線"
  TColor Color = 255;          // line colour
  int Width = 10;              // line width
  int Transparent = 0;         // transparency of the drawn object
  TCommonObj *FSelf = nullptr; // made by the last construction
  // The pen object prepared for the next stroke; null once a press took
  // it. For the free pen, the trace recorder (FSelf is its tip).
  TCommonObj *Pen = nullptr;
  QRect Parette; // the highlighted preset cell

  // Pen and FSelf are set through these, which keep their ids too: a pen
  // object freed with its page (a page reset, an undo) is then known gone.
  void SetPen(TCommonObj *aObj);
  void SetSelf(TCommonObj *aObj);
  // Pen and FSelf while they are still on the work page of aContext; null
  // otherwise.
  TCommonObj *LivePen(const TCoreContext &aContext) const;
  TCommonObj *LiveSelf(const TCoreContext &aContext) const;
  int64_t PenId = 0;
  int64_t SelfId = 0;
};

// The pen the pen states of aContext draw with (the selector's); null while
// no selector has constructed a pen.
TPenSpec *CurrentPenSpec(const TCoreContext &aContext);

// Takes aObj off the work page and frees it. The page handler (its state,
// selection, grips and drag), the sprite layer, the snapping map and the
// system state let go of it first, and the current pen forgets it. An
// object the pen left on another page of the book (the page was turned)
// is taken off that page.
void DiscardPenObject(TCoreContext &aContext, TCommonObj *aObj);
// aObj (of id aId) while a page of the current book of aContext other than
// the work page lists it; null otherwise.
TCommonObj *OnOtherPage(const TCoreContext &aContext, TCommonObj *aObj, int64_t aId);

class TExPenEvent : public TExObjEvent {
  LUMORA_ABSTRACT_EVENT(TExPenEvent, TExObjEvent)
public:
  // Always: every press draws. When the state has no object (the last
  // stroke was finished), a new pen object is prepared for the current pen.
  bool IsContinue(TMouseEventHandler *aHandler, TShiftState aShift, int X, int Y) override;
  // The delete key, except while a stroke is drawn; a prepared pen object
  // that goes is forgotten by the pen.
  void RemoveObj() override;
  // Starts a stroke: both ends of the line at the point, the drag opened.
  void MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  // While a stroke is drawn its end follows the mouse; the pen cursor.
  void MouseMove(TShiftState aShift, int X, int Y) override;
  // The pen state stays until the selector goes.
  TEventClass ChangeClass() override { return nullptr; }
  // Losing its object (the selection dropped, an undo coming) ends a
  // stroke being drawn: the drag closes, the sprite goes.
  void ChangeObj(TCommonObj *aObj) override;

  // Makes the pen object of this pen for aPenSpec (aPenSpec.Pen and the
  // answer), styled, on the work page.
  virtual TCommonObj *MakePen(TPenSpec &aPenSpec) = 0;
  // aPenSpec.Pen takes the pen's layer (11), awNoSave, width, line colour
  // and transparency, and is re-made; answers it.
  static TCommonObj *StylePen(TPenSpec &aPenSpec);

protected:
  TExPenEvent(TMouseEventHandler *aOwner, TCommonObj *aObj);
  // A new object of kind aKind with an id, made in aContext; null when the
  // kind is not registered or there is no work page.
  static std::unique_ptr<TCommonObj> NewObject(TCoreContext &aContext, const QString &aKind);
  // Hands aObj to the work page of aContext (by its layer); answers it.
  static TCommonObj *PutOnPage(TCoreContext &aContext, std::unique_ptr<TCommonObj> aObj);
  // A new pen line of kind aKind as aPenSpec.Pen, styled.
  static TCommonObj *NewPenLine(TCoreContext &aContext, const QString &aKind, TPenSpec &aPenSpec);
  // Makes aClass the state of the page handler of aContext on aObj; the
  // spec becomes the current pen.
  static void Install(TCoreContext &aContext, TEventClass aClass, TCommonObj *aObj,
                      TPenSpec &aPenSpec);
  // The stroke ended: the state lets go of its object.
  void Release();

  IRepresent *FIGrab = nullptr;
};

class TStraightPenEvent : public TExPenEvent {
  LUMORA_EVENT(TStraightPenEvent, TExPenEvent)
public:
  // The line becomes an ordinary "直線", stored, both grips shown; the
  // next press makes a new one.
  void MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  // A new "実直線".
  TCommonObj *MakePen(TPenSpec &aPenSpec) override;
  // Prepares a line and makes the straight pen the handler's state.
  static TCommonObj *Construct(TCoreContext &aContext, TPenSpec &aPenSpec);

protected:
  TStraightPenEvent(TMouseEventHandler *aOwner, TCommonObj *aObj) : TExPenEvent(aOwner, aObj) {}
};

class TMultiLinePenEvent : public TExPenEvent {
  LUMORA_EVENT(TMultiLinePenEvent, TExPenEvent)
public:
  // The corners closer than this to the last one end the polyline.
  static constexpr double kMinCorner = 9;
  // A polyline shorter than this in total is not stored.
  static constexpr double kMinLength = 5;

  // Starts the polyline (its first corner); later presses add nothing.
  void MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  // Adds a corner, or ends the polyline (a pending double click, a right
  // click, a click near the last corner).
  void MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  void DblClick() override { FDblClick = true; }
  // A new "実折れ線".
  TCommonObj *MakePen(TPenSpec &aPenSpec) override;
  static TCommonObj *Construct(TCoreContext &aContext, TPenSpec &aPenSpec);

  // Ends the polyline. (X, Y) both negative (the selector closing) drops
  // the moving last point. Points that repeat their predecessor go, and a
  // last point nearer than kMinCorner to the corner before it unless the
  // right button ended it. Shorter than kMinLength in total: not stored,
  // and taken off the page when it keeps fewer than 2 points; else an
  // ordinary "折れ線" with every grip shown.
  void CloseLine(TMouseButton aButton, int X, int Y);

protected:
  // Hooks the handler's double click.
  TMultiLinePenEvent(TMouseEventHandler *aOwner, TCommonObj *aObj);
  bool FDblClick = false;
};

class TFreePenEvent : public TExPenEvent {
  LUMORA_EVENT(TFreePenEvent, TExPenEvent)
public:
  // The tip: its recorder (the tip's linked object) starts a pen trace
  // ("ペン軌跡").
  void ChangeObj(TCommonObj *aObj) override;
  // A press starts a stroke at the point ("ペン軌跡" with the point).
  void MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  // The first moves start the recording ("トレース開始"); then the
  // recorder follows the mouse.
  void MouseMove(TShiftState aShift, int X, int Y) override;
  // The stroke ends ("トレース終了").
  void MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  // A new trace recorder (aPenSpec.Pen) and the tip linked to it; answers
  // the tip. A tip of the pen's (aPenSpec.FSelf) still on the page is
  // linked to the new recorder instead of making another.
  TCommonObj *MakePen(TPenSpec &aPenSpec) override;
  // Prepares the recorder and the tip and makes the free pen the
  // handler's state, given the tip.
  static TCommonObj *Construct(TCoreContext &aContext, TPenSpec &aPenSpec);
  // Makes the free pen the handler's state again on the pen's tip and the
  // recorder linked to it, both still on the work page; nothing is made.
  // Null (nothing done) when either is gone.
  static TCommonObj *Resume(TCoreContext &aContext, TPenSpec &aPenSpec);

  TCommonObj *Recorder() const { return FFreePen; }

protected:
  TFreePenEvent(TMouseEventHandler *aOwner, TCommonObj *aObj);
  static TCommonObj *MakeFreePen(TCoreContext &aContext, TPenSpec &aPenSpec);
  // The trace recorder drawing the curve.
  TCommonObj *FFreePen = nullptr;
};

// The free pen's tip: the kind and the layer it is made with.
inline constexpr const char16_t *kPenTipKind = TStraight::kKindName;
inline constexpr int kPenLayer = 11;

// The three pens, by the name a pen action carries as its caption ("直線",
// "折れ線", "曲線"): the kinds each draws with, the state of the page's
// mouse handler while it draws, and how its pen object is made.
struct TPenFacts {
  QStringView Name;
  // The free pen draws with a trace recorder and a hidden tip; the others
  // with a line of their own kind.
  bool Free;
  TEventClass (*State)();
  TCommonObj *(*Construct)(TCoreContext &aContext, TPenSpec &aPenSpec);
  // The kinds it draws with: it cannot draw unless all are registered.
  QStringList DrawingKinds() const;
};
inline constexpr QStringView kStraightPenName = u"直線";
inline constexpr QStringView kMultiLinePenName = u"折れ線";
inline constexpr QStringView kFreePenName = u"曲線";
// The pen named aName; null for any other name.
const TPenFacts *PenFactsOf(QStringView aName);
// Whether aName names the free pen.
bool IsFreePen(QStringView aName);

} // namespace lumora
