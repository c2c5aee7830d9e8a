// The runs kept in runs/, their index, the folder's bound and the hall of fame.
#include "shell/Runs.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "base/Files.h"
#include "formats/Digests.h"

namespace replay {

// Reads digit by digit and tests before multiplying, so v can't pass max or wrap around. With max
// 255, "255" passes because at the last digit 25 > (255 - 5) / 10 is false, while "256" fails
// because 25 > (255 - 6) / 10 = 24. Twenty digits are enough for the largest 64-bit value. Leading
// zeros are accepted, and v may hold a partial value after a failure.
bool ParseNumber(const std::string& text, uint64_t max, uint64_t& v) {
  if (text.empty() || text.size() > 20) return false;
  v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t d = static_cast<uint64_t>(c - '0');
    if (v > (max - d) / 10) return false;
    v = v * 10 + d;
  }
  return true;
}

// Sixteen digits of four bits fill v exactly, so no shift loses a digit. Upper-case digits are
// refused.
bool ParseHex64(const std::string& text, uint64_t& v) {
  if (text.size() != 16) return false;
  v = 0;
  for (char c : text) {
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return false;
    v = v << 4 | static_cast<uint64_t>(d);
  }
  return true;
}

// n separators give n + 1 parts, empty ones included, and an empty text gives one empty part. The
// parsers rely on this when they compare the number of fields exactly.
std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == by) parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

uint64_t LineCheck(const std::string& text) { return Fnv1a(FnvBasis, text.data(), text.size()); }

