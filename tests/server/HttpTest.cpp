// zolbarix-server through HTTP, as a client sees it: on SQLite and on the tests' own PostgreSQL.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "Fixture.h"
#include "base/HttpClient.h"
#include "formats/Json.h"

namespace {
using namespace servertest;
using Clock = std::chrono::steady_clock;

// A plain TCP connection to the server, for what a well-behaved client never sends.
class TSocket {
 public:
  // A failed connect is only recorded in Connected, so a test that depends on the connection has
  // to check it. The port and the address go in network byte order, and the address is loopback.
  explicit TSocket(int port) {
    Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Connected = connect(Fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  // The connection lasts as long as the object, so a test holds a client open simply by keeping it
  // in scope.
  ~TSocket() { close(Fd); }
  // MSG_NOSIGNAL matters because the server may already have closed the connection: a write would
  // then raise SIGPIPE and end the whole test program instead of returning false. A partly taken
  // string counts as a failure too.
  bool Send(const std::string& s) { return send(Fd, s.data(), s.size(), MSG_NOSIGNAL) == ssize_t(s.size()); }
  // What the server sends within SECONDS, and whether it closed the connection.
  std::string Receive(double seconds, bool* closed = nullptr, const std::string& until = "") {
    std::string got;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
      pollfd p{Fd, POLLIN, 0};
      // Each wait is cut at 50 ms so that the deadline is looked at again even when nothing
      // arrives. A poll that times out or fails just goes round.
      if (poll(&p, 1, 50) <= 0) continue;
      char b[4096];
      const ssize_t n = recv(Fd, b, sizeof b, 0);
      // Zero is an orderly close and a negative value an error such as a reset; both count as
      // closed. On a timeout the flag is left as it was, so callers set it to false first.
      if (n <= 0) {
        if (closed) *closed = true;
        break;
      }
      got.append(b, size_t(n));
      // The search covers everything received so far, since the marker may be split between two
      // reads. Bytes after the marker can be in the result as well.
      if (!until.empty() && got.find(until) != std::string::npos) break;
    }
    return got;
  }
  int Fd;
  bool Connected;
};

// The head only announces LENGTH. Callers append fewer bytes than that to leave the server waiting
// in the middle of a body.
std::string PostHead(size_t length) {
  return "POST /api/runs?name=ann HTTP/1.1\r\nHost: test\r\nContent-Type: "
         "application/octet-stream\r\nContent-Length: " +
         std::to_string(length) + "\r\n\r\n";
}

class HttpTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string skip;
    if (!PickDatabase(GetParam(), Folder, Db, skip)) GTEST_SKIP() << skip;
  }
  // The options of a case come after the common ones. Db must already be filled in by SetUp.
  std::vector<std::string> Args(std::vector<std::string> more = {}) {
    std::vector<std::string> a{"--db", Db, "--work-dir", Folder.Path(), "--memory", ZX_SERVER_TEST_MEMORY};
    a.insert(a.end(), more.begin(), more.end());
    return a;
  }
  TFolder Folder;
  std::string Db;
};

TEST_P(HttpTest, ASubmissionIsOneRunWhoseFileComesBackWhole) {
  TServer s(Args({"--role", "web"}));
  auto c = s.Client();
  const std::string replay = GoldenReplay("keys");
  const auto first = Submit(c, replay, "Ann");
  ASSERT_TRUE(first);
  ASSERT_EQ(first->status, 202) << first->body;
  const auto j = json::ParseJson(first->body);
  ASSERT_TRUE(j);
  const int64_t id = *(*j)["id"].Integer();
  EXPECT_EQ(first->get_header_value("Location"), "/api/runs/" + std::to_string(id));
  // The same bytes under another name are still accepted with 202, but give the first id and new
  // as false. The name read back below stays Ann.
  const auto again = Submit(c, replay, "Bob");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 202);
  EXPECT_EQ(json::ParseJson(again->body).value()["id"].Integer(), id);
  EXPECT_FALSE(json::ParseJson(again->body).value()["new"].Bool);

  const auto run = json::ParseJson(c.Get(("/api/runs/" + std::to_string(id)).c_str())->body);
  ASSERT_TRUE(run);
  EXPECT_EQ((*run)["state"].Text(), "queued") << "no worker in a web process";
  EXPECT_EQ((*run)["name"].Text(), "Ann");
  EXPECT_EQ(c.Get(("/api/runs/" + std::to_string(id) + "/replay").c_str())->body, replay);
  EXPECT_EQ(c.Get("/api/runs/99/replay")->status, 404);
  EXPECT_EQ(c.Get("/api/boards")->body, "{\"boards\":[]}\n");
  // A board without games can be read although the list of boards above is empty.
  EXPECT_EQ(c.Get("/api/boards/standard")->status, 200);
  EXPECT_EQ(c.Get("/")->status, 200);
}

