#pragma once
// Drawings put off while the pictures they are made from still decode on
// other threads, so that what the teacher sees first shows meanwhile.
//
// While a TDrawingsPutOff is open, a stamp whose stored picture is still to
// be decoded (decoded when first drawn, and decoding ahead when the page
// being made started it) puts its drawing off, and once any drawing is
// owed, so does every see-through one (DrawBlended), which takes what lies
// under it. SettleOwedDrawings makes them in the order they were put off,
// by the very updates put off, so that they are the drawings the updates
// would have made. A page paints each object once those owed up to its
// own are made (SettleOwedDrawingsBefore), so that what lies under a
// picture still decoding is painted meanwhile; they are all made before a
// page prints or is drawn zoomed (a thumbnail), before a see-through
// object takes what lies under it, when an owed drawing is painted, and
// at the latest in the event loop's round after the watched widget's
// first paint, or before the first input or close that comes first
// (TAfterPaintWatch). A book opened puts off the drawings of the page it
// shows first, so that the window around the page is laid out and painted
// while the pictures decode.
#include <QString>
#include <functional>

class QObject;

namespace lumora {

class TCommonObj;
class TCoreContext;
class TCustomMaker;

class TDrawingsPutOff {
public:
  // Puts off drawings made in aContext. aPainted: the widget whose first
  // paint the owed drawings wait for at the latest. aTell tells the teacher
  // of a drawing put off that failed; its text names the object. Without
  // aPainted nothing is put off.
  TDrawingsPutOff(TCoreContext &aContext, QObject *aPainted,
                  std::function<void(const QString &)> aTell);
  ~TDrawingsPutOff();
  TDrawingsPutOff(const TDrawingsPutOff &) = delete;
  TDrawingsPutOff &operator=(const TDrawingsPutOff &) = delete;

  // Whether one is open in aContext and drawings may be put off now (not
  // while the owed ones are being made).
  static bool Active(const TCoreContext &aContext);

private:
  TCoreContext *FContext = nullptr;
};

// Notes the update aMaker is making for aOwner as put off: SettleOwedDrawings
// makes it again. Nothing unless a TDrawingsPutOff is active in the making
// context aMaker was made in, as are the two below.
void OweDrawing(TCustomMaker &aMaker, const TCommonObj *aOwner);
// Whether aMaker's drawing is owed.
bool DrawingOwed(const TCustomMaker &aMaker);
// Forgets aMaker's owed drawing: made otherwise, or no longer wanted.
void ForgetOwedDrawing(TCustomMaker &aMaker);
// Makes every drawing still owed in aContext, in the order they were put
// off. A failure leaves that object without its drawing and is told in the
// event loop's next round; the others are made still. Called while they
// are being made, it does nothing.
void SettleOwedDrawings(const TCoreContext &aContext);
// Makes the drawings owed in aContext in the same order up to the first
// whose owner aLater answers true for (an object painted later), when
// every one from there on is for such an object; else all of them, as
// SettleOwedDrawings does.
void SettleOwedDrawingsBefore(const TCoreContext &aContext,
                              const std::function<bool(const TCommonObj *)> &aLater);
// The number of drawings still owed in aContext.
int OwedDrawings(const TCoreContext &aContext);

} // namespace lumora
