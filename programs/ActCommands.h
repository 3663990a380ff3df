#pragma once
// The command record of a block's work object: what the block tells its
// sprite to do (show, hide, move, turn, pause, card operations, run in
// parallel) and the numbers those commands need. The sprite's animation
// asks it for the move vector, the turn angle and the time each takes.
//
// Stored record (little-endian), 132 bytes:
//   Int32 size of the rest (128)      Single version 1.0
//   Int32 Command                     Double HaltTime
//   Int32 16, MovePos (two Doubles)
//   nine Doubles: xySpeed, xyTime, MoveVal, frSpeed, frTime, Angle,
//     aglVal, aglSpeed, aglTime
//   Int32 16, the 16 option bytes
// The old 104-byte layout holds only Command to aglTime.
#include <array>
#include <cstdint>

#include "core/geometry/Geometry.h"
#include "core/params/ActParam.h"
#include "core/support/EnumSet.h"

namespace lumora {

class TCommonObj;
class TMetaStream;

// Block commands, bit n of the stored 32-bit word is command n.
enum TAct : uint8_t {
  coTitle,         // the block shows its title
  coTitle_Auto,    // automatic caption
  coShow,          // show the target before the motion
  coHide,          // hide the target with the end state
  coAlt,           // carried
  coHalt,          // pause for HaltTime seconds instead of moving
  coMove_absxy,    // move the target's top-left to MovePos
  coMove_xy,       // move by MovePos
  coMove_xyTime,   // the x-y move given by its time (property pages)
  coMove_xySpeed,  // the x-y move given by its speed
  coMove_For,      // MoveVal forward along the heading
  coMove_Bak,      // MoveVal backward
  coMove_Rgt,      // MoveVal to the target's left
  coMove_Lft,      // MoveVal to the target's right
  coMove_frTime,   // the forward move given by its time (property pages)
  coMove_frSpeed,  // every move runs at frSpeed instead of xySpeed
  coRotate,        // turn by aglVal
  coFlip_Horizon,  // carried
  coFlip_Vertical, // carried
  coSwap,          // card swap: move to MovePos
  coRaise,         // card raise
  coScaling,       // carried
  coTrace,         // a setup block switches the trace on
  coStopTrace,     // ... off
  coTraceClear,    // ... clears it
  coParable,       // the end of the animation starts no next block
  coReserve1,
  coReserve2,
  coReserve3,
};
using TComType = EnumSet<TAct, uint32_t>;

// 16 option bytes seen as an Int64, a Double, two Int32 (at 0 and 4) or
// 16-bit characters (the card letters).
struct TOptionData {
  std::array<uint8_t, 16> Bytes{};

  int64_t Value64() const;
  void SetValue64(int64_t v);
  double RValue() const;
  void SetRValue(double v);
  int32_t Value1() const;
  void SetValue1(int32_t v);
  int32_t Value2() const;
  void SetValue2(int32_t v);
  char16_t Chars(int i) const;
  void SetChars(int i, char16_t c);

  bool operator==(const TOptionData &) const = default;
};

class TActCommands {
public:
  // One turn per second, in radians per millisecond.
  static constexpr double kTurnSpeed = 2 * 3.14159265358979323846 / 1000;
  static constexpr double kSpeed = 0.14;
  // Size of the current record after its size field.
  static constexpr int32_t kRecordSize = 128;
  static constexpr float kVersion = 1.0f;

  explicit TActCommands(TCommonObj *aSelf);
  TActCommands(const TActCommands &) = delete;
  TActCommands &operator=(const TActCommands &) = delete;
  virtual ~TActCommands() = default;

  TCommonObj *Self() const { return FSelf; }

  // Copies every field but the owner.
  void Assigne(const TActCommands &aActCommands);
  // Reads the current layout when more than 112 bytes are left, else the
  // old one. aglSpeed always becomes one turn per second. Counts before the
  // point and the option other than 16 read what fits; the rest of the
  // record is skipped by its size field.
  void LoadFromStream(TMetaStream &aStream);
  void SaveToStream(TMetaStream &aStream) const;
  // Adds (aSet) or removes the bits of aAct.
  void SetCommand(bool aSet, TComType aAct);
  // Adds aDegree (as radians) to Angle; answers the radians added.
  double SetAngle(double aDegree);
  // The vector of a move of MoveVal in direction aWay (radians) for a
  // target at aCrrAngle degrees: (-MoveVal sin a, -MoveVal cos a) with
  // a = aWay - aCrrAngle in radians.
  TRealPoint WayToXY(double aCrrAngle, double aWay) const;
  // The move vector and its time in ms (|vector| / speed); (0, 0) and 0
  // without a move. A speed of 0 gives a time that is not finite.
  TRealPoint ActMove(double aCrrAngle, double &aTime) const;
  // aglVal; aTime = aglVal / aglSpeed.
  double ActRotate(double &aTime) const;
  // aActParam with exShow, exHide, exMove and exRotate added for the
  // commands; nothing removed.
  TActParam ComTypeToActParam(const TActParam &aActParam) const;

  // Whether the record moves (any of the move and swap commands).
  bool HasMove() const;

  TComType Command{coTitle};
  double HaltTime = 0;
  TRealPoint MovePos;
  double xySpeed = kSpeed;
  double xyTime = 0;
  double MoveVal = 0;
  double frSpeed = kSpeed;
  double frTime = 0;
  double Angle = 0;
  double aglVal = 0;
  double aglSpeed = kTurnSpeed;
  double aglTime = 0;
  TOptionData Option;

private:
  void ReadBody(TMetaStream &aStream, int64_t aEnd);

  TCommonObj *FSelf;
};

} // namespace lumora
