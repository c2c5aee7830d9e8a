// The editor's level file: reading it line by line with the game's rules, writing it back with
// every line that was not edited as it was.
#include "editor/LevelDoc.h"

#include <algorithm>
#include <cstring>

#include "formats/LevelFile.h"
#include "formats/Strings.h"
#include "platform/Platform.h"

namespace {
constexpr size_t MaxLines = static_cast<size_t>(DocLevels) * DocLinesPerLevel;
// The game reads a line by its first 255 characters.
constexpr size_t GameLineLength = levelfile::SeenLength;
const std::string CrLf = "\r\n";

// A row as 14 proper codes: what the game shows as empty becomes ".".
std::string CleanRow(const std::string& row) {
  std::string out(DocColumns, '.');
  for (size_t i = 0; i < row.size() && i < out.size(); ++i)
    if (IsCellCode(row[i])) out[i] = row[i];
  return out;
}
}  // namespace

bool IsCellCode(char c) { return c == 'F' || c == '.' || (c >= '1' && c <= '9'); }

void TDocLevel::SetCell(int column, int row, char code) {
  std::string& r = Rows[static_cast<size_t>(row - 1)];
  r = CleanRow(r);
  r[static_cast<size_t>(column - 1)] = code;
}

TDocLevel TDocLevel::Empty() {
  TDocLevel level;
  for (std::string& r : level.Rows) r = std::string(DocColumns, '.');
  level.Enemy.assign(1, 'N');
  return level;
}

void TLevelDoc::Load(const std::string& bytes) {
  // Every byte of each line is kept, to be written back as it was read.
  levelfile::TLineRules rules;
  rules.Kept = bytes.size();
  levelfile::TLines read = levelfile::SplitLines(bytes, MaxLines, rules);
  Tail = bytes.substr(read.Used);
  FileLevels_ = static_cast<int>((read.Lines.size() + DocLinesPerLevel - 1) / DocLinesPerLevel);

  static const TDocLevel EmptyLevel = TDocLevel::Empty();
  for (int n = 1; n <= DocLevels; ++n) {
    const size_t i = static_cast<size_t>(n - 1);
    TDocLevel& level = Current[i];
    Original[i].reset();
    if (n > FileLevels_) {
      level = EmptyLevel;
      continue;
    }
    static_cast<levelfile::TLevelText&>(level) = levelfile::LevelOf(read, n);
    for (std::string& row : level.Rows)
      if (row.size() > DocColumns) row.resize(DocColumns);
  }
  Lines.clear();
  Lines.reserve(read.Lines.size());
  for (levelfile::TLine& line : read.Lines) Lines.push_back({std::move(line.Text), line.End});
}

void TLevelDoc::SetLevel(int n, const TDocLevel& level) {
  const size_t i = static_cast<size_t>(n - 1);
  if (!Original[i]) Original[i] = Current[i];
  Current[i] = level;
}

bool TLevelDoc::Edited(int n) const {
  const size_t i = static_cast<size_t>(n - 1);
  return Original[i] && *Original[i] != Current[i];
}

int TLevelDoc::LevelCount() const {
  int count = FileLevels_;
  for (int n = FileLevels_ + 1; n <= DocLevels; ++n)
    if (Edited(n)) count = n;
  return count;
}

bool TLevelDoc::Changed() const {
  for (int n = 1; n <= DocLevels; ++n)
    if (Edited(n)) return true;
  return false;
}

std::string TLevelDoc::Bytes() const {
  std::string out;
  size_t size = Tail.size() + 2;
  for (const TLine& line : Lines) size += line.Content.size() + 2;
  out.reserve(size);
  bool open = false;  // the last line written has no end yet
  auto put = [&](const std::string& content, std::string_view end) {
    if (open) out += CrLf;
    out += content;
    out += end;
    open = end.empty();
  };
  const int count = LevelCount();
  for (int n = 1; n <= count; ++n) {
    const size_t first = static_cast<size_t>(n - 1) * DocLinesPerLevel;
    const bool inFile = n <= FileLevels_;
    if (inFile && !Edited(n)) {
      for (size_t k = 0; k < DocLinesPerLevel; ++k) {
        if (first + k < Lines.size()) put(Lines[first + k].Content, Lines[first + k].End);
        // A level cut short at the end of the file gets its missing lines (the game reads them
        // as empty anyway) when more levels follow it.
        else if (n < count) put("", CrLf);
      }
      continue;
    }
    const TDocLevel& now = Level(n);
    const std::optional<TDocLevel>& read = Original[static_cast<size_t>(n - 1)];
    const TDocLevel& was = read ? *read : now;
    const std::string header = inFile && first < Lines.size() ? Lines[first].Content : std::string();
    if (inFile && now.Name == was.Name && now.Enemy == was.Enemy) {
      put(header, CrLf);
    } else {
      // The first field and anything after the enemy field stay as they were.
      const size_t c1 = header.find(',');
      std::string fieldOne = inFile ? header.substr(0, c1) : std::to_string(n);
      std::string rest;
      if (c1 != std::string::npos) {
        const size_t c2 = header.find(',', c1 + 1);
        const size_t c3 = c2 == std::string::npos ? c2 : header.find(',', c2 + 1);
        if (c3 != std::string::npos) rest = header.substr(c3);
      }
      // A header with one comma gives the game the whole header as its enemy field, which is no
      // enemy; written back that would become two fields, so it goes as an empty one (no enemy
      // either, to the game and to the checker).
      const std::string enemy = now.Enemy.find(',') == std::string::npos ? now.Enemy : std::string();
      // A header without a comma was no header; a first field so long that the game would not
      // see the name behind it cannot stay either. Both give way to the level number.
      if (c1 == std::string::npos || fieldOne.size() + now.Name.size() + enemy.size() + 2 > GameLineLength)
        fieldOne = std::to_string(n);
      put(fieldOne + "," + now.Name + "," + enemy + rest, CrLf);
    }
    for (int r = 1; r <= DocRows; ++r) {
      const size_t at = first + static_cast<size_t>(r);
      const size_t ri = static_cast<size_t>(r - 1);
      if (inFile && at < Lines.size() && now.Rows[ri] == was.Rows[ri]) put(Lines[at].Content, CrLf);
      else put(CleanRow(now.Rows[ri]), CrLf);
    }
  }
  if (!Tail.empty()) {
    if (open && Tail[0] != 26) out += CrLf;
    out += Tail;
  }
  return out;
}
