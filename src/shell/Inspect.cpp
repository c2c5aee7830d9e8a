// What a replay proves: the run played headless and verified, its games read off the game.
#include "shell/Inspect.h"

#include <cinttypes>
#include <cstdio>

#include "formats/ArchiveFormat.h"
#include "formats/Json.h"
#include "game/Game.h"
#include "game/Settings.h"
#include "shell/Options.h"

namespace replay {

namespace {

// Shortens a digest for use in a category name; InspectionJson prints the whole one.
std::string Hex12(uint64_t v) { return Hex64(v).substr(0, 12); }

// --inspect's strings: every control character as \u00xx (docs/data-formats.md).
std::string JsonString(const std::string& text) { return json::JsonString(text, json::TEscapes::Controls); }

}  // namespace

// Runs while a frame is played, ahead of the Frame call for it: level files gather in
// FrameLevelFiles until Frame hands them to the open game and clears the list.
void TGameWatch::Text(const std::string& name, const std::vector<uint8_t>& text) {
  // The new game after a game over reads StartUp.Ini and then its levels: those belong to the
  // title that follows, not to the game that ended.
  if (name == StartupFileName) {
    SettingsRead = true;
    return;
  }
  // Whole contents are compared, so a player's file that equals the archive's entry byte for byte
  // counts as built-in.
  const std::string file = text == BuiltIn ? "built-in" : "sha256:" + Sha256Hex(text.data(), text.size());
  // FirstLevelFile is set even when the frame's list is closed: Inspect falls back on it for a run
  // in which no game started.
  if (!SettingsRead) FrameLevelFiles.push_back(file);
  if (FirstLevelFile.empty()) FirstLevelFile = file;
}

// A game starts in the frame that leaves the title screen and ends at its game over.
void TGameWatch::Frame(const TGame& form, uint64_t frame) {
  // True for one frame at most: each call starts by clearing it.
  OverNow = false;
  // Frame 0 has no frame before it to compare Mode with, so it can't open a game; it only keeps
  // the settings the run began with.
  if (frame == 0) {
    StartLives = form.LivesLeft();
    StartUnlimited = form.HasUnlimitedLives();
  } else if (!Open && Mode == ModeTitle && form.Mode() != ModeTitle) {
    Open = true;
    TGameFacts g;
    // Counted before the push: the first game finds an empty list and gets 0 + 1 = 1.
    g.Index = static_cast<uint32_t>(Games.size()) + 1;
    g.FirstFrame = frame;
    g.Lives = form.LivesLeft();
    g.UnlimitedLives = form.HasUnlimitedLives();
    // Replaces the default "built-in" by an empty name, which stands for "no level file read yet"
    // until the first file or the game's end fills it.
    g.LevelFile.clear();
    Games.push_back(g);
    // The form counts skips over the whole run. With 3 at the start and 5 now, the game itself
    // made 2.
    SkipsAtStart = form.LevelSkipCount();
  }
  if (Open) {
    TGameFacts& g = Games.back();
    // The first file names the game and a different one marks it as mixed: reading A, A, B leaves
    // LevelFile at A and sets MixedLevelFiles. Files read in the frame that opened the game count
    // too.
    for (const std::string& file : FrameLevelFiles) {
      if (g.LevelFile.empty()) g.LevelFile = file;
      if (file != g.LevelFile) g.MixedLevelFiles = true;
    }
    g.LastFrame = frame;
    g.LevelSkips = form.LevelSkipCount() - SkipsAtStart;
    // A count that differs from the previous frame's means a game over in this frame. Score and
    // level then come from the values kept for that game over, not from the form's current ones.
    if (form.GameOverCount() != GameOvers) {
      g.End = "game-over";
      g.Score = form.LastGameOverScore();
      g.Level = form.LastGameOverLevel();
      if (g.LevelFile.empty()) g.LevelFile = "built-in";
      Open = false;
      OverNow = true;
    } else {
      g.Score = form.CurrentScore();
      g.Level = form.CurrentLevel();
    }
  }
  // Must stay after the tests above, which need the previous frame's mode and count.
  Mode = form.Mode();
  GameOvers = form.GameOverCount();
  FrameLevelFiles.clear();
  SettingsRead = false;
}

// Call once after the last Frame. Games that reached their game over keep that ending; only one
// still open is given an ending here.
void TGameWatch::Finish(bool programEnded) {
  if (Open) Games.back().End = programEnded ? "quit" : "end-of-recording";
  Open = false;
  // CategoryOf takes every name but "built-in" for a "sha256:" one, and its substr(7, 12) would
  // throw on an empty string.
  for (TGameFacts& g : Games)
    if (g.LevelFile.empty()) g.LevelFile = "built-in";
}

void NameCategory(TGameFacts& g, bool releasedArchive, uint64_t archiveDigest) {
  // Set before the next line, because CategoryOf reads it first.
  g.Comparable = g.LevelSkips == 0 && !g.UnlimitedLives && !g.MixedLevelFiles;
  g.Category = CategoryOf(g, releasedArchive, archiveDigest);
}

// The built-in levels: the archive's PALYAK entry, as the game extracts it.
std::vector<uint8_t> BuiltInLevels(const std::vector<uint8_t>& wad) {
  std::vector<TArchiveEntry> dir;
  if (!ReadArchiveDirectory(wad.data(), wad.size(), dir)) return {};
  const TArchiveEntry* e = FindArchiveEntry(dir.data(), dir.size(), "PALYAK");
  // The fit check has to precede the copy, whose iterators are not checked against the archive's
  // end.
  if (!e || !ArchiveEntryFits(*e, wad.size())) return {};
  return {wad.begin() + e->Offset, wad.begin() + e->Offset + e->Size};
}

// The first matching rule wins: practice, then another archive, then level file and lives. With
// the released archive, 3 lives and a file "sha256:0123456789abcdef..." the result is
// "levels-0123456789ab-lives-3"; with the built-in levels it is "lives-3".
std::string CategoryOf(const TGameFacts& g, bool releasedArchive, uint64_t archiveDigest) {
  if (!g.Comparable) return "practice";
  if (!releasedArchive) return "archive-" + Hex12(archiveDigest);
  const std::string lives = g.Lives == DefaultLives ? "" : "lives-" + std::to_string(g.Lives);
  if (g.LevelFile != "built-in") {
    // "sha256:" and the first twelve digits of the digest.
    return "levels-" + g.LevelFile.substr(7, 12) + (lives.empty() ? "" : "-" + lives);
  }
  return lives.empty() ? "standard" : lives;
}

// Stops at the first failed check; on success reason and status are left as they were.
bool CheckReplayHeader(TSource& source, TReader& header, std::string& reason, std::string& status) {
  if (!header.Open(source)) {
    reason = header.Error();
    // rfind from position 0 is a test for a prefix: the words further on in the message don't
    // count.
    status = header.Error().rfind("cut short", 0) == 0 ? "cut" : "damaged";
    return false;
  }
  if (header.Rules() != RulesId) {
    reason = "played under rules " + std::to_string(header.Rules()) + ", this program plays rules " +
             std::to_string(RulesId) + " and cannot check it";
    status = "unknown-rules";
    return false;
  }
  uint64_t digest = 0;
  std::string error;
  if (!WorkingArchiveDigest(digest, error)) {
    reason = error + " (a replay plays with the archive it was recorded with)";
    status = "unreadable";
    return false;
  }
  if (digest != header.ArchiveDigest()) {
    reason = std::string("recorded with another archive than the ") + ArchiveFileName + " here";
    // Shares its status with a replay of other rules; only the reason tells the two apart.
    status = "unknown-rules";
    return false;
  }
  return true;
}

TInspection Inspect(const std::string& file, const std::vector<uint8_t>& bytes,
                    const std::function<TApplication&()>& makeApp) {
  TMemorySource source(bytes);
  return Inspect(file, source, makeApp);
}

TInspection Inspect(const std::string& file, TSource& source, const std::function<TApplication&()>& makeApp) {
  TInspection facts;
  facts.File = file;
  TReader header;
  // The header's facts are taken before any check, so a run refused below still reports its rules
  // and archive. CheckReplayHeader opens the same source again, and Play reads it after that.
  if (header.Open(source)) {
    facts.HaveHeader = true;
    facts.FormatVersion = header.FormatVersion();
    facts.Rules = header.Rules();
    facts.Program = header.Program();
    facts.Platform = header.Platform();
    facts.ArchiveDigest = header.ArchiveDigest();
    facts.ReleasedArchive = facts.ArchiveDigest == ReleasedArchiveDigest;
  }
  if (!CheckReplayHeader(source, header, facts.Reason, facts.Status)) return facts;

  std::vector<uint8_t> wad;
  try {
    wad = ReadWholeFile(ArchiveFileName);
  } catch (const std::exception&) {
    // Read a moment ago for its digest: the built-in levels then count as a player's file.
  }
  // The callbacks below hold a reference to watch, so it has to outlive the call of Play.
  TGameWatch watch(BuiltInLevels(wad));
  TPlayOptions play;
  play.Verify = true;
  play.WriteNothing = true;
  play.OnFrame = [&watch](const TGame& form, uint64_t frame) { watch.Frame(form, frame); };
  play.OnText = [&watch](const std::string& name, const std::vector<uint8_t>& text) {
    watch.Text(name, text);
  };
  std::string out;
  const TPlayResult result = Play(source, makeApp, play, out);
  facts.ExitStatus = result.ExitCode;
  facts.Frames = result.Frames;
  facts.DivergedAt = result.DivergedAt;
  // A diverged run was still played, so it goes on to report its games.
  if (result.ExitCode == ExitDiverged) {
    facts.Status = "diverged";
    facts.Reason = result.Message;
  } else if (result.ExitCode != 0 && result.ExitCode != ExitUnchecked) {
    facts.Status = result.CutShort ? "cut" : "damaged";
    facts.Reason = result.Message;
    // Leaves with Played false: the games seen up to the failure are not reported, and the JSON
    // shows null for the run's facts.
    return facts;
  } else if (!result.RecordedEnd) {
    facts.Status = "cut";
    facts.Reason = result.Message;
  } else {
    facts.Status = "verified";
    facts.Verified = true;
  }
  facts.Played = true;
  facts.EndLine = result.EndLine;
  // Both are needed for "quit": an end record with any other exit code leaves an open game at
  // "end-of-recording".
  watch.Finish(result.RecordedEnd && result.ExitCode == 0);
  facts.Games = watch.Games;
  facts.Lives = watch.StartLives;
  facts.UnlimitedLives = watch.StartUnlimited;
  // The run is described by its first game; without one, the settings of frame 0 and the first
  // level file read stand in.
  if (!facts.Games.empty()) {
    facts.Lives = facts.Games.front().Lives;
    facts.UnlimitedLives = facts.Games.front().UnlimitedLives;
    facts.LevelFile = facts.Games.front().LevelFile;
  } else if (!watch.FirstLevelFile.empty()) {
    facts.LevelFile = watch.FirstLevelFile;
  }
  // After Finish, which has filled in the level files the categories are made from.
  for (TGameFacts& g : facts.Games) NameCategory(g, facts.ReleasedArchive, facts.ArchiveDigest);
  return facts;
}

TInspection InspectFile(const std::string& file, const std::function<TApplication&()>& makeApp) {
  TFileSource source;
  std::string error;
  if (!source.Open(file, error)) {
    TInspection facts;
    facts.File = file;
    // The reason without the file's path: the caller names the file as it was given.
    const std::string named = FullPath(file) + ": ";
    // Cuts the path only where the message starts with it: "/runs/a: no access" becomes "no
    // access", other messages stay whole.
    facts.Reason = error.rfind(named, 0) == 0 ? error.substr(named.size()) : error;
    // A file whose records are damaged is read as far as they go: it is there, but damaged.
    facts.Status = "unreadable";
    return facts;
  }
  return Inspect(file, source, makeApp);
}

// Every key is written for every file; a value that isn't known is null. HaveHeader decides for
// the header's facts, Played for the run's.
std::string InspectionJson(const TInspection& f) {
  const auto text = [](const std::string& s) { return s.empty() ? std::string("null") : JsonString(s); };
  const auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
  const auto num = [](uint64_t v) { return std::to_string(v); };
  // Program and platform are only known from format version 2 on.
  const bool v2 = f.HaveHeader && f.FormatVersion >= 2;
  std::string j = "{\"inspect\":1";
  j += ",\"file\":" + JsonString(f.File);
  j += ",\"verified\":" + flag(f.Verified);
  j += ",\"status\":" + JsonString(f.Status);
  j += ",\"reason\":" + text(f.Reason);
  // DivergedAt is 0 by default, which would read as a frame number, so it is shown for a diverged
  // run only.
  j += ",\"diverged_at\":" + (f.Status == "diverged" ? num(f.DivergedAt) : "null");
  j += ",\"exit_status\":" + std::to_string(f.ExitStatus);
  j += ",\"format_version\":" + (f.HaveHeader ? num(f.FormatVersion) : "null");
  j += ",\"rules_id\":" + (f.HaveHeader ? num(f.Rules) : "null");
  j += ",\"program_rules_id\":" + num(RulesId);
  j += ",\"program_version\":" + (v2 ? JsonString(f.Program) : "null");
  j += ",\"platform\":" + (v2 ? JsonString(f.Platform) : "null");
  j += ",\"archive_digest\":" + (f.HaveHeader ? JsonString(Hex64(f.ArchiveDigest)) : "null");
  j += ",\"released_archive\":" + (f.HaveHeader ? flag(f.ReleasedArchive) : "null");
  j += ",\"level_file\":" + (f.Played ? JsonString(f.LevelFile) : "null");
  j += ",\"lives\":" + (f.Played ? num(f.Lives) : "null");
  j += ",\"unlimited_lives\":" + (f.Played ? flag(f.UnlimitedLives) : "null");
  j += ",\"frames\":" + (f.Played ? num(f.Frames) : "null");
  if (f.Played) {
    char seconds[32];
    // Counts 60 frames to the second: 90 frames give "1.50". The largest 64-bit frame count still
    // fits the buffer.
    std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(f.Frames) / 60.0);
    j += ",\"seconds\":" + std::string(seconds);
  } else {
    j += ",\"seconds\":null";
  }
  j += ",\"end_line\":" + text(f.EndLine);
  j += ",\"games\":[";
  for (size_t k = 0; k < f.Games.size(); ++k) {
    const TGameFacts& g = f.Games[k];
    if (k) j += ",";
    j += "{\"index\":" + num(g.Index) + ",\"first_frame\":" + num(g.FirstFrame) +
         ",\"last_frame\":" + num(g.LastFrame) + ",\"end\":" + JsonString(g.End) +
         ",\"score\":" + num(g.Score) + ",\"level\":" + num(g.Level) + ",\"lives\":" + num(g.Lives) +
         ",\"unlimited_lives\":" + flag(g.UnlimitedLives) + ",\"level_skips\":" + num(g.LevelSkips) +
         ",\"level_file\":" + JsonString(g.LevelFile) + ",\"comparable\":" + flag(g.Comparable) +
         ",\"category\":" + JsonString(g.Category) + "}";
  }
  return j + "]}\n";
}

}  // namespace replay
