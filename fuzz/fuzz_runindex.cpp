// The index of runs/: the input is the text of runs/index.txt. Whatever it holds, the reader
// keeps only lines that pass their check and hold what the game writes (a plain name, a known
// verdict, categories of the game's letters), and what it keeps reads back the same once written
// again.
#include "World.h"
#include "shell/Runs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t dropped = 0;
  const std::vector<replay::TRunEntry> entries =
      replay::ParseRunIndex(std::vector<uint8_t>(data, data + size), dropped);
  for (const replay::TRunEntry& e : entries) {
    if (e.Name.empty() || e.Name.find('/') != std::string::npos || e.Name.find('\\') != std::string::npos ||
        e.Name == "..")
      zxfuzz::Broken("a name that leaves runs/");
    if (e.Reason.find('\t') != std::string::npos || e.Reason.find('\n') != std::string::npos)
      zxfuzz::Broken("a reason that would break its line");
  }
  const std::string text = replay::FormatRunIndex(entries);
  size_t again = 0;
  const auto reread = replay::ParseRunIndex(std::vector<uint8_t>(text.begin(), text.end()), again);
  if (again != 0 || reread != entries) zxfuzz::Broken("what the reader kept does not read back the same");
  // Only the game's own names are ever removed by the bound.
  for (const std::string& name : replay::RunsBeyondBound(entries))
    if (!replay::IsRunName(name)) zxfuzz::Broken("the bound removes a file of another name");
  return 0;
}
