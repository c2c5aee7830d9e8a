// Runs checked by the server with the game's own verdicts (zolbarix --inspect), end to end: the
// server in one process, its worker playing each run in a child process with limits.
#include <chrono>
#include <cstdio>
#include <thread>

#include "Fixture.h"
#include "server/Json.h"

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
    return r ? server::ParseJson(r->body).value()["id"].Integer().value_or(0) : 0;
  }
  // What the game itself says of REPLAY, in a folder of its own.
  server::TJson Inspect(const std::string& replay) {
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
    return server::ParseJson(out.substr(0, out.find('\n'))).value_or(server::TJson{});
  }
  TFolder Folder;
  std::string Db;
};

TEST_P(VerifyTest, AGoldenRunIsVerifiedWithTheGamesOwnScoreAndRankedOnItsBoard) {
  auto s = Start();
  auto c = s->Client();
  const std::string replay = GoldenReplay("capsules");
  const int64_t id = SubmitOk(c, replay, "<script>alert(1)</script>");
  const auto verdict = server::ParseJson(AwaitVerdict(c, id));
  ASSERT_TRUE(verdict);
  ASSERT_EQ((*verdict)["state"].Text(), "verified") << (*verdict)["reason"].Text();
  const server::TJson expected = Inspect(replay);
  ASSERT_FALSE(expected["games"].Array.empty());
  const auto& games = (*verdict)["facts"]["games"].Array;
  ASSERT_EQ(games.size(), expected["games"].Array.size());
  EXPECT_EQ(games[0]["score"].Integer(), expected["games"].Array[0]["score"].Integer());
  const std::string category = expected["games"].Array[0]["category"].Text();
  const auto board = server::ParseJson(c.Get(("/api/boards/" + category).c_str())->body);
  ASSERT_TRUE(board);
  ASSERT_FALSE((*board)["games"].Array.empty());
  EXPECT_EQ((*board)["games"].Array[0]["run"].Text(), "/api/runs/" + std::to_string(id));
  const std::string page = c.Get("/")->body;
  EXPECT_EQ(page.find("<script>alert"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
}

TEST_P(VerifyTest, ABitFlippedRunIsRejectedWithItsFrame) {
  auto s = Start();
  auto c = s->Client();
  std::string replay = GoldenReplay("gameover");
  replay[replay.size() * 2 / 3] ^= 0x04;
  const int64_t id = SubmitOk(c, replay, "mallory");
  const auto verdict = server::ParseJson(AwaitVerdict(c, id));
  ASSERT_TRUE(verdict);
  EXPECT_EQ((*verdict)["state"].Text(), "rejected");
  const std::string reason = (*verdict)["reason"].Text();
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(reason, Inspect(replay)["reason"].Text()) << "the game's own reason";
  EXPECT_EQ(c.Get("/api/boards")->body, "{\"boards\":[]}\n");
}

TEST_P(VerifyTest, ARunPastItsProcessorTimeIsRejectedForIt) {
  // No processor time beyond the least a run gets: a long golden run cannot finish in it.
  auto s = Start({"--cpu-base", "1", "--cpu-per-hour", "0", "--max-cpu", "1", "--lease", "10"});
  auto c = s->Client();
  std::string replay = GoldenReplay("capsules");
  const int64_t id = SubmitOk(c, replay, "ann");
  const auto verdict = server::ParseJson(AwaitVerdict(c, id));
  ASSERT_TRUE(verdict);
  if ((*verdict)["state"].Text() == "verified") GTEST_SKIP() << "this machine plays the run within a second";
  EXPECT_EQ((*verdict)["state"].Text(), "rejected");
  EXPECT_EQ((*verdict)["reason"].Text().rfind("time limit", 0), 0u) << (*verdict)["reason"].Text();
}

INSTANTIATE_TEST_SUITE_P(Databases, VerifyTest, testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
