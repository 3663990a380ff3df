#include "core/drawable/DummyDrawObj.h"
#include "core/model/CoreContext.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/drawable/MakeObj.h"
#include "core/model/CommonObj.h"
#include "core/model/MakeInfo.h"
#include "core/stream/MetaStream.h"
#include "core/support/RectOps.h"
#include "platform/graphics/Canvas.h"

namespace lumora {

namespace {
constexpr int kNoteWidth = 113;
constexpr int kNoteHeight = 50;
// The smallest text height of the note's lines, in pixels.
constexpr int kMinNoteText = 8;

// The kind name, made once: every placeholder shares its text.
const QString &KindNameText() {
  static const QString name = QString::fromUtf16(TDummyDrawObj::kKindName);
  return name;
}

// The bounds of the note's fixed points.
TRect NoteBounds() {
  static const TRect bounds = RealPointsBounds(TDummyDrawObj::FixedPolygon());
  return bounds;
}
} // namespace

TObjInfo TDummyDrawObj::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("ダミー");
  info.Name = KindNameText();
  info.FormType = {otLine, otSurface, otDummy};
  info.ActType = {atShow};
  return info;
}

TObjParam TDummyDrawObj::DefaultParam() {
  TObjParam param;
  param.ObjName = KindNameText();
  param.ActType = {atShow};
  param.Grabs = 4;
  return param;
}

std::vector<TRealPoint> TDummyDrawObj::FixedPolygon() {
  return {{0, 0}, {kNoteWidth, 0}, {kNoteWidth, kNoteHeight}, {0, kNoteHeight}};
}

namespace {
// The default parameters, made once: every placeholder read from a book
// starts from them, and copying them shares their texts.
const TObjParam &DefaultParamShared() {
  static const TObjParam param = TDummyDrawObj::DefaultParam();
  return param;
}
} // namespace

TDummyDrawObj::TDummyDrawObj() : TDummyDrawObj(DefaultParamShared()) {}

TDummyDrawObj::TDummyDrawObj(const TObjParam &pParam) : TDrawObj(pParam) {
  Param.ObjName = KindNameText();
  FPolygon = FixedPolygon();
  FBoundsRect = NoteBounds();
  FVisible = true;
}

void TDummyDrawObj::CreateMode(TSysMode) {
  MakeOwnMaker<TDrawMake>();
}

const QByteArray &TDummyDrawObj::StoredRecord() const {
  static const QByteArray none;
  return FKept ? FKept->Record : none;
}

void TDummyDrawObj::KeepRecord(QByteArray aRecord) {
  if (!FKept) FKept = std::make_unique<TKeptRecord>();
  FKept->Record = std::move(aRecord);
  FKept->ReadParam = Param;
  FKept->ReadId = FId;
  FKept->ReadName = Name;
  FKept->ReadVersion = FVersion;
}

void TDummyDrawObj::LoadFromMStream(TMetaStream &aStream) {
  const int64_t start = aStream.Position();
  FKept.reset();
  FTailOffset = 0;
  // The record's bytes are kept for a record of another kind, or one that
  // fails to read; one of the own form is written anew and keeps none.
  QByteArrayView record;
  if (Readable(aStream, 4)) {
    int32_t size = 0;
    aStream.ReadBuffer(size);
    aStream.SetPosition(start);
    if (size > 0 && Readable(aStream, int64_t(size) + 4))
      record = QByteArrayView(std::as_const(aStream).Memory() + start, qsizetype(size) + 4);
  }
  // ReadPayload notes where the unknown payload begins.
  FOwnForm = false;
  try {
    TDrawObj::LoadFromMStream(aStream);
  } catch (...) {
    KeepRecord(record.toByteArray());
    throw;
  }
  FTailOffset = FTailOffset > 0 ? FTailOffset - start : 0;
  // A record of the own form was read whole: it is written anew, with the
  // place the note has then.
  if (FOwnForm)
    FTailOffset = 0;
  else if (!record.isEmpty())
    KeepRecord(record.toByteArray());
}

void TDummyDrawObj::ReadPayload(TMetaStream &aStream) {
  // A placeholder made by code and saved (one standing for an old book's
  // object) wrote its own form: its points are its place on the page.
  FOwnForm = Param.ObjName == QStringView(kKindName);
  if (FOwnForm) {
    TDrawObj::ReadPayload(aStream);
    return;
  }
  // The absolute position; LoadFromMStream makes it relative to the record.
  FTailOffset = aStream.Position();
}

void TDummyDrawObj::LoadOption(TMetaStream &aStream) {
  if (FOwnForm) TDrawObj::LoadOption(aStream);
}

void TDummyDrawObj::SaveToMStream(TMetaStream &aStream) {
  if (!FKept || FKept->Record.isEmpty()) {
    TDrawObj::SaveToMStream(aStream);
    return;
  }
  const TKeptRecord &kept = *FKept;
  // Re-making sets Grabs to the note's own four points; the kept payload
  // holds the points of the grab count read, so that count is written.
  TObjParam param = Param;
  param.Grabs = kept.ReadParam.Grabs;
  const bool unchanged = param == kept.ReadParam && FId == kept.ReadId && Name == kept.ReadName;
  // A record whose common part could not be read is kept as it is.
  if (unchanged || FTailOffset <= 0 || FTailOffset > kept.Record.size()) {
    aStream.WriteBuffer(kept.Record.constData(), kept.Record.size());
    return;
  }
  const int64_t start = aStream.Position();
  aStream.WriteBuffer(int32_t(0));
  aStream.WriteVersion(kept.ReadVersion);
  aStream.WriteBuffer(param);
  aStream.WriteBuffer(kObjectRecordConstant);
  aStream.WriteBuffer(FId);
  aStream.WriteBuffer(Name);
  aStream.WriteBuffer(kept.Record.constData() + FTailOffset, kept.Record.size() - FTailOffset);
  const int64_t end = aStream.Position();
  aStream.SetPosition(start);
  aStream.WriteBuffer(int32_t(end - start - 4));
  aStream.SetPosition(end);
}

