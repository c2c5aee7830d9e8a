// Editing the preferences file line by line, and writing it back through the file door.
#include "shell/PreferencesFile.h"

#include <vector>

#include "base/Files.h"
#include "formats/Strings.h"

namespace {

constexpr size_t MaxPreferencesText = 1u << 20;

struct TLine {
  std::string Text;  // without its end
  std::string End;   // "\r\n", "\n" or "" (the last line without one)
};

std::vector<TLine> SplitLines(std::string_view text) {
  std::vector<TLine> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string line(text.substr(0, end));
    std::string ending = end == std::string_view::npos ? "" : "\n";
    if (!ending.empty() && !line.empty() && line.back() == '\r') {
      line.pop_back();
      ending = "\r\n";
    }
    lines.push_back({line, ending});
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

std::string JoinLines(const std::vector<TLine>& lines) {
  std::string out;
  for (const TLine& l : lines) out += l.Text + l.End;
  return out;
}

// The name a line sets, in lower case, as the reader sees it; "" for a comment or a line without one.
std::string NameOf(const std::string& line) {
  size_t from = line.find_first_not_of(" \t");
  if (from == std::string::npos || line[from] == '#') return "";
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return "";
  std::string name = line.substr(from, eq - from);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  return LowerCaseAscii(name);
}

// The line end the file uses: its first line's, LF for a file without one.
std::string EndOf(const std::vector<TLine>& lines) {
  for (const TLine& l : lines)
    if (!l.End.empty()) return l.End;
  return "\n";
}

int LastLineOf(const std::vector<TLine>& lines, const std::string& name) {
  int last = -1;
  for (size_t i = 0; i < lines.size(); ++i)
    if (NameOf(lines[i].Text) == name) last = static_cast<int>(i);
  return last;
}

// Puts a line in after index `after` (-1: at the end), ending the line before it first.
void InsertLine(std::vector<TLine>& lines, int after, const std::string& text) {
  const std::string end = EndOf(lines);
  const size_t at = after < 0 ? lines.size() : static_cast<size_t>(after) + 1;
  if (at > 0 && lines[at - 1].End.empty()) lines[at - 1].End = end;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), {text, end});
}

}  // namespace

std::string SetPreferenceLine(std::string_view text, const std::string& name, const std::string& value) {
  std::vector<TLine> lines = SplitLines(text);
  const int last = LastLineOf(lines, name);
  const std::string line = name + " = " + value;
  if (last < 0) {
    InsertLine(lines, -1, line);
    return JoinLines(lines);
  }
  lines[static_cast<size_t>(last)].Text = line;
  // Earlier lines of the name would only be overruled; they go.
  std::vector<TLine> kept;
  for (size_t i = 0; i < lines.size(); ++i)
    if (static_cast<int>(i) == last || NameOf(lines[i].Text) != name) kept.push_back(lines[i]);
  return JoinLines(kept);
}

std::string AddPreferenceLine(std::string_view text, const std::string& name, const std::string& value) {
  std::vector<TLine> lines = SplitLines(text);
  InsertLine(lines, LastLineOf(lines, name), name + " = " + value);
  return JoinLines(lines);
}

std::string ReadPreferencesText(const std::string& path) {
  try {
    const std::vector<uint8_t> bytes = ReadWholeFile(path, MaxPreferencesText, true);
    return std::string(bytes.begin(), bytes.end());
  } catch (const EInOutError& e) {
    if (e.Code == IoFileNotFound) return "";
    throw;
  }
}

void SavePreferencesText(const std::string& path, const std::string& text) {
  MakeFoldersFor(path);
  TWriteOptions options;
  options.MayReplace = true;
  options.KeepMode = true;
  options.Sync = true;
  options.AnyFolder = true;
  WriteWholeFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), options);
}
