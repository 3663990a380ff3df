// A context kept by what may outlive it: reached while it stands (its
// stores going with it included), never once it is freed, even when a new
// context has taken its place.
#include <gtest/gtest.h>
#include <memory>

#include "core/model/CoreContext.h"

namespace lumora::test {
namespace {

// A store that asks, as it is freed, whether the context it keeps stands.
struct TAskingStore {
  TKeptContext Kept;
  bool *Answered = nullptr;
  ~TAskingStore() { *Answered = Kept.Get() != nullptr; }
};

TEST(KeptContextTest, AnswersItsContextOnlyWhileThatStands) {
  EXPECT_EQ(TKeptContext().Get(), nullptr);
  TCoreContext::Start();
  TCoreContext *first = &TCoreContext::Get();
  const TKeptContext kept(first);
  EXPECT_EQ(kept.Get(), first);

  // A store freed with the context still reaches it.
  bool answered = false;
  auto store = std::make_unique<TAskingStore>();
  store->Kept = kept;
  store->Answered = &answered;
  first->Put(std::move(store));
  // The next context may well be made where the first one was.
  TCoreContext::Start();
  EXPECT_TRUE(answered);
  EXPECT_EQ(kept.Get(), nullptr);
  EXPECT_EQ(TKeptContext(&TCoreContext::Get()).Get(), &TCoreContext::Get());
  TCoreContext::Reset();
}

} // namespace
} // namespace lumora::test
