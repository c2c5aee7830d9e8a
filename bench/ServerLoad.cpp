// The score server's load for make bench-server (scripts/bench-server.sh):
//
//   server_load submit URL RUNS CLIENTS REPLAY...   RUNS files from CLIENTS at once: accepted a
//                                                   second, latency median and p99. A REPLAY may be
//                                                   a folder (its .zxr files by name); the files are
//                                                   sent in turn, as they are, and again past the
//                                                   last one with frames after the end record
//   server_load await URL RUNS                      waits until RUNS runs are decided: seconds
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "formats/Json.h"

namespace {
using Clock = std::chrono::steady_clock;

httplib::Client Connect(const std::string& url) {
  httplib::Client c(url);
  c.set_read_timeout(60, 0);
  c.set_connection_timeout(30, 0);
  return c;
}

int Submit(const std::string& url, int runs, int clients, const std::vector<std::string>& replays) {
  std::atomic<int> next{0}, refused{0};
  std::mutex lock;
  std::vector<double> latencies;
  const auto started = Clock::now();
  std::vector<std::thread> threads;
  for (int k = 0; k < clients; ++k)
    threads.emplace_back([&] {
      auto c = Connect(url);
      for (int i; (i = next++) < runs;) {
        // Past the last file, frame runs after the end record make each one sent again distinct
        // without changing what it plays.
        std::string body = replays[size_t(i) % replays.size()];
        if (size_t(i) >= replays.size())
          for (int v = i + 1; v > 0; v /= 64) body += char(0x40 + v % 64);
        const auto t = Clock::now();
        const auto r = c.Post("/api/runs?name=bench", body, "application/octet-stream");
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
        if (!r || r->status != 202) ++refused;
        std::lock_guard<std::mutex> hold(lock);
        latencies.push_back(ms);
      }
    });
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::sort(latencies.begin(), latencies.end());
  std::printf(
      "submitted %d runs from %d clients in %.2f s: %.0f accepted a second, latency median %.1f ms, p99 %.1f "
      "ms, %d refused\n",
      runs, clients, seconds, (runs - refused) / seconds, latencies[latencies.size() / 2],
      latencies[latencies.size() * 99 / 100], refused.load());
  return refused ? 1 : 0;
}

int Await(const std::string& url, int runs) {
  auto c = Connect(url);
  const auto started = Clock::now();
  while (true) {
    const auto r = c.Get("/api/stats");
    const auto j = r && r->status == 200 ? json::ParseJson(r->body) : std::nullopt;
    if (j && (*j)["verified"].Integer().value_or(0) + (*j)["rejected"].Integer().value_or(0) >= runs) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::printf("%.3f\n", std::chrono::duration<double>(Clock::now() - started).count());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() >= 5 && a[0] == "submit") {
    std::vector<std::string> files, replays;
    for (size_t i = 4; i < a.size(); ++i) {
      if (!std::filesystem::is_directory(a[i])) {
        files.push_back(a[i]);
        continue;
      }
      std::vector<std::string> inside;
      for (const auto& e : std::filesystem::directory_iterator(a[i]))
        if (e.path().extension() == ".zxr") inside.push_back(e.path().string());
      std::sort(inside.begin(), inside.end());
      files.insert(files.end(), inside.begin(), inside.end());
    }
    for (const std::string& f : files) {
      std::ifstream in(f, std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      replays.push_back(s.str());
    }
    return Submit(a[1], std::stoi(a[2]), std::stoi(a[3]), replays);
  }
  if (a.size() == 3 && a[0] == "await") return Await(a[1], std::stoi(a[2]));
  std::fputs("usage: server_load submit URL RUNS CLIENTS REPLAY... | await URL RUNS\n", stderr);
  return 2;
}
