/*
 * Keeps a settings file in memory as a list of sections, each holding its lines, and turns that
 * list back into text. Load decodes the bytes and passes them to SetText, which builds the list;
 * lookups and edits walk it, and Text joins it again for UpdateFile. A line that was not changed
 * is carried as its raw text, while a changed or new entry has an empty raw and is composed from
 * key and value. Section and key names given by callers are trimmed and compared through SameName,
 * so reading, writing and deleting agree on which entry is meant. An edit that changes something
 * sets modified_; loading or a successful save clears it.
 */
#include "platform/text/IniFile.h"

#include "platform/system/Exception.h"
#include "platform/system/SafeSave.h"
#include "platform/text/CodePage932.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <cmath>
#include <limits>

namespace lumora {

namespace {

// Folds A to Z only, so full-width or accented letters that differ in case stay different names.
char16_t FoldAscii(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

// Trims blanks and tabs only: full-width blanks belong to the text.
QString TrimBlanks(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && (s[b] == u' ' || s[b] == u'\t'))
    ++b;
  // Stopping at b makes a text of blanks alone come out empty instead of giving a negative length.
  while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
    --e;
  return s.mid(b, e - b).toString();
}

QString OneLine(const QString &value) {
  QString v = value;
  // A line break left in a value would be read back as the start of another line. CR and LF are
  // replaced one by one, so a CR LF pair becomes two blanks.
  v.replace(QLatin1Char('\r'), QLatin1Char(' '));
  v.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return v;
}

void CheckName(const QString &name, bool isKey) {
  // Refuses names that SetText would not read back the same: a key starting with ';' would become
  // a comment, one starting with '[' could pass for a header, and '=' would end the key early. A
  // section name may hold '=' but not ']', which closes the header.
  const bool bad = TrimBlanks(name).isEmpty() || name.contains(QLatin1Char('\n')) ||
                   name.contains(QLatin1Char('\r')) ||
                   (isKey ? name.contains(QLatin1Char('=')) || TrimBlanks(name).startsWith(u';') ||
                                TrimBlanks(name).startsWith(u'[')
                          : name.contains(QLatin1Char(']')));
  if (bad)
    throw Exception(QStringLiteral("ini: %1 cannot be written: \"%2\"")
                        .arg(isKey ? QStringLiteral("key") : QStringLiteral("section"), name));
}

// Parses a whole trimmed text as a signed 32-bit integer.
bool ParseInteger(const QString &text, int32_t &out) {
  QStringView s(text);
  bool negative = false;
  // The sign stands before the prefix: "-$10" gives -16, while "$-10" fails at its '-'.
  if (!s.isEmpty() && (s[0] == u'-' || s[0] == u'+')) {
    negative = s[0] == u'-';
    s = s.mid(1);
  }
  int base = 10;
  if (s.startsWith(u'$')) {
    base = 16;
    s = s.mid(1);
  } else if (s.startsWith(u"0x", Qt::CaseInsensitive)) {
    base = 16;
    s = s.mid(2);
  }
  // A sign or prefix without digits is not a number.
  if (s.isEmpty()) return false;
  int64_t v = 0;
  for (QChar c : s) {
    int d;
    if (c >= u'0' && c <= u'9')
      d = c.unicode() - u'0';
    else if (base == 16 && FoldAscii(c.unicode()) >= u'a' && FoldAscii(c.unicode()) <= u'f')
      d = FoldAscii(c.unicode()) - u'a' + 10;
    else
      return false;
    v = v * base + d;
    // Stops long digit strings before the 64-bit value can overflow; the exact range is checked at
    // the end.
    if (v > int64_t(1) << 32) return false;
  }
  if (negative) v = -v;
  // Hexadecimal may give the bit pattern of a negative number ($FFFFFFFF).
  if (base == 16 && !negative && v > std::numeric_limits<int32_t>::max() &&
      v <= std::numeric_limits<uint32_t>::max())
    v -= int64_t(1) << 32;
  // By here "$FFFFFFFF" (4294967295) has become -1 and passes, while the same number written in
  // decimal is still too large and fails. out is set only on success.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    return false;
  out = int32_t(v);
  return true;
}

} // namespace

bool TIniFile::SameName(QStringView a, QStringView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i].unicode()) != FoldAscii(b[i].unicode())) return false;
  return true;
}

TIniFile::TIniFile(const QString &fileName) : fileName_(fileName) {
  QFile file(fileName);
  if (file.open(QIODevice::ReadOnly)) {
    Load(file.readAll());
    // Checked after readAll, since a read that fails midway gives only part of the bytes, and Load
    // cannot tell them from a whole file.
    unreadable_ = file.error() != QFileDevice::NoError;
  } else {
    Load(QByteArray());
    unreadable_ = QFile::exists(fileName);
  }
}

