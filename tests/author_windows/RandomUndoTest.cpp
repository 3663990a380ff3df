// Seeded random edit sequences through the author window's commands on
// books the program made, with and without objects kept as their bytes, and
// on a book holding one object of every kind a teacher can place, every
// step undone: the book saved then is the book saved before, byte for byte.
// A mismatch names the seed and the first step after which undoing no
// longer gives the book back.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>

#include "core/model/CoreContext.h"
#include "tests/author_windows/EditSequence.h"

namespace lumora::test {
namespace {

constexpr int kSteps = 24;

// What one run of steps gave: the saves before the steps, after them and
// after undoing them, and whether the steps recorded anything and were all
// undone.
struct TRunResult {
  QByteArray before, edited, after;
  bool recorded = false, undone = false;
  // How the page's objects differ after undoing (their records, their
  // order).
  QStringList differing;
};

class RandomUndoTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString Folder() const { return dir_.path(); }

  // The book written once by the program; with aKept it also holds objects
  // kept as their bytes.
  QString Book(bool aKept) {
    const QString file =
        Folder() + (aKept ? QStringLiteral("/kept.lmm") : QStringLiteral("/made.lmm"));
    if (!QFile::exists(file)) {
      TEditBench bench(Folder());
      EXPECT_TRUE(bench.WriteBook(file, aKept));
    }
    return file;
  }

  // The book holding one object of every kind a teacher can place, written
  // once by the program. A kind that could not be placed fails, unless the
  // walk over every kind lists its placement among its known faults.
  QString EveryKindBook() {
    const QString file = Folder() + QStringLiteral("/every.lmm");
    if (QFile::exists(file)) return file;
    std::vector<TKindRow> placed;
    std::vector<TEditBench::TNotPlaced> notPlaced;
    TEditBench bench(Folder());
    EXPECT_TRUE(bench.WriteEveryKindBook(
        file, QStringLiteral(LUMORA_FIXTURES "/../../resources/stamps"), placed, notPlaced));
    EXPECT_GT(placed.size(), 50u) << "the registry lists the program's classes";
    const QSet<QString> known = KnownKindFaults(QStringLiteral(LUMORA_CONFORMANCE_KNOWN));
    for (const TEditBench::TNotPlaced &kind : notPlaced) {
      const std::string line = kind.Row.Kind.toStdString() + " [" + KindWayName(kind.Row.Way) +
                               "]: " + kind.What.toStdString();
      if (known.contains(kind.Row.Kind + QStringLiteral(" [") +
                         QString::fromLatin1(KindWayName(kind.Row.Way)) +
                         QStringLiteral("] / place for the edits")))
        std::cout << "[ known ] not placed: " << line << std::endl;
      else
        ADD_FAILURE() << "not placed: " << line;
    }
    return file;
  }

  TRunResult Run(const QString &aBook, const std::vector<TEditStep> &aSteps) {
    TRunResult result;
    TEditBench bench(Folder());
    if (!bench.Open(aBook)) return result;
    result.before = bench.Save();
    const auto entries = bench.Entries();
    for (const TEditStep &step : aSteps)
      bench.Run(step);
    result.recorded = AuthorUndo(TCoreContext::Get())->CanUndo();
    result.edited = bench.Save();
    result.undone = bench.UndoAll(4 * int(aSteps.size()) + 4);
    result.after = bench.Save();
    result.differing = TEditBench::Differing(entries, bench.Entries());
    return result;
  }

  // The first step after which undoing no longer restores the book (the
  // shortest failing prefix of aSteps), described; empty when none fails.
  std::string FirstBadStep(const QString &aBook, const std::vector<TEditStep> &aSteps,
                           uint32_t aSeed) {
    for (size_t n = 1; n <= aSteps.size(); ++n) {
      const std::vector<TEditStep> prefix(aSteps.begin(), aSteps.begin() + qsizetype(n));
      const TRunResult r = Run(aBook, prefix);
      if (r.undone && r.after == r.before) continue;
      qsizetype at = 0;
      while (at < r.before.size() && at < r.after.size() && r.before[at] == r.after[at])
        ++at;
      std::ostringstream out;
      out << "seed " << aSeed << ", step " << n << " (" << OpName(aSteps[n - 1].Op) << ", arg "
          << aSteps[n - 1].Arg << "): " << (r.undone ? "" : "steps left on the undo stack, ")
          << "saved " << r.after.size() << " bytes of " << r.before.size()
          << ", first difference at byte " << at;
      if (!r.differing.isEmpty())
        out << "; objects that differ: " << r.differing.join(QStringLiteral(", ")).toStdString();
      return out.str();
    }
    return "seed " + std::to_string(aSeed) + ": only the whole sequence differs";
  }

