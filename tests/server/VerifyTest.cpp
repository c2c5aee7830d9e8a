// Runs checked by the server with the game's own verdicts (zolbarix --inspect), end to end: the
// server in one process, its worker playing each run in a child process with limits.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <thread>

#include "Fixture.h"
#include "formats/Json.h"

namespace {
using namespace servertest;

class VerifyTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string why;
    if (!GameInspects(why)) GTEST_SKIP() << why;
    std::string skip;
    if (!PickDatabase(GetParam(), Folder, Db, skip)) GTEST_SKIP() << skip;
  }
  std::unique_ptr<TServer> Start(std::vector<std::string> more = {}) {
    std::vector<std::string> a{"--db",       Db,
                               "--work-dir", Folder.Path(),
                               "--memory",   ZX_SERVER_TEST_MEMORY,
                               "--game",     ZX_GAME_PROGRAM,
                               "--archive",  ZX_WAD_PATH};
    a.insert(a.end(), more.begin(), more.end());
    return std::make_unique<TServer>(a);
  }
  int64_t SubmitOk(httplib::Client& c, const std::string& replay, const std::string& name) {
    const auto r = Submit(c, replay, name);
    EXPECT_TRUE(r && r->status == 202) << (r ? r->body : "no answer");
    return r ? json::ParseJson(r->body).value()["id"].Integer().value_or(0) : 0;
  }
  // What the game itself says of REPLAY, in a folder of its own.
  json::TJson Inspect(const std::string& replay) {
    TFolder own;
    FILE* f = std::fopen((own / "run.zxr").c_str(), "wb");
    std::fwrite(replay.data(), 1, replay.size(), f);
    std::fclose(f);
    const std::string command =
        "cd '" + own.Path() + "' && cp '" ZX_WAD_PATH "' . && '" ZX_GAME_PROGRAM "' --inspect run.zxr";
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    char b[4096];
    while (size_t n = std::fread(b, 1, sizeof b, p)) out.append(b, n);
    pclose(p);
    return json::ParseJson(out.substr(0, out.find('\n'))).value_or(json::TJson{});
  }
  TFolder Folder;
  std::string Db;
};

TEST_P(VerifyTest, AGoldenRunIsVerifiedWithTheGamesOwnScoreAndRankedOnItsBoard) {
  auto s = Start();
  auto c = s->Client();
  const std::string replay = GoldenReplay("capsules");
  const int64_t id = SubmitOk(c, replay, "<script>alert(1)");
  const auto verdict = json::ParseJson(AwaitVerdict(c, id));
  ASSERT_TRUE(verdict);
  ASSERT_EQ((*verdict)["state"].Text(), "verified") << (*verdict)["reason"].Text();
  const json::TJson expected = Inspect(replay);
  ASSERT_FALSE(expected["games"].Array.empty());
  const auto& games = (*verdict)["facts"]["games"].Array;
  ASSERT_EQ(games.size(), expected["games"].Array.size());
  EXPECT_EQ(games[0]["score"].Integer(), expected["games"].Array[0]["score"].Integer());
  const std::string category = expected["games"].Array[0]["category"].Text();
  const auto board = json::ParseJson(c.Get(("/api/boards/" + category).c_str())->body);
  ASSERT_TRUE(board);
  ASSERT_FALSE((*board)["games"].Array.empty());
  EXPECT_EQ((*board)["games"].Array[0]["run"].Text(), "/api/runs/" + std::to_string(id));
  const std::string page = c.Get("/")->body;
  EXPECT_EQ(page.find("<script>alert"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(1)</td>"), std::string::npos);
}

TEST_P(VerifyTest, ABitFlippedRunIsRejectedWithItsFrame) {
  auto s = Start();
  auto c = s->Client();
  std::string replay = GoldenReplay("gameover");
  replay[12000] ^= 0x01;  // an input of the first game: from there it plays another way
  const int64_t id = SubmitOk(c, replay, "mallory");
  const auto verdict = json::ParseJson(AwaitVerdict(c, id));
  ASSERT_TRUE(verdict);
  EXPECT_EQ((*verdict)["state"].Text(), "rejected");
  const std::string reason = (*verdict)["reason"].Text();
  EXPECT_NE(reason.find("frame 1800"), std::string::npos) << reason;
  EXPECT_EQ(reason, Inspect(replay)["reason"].Text()) << "the game's own reason";
  EXPECT_EQ(c.Get("/api/boards")->body, "{\"boards\":[]}\n");
}

TEST_P(VerifyTest, ARunOnAnotherBoardLandsOnItsOwn) {
  auto s = Start();
  auto c = s->Client();
  const int64_t id = SubmitOk(c, GoldenReplay("levelfile"), "Ann");
  const auto verdict = json::ParseJson(AwaitVerdict(c, id));
  ASSERT_TRUE(verdict);
  ASSERT_EQ((*verdict)["state"].Text(), "verified") << (*verdict)["reason"].Text();
  const auto lives1 = json::ParseJson(c.Get("/api/boards/lives-1")->body);
  ASSERT_TRUE(lives1);
  ASSERT_EQ((*lives1)["games"].Array.size(), 1u);
  EXPECT_EQ((*lives1)["games"].Array[0]["name"].Text(), "Ann");
  EXPECT_TRUE(json::ParseJson(c.Get("/api/boards/standard")->body).value()["games"].Array.empty());
}

// zolbarix --submit against the server: the verdict printed when it comes, and its exit status.
TEST_P(VerifyTest, TheGameSubmitsARunAndPrintsItsVerdict) {
  auto s = Start();
  std::string flipped = GoldenReplay("gameover");
  flipped[12000] ^= 0x01;
  FILE* f = std::fopen((Folder / "flipped.zxr").c_str(), "wb");
  std::fwrite(flipped.data(), 1, flipped.size(), f);
  std::fclose(f);
  struct TCase {
    std::string File, Name;
    int Status;
    std::string Says;
  };
  const std::string server = "http://127.0.0.1:" + std::to_string(s->Port());
  for (const TCase& c :
       {TCase{std::string(ZX_SOURCE_DIR) + "/tests/replay/levelfile.zxr", "Ann", 0,
              "game 1: score 9, level 1, lives-1"},
        TCase{Folder / "flipped.zxr", "Bob", 1, "rejected by " + server + ": replay diverges at frame 1800"},
        // A name the server would refuse is refused by the game before anything is sent.
        TCase{Folder / "flipped.zxr", " Bob", 2,
              "option '--name' takes 1 to 16 printable ASCII characters"}}) {
    const std::string command = "XDG_CONFIG_HOME=/nonexistent '" ZX_GAME_PROGRAM "' --submit '" + c.File +
                                "' --server " + server + " --name '" + c.Name + "' 2>&1";
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    char b[4096];
    while (size_t n = std::fread(b, 1, sizeof b, p)) out.append(b, n);
    const int status = pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), c.Status) << out;
    EXPECT_NE(out.find(c.Says), std::string::npos) << out;
  }
}

