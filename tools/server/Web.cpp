/*
 * Serves the submission of runs, their state and replays, the boards and a page of them over HTTP,
 * with cpp-httplib below and the store behind. A POST first passes a check of its headers, then
 * the rate limit and the checks of name and replay, before it reaches the store; reads go from the
 * route to the store and come back as JSON, bytes or HTML. Handlers run on many threads at once,
 * so the limiter and the connection queue guard their state with locks. Bind must succeed before
 * Serve is called.
 */
#include "server/Web.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "formats/Json.h"
#include "server/Page.h"
#include "server/Request.h"

namespace server {
using json::JsonString;
using json::ParseJson;
using json::TJson;
namespace {

// A thread for every connection, up to a cap; connections past it wait for a thread. The pool
// of cpp-httplib has a fixed few threads, which a thousand idle connections would all hold.
class TConnectionThreads : public httplib::TaskQueue {
 public:
  // The cap must be at least 1: a waiting connection is taken up only by a thread that has
  // finished another one.
  explicit TConnectionThreads(size_t cap) : Cap(cap) {}
  ~TConnectionThreads() override { shutdown(); }
  void enqueue(std::function<void()> fn) override {
    std::unique_lock<std::mutex> hold(Lock);
    if (Running >= Cap) {
      Waiting.push_back(std::move(fn));
      return;
    }
    // Counted under the lock before the thread exists, so that shutdown cannot miss a thread that
    // is just starting. With a cap of 2 and two running, a third connection goes to Waiting.
    ++Running;
    std::thread([this, fn = std::move(fn)]() mutable { Run(std::move(fn)); }).detach();
  }
  // The threads are detached, so the count stands in for joining them. Running falls only when
  // Waiting is empty, so the connections still queued are served too before this returns. A second
  // call, from the destructor, finds 0 and returns at once.
  void shutdown() override {
    std::unique_lock<std::mutex> hold(Lock);
    Done.wait(hold, [&] { return Running == 0; });
  }

 private:
  void Run(std::function<void()> fn) {
    while (true) {
      fn();
      std::unique_lock<std::mutex> hold(Lock);
      if (Waiting.empty()) {
        --Running;
        // Notified with the lock still held: shutdown cannot wake and let the pool be destroyed
        // until this thread has let go of it.
        Done.notify_all();
        return;
      }
      fn = std::move(Waiting.front());
      Waiting.pop_front();
    }
  }
  size_t Cap;
  size_t Running = 0;
  std::deque<std::function<void()>> Waiting;
  std::mutex Lock;
  std::condition_variable Done;
};

// Submissions from one address: a bucket of PERMINUTE tokens, filled again at that rate.
class TRateLimiter {
 public:
  explicit TRateLimiter(int perMinute) : PerMinute(perMinute) {}
  // True when ADDRESS may submit now; else SECONDS says how long until it may.
  bool Allow(const std::string& address, int& seconds) {
    // Zero or less turns the limit off, and seconds is left as it was.
    if (PerMinute <= 0) return true;
    // The steady clock does not jump when the system time is set, so nobody gains or loses tokens
    // by it.
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::lock_guard<std::mutex> hold(Lock);
    if (Buckets.size() > 100000) Buckets.clear();  // a flood of addresses costs a reset, not memory
    // A new address starts with a full bucket; for a known one try_emplace changes nothing.
    auto [it, fresh] = Buckets.try_emplace(address, TBucket{double(PerMinute), now});
    TBucket& b = it->second;
    // Refills for the time since the last call, up to a full bucket. At 6 a minute, 5 seconds add
    // half a token. A refused call also moves Time on, but what it earned stays in Tokens.
    b.Tokens = std::min(double(PerMinute), b.Tokens + (now - b.Time) * PerMinute / 60.0);
    b.Time = now;
    if (b.Tokens >= 1) {
      b.Tokens -= 1;
      return true;
    }
    // Rounded up so that a client who waits this long is not too early: at 6 a minute with 0.25
    // tokens left, 7.5 seconds are needed and 8 are told.
    seconds = int((1 - b.Tokens) * 60.0 / PerMinute) + 1;
    return false;
  }

