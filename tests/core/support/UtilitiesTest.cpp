// The shared routines: colour brightness and luminance, the gradient on a
// bitmap, tokens, file extensions and lists, the openable-file check, the
// data root with its one warning, and the conversion of command arguments.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <gtest/gtest.h>

#include "core/model/CoreContext.h"
#include "core/support/RectOps.h"
#include "core/system/SysContext.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/Exception.h"
#include "platform/ui/MessageBox.h"

namespace lumora {
namespace {

// With three equal channels the weights 0.299, 0.587 and 0.114, which add up to 1, give a
// luminance of v itself, so the expected values for greys can be worked out by hand.
TColor Gray(int v) {
  return RGB(v, v, v);
}

// A positive rate moves the colour towards white and a negative one towards black, as a share of
// the distance left. Rate 0 and clNone must come back unchanged, and the rates 1 and -1 must land
// exactly on white and black, with no rounding remainder.
TEST(UtilitiesTest, ChangeColorBrightnessValues) {
  struct Case {
    TColor color;
    double rate;
    TColor expected;
  };
  const Case cases[] = {
      // Grey moves a third of the way per step and stops within half a unit
      // of the target: 128 + 0.5 * 127 = 191.5, reached as 191.01.
      {Gray(128), 0.5, Gray(191)},
      // 200 - 0.5 * 200 = 100, reached as 100.34.
      {Gray(200), -0.5, Gray(100)},
      {RGB(10, 20, 30), 0, RGB(10, 20, 30)},
      {clNone, 0, clNone},
      {RGB(10, 200, 30), 1, clWhite},
      {RGB(10, 200, 30), -1, clBlack},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.color << " rate " << k.rate);
    EXPECT_EQ(ChangeColorBrightness(k.color, k.rate), k.expected);
  }
}

TEST(UtilitiesTest, ChangeColorBrightnessReachesItsTargetForEveryColour) {
  // Over saturated, dark and light colours the steps end in range: lighter
  // colours stop once they are within half a unit below the target (a last
  // step may overshoot where channels are capped), darker ones within half a
  // unit either side; truncation takes up to one unit more.
  const int levels[] = {0, 1, 60, 128, 200, 255};
  // Six levels for each of three channels and six rates make 1296 combinations. The checks below
  // are ASSERTs, so the first failure ends the test instead of printing hundreds of them.
  const double rates[] = {-0.9, -0.5, -0.1, 0.1, 0.5, 0.9};
  for (int r : levels)
    for (int g : levels)
      for (int b : levels)
        for (double rate : rates) {
          // A channel of 0 counts as 1.4 when the target is worked out, because a zero could never
          // grow by scaling. Black at rate 0.5 therefore starts from 1.4 and aims at 1.4 + 0.5 *
          // 253.6 = 128.2.
          const auto ch = [](int c) { return c == 0 ? 1.4 : double(c); };
          const double l = 0.299 * ch(r) + 0.587 * ch(g) + 0.114 * ch(b);
          const double target = rate > 0 ? l + rate * (255 - l) : l + rate * l;
          const TColor c = ChangeColorBrightness(RGB(r, g, b), rate);
          const double got = 0.299 * GetRValue(c) + 0.587 * GetGValue(c) + 0.114 * GetBValue(c);
          SCOPED_TRACE(testing::Message() << r << "," << g << "," << b << " rate " << rate);
          // No bit may be set above the three 8-bit channels; a channel that ran past its range
          // could spill into them.
          ASSERT_EQ(c & ~0xFFFFFF, 0);
          // Lightening has only a lower bound, since capped channels may carry the last step past
          // the target. The cap of 254 keeps the bound reachable near white: a target of 255 asks
          // for at least 252.5.
          if (rate > 0)
            ASSERT_GE(got, std::min(target, 254.0) - 1.5);
          else
            ASSERT_NEAR(got, target, 1.5);
        }
}

// The second argument is the wanted luminance as a share of 256, not a change to the present one.
// Each channel is multiplied by wanted / present and capped at 255 on its own, so a strong colour
// can shift in hue.
TEST(UtilitiesTest, ScaleColorLuminance) {
  // Luminance 100/256; the factor 1.28 gives 128.
  EXPECT_EQ(ScaleColorLuminance(Gray(100), 0.5), Gray(128));
  // L = 124.2/256; factor 2.0612: 412 capped, 206.1, 103.06.
  EXPECT_EQ(ScaleColorLuminance(RGB(200, 100, 50), 1.0), RGB(255, 206, 103));
  // Black has luminance 0, so wanted / present would divide by zero; the colour has to come back
  // as it was.
  EXPECT_EQ(ScaleColorLuminance(clBlack, 0.7), clBlack);
}

// The same pen and brush are used twice on purpose: clNone switches the style to clear, and a real
// colour afterwards must switch it back to solid, or nothing would be drawn from then on.
TEST(UtilitiesTest, PenAndBrushWithNoColour) {
  TPen pen;
  SetPenLine(pen, clNone);
  EXPECT_EQ(pen.Style(), psClear);
  SetPenLine(pen, clRed);
  EXPECT_EQ(pen.Style(), psSolid);
  EXPECT_EQ(pen.Color(), clRed);
  TBrush brush;
  SetBrushFill(brush, clNone);
  EXPECT_EQ(brush.Style(), bsClear);
  SetBrushFill(brush, clBlue);
  EXPECT_EQ(brush.Style(), bsSolid);
  EXPECT_EQ(brush.Color(), clBlue);
}

// The blend divides by the number of rows less one, which is 0 for a single row, so this height
// needs its own path. Rect(2, 1, 8, 2) covers row 1 and columns 2 to 7; the pixels around it must
// keep the white of a new bitmap.
TEST(UtilitiesTest, GradientOnePixelHighDrawsOneLineInColourB) {
  TBitmap bmp(10, 4);
  FillVerticalGradient(bmp.Canvas(), Rect(2, 1, 8, 2), clRed, clBlue);
  EXPECT_EQ(bmp.Pixel(2, 1), clBlue);
  EXPECT_EQ(bmp.Pixel(7, 1), clBlue);
  EXPECT_EQ(bmp.Pixel(8, 1), clWhite); // the right edge is exclusive
  EXPECT_EQ(bmp.Pixel(1, 1), clWhite);
  EXPECT_EQ(bmp.Pixel(4, 0), clWhite);
  EXPECT_EQ(bmp.Pixel(4, 2), clWhite);
}

// The colour arguments are A, then B, and B is the one at the top. Rect(0, 1, 6, 6) covers rows 1
// to 5, so y = 3 is row 2 counted from 0 and lies halfway between the two colours.
TEST(UtilitiesTest, GradientRunsFromBAtTheTopToAAtTheBottom) {
  TBitmap bmp(6, 8);
  TCanvas &c = bmp.Canvas();
  // An unusual colour and width make it visible at the end whether the caller's pen was left as it
  // was. Rows drawn 3 pixels wide would also bleed into rows 0 and 6, which are checked to be
  // white.
  c.Pen().SetColor(clLime);
  c.Pen().SetWidth(3);
  FillVerticalGradient(c, Rect(0, 1, 6, 6), RGB(200, 0, 40), RGB(0, 100, 40));
  EXPECT_EQ(bmp.Pixel(0, 0), clWhite);
  EXPECT_EQ(bmp.Pixel(3, 1), RGB(0, 100, 40));
  // Row 2 of 5: B + Trunc(2 * (A - B) / 4) per channel.
  EXPECT_EQ(bmp.Pixel(3, 3), RGB(100, 50, 40));
  EXPECT_EQ(bmp.Pixel(5, 5), RGB(200, 0, 40));
  EXPECT_EQ(bmp.Pixel(3, 6), clWhite);
  EXPECT_EQ(c.Pen().Color(), clLime);
  EXPECT_EQ(c.Pen().Width(), 3);
}

// The text is both input and output: the part before the first delimiter goes to the token, the
// rest goes back into the text, and both are trimmed. A leading delimiter gives an empty token,
// and text without a delimiter is used up whole.
TEST(UtilitiesTest, CutFirstToken) {
  struct Case {
    const char *delims, *text, *token, *rest;
  };
  const Case cases[] = {
      {",;", "  a , b;c ", "a", "b;c"},
      {",;", "b;c", "b", "c"},
      {",", "abc", "abc", ""},
      {",", ", x", "", "x"},
      {",", "", "", ""},
      // Only blanks and control characters are trimmed, not U+3000.
      {",", "\t\xe3\x80\x80x ,y", "\xe3\x80\x80x", "y"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.text);
    // The call shortens the text, so each case needs its own copy.
    QString text = QString::fromUtf8(k.text), token;
    CutFirstToken(QString::fromUtf8(k.delims), text, token);
    EXPECT_EQ(token, QString::fromUtf8(k.token));
    EXPECT_EQ(text, QString::fromUtf8(k.rest));
  }
  // CutFirstToken takes its delimiters as a set of single characters, whereas here the whole
  // string "::" is one delimiter. Three calls yield x, y and z; the last finds no delimiter and
  // leaves the text empty.
  QString text = QStringLiteral(" x :: y :: z"), token;
  CutFirstTokenStr(QStringLiteral("::"), text, token);
  EXPECT_EQ(token, QStringLiteral("x"));
  EXPECT_EQ(text, QStringLiteral("y :: z"));
  CutFirstTokenStr(QStringLiteral("::"), text, token);
  CutFirstTokenStr(QStringLiteral("::"), text, token);
  EXPECT_EQ(token, QStringLiteral("z"));
  EXPECT_EQ(text, QString());
}

// The result is the number of slots filled, not the number of tokens in the text: "a:b:c" gives 2
// and c is dropped. "3:" gives 1, because nothing is left after the colon to make a second token.
TEST(UtilitiesTest, SplitTokensStopsWhenTheTextOrTheSlotsRunOut) {
  struct Case {
    const char *text;
    int count;
    const char *first, *second;
  };
  const Case cases[] = {
      {"3:4", 2, "3", "4"}, {"12", 1, "12", ""}, {"a:b:c", 2, "a", "b"},
      {"", 0, "", ""},      {"3:", 1, "3", ""},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.text);
    // A new array for each case means that an unfilled slot compares equal to "" and holds nothing
    // from the case before.
    std::array<QString, 2> tokens;
    EXPECT_EQ(SplitTokens(QStringLiteral(":"), QString::fromUtf8(k.text), tokens), k.count);
    EXPECT_EQ(tokens[0], QString::fromUtf8(k.first));
    EXPECT_EQ(tokens[1], QString::fromUtf8(k.second));
  }
}

