// The level checker's reader: the first byte chooses the line rule (game's, or LF too), the rest
// is the level file. The report covers 32 levels and tells a lone LF at most once.
#include <string>

#include "World.h"
#include "levelcheck/LevelCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  levelcheck::ReadOptions options;
  options.LfEndsLine = data[0] & 1;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const levelcheck::FileReport report = levelcheck::CheckLevelText(text, options);
  if (report.levels.size() != static_cast<size_t>(levelcheck::kLevels))
    zxfuzz::Broken("not 32 levels in the report");
  size_t lineFeeds = 0;
  for (const auto& level : report.levels) {
    if (level.bricks < 0 || level.bricks > 14 * 16 || level.hits < level.bricks ||
        level.hits > 9 * level.bricks)
      zxfuzz::Broken("bricks or hits out of range");
    for (const auto& p : level.problems) lineFeeds += p.kind == levelcheck::ProblemKind::LoneLineFeed;
  }
  if (lineFeeds > 1 || (options.LfEndsLine && lineFeeds > 0)) zxfuzz::Broken("a lone LF told more than once");
  const std::string out = levelcheck::FormatReport(report);
  if (out.find("32 levels checked") == std::string::npos) zxfuzz::Broken("no summary line");
  return 0;
}
