/*
 * Adjusts colours, cuts texts and file names apart, finds the shared data folders and turns
 * loosely typed command arguments into numbers and texts. The folder functions all start from
 * DataRoot; those given a context share one flag in its system state, SharedFolderReported, which
 * keeps a missing folder from being reported again until the flag is reset. The argument readers
 * sort a QVariant by KindOf, unwrap a TVariantArg where there is one, and read texts through
 * ParseInt or ParseFloat. Unreadable input becomes a default, zero or an empty text there; only
 * CheckOpenableFile throws.
 */
#include "core/system/Utilities.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/geometry/Geometry.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "platform/system/Exception.h"
#include "platform/text/CodePage932.h"
#include "platform/ui/MessageBox.h"

namespace lumora {

// ---- Pens, brushes and colours ----

void SetBrushFill(TBrush &brush, TColor color) {
  // The style alone expresses "no fill"; the brush keeps its former colour.
  if (color == clNone) {
    brush.SetStyle(bsClear);
    return;
  }
  brush.SetStyle(bsSolid);
  brush.SetColor(color);
}

void SetPenLine(TPen &pen, TColor color) {
  if (color == clNone) {
    pen.SetStyle(psClear);
    return;
  }
  pen.SetStyle(psSolid);
  pen.SetColor(color);
}

// Multiplies the three channels by one factor, so their proportions stay until one is clipped at
// 255; after clipping, the result is darker than target. Example: grey 128 has luminance 0.5, so
// target 0.75 gives factor 1.5 and channels of about 192.
TColor ScaleColorLuminance(TColor color, double target) {
  const TColor rgb = ColorToRGB(color);
  const double r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
  const double l = (0.299 * r + 0.587 * g + 0.114 * b) / 256.0;
  // Black has no proportions to scale, and the division below would be by zero; it stays black
  // whatever the target.
  if (!(l > 0)) return clBlack;
  const double f = target / l;
  auto scale = [f](double c) {
    const double v = c * f;
    return v >= 255.0 ? 255 : v > 0 ? int(v) : 0;
  };
  return RGB(scale(r), scale(g), scale(b));
}

namespace {

// Divides by 255, so white is 1 here, while ScaleColorLuminance divides by 256; the two scales
// must not be mixed.
double Luminance255(const double c[3]) {
  return (0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]) / 255.0;
}

int Channel(double c) {
  if (!(c > 0)) return 0; // also NaN
  return c >= 255.0 ? 255 : int(c);
}

// The step loop converges within a few dozen rounds for every colour; the
// bound only guards against a colour that stops moving.
constexpr int kMaxBrightnessSteps = 1000;

} // namespace

// Moves the luminance the fraction rate of the way to white (positive) or to black (negative),
// keeping the hue as far as clipping allows. With luminance 0.4, rate 0.5 aims at 0.7 and rate
// -0.5 at 0.2; from 1 or -1 on, the answer is plain white or black. Rate 0 answers the colour as
// given, not converted to RGB.
TColor ChangeColorBrightness(TColor color, double rate) {
  if (rate == 0) return color;
  const TColor rgb = ColorToRGB(color);
  double c[3] = {double(GetRValue(rgb)), double(GetGValue(rgb)), double(GetBValue(rgb))};
  // A channel of 0 could never grow in proportion to itself.
  for (double &v : c)
    if (v == 0) v = 1.4;
  const double l = Luminance255(c);
  if (rate > 0) {
    const double u = l + rate * (1 - l);
    if (u >= 1) return clWhite;
    // w is the luminance still missing, in channel units, and v a small extra push that builds up
    // once channels are clipped. Grey 100 at rate 0.5 aims at 177.5, so w is 77.5; the first round
    // adds a third of it, 25.8, to each channel and leaves w at 51.7.
    double v = 0, w = (u - l) * 255;
    for (int step = 0; w > 0.5 && step < kMaxBrightnessSteps; ++step) {
      const double s = c[0] + c[1] + c[2];
      if (!(s > 0)) break;
      for (double &ch : c) {
        // The share is proportional to the channel, which preserves the hue. What clipping cuts
        // off is lost, so v lifts the channels still below 255 in the following steps.
        ch = ch + w * ch / s + v;
        if (ch > 255) {
          ch = 255;
          v += 0.1;
        }
      }
      w = (u - Luminance255(c)) * 255;
    }
  } else {
    const double u = l + rate * l;
    if (u <= 0) return clBlack;
    double v = 0, w = (l - u) * 255;
    // Mirrors the loop above with the signs turned; the absolute value lets a round that went too
    // dark be corrected upwards.
    for (int step = 0; std::fabs(w) > 0.5 && step < kMaxBrightnessSteps; ++step) {
      const double s = c[0] + c[1] + c[2];
      if (!(s > 0)) break;
      for (double &ch : c) {
        ch = ch - w * ch / s + v;
        if (ch < 0) {
          ch = 0;
          v -= 0.1;
        }
      }
      w = (Luminance255(c) - u) * 255;
    }
  }
  return RGB(Channel(c[0]), Channel(c[1]), Channel(c[2]));
}

