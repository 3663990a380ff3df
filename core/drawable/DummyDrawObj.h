#pragma once
// The placeholder "仮オブジェクト": what an object record of a kind that no
// class of the current mode bears becomes. In author mode it shows a framed
// note naming the stored kind ("「kind」　は", "サポートされて", "いません");
// in presentation mode it draws nothing.
//
// It keeps the whole record it was read from. Saved again, it writes that
// record back byte for byte, so that opening and saving a book never loses
// an object this program cannot show; when its id, name or parameters
// changed meanwhile (a copy renamed, say), the record's common part is
// written anew and the unknown class's payload after it is kept as read.
// A placeholder made by code (never read) writes its own record form, and
// reads it back whole, points and options included.
//
// It also stands for an object of a known kind whose entry could not be
// read (a damaged record): it then keeps the whole entry, a composite's
// child entries included, writes it back unchanged and its note says the
// object is damaged instead of unsupported.
#include <QByteArray>

#include <memory>

#include "core/drawable/DrawObj.h"
#include "core/model/KindNames.h"

namespace lumora {

class TDummyDrawObj : public TDrawObj, public IUnreadEntry {
  LUMORA_OBJECT(TDummyDrawObj, TDrawObj)
public:
  static constexpr const char16_t *kKindName = kinds::Placeholder.utf16();
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();
  // (0, 0), (113, 0), (113, 50), (0, 50).
  static std::vector<TRealPoint> FixedPolygon();

  // The maker TDrawMake; no executor in either mode.
  void CreateMode(TSysMode aMode) override;
  // Keeps the record's bytes, then reads its common part; the payload and
  // options of the unknown kind are not read (those of its own form are).
  void LoadFromMStream(TMetaStream &aStream) override;
  // The record kept when reading (see above), else the own form.
  void SaveToMStream(TMetaStream &aStream) override;
  // The record, then the child entries kept behind it (if any).
  void SaveToStream(TStream &aStream) override;
  // Takes over a damaged entry: reads the record's common part (ignoring
  // errors) and keeps the bytes behind the record.
  void KeepUnreadEntry(const QByteArray &aEntry, qsizetype aRecordBytes) override;
  // Whether it stands for a damaged entry of a known kind.
  bool Unreadable() const { return FUnreadable; }
  // Marks one made for a record that could not be read and whose bytes
  // are not kept (an old book's object, which is saved in the own form).
  void SetUnreadable() { FUnreadable = true; }
  void ReadPayload(TMetaStream &aStream) override;
  void LoadOption(TMetaStream &aStream) override;
  // A placeholder again, with the same id and name, writing the same entry:
  // a damaged entry's bytes are taken over as they are, never read again
  // as their stored kind (which fails again), and the copy still stands
  // for a damaged object.
  std::unique_ptr<TCommonObj> CopySelf(int64_t aId) override;

  using TDrawObj::DrawObj;
  // The framed note at the bounds' top-left corner (author mode only).
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // Grabs := the polygon's point count, a new grab record, the maker's
  // SetCenter, re-make and invalidate. (A kept record is written with the
  // grab count it was read with, which its stored points follow.)
  void ReMake() override;
  // Inside the object's bounds.
  bool PtInObj(TPoint pPoint) override;
  // A placeholder cannot be reshaped, mirrored or turned upside down: the
  // record it keeps could not take the change back (a damaged one's points
  // are not read again).
  bool CheckForm(int, std::span<const TRealPoint>, TPoint &) override { return false; }
  void ReverseObj() override {}
  void TurnUpside() override {}
  TGrabRect FormatGrab(int, TPoint, const TGrabRect &pDragRect, int) override { return pDragRect; }
  void DrawDragImage(TCanvas &, const TGrabRect &) override {}
  // It links nothing: the unknown kind's links stay in its kept payload.
  void UpdateLink(TCommonObj *) override {}
  void UpdateLinkId() override {}
  void SetLinkedId(int64_t) override {}

  // The record read (size field included); empty for a placeholder made by
  // code.
  const QByteArray &StoredRecord() const;

protected:
  TDummyDrawObj();
  explicit TDummyDrawObj(const TObjParam &pParam);

private:
  // A record kept as read, from its size field on, with its common part
  // as read (to tell whether it changed since).
  struct TKeptRecord {
    QByteArray Record;
    TObjParam ReadParam;
    int64_t ReadId = 0;
    QString ReadName;
    float ReadVersion = 0;
  };
  // Keeps aRecord with the common part as it is now.
  void KeepRecord(QByteArray aRecord);
  // Null for a placeholder of the own form, which most are: they are
  // written anew and keep no record.
  std::unique_ptr<TKeptRecord> FKept;
  // The offset of the bytes behind the stored name in the kept record (the
  // payload of the unknown kind).
  int64_t FTailOffset = 0;
  // The bytes behind the record of a damaged composite's entry.
  QByteArray FTrailing;
  bool FUnreadable = false;
  // The record read is of the placeholder's own kind and form.
  bool FOwnForm = false;
};

} // namespace lumora
