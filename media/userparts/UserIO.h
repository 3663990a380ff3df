#pragma once
// The connectors and the rotation centre of a user part.
//
// Every part holds an input "オリジ入力", an output "オリジ出力" and a
// rotation centre "User中心". The connectors are small action icons that
// behave like conductors: on the page other objects link to the part's
// input and the part's output links to page objects; while the part is
// open on its board the input links to the inner objects and the inner
// objects link to the output. The centre is a grey sign of two circles
// that the part turns about.
//
// Shared default record: connectors and centre start from one record.
// Making a connector with its parameterless constructor writes the plain
// conductor's option words (Param.ObjValue 0x2008A, Param.Value2 3) into
// that record first, so every connector, and every centre made after a
// connector, carries them. Books may rely on that order.
//
// Stored: connectors the action record and the linked id (the single-link
// action's option block); the centre only the drawable object's record.
#include <QString>
#include <span>

#include "core/drawable/ActionObj.h"
#include "core/drawable/DrawObj.h"
#include "core/model/KindNames.h"
#include "presentation/Conductor.h"

namespace lumora {

class TCoreContext;
class TCustomUserObj;

// The record connectors and centres made in aContext share (see above).
TObjParam &UserIODefaultParam(TCoreContext &aContext);
// The option words a parameterless connector writes into it.
inline constexpr int32_t kUserIOOptions = 0x2008A;
inline constexpr int32_t kUserIOShape = 3;

class TUserIO : public TSingleLinkAction {
  LUMORA_ABSTRACT_OBJECT(TUserIO, TSingleLinkAction)
public:
  ~TUserIO() override;

  // The action maker in every mode.
  void CreateMode(TSysMode aMode) override;
  using TSingleLinkAction::DrawObj;
  // The icon, then the name (the caption when the name is longer than 12
  // characters) centred over it, 7 pixels above its centre.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // A new id; a name already given stays.
  void ReName(int64_t aId) override;

  // The part holding the connector.
  TCustomUserObj *Owner() const { return FOwner; }
  void SetOwner(TCustomUserObj *aOwner) { FOwner = aOwner; }
  // Whether the part is open on its board.
  bool IsBeingEdited() const;

protected:
  // Starts from the shared record of the context that makes it, once made.
  TUserIO();
  explicit TUserIO(const TObjParam &aParam);
  // A connector made without a record writes the conductor options into
  // the shared record and takes it; then the base's companions.
  void AfterConstruction() override;

  TCustomUserObj *FOwner = nullptr;

private:
  bool FSharedStart = false;
};

class TUserInput : public TUserIO {
  LUMORA_OBJECT(TUserInput, TUserIO)
public:
  static constexpr const char16_t *kKindName = kinds::UserInput.utf16();
  static constexpr bool kPassesSignal = true;
  static constexpr bool kTakesSignal = true;
  static constexpr bool kPartOfUserPart = true;
  static TObjInfo GetObjInfo();

  void CreateMode(TSysMode aMode) override;
  // Links end here from outside; while edited nothing links to the input.
  TCommonObj *LinkObjFrom(TCommonObj *aObj, int aX, int aY) override;
  // The input's ports are not drawn.
  void DrawPorts(TCanvas &, const TRect &, bool, bool) override {}

protected:
  TUserInput() = default;
  explicit TUserInput(const TObjParam &aParam) : TUserIO(aParam) {}
};

class TUserOutput : public TUserIO {
  LUMORA_OBJECT(TUserOutput, TUserIO)
public:
  static constexpr const char16_t *kKindName = kinds::UserOutput.utf16();
  static constexpr bool kPassesSignal = true;
  static constexpr bool kSendsSignal = true;
  static constexpr bool kPartOfUserPart = true;
  static TObjInfo GetObjInfo();

  void CreateMode(TSysMode aMode) override;
  // Inner objects link to the output only while the part is edited.
  TCommonObj *LinkObjFrom(TCommonObj *aObj, int aX, int aY) override;
  // The stored target lies on the page: resolved only against aCompo.
  void UpdateLink(TCommonObj *aCompo) override;

protected:
  TUserOutput() = default;
  explicit TUserOutput(const TObjParam &aParam) : TUserIO(aParam) {}
};

// The input's link: only on the board, to anything but the input.
class TInputLink : public TConductLink {
public:
  using TConductLink::TConductLink;
  bool CanLink(TCommonObj *aObj) override;
  // On the board the input's own lines; on the page the part's.
  TRect DrawLinkLine(TCanvas &aCanvas, const TRect &aClipRect) override;
};

// The output's link: never on the board; on the page a conductor's link to
// anything but an output, a trace or a tray.
class TOutputLink : public TConductLink {
public:
  using TConductLink::TConductLink;
  bool CanLink(TCommonObj *aObj) override;
  // The action link's; then the part carries atAction exactly while one
  // of its outputs is linked.
  bool DoLink(TCommonObj *aObj) override;
};

using TInputLinkDraw = TDrawLinkIt;

// On the board the output's link is neither drawn nor followed.
class TOutputLinkDraw : public TDrawLinkIt {
public:
  using TDrawLinkIt::TDrawLinkIt;
  bool HasNext() override;
};

// Whether any output of aPart is linked.
bool HasLinkedOutput(TCommonObj *aPart);

class TUserCenter : public TDrawObj {
  LUMORA_OBJECT(TUserCenter, TDrawObj)
public:
  static constexpr const char16_t *kKindName = kinds::UserCenter.utf16();
  static constexpr bool kPartOfUserPart = true;
  // The sign's colour and its hit rectangle around the point.
  static constexpr TColor kColor = 0xA4A0A0;
  static TObjInfo GetObjInfo();
  // The rectangle (-10, -10)-(11, 11) around aPoint rounded.
  static TRect HitRect(TRealPoint aPoint);

  ~TUserCenter() override;

  void CreateMode(TSysMode aMode) override;
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  using TDrawObj::DrawObj;
  // Two grey circles around the point.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  void DrawObj(TCanvas &aCanvas) override { DrawObj(aCanvas, FPolygon); }
  TCommonObj *LinkObjFrom(TCommonObj *, int, int) override { return nullptr; }
  using TDrawObj::Move;
  // The drawable move, then re-made.
  void Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) override;
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  void ZoomDraw(TCanvas &, double, int, int) override {}
  bool CheckForm(int, std::span<const TRealPoint>, TPoint &) override { return true; }
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  TRect GetBoundsRect() const override;
  void LoadOption(TMetaStream &) override {}
  void SaveOption(TMetaStream &) override {}

protected:
  // Starts from the shared record of the context that makes it, once made.
  TUserCenter();
  explicit TUserCenter(const TObjParam &aParam);
  void AfterConstruction() override;

private:
  // aParam with the centre's own grab count, layer and priority.
  void TakeParam(const TObjParam &aParam);

  bool FSharedStart = false;
};

class TCenterMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  void ReMake(const TGrabRect &aGrab) override;
  // The centre and the bounds from the one point.
  void SetCenter() override;
};

} // namespace lumora