INSTANTIATE_TEST_SUITE_P(Databases, VerifyTest, testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

// A golden run with its end record taken off and FRAMES idle frames after it, 64 to a byte: a
// small file that plays a long time.
std::string LongRun(int frames) {
  std::string d = GoldenReplay("keys");
  auto varEnd = [&](size_t i) {
    while (i < d.size() && (uint8_t(d[i]) & 0x80)) ++i;
    return i + 1;
  };
  for (size_t p = d.size() - 12; p > d.size() - 40; --p)
    if (uint8_t(d[p]) == 0x0E && varEnd(varEnd(p + 1)) + 10 == d.size()) {
      d.resize(p);
      break;
    }
  return d + std::string(size_t(frames / 64), '\x7f');
}

class LongRunTest : public VerifyTest {};

TEST_P(LongRunTest, SixHundredThousandFramesFromAFewKilobytesPlayWithinTheirLimitOrAreCutThere) {
  const std::string replay = LongRun(640000);
  ASSERT_LT(replay.size(), 22000u);
  // The limit for its size: 2 s and 10 s an hour of the frames its bytes can hold, about a minute.
  // The sanitizers' game plays several times slower than that: there the cut at a second alone.
  if (!ZX_SERVER_TEST_SANITIZED) {
    auto s = Start();
    auto c = s->Client();
    const auto verdict = json::ParseJson(AwaitVerdict(c, SubmitOk(c, replay, "ann"), 150));
    ASSERT_TRUE(verdict);
    EXPECT_EQ((*verdict)["state"].Text(), "rejected");
    EXPECT_NE((*verdict)["reason"].Text().find("no end record"), std::string::npos)
        << (*verdict)["reason"].Text();
    EXPECT_EQ((*verdict)["facts"]["frames"].Integer().value_or(0) / 1000, 641) << "played to its last frame";
  }
  // With a second of processor time at most, the same file is stopped there.
  TFolder other;
  Db = other / "scores.db";
  auto s = Start({"--cpu-base", "1", "--cpu-per-hour", "0", "--max-cpu", "1", "--lease", "10"});
  auto c = s->Client();
  const auto verdict = json::ParseJson(AwaitVerdict(c, SubmitOk(c, replay, "ann")));
  ASSERT_TRUE(verdict);
  EXPECT_EQ((*verdict)["state"].Text(), "rejected");
  EXPECT_EQ((*verdict)["reason"].Text().rfind("time limit", 0), 0u) << (*verdict)["reason"].Text();
}

// The pid of a child of PARENT, or 0.
int ChildOf(int parent) {
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(e.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    int ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent) return std::atoi(e.path().filename().c_str());
  }
  return 0;
}

