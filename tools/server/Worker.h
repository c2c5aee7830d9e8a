// A worker: takes queued runs from the database one at a time, under a lease, checks each in the
// verifier's child process and writes its verdict once.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "server/Store.h"
#include "server/Verifier.h"

namespace server {

struct TWorkerSettings {
  TVerifierSettings Verifier;
  int LeaseSeconds = 300;
  int MaxAttempts = 3;
  double PollSeconds = 1;
};

// Wakes idle workers when a run arrives (the web side of the same process calls Poke); workers
// of other processes find it at their next poll.
class TWakeUp {
 public:
  void Poke();
  // Waits until poked, STOP is set or SECONDS have passed.
  void Wait(double seconds, const std::atomic<bool>& stop);

 private:
  std::mutex Lock;
  std::condition_variable Changed;
  unsigned Pokes = 0;
};

// Runs until STOP is set. OWNER names the worker in the leases it takes.
void RunWorker(const TWorkerSettings& settings, TStore& store, const std::string& owner, TWakeUp& wake,
               const std::atomic<bool>& stop);

// One pass: takes at most one run and decides it; false when there was none to take.
bool WorkOnce(const TWorkerSettings& settings, TStore& store, const std::string& owner);

}  // namespace server
