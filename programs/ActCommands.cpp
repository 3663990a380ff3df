/*
 * Converts a block's command record between fields and little-endian bytes and turns the fields
 * into what an animation needs: a move vector, a turn angle and their times in milliseconds.
 * Loading sends both stored layouts through ReadBody; the current one adds a size, a version and
 * option bytes around that part. A bad size or count ends in EReadError, and fields read before it
 * keep their new values.
 */
#include "programs/ActCommands.h"

#include <algorithm>
#include <cmath>

#include "core/geometry/Geometry.h"
#include "core/stream/MetaStream.h"
#include "platform/system/Exception.h"
#include "platform/system/LittleEndian.h"

namespace lumora {

namespace {

// The current layout is read when more than this many bytes are left.
constexpr int64_t kOldLayoutLimit = 112;
constexpr int32_t kPointBytes = 16;
constexpr int32_t kOptionBytes = 16;

[[noreturn]] void BadRecord() {
  throw EReadError(QStringLiteral("Bad command record"));
}

// Reads an Int32 byte count that must fit between the position and aEnd.
int32_t ReadCount(TMetaStream &aStream, int64_t aEnd) {
  int32_t count = 0;
  aStream.ReadBuffer(count);
  // When the four count bytes themselves run past aEnd, the difference is negative and even a
  // count of 0 is rejected.
  if (count < 0 || count > aEnd - aStream.Position()) BadRecord();
  return count;
}

} // namespace

// ---- TOptionData ----

int64_t TOptionData::Value64() const {
  return le::Get<int64_t>(Bytes.data());
}
void TOptionData::SetValue64(int64_t v) {
  le::Put<int64_t>(Bytes.data(), v);
}
double TOptionData::RValue() const {
  return le::Get<double>(Bytes.data());
}
void TOptionData::SetRValue(double v) {
  le::Put<double>(Bytes.data(), v);
}
int32_t TOptionData::Value1() const {
  return le::Get<int32_t>(Bytes.data());
}
void TOptionData::SetValue1(int32_t v) {
  le::Put<int32_t>(Bytes.data(), v);
}
int32_t TOptionData::Value2() const {
  return le::Get<int32_t>(Bytes.data() + 4);
}
void TOptionData::SetValue2(int32_t v) {
  le::Put<int32_t>(Bytes.data() + 4, v);
}
char16_t TOptionData::Chars(int i) const {
  if (i < 0 || i >= 8) return 0;
  return char16_t(le::Get<uint16_t>(Bytes.data() + 2 * i));
}
void TOptionData::SetChars(int i, char16_t c) {
  if (i < 0 || i >= 8) return;
  le::Put<uint16_t>(Bytes.data() + 2 * i, uint16_t(c));
}

// ---- TActCommands ----

TActCommands::TActCommands(TCommonObj *aSelf) : FSelf(aSelf) {}

// Copying the class is deleted, so a field added to it must be added to this list too.
void TActCommands::Assigne(const TActCommands &aActCommands) {
  Command = aActCommands.Command;
  HaltTime = aActCommands.HaltTime;
  MovePos = aActCommands.MovePos;
  xySpeed = aActCommands.xySpeed;
  xyTime = aActCommands.xyTime;
  MoveVal = aActCommands.MoveVal;
  frSpeed = aActCommands.frSpeed;
  frTime = aActCommands.frTime;
  Angle = aActCommands.Angle;
  aglVal = aActCommands.aglVal;
  aglSpeed = aActCommands.aglSpeed;
  aglTime = aActCommands.aglTime;
  Option = aActCommands.Option;
}

// Reads the part both layouts share. Command is assigned last, so it keeps its old value when a
// check here throws, while HaltTime and MovePos may already be replaced.
void TActCommands::ReadBody(TMetaStream &aStream, int64_t aEnd) {
  // Command, HaltTime and the point count: 16 bytes before the point.
  if (aEnd - aStream.Position() < 16) BadRecord();
  uint32_t bits = 0;
  aStream.ReadBuffer(bits);
  aStream.ReadBuffer(HaltTime);
  const int32_t pointBytes = ReadCount(aStream, aEnd);
  // Room for one point; further points are passed over.
  if (pointBytes >= kPointBytes) {
    double x = 0, y = 0;
    aStream.ReadBuffer(x);
    aStream.ReadBuffer(y);
    MovePos = {x, y};
  }
  // A count of 40 has 16 bytes read and 24 skipped; a count of 8 has all 8 skipped and MovePos
  // keeps its value.
  aStream.Skip(pointBytes >= kPointBytes ? pointBytes - kPointBytes : pointBytes);
  if (aEnd - aStream.Position() < 72) BadRecord();
  for (double *field :
       {&xySpeed, &xyTime, &MoveVal, &frSpeed, &frTime, &Angle, &aglVal, &aglSpeed, &aglTime})
    aStream.ReadBuffer(*field);
  Command = TComType::FromBits(bits);
}

void TActCommands::LoadFromStream(TMetaStream &aStream) {
  if (aStream.Remaining() > kOldLayoutLimit) {
    int32_t size = 0;
    aStream.ReadBuffer(size);
    if (size < 0 || size > aStream.Remaining()) BadRecord();
    const int64_t end = aStream.Position() + size;
    if (size < 4) BadRecord();
    float version = 0;
    aStream.ReadBuffer(version);
    ReadBody(aStream, end);
    const int32_t optionBytes = ReadCount(aStream, end);
    // A shorter option leaves the remaining bytes of the zeroed TOptionData at 0; of a longer one
    // the first 16 bytes are taken.
    const int32_t fit = std::min(optionBytes, kOptionBytes);
    TOptionData option;
    aStream.ReadBuffer(option.Bytes.data(), fit);
    Option = option;
    // Whatever else the record holds is passed over.
    aStream.SetPosition(end);
  } else {
    // The old layout has no size field, so the end of the stream is its limit. Option keeps its
    // value.
    ReadBody(aStream, aStream.Size());
  }
  // Replaces the stored speed, so a stored 0 cannot reach the division in ActRotate.
  aglSpeed = kTurnSpeed;
}

void TActCommands::SaveToStream(TMetaStream &aStream) const {
  const int64_t sizeAt = aStream.Position();
  aStream.WriteBuffer(int32_t(0));
  aStream.WriteBuffer(kVersion);
  aStream.WriteBuffer(Command.ToBits());
  aStream.WriteBuffer(HaltTime);
  aStream.WriteBuffer(kPointBytes);
  aStream.WriteBuffer(MovePos.rx);
  aStream.WriteBuffer(MovePos.ry);
  for (double field : {xySpeed, xyTime, MoveVal, frSpeed, frTime, Angle, aglVal, aglSpeed, aglTime})
    aStream.WriteBuffer(field);
  aStream.WriteBuffer(kOptionBytes);
  aStream.WriteBuffer(Option.Bytes.data(), kOptionBytes);
  const int64_t end = aStream.Position();
  aStream.SetPosition(sizeAt);
  // The size is known only now, so the 0 written first is overwritten: 132 bytes less the 4 of the
  // size field give 128. The stream must allow going back.
  aStream.WriteBuffer(int32_t(end - sizeAt - 4));
  aStream.SetPosition(end);
}

void TActCommands::SetCommand(bool aSet, TComType aAct) {
  if (aSet)
    Command += aAct;
  else
    Command -= aAct;
}

double TActCommands::SetAngle(double aDegree) {
  const double radians = aDegree * 2 * kPi / 360;
  Angle += radians;
  return radians;
}

// With MoveVal 100 and aWay 0, a heading of 0 gives (0, -100) and a heading of 90 degrees gives
// (100, 0).
TRealPoint TActCommands::WayToXY(double aCrrAngle, double aWay) const {
  const double a = aWay - aCrrAngle * 2 * kPi / 360;
  return {-MoveVal * std::sin(a), -MoveVal * std::cos(a)};
}

bool TActCommands::HasMove() const {
  // The same seven commands ActMove handles; one added here must be added there, or exMove and the
  // vector disagree.
  for (TAct c : {coSwap, coMove_absxy, coMove_xy, coMove_For, coMove_Bak, coMove_Rgt, coMove_Lft})
    if (Command.Contains(c)) return true;
  return false;
}

TRealPoint TActCommands::ActMove(double aCrrAngle, double &aTime) const {
  TRealPoint v;
  // The first match wins: coSwap, then the four directions, then the x-y moves. With coMove_For
  // and coMove_xy both set, MovePos is not used.
  if (Command.Contains(coSwap))
    v = MovePos;
  else if (Command.Contains(coMove_For))
    v = WayToXY(aCrrAngle, 0);
  else if (Command.Contains(coMove_Bak))
    v = WayToXY(aCrrAngle, kPi);
  else if (Command.Contains(coMove_Rgt))
    v = WayToXY(aCrrAngle, kPi / 2);
  else if (Command.Contains(coMove_Lft))
    v = WayToXY(aCrrAngle, 3 * kPi / 2);
  else if (Command.Contains(coMove_xy) || Command.Contains(coMove_absxy))
    v = MovePos;
  else {
    aTime = 0;
    return {};
  }
  // A vector of (42, 56) has length 70 and takes 70 / 0.14 = 500 ms at the default speed.
  const double speed = Command.Contains(coMove_frSpeed) ? frSpeed : xySpeed;
  const double length = std::hypot(v.rx, v.ry);
  // A zero vector takes no time, whatever the speed.
  aTime = length == 0 ? 0 : length / speed;
  return v;
}

double TActCommands::ActRotate(double &aTime) const {
  // A quarter turn, pi / 2, at kTurnSpeed takes 250 ms. Testing for 0 first avoids 0 / 0, which is
  // not a number.
  aTime = aglVal == 0 ? 0 : aglVal / aglSpeed;
  return aglVal;
}

TActParam TActCommands::ComTypeToActParam(const TActParam &aActParam) const {
  TActParam result = aActParam;
  if (Command.Contains(coShow)) result.ExeType.Include(exShow);
  if (Command.Contains(coHide)) result.ExeType.Include(exHide);
  if (HasMove()) result.ExeType.Include(exMove);
  if (Command.Contains(coRotate)) result.ExeType.Include(exRotate);
  return result;
}

} // namespace lumora