void TIniFile::Load(const QByteArray &bytes) {
  QByteArray data = bytes;
  bom_ = data.startsWith("\xEF\xBB\xBF");
  if (bom_) data.remove(0, 3);
  // Stateless makes a sequence cut off at the end count as an error instead of being held back for
  // more input, so hasError covers the last bytes too.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(data);
  // The whole data is decoded again, so a single invalid sequence moves the entire file to code
  // page 932.
  if (utf8.hasError()) text = FromCp932(data);
  SetText(text);
}

void TIniFile::SetText(const QString &text) {
  sections_.clear();
  // Must be in place before the loop, which adds lines to sections_.back() even when no header has
  // been seen.
  sections_.push_back(TSection{QString(), QString(), false, false, {}});
  // One CR LF anywhere makes Text end every line with CR LF, so mixed line ends come out uniform.
  lineEnd_ = text.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");

  QString normal = text;
  // Pairs go first; replacing lone CRs before them would turn each CR LF into two line ends.
  normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = normal.split(QLatin1Char('\n'));
  // A final line end does not start another line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();

  for (const QString &raw : lines) {
    const QString t = TrimBlanks(raw);
    if (t.startsWith(u'[')) {
      const qsizetype close = t.indexOf(u']');
      // "[]" has close at 1 and gives a section with an empty name. Without a ']' the line falls
      // through to the entry test, so "[a=1" becomes an entry with the key "[a".
      if (close > 0) {
        sections_.push_back(
            TSection{TrimBlanks(QStringView(t).mid(1, close - 1)), raw, true, false, {}});
        continue;
      }
    }
    TLine line{raw, QString(), QString()};
    const qsizetype eq = t.indexOf(u'=');
    // "=x" has no key and stays a plain line. The split is at the first '=': "a = b=c" gives the
    // key "a" and the value "b=c".
    if (!t.startsWith(u';') && eq > 0) {
      line.key = TrimBlanks(QStringView(t).left(eq));
      line.value = TrimBlanks(QStringView(t).mid(eq + 1));
    }
    sections_.back().lines.push_back(std::move(line));
  }
  modified_ = false;
}

QString TIniFile::Text() const {
  QString out;
  for (const TSection &s : sections_) {
    // Each piece is followed by lineEnd_, so a last line read without a line end gains one.
    if (s.gapBefore) out += lineEnd_;
    if (s.hasHeader)
      out +=
          (s.header.isEmpty() ? QLatin1Char('[') + s.name + QLatin1Char(']') : s.header) + lineEnd_;
    // A blank line that was read also has an empty raw; IsEntry tells it from a written entry.
    for (const TLine &l : s.lines)
      out +=
          (l.raw.isEmpty() && l.IsEntry() ? l.key + QLatin1Char('=') + l.value : l.raw) + lineEnd_;
  }
  return out;
}