TEST_P(HttpTest, AServerKilledDuringASubmissionLeavesNoHalfRun) {
  const std::string replay = GoldenReplay("capsules");
  {
    TServer s(Args({"--role", "web"}));
    TSocket sock(s.Port());
    ASSERT_TRUE(sock.Send(PostHead(replay.size()) + replay.substr(0, replay.size() / 2)));
    // The pause gives the server time to take in the first half, so that the kill falls inside the
    // upload and not before it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // SIGKILL cannot be caught, so no shutdown code in the server gets a chance to tidy up.
    s.Kill(SIGKILL);
  }
  // The second server opens the same database and work folder, so anything the killed one left
  // behind would show in the counts.
  TServer s(Args({"--role", "web"}));
  auto c = s.Client();
  EXPECT_EQ(c.Get("/api/stats")->body, "{\"queued\":0,\"verified\":0,\"rejected\":0}\n");
  const auto r = Submit(c, replay, "Ann");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 202);
  EXPECT_EQ(c.Get("/api/stats")->body, "{\"queued\":1,\"verified\":0,\"rejected\":0}\n");
}

INSTANTIATE_TEST_SUITE_P(Databases, HttpTest, testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

struct TRefusal {
  const char* Label;
  std::string Body, Name, Type;
  int Status;
};
TEST(HttpRefusals, EachBadSubmissionHasAClearAnswer) {
  const std::string replay = GoldenReplay("keys");
  // Each case has one thing wrong, so the status belongs to that fault. The name of 17 is one over
  // the limit, and the large body is 8 + 70000 = 70008 bytes against a limit of 65536.
  const TRefusal cases[] = {
      {"no_name", replay, "", "application/octet-stream", 400},
      {"long_name", replay, std::string(17, 'a'), "application/octet-stream", 400},
      {"control_in_name", replay,
       "a\x01"
       "b",
       "application/octet-stream", 400},
      {"not_a_replay", "GIF89a and more bytes", "ann", "application/octet-stream", 400},
      {"empty", "", "ann", "application/octet-stream", 400},
      {"form_body", replay, "ann", "application/x-www-form-urlencoded", 415},
      {"too_large", "ZXREPLAY" + std::string(70000, 'x'), "ann", "application/octet-stream", 413},
  };
  TFolder folder;
  TServer s({"--db", folder / "scores.db", "--role", "web", "--max-body", "65536"});
  auto c = s.Client();
  for (const TRefusal& t : cases) {
    const auto r = c.Post(("/api/runs?name=" + UrlQueryValue(t.Name)).c_str(), t.Body, t.Type.c_str());
    ASSERT_TRUE(r) << t.Label;
    EXPECT_EQ(r->status, t.Status) << t.Label << ": " << r->body;
    const auto j = json::ParseJson(r->body);
    EXPECT_TRUE(j && !(*j)["error"].Text().empty()) << t.Label << ": " << r->body;
  }
  // Malformed ids and a well-formed id that is not stored get the same 404. Run 1 does not exist
  // because every submission above was refused.
  for (const char* path :
       {"/api/runs/0", "/api/runs/abc", "/api/runs/-1", "/api/boards/No%20Such", "/api/runs/1"})
    EXPECT_EQ(c.Get(path)->status, 404) << path;
  EXPECT_EQ(c.Get("/api/stats")->body, "{\"queued\":0,\"verified\":0,\"rejected\":0}\n");
}

TEST(HttpRefusals, TooManySubmissionsFromOneAddressWait) {
  TFolder folder;
  // With a rate of 3, the first three submissions pass and the fourth gets 429. Their bodies
  // differ, so none of them is a repeat of a stored run.
  TServer s({"--db", folder / "scores.db", "--role", "web", "--rate", "3"});
  auto c = s.Client();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Submit(c, "ZXREPLAY-run-" + std::to_string(i) + "-padding", "ann")->status, 202);
  const auto r = Submit(c, "ZXREPLAY-run-3-padding", "ann");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 429);
  // A missing header fails here as well, because stoi throws on an empty string.
  EXPECT_GE(std::stoi(r->get_header_value("Retry-After")), 1);
  EXPECT_EQ(c.Get("/")->status, 200) << "reading is not limited";
}

