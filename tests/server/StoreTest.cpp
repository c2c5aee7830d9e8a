// The store on both databases: migrations, one run per file, leases and a verdict written once.
#include <atomic>
#include <set>
#include <thread>

#include "Fixture.h"
#include "server/Request.h"
#include "server/Store.h"

namespace {
using namespace servertest;
using server::TStore;

class StoreTest : public testing::TestWithParam<std::string> {
 protected:
  // Migrate runs before each test body, so the tables are there. When the database is skipped,
  // Store stays null and the body does not run.
  void SetUp() override {
    std::string skip;
    if (!PickDatabase(GetParam(), Folder, Target, skip)) GTEST_SKIP() << skip;
    Store = std::make_unique<TStore>(Target);
    Store->Migrate();
  }
  // Runs are told apart by the hash of their bytes, so each call needs a different text to get a
  // new id.
  int64_t Add(const std::string& bytes) {
    return Store->Submit(server::Sha256Hex(bytes), "ann", "127.0.0.1", 1000, bytes).Id;
  }
  TFolder Folder;
  std::string Target;
  // Declared after Folder, so it is destroyed first and the store is gone before the folder that
  // may hold its database.
  std::unique_ptr<TStore> Store;
};

TEST_P(StoreTest, MigratesOnceAndKeepsTheRunsOfAnEarlierStart) {
  EXPECT_EQ(Store->SchemaVersion(), 1);
  const int64_t id = Add("ZXREPLAY one");
  // A second store on the same database stands for a later start. Migrating it twice must leave
  // the version and the stored run alone.
  TStore again(Target);
  again.Migrate();
  again.Migrate();
  EXPECT_EQ(again.SchemaVersion(), 1);
  ASSERT_TRUE(again.Run(id));
  EXPECT_EQ(again.Run(id)->State, "queued");
}

TEST_P(StoreTest, TheSameFileIsOneRunAndItsBytesComeBackWhole) {
  std::string bytes = "ZXREPLAY";
  for (int i = 0; i < 256; ++i) bytes += char(i);  // every byte value, NUL included
  const auto first = Store->Submit(server::Sha256Hex(bytes), "ann", "a", 1, bytes);
  // Name, address and time all differ here; the bytes alone decide that it is the same run, and
  // the first name stays.
  const auto second = Store->Submit(server::Sha256Hex(bytes), "bob", "b", 2, bytes);
  EXPECT_TRUE(first.Created);
  EXPECT_FALSE(second.Created);
  EXPECT_EQ(first.Id, second.Id);
  EXPECT_EQ(Store->Replay(first.Id), bytes);
  EXPECT_EQ(Store->Run(first.Id)->Name, "ann");
  EXPECT_FALSE(Store->Run(first.Id + 1));
}

TEST_P(StoreTest, ALeaseKeepsARunFromOthersUntilItEndsAndTheVerdictIsWrittenOnce) {
  const int64_t id = Add("ZXREPLAY leased");
  // The numbers are the present time and the end of the lease. Time is passed in, so the test
  // moves it without sleeping.
  const auto a = Store->Claim("a", 100, 110);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Id, id);
  EXPECT_EQ(a->Attempts, 1);
  EXPECT_FALSE(Store->Claim("b", 105, 115)) << "taken while a's lease runs";
  // The end is exclusive: at 105 the run is still held, at exactly 110 it is free. Each new holder
  // adds one to the attempts.
  const auto b = Store->Claim("b", 110, 120);  // a's lease has ended: a died, say
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Attempts, 2);
  // A late verdict from the former holder must change nothing. If it were taken, the board would
  // show 50 instead of 70.
  EXPECT_FALSE(Store->Decide(id, "a", true, "", "{}", 111, {{1, "standard", 50, 2}}))
      << "a no longer holds it";
  EXPECT_TRUE(Store->Decide(id, "b", true, "", "{}", 112, {{1, "standard", 70, 3}}));
  // Even the rightful holder cannot decide twice, so the state below stays verified.
  EXPECT_FALSE(Store->Decide(id, "b", false, "again", "", 113, {}));
  EXPECT_EQ(Store->Run(id)->State, "verified");
  const auto board = Store->Board("standard", 10);
  ASSERT_EQ(board.size(), 1u);
  EXPECT_EQ(board[0].Score, 70);
  // Time 1000 is long past b's lease, so only the verdict keeps the run from being handed out.
  EXPECT_FALSE(Store->Claim("c", 1000, 1010)) << "a decided run is not queued";
}