namespace {

constexpr const char* IndexHeader = "zolbarix runs 1";
// Counts the check at the line's end, which ParseEntry cuts off before it splits the other eight.
constexpr size_t IndexFields = 9;

// Tabs and line ends would break an index line apart, and slashes would lead out of the folder.
// The NUL needs a search of its own because the character list given to find_first_of ends at its
// first NUL.
bool PlainName(const std::string& name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  return name.find_first_of("/\\\t\r\n:") == std::string::npos && name.find('\0') == std::string::npos;
}

// A status the inspector gives must be listed here: otherwise its line is written but dropped at
// the next load, which loses the Made mark and has the run inspected again.
bool KnownStatus(const std::string& s) {
  for (const char* k : {"verified", "diverged", "damaged", "cut", "unknown-rules", "unreadable"})
    if (s == k) return true;
  return false;
}

// The permitted characters leave out ':', ',' and the tab, which separate the parts of a game, the
// games and the fields.
bool CategoryText(const std::string& c) {
  if (c.empty() || c.size() > 64) return false;
  return std::all_of(c.begin(), c.end(),
                     [](char x) { return (x >= 'a' && x <= 'z') || (x >= '0' && x <= '9') || x == '-'; });
}

// Reads one game as FormatRunIndex writes it: "1200:3:standard:quit" is score 1200 at level 3. The
// limits 0xFFFF and 255 make the narrowing casts below lossless, and g is untouched on failure.
bool ParseGame(const std::string& text, TRunGame& g) {
  const std::vector<std::string> f = Split(text, ':');
  uint64_t score = 0, level = 0;
  if (f.size() != 4 || !ParseNumber(f[0], 0xFFFF, score) || !ParseNumber(f[1], 255, level) ||
      !CategoryText(f[2]))
    return false;
  if (f[3] != "game-over" && f[3] != "quit" && f[3] != "end-of-recording") return false;
  g = {static_cast<uint16_t>(score), static_cast<uint8_t>(level), f[2], f[3]};
  return true;
}

// Takes the check from behind the last tab and compares it with the rest of the line before
// looking at any field. On failure e may be partly filled, so the caller must discard it.
bool ParseEntry(const std::string& line, TRunEntry& e) {
  const size_t tab = line.rfind('\t');
  uint64_t check = 0;
  if (tab == std::string::npos || !ParseHex64(line.substr(tab + 1), check)) return false;
  const std::string body = line.substr(0, tab);
  if (check != LineCheck(body)) return false;
  const std::vector<std::string> f = Split(body, '\t');
  uint64_t size = 0, rules = 0;
  if (f.size() != IndexFields - 1 || !PlainName(f[0]) || (f[1] != "0" && f[1] != "1") ||
      !ParseNumber(f[2], 1ull << 40, size) || !ParseHex64(f[3], e.Digest) ||
      !ParseNumber(f[4], 0xFFFFFFFFu, rules) || !KnownStatus(f[5]))
    return false;
  e.Name = f[0];
  e.Made = f[1] == "1";
  e.Size = size;
  e.Rules = static_cast<uint32_t>(rules);
  e.Status = f[5];
  // FieldText writes an empty reason as "-"; this turns it back.
  e.Reason = f[6] == "-" ? "" : f[6];
  e.Games.clear();
  if (f[7] != "-") {
    for (const std::string& part : Split(f[7], ',')) {
      TRunGame g;
      if (!ParseGame(part, g)) return false;
      e.Games.push_back(g);
    }
  }
  return true;
}

// Text for one field of a line: no tab, no line end.
std::string FieldText(const std::string& text) {
  // Replaces characters one for one, so a reason with tabs or line ends in it still fills exactly
  // one field of one line.
  std::string out = text;
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out.empty() ? "-" : out;
}

// The category's place in the hall: standard first, then other lives, level files, other
// archives, practice last.
std::pair<int, std::string> CategoryOrder(const std::string& c) {
  // The pair is the key of a sorted map: the number orders the groups and the name orders
  // categories within a group. A rfind from position 0 tests for a prefix.
  if (c == "standard") return {0, c};
  if (c.rfind("lives-", 0) == 0) return {1, c};
  if (c.rfind("levels-", 0) == 0) return {2, c};
  if (c == "practice") return {4, c};
  return {3, c};
}

// Every verified game, best first within its category (a tie goes to the earlier run; two games
// of one run and one score are alike).
struct TRanked {
  uint16_t Score;
  uint8_t Level;
  std::string Run;
};
// Sorts the games by category and score for both the hall and the folder's bound, so the two agree
// on which games are the best.
std::map<std::pair<int, std::string>, std::vector<TRanked>> Ranking(const std::vector<TRunEntry>& entries) {
  std::map<std::pair<int, std::string>, std::vector<TRanked>> byCategory;
  for (const TRunEntry& e : entries) {
    if (e.Status != "verified") continue;
    for (const TRunGame& g : e.Games)
      byCategory[CategoryOrder(g.Category)].push_back({g.Score, g.Level, e.Name});
  }
  for (auto& [category, games] : byCategory)
    std::sort(games.begin(), games.end(), [](const TRanked& a, const TRanked& b) {
      // Names the game gives begin with the start time, so the smaller name is the earlier run,
      // down to the second.
      return a.Score != b.Score ? a.Score > b.Score : a.Run < b.Run;
    });
  return byCategory;
}

// Cuts the date out by position, which IsRunName has made sure of: "20240131-235959.zxr" becomes
// "2024-01-31 23:59:59". Other names have no date to show.
std::string DateOf(const std::string& name) {
  if (!IsRunName(name)) return "-";
  return name.substr(0, 4) + "-" + name.substr(4, 2) + "-" + name.substr(6, 2) + " " + name.substr(9, 2) +
         ":" + name.substr(11, 2) + ":" + name.substr(13, 2);
}

std::string RunPath(const std::string& name) { return std::string(RunsFolder) + "/" + name; }

// Takes the ending in all lower or all upper case; a name that is nothing but the ending is
// refused.
bool IsReplayName(const std::string& name) {
  return name.size() > 4 &&
         (name.compare(name.size() - 4, 4, ".zxr") == 0 || name.compare(name.size() - 4, 4, ".ZXR") == 0);
}

}  // namespace

// Under a wrong header no line is believed: each one that isn't empty counts as dropped, and the
// header counts once more below. An empty file counts nothing.
std::vector<TRunEntry> ParseRunIndex(const std::vector<uint8_t>& bytes, size_t& dropped) {
  dropped = 0;
  std::vector<TRunEntry> entries;
  const std::vector<std::string> lines = Split(std::string(bytes.begin(), bytes.end()), '\n');
  const bool headed = !lines.empty() && lines[0] == IndexHeader;
  std::set<std::string> names;
  for (size_t k = 1; k < lines.size(); ++k) {
    // The text ends with a line end, so Split gives an empty last part.
    if (lines[k].empty()) continue;
    TRunEntry e;
    // The name is inserted only after the line has parsed, so a damaged line can't take the place
    // of a good one. Of two good lines with one name the first stays.
    if (!headed || !ParseEntry(lines[k], e) || !names.insert(e.Name).second) {
      ++dropped;
      continue;
    }
    entries.push_back(std::move(e));
  }
  if (!headed && !bytes.empty()) ++dropped;
  return entries;
}

