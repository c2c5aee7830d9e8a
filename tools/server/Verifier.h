// Checks one run: `zolbarix --inspect` in a child process of its own, in a private folder that
// holds only the run and the archive, with limits on its processor time (in proportion to the
// most frames the file can hold), its memory, the files it may write and the files it may open,
// without the network where the kernel lets us take it away, and a wall-clock deadline besides.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "server/Store.h"

namespace server {

struct TVerifierSettings {
  std::string Program;  // the game, run as PROGRAM --inspect run.zxr
  std::string Archive;  // ZOLBA_PC.WAD, copied into each job's folder
  std::string WorkRoot = "/tmp";
  double CpuBaseSeconds = 2;
  // Processor seconds allowed per hour of play the file can hold at most (a frame record can
  // stand for up to 64 frames, so a file of N bytes holds at most 64 N frames).
  double CpuPerHour = 10;
  double MaxCpuSeconds = 120;           // and never more than this
  uint64_t MemoryBytes = 512ull << 20;  // 0: no limit on the address space
  uint64_t FileBytes = 16ull << 20;     // the largest file the child may write (its copies)
};

struct TVerdict {
  enum class TKind {
    Verified,  // the run played to every checkpoint: its games go on the boards
    Rejected,  // the run is not what it claims, or broke a limit
    Failed,    // the verifier itself went wrong: try again later
  };
  TKind Kind = TKind::Failed;
  std::string Reason;
  std::string Facts;  // the verifier's JSON object
  std::vector<TGame> Games;
};

// The processor seconds a file of SIZE bytes may take.
double CpuLimitSeconds(const TVerifierSettings& settings, uint64_t size);

// Plays REPLAY in a child process under the limits and returns what it found.
TVerdict VerifyRun(const TVerifierSettings& settings, const std::string& replay);

// Reads the verifier's output (one JSON object) into a verdict; Failed when it is not one.
TVerdict ReadVerdict(const std::string& output);

// Whether a child can be put in a network namespace of its own here; WHY says how or why not.
bool NetworkIsolation(std::string& why);

}  // namespace server