// Sections of the same name are searched in turn, so a key missing from the first is still found
// in a later one. The pointer leads into sections_ and may dangle after the next edit.
const TIniFile::TLine *TIniFile::Find(const QString &section, const QString &key) const {
  const QString sec = TrimBlanks(section), k = TrimBlanks(key);
  for (const TSection &s : sections_) {
    if (!s.hasHeader || !SameName(s.name, sec)) continue;
    for (const TLine &l : s.lines)
      if (l.IsEntry() && SameName(l.key, k)) return &l;
  }
  return nullptr;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const {
  const TLine *l = Find(section, key);
  return l ? l->value : def;
}

int32_t TIniFile::ReadInteger(const QString &section, const QString &key, int32_t def) const {
  const TLine *l = Find(section, key);
  int32_t v;
  // v is read only when ParseInteger has set it.
  return l && ParseInteger(l->value, v) ? v : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString &section, const QString &key, double def) const {
  const TLine *l = Find(section, key);
  if (!l) return def;
  bool ok = false;
  const double v = l->value.toDouble(&ok); // C locale: '.' only
  return ok && std::isfinite(v) ? v : def;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value) {
  // Both checks come before any change, so a refused name leaves the content as it was.
  CheckName(section, false);
  CheckName(key, true);
  const QString sec = TrimBlanks(section), k = TrimBlanks(key), v = TrimBlanks(OneLine(value));
  TSection *first = nullptr;
  for (TSection &s : sections_) {
    if (!s.hasHeader || !SameName(s.name, sec)) continue;
    // Remembers where a new entry would go, while the search continues through later sections of
    // the same name, as in Find.
    if (!first) first = &s;
    for (TLine &l : s.lines) {
      if (l.IsEntry() && SameName(l.key, k)) {
        // An equal value keeps the line as read, with its spacing, and does not set modified_.
        if (l.value != v) {
          l.value = v;
          l.raw.clear(); // written anew as key=value, under the spelling found
          modified_ = true;
        }
        return;
      }
    }
  }
  if (!first) {
    // A blank line before a new section, as people write them, unless the
    // text before it ends in one already.
    const TSection &last = sections_.back();
    // A section without lines ends in its header, which is not blank; the headerless one without
    // lines has nothing before the new section to set apart.
    const bool endsBlank = last.lines.empty() ? !last.hasHeader
                                              : !last.lines.back().IsEntry() &&
                                                    TrimBlanks(last.lines.back().raw).isEmpty();
    sections_.push_back(TSection{sec, QString(), true, !endsBlank, {}});
    // Taken after push_back, which may move the sections in memory and leave last dangling.
    first = &sections_.back();
  }
  // After the section's last entry, so that its trailing blank lines and
  // comments stay between it and the next section.
  auto pos = first->lines.begin();
  // For the lines "a=1", "; note" and a blank one, the new entry goes in at index 1. Without any
  // entry pos stays at the front, directly below the header.
  for (auto it = first->lines.begin(); it != first->lines.end(); ++it)
    if (it->IsEntry()) pos = it + 1;
  first->lines.insert(pos, TLine{QString(), k, v});
  modified_ = true;
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int32_t value) {
  WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString &section, const QString &key, double value) {
  // Writes the fewest digits that read back as the same double, with '.' whatever the locale, as
  // ReadFloat expects.
  WriteString(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

QStringList TIniFile::ReadSection(const QString &section) const {
  const QString sec = TrimBlanks(section);
  QStringList keys;
  for (const TSection &s : sections_) {
    if (!s.hasHeader || !SameName(s.name, sec)) continue;
    for (const TLine &l : s.lines) {
      if (!l.IsEntry()) continue;
      bool seen = false;
      // Keys differing only in ASCII case count as one, listed in the first spelling found, also
      // across repeated sections.
      for (const QString &k : keys)
        seen = seen || SameName(k, l.key);
      if (!seen) keys << l.key;
    }
  }
  return keys;
}

QStringList TIniFile::ReadSections() const {
  QStringList names;
  for (const TSection &s : sections_) {
    if (!s.hasHeader) continue;
    bool seen = false;
    for (const QString &n : names)
      seen = seen || SameName(n, s.name);
    if (!seen) names << s.name;
  }
  return names;
}

bool TIniFile::SectionExists(const QString &section) const {
  const QString sec = TrimBlanks(section);
  for (const TSection &s : sections_)
    if (s.hasHeader && SameName(s.name, sec)) return true;
  return false;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const {
  // An entry with an empty value exists too, as IsEntry looks at the key alone.
  return Find(section, key) != nullptr;
}

void TIniFile::EraseSection(const QString &section) {
  const QString sec = TrimBlanks(section);
  const auto before = sections_.size();
  // Removes every section of that name. The hasHeader test spares the leading lines, whose section
  // has an empty name that an empty argument would match.
  std::erase_if(sections_, [&](const TSection &s) { return s.hasHeader && SameName(s.name, sec); });
  if (sections_.size() != before) modified_ = true;
}

void TIniFile::DeleteKey(const QString &section, const QString &key) {
  const QString sec = TrimBlanks(section), k = TrimBlanks(key);
  for (TSection &s : sections_) {
    if (!s.hasHeader || !SameName(s.name, sec)) continue;
    // Every occurrence, so that a later duplicate does not come to light.
    if (std::erase_if(s.lines, [&](const TLine &l) { return l.IsEntry() && SameName(l.key, k); }))
      modified_ = true;
  }
}

void TIniFile::UpdateFile() {
  if (fileName_.isEmpty()) throw Exception(QStringLiteral("ini: no file to write"));
  // Writing what little was read would destroy the settings in the file.
  if (unreadable_) throw EFOpenError(QStringLiteral("ファイルを読めません (%1)").arg(fileName_));
  QByteArray bytes = Text().toUtf8();
  if (bom_) bytes.prepend("\xEF\xBB\xBF");
  SaveFileSafely(fileName_, bytes);
  // Not reached when saving raises, so Modified still answers true after a failed save.
  modified_ = false;
}

} // namespace lumora