TEST(HttpFaults, AGigabyteBodyIsRefusedFromItsLength) {
  TFolder folder;
  TServer s({"--db", folder / "scores.db", "--role", "web"});
  TSocket sock(s.Port());
  // The head announces 1 << 30 bytes, 1 GiB, but only 1 MiB and 8 bytes follow. A server that
  // waited for the whole body could not answer within the 10 s below.
  ASSERT_TRUE(sock.Send(PostHead(size_t(1) << 30) + "ZXREPLAY" + std::string(1 << 20, 'x')));
  const std::string answer = sock.Receive(10, nullptr, "\r\n\r\n");
  // Searching backwards from position 0 can match only at the start, so this checks the prefix of
  // the status line.
  EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer.substr(0, 200);
  EXPECT_EQ(s.Client().Get("/")->status, 200);
}

TEST(HttpFaults, SlowAndHalfOpenConnectionsHoldNobodyElseUp) {
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_max < 2200) GTEST_SKIP() << "the file limit is below the connections this case opens";
  // The limit is raised before the server starts, because a child process inherits the limits in
  // force at that moment.
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  TFolder folder;
  // Quiet connections are closed after 10 s: an answer that waited on them would come only then.
  TServer s({"--db", folder / "scores.db", "--role", "web", "--timeout", "10"});
  // A thousand clients that began a request and then went quiet, and one that uploads a byte now
  // and then.
  std::vector<std::unique_ptr<TSocket>> idle;
  for (int i = 0; i < 1000; ++i) {
    idle.push_back(std::make_unique<TSocket>(s.Port()));
    ASSERT_TRUE(idle.back()->Connected) << i;
    // Odd clients stop inside a header name, even ones after the request line. Neither sends the
    // blank line that ends the headers, so no request is ever complete.
    idle.back()->Send(i % 2 ? "GET / HTTP/1.1\r\nHo" : "POST /api/runs?name=a HTTP/1.1\r\n");
  }
  TSocket slow(s.Port());
  // Of the 1000 bytes announced only 8 are sent, so the server is left waiting for 992.
  ASSERT_TRUE(slow.Send(PostHead(1000) + "ZXREPLAY"));
  auto c = s.Client();
  const auto r = c.Get("/api/stats");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  // The answer came while the first of the idle ones, the oldest, is still open.
  bool idleClosed = false;
  // A tenth of a second is enough to see a close that has already happened; otherwise the flag
  // stays false.
  idle.front()->Receive(0.1, &idleClosed);
  EXPECT_FALSE(idleClosed) << "an answer waited on the idle ones";
  // The stalled upload is closed once it has been quiet for the time limit, and never stored;
  // so are the idle ones.
  bool closed = false;
  // The 60 s are only an upper bound, well over the server's 10 s: Receive returns as soon as the
  // connection closes.
  slow.Receive(60, &closed);
  EXPECT_TRUE(closed);
  idle.front()->Receive(60, &idleClosed);
  EXPECT_TRUE(idleClosed);
  EXPECT_EQ(c.Get("/api/stats")->body, "{\"queued\":0,\"verified\":0,\"rejected\":0}\n");
}

}  // namespace
