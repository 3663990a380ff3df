/*
 * Keeps the handles of a page object in two arrays joined by index, one of forms and one of modes
 * with cursors, and moves them to and from a stream. The length of the form array is the handle
 * count, but the two lengths can differ after a load or CopyGrabForm, so the accessors check an id
 * against the very array they touch. Loading and saving each have a path that handles the block in
 * one piece and one that goes field by field; all four must agree on the layout.
 */
#include "core/model/GrabInfo.h"

#include <algorithm>
#include <cmath>

#include "core/model/CommonObj.h"
#include "core/stream/MetaStream.h"
#include "platform/system/Exception.h"
#include "platform/system/LittleEndian.h"

namespace lumora {

namespace {
template <typename V> bool InRange(const V &v, int i) {
  return i >= 0 && size_t(i) < v.size();
}
constexpr TGrabMode kInitMode{gmMid, gmAdsorb};
} // namespace

// The starting mode lacks gmShow, so fresh handles stay hidden until SetVisible, SetGrabMode or
// SetV2Style shows them.
void TGrabInfo_::InitGrabs(int n) {
  n = std::max(n, 0);
  FGrabForm.assign(size_t(n), TGrabType::gfRect);
  FHandles.assign(size_t(n), THandle{kInitMode, 0});
}

// The tolerance is a square: a point at (10, 10) is hit from (11, 9) but not from (11.5, 10).
// Where handles overlap, the lowest index wins.
int TGrabInfo_::GetGrabId(TRealPoint Pos) const {
  if (!FSelf) return -1;
  const std::vector<TRealPoint> &polygon = FSelf->Polygon();
  const size_t n = std::min(FGrabForm.size(), polygon.size());
  for (size_t i = 0; i < n; ++i)
    if (std::abs(polygon[i].rx - Pos.rx) <= 1.0 && std::abs(polygon[i].ry - Pos.ry) <= 1.0)
      return int(i);
  return -1;
}

TGrabType TGrabInfo_::GetGrabForm(int Id) const {
  return InRange(FGrabForm, Id) ? FGrabForm[size_t(Id)] : TGrabType::gfNon;
}

void TGrabInfo_::SetGrabForm(int Id, TGrabType Value) {
  if (InRange(FGrabForm, Id)) FGrabForm[size_t(Id)] = Value;
}

TGrabMode TGrabInfo_::GetGrabMode(int Id) const {
  return InRange(FHandles, Id) ? FHandles[size_t(Id)].Mode : TGrabMode();
}

void TGrabInfo_::SetGrabMode(int Id, TGrabMode Value) {
  if (InRange(FHandles, Id)) FHandles[size_t(Id)].Mode = Value;
}

TCursor TGrabInfo_::GetCursor(int Id) const {
  return InRange(FHandles, Id) ? FHandles[size_t(Id)].Cursor : TCursor(0);
}

void TGrabInfo_::SetCursor(int Id, TCursor Value) {
  if (InRange(FHandles, Id)) FHandles[size_t(Id)].Cursor = Value;
}

bool TGrabInfo_::GetVisible(int Id) const {
  return GetGrabMode(Id).Contains(gmShow);
}

void TGrabInfo_::SetVisible(int Id, bool Value) {
  if (!InRange(FHandles, Id)) return;
  if (Value)
    FHandles[size_t(Id)].Mode.Include(gmShow);
  else
    FHandles[size_t(Id)].Mode.Exclude(gmShow);
}

void TGrabInfo_::LoadFromStream(TMetaStream &aStream) {
  const int64_t start = aStream.Position();
  float version = 0;
  aStream.ReadBuffer(version);
  // A forms count of 4 has the bits of a Single near 5.6e-45; a count would have to reach
  // 1065353216 to read as 1.0.
  const bool old = version < 1.0f; // an old block starts with the forms count
  if (old) {
    version = 0;
    aStream.SetPosition(start);
  }
  // The whole block is checked against what is left before anything is
  // stored; the arrays then take it in place, keeping the memory they had
  // (most objects are read with as many grabs as they were made with).
  const int64_t formAt = aStream.Position();
  // This first pass only measures: k must be checked before the seek over the forms, since m lies
  // behind them.
  int32_t k = 0;
  aStream.ReadBuffer(k);
  CheckReadable(aStream, k, 1);
  aStream.Seek(k, TSeekOrigin::soCurrent);
  int32_t m = 0;
  aStream.ReadBuffer(m);
  CheckReadable(aStream, m, 4);
  if (!old) CheckReadable(aStream, int64_t(m) * 4 + 16, 1);
  aStream.SetPosition(formAt);
  // A form this program does not know (a later version's, or a damaged
  // byte) is read as the last known one rather than refusing the object.
  const auto form = [](uint8_t aByte) { return TGrabType(std::min(aByte, kLastGrabType)); };
  FGrabForm.resize(size_t(k));
  FHandles.resize(size_t(m));
  // The block checked above is usually in memory: it is read in place.
  const int64_t blockBytes = 4 + int64_t(k) + 4 + int64_t(m) * 4 + (old ? 0 : 16);
  if (const char *bytes = aStream.Peek(blockBytes)) {
    const auto *p = reinterpret_cast<const uint8_t *>(bytes) + 4;
    for (int32_t i = 0; i < k; ++i)
      FGrabForm[size_t(i)] = form(p[i]);
    // Steps over the k forms and the four bytes of m, which is known already.
    p += k + 4;
    for (THandle &handle : FHandles) {
      handle = {TGrabMode::FromBits(le::Get<uint16_t>(p)), TCursor(le::Get<uint16_t>(p + 2))};
      p += 4;
    }
    if (!old) FRCenter = {le::Get<double>(p), le::Get<double>(p + 8)};
    aStream.Seek(blockBytes, TSeekOrigin::soCurrent);
    FVersion = version;
    return;
  }
  aStream.ReadBuffer(k);
  uint8_t forms[256];
  // Goes through a fixed buffer so that each byte passes the form check: 600 forms come in parts
  // of 256, 256 and 88.
  for (int32_t done = 0; done < k;) {
    const int32_t part = std::min<int32_t>(k - done, int32_t(sizeof forms));
    aStream.ReadBuffer(forms, part);
    for (int32_t i = 0; i < part; ++i)
      FGrabForm[size_t(done + i)] = form(forms[i]);
    done += part;
  }
  aStream.ReadBuffer(m);
  for (THandle &handle : FHandles) {
    uint16_t mode = 0, cursor = 0;
    aStream.ReadBuffer(mode);
    aStream.ReadBuffer(cursor);
    handle = {TGrabMode::FromBits(mode), TCursor(cursor)};
  }
  if (!old) {
    aStream.ReadBuffer(FRCenter.rx);
    aStream.ReadBuffer(FRCenter.ry);
  }
  FVersion = version;
}

// The current layout is written even for a block that was read as an old one, so the centre is
// stored from then on.
void TGrabInfo_::SaveToStream(TMetaStream &aStream) {
  FVersion = 1.0f;
  // Every drawable object writes this block, usually for a few handles:
  // the whole block is put together here and written at once.
  constexpr size_t kMostHandles = 32;
  if (!aStream.Logging() && FGrabForm.size() <= kMostHandles && FHandles.size() <= kMostHandles) {
    uint8_t block[4 + 4 + kMostHandles + 4 + 4 * kMostHandles + 16];
    uint8_t *p = block;
    le::Put(p, FVersion);
    le::Put(p + 4, int32_t(FGrabForm.size()));
    p += 8;
    for (const TGrabType type : FGrabForm)
      *p++ = uint8_t(type);
    le::Put(p, int32_t(FHandles.size()));
    p += 4;
    for (const THandle &handle : FHandles) {
      le::Put(p, handle.Mode.ToBits());
      le::Put(p + 2, uint16_t(handle.Cursor));
      p += 4;
    }
    le::Put(p, FRCenter.rx);
    le::Put(p + 8, FRCenter.ry);
    p += 16;
    aStream.WriteBuffer(block, p - block);
    return;
  }
  // The same fields in the same order as above; the span write has to bring the forms count with
  // it, as none is written here separately.
  aStream.WriteBuffer(FVersion);
  aStream.WriteBuffer(std::span<const TGrabType>(FGrabForm.begin(), FGrabForm.size()));
  aStream.WriteBuffer(int32_t(FHandles.size()));
  for (const THandle &handle : FHandles) {
    aStream.WriteBuffer(handle.Mode.ToBits());
    aStream.WriteBuffer(uint16_t(handle.Cursor));
  }
  aStream.WriteBuffer(FRCenter.rx);
  aStream.WriteBuffer(FRCenter.ry);
}

// The new form and handle share an index only while both arrays are equally long, as after
// InitGrabs or SetCount.
void TGrabInfo_::AddGrab(TGrabType aType, TGrabMode aMode, TCursor aCursor) {
  FGrabForm.push_back(aType);
  FHandles.push_back({aMode, aCursor});
}

// The own count stays: with 4 handles here and 6 in the source, the last 2 are left out.
void TGrabInfo_::Assign(const TGrabInfo &aSource) {
  const int n = std::min(Count(), aSource.Count());
  for (int i = 0; i < n; ++i) {
    SetGrabForm(i, aSource.GetGrabForm(i));
    SetGrabMode(i, aSource.GetGrabMode(i));
    SetCursor(i, aSource.GetCursor(i));
  }
}

// Later handles move down by one, so the caller has to take the matching point out of the polygon
// to keep the pairs.
void TGrabInfo_::DelGrab(int aid) {
  if (aid < 0 || aid >= Count()) return;
  FGrabForm.erase(size_t(aid));
  if (InRange(FHandles, aid)) FHandles.erase(size_t(aid));
}

// With 2 handles and 4 forms copied in, Count answers 4, while handles 2 and 3 read as mode [] and
// cursor 0.
void TGrabInfo_::CopyGrabForm(const TGrabForm &aGrabForm) {
  FGrabForm.resize(aGrabForm.size());
  std::copy(aGrabForm.begin(), aGrabForm.end(), FGrabForm.begin());
}

// Unlike InitGrabs this keeps the handles already there, and it brings both arrays to one length
// again.
void TGrabInfo_::SetCount(int aCount) {
  const size_t n = size_t(std::max(aCount, 0));
  FGrabForm.resize(n, TGrabType::gfRect);
  FHandles.resize(n, THandle{TGrabMode{gmMid}, 0});
}

// Only the length of aGrabForm counts, not its forms; each mode ends as gmMid, gmAdsorb and
// gmShow.
void TGrabInfo_::SetV2Style(const TGrabForm &aGrabForm) {
  InitGrabs(int(aGrabForm.size()));
  for (size_t i = 0; i < FGrabForm.size(); ++i) {
    FGrabForm[i] = TGrabType::gfRect;
    FHandles[i].Cursor = 0;
    FHandles[i].Mode.Include(gmShow);
  }
}

} // namespace lumora
