/*
 * Implements an action object that clones another object on the page during a run. Its offset and
 * copy limit live packed in one text parameter, which is decoded on load and on every re-make and
 * then drives the executor. The executor takes the source from the circuit, rebuilds it from its
 * saved record and adds it to the page. A linked action then places the copy by offset and count,
 * while an unlinked one passes it to the mouse handler. The action's copy counter is shared by
 * both ways and is tested against the limit before anything is created.
 */
#include "presentation/CopyPaste.h"

#include <cmath>
#include <cstdlib>

#include "core/book/ReadNotes.h"
#include "core/drawable/ExecUndo.h"
#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/KindNames.h"
#include "core/model/MakeInfo.h"
#include "core/stream/MetaStream.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "presentation/ExUndo.h"
#include "presentation/ExecSupport.h"
#include "shell/input/Drag.h"
#include "shell/input/MouseHandler.h"
#include "shell/input/PageSurface.h"

namespace lumora {

namespace {

// The part of a code that carries a sign: 2 negates x, 3 negates y, 5 both.
constexpr int32_t kSignStep = 1000000;

} // namespace

// ---- TFor_Copy ----

TObjInfo TFor_Copy::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 1520;
  info.ClassName = QStringLiteral("アクション");
  info.Name = kinds::CopyPaste.toString();
  info.FormType = {otAction};
  info.ActType = {awCustom};
  info.Caption = QStringLiteral("ｺﾋﾟｰﾍﾟｰｽﾄ");
  info.Hint = QStringLiteral("複製を作る");
  info.FilePath = QStringLiteral("OCopy.jpg");
  return info;
}

TObjParam TFor_Copy::DefaultParam() {
  TObjParam param;
  param.Layer = 10;
  param.Priority = 30;
  param.Width = 1;
  param.Grabs = 0;
  param.LineColor = clBlack;
  param.FaceColor = clNone;
  return param;
}

TFor_Copy::TFor_Copy() : TSingleLinkAction(DefaultParam()) {
  TPoint offset = FOffsetPos;
  if (DecodeParam(Param.Text, offset)) FOffsetPos = offset;
}

// The executor, link and maker were each given a pointer to this object, so they are released
// while it is still whole.
TFor_Copy::~TFor_Copy() {
  FEx.reset();
  FLink.reset();
  FMaker.reset();
}

void TFor_Copy::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TActMake>(this);
  FLink = std::make_unique<TCopyLink>(this, nullptr);
  if (aMode == smExec) FEx = std::make_unique<TCopyEx>(this);
}

void TFor_Copy::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  TSingleLinkAction::DrawObj(aCanvas, aPolygon);
  const TRealPoint c = BCenter();
  DrawFrameCaption(aCanvas, IconRect(c), RoundReal(c.ry - 5), QStringLiteral("コピー"));
}

// Reads the limit after the star and the offset code before it. "5025010*12" gives x = 5025 % 1000
// = 25, y = 10 and sign 5, hence (-25, -10) with limit 12.
bool TFor_Copy::DecodeParam(const QString &aText, TPoint &aOffset) {
  if (aText.isEmpty()) {
    aOffset = FOffsetPos;
    return true;
  }
  const qsizetype star = aText.indexOf(QLatin1Char('*'));
  bool ok = true;
  int32_t limit = kDefaultLimit;
  if (star >= 0) {
    limit = aText.mid(star + 1).trimmed().toInt(&ok);
    if (!ok) return false;
  }
  const int32_t code = (star >= 0 ? aText.left(star) : aText).trimmed().toInt(&ok);
  if (!ok) return false;
  // Stored only once both numbers have parsed, so a bad code after a good limit leaves the old
  // limit in place.
  CoPyLimit = limit;
  // Integer division and remainder truncate toward zero, as the code was
  // always read.
  int32_t x = code / 1000 % 1000;
  int32_t y = code % 1000;
  const int32_t sign = code / kSignStep;
  if (sign == 2 || sign == 5) x = -x;
  if (sign == 3 || sign == 5) y = -y;
  aOffset = {x, y};
  return true;
}

QString TFor_Copy::EncodeParam(TPoint aOffset) const {
  // Each magnitude takes three decimal digits below the sign part: (-25, 10) becomes 25010 +
  // 2000000 = 2025010.
  int64_t code = int64_t(std::abs(aOffset.X)) * 1000 + std::abs(aOffset.Y);
  if (aOffset.X < 0) code += 2 * kSignStep;
  if (aOffset.Y < 0) code += 3 * kSignStep;
  return QString::number(code) + QLatin1Char('*') + QString::number(CoPyLimit);
}

// The step is rounded before it is multiplied by the copy count, which keeps the spacing even: x =
// 25 at zoom 1.25 gives 31, and three steps give 93.
TPoint TFor_Copy::ZoomedOffset() const {
  const TCoreContext *context = Context();
  const long double zoom = context ? GlobalZoom(*context) : 1.0L;
  return {Round(FOffsetPos.X * zoom), Round(FOffsetPos.Y * zoom)};
}