// The top row gets b and the bottom row a. With b = 0, a = 100 in a channel and five rows, the
// rows get 0, 25, 50, 75 and 100.
void FillVerticalGradient(TCanvas &canvas, const TRect &r, TColor a, TColor b) {
  // The canvas draws in 24-bit colour: the nearest colour is the RGB value.
  a = ColorToRGB(a);
  b = ColorToRGB(b);
  // A copy, put back at the end; only the pen is restored, not the canvas's drawing position.
  const TPen saved = canvas.Pen();
  TPen &pen = canvas.Pen();
  pen.SetStyle(psSolid);
  pen.SetMode(pmCopy);
  pen.SetWidth(1);
  const int n = r.Height();
  // A single row would make n - 1 zero below. An empty or negative height also draws this one
  // line.
  if (n <= 1) {
    pen.SetColor(b);
    canvas.MoveTo(r.Left, r.Top);
    canvas.LineTo(r.Right, r.Top);
  } else {
    const int ar = GetRValue(a), ag = GetGValue(a), ab = GetBValue(a);
    const int br = GetRValue(b), bg = GetGValue(b), bb = GetBValue(b);
    for (int i = 0; i < n; ++i) {
      pen.SetColor(RGB(br + i * (ar - br) / (n - 1), bg + i * (ag - bg) / (n - 1),
                       bb + i * (ab - bb) / (n - 1)));
      canvas.MoveTo(r.Left, r.Top + i);
      canvas.LineTo(r.Right, r.Top + i);
    }
  }
  canvas.Pen() = saved;
}

// ---- Tokens and file names ----

QString TrimBlanks(const QString &text) {
  // Blanks are all characters up to code 32, so tabs and line breaks go too, but the full-width
  // space (U+3000) stays.
  qsizetype first = 0, last = text.size();
  while (first < last && text[first].unicode() <= 32)
    ++first;
  while (last > first && text[last - 1].unicode() <= 32)
    --last;
  return text.mid(first, last - first);
}

// Any one character of delims ends the token, and just that one is removed: "a,,b" yields "a", ""
// and "b". With a blank as delimiter, runs of blanks count as one, because the rest is trimmed.
void CutFirstToken(const QString &delims, QString &text, QString &token) {
  text = TrimBlanks(text);
  qsizetype p = 0;
  while (p < text.size() && !delims.contains(text[p]))
    ++p;
  token = TrimBlanks(text.left(p));
  text = p < text.size() ? TrimBlanks(text.mid(p + 1)) : QString();
}

void CutFirstTokenStr(const QString &separator, QString &text, QString &token) {
  text = TrimBlanks(text);
  // An empty separator would be found at position 0 and never shorten the text, so a caller
  // looping until the text is empty would not end; the whole text becomes the token instead.
  const qsizetype p = separator.isEmpty() ? -1 : text.indexOf(separator);
  if (p < 0) {
    token = text;
    text.clear();
    return;
  }
  token = TrimBlanks(text.left(p));
  text = TrimBlanks(text.mid(p + separator.size()));
}

// Tokens beyond the returned count keep their old values, and text left over when the span is full
// is dropped. A trailing delimiter adds no empty token: "a,b," gives 2.
int SplitTokens(const QString &delims, const QString &text, std::span<QString> tokens) {
  QString rest = text;
  int count = 0;
  while (!rest.isEmpty() && size_t(count) < tokens.size())
    CutFirstToken(delims, rest, tokens[count++]);
  return count;
}

// A drive colon separates as well, so "C:a.wav" gives "a.wav"; a path ending in a separator gives
// "".
QString BareFileName(const QString &path) {
  qsizetype p = path.size();
  while (p > 0 && path[p - 1] != u'/' && path[p - 1] != u'\\' && path[p - 1] != u':')
    --p;
  return path.mid(p);
}