 private:
  struct TBucket {
    double Tokens;
    double Time;
  };
  int PerMinute;
  std::mutex Lock;
  std::map<std::string, TBucket> Buckets;
};

// The body must be finished JSON already; nothing is escaped here. Text from outside goes through
// JsonString first, as in Error.
void Json(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_content(body + "\n", "application/json");
}
void Error(httplib::Response& res, int status, const std::string& why) {
  Json(res, status, "{\"error\":" + JsonString(why) + "}");
}

// BoardLimit is for one board asked for by name; PageLimit is for each board where all are shown
// together.
constexpr int64_t BoardLimit = 100, PageLimit = 10;

}  // namespace

struct TWebServer::TImpl {
  TImpl(TWebSettings s, TStore& store, std::function<void()> submitted)
      : Settings(std::move(s)),
        Store(store),
        Submitted(std::move(submitted)),
        Limiter(Settings.SubmitsPerMinute) {
    const size_t cap = Settings.MaxConnections;
    // The library owns the queue it gets from here and deletes it. The cap is captured by value,
    // so the factory does not depend on this object.
    Http.new_task_queue = [cap] { return new TConnectionThreads(cap); };
    Http.set_read_timeout(Settings.TimeoutSeconds, 0);
    Http.set_write_timeout(Settings.TimeoutSeconds, 0);
    Http.set_keep_alive_timeout(Settings.TimeoutSeconds);
    // After this many requests a connection is closed, which frees its thread for one that waits.
    Http.set_keep_alive_max_count(100);
    Http.set_payload_max_length(Settings.MaxBody);
    // A body too large is refused from its declared length, before a byte of it is read.
    Http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (req.method != "POST") return httplib::Server::HandlerResponse::Unhandled;
      // The library would parse such a body into request parameters instead of leaving it whole.
      // Only the start is compared, so a charset after the type changes nothing.
      if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
        Error(res, 415, "send the replay as the body itself (Content-Type: application/octet-stream)");
      } else if (!req.has_header("Content-Length")) {
        Error(res, 411, "a submission needs a Content-Length");
      } else {
        const std::string length = req.get_header_value("Content-Length");
        // At most 18 digits always fit, so stoull cannot throw. A length that is empty or not all
        // digits ends in the same 413 as one too large.
        const bool digits = !length.empty() && length.size() < 19 &&
                            length.find_first_not_of("0123456789") == std::string::npos;
        if (digits && std::stoull(length) <= Settings.MaxBody)
          return httplib::Server::HandlerResponse::Unhandled;
        Error(res, 413, "the body is larger than " + std::to_string(Settings.MaxBody) + " bytes");
      }
      // The body has not been read. On a connection kept open its bytes would be taken for the
      // next request.
      res.set_header("Connection", "close");
      return httplib::Server::HandlerResponse::Handled;
    });
    Http.Post("/api/runs", [this](const httplib::Request& req, httplib::Response& res) { Submit(req, res); });
    // The pattern must match the whole path and its group takes no slash, so a path ending in
    // /replay goes to the next route and not to this one.
    Http.Get(R"(/api/runs/([^/]+))",
             [this](const httplib::Request& req, httplib::Response& res) { Run(req, res); });
    Http.Get(R"(/api/runs/([^/]+)/replay)",
             [this](const httplib::Request& req, httplib::Response& res) { Replay(req, res); });
    Http.Get("/api/boards", [this](const httplib::Request&, httplib::Response& res) { Boards(res); });
    Http.Get(R"(/api/boards/([^/]+))",
             [this](const httplib::Request& req, httplib::Response& res) { Board(req, res); });
    Http.Get("/api/stats", [this](const httplib::Request&, httplib::Response& res) { Stats(res); });
    Http.Get("/", [this](const httplib::Request&, httplib::Response& res) { Page(res); });
    if (!Settings.WebRoot.empty()) Http.set_mount_point("/play", Settings.WebRoot);
    // Whatever a handler throws becomes a 503 with Retry-After, so that a client treats it as
    // passing and tries again. The handlers therefore need no catch of their own around the store.
    Http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
      std::string why = "internal error";
      try {
        std::rethrow_exception(ep);
      } catch (const EDbError& e) {
        why = "the database is not available: " + std::string(e.what());
      } catch (const std::exception& e) {
        why = e.what();
      }
      Error(res, 503, why);
      res.set_header("Retry-After", "1");
    });
  }

  // The limiter comes first, so a submission with a bad name or replay costs a token as well. The
  // answer is 202, since the run is stored but not yet verified.
  void Submit(const httplib::Request& req, httplib::Response& res) {
    int wait = 0;
    if (!Limiter.Allow(req.remote_addr, wait)) {
      res.set_header("Retry-After", std::to_string(wait));
      return Error(res, 429,
                   "too many submissions from this address: " + std::to_string(Settings.SubmitsPerMinute) +
                       " a minute");
    }
    const std::string name = req.get_param_value("name");
    if (const std::string why = NameProblem(name); !why.empty()) return Error(res, 400, why);
    if (const std::string why = ReplayProblem(req.body); !why.empty()) return Error(res, 400, why);
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    const auto run = Store.Submit(Sha256Hex(req.body), name, req.remote_addr, now.count(), req.body);
    // Called for a new run only: the same bytes sent again add no work, and the client gets the
    // earlier id with "new" false. The callback may be empty.
    if (run.Created && Submitted) Submitted();
    const std::string url = "/api/runs/" + std::to_string(run.Id);
    res.set_header("Location", url);
    Json(res, 202,
         "{\"id\":" + std::to_string(run.Id) + ",\"url\":\"" + url +
             "\",\"new\":" + (run.Created ? "true" : "false") + "}");
  }

  void Run(const httplib::Request& req, httplib::Response& res) {
    const auto id = ParseRunId(req.matches[1]);
    // An id that does not parse is answered like one that is not there, without asking the store.
    const auto run = id ? Store.Run(*id) : std::nullopt;
    if (!run) return Error(res, 404, "no such run");
    std::string body = "{\"id\":" + std::to_string(run->Id) + ",\"state\":" + JsonString(run->State) +
                       ",\"name\":" + JsonString(run->Name) + ",\"submitted\":\"" + DateOf(run->Submitted) +
                       "\",\"size\":" + std::to_string(run->Size) +
                       ",\"attempts\":" + std::to_string(run->Attempts) + ",\"replay\":\"/api/runs/" +
                       std::to_string(run->Id) + "/replay\"";
    // A queued run shows its reason too when it has one, so a client can see why it is still
    // waiting.
    if (run->State != "verified" && !run->Reason.empty()) body += ",\"reason\":" + JsonString(run->Reason);
    // The verifier's own object, as it printed it (the reader checked it is JSON).
    if (run->State != "queued" && !run->Facts.empty() && ParseJson(run->Facts))
      body += ",\"facts\":" + run->Facts;
    Json(res, 200, body + "}");
  }

  void Replay(const httplib::Request& req, httplib::Response& res) {
    const auto id = ParseRunId(req.matches[1]);
    const auto bytes = id ? Store.Replay(*id) : std::nullopt;
    if (!bytes) return Error(res, 404, "no such run");
    res.set_header("Content-Disposition", "attachment; filename=\"run-" + std::to_string(*id) + ".zxr\"");
    res.set_content(*bytes, "application/octet-stream");
  }

  TBoards AllBoards(int64_t limit) {
    TBoards boards;
    // One call to the store for the names and one more for each board, so the cost of the page
    // grows with the number of categories.
    for (const std::string& c : Store.Categories()) boards.emplace_back(c, Store.Board(c, limit));
    return boards;
  }
  static std::string BoardJson(const std::string& category, const std::vector<TBoardEntry>& entries,
                               bool watch) {
    std::string body = "{\"category\":" + JsonString(category) + ",\"games\":[";
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i) body += ',';
      // Positions count from 1, in the order the store returned the entries.
      body += EntryJson(entries[i], i + 1, watch);
    }
    return body + "]}";
  }
  void Boards(httplib::Response& res) {
    std::string body = "{\"boards\":[";
    bool first = true;
    for (const auto& [category, entries] : AllBoards(PageLimit)) {
      if (!first) body += ',';
      body += BoardJson(category, entries, Watch());
      first = false;
    }
    Json(res, 200, body + "]}");
  }
  void Board(const httplib::Request& req, httplib::Response& res) {
    const std::string category = req.matches[1];
    if (!ValidCategory(category)) return Error(res, 404, "no such board");
    Json(res, 200, BoardJson(category, Store.Board(category, BoardLimit), Watch()));
  }
  void Stats(httplib::Response& res) {
    std::string body = "{";
    for (const auto& [state, n] : Store.Counts()) {
      // The body starts as a single brace, so a longer one already holds a state and needs a
      // comma.
      if (body.size() > 1) body += ',';
      body += JsonString(state) + ":" + std::to_string(n);
    }
    Json(res, 200, body + "}");
  }
  void Page(httplib::Response& res) {
    // The browser may load nothing and run no script; only styles written into the page work. A
    // script or picture added to the page needs a change here as well.
    res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    res.set_content(HallOfFamePage(AllBoards(PageLimit), Watch()), "text/html; charset=utf-8");
  }
  // True under the same condition that mounts /play, so the pages and the JSON learn whether the
  // game is served here.
  bool Watch() const { return !Settings.WebRoot.empty(); }

  // Must stay above Limiter, whose initialiser reads it: members are initialised in the order they
  // are declared. Http stands below what its handlers use, and so is destroyed before it.
  TWebSettings Settings;
  // Held by reference, so the store must outlive the server.
  TStore& Store;
  std::function<void()> Submitted;
  TRateLimiter Limiter;
  httplib::Server Http;
  int Port = 0;
};