// The counterpart of ParseEntry: the order of the fields and the "-" for an empty one must change
// in both together. The check covers the body without the tab before it.
std::string FormatRunIndex(const std::vector<TRunEntry>& entries) {
  std::string text = std::string(IndexHeader) + "\n";
  for (const TRunEntry& e : entries) {
    std::string games;
    for (const TRunGame& g : e.Games) {
      if (!games.empty()) games += ',';
      games += std::to_string(g.Score);
      games += ':';
      games += std::to_string(g.Level) + ":" + g.Category + ":" + g.End;
    }
    const std::string body = e.Name + "\t" + (e.Made ? "1" : "0") + "\t" + std::to_string(e.Size) + "\t" +
                             Hex64(e.Digest) + "\t" + std::to_string(e.Rules) + "\t" + e.Status + "\t" +
                             FieldText(e.Reason) + "\t" + (games.empty() ? "-" : games);
    text += body + "\t" + Hex64(LineCheck(body)) + "\n";
  }
  return text;
}

// The shortest name has 15 characters of time and 4 of ending. Only digits and their places are
// tested, not whether the date exists.
bool IsRunName(const std::string& name) {
  // YYYYMMDD-HHMMSS, then -N, then .zxr
  if (name.size() < 19 || name.compare(name.size() - 4, 4, ".zxr") != 0) return false;
  for (size_t i = 0; i < 15; ++i)
    if (i == 8 ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) return false;
  const std::string rest = name.substr(15, name.size() - 19);
  if (rest.empty()) return true;
  uint64_t n = 0;
  // Numbers run from 2 to 99999 without leading zeros, since RunName leaves the first run of a
  // second unnumbered. "-2" passes; "-1", "-02" and a bare "-" don't.
  return rest[0] == '-' && rest.size() <= 6 && ParseNumber(rest.substr(1), 99999, n) && n >= 2 &&
         rest[1] != '0';
}

// std::tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 give "202401".
std::string RunName(const std::tm& t, int n) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  std::string name = text;
  if (n > 1) name += '-', name += std::to_string(n);
  return name + ".zxr";
}

// A missing or unreadable index gives no entries and a dropped count of 0.
std::vector<TRunEntry> LoadRunIndex(size_t* dropped) {
  size_t lost = 0;
  std::vector<TRunEntry> entries;
  try {
    if (FileExists(RunsIndexName))
      entries = ParseRunIndex(ReadWholeFile(RunsIndexName, MaxTextFileSize, true), lost);
  } catch (const std::exception&) {
    // Unreadable: rebuilt from the runs themselves.
  }
  if (dropped) *dropped = lost;
  return entries;
}

bool WriteRunsText(const char* name, const std::string& text, const char* after) {
  TWriteOptions options;
  options.MayReplace = true;
  options.AnyFolder = true;
  try {
    WriteWholeFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size(), options);
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zolbarix: %s: %s%s\n", name, WhatFailed(e).c_str(), after);
    return false;
  }
}

bool SaveRunIndex(const std::vector<TRunEntry>& entries) {
  return WriteRunsText(RunsIndexName, FormatRunIndex(entries));
}

// Reuses an entry while size, digest and rules all still match and has the rest inspected. The
// result is built from the files found in the folder, which is how entries of deleted files
// disappear.
std::vector<TRunEntry> RefreshRuns(const TInspector& inspect) {
  size_t dropped = 0;
  const std::vector<TRunEntry> old = LoadRunIndex(&dropped);
  std::map<std::string, TRunEntry> known;
  for (const TRunEntry& e : old) known[e.Name] = e;
  std::vector<TRunEntry> entries;
  for (const std::string& name : FolderFiles(RunsFolder)) {
    // A name that can't stand in an index line is passed over.
    if (!IsReplayName(name) || !PlainName(name)) continue;
    TRunEntry e;
    e.Name = name;
    std::vector<uint8_t> bytes;
    try {
      bytes = ReadWholeFile(RunPath(name), MaxFileSize, true);
    } catch (const std::exception&) {
      // Unreadable now: inspected below, which says why.
    }
    // After a failed read this is size 0 and the digest of no bytes. Once the file can be read its
    // size differs, so it is inspected again.
    e.Size = bytes.size();
    e.Digest = Fnv1a(FnvBasis, bytes.data(), bytes.size());
    const auto was = known.find(name);
    if (was != known.end()) {
      // Kept even when the content changed, because the index alone knows who wrote the file. A
      // file without an entry stays the player's own, and the bound leaves it alone.
      e.Made = was->second.Made;
      if (was->second.Size == e.Size && was->second.Digest == e.Digest && was->second.Rules == RulesId) {
        entries.push_back(was->second);
        continue;
      }
    }
    const TInspection facts = inspect(RunPath(name));
    e.Rules = RulesId;
    e.Status = facts.Status;
    e.Reason = facts.Reason;
    for (const TGameFacts& g : facts.Games) e.Games.push_back({g.Score, g.Level, g.Category, g.End});
    entries.push_back(std::move(e));
  }
  // A damaged line may belong to a file that is gone; the entries then equal the old ones, and the
  // dropped count is what gets the line cleared away.
  if (entries != old || dropped > 0) SaveRunIndex(entries);
  return entries;
}