TEST(UtilitiesTest, HasFileExt) {
  // The empty entry must match nothing, not even a name without an extension such as "bell". Upper
  // and lower case are mixed in both the list and the names, so the comparison has to ignore case
  // on both sides.
  const QStringList exts = {QString(), QStringLiteral(".WAV"), QStringLiteral(".mp3")};
  struct Case {
    const char *name;
    bool has;
  };
  const Case cases[] = {
      {"bell.wav", true},       {"C:\\Sounds\\BELL.Wav", true},
      {"song.MP3", true},       {"bell", false},
      {"bell.wav.txt", false},  {"dir.wav/file", false},
      {"dir.wav\\file", false}, {"", false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(HasFileExt(QString::fromUtf8(k.name), exts), k.has);
  }
  EXPECT_FALSE(HasFileExt(QStringLiteral("noext"), {QString()}));
}

// The return value is the length of the whole list, not the number added: one entry kept plus four
// found is 5. Hidden files and folders with a matching name count as well, and names keep their
// own case.
TEST(UtilitiesTest, ListFilesByExtAppendsMatchingEntries) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char *name : {"b.WAV", "a.wav", "c.txt", ".hidden.wav"}) {
    QFile f(dir.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub.wav")));
  QStringList list = {QStringLiteral("kept")};
  EXPECT_EQ(ListFilesByExt(list, dir.path(), {QStringLiteral(".wav")}), 5);
  const QString p = dir.path() + u'/';
  // The order is part of the check: b.WAV was created before a.wav but has to come after it.
  EXPECT_EQ(list, QStringList({QStringLiteral("kept"), p + ".hidden.wav", p + "a.wav", p + "b.WAV",
                               p + "sub.wav"}));
  // A folder that does not exist adds nothing and raises no error; the count is still that of the
  // existing list.
  EXPECT_EQ(ListFilesByExt(list, dir.path() + QStringLiteral("/missing"), {".wav"}), 5);
}

// The .LMM3 book passes although the list holds only .wmv, so that extension is accepted in
// addition to those given, whatever its case.
TEST(UtilitiesTest, CheckOpenableFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString book = dir.filePath(QStringLiteral("book.LMM3"));
  const QString text = dir.filePath(QStringLiteral("note.txt"));
  const QString movie = dir.filePath(QStringLiteral("clip.wmv"));
  for (const QString &name : {book, text, movie}) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QStringList exts = {QStringLiteral(".wmv")};
  EXPECT_TRUE(CheckOpenableFile(book, exts));
  EXPECT_TRUE(CheckOpenableFile(movie, exts));
  // The extension is an accepted one, so only the file's absence can cause the refusal.
  const QString missing = dir.filePath(QStringLiteral("gone.wmv"));
  try {
    CheckOpenableFile(missing, exts);
    FAIL() << "a missing file was accepted";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("ファイルがありません：") + missing);
  }
  // The two refusals word the name differently: a missing file is reported with its full path, a
  // wrong type with the bare file name.
  try {
    CheckOpenableFile(text, exts);
    FAIL() << "a .txt file was accepted";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("note.txt は開けません。"));
  }
  EXPECT_THROW(CheckOpenableFile(dir.path(), {QString()}), Exception); // a folder
}

