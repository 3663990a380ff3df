/*
 * Holds the registered classes as an ordered list of pointers and turns a kind name into a class,
 * its record or a new object. Look-ups end in GetObjClass, which takes the first match, so list
 * order decides between classes of one kind. ClassOf puts a per-thread memory in front of it,
 * keyed by a generation number that Add and LoadPaletteIdx must renew whenever they change the
 * list. The palette text is built from the same list in its current order.
 */
#include "core/model/ClassRegistry.h"

#include <QDir>
#include <QSaveFile>
#include <algorithm>

#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/KindNames.h"
#include "platform/system/Exception.h"
#include "platform/system/PlatformContext.h"

namespace lumora {

TObjClass::TObjClass(const char *className, const TObjInfo &info, TFactory factory,
                     const TObjClass *parent, const TObjClassFacts &facts)
    : className_(className), info_(info), factory_(factory), parent_(parent), facts_(facts) {
  // The record points back at its class, so a copy handed out by GetInfo still leads here.
  info_.ObjClass = this;
}

bool TObjClass::InheritsFrom(const TObjClass &other) const {
  // The walk starts at the class itself, so a class counts as inheriting from itself; classes are
  // compared by address.
  for (const TObjClass *c = this; c; c = c->parent_)
    if (c == &other) return true;
  return false;
}

std::unique_ptr<TCommonObj> TObjClass::Create() const {
  return factory_ ? factory_() : nullptr;
}

TObjClassList::TObjClassList(TPlatformContext &aPlatform)
    : platform_(&aPlatform), generation_(NextGeneration()) {}

uint64_t TObjClassList::NextGeneration() {
  // Unique in the process, so that a list made where a freed one was is
  // not taken for it.
  return platform_->NextSerial();
}

void TObjClassList::Add(const TObjClass &aObjClass) {
  // Only the address is kept: the class must outlive the list and stay where it is.
  classes_.push_back(&aObjClass);
  generation_ = NextGeneration();
}

const TObjClass *TObjClassList::GetObjClass(const QString &aName, TObjType aObjType) const {
  if (aName.isEmpty()) return nullptr;
  for (const TObjClass *c : classes_) {
    const TObjInfo &info = c->GetObjInfo();
    if (info.Name != aName) continue;
    const TFormType form = info.FormType;
    // With an otAuthor class listed before an otExec class of the same kind, asking for otExec
    // passes over the first and returns the second.
    if (aObjType == otBoth || form.Contains(aObjType) || form.Contains(otBoth) ||
        (!form.Contains(otAuthor) && !form.Contains(otExec)))
      return c;
  }
  return nullptr;
}

TObjInfo TObjClassList::GetInfo(const QString &aName) const {
  const TObjClass *c = ClassOf(aName);
  return c ? c->GetObjInfo() : TObjInfo();
}

TObjType TObjClassList::MadeType() const {
  return makeInfo_ && makeInfo_->SysMode == smExec ? otExec : otAuthor;
}

const TObjClass *TObjClassList::ClassOf(const QString &aName) const {
  const TObjType type = MadeType();
  // The objects of a page are mostly of a few kinds, often in runs: the
  // last look-up of each thread is remembered for the list's state.
  struct TLast {
    uint64_t generation = 0;
    TObjType type = otNon;
    QString name;
    const TObjClass *found = nullptr;
  };
  thread_local TLast last;
  // MadeType never gives otNon, so a thread's untouched entry cannot match. A null result is
  // remembered too, until the generation changes.
  if (last.generation == generation_ && last.type == type && last.name == aName) return last.found;
  const QString name = aName == kinds::OldLauncher ? kinds::Launcher.toString() : aName;
  const TObjClass *found = GetObjClass(name, type);
  // Stored under the name asked for, not the replaced one, so repeated look-ups of the old name
  // also hit.
  last = {generation_, type, aName, found};
  return found;
}

std::unique_ptr<TCommonObj> TObjClassList::Make(const TObjClass *aClass) const {
  if (!aClass) return nullptr;
  std::unique_ptr<TCommonObj> obj = aClass->Create();
  // A class without a factory gives no object, hence the check before naming.
  if (obj) obj->Name = obj->CreateName(false);
  return obj;
}

std::unique_ptr<TCommonObj> TObjClassList::CreateObject(const QString &aClass) const {
  // Bypasses ClassOf, so its replacement of the old kind name does not apply here.
  return Make(GetObjClass(aClass, MadeType()));
}

std::unique_ptr<TCommonObj> TObjClassList::AuthorObject(const QString &aClass) const {
  return Make(GetObjClass(aClass, otAuthor));
}

void TObjClassList::LoadPaletteIdx(const QString &aIniText) {
  // The text names kinds by section with palette numbers; its keys are
  // looked up, but the order comes from the catalogue records alone.
  for (QString line : aIniText.split(QLatin1Char('\n'))) {
    // Trimming also drops the carriage return left by Windows line ends.
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('[')))
      continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Passes over lines without "=" and those with nothing before it.
    if (eq <= 0) continue;
    GetInfo(line.left(eq).trimmed()); // unknown kinds are passed over
  }
  std::stable_sort(classes_.begin(), classes_.end(), [](const TObjClass *a, const TObjClass *b) {
    return a->GetObjInfo().IndexNo < b->GetObjInfo().IndexNo;
  });
  // Sorting can change which class of a kind comes first, so remembered look-ups must lapse.
  generation_ = NextGeneration();
}

QString TObjClassList::PaletteListText() const {
  struct Section {
    QString name;
    std::vector<std::pair<QString, int32_t>> keys;
  };
  std::vector<Section> sections;
  // Sections appear in the order first met: A=3 in S, B=4 in T, then A=7 in S gives S with A=7,
  // followed by T with B=4.
  for (const TObjClass *c : classes_) {
    const TObjInfo &info = c->GetObjInfo();
    auto s = std::find_if(sections.begin(), sections.end(),
                          [&](const Section &x) { return x.name == info.ClassName; });
    if (s == sections.end()) s = sections.insert(sections.end(), Section{info.ClassName, {}});
    auto k = std::find_if(s->keys.begin(), s->keys.end(),
                          [&](const auto &x) { return x.first == info.Name; });
    if (k == s->keys.end())
      s->keys.emplace_back(info.Name, info.IndexNo);
    else
      k->second = info.IndexNo;
  }
  QString text;
  for (const Section &s : sections) {
    text += QLatin1Char('[') + s.name + QStringLiteral("]\n");
    for (const auto &[key, value] : s.keys)
      text += key + QLatin1Char('=') + QString::number(value) + QLatin1Char('\n');
    text += QLatin1Char('\n');
  }
  return text;
}

void TObjClassList::SavePaletteList() const {
  const QString fileName = QDir::current().filePath(QStringLiteral("パレット.ini"));
  const QByteArray bytes = PaletteListText().toUtf8();
  // The text goes to a temporary file that takes the real name only at commit, so a failed write
  // leaves an earlier palette file intact.
  QSaveFile file(fileName);
  // QSaveFile::commit() can report success after a failed write, so every
  // write and the flush are checked before committing.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
    file.cancelWriting();
    throw Exception(QStringLiteral("ファイルへ書けません") + QStringLiteral(" (") + fileName +
                    QLatin1Char(')'));
  }
  if (!file.commit())
    throw Exception(QStringLiteral("ファイルへ書けません") + QStringLiteral(" (") + fileName +
                    QLatin1Char(')'));
}

} // namespace lumora
