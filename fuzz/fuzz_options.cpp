// The command line: the input is the arguments, each ended by a NUL byte (the last one by the
// end of the input). Whatever they are, the reading either fails with a reason or gives options
// within what the game allows, the same every time, and a replay's file name is taken as given.
#include <algorithm>
#include <string>
#include <vector>

#include "World.h"
#include "shell/Options.h"

namespace {
std::string Fields(const TOptions& o) {
  return o.RecordFile + '\n' + o.PlayFile + '\n' + o.VerifyFile + '\n' + o.EditFile + '\n' +
         std::to_string(o.Help) + std::to_string(o.Version) + std::to_string(o.Headless) +
         std::to_string(o.Fullscreen) + std::to_string(o.Sound) + std::to_string(o.Edit) +
         std::to_string(o.Mouse) + std::to_string(o.VolumeGiven) + ' ' + std::to_string(o.Scale) + ' ' +
         std::to_string(o.Volume);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args;
  const char* text = reinterpret_cast<const char*>(data);
  for (size_t at = 0; at < size;) {
    const size_t end = std::find(text + at, text + size, '\0') - text;
    args.emplace_back(text + at, end - at);
    at = end + 1;
  }
  TOptions o;
  std::string error;
  const bool ok = ParseOptions(args, o, error);
  if (ok != error.empty())
    zxfuzz::Broken(ok ? "a reading that worked gave a reason" : "a refusal without a reason");
  TOptions again;
  std::string error2;
  if (ParseOptions(args, again, error2) != ok || error2 != error || (ok && Fields(again) != Fields(o)))
    zxfuzz::Broken("the same arguments read otherwise the second time");
  if (!ok) return 0;
  if (o.Volume < 0 || o.Volume > 100) zxfuzz::Broken("volume out of 0..100");
  if (o.Scale < 0 || o.Scale > MaxOptionScale) zxfuzz::Broken("scale out of 0..8");
  if (!o.Keys.empty()) zxfuzz::Broken("the command line gave keys");
  if (!o.RecordFile.empty() + !o.PlayFile.empty() + !o.VerifyFile.empty() > 1)
    zxfuzz::Broken("two replay modes at once");
  if (o.Edit && o.EditFile.empty()) zxfuzz::Broken("--edit without a file");
  if (o.Headless && o.PlayFile.empty()) zxfuzz::Broken("--headless without --play");
  if (o.VolumeGiven && !o.Sound) zxfuzz::Broken("--volume without --sound");
  // A replay's file is one of the arguments as typed, or the part after --option=.
  for (const std::string* file : {&o.RecordFile, &o.PlayFile, &o.VerifyFile}) {
    if (file->empty()) continue;
    const bool typed = std::any_of(args.begin(), args.end(), [file](const std::string& a) {
      return a == *file ||
             (a.size() > file->size() && a.compare(a.size() - file->size(), file->size(), *file) == 0 &&
              a[a.size() - file->size() - 1] == '=');
    });
    if (!typed) zxfuzz::Broken("a replay's file name that was not typed");
  }
  return 0;
}