// Sets LUMORA_DATA for one test and puts back what was there.
class DataRootTest : public testing::Test {
protected:
  void SetUp() override {
    saved_ = qgetenv("LUMORA_DATA");
    // qgetenv gives an empty array both for an unset variable and for one set to nothing, so this
    // flag is needed to restore the right one of the two.
    had_ = qEnvironmentVariableIsSet("LUMORA_DATA");
    // The reported flag is kept in the system state, fresh for each case.
    TCoreContext::Start();
    TSysContext::Start(TCoreContext::Get(), {});
    auto box = std::make_unique<TStderrMessageBox>();
    // The pointer must be taken before the move, which leaves box null. From then on box_ is only
    // borrowed, for reading what was shown.
    box_ = box.get();
    SetMessageBox(std::move(box));
  }
  void TearDown() override {
    if (had_)
      qputenv("LUMORA_DATA", saved_);
    else
      qunsetenv("LUMORA_DATA");
    // Takes the recording box out again so that later tests do not write to it; box_ must not be
    // used after this.
    SetMessageBox(nullptr);
    TCoreContext::Reset();
  }
  QTemporaryDir dir_;
  TStderrMessageBox *box_ = nullptr;
  QByteArray saved_;
  bool had_ = false;
};

// Two slashes at the end of the variable shrink to one, and a path without any gets one, so
// callers can append a name directly.
TEST_F(DataRootTest, TheEnvironmentNamesTheRootWithOneTrailingSlash) {
  qputenv("LUMORA_DATA", (dir_.path() + QStringLiteral("//")).toUtf8());
  EXPECT_EQ(DataRoot(), dir_.path() + u'/');
  qputenv("LUMORA_DATA", dir_.path().toUtf8());
  EXPECT_EQ(GetCommonDocumentsFolder(TCoreContext::Get(), QStringLiteral("/Lumora算数")),
            dir_.path() + u'/');
  // An existing root named by the user is not warned about.
  EXPECT_TRUE(box_->Shown().isEmpty());
  // The flag is set although no message appeared, so it tells that the check has been done, not
  // that the user saw a warning.
  EXPECT_TRUE(CommonDocumentsWarned(TCoreContext::Get()));
  // Without the variable the root depends on the machine, so only the rule about the single
  // trailing slash can be checked.
  qunsetenv("LUMORA_DATA");
  EXPECT_TRUE(DataRoot().endsWith(u'/'));
  EXPECT_FALSE(DataRoot().endsWith(QStringLiteral("//")));
}