QString FileExtOf(const QString &path) {
  // Searching the bare name keeps a dot in a folder name from counting: "a.b/c" has no extension.
  const QString name = BareFileName(path);
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot);
}

// The extensions in exts carry their dot, as in ".wav", and case is ignored. Empty entries are
// skipped, so a file without an extension never matches.
bool HasFileExt(const QString &fileName, const QStringList &exts) {
  const QString ext = FileExtOf(fileName).toLower();
  for (const QString &e : exts)
    if (!e.isEmpty() && e.toLower() == ext) return true;
  return false;
}

// Appends to what list already holds and answers its total size, not the number added.
int ListFilesByExt(QStringList &list, const QString &folder, const QStringList &exts) {
  const QDir dir(folder);
  // QDir takes an empty path for the current folder, hence the separate test.
  if (folder.isEmpty() || !dir.exists()) return int(list.size());
  QString prefix = folder;
  if (!prefix.endsWith(u'/') && !prefix.endsWith(u'\\')) prefix += u'/';
  const QStringList names = dir.entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString &name : names)
    if (HasFileExt(name, exts)) list.append(prefix + name);
  return int(list.size());
}

// Never answers false: it returns true or throws. Existence is checked first, so a missing file is
// reported as missing even if its extension is wrong too; a folder counts as missing.
bool CheckOpenableFile(const QString &fileName, const QStringList &exts) {
  const QFileInfo info(fileName);
  if (fileName.isEmpty() || !info.exists() || info.isDir())
    throw Exception(QStringLiteral("ファイルがありません：") + fileName);
  if (HasFileExt(fileName, exts) || HasFileExt(fileName, {QStringLiteral(".lmm3")})) return true;
  throw Exception(BareFileName(fileName) + QStringLiteral(" は開けません。"));
}

// ---- The shared data root ----

namespace {

QString WithOneSlash(QString path) {
  // Stops at one character so that the root "/" survives; "/data//" becomes "/data/".
  while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
    path.chop(1);
  if (!path.endsWith(u'/')) path += u'/';
  return path;
}
} // namespace

QString DataRoot() {
  // Read anew on every call; an empty value counts as not set.
  const QString env = qEnvironmentVariable("LUMORA_DATA");
  if (!env.isEmpty()) return WithOneSlash(env);
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (docs.isEmpty()) docs = QDir::homePath();
  return WithOneSlash(docs);
}

namespace {

// The system state of aContext, or null.
TSysContext *SystemOf(const TCoreContext *aContext) {
  return aContext ? TSysContext::Of(*aContext) : nullptr;
}

// The data folder name of aSystem; the default one without a system state.
QString DataFolderName(TSysContext *aSystem) {
  return aSystem ? aSystem->Info().LumoraDir() : TSysContext::DefaultDataFolder();
}

QString CommonDocuments(const TCoreContext *aContext, const QString &aDataFolderName) {
  const QString root = DataRoot();
  TSysContext *system = SystemOf(aContext);
  // Without a system state (a tool) every call may report.
  bool notStarted = false;
  // Bound to the flag in the system state when there is one, so setting it lasts beyond this call;
  // otherwise to the local, which is forgotten on return.
  bool &warned = system ? system->SharedFolderReported : notStarted;
  // An existing folder named by the variable is accepted without looking for the data folder in
  // it, and the flag stays set for later calls.
  if (!qEnvironmentVariable("LUMORA_DATA").isEmpty() && QFileInfo(root).isDir()) warned = true;
  if (!warned) {
    // The data folder name may come with a leading separator ("\Lumora算数").
    QString name = aDataFolderName;
    while (name.startsWith(u'/') || name.startsWith(u'\\'))
      name.remove(0, 1);
    if (!QFileInfo(root + name).isDir()) {
      // Set before the message box opens, so a call made while it is showing does not open a
      // second one.
      warned = true;
      const QString text =
          QStringLiteral("共有フォルダー\"") + root + name + QStringLiteral("\"が見つかりません。");
      // Where no program has started (a tool) there is no one to tell.
      if (aContext) MessageBox(aContext->Platform()).Show(text, QString(), TMsgButtons::mbOK);
    }
  }
  // The root is answered whether or not the data folder was found; nothing is created here.
  return root;
}

QString DataFolderOf(const TCoreContext *aContext) {
  const QString folderName = DataFolderName(SystemOf(aContext));
  QString name = folderName;
  while (name.startsWith(u'/') || name.startsWith(u'\\'))
    name.remove(0, 1);
  while (name.endsWith(u'/') || name.endsWith(u'\\'))
    name.chop(1);
  // The separators are stripped at both ends because the root already ends in one; the result has
  // no trailing separator unless the name is empty.
  return CommonDocuments(aContext, folderName) + name;
}

QString DialogFolderOf(const TCoreContext *aContext) {
  TSysContext *system = SystemOf(aContext);
  return system ? system->Info().DialogFolder() : DataFolderOf(aContext);
}

} // namespace

