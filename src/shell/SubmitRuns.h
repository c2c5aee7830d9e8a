// submit = on (with keep_runs = on): every verified run of runs/ is sent to the score server in
// the background, on a thread of its own, never the frames'. runs/submitted.txt records what each
// server has taken; a run it does not name (a new run, one the server could not be reached for, a
// damaged line) is sent again at the next start. The server keeps a file sent twice as one run,
// so the record may forget a run but must never claim one it has not seen taken.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/Runs.h"

namespace replay {

constexpr const char* SubmittedName = "runs/submitted.txt";
// Each request's bound in the background: at the game's end it waits at most this long for the
// run just played to be taken.
constexpr long BackgroundRequestSeconds = 10;

// One run a server took: the file as it was then, and its id there.
struct TSubmitted {
  std::string Name;  // in runs/
  uint64_t Size = 0;
  uint64_t Digest = 0;  // FNV-1a of the file's bytes
  std::string Server;   // its address, as ScoreServerBase gives it
  std::string Run;      // the id the server gave it
  bool operator==(const TSubmitted&) const = default;
};

// Reads the record; damaged lines are left out and counted in dropped. Never fails.
std::vector<TSubmitted> ParseSubmitted(const std::vector<uint8_t>& bytes, size_t& dropped);
std::string FormatSubmitted(const std::vector<TSubmitted>& record);

// The runs of ENTRIES still to be sent to SERVER: verified, named by the game, holding a game,
// and not in the record as they are now (name, size and content). The newest first.
std::vector<TRunEntry> RunsToSubmit(const std::vector<TRunEntry>& entries,
                                    const std::vector<TSubmitted>& record, const std::string& server);

// The background sender of one window game.
class TRunSubmitter {
 public:
  // Starts its thread, which at once sends what runs/ holds unsent. BASE: ScoreServerBase's.
  TRunSubmitter(std::string base, std::string name);
  // After the run NAME has ended and been verified into the index: sends it, first, and anything
  // else still unsent.
  void RunEnded(const std::string& name);
  // Lets the request under way end and the run just ended be sent, then stops: whatever is left
  // is sent at the next start.
  ~TRunSubmitter();

 private:
  void Loop();
  // One pass over runs/; false once the server could not be reached.
  void Pass(const std::string& first);

  std::string Base, Player;
  std::mutex Lock;
  std::condition_variable Wake;
  bool Pending = true;  // a pass is asked for
  bool Quitting = false;
  std::string Last;  // the run just ended, which is still sent while quitting
  std::thread Worker;
};

}  // namespace replay
