/*
 * Sends one recorded run to a score server and waits for the verdict, with the sending split off
 * for use by other callers. SubmitRun checks the name and address, reads the file, hands it to
 * SendRun and then asks the returned address until the state is verified or rejected or time runs
 * out. SendRun turns the answer into a TSent, in which an empty Run means the run was not taken.
 * Failures reach the player as a line on standard error and exit status 1.
 */
#include "shell/Submit.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "base/Files.h"
#include "base/HttpClient.h"
#include "formats/Json.h"

namespace {

constexpr long RequestSeconds = 60;
constexpr double VerdictSeconds = 600;

int Fail(const std::string& what) {
  std::fprintf(stderr, "zolbarix: %s\n", what.c_str());
  return 1;
}

// The server's own words for a refusal, or its status.
// (In a build without a network every answer is no answer: HttpAvailable, known while compiling,
// leaves the reading of answers out of such a program, here and below.)
std::string Refusal(const THttpAnswer& a) {
  // Status 0 means that no answer came, so the client's own error is all there is to tell.
  if (!HttpAvailable || a.Status == 0) return a.Error;
  const auto j = json::ParseJson(a.Body);
  const std::string said = j ? (*j)["error"].Text() : std::string();
  return "the server answered " + std::to_string(a.Status) + (said.empty() ? "" : ": " + said);
}

}  // namespace

bool ScoreServerBase(const std::string& server, std::string& base, std::string& error) {
  base = server.empty() ? DefaultScoreServer : server;
  while (!base.empty() && base.back() == '/') base.pop_back();
  if ((base.rfind("http://", 0) == 0 || base.rfind("https://", 0) == 0) &&
      base.find_first_of("\t\r\n ") == std::string::npos)
    return true;
  error = "the score server's address must begin with http:// or https://, not '" + base + "'";
  return false;
}

TSent SendRun(const std::string& base, const std::string& name, const std::string& bytes,
              long timeoutSeconds) {
  TSent s;
  const THttpAnswer sent =
      HttpRequest(base + "/api/runs?name=" + UrlQueryValue(name), false, bytes, timeoutSeconds);
  // These answers concern the server rather than this run, so a caller with more runs to send
  // should stop. Another refusal, such as 400, leaves Busy false.
  s.Busy = sent.Status == 0 || sent.Status == 429 || sent.Status >= 500;
  if (!HttpAvailable || sent.Status != 202) {
    s.Error = "not taken by " + base + ": " + Refusal(sent);
    return s;
  }
  const auto taken = json::ParseJson(sent.Body);
  const std::string url = taken ? (*taken)["url"].Text() : std::string();
  // The prefix is 10 characters long, so an address of just that length has no id. "/api/runs/42"
  // gives run "42".
  if (url.rfind("/api/runs/", 0) != 0 || url.size() == 10) {
    s.Error = "the answer of " + base + " names no run";
    return s;
  }
  s.Url = url;
  s.Run = url.substr(10);
  return s;
}

int SubmitRun(const std::string& file, const std::string& server, const std::string& name) {
  if (name.empty()) return Fail("--submit needs your name: --name NAME, or name = NAME in the preferences");
  std::string base, error;
  if (!ScoreServerBase(server, base, error)) return Fail(error);
  std::string bytes;
  try {
    const std::vector<uint8_t> data = ReadWholeFile(file, 64u << 20, true);
    bytes.assign(data.begin(), data.end());
  } catch (const EInOutError& e) {
    return Fail(file + ": " + e.what());
  }
  const TSent sent = SendRun(base, name, bytes, RequestSeconds);
  if (!HttpAvailable || sent.Run.empty()) return Fail(file + ": " + sent.Error);
  const std::string& url = sent.Url;
  std::printf("%s: sent to %s as run %s; waiting for its verdict\n", file.c_str(), base.c_str(),
              sent.Run.c_str());
  // Shows the line before the wait, even when the output is buffered.
  std::fflush(stdout);

  // The steady clock keeps the limit right when the system time is changed.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(VerdictSeconds);
  while (std::chrono::steady_clock::now() < until) {
    const THttpAnswer a = HttpRequest(base + url, true, "", RequestSeconds);
    // Any other status or an unreadable body leaves the state empty, and the loop asks again, so
    // one failed request doesn't end the wait.
    const auto run = a.Status == 200 ? json::ParseJson(a.Body) : std::nullopt;
    const std::string state = run ? (*run)["state"].Text() : std::string();
    if (state == "verified") {
      for (const json::TJson& g : (*run)["facts"]["games"].Array)
        std::printf("game %lld: score %lld, level %lld, %s\n",
                    static_cast<long long>(g["index"].Integer().value_or(0)),
                    static_cast<long long>(g["score"].Integer().value_or(0)),
                    static_cast<long long>(g["level"].Integer().value_or(0)), g["category"].Text().c_str());
      std::printf("%s: verified by %s\n", file.c_str(), base.c_str());
      return 0;
    }
    // A state that isn't empty can only have come from a parsed answer, so run holds a value here.
    if (state == "rejected") return Fail(file + ": rejected by " + base + ": " + (*run)["reason"].Text());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  return Fail(file + ": no verdict from " + base + " within " + std::to_string(int(VerdictSeconds)) + " s");
}
