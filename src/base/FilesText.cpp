// Text files: the reader with the game's line rules, and the writer of CR LF lines.
#include <algorithm>
#include <cstring>

#include "base/FilesPrivate.h"

void TTextReader::Reset(const std::string& name) { Open(ReadWholeFile(name)); }

void TTextReader::Open(std::vector<uint8_t> text) {
  Text = std::move(text);
  Pos = 0;
  IsOpen = true;
}

int TTextReader::Peek() {
  if (!IsOpen || Pos >= Text.size()) return -1;
  const int c = Text[Pos];
  if (c == 26) {
    // Byte 26 ends the text: nothing after it is ever read.
    Pos = Text.size();
    return -1;
  }
  return c;
}

int TTextReader::Next() {
  int c = Peek();
  if (c >= 0) ++Pos;
  return c;
}

bool TTextReader::Eof() {
  if (!IsOpen) RaiseInOutError(IoFileNotOpen);
  return Peek() < 0;
}

std::string TTextReader::ReadLine() {
  if (!IsOpen) RaiseInOutError(IoFileNotOpen);
  std::string line;
  if (Pos >= Text.size()) return line;
  // The line runs to its CR, or to a byte 26 or the end of the text, which end the text too.
  const uint8_t* const from = Text.data() + Pos;
  size_t length = Text.size() - Pos;
  if (const auto* cr = static_cast<const uint8_t*>(std::memchr(from, '\r', length)))
    length = static_cast<size_t>(cr - from);
  const auto* end = static_cast<const uint8_t*>(std::memchr(from, 26, length));
  if (end) length = static_cast<size_t>(end - from);
  line.assign(reinterpret_cast<const char*>(from), std::min(length, MaxLine));
  Pos += length;
  if (end || Pos >= Text.size()) {
    Pos = Text.size();
    return line;
  }
  ++Pos;  // the CR
  if (Peek() == '\n') Next();
  return line;
}

void TTextReader::Close() {
  if (!IsOpen) RaiseInOutError(IoFileNotOpen);
  IsOpen = false;
  Text.clear();
}

bool HasLoneLineFeed(const std::vector<uint8_t>& text) {
  if (text.empty()) return false;
  // Nothing after the first byte 26 is ever read.
  const uint8_t* const begin = text.data();
  const auto* end = static_cast<const uint8_t*>(std::memchr(begin, 26, text.size()));
  if (!end) end = begin + text.size();
  for (const uint8_t* p = begin; p < end; ++p) {
    p = static_cast<const uint8_t*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!p) return false;
    if (p == begin || p[-1] != '\r') return true;
  }
  return false;
}

void TTextWriter::Rewrite(const std::string& name) {
  CheckName(name);
  Name = name;
  Text.clear();
  Written.clear();
  EverWritten = false;
  Open_ = true;
}

void TTextWriter::WriteLn(const std::string& line) {
  if (!Open_) RaiseInOutError(IoFileNotOpen, Name);
  Text += line;
  Text += "\r\n";
}

void TTextWriter::Flush() {
  if (!Open_) RaiseInOutError(IoFileNotOpen, Name);
  if (EverWritten && Written == Text) return;
  try {
    WriteWholeFile(Name, reinterpret_cast<const uint8_t*>(Text.data()), Text.size(), true);
  } catch (...) {
    // A file that could not be made at all is not open, like a failed rewrite.
    if (!EverWritten) Open_ = false;
    throw;
  }
  Written = Text;
  EverWritten = true;
}

void TTextWriter::Close() {
  if (!Open_) RaiseInOutError(IoFileNotOpen, Name);
  Open_ = false;
  if (EverWritten && Written == Text) return;
  WriteWholeFile(Name, reinterpret_cast<const uint8_t*>(Text.data()), Text.size(), true);
  Written = Text;
  EverWritten = true;
}
