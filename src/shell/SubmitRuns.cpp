// The runs of runs/ sent to the score server in the background, and the record of what it took.
#include "shell/SubmitRuns.h"

#include <algorithm>
#include <cstdio>

#include "base/Files.h"
#include "formats/Digests.h"
#include "shell/Submit.h"

namespace replay {

namespace {

constexpr const char* RecordHeader = "zolbarix submitted 1";

// Reads name, size, digest, server and run id, after the check over them has matched. The id must
// be a number but is kept as text. On failure s may be partly filled and is not to be used.
bool ParseLine(const std::string& line, TSubmitted& s) {
  const size_t tab = line.rfind('\t');
  uint64_t check = 0, id = 0;
  if (tab == std::string::npos || !ParseHex64(line.substr(tab + 1), check)) return false;
  const std::string body = line.substr(0, tab);
  if (check != LineCheck(body)) return false;
  const std::vector<std::string> f = Split(body, '\t');
  if (f.size() != 5 || f[0].empty() || f[0].find('/') != std::string::npos ||
      !ParseNumber(f[1], 1ull << 40, s.Size) || !ParseHex64(f[2], s.Digest) ||
      (f[3].rfind("http://", 0) != 0 && f[3].rfind("https://", 0) != 0) || !ParseNumber(f[4], ~0ull, id))
    return false;
  s.Name = f[0];
  s.Server = f[3];
  s.Run = f[4];
  return true;
}

std::vector<TSubmitted> LoadRecord(size_t& dropped) {
  dropped = 0;
  try {
    if (FileExists(SubmittedName))
      return ParseSubmitted(ReadWholeFile(SubmittedName, MaxTextFileSize, true), dropped);
  } catch (const std::exception&) {
    // Unreadable: every run counts as unsent, which costs the server a run it already has.
    dropped = 1;
  }
  return {};
}

// A failed write is reported but doesn't stop the sending.
void SaveRecord(const std::vector<TSubmitted>& record) {
  WriteRunsText(SubmittedName, FormatSubmitted(record),
                "; the runs it would name are sent again at the next start");
}

}  // namespace

// Unlike in the runs' index, a name may occur more than once, since a run can have been sent to
// several servers. Under a wrong header the lines are dropped and counted, plus one for the
// header.
std::vector<TSubmitted> ParseSubmitted(const std::vector<uint8_t>& bytes, size_t& dropped) {
  dropped = 0;
  std::vector<TSubmitted> record;
  const std::vector<std::string> lines = Split(std::string(bytes.begin(), bytes.end()), '\n');
  const bool headed = !lines.empty() && lines[0] == RecordHeader;
  if (!headed && !bytes.empty()) ++dropped;
  for (size_t k = 1; k < lines.size(); ++k) {
    if (lines[k].empty()) continue;
    TSubmitted s;
    if (headed && ParseLine(lines[k], s)) record.push_back(std::move(s));
    else ++dropped;
  }
  return record;
}

std::string FormatSubmitted(const std::vector<TSubmitted>& record) {
  std::string text = std::string(RecordHeader) + "\n";
  for (const TSubmitted& s : record) {
    // The order must match the fields ParseLine reads.
    const std::string body =
        s.Name + "\t" + std::to_string(s.Size) + "\t" + Hex64(s.Digest) + "\t" + s.Server + "\t" + s.Run;
    text += body + "\t" + Hex64(LineCheck(body)) + "\n";
  }
  return text;
}

std::vector<TRunEntry> RunsToSubmit(const std::vector<TRunEntry>& entries,
                                    const std::vector<TSubmitted>& record, const std::string& server) {
  std::vector<TRunEntry> todo;
  for (const TRunEntry& e : entries) {
    if (e.Status != "verified" || e.Games.empty() || !IsRunName(e.Name)) continue;
    // Server, size and digest must match as well as the name, so a run is due again for another
    // server or after its file has changed.
    const bool taken = std::any_of(record.begin(), record.end(), [&](const TSubmitted& s) {
      return s.Name == e.Name && s.Server == server && s.Size == e.Size && s.Digest == e.Digest;
    });
    if (!taken) todo.push_back(e);
  }
  // Names begin with the start time, so descending order puts the newest runs first.
  std::sort(todo.begin(), todo.end(), [](const TRunEntry& a, const TRunEntry& b) { return a.Name > b.Name; });
  return todo;
}

// The thread starts during construction and uses the other members at once. Members are
// initialized in the order of their declaration, so Worker must be declared after everything Loop
// and Pass use.
TRunSubmitter::TRunSubmitter(std::string base, std::string name)
    : Base(std::move(base)), Player(std::move(name)), Worker([this] { Loop(); }) {}

// Keeps just the latest name: two calls in quick succession may lead to one pass, which still
// finds both runs through the index. The run must be in the saved index as verified before this
// call, or the pass won't see it.
void TRunSubmitter::RunEnded(const std::string& name) {
  std::lock_guard<std::mutex> l(Lock);
  Last = name;
  Pending = true;
  Wake.notify_one();
}

TRunSubmitter::~TRunSubmitter() {
  {
    // The inner block releases the lock before the join; the worker needs it to wake up and leave.
    std::lock_guard<std::mutex> l(Lock);
    Quitting = true;
    Wake.notify_one();
  }
  Worker.join();
}

void TRunSubmitter::Loop() {
  std::unique_lock<std::mutex> l(Lock);
  for (;;) {
    Wake.wait(l, [this] { return Pending || Quitting; });
    // Tests Pending rather than Quitting, so a run that ended just before closing still gets its
    // pass.
    if (!Pending) return;
    Pending = false;
    // Copied under the lock, because RunEnded may change Last while the pass runs. The lock is
    // then released so that neither RunEnded nor the destructor waits for the network to get it.
    const std::string first = Last;
    l.unlock();
    Pass(first);
    l.lock();
  }
}

void TRunSubmitter::Pass(const std::string& first) {
  size_t dropped = 0;
  std::vector<TSubmitted> record = LoadRecord(dropped);
  const std::vector<TRunEntry> entries = LoadRunIndex();
  std::vector<TRunEntry> todo = RunsToSubmit(entries, record, Base);
  // Moves the run that just ended to the front and leaves the others newest first: with C ended, D
  // C B A becomes C D B A.
  std::stable_partition(todo.begin(), todo.end(), [&](const TRunEntry& e) { return e.Name == first; });
  for (const TRunEntry& e : todo) {
    {
      std::lock_guard<std::mutex> l(Lock);
      // On closing, the run that ended last is still sent; the older ones wait for the next start.
      // If Last changed during this pass, Pending is set again and Loop makes another pass for it.
      if (Quitting && e.Name != Last) break;
    }
    const std::string path = std::string(RunsFolder) + "/" + e.Name;
    std::vector<uint8_t> bytes;
    try {
      bytes = ReadWholeFile(path, MaxFileSize, true);
    } catch (const std::exception&) {
      continue;  // gone since: nothing to send
    }
    // Changed since it was verified: sent once the index has seen it again.
    if (bytes.size() != e.Size || Fnv1a(FnvBasis, bytes.data(), bytes.size()) != e.Digest) continue;
    const TSent sent =
        SendRun(Base, Player, std::string(bytes.begin(), bytes.end()), BackgroundRequestSeconds);
    if (sent.Run.empty()) {
      std::fprintf(stderr, "zolbarix: %s: %s; it is sent again at the next start\n", path.c_str(),
                   sent.Error.c_str());
      // A server that is busy or out of reach would fail the remaining runs too, while a plain
      // refusal concerns this run alone.
      if (sent.Busy) return;
      continue;
    }
    // Lines of runs no longer in runs/ go with the next write.
    std::erase_if(record, [&](const TSubmitted& s) {
      // Also removes the run's earlier line for this server, so the line added next is its only
      // one. Lines for other servers stay while the run is in the index.
      return (s.Name == e.Name && s.Server == Base) ||
             std::none_of(entries.begin(), entries.end(),
                          [&](const TRunEntry& k) { return k.Name == s.Name; });
    });
    record.push_back({e.Name, e.Size, e.Digest, Base, sent.Run});
    // Saved after each run taken, so a pass that ends early keeps the record of what it has sent.
    SaveRecord(record);
    std::fprintf(stderr, "zolbarix: %s: sent to %s as run %s\n", path.c_str(), Base.c_str(),
                 sent.Run.c_str());
  }
}

}  // namespace replay
