/*
 * Runs a worker's cycle of claim, verify and decide. RunWorker repeats WorkOnce until its stop
 * flag is set. WorkOnce claims a run, has VerifyRun check its replay, then writes a decision or
 * releases the run for a later try. When a pass finds nothing or throws, the worker sleeps in
 * TWakeUp until a poke, the stop flag or the poll time.
 */
#include "server/Worker.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

namespace server {
namespace {

// Wall-clock seconds, because lease times in the store are compared across processes; a steady
// clock has no epoch they share.
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void TWakeUp::Poke() {
  std::lock_guard<std::mutex> hold(Lock);
  ++Pokes;
  Changed.notify_all();
}

void TWakeUp::Wait(double seconds, const std::atomic<bool>& stop) {
  std::unique_lock<std::mutex> hold(Lock);
  // A changed count tells a real poke from a spurious wake-up, and lets every waiting worker see
  // the same poke.
  const unsigned seen = Pokes;
  Changed.wait_for(hold, std::chrono::duration<double>(seconds),
                   [&] { return Pokes != seen || stop.load(); });
}

bool WorkOnce(const TWorkerSettings& settings, TStore& store, const std::string& owner) {
  const int64_t now = Now();
  const auto claim = store.Claim(owner, now, now + settings.LeaseSeconds);
  if (!claim) return false;
  const auto started = std::chrono::steady_clock::now();
  TVerdict v;
  try {
    v = VerifyRun(settings.Verifier, claim->Replay);
  } catch (const std::exception& e) {
    // An exception counts as a failed try, not as a verdict on the run.
    v.Kind = TVerdict::TKind::Failed;
    v.Reason = e.what();
  }
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  bool written = false;
  const char* said = "rejected";
  if (v.Kind == TVerdict::TKind::Verified) {
    written = store.Decide(claim->Id, owner, true, "", v.Facts, Now(), v.Games);
    said = "verified";
  } else if (v.Kind == TVerdict::TKind::Rejected) {
    written = store.Decide(claim->Id, owner, false, v.Reason, v.Facts, Now(), {});
  } else if (claim->Attempts >= settings.MaxAttempts) {
    written = store.Decide(claim->Id, owner, false,
                           "the verifier failed " + std::to_string(claim->Attempts) + " times: " + v.Reason,
                           "", Now(), {});
  } else {
    // With MaxAttempts 3, Attempts 1 and 2 wait 2 and 4 seconds; 3 is rejected above.
    store.Release(claim->Id, owner, Now() + 2 * claim->Attempts, v.Reason);
    std::fprintf(stderr, "zolbarix-server: run %lld: the verifier failed (%s); tried again later\n",
                 static_cast<long long>(claim->Id), v.Reason.c_str());
    return true;
  }
  if (written)
    std::fprintf(stderr, "zolbarix-server: run %lld %s in %.2f s%s%s\n", static_cast<long long>(claim->Id),
                 said, took, v.Reason.empty() ? "" : ": ", v.Reason.c_str());
  else
    std::fprintf(stderr, "zolbarix-server: run %lld was decided by another worker (this lease had ended)\n",
                 static_cast<long long>(claim->Id));
  return true;
}

void RunWorker(const TWorkerSettings& settings, TStore& store, const std::string& owner, TWakeUp& wake,
               const std::atomic<bool>& stop) {
  while (!stop) {
    bool worked = false;
    try {
      worked = WorkOnce(settings, store, owner);
    } catch (const std::exception& e) {
      const auto* db = dynamic_cast<const EDbError*>(&e);
      std::fprintf(stderr, "zolbarix-server: worker %s: %s%s\n", owner.c_str(), e.what(),
                   db && db->Transient ? " (tried again for too long)" : "");
    }
    // No pause after a handled run, so a queue drains at once; an exception leaves worked false
    // and does pause.
    if (!worked) wake.Wait(settings.PollSeconds, stop);
  }
}

}  // namespace server