// The flag does not depend on the name: a report about one folder silences those about others.
QString GetCommonDocumentsFolder(const TCoreContext &aContext, const QString &dataFolderName) {
  return CommonDocuments(&aContext, dataFolderName);
}

QString GetCommonDocumentsFolder(const TCoreContext &aContext) {
  return CommonDocuments(&aContext, DataFolderName(TSysContext::Of(aContext)));
}

// Uses the default folder name and shows no message when the folder is missing, since there is no
// context to show it through.
QString GetDataFolder() {
  return DataFolderOf(nullptr);
}

QString GetDataFolder(const TCoreContext &aContext) {
  return DataFolderOf(&aContext);
}

QString GetDialogFolder(const TCoreContext &aContext) {
  return DialogFolderOf(&aContext);
}

bool CommonDocumentsWarned(const TCoreContext &aContext) {
  const TSysContext *system = SystemOf(&aContext);
  return system && system->SharedFolderReported;
}

// Does nothing without a system state; CommonDocumentsWarned then keeps answering false.
void SetCommonDocumentsWarned(TCoreContext &aContext, bool warned) {
  if (TSysContext *system = SystemOf(&aContext)) system->SharedFolderReported = warned;
}

// ---- Arguments of the string commands ----

namespace {

// The integer of a text as StrToIntDef reads it; false when it is none.
bool ParseInt(const QString &text, int32_t &result) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
    ++i;
  bool negative = false;
  // The sign comes before the base prefix, so "-$10" is -16. Blanks are skipped only in front: "12
  // " is refused.
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int base = 10;
  if (i < text.size() && text[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' &&
             (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  // Refuses a text that ends after the sign or prefix, such as "-" or "0x".
  if (i >= text.size()) return false;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char16_t ch = text[i].unicode();
    int d;
    if (ch >= u'0' && ch <= u'9')
      d = ch - u'0';
    else if (base == 16 && ch >= u'a' && ch <= u'f')
      d = ch - u'a' + 10;
    else if (base == 16 && ch >= u'A' && ch <= u'F')
      d = ch - u'A' + 10;
    else
      return false;
    value = value * base + d;
    // Checked after each digit, so value stays within 32 bits before the next multiplication and
    // the 64-bit sum cannot overflow however long the text is.
    if (value > int64_t(std::numeric_limits<uint32_t>::max())) return false;
  }
  if (base == 10) {
    // Negated before the range check, so "-2147483648" is accepted while "2147483648" is not.
    if (negative) value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
      return false;
    result = int32_t(value);
    return true;
  }
  // Hexadecimal texts name the 32 bits ("$FFFFFFFF" is -1).
  const uint32_t bits = uint32_t(value);
  // Negating the unsigned bits wraps instead of overflowing, even for $80000000.
  result = int32_t(negative ? 0u - bits : bits);
  return true;
}

} // namespace

int32_t StrToIntDef(const QString &text, int32_t def) {
  // Left unset on purpose: ParseInt fills it whenever it answers true, and it is not read
  // otherwise.
  int32_t n;
  return ParseInt(text, n) ? n : def;
}

QStringList SplitLines(const QString &text) {
  QStringList lines;
  const qsizetype size = text.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t c = text.at(i).unicode();
    if (c != u'\r' && c != u'\n') continue;
    lines.append(text.mid(start, i - start));
    // CR LF is one break; without this step it would add an empty line.
    if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n') ++i;
    start = i + 1;
  }
  // Text after the last break counts only if there is some: "a\n" is one line, "a\n\n" is "a" and
  // "", and an empty text has none.
  if (start < size) lines.append(text.mid(start));
  return lines;
}