  QTemporaryDir dir_;
};

TEST_F(RandomUndoTest, EditsUndoneGiveTheSameBookByteForByte) {
  enum TBook { kMade, kKept, kEveryKind };
  struct Case {
    const char *what;
    TBook book;
    // The operations drawn from: the first ones, or every one the author
    // undo records.
    int ops;
    // Seeds that once found faults stay among them.
    std::vector<uint32_t> seeds;
  };
  const Case cases[] = {
      // A protractor dragged lost the depth of its base strip.
      {"a book the program made", kMade, kPlainOps, {1, 3, 6, 8}},
      // A damaged placeholder mirrored kept its mirrored points after undo.
      {"with objects kept as their bytes", kKept, kPlainOps, {4, 5, 7, 8}},
      // Objects deleted together came back out of the page's order (1, 2,
      // 3). A save dropped the pictures of objects deleted or cut: undone,
      // they came back last in the stamp list (12, 40, 42, 50).
      {"a book holding every kind", kEveryKind, kRecordedOps, {1, 2, 3, 4, 12, 40, 42, 50}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QString book = c.book == kEveryKind ? EveryKindBook() : Book(c.book == kKept);
    for (const uint32_t seed : c.seeds) {
      const std::vector<TEditStep> steps = StepsFromSeed(seed, kSteps, c.ops);
      const TRunResult r = Run(book, steps);
      ASSERT_FALSE(r.before.isEmpty()) << "the book did not open";
      // The steps did edit the book, and undo took every one back.
      EXPECT_TRUE(r.recorded) << "seed " << seed;
      EXPECT_NE(r.edited, r.before) << "seed " << seed;
      if (!r.undone || r.after != r.before) ADD_FAILURE() << FirstBadStep(book, steps, seed);
    }
  }
}

// The same book opened and saved twice without an edit writes the same
// bytes: the comparison above has only the edits to account for.
TEST_F(RandomUndoTest, SavingTwiceWithoutEditsWritesTheSameBytes) {
  for (const bool kept : {false, true}) {
    const QString book = Book(kept);
    TEditBench bench(Folder());
    ASSERT_TRUE(bench.Open(book));
    const QByteArray first = bench.Save();
    EXPECT_EQ(bench.Save(), first);
  }
}

// An object the reader kept as its bytes (an unknown kind, a damaged ruler,
// a damaged group), selected, copied and pasted, comes onto the page as a
// placeholder of the same kind, without a message; undo takes the copy away
// again.
TEST_F(RandomUndoTest, CopyAndPasteOfAnObjectKeptAsItsBytesPastesIt) {
  const QString book = Book(true);
  TEditBench bench(Folder());
  ASSERT_TRUE(bench.Open(book));
  bench.Messages->shown.clear();
  std::vector<TCommonObj *> kept;
  for (TCommonObj *obj : *bench.Page().Pool())
    if (dynamic_cast<TDummyDrawObj *>(obj)) kept.push_back(obj);
  ASSERT_EQ(kept.size(), 3u);
  for (TCommonObj *obj : kept) {
    SCOPED_TRACE(obj->Param.ObjName.toStdString());
    const int count = bench.Page().Count();
    bench.Handler->CreateEvent(TAuthorObjEvent::StaticClass(), obj);
    ObjCopyExecute(*bench.Handler);
    ObjPasteExecute(*bench.Handler);
    ASSERT_EQ(bench.Page().Count(), count + 1);
    TCommonObj *pasted = bench.Handler->ActiveObj();
    ASSERT_NE(dynamic_cast<TDummyDrawObj *>(pasted), nullptr);
    EXPECT_NE(pasted->Id(), obj->Id());
    EXPECT_EQ(pasted->Param.ObjName, obj->Param.ObjName);
    EditUndo1Execute(*bench.Handler);
    EXPECT_EQ(bench.Page().Count(), count);
  }
  EXPECT_TRUE(bench.Messages->shown.isEmpty()) << bench.Messages->shown.join(u'\n').toStdString();
}

} // namespace
} // namespace lumora::test