TWebServer::TWebServer(TWebSettings settings, TStore& store, std::function<void()> submitted)
    : Impl(std::make_unique<TImpl>(std::move(settings), store, std::move(submitted))) {}
// Defined here because the unique_ptr needs the complete TImpl to delete it.
TWebServer::~TWebServer() = default;

namespace {

// cpp-httplib listens with a queue of 5 connections not yet accepted, so that a burst of new
// clients waits on the kernel's retries. Listening again on the same socket only makes its queue
// longer: the socket is found among this process's files by its port.
void LengthenListenQueue(int port) {
  DIR* d = opendir("/proc/self/fd");
  if (!d) return;
  while (dirent* e = readdir(d)) {
    const int fd = std::atoi(e->d_name);
    // Leaves the standard streams alone, and also skips "." and "..", for which atoi gives 0.
    if (fd <= 2) continue;
    int listening = 0;
    socklen_t size = sizeof listening;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // An ordinary file fails the first call and a connected socket is not listening, so only
    // listening sockets get further.
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      continue;
    const int bound = address.ss_family == AF_INET6
                          ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
                          : ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    // The kernel cuts 4096 down to its own limit, net.core.somaxconn, where that is lower.
    if (bound == port) listen(fd, 4096);
  }
  closedir(d);
}

}  // namespace

// Port 0 lets the system choose, and the chosen port is returned. A result of 0 or less means the
// bind failed. The queue is lengthened only after success, when the socket is there to be found.
int TWebServer::Bind() {
  if (Impl->Settings.Port == 0) Impl->Port = Impl->Http.bind_to_any_port(Impl->Settings.Listen);
  else
    Impl->Port =
        Impl->Http.bind_to_port(Impl->Settings.Listen, Impl->Settings.Port) ? Impl->Settings.Port : 0;
  if (Impl->Port > 0) LengthenListenQueue(Impl->Port);
  return Impl->Port;
}
// Blocks the calling thread until Stop is called from another one.
void TWebServer::Serve() { Impl->Http.listen_after_bind(); }
void TWebServer::Stop() { Impl->Http.stop(); }

}  // namespace server