QString FloatToStr(double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  // Also catches negative zero, which must not show a sign.
  if (value == 0) return QStringLiteral("0");
  const double a = std::fabs(value);
  if (a >= 1e-5 && a < 1e-4) {
    // Fixed notation down to 0.00001, where printf would switch to exponents.
    QString s = QString::number(value, 'f', 19);
    while (s.endsWith(u'0'))
      s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
    return s;
  }
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 reads "0.3". Exponents appear from
  // 1e15 up and, given the branch above, below 0.00001.
  QString s = QString::number(value, 'g', 15);
  const qsizetype e = s.indexOf(u'e');
  if (e < 0) return s;
  // "1.5e+20" -> "1.5E20", "1e-06" -> "1E-6".
  const QString mantissa = s.left(e);
  QString exponent = s.mid(e + 1);
  const bool minus = exponent.startsWith(u'-');
  if (exponent.startsWith(u'-') || exponent.startsWith(u'+')) exponent.remove(0, 1);
  while (exponent.size() > 1 && exponent.startsWith(u'0'))
    exponent.remove(0, 1);
  return mantissa + u'E' + (minus ? QStringLiteral("-") : QString()) + exponent;
}

namespace {

enum class TArgKind { Integer, Float, Int64, Ansi, WideChar, Unicode, Variant, Other };

// The kind decides which reader a VarRecTo function uses. A plain bool is not listed and falls to
// Other, while one inside a TVariantArg is Variant and read by its value.
TArgKind KindOf(const QVariant &arg) {
  switch (arg.typeId()) {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Char:
  case QMetaType::SChar:
  case QMetaType::UChar:
    return TArgKind::Integer;
  case QMetaType::Double:
  case QMetaType::Float:
    return TArgKind::Float;
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Long:
  case QMetaType::ULong:
    return TArgKind::Int64;
  case QMetaType::QByteArray:
    return TArgKind::Ansi;
  case QMetaType::QChar:
    return TArgKind::WideChar;
  case QMetaType::QString:
    return TArgKind::Unicode;
  case QMetaType::UnknownType:
    return TArgKind::Variant; // an empty variant
  default:
    return arg.typeId() == qMetaTypeId<TVariantArg>() ? TArgKind::Variant : TArgKind::Other;
  }
}

bool IsUnsigned(const QVariant &arg) {
  switch (arg.typeId()) {
  case QMetaType::UInt:
  case QMetaType::UShort:
  case QMetaType::UChar:
  case QMetaType::ULong:
  case QMetaType::ULongLong:
    return true;
  default:
    return false;
  }
}

// The value inside a variant argument.
QVariant Unwrapped(const QVariant &arg) {
  return arg.typeId() == qMetaTypeId<TVariantArg>() ? arg.value<TVariantArg>().Value : arg;
}

bool ParseFloat(const QString &text, double &value) {
  bool ok = false;
  const double v = TrimBlanks(text).toDouble(&ok); // the C locale: '.' decimals
  // Texts naming infinity or NaN are refused too, and value is left untouched on failure.
  if (!ok || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool IsTextType(const QVariant &v) {
  const int t = v.typeId();
  return t == QMetaType::QString || t == QMetaType::QByteArray || t == QMetaType::QChar;
}

// A variant's value as a number; false when it has none (empty, or a text
// that is not a number).
bool VariantToFloat(const QVariant &v, double &value) {
  if (!v.isValid() || v.isNull()) return false;
  if (v.typeId() == QMetaType::Bool) {
    value = v.toBool() ? -1 : 0; // a true variant counts as -1
    return true;
  }
  if (IsTextType(v)) return ParseFloat(VariantToStr(v), value);
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return false;
  value = d;
  return true;
}

// Out-of-range values are refused here, not cut to 32 bits as VarRecToInt does with plain
// integers.
bool VariantToInt(const QVariant &v, int32_t &value) {
  if (!v.isValid() || v.isNull()) return false;
  const int t = v.typeId();
  if (t == QMetaType::LongLong || t == QMetaType::Long || t == QMetaType::Int ||
      t == QMetaType::Short || t == QMetaType::Char || t == QMetaType::SChar) {
    const qlonglong n = v.toLongLong();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
      return false;
    value = int32_t(n);
    return true;
  }
  if (t == QMetaType::ULongLong || t == QMetaType::ULong || t == QMetaType::UInt ||
      t == QMetaType::UShort || t == QMetaType::UChar) {
    const qulonglong n = v.toULongLong();
    if (n > qulonglong(std::numeric_limits<int32_t>::max())) return false;
    value = int32_t(n);
    return true;
  }
  // An integer text reads exactly; other number texts are rounded below.
  if (IsTextType(v) && ParseInt(VariantToStr(v), value)) return true;
  // Reached by bools, floating-point values and texts ParseInt refused: "2.5" gives 2, "3.5" gives
  // 4, and "12 " gives 12 because ParseFloat trims it. "3000000000" parses but fails the range
  // check.
  double d;
  if (!VariantToFloat(v, d)) return false;
  const double r = std::nearbyint(d); // half to even
  if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
    return false;
  value = int32_t(r);
  return true;
}

} // namespace

// Null and empty variants give "". A bool reads as a word here, though VariantToFloat counts true
// as -1.
QString VariantToStr(const QVariant &value) {
  const QVariant v = Unwrapped(value);
  if (!v.isValid() || v.isNull()) return QString();
  switch (v.typeId()) {
  case QMetaType::QString:
    return v.toString();
  case QMetaType::QByteArray:
    return FromCp932(v.toByteArray());
  case QMetaType::Bool:
    return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  case QMetaType::Double:
  case QMetaType::Float:
    return FloatToStr(v.toDouble());
  default:
    return v.toString();
  }
}

int32_t VarRecToInt(const QVariant &arg) {
  switch (KindOf(arg)) {
  case TArgKind::Integer:
  case TArgKind::Int64: // the low 32 bits
    // Unsigned values go through toULongLong so that the largest 64-bit ones keep their bits;
    // 4294967297 gives 1.
    return int32_t(uint32_t(IsUnsigned(arg) ? arg.toULongLong() : uint64_t(arg.toLongLong())));
  case TArgKind::Float:
    return Round(arg.toDouble());
  case TArgKind::Ansi:
    // Only integer texts count here, so "2.5" gives 0, while the same text in a TVariantArg is
    // rounded to 2.
    return StrToIntDef(FromCp932(arg.toByteArray()), 0);
  case TArgKind::Variant: {
    int32_t n = 0;
    return VariantToInt(Unwrapped(arg), n) ? n : 0;
  }
  // A plain QString or QChar gives 0 even if it holds digits; inside a TVariantArg it would be
  // parsed.
  case TArgKind::WideChar:
  case TArgKind::Unicode:
  case TArgKind::Other:
    break;
  }
  return 0;
}

QString VarRecToStr(const QVariant &arg) {
  switch (KindOf(arg)) {
  case TArgKind::Integer:
  case TArgKind::Int64:
  case TArgKind::Float:
  case TArgKind::Ansi:
  case TArgKind::WideChar:
  case TArgKind::Unicode:
  case TArgKind::Variant:
    return VariantToStr(arg);
  case TArgKind::Other:
    break;
  }
  return QString();
}

// Sorts its argument as VarRecToInt does, so a plain QString gives 0 as well. Infinity and NaN
// become 0, which keeps the result finite.
double VarRecToFloat(const QVariant &arg) {
  switch (KindOf(arg)) {
  case TArgKind::Integer:
  case TArgKind::Int64:
  case TArgKind::Float: {
    const double d = arg.toDouble();
    return std::isfinite(d) ? d : 0;
  }
  case TArgKind::Ansi: {
    double d = 0;
    return ParseFloat(FromCp932(arg.toByteArray()), d) ? d : 0;
  }
  case TArgKind::Variant: {
    double d = 0;
    return VariantToFloat(Unwrapped(arg), d) ? d : 0;
  }
  case TArgKind::WideChar:
  case TArgKind::Unicode:
  case TArgKind::Other:
    break;
  }
  return 0;
}

// Reads by value, so 2.5 gives 2 and true gives -1; def stands in for empty, unreadable and
// out-of-range values.
int32_t VariantToIntDef(const QVariant &value, int32_t def) {
  const QVariant v = Unwrapped(value);
  if (VariantToStr(v).isEmpty()) return def;
  int32_t n = 0;
  return VariantToInt(v, n) ? n : def;
}

// Goes through the text form, unlike VariantToIntDef: 2.0 becomes "2" and gives 2, but 2.5 and
// true give def. "*" means all and answers -1, the same as the number -1.
int32_t VariantToIntOrAll(const QVariant &value, int32_t def) {
  const QString text = VariantToStr(value);
  if (text.isEmpty()) return def;
  if (text == QStringLiteral("*")) return -1;
  return StrToIntDef(text, def);
}

// ---- Screen rectangles ----

TRect GetWorkArea() {
  // Screens exist only under a QGuiApplication; a console program, or one without a screen, gets
  // the fixed rectangle below.
  if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr) {
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
      const QRect g = screen->availableGeometry();
      return Bounds(g.x(), g.y(), g.width(), g.height());
    }
  }
  return Rect(0, 0, 1024, 768);
}

} // namespace lumora