// The root is returned even though it does not exist. The first call passes the folder name with a
// backslash, yet the message shows it with a slash.
TEST_F(DataRootTest, AMissingDataFolderIsWarnedAboutOnce) {
  const QString root = dir_.path() + QStringLiteral("/nowhere");
  qputenv("LUMORA_DATA", root.toUtf8());
  EXPECT_EQ(GetCommonDocumentsFolder(TCoreContext::Get(), QStringLiteral("\\Lumora算数")),
            root + u'/');
  GetCommonDocumentsFolder(TCoreContext::Get(), QStringLiteral("/Lumora算数"));
  // ASSERT, not EXPECT, because the next line reads element 0, which is not there if no message
  // was shown.
  ASSERT_EQ(box_->Shown().size(), 1);
  EXPECT_EQ(box_->Shown()[0], QStringLiteral("共有フォルダー\"") + root +
                                  QStringLiteral("/Lumora算数\"が見つかりません。"));
}

TEST(UtilitiesTest, VarRecConversionsFollowTheArgumentKind) {
  struct Case {
    const char *what;
    QVariant arg;
    int32_t i;
    QString s;
    double f;
  };
  // The type held by the QVariant decides the conversion. A QString is never parsed as a number,
  // while a QByteArray or text wrapped by VariantArg is. Halves round to the even neighbour, so
  // 2.5 gives 2 and 3.5 gives 4. A 64-bit value keeps its low 32 bits as an integer: 0x100000005
  // gives 5, while its text and float stay whole.
  const Case cases[] = {
      {"integer", 12, 12, "12", 12},
      {"negative integer", -7, -7, "-7", -7},
      {"float", 2.5, 2, "2.5", 2.5},
      {"float half to even", 3.5, 4, "3.5", 3.5},
      {"float negative half", -2.5, -2, "-2.5", -2.5},
      {"unicode string", QStringLiteral("12"), 0, "12", 0},
      {"ansi string", QByteArray("12"), 12, "12", 12},
      {"ansi hex", QByteArray("$1F"), 31, "$1F", 0},
      {"ansi real", QByteArray("1.5"), 0, "1.5", 1.5},
      {"ansi not a number", QByteArray("abc"), 0, "abc", 0},
      {"ansi code page 932", QByteArray("\x82\x50"), 0, "１", 0},
      {"wide char", QVariant::fromValue(QChar(u'7')), 0, "7", 0},
      {"variant text", VariantArg(QStringLiteral("12")), 12, "12", 12},
      {"variant text real", VariantArg(QStringLiteral("12.5")), 12, "12.5", 12.5},
      {"variant text real up", VariantArg(QStringLiteral("13.5")), 14, "13.5", 13.5},
      {"variant text not a number", VariantArg(QStringLiteral("x")), 0, "x", 0},
      {"variant integer", VariantArg(7), 7, "7", 7},
      {"variant real", VariantArg(0.5), 0, "0.5", 0.5},
      {"empty variant", VariantArg(QVariant()), 0, "", 0},
      {"invalid argument", QVariant(), 0, "", 0},
      {"64-bit", QVariant::fromValue(qint64(0x100000005)), 5, "4294967301", 4294967301.0},
      {"64-bit negative", QVariant::fromValue(qint64(-3)), -3, "-3", -3},
      {"boolean", true, 0, "", 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(VarRecToInt(k.arg), k.i);
    EXPECT_EQ(VarRecToStr(k.arg), k.s);
    EXPECT_DOUBLE_EQ(VarRecToFloat(k.arg), k.f);
  }
}

TEST(UtilitiesTest, VariantToIntDefAndOrAll) {
  struct Case {
    QVariant value;
    int32_t def, intDef, orAll;
  };
  // The functions differ in two ways. "*" gives -1 from VariantToIntOrAll but the default from
  // VariantToIntDef, and a fraction is rounded by VariantToIntDef (3.5 gives 4) but refused by
  // VariantToIntOrAll, which returns the default 9.
  const Case cases[] = {
      {QStringLiteral("*"), 9, 9, -1},
      {QString(), 9, 9, 9},
      {QVariant(), 9, 9, 9},
      {QStringLiteral("12"), 9, 12, 12},
      {QStringLiteral("x"), 9, 9, 9},
      {7, 9, 7, 7},
      {3.5, 9, 4, 9},
      {QStringLiteral("12.5"), 9, 12, 9},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(VariantToStr(k.value).toStdString());
    EXPECT_EQ(VariantToIntDef(k.value, k.def), k.intDef);
    EXPECT_EQ(VariantToIntOrAll(k.value, k.def), k.orAll);
  }
}

TEST(UtilitiesTest, StrToIntDefAndFloatToStr) {
  struct IntCase {
    const char *text;
    int32_t value;
  };
  // Leading blanks are allowed, trailing ones are not. Hex digits are read as a 32-bit pattern, so
  // $FFFFFFFF is -1, whereas the decimal 2147483648 is one too large and gives the default 99.
  const IntCase ints[] = {
      {"42", 42},        {" -5", -5}, {"+5", 5}, {"$FF", 255},       {"0x10", 16},
      {"$FFFFFFFF", -1}, {"5 ", 99},  {"", 99},  {"2147483648", 99}, {"-2147483648", INT32_MIN},
      {"1.5", 99},       {"$", 99},
  };
  for (const IntCase &k : ints) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(StrToIntDef(QString::fromUtf8(k.text), 99), k.value);
  }
  struct FloatCase {
    double value;
    const char *text;
  };
  // The exponent form starts at 1e15, where the number needs 16 digits, and below 0.00001. The
  // exponent has no plus sign and no padding zeros.
  const FloatCase floats[] = {
      {1.5, "1.5"},         {-2.5, "-2.5"},
      {0.1, "0.1"},         {0, "0"},
      {1e20, "1E20"},       {1.5e20, "1.5E20"},
      {0.00001, "0.00001"}, {0.000001, "1E-6"},
      {1e15, "1E15"},       {123456789012345.0, "123456789012345"},
  };
  for (const FloatCase &k : floats)
    EXPECT_EQ(FloatToStr(k.value), QString::fromUtf8(k.text));
}

