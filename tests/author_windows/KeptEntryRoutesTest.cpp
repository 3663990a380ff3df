// A damaged object the reader kept as its bytes (the placeholder
// "仮オブジェクト") goes through copy and paste, cut and undo, and grouping
// and releasing as any object does: the book saved afterwards writes its
// entry as it was read (a pasted copy with an id and name of its own), and
// the book read back counts every such copy as an object it could not read.
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <map>

#include "shell/clipboard/Copier.h"
#include "tests/author_windows/EditSequence.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

QByteArray EntryOf(TCommonObj &aObj) {
  TMetaStream stream;
  aObj.SaveToStream(stream);
  return stream.Bytes();
}

// An entry without its size, id and name: the bytes from the version to
// the constant, and those behind the name.
QByteArray WithoutIdAndName(const QByteArray &aEntry) {
  auto stringEnd = [&](qsizetype aAt) {
    return aAt + 4 + qFromLittleEndian<int32_t>(aEntry.constData() + aAt);
  };
  qsizetype at = stringEnd(8); // the kind
  at += 4 + 48;                // the parameter block's size and the block
  at = stringEnd(at);          // its text
  at += 4;                     // the constant
  return aEntry.mid(4, at - 4) + aEntry.mid(stringEnd(at + 8));
}

// The placeholders of damaged entries in aCompo, at any depth.
void CollectDamaged(TCommonObj &aCompo, std::vector<TDummyDrawObj *> &aFound) {
  if (!aCompo.Pool()) return;
  for (TCommonObj *obj : *aCompo.Pool()) {
    if (!obj || obj == &aCompo) continue;
    if (auto *kept = dynamic_cast<TDummyDrawObj *>(obj)) {
      if (kept->Unreadable()) aFound.push_back(kept);
    } else {
      CollectDamaged(*obj, aFound);
    }
  }
}

class KeptEntryRoutesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    book_ = dir_.path() + QStringLiteral("/kept.lmm");
    TEditBench bench(dir_.path());
    ASSERT_TRUE(bench.WriteBook(book_, true));
  }

  // Selects aObjs together, as a rubber band around them would.
  static TMultiTrac *SelectTogether(TEditBench &aBench, std::initializer_list<TCommonObj *> aObjs) {
    TAuthorHandler &handler = *aBench.Handler;
    handler.CreateNormalEvent();
    TMultiCopy gathered(&aBench.Page(), handler.Copier());
    for (TCommonObj *obj : aObjs)
      gathered.ListPool()->Add(obj);
    handler.ClearActive();
    handler.SetMouseEvent(TMultiObjEvent::OverList(&handler, &gathered));
    auto *multi = dynamic_cast<TMultiObjEvent *>(handler.MouseEvent());
    return multi ? multi->MultiTrac() : nullptr;
  }

  QString book_;
  QTemporaryDir dir_;
};

