// "StartUp.Ini": one setting per line, words separated by single blanks.
#include <algorithm>
#include <climits>

#include "formats/Strings.h"
#include "game/uMain.h"

// The result goes through value only on success; on every false return value is left as it was,
// which ApplyCommand relies on when it falls back to the entry's own number.
bool StrToInt32(const std::string& s, int32_t& value) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i == s.size()) return false;
  int64_t v = 0;
  if (s[i] == '$') {
    ++i;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i) {
      const char c = s[i];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return false;
      v = v * 16 + d;
      // Checking after each digit keeps v far below the 64-bit limit however long the word is.
      // "$7FFFFFFF" passes and "$80000000" is refused.
      if (v > INT32_MAX) return false;
    }
    value = static_cast<int32_t>(v);
    return true;
  }
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') {
    negative = s[i] == '-';
    ++i;
  }
  if (i == s.size()) return false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // One more than the largest positive number is let through here because the sign is applied
    // later: "-2147483648" is valid, while "2147483648" is refused by the range check below.
    if (v > static_cast<int64_t>(INT32_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// An entry's index is its identity: the last switch in ApplyCommand picks the game field by it, so
// a reordered table needs that switch changed too. "quit" keeps Max at 0 and so takes no words
// after it.
void TForm1::InitCommands() {
  for (TParancs& c : Commands) c = TParancs{};
  Commands[1].Kind = KindCommand;
  Commands[1].Name = "quit";
  Commands[2].Kind = KindNumber;
  Commands[2].Name = "lives";
  Commands[2].Min = 1;
  Commands[2].Max = 9;
  Commands[2].Number = 5;
  Commands[3].Kind = KindSwitch;
  Commands[3].Name = "unlim_lives";
  Commands[3].Switch = 0;
  Commands[4].Kind = KindText;
  Commands[4].Name = "level_file_name";
  Commands[4].Text = DefaultLevelFile;
  CommandCount = 4;
}

// NewGame calls this after setting its defaults and before StartLevel, so the file's settings
// override the defaults and the level file name is in place when the level loads.
void TForm1::ReadStartupFile() { ReadStartupText(ReadPlayerText(StartupFileName)); }

void TForm1::ReadStartupText(std::vector<uint8_t> text) {
  TTextReader f;
  f.Open(std::move(text));
  while (!f.Eof()) ParseLine(TrimBlanks(f.ReadLine()));
  f.Close();
}

void TForm1::ParseLine(const std::string& text) {
  const std::string line = TrimBlanks(text);
  if (line.empty() || line[0] == ';' || line[0] == '"') return;
  for (std::string& t : Tokens) t.clear();
  TokenCount = 1;
  // Every blank starts the next word (two blanks make an empty one); quotes are left out.
  for (size_t at = 0;;) {
    const size_t blank = std::min(line.find(' ', at), line.size());
    std::string& token = Tokens[TokenCount];
    // Quotes vanish but do not protect blanks: "A B.TXT" in quotes still makes two words, and the
    // setting is then ignored for its word count.
    for (size_t from = at; from < blank;) {
      const size_t quote = std::min(line.find('"', from), blank);
      token.append(line, from, quote - from);
      from = quote + 1;
    }
    if (blank == line.size()) break;
    if (TokenCount == 10) return;  // more than ten words: the line does nothing
    ++TokenCount;
    at = blank + 1;
  }
  Tokens[1] = TrimBlanks(LowerCaseAscii(Tokens[1]));
  ApplyCommand();
}

void TForm1::ApplyCommand() {
  int32_t found = 0;
  for (int32_t k = 1; k <= CommandCount; ++k)
    if (Commands[k].Name == Tokens[1]) found = k;
  if (found == 0) return;
  TParancs& entry = Commands[found];
  if (entry.Kind == KindCommand) {
    // TokenCount includes the keyword itself, hence the one added to Max.
    if (TokenCount != entry.Max + 1) return;
  } else {
    if (TokenCount != 2) return;
    const std::string& word = Tokens[2];
    switch (entry.Kind) {
      case KindText: entry.Text = word; break;
      case KindSwitch: entry.Switch = UpperCaseAscii(TrimBlanks(word)) == "ON" ? 1 : 0; break;
      case KindNumber: {
        int32_t v = 0;
        // A word that is no number keeps the entry's present value. The limits then apply, so
        // "lives 12" gives 9 and "lives 0" gives 1, and the result fits the 8-bit Lives.
        if (!StrToInt32(word, v)) v = entry.Number;
        if (v < entry.Min) v = entry.Min;
        if (v > entry.Max) v = entry.Max;
        entry.Number = v;
        break;
      }
      default: break;
    }
  }
  switch (found) {
    case 1: QuitRequested(); break;
    case 2: Lives = static_cast<uint8_t>(entry.Number); break;
    case 3: UnlimitedLives = entry.Switch != 0; break;
    case 4: LevelFileName = entry.Text; break;
    default: break;
  }
}