TEST_P(StoreTest, AWorkerThatLostTheAnswerToItsClaimTakesTheSameRunAgain) {
  const int64_t id = Add("ZXREPLAY lost");
  Add("ZXREPLAY next");
  ASSERT_TRUE(Store->Claim("a", 100, 400));  // committed, but say the answer never came
  // The lease of a runs until 400, yet a gets the same run back and not the next one. Otherwise
  // the lost run would wait for its lease to end.
  const auto again = Store->Claim("a", 101, 401);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Id, id);
  EXPECT_NE(Store->Claim("b", 102, 402)->Id, id);
}

TEST_P(StoreTest, ARunGivenBackWaitsForItsRetryTime) {
  const int64_t id = Add("ZXREPLAY retried");
  ASSERT_TRUE(Store->Claim("a", 100, 200));
  // Giving the run back drops the lease that ran until 200 and sets 150 as the earliest time: a
  // claim at 149 finds nothing, one at 150 succeeds.
  Store->Release(id, "a", 150, "the verifier failed");
  EXPECT_FALSE(Store->Claim("b", 149, 249));
  EXPECT_TRUE(Store->Claim("b", 150, 250));
  EXPECT_EQ(Store->Run(id)->Reason, "the verifier failed");
}

TEST_P(StoreTest, WorkersClaimingAtOnceTakeEachRunOnce) {
  constexpr int Runs = 60;
  for (int i = 0; i < Runs; ++i) Add(std::string("ZXREPLAY run ").append(std::to_string(i)));
  std::mutex lock;
  // A multiset keeps duplicates, so a run taken twice would make its size larger than the number
  // of runs.
  std::multiset<int64_t> taken;
  std::vector<std::thread> workers;
  for (int w = 0; w < 6; ++w)
    workers.emplace_back([&, w] {
      TStore own(Target);  // each worker with its connections, as separate processes would be
      std::string me(1, 'w');
      me += std::to_string(w);
      // All runs are added before the threads start and no lease ends at time 100, so an empty
      // claim means that nothing is left to take.
      while (const auto c = own.Claim(me, 100, 1000)) {
        // The verdict comes before the next claim, since a worker that still holds a run would be
        // given that same run again.
        own.Decide(c->Id, me, false, "no", "", 101, {});
        std::lock_guard<std::mutex> hold(lock);
        taken.insert(c->Id);
      }
    });
  for (auto& t : workers) t.join();
  EXPECT_EQ(taken.size(), size_t(Runs));
  EXPECT_EQ(std::set<int64_t>(taken.begin(), taken.end()).size(), size_t(Runs)) << "a run was taken twice";
}

TEST_P(StoreTest, BoardsRankByScoreThenByDate) {
  const int64_t a = Add("ZXREPLAY a"), b = Add("ZXREPLAY b"), c = Add("ZXREPLAY c");
  // Each run needs its own worker name, because a second claim by the same worker returns the run
  // it already holds.
  for (const char* worker : {"a", "b", "c"}) ASSERT_TRUE(Store->Claim(worker, 100, 200));  // in order of id
  // One run can stand on several boards: its second game appears under lives-1 and leaves the
  // standard board alone.
  ASSERT_TRUE(Store->Decide(a, "a", true, "", "{}", 1, {{1, "standard", 10, 1}, {2, "lives-1", 99, 4}}));
  ASSERT_TRUE(Store->Decide(b, "b", true, "", "{}", 1, {{1, "standard", 30, 2}}));
  ASSERT_TRUE(Store->Decide(c, "c", false, "diverged", "", 1, {}));
  EXPECT_EQ(Store->Categories(), (std::vector<std::string>{"lives-1", "standard"}));
  const auto standard = Store->Board("standard", 10);
  ASSERT_EQ(standard.size(), 2u);
  EXPECT_EQ(standard[0].RunId, b);
  EXPECT_EQ(standard[1].RunId, a);
  EXPECT_EQ(Store->Board("lives-1", 10).at(0).Game, 2);
  // Runs are counted, not games: run a has two games but adds one to verified. States with no runs
  // are listed with 0.
  const auto counts = Store->Counts();
  EXPECT_EQ(counts,
            (std::vector<std::pair<std::string, int64_t>>{{"queued", 0}, {"verified", 2}, {"rejected", 1}}));
}

INSTANTIATE_TEST_SUITE_P(Databases, StoreTest, testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