TEST_F(KeptEntryRoutesTest, ADamagedObjectKeepsItsEntryThroughCopyCutAndGrouping) {
  struct Stage {
    const char *what;
    // Edits the book; aTarget is the damaged object, aOther another leaf of
    // the page (null when there is none).
    std::function<void(TEditBench &, TCommonObj *aTarget, TCommonObj *aOther)> edit;
    int pasted; // copies with ids of their own that the stage adds
  };
  struct Route {
    const char *what;
    std::vector<Stage> stages; // each followed by a save
  };
  QStringList groupFiles;
  const Route routes[] = {
      {"copy and paste",
       {{"pasted",
         [](TEditBench &b, TCommonObj *aTarget, TCommonObj *) {
           b.Handler->CreateEvent(TAuthorObjEvent::StaticClass(), aTarget);
           ObjCopyExecute(*b.Handler);
           ObjPasteExecute(*b.Handler);
         },
         1}}},
      {"cut and undo",
       {{"cut, undone",
         [](TEditBench &b, TCommonObj *aTarget, TCommonObj *) {
           const int64_t id = aTarget->Id();
           b.Handler->CreateEvent(TAuthorObjEvent::StaticClass(), aTarget);
           ObjCutExecute(*b.Handler);
           ASSERT_EQ(b.Page().GetObjs(id), nullptr);
           EditUndo1Execute(*b.Handler);
         },
         0}}},
      {"grouping",
       {{"grouped",
         [&](TEditBench &b, TCommonObj *aTarget, TCommonObj *aOther) {
           ASSERT_NE(aOther, nullptr);
           TMultiTrac *trac = SelectTogether(b, {aTarget, aOther});
           ASSERT_NE(trac, nullptr);
           ASSERT_TRUE(ObjectGroupingExecute(*b.Handler, trac, groupFiles));
         },
         0},
        {"released",
         [](TEditBench &b, TCommonObj *aTarget, TCommonObj *) {
           TCommonObj *group = nullptr;
           for (TCommonObj *obj : *b.Page().Pool()) {
             auto *compo = dynamic_cast<TCustomCompo *>(obj);
             if (compo && obj != &b.Page() && compo->IndexOf(aTarget) >= 0) group = obj;
           }
           ASSERT_NE(group, nullptr);
           ASSERT_EQ(group->Param.ObjName, QStringLiteral("オリジナル"));
           ASSERT_TRUE(ObjectGroupReleaseExecute(*b.Handler, group));
         },
         0}}},
  };

  for (const Route &route : routes) {
    SCOPED_TRACE(route.what);
    // The book holds a damaged ruler and a damaged group with its members;
    // each takes the route.
    for (int pick = 0; pick < 2; ++pick) {
      SCOPED_TRACE(pick == 0 ? "damaged leaf" : "damaged composite");
      QString file = book_;
      std::map<int64_t, QByteArray> read; // the damaged entries as read
      int64_t targetId = 0;
      QByteArray targetEntry;
      int copies = 0;
      for (const Stage &stage : route.stages) {
        SCOPED_TRACE(stage.what);
        QByteArray saved;
        {
          TEditBench bench(dir_.path());
          ASSERT_TRUE(bench.Open(file));
          std::vector<TDummyDrawObj *> damaged;
          CollectDamaged(bench.Page(), damaged);
          if (read.empty()) {
            ASSERT_EQ(damaged.size(), 2u);
            for (TDummyDrawObj *kept : damaged)
              read[kept->Id()] = EntryOf(*kept);
            targetId = damaged[size_t(pick)]->Id();
            targetEntry = read[targetId];
          }
          // A group is made from its part file with ids of its own: the
          // target is then the one damaged object of an id not read.
          TCommonObj *target = bench.Page().GetObjs(targetId);
          for (TDummyDrawObj *kept : damaged)
            if (!target && !read.count(kept->Id())) target = kept;
          TCommonObj *other = nullptr;
          for (TCommonObj *obj : *bench.Page().Pool())
            if (!other && !dynamic_cast<TCustomCompo *>(obj) && !dynamic_cast<TDummyDrawObj *>(obj))
              other = obj;
          ASSERT_NE(target, nullptr);
          bench.Messages->shown.clear();
          stage.edit(bench, target, other);
          EXPECT_TRUE(bench.Messages->shown.isEmpty())
              << bench.Messages->shown.join(u'\n').toStdString();
          copies += stage.pasted;
          saved = bench.Save();
          DeleteGroupFiles(TCoreContext::Get(), groupFiles);
        }
        file = dir_.path() + QStringLiteral("/saved.lmm");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(saved);
        out.close();

        // Read back: every damaged entry as it was read, and one given an
        // id and name of its own (a paste, a member of a group made from
        // its part file) as the target's, but for those.
        TEditBench bench(dir_.path());
        ASSERT_TRUE(bench.Open(file));
        ASSERT_NE(CurrentBook(), nullptr);
        EXPECT_EQ(CurrentBook()->Lost.Objects, int(read.size()) + copies);
        std::vector<TDummyDrawObj *> damaged;
        CollectDamaged(bench.Page(), damaged);
        ASSERT_EQ(damaged.size(), read.size() + size_t(copies));
        for (TDummyDrawObj *kept : damaged) {
          const auto original = read.find(kept->Id());
          if (original != read.end())
            EXPECT_EQ(EntryOf(*kept), original->second);
          else
            EXPECT_EQ(WithoutIdAndName(EntryOf(*kept)), WithoutIdAndName(targetEntry));
        }
      }
    }
  }
}

} // namespace
} // namespace lumora::test