std::vector<std::string> RunsBeyondBound(const std::vector<TRunEntry>& entries) {
  std::set<std::string> kept;
  for (const auto& [category, games] : Ranking(entries))
    for (size_t k = 0; k < games.size() && k < BestKept; ++k) kept.insert(games[k].Run);
  std::vector<std::string> made;
  // Both conditions must hold, so a file the player added or renamed is not a candidate for
  // removal.
  for (const TRunEntry& e : entries)
    if (e.Made && IsRunName(e.Name)) made.push_back(e.Name);
  std::sort(made.begin(), made.end());
  std::vector<std::string> beyond;
  // Sorted names put the oldest first. With 53 runs, k = 0, 1 and 2 are looked at; with 50 or
  // fewer, none. Adding on the left avoids an unsigned subtraction below zero. Old runs among the
  // best stay on top of the last fifty.
  for (size_t k = 0; k + LastKept < made.size(); ++k)
    if (!kept.count(made[k])) beyond.push_back(made[k]);
  return beyond;
}

void ApplyRunBound(std::vector<TRunEntry>& entries) {
  const std::vector<std::string> beyond = RunsBeyondBound(entries);
  if (beyond.empty()) return;
  for (const std::string& name : beyond) DeleteFile(RunPath(name));
  std::erase_if(entries, [&](const TRunEntry& e) {
    // An entry goes only once its file is really gone. If the deletion failed, the entry keeps its
    // Made mark and the run can be removed another time.
    return std::find(beyond.begin(), beyond.end(), e.Name) != beyond.end() && !FileExists(RunPath(e.Name));
  });
  SaveRunIndex(entries);
}

// Equal scores share a place: among 500, 300 and 300, a new 300 is second of 4. The count starts
// at 1 for the game itself, so it must not be in entries or extra already.
size_t PlaceAmong(const std::vector<TRunEntry>& entries, const std::vector<TRunGame>& extra,
                  const std::string& category, uint16_t score, size_t& count) {
  size_t better = 0;
  count = 1;
  const auto see = [&](const TRunGame& g) {
    if (g.Category != category) return;
    ++count;
    if (g.Score > score) ++better;
  };
  for (const TRunEntry& e : entries)
    if (e.Status == "verified")
      for (const TRunGame& g : e.Games) see(g);
  for (const TRunGame& g : extra) see(g);
  return better + 1;
}

std::string HallText(const std::vector<TRunEntry>& entries) {
  std::string text =
      "Hall of fame: " + std::string(RunsFolder) + "/ (rules " + std::to_string(RulesId) + ")\n";
  const auto ranking = Ranking(entries);
  if (ranking.empty())
    text += "\nNo verified games yet: keep_runs = on in the preferences (or --keep-runs) keeps every game.\n";
  for (const auto& [category, games] : ranking) {
    text += "\n" + category.second + "\n";
    for (size_t k = 0; k < games.size() && k < BestKept; ++k) {
      char line[160];
      std::snprintf(line, sizeof line, "%4zu. score %5u  level %2u  %s  ", k + 1, games[k].Score,
                    games[k].Level, DateOf(games[k].Run).c_str());
      // The path is added outside the fixed buffer, so a long file name isn't cut short.
      text += line + RunPath(games[k].Run) + "\n";
    }
  }
  // Delays the heading until the first unverified run, so it doesn't appear over an empty list.
  bool heading = false;
  for (const TRunEntry& e : entries) {
    if (e.Status == "verified") continue;
    if (!heading) text += "\nNot verified, never ranked:\n";
    heading = true;
    text += "  " + RunPath(e.Name) + ": " + e.Status + (e.Reason.empty() ? "" : ": " + e.Reason) + "\n";
  }
  return text;
}

}  // namespace replay
