// A run of the window game kept in runs/ (keep_runs = on, --keep-runs).
#include <cstdio>

#include "base/Files.h"
#include "formats/ArchiveFormat.h"
#include "shell/Runs.h"

namespace replay {

// Hooks into the recorder's callbacks. Both handlers capture this, so the object must stay alive
// at the same address while the recorder can call them. Finish uses Games once a run has a name,
// so Watch must have run by then.
void TKeptRun::Watch(TRecorder& recorder, uint64_t archiveDigest) {
  Digest = archiveDigest;
  std::vector<uint8_t> wad;
  try {
    wad = ReadWholeFile(ArchiveFileName, MaxFileSize);
  } catch (const std::exception&) {
    // The game says so itself as it starts.
  }
  // After a failed read wad is still empty, and the watch is built from that empty archive.
  Games = std::make_unique<TGameWatch>(BuiltInLevels(wad));
  recorder.OnText = [this](const std::string& name, const std::vector<uint8_t>& text) {
    Games->Text(name, text);
  };
  recorder.OnFrame = [this](const TGame& form, uint64_t frame) {
    Games->Frame(form, frame);
    if (Games->GameOverNow()) GameOver(Games->Games.back());
  };
}

// On false Name has not been set here, and an empty Name is what makes Finish do nothing.
bool TKeptRun::Start(TRecorder& recorder, const std::vector<std::string>& gameFiles) {
  if (!MakeFolder(RunsFolder)) {
    std::fprintf(stderr, "zolbarix: %s: cannot make the folder of the kept runs; this game is not kept\n",
                 FullPath(RunsFolder).c_str());
    return false;
  }
  const std::time_t now = std::time(nullptr);
  std::tm start{};
  localtime_r(&now, &start);
  std::string error;
  for (int n = 1; n <= 100; ++n) {
    const std::string name = RunName(start, n);
    const std::string path = std::string(RunsFolder) + "/" + name;
    // A name that is taken is never replaced: the next one is tried.
    if (NameInUse(path)) continue;
    // A failed move ends the search with its reason in error; if all 100 names are taken, error
    // stays empty and the message below says so.
    if (!recorder.MoveToFile(path, gameFiles, error)) break;
    Name = name;
    Index = LoadRunIndex();
    // The index may still list this name although its file is gone, so that line goes before the
    // new one is added.
    std::erase_if(Index, [&](const TRunEntry& e) { return e.Name == name; });
    TRunEntry entry;
    entry.Name = name;
    entry.Made = true;
    entry.Status = "cut";  // verified once the run has ended
    Index.push_back(entry);
    SaveRunIndex(Index);
    return true;
  }
  std::fprintf(stderr, "zolbarix: %s; this game is not kept\n",
               error.empty() ? "no free name for the run in runs/" : error.c_str());
  return false;
}

void TKeptRun::GameOver(const TGameFacts& ended) {
  TGameFacts game = ended;
  NameCategory(game, Digest == ReleasedArchiveDigest, Digest);
  size_t count = 0;
  // Ranked before the game joins Ended, or it would be handed over as one of its own rivals.
  const size_t place = PlaceAmong(Index, Ended, game.Category, game.Score, count);
  Ended.push_back({game.Score, game.Level, game.Category, game.End});
  std::fprintf(stderr, "zolbarix: game over: score %u, level %u, %s: place %zu of %zu %s games\n", game.Score,
               game.Level, game.Category.c_str(), place, count, game.Category.c_str());
  std::fflush(stderr);
}

void TKeptRun::Finish(const TInspector& inspect) {
  if (Name.empty()) return;
  Games->Finish(true);
  const std::string path = std::string(RunsFolder) + "/" + Name;
  if (Games->Games.empty()) {
    // The title only: nothing worth keeping.
    DeleteFile(path);
    // The index is read afresh from disk here, not taken from Index.
    std::vector<TRunEntry> index = LoadRunIndex();
    std::erase_if(index, [&](const TRunEntry& e) { return e.Name == Name; });
    SaveRunIndex(index);
    return;
  }
  std::vector<TRunEntry> entries = RefreshRuns(inspect);
  ApplyRunBound(entries);
}

}  // namespace replay