void TDummyDrawObj::SaveToStream(TStream &aStream) {
  TDrawObj::SaveToStream(aStream);
  if (!FTrailing.isEmpty()) aStream.WriteBuffer(FTrailing.constData(), FTrailing.size());
}

void TDummyDrawObj::KeepUnreadEntry(const QByteArray &aEntry, qsizetype aRecordBytes) {
  aRecordBytes = std::clamp<qsizetype>(aRecordBytes, 0, aEntry.size());
  TMetaStream record;
  record.WriteBuffer(aEntry.constData(), aRecordBytes);
  record.SetPosition(0);
  try {
    LoadFromMStream(record);
  } catch (const std::exception &) {
    // The record is kept whole even when its common part is unreadable.
  }
  if (StoredRecord().isEmpty()) KeepRecord(aEntry.left(aRecordBytes));
  FTrailing = aEntry.mid(aRecordBytes);
  FUnreadable = true;
}

std::unique_ptr<TCommonObj> TDummyDrawObj::CopySelf(int64_t) {
  TMetaStream entry;
  SaveToStream(entry);
  std::unique_ptr<TCommonObj> made = ContextOf(*this).MakeInfo().CreatePlaceholder(TObjParam());
  auto *copy = dynamic_cast<TDummyDrawObj *>(made.get());
  if (!copy) return nullptr;
  if (FUnreadable && !StoredRecord().isEmpty()) {
    // The record is the first 4 + size bytes; a composite's child entries
    // follow it.
    int32_t size = 0;
    entry.SetPosition(0);
    entry.ReadBuffer(size);
    copy->KeepUnreadEntry(entry.Bytes(), qsizetype(size) + 4);
  } else {
    // A record of a kind no class bears, or the own form: read back as
    // the book reader reads it.
    entry.SetPosition(0);
    try {
      copy->LoadFromStream(entry);
    } catch (const std::exception &) {
      // The bytes kept are what the copy writes; its fields stay as read.
    }
    copy->FUnreadable = FUnreadable;
  }
  // The note stands where this one stands: a kept record does not say.
  copy->FPolygon = FPolygon;
  if (copy->Maker()) copy->Maker()->SetCenter();
  copy->ReMake();
  return made;
}

void TDummyDrawObj::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint>) {
  if (ContextOf(*this).MakeInfo().SysMode == smExec) return;
  // Without points there is no place to show the note at.
  if (Polygon().empty()) return;
  const TRect bounds = BoundsRect();
  const TRect note = NoteBounds();
  const int dx = bounds.Left - kNoteWidth / 2;
  const int dy = bounds.Top - kNoteHeight / 2;
  const TRect box{note.Left + dx, note.Top + dy, note.Right + dx, note.Bottom + dy};
  aCanvas.Pen().SetStyle(psSolid);
  aCanvas.Pen().SetMode(pmCopy);
  aCanvas.Pen().SetWidth(1);
  aCanvas.Pen().SetColor(clBlack);
  aCanvas.Brush().SetStyle(bsSolid);
  aCanvas.Brush().SetColor(clWhite);
  aCanvas.Rectangle(box);

  const auto nameLine = [](const QString &aName) {
    return QStringLiteral("「") + aName + QStringLiteral("」　は");
  };
  QString lines[3] = {nameLine(Param.ObjName),
                      FUnreadable ? QStringLiteral("壊れていて") : QStringLiteral("サポートされて"),
                      FUnreadable ? QStringLiteral("読めません") : QStringLiteral("いません")};
  // The lines stand inside the frame: a kind name too long for the note at
  // the canvas font makes the font smaller, down to kMinNoteText pixels, and
  // what is then still too long is shortened with "…".
  const int savedHeight = aCanvas.Font().Height();
  const int room = box.Right - box.Left - 4;
  // Each line's width at the font the lines are drawn in, measured once.
  int widths[3];
  int widest = 0;
  for (int i = 0; i < 3; ++i) {
    widths[i] = aCanvas.TextWidth(lines[i]);
    widest = std::max(widest, widths[i]);
  }
  if (widest > room && room > 0) {
    const int height = std::abs(savedHeight);
    aCanvas.Font().SetHeight(-std::max(kMinNoteText, int(int64_t(height) * room / widest)));
    QString name = Param.ObjName;
    while (name.size() > 1 && aCanvas.TextWidth(lines[0]) > room) {
      name.chop(1);
      lines[0] = nameLine(name + QStringLiteral("…"));
    }
    for (int i = 0; i < 3; ++i)
      widths[i] = aCanvas.TextWidth(lines[i]);
  }
  const int h = std::abs(aCanvas.Font().Height()) + 2;
  const int cx = (box.Left + box.Right) / 2;
  const int cy = (box.Top + box.Bottom) / 2;
  for (int i = 0; i < 3; ++i) {
    const int y = cy + (i - 1) * h;
    aCanvas.TextOut(cx - widths[i] / 2, y - h / 2 + 1, lines[i]);
  }
  aCanvas.Font().SetHeight(savedHeight);
}

void TDummyDrawObj::ReMake() {
  Param.Grabs = Points();
  InitGrabInfo();
  if (!FMaker) return;
  FMaker->SetCenter();
  FMaker->Update();
  FMaker->Invalidate(false);
}

bool TDummyDrawObj::PtInObj(TPoint pPoint) {
  return BoundsRect().Contains(pPoint);
}

} // namespace lumora