void TFor_Copy::LoadOption(TMetaStream &aStream) {
  TSingleLinkAction::LoadOption(aStream);
  TPoint offset = FOffsetPos;
  if (DecodeParam(Param.Text, offset)) {
    FOffsetPos = offset;
    return;
  }
  FOffsetPos = kDefaultOffset;
  CoPyLimit = kDefaultLimit;
  // EncodeParam writes CoPyLimit as well, so the limit must be reset before this call.
  Param.Text = EncodeParam(FOffsetPos);
  if (TCoreContext *context = MakingContextOf(*this))
    NoteDefaultedSettings(*context, Name.isEmpty() ? Param.ObjName : Name);
}

// A readable Param.Text wins over FOffsetPos, so an offset set only through SetOffsetPos is
// replaced here. An unreadable text is overwritten with the current offset and limit.
void TFor_Copy::ReMake() {
  TPoint offset = FOffsetPos;
  if (DecodeParam(Param.Text, offset)) FOffsetPos = offset;
  TSingleLinkAction::ReMake();
  Param.Text = EncodeParam(FOffsetPos);
}

// ---- TCopyLink ----

bool TCopyLink::CanLink(TCommonObj *aObj) {
  return TActLink::CanLink(aObj) && !aObj->ObjInfo().ActType.Contains(awAnimate);
}

// ---- TCopyEx ----

bool TCopyEx::Exec(TCircuit &aCircuit, TCommonObj *) {
  auto *action = dynamic_cast<TFor_Copy *>(FSelf);
  if (!action || !aCircuit) return false;
  TCommonObj *source = FindCapableObj(*aCircuit, atShow);
  if (!source) return false;
  if (action->CopyCount >= action->CoPyLimit) return false;

  // The copy: the source's record read back into a new object of its kind,
  // with a new id and name of its own.
  TCoreContext &context = FInfo->Context();
  TMakeInfo2 &info = context.MakeInfo();
  TMetaStream record;
  source->SaveToStream(record);
  record.SetPosition(0);
  std::unique_ptr<TCommonObj> made = info.LoadFromStream(record);
  if (!made) return false;
  // The same record is read twice, first to create the object and then to fill it, so it has to be
  // rewound in between.
  record.SetPosition(0);
  made->LoadFromStream(record);
  // Named after loading, so that nothing read from the record can replace the new name.
  made->Name = made->CreateName(true);
  // A copy never runs actions: clicking it must not make more copies. Nor
  // does it keep the model's click target by id, which would link it to
  // the copy action once its page is saved and read again.
  made->Param.ActType.Exclude(atAction);
  made->SetLinkedId(0);
  if (made->Maker()) made->Maker()->SetCenter();

  auto *page = dynamic_cast<TCustomCompo *>(info.Root());
  if (!page) return false;
  // Ownership passes to the page here; from now on the copy is only a borrowed pointer.
  TCommonObj *copy = page->AddObj(std::move(made));
  if (!copy) return false;
  if (action->ActParam.ExeType.Contains(exScaling) && action->ActParam.Scaling > 0)
    copy->Scaling(action->ActParam.Scaling, copy->BCenter());
  copy->SetVisible(true);

  IExecUndo *undo = ExecUndo(context);
  if (TCommonObj *target = action->GetLinkedObj()) {
    const TPoint step = action->ZoomedOffset();
    // CopyCount is still the number of earlier copies. With two made and a step of (25, 10), the
    // next lies (50, 20) from the target; when the source is the target itself, one more step,
    // (75, 30), keeps the first copy from covering it.
    const double times = action->CopyCount + (source == target ? 1 : 0);
    const TRealPoint toTarget = SubRealPoint(target->BCenter(), copy->BCenter());
    copy->Move({step.X * times + toTarget.rx, step.Y * times + toTarget.ry});
    if (TCustomMaker *maker = copy->Maker()) {
      maker->SetCenter();
      maker->Update();
      maker->Invalidate(false);
    }
    action->endPos = toTarget;
    ++action->CopyCount;
    if (undo) undo->NewObj(copy, false);
    return true;
  }

  // Unlinked: the copy is handed to the mouse, unless a drag is already
  // going on (the copy then stays on the source, uncounted).
  bool handed = false;
  TMouseEventHandler *handler = PageHandlerOf(context);
  if (handler && handler->GrabState() != gsMoving) {
    copy->Move(SubRealPoint(source->BCenter(), copy->BCenter()));
    if (TCustomMaker *maker = copy->Maker()) maker->SetCenter();
    copy->ReMake();
    handler->SetActiveObj(copy);
    if (TDrag *drag = handler->Drag()) drag->Open(copy);
    // While this state lasts, another unlinked run fails the test above and hands nothing over.
    handler->SetGrabState(gsMoving);
    ++action->CopyCount;
    handed = true;
  }
  if (undo) {
    undo->NewObj(copy, false);
    // The drag that follows joins the creation in one undo step.
    if (auto *exUndo = dynamic_cast<TExUndo *>(undo)) exUndo->DecUndoNo(1);
  }
  // False here means not handed over or counted; the copy is already on the page and recorded for
  // undo.
  return handed;
}

void RegisterCopyClasses(TObjClassList &aList) {
  aList.Add<TFor_Copy>();
}

} // namespace lumora
