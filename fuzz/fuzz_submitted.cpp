// The record of the runs sent to score servers: the input is the text of runs/submitted.txt.
// Whatever it holds, the reader keeps only lines that pass their check, what it keeps reads back
// the same once written again, and a line kept names a run of runs/ and an http(s) server.
#include "World.h"
#include "shell/SubmitRuns.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t dropped = 0;
  const std::vector<replay::TSubmitted> record =
      replay::ParseSubmitted(std::vector<uint8_t>(data, data + size), dropped);
  for (const replay::TSubmitted& s : record) {
    if (s.Name.empty() || s.Name.find('/') != std::string::npos) zxfuzz::Broken("a name that leaves runs/");
    if (s.Server.rfind("http://", 0) != 0 && s.Server.rfind("https://", 0) != 0)
      zxfuzz::Broken("a server that is no http address");
  }
  const std::string text = replay::FormatSubmitted(record);
  size_t again = 0;
  const auto reread = replay::ParseSubmitted(std::vector<uint8_t>(text.begin(), text.end()), again);
  if (again != 0 || reread != record) zxfuzz::Broken("what the reader kept does not read back the same");
  return 0;
}
