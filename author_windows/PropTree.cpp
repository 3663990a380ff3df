/*
 * Carries the values of one object from panel descriptions to editors and back. A TEntry holds the
 * records of a panel with their values; TPropRoot::GenItem gives it a TValuePool, which has the
 * builder make one editor per usable record. An edit travels through OnChange to
 * TPropRoot::FieldChanged, which couples neighbouring fields and marks the edited one. Release
 * then walks the pools, writes the marked fields to TargetObj and passes each changed entry its
 * full set of values. Entry and pool point at each other, and each clears the other's pointer when
 * it goes.
 */
#include "author_windows/PropTree.h"

#include <algorithm>

#include "core/model/CommonObj.h"
#include "core/model/CustomMaker.h"
#include "core/model/QvMediaPlay.h"

namespace lumora {

// ---- TEntry ----

TEntry::TEntry(const QString &aTitle, int aHeight, std::span<const TPropInfo> aPropDefs)
    : FTitle(aTitle), FHeight(aHeight) {
  // Keeps the address of each record, so the array behind aPropDefs must outlive the entry. The
  // four vectors grow together and share one index, the record number. An ItCustomDisable field
  // starts disabled.
  for (const TPropInfo &info : aPropDefs) {
    FPropDefs.push_back(&info);
    FValue.emplace_back();
    FEnabled.push_back(info.Typ != ItCustomDisable);
    FGroup.push_back(info.Gid);
  }
}

// A pool may outlive its entry. With the pointer cleared, its Release returns false instead of
// reading a dead entry.
TEntry::~TEntry() {
  if (FValuePool) FValuePool->FEntry = nullptr;
}

const TPropInfo *TEntry::GetPropDefs(int id) const {
  return id >= 0 && id < Count() ? FPropDefs[size_t(id)] : nullptr;
}

// A number out of range reads as an empty variant here and is ignored in SetValue, so callers need
// not check it first.
TPropVariant TEntry::GetValue(int aN) const {
  return aN >= 0 && aN < Count() ? FValue[size_t(aN)] : TPropVariant();
}

void TEntry::SetValue(int aN, const TPropVariant &aValue) {
  if (aN >= 0 && aN < Count()) FValue[size_t(aN)] = aValue;
}

void TEntry::SetValues(const TPanelValues &aValues) {
  const std::vector<TPropVariant> &values = aValues.Values();
  // Copies only as many values as both sides have: two values for three records leave the third as
  // it was.
  for (size_t i = 0; i < values.size() && i < FValue.size(); ++i)
    FValue[i] = values[i];
  FOrigin = aValues.Origin;
}

bool TEntry::GetEnabled(int aN) const {
  return aN >= 0 && aN < Count() && FEnabled[size_t(aN)];
}

void TEntry::SetEnabled(int aN, bool aValue) {
  if (aN >= 0 && aN < Count()) FEnabled[size_t(aN)] = aValue;
}

int32_t TEntry::GetGroup(int aN) const {
  return aN >= 0 && aN < Count() ? FGroup[size_t(aN)] : 0;
}

void TEntry::SetGroup(int aN, int32_t aGid) {
  if (aN >= 0 && aN < Count()) FGroup[size_t(aN)] = aGid;
}

TPropInfo TEntry::Shown(int aN) const {
  const TPropInfo *def = GetPropDefs(aN);
  if (!def) return {};
  // Works on a copy because the record belongs to a table shared by other entries, while the group
  // can be changed per entry through SetGroup.
  TPropInfo shown = *def;
  shown.Gid = FGroup[size_t(aN)];
  return shown;
}

// Compares the addresses of the records, so entries made from the same sub-panel match even when
// their titles, values or groups differ.
bool TEntry::IsSame(const TEntry &aItem) const {
  return FPage == aItem.FPage && FHeight == aItem.FHeight && FPropDefs == aItem.FPropDefs;
}

// FValuePool is left alone, so an open panel keeps showing the old values until SetupValue runs.
// While a pool is attached, aItem needs at least as many records, since SetupValue uses the pool's
// record numbers as unchecked indexes.
void TEntry::Assigne(const TEntry &aItem) {
  FPage = aItem.FPage;
  FTitle = aItem.FTitle;
  FHeight = aItem.FHeight;
  Release = aItem.Release;
  FPropDefs = aItem.FPropDefs;
  FValue = aItem.FValue;
  FEnabled = aItem.FEnabled;
  FGroup = aItem.FGroup;
  FOrigin = aItem.FOrigin;
}

void TEntry::SetupValue() {
  if (!FValuePool) return;
  for (int i = 0; i < FValuePool->Count(); ++i) {
    TPropValue *field = FValuePool->Props(i);
    // Field and record numbers part ways once GenItem has skipped a record, so the values must be
    // looked up by Record().
    const size_t record = size_t(field->Record());
    field->SetValue(FValue[record]);
    field->Input()->SetUpValue(FValue[record], FEnabled[record]);
    // Cleared last, so a change reported while the editor is being loaded does not leave the field
    // marked as edited.
    field->SetModified(false);
  }
}

TEntry *TEntryList::Add(std::unique_ptr<TEntry> aEntry) {
  FItems.push_back(std::move(aEntry));
  // The returned pointer stays good when the list grows, because the vector moves the owning
  // pointers and not the entries.
  return FItems.back().get();
}

TEntry *TEntryList::Entry(int id) const {
  return id >= 0 && id < Count() ? FItems[size_t(id)].get() : nullptr;
}

std::unique_ptr<TEntry> TEntrant::Entry(const TSubPanel &aubPanel) {
  return std::make_unique<TEntry>(aubPanel.Title, aubPanel.Height, aubPanel.Input);
}

std::unique_ptr<TEntry> TEntrant::Entry(const QString &aTitle) {
  std::unique_ptr<TEntry> entry = Entry(PropTables().Sub(SubKind));
  entry->SetValue(0, aTitle);
  return entry;
}

// ---- editors ----

void TAbPropEdit::ValueChange() {
  if (OnChange) OnChange(this, Value());
}

// ---- TPropValue ----

TPropValue::TPropValue(TValuePool &aOwner, const TPropInfo &aInfo, int aRecord)
    : FOwner(aOwner), FInfo(aInfo), FRecord(aRecord) {}

void TPropValue::SetInput(std::unique_ptr<TAbPropEdit> aInput) {
  FInput = std::move(aInput);
}

TPropVariant TPropValue::Release(TCommonObj *aTarget) {
  return FInput->ReleaseValue(aTarget, FInfo);
}

// ---- TValuePool ----

TValuePool::TValuePool(TPropRoot &aRoot, TEntry *aEntry, int aid)
    : FRoot(aRoot), FEntry(aEntry), FID(aid) {}

TValuePool::~TValuePool() {
  // The entry may already have been taken over by a newer pool; only the pool it still points to
  // may clear the link.
  if (FEntry && FEntry->FValuePool == this) FEntry->FValuePool = nullptr;
  // The editors go before the panel that holds their controls.
  FProps.clear();
  delete FPanel.data();
}

TPropValue *TValuePool::Props(int aid) const {
  return aid >= 0 && aid < Count() ? FProps[size_t(aid)].get() : nullptr;
}

TPropValue *TValuePool::FieldOfRecord(int aRecord) const {
  for (const auto &field : FProps)
    if (field->Record() == aRecord) return field.get();
  return nullptr;
}

TPropVariant TValuePool::Values(int aIndex) const {
  const TPropValue *field = Props(aIndex);
  return field ? field->Value() : TPropVariant();
}

void TValuePool::SetValues(int aIndex, const TPropVariant &aValue) {
  if (TPropValue *field = Props(aIndex)) field->SetValue(aValue);
}

bool TValuePool::Modified() const {
  return std::any_of(FProps.begin(), FProps.end(), [](const auto &f) { return f->Modified(); });
}

void TValuePool::GenItem(TPanelBuilder &aBuilder) {
  if (!FEntry) return;
  FEntry->FValuePool = this;
  FPanel = aBuilder.GenPanel(*this);
  for (int i = 0; i < FEntry->Count(); ++i) {
    // A record without a control kind makes no field (an empty record
    // keeps its place in the table; one with a caption but no kind has
    // nothing to show it with). The fields after it keep their places.
    if (!FEntry->GetPropDefs(i)->Item) continue;
    auto field = std::make_unique<TPropValue>(*this, FEntry->Shown(i), i);
    std::unique_ptr<TAbPropEdit> editor = aBuilder.MakeEditor(*this, field->Info());
    // The record loses its field but not its value: Release takes that from the entry.
    if (!editor) continue;
    // The object stays at this address when its unique_ptr moves into FProps. The field owns the
    // editor, which holds the handler, so the pointer is not left dangling.
    TPropValue *raw = field.get();
    editor->OnChange = [this, raw](TAbPropEdit *, const TPropVariant &aValue) {
      FRoot.FieldChanged(*raw, aValue);
    };
    field->SetInput(std::move(editor));
    FProps.push_back(std::move(field));
  }
  aBuilder.ShowPanel(*this);
}

// Only an edited field is written through its editor; an untouched one just returns its stored
// value. The result is stored back so that later changes are compared with what was applied.
TPropVariant TValuePool::ReleaseValue(int aId) {
  TPropValue *field = Props(aId);
  if (!field) return {};
  TPropVariant result = field->Value();
  if (Modified() && field->Modified()) {
    result = field->Release(FRoot.TargetObj);
    field->SetValue(result);
  }
  return result;
}

// Collects values by record number. If record 1 of three has no editor, fields 0 and 1 fill slots
// 0 and 2, and slot 1 comes from the entry. An unedited pool returns false and calls nothing.
bool TValuePool::Release() {
  if (!Modified() || !FEntry) return false;
  std::vector<TPropVariant> values(size_t(FEntry->Count()));
  for (int i = 0; i < Count(); ++i)
    values[size_t(FProps[size_t(i)]->Record())] = ReleaseValue(i);
  for (int record = 0; record < FEntry->Count(); ++record)
    if (!FieldOfRecord(record)) values[size_t(record)] = FEntry->GetValue(record);
  if (Count() == 1 && FProps.front()->ItemType() == ItArray) {
    std::vector<TPropVariant> rows;
    // Rows replace the record values, so the callback then receives one element per row rather
    // than one per record.
    if (FProps.front()->Input()->ArrayValue(rows)) values = std::move(rows);
  }
  if (FEntry->Release) FEntry->Release(this, FRoot.TargetObj, values);
  return true;
}

void TValuePool::PanelResize() {
  // Only kinds of kFill width, -1 in Right, depend on the panel's width; fixed ones are skipped.
  for (const auto &field : FProps)
    if (field->Info().Item && field->Info().Item->Bouns.Right < 0) field->Input()->Resize();
}

// ---- TPropRoot ----

TPropRoot::TPropRoot(TPanelBuilder &aBuilder) : FBuilder(aBuilder) {}

TPropRoot::~TPropRoot() {
  // Editors report changes while their controls go; nothing is mediated
  // any more.
  Enabled = false;
  FPools.clear();
}

TValuePool *TPropRoot::Pool(int aIndex) const {
  return aIndex >= 0 && aIndex < Count() ? FPools[size_t(aIndex)].get() : nullptr;
}

TValuePool *TPropRoot::GenItem(TEntry &aEntry) {
  // Count() is read before the new pool is added, so the first ID is 1 while Pool() counts from 0.
  FPools.push_back(std::make_unique<TValuePool>(*this, &aEntry, Count() + 1));
  TValuePool *pool = FPools.back().get();
  pool->GenItem(FBuilder);
  return pool;
}

bool TPropRoot::Modified() const {
  return std::any_of(FPools.begin(), FPools.end(), [](const auto &p) { return p->Modified(); });
}

void TPropRoot::FieldChanged(TPropValue &aField, const TPropVariant &aValue) {
  if (!Enabled) return;
  // Runs before the comparison, so coupled fields follow even when the value equals the stored one
  // and the field stays unmarked. Returning to the stored value does not remove an earlier mark.
  Mediate(aField);
  if (aField.Value().IsEmpty() || TPropVariant::Differs(aField.Value(), aValue))
    aField.SetModified(true);
}

void TPropRoot::Mediate(TPropValue &aSender) {
  const TPropInfo &info = aSender.Info();
  int gid = 0;
  // Sender coupling stays inside the sender's own pool. With a true state, IaRciver fields are
  // enabled and IaInRciver fields disabled; a false state reverses both.
  if (info.Com == IaSender) {
    const bool state = aSender.Input()->GetEnabled(gid);
    TValuePool &pool = aSender.Owner();
    for (int i = 0; i < pool.Count(); ++i) {
      TPropValue *field = pool.Props(i);
      if (field == &aSender) continue;
      const TComm_Type com = field->Info().Com;
      if (com != IaRciver && com != IaInRciver) continue;
      const bool value = com == IaRciver ? state : !state;
      field->Input()->Notify(-1, value);
      field->Input()->SetEnabled(-1, value);
    }
  }
  // Groups reach across all pools of the root, so panels shown together that use the same Gid form
  // one group. An IaCheck field sends its tick either way; another field notifies only when it is
  // on, and then sends false. Switching on one mode of group 5 thus sends false to the other two.
  if (info.Gid > 0) {
    bool value = false;
    if (info.Com == IaCheck)
      value = aSender.Input()->Value().AsBool();
    else if (!aSender.Input()->GetEnabled(gid))
      return;
    for (const auto &pool : FPools)
      for (int i = 0; i < pool->Count(); ++i) {
        TPropValue *field = pool->Props(i);
        if (field != &aSender && field->Gid() == info.Gid) field->Input()->Notify(info.Gid, value);
      }
  }
}

int TPropRoot::Release() {
  int applied = 0;
  for (const auto &pool : FPools)
    if (pool->Release()) ++applied;
  return applied;
}

// ---- built-in writes ----

namespace {

// Clamps before narrowing: 300 becomes 255, where a bare cast would wrap to 44, and -5 becomes 0.
uint8_t ByteOf(const TPropVariant &aValue) {
  return uint8_t(std::clamp(aValue.AsInt(), 0, 255));
}

} // namespace

void WriteItem(TCommonObj *aObject, TItemType aTyp, const TPropVariant &aValue) {
  if (!aObject) return;
  TObjParam &param = aObject->Param;
  switch (aTyp) {
  case ItName:
    aObject->Name = aValue.AsText();
    break;
  case ItPriority: {
    const int32_t priority = aValue.AsInt();
    // An unchanged priority skips the Invalidate call below.
    if (priority == param.Priority) break;
    param.Priority = priority;
    if (TCustomMaker *maker = aObject->Maker()) maker->Invalidate(false);
    break;
  }
  case ItRocking:
    param.Rocking = aValue.AsBool();
    break;
  case ItLineWidth:
    param.Width = ByteOf(aValue);
    break;
  case ItLineColor:
    param.LineColor = TColor(aValue.AsInt());
    break;
  case ItNoLine:
    // Ticking overwrites the line colour, so unticking cannot bring it back and falls back to
    // black. A line that already has a colour keeps it.
    if (aValue.AsBool())
      param.LineColor = clNone;
    else if (param.LineColor == clNone)
      param.LineColor = clBlack;
    break;
  case ItFaceColor:
    param.FaceColor = TColor(aValue.AsInt());
    break;
  case ItNoFace:
  case ItPageFace:
    // The tick means "no face", hence the inversion. FaceColor is untouched and is still there
    // when coating returns.
    param.Coating = !aValue.AsBool();
    break;
  case ItTransparency:
    param.Transparency = ByteOf(aValue);
    break;
  case ItText:
    param.Text = aValue.AsText();
    break;
  case ItFile: {
    auto *media = dynamic_cast<IQvMediaPlay *>(aObject);
    const QString name = aValue.AsText();
    // The order matters: media is null for an object without the media interface, and the test
    // stops there before it is used. An unchanged or rejected name leaves the object as it is.
    if (!media || name == media->FileName() || !media->IsValidFileName(aObject, name)) break;
    // A picture keeps its file name in Param.Text; other media objects take it through
    // SetFileName.
    if (aObject->ObjInfo().FormType.Contains(otPicture))
      param.Text = name;
    else
      media->SetFileName(name);
    break;
  }
  default:
    break;
  }
}

} // namespace lumora