// CR LF has to be recognised as a pair before a lone CR is, or every such line would be followed
// by an empty one. In "a\r\r\nb" the first CR ends a, and the pair after it ends an empty line.
TEST(UtilitiesTest, SplitLinesEndsALineAtEveryKindOfLineEnd) {
  struct Case {
    const char *text;
    QStringList lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a"}},     // the last line end starts no line
      {"a\n\n", {"a", ""}}, // but an empty line before it stays
      {"\r\n\r\n", {"", ""}},
      {"\n\r", {"", ""}}, // LF CR is two line ends
      {"a\r\r\nb", {"a", "", "b"}},
      {"\r", {""}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(SplitLines(QString::fromUtf8(c.text)), c.lines) << c.text;
}

// Each axis is put in order on its own: in the second case only top and bottom change places. The
// work area depends on the screen, so it is only checked not to be empty.
TEST(UtilitiesTest, NormalizeRectAndWorkArea) {
  EXPECT_EQ(NormalizeRect(Rect(10, 20, 1, 2)), Rect(1, 2, 10, 20));
  EXPECT_EQ(NormalizeRect(Rect(1, 20, 10, 2)), Rect(1, 2, 10, 20));
  EXPECT_EQ(NormalizeRect(Rect(1, 2, 10, 20)), Rect(1, 2, 10, 20));
  EXPECT_FALSE(GetWorkArea().IsEmpty());
}

} // namespace
} // namespace lumora

// Regression: bounds of an object moved to the end of the Integer range
// overflowed when they were grown for the line width.
TEST(RectOpsTest, InflateRectStaysInsideTheIntegerRange) {
  // Left and top move out by the second argument, right and bottom by the sum of both: 0 - 2 = -2
  // and 10 + 2 + 1 = 13.
  EXPECT_EQ(lumora::InflateRect({0, 0, 10, 10}, 2, 1), (lumora::TRect{-2, -2, 13, 13}));
  // All four edges already sit at the limits, so each has to stay there; plain int arithmetic
  // would overflow, which is undefined in C++.
  EXPECT_EQ(lumora::InflateRect({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 3, 1),
            (lumora::TRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}));
}