TEST_P(LongRunTest, AWorkerKilledMidJobHasItsRunVerifiedOnceByAnotherWhenTheLeaseEnds) {
  auto web = Start({"--role", "web"});
  auto c = web->Client();
  const std::vector<std::string> worker{"--role", "worker", "--max-cpu", "5", "--lease", "16"};
  auto first = Start(worker);
  const int64_t id = SubmitOk(c, LongRun(320000), "ann");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ChildOf(first->Pid()) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_NE(ChildOf(first->Pid()), 0) << "the worker never started the verifier";
  first->Kill(SIGKILL);
  auto second = Start(worker);
  const auto verdict = json::ParseJson(AwaitVerdict(c, id, 60));
  ASSERT_TRUE(verdict);
  EXPECT_NE((*verdict)["state"].Text(), "queued");
  EXPECT_EQ((*verdict)["attempts"].Integer(), 2) << "taken again once, after the lease";
  EXPECT_EQ(c.Get("/api/stats")->body, "{\"queued\":0,\"verified\":0,\"rejected\":1}\n");
}

INSTANTIATE_TEST_SUITE_P(Databases, LongRunTest, testing::Values("sqlite"),
                         [](const auto& info) { return info.param; });

}  // namespace

namespace {
using namespace servertest;

// The database stops as in a crash and starts again while 500 submissions (150 under the
// sanitizers, whose every check of a run costs ten times as much) come in from eight clients,
// each trying again (as a client should) when an answer fails. Every run answered with a 202
// ends verified or rejected, once, and none is lost.
TEST(DatabaseRestart, EveryAcceptedRunOfABurstIsDecidedOnce) {
  std::string why;
  if (!GameInspects(why)) GTEST_SKIP() << why;
  if (!TCluster::Get().Available()) GTEST_SKIP() << TCluster::Get().Skip();
  TFolder folder;
  const std::string db = TCluster::Get().FreshDatabase();
  TServer s({"--db", db, "--work-dir", folder.Path(), "--memory", ZX_SERVER_TEST_MEMORY, "--game",
             ZX_GAME_PROGRAM, "--archive", ZX_WAD_PATH, "--rate", "0", "--workers", "4"});
  constexpr int Runs = ZX_SERVER_TEST_SANITIZED ? 150 : 500, Clients = 8;
  // A golden run with frames after its end record (which nothing plays): 500 files, one game.
  const std::string base = GoldenReplay("keys");
  std::atomic<int> next{0}, accepted{0}, retries{0};
  std::mutex lock;
  std::set<int64_t> ids;
  std::vector<std::thread> clients;
  for (int k = 0; k < Clients; ++k)
    clients.emplace_back([&] {
      auto c = s.Client();
      for (int i; (i = next++) < Runs;) {
        const std::string replay = base + char(0x40 + i % 64) + char(0x40 + i / 64);
        for (int attempt = 0; attempt < 100; ++attempt) {
          const auto r = Submit(c, replay, "burst");
          if (r && r->status == 202) {
            std::lock_guard<std::mutex> hold(lock);
            ids.insert(json::ParseJson(r->body).value()["id"].Integer().value_or(0));
            ++accepted;
            break;
          }
          ++retries;
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
      }
    });
  while (next < Runs / 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  TCluster::Get().Stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(TCluster::Get().Start());
  for (auto& t : clients) t.join();
  EXPECT_EQ(accepted, Runs);
  EXPECT_EQ(ids.size(), size_t(Runs));
  auto c = s.Client();
  std::string stats;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  while (std::chrono::steady_clock::now() < until) {
    const auto r = c.Get("/api/stats");
    if (r && r->status == 200 && (stats = r->body).find("\"queued\":0,") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  const auto counts = json::ParseJson(stats);
  ASSERT_TRUE(counts) << stats;
  EXPECT_EQ((*counts)["queued"].Integer(), 0);
  EXPECT_EQ((*counts)["verified"].Integer().value_or(0) + (*counts)["rejected"].Integer().value_or(0), Runs)
      << stats;
  EXPECT_EQ((*counts)["verified"].Integer(), Runs) << stats;
}

}  // namespace
