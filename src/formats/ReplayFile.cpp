// The replay file's writer and reader.
#include "formats/ReplayFile.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

#ifndef ZOLBARIX_VERSION
#define ZOLBARIX_VERSION "0"
#endif

namespace replay {

const std::string& ProgramVersion() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::string version = ZOLBARIX_VERSION;
  return version;
}

const std::string& RecordingPlatform() {
#if defined(__x86_64__) || defined(_M_X64)
#define ZX_MACHINE "x86_64"
#elif defined(__aarch64__)
#define ZX_MACHINE "aarch64"
#elif defined(__wasm32__)
#define ZX_MACHINE "wasm32"
#else
#define ZX_MACHINE "other"
#endif
#if defined(__EMSCRIPTEN__)
  // ZX_MACHINE is a string literal, so the compiler joins it to the prefix, giving for example
  // "linux-x86_64".
  static const std::string platform = "web-" ZX_MACHINE;
#elif defined(_WIN32)
  static const std::string platform = "windows-" ZX_MACHINE;
#elif defined(__linux__)
  static const std::string platform = "linux-" ZX_MACHINE;
#else
  static const std::string platform = "other-" ZX_MACHINE;
#endif
#undef ZX_MACHINE
  return platform;
}

std::string Hex64(uint64_t v) {
  // 16 digits and the terminating zero.
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, v);
  return text;
}

std::string Describe(const TCheckpoint& c) {
  return "score " + std::to_string(c.Score) + " level " + std::to_string(c.Level) + " lives " +
         std::to_string(c.Lives) + " picture " + Hex64(c.Picture);
}

// ------------------------------------------------------------------ writer

TWriter::~TWriter() {
  if (!File.IsOpen()) return;
  Flush();
  // An exception must not leave a destructor: Flush keeps its own failure in Error_, and one from
  // Close is dropped here.
  try {
    File.Close();
  } catch (const std::exception&) {
  }
}

// The header is composed in memory first and reaches the file with the first Flush, so both kinds
// of recording share one path.
bool TWriter::Open(const std::string& path, uint64_t archiveDigest) {
  OpenInMemory(archiveDigest);
  return MoveToFile(path);
}

bool TWriter::MoveToFile(const std::string& path) {
  Failed_ = false;
  Error_.clear();
  try {
    // A new file only: a replay already there (or a link of that name) is never replaced.
    File.CreateNew(path);
  } catch (const std::exception& e) {
    Failed_ = true;
    Error_ = WhatFailed(e);
    return false;
  }
  return ToFile();
}

bool TWriter::ToFile() {
  // Must come before Flush, which writes nothing while InMemory is set.
  InMemory = false;
  Flush();
  // A start that could not even write what it had leaves nothing to block the next one.
  if (Failed_) File.Discard();
  return !Failed_;
}

// Lays down the header in the order TReader::Open reads it: magic, version, the digest's eight
// bytes with the lowest first, then the rules id and the two strings. A change of order or width
// here needs the same change there and a new Version.
void TWriter::OpenInMemory(uint64_t archiveDigest) {
  InMemory = true;
  Buffer.assign(Magic, Magic + 8);
  U8(Version);
  for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(archiveDigest >> (8 * i)));
  Var(RulesId);
  Str(ProgramVersion());
  Str(RecordingPlatform());
}

// Seven bits a byte, lowest first, with the top bit set on every byte but the last. 300 becomes
// 0xAC 0x02: its low seven bits are 0x2C, plus 0x80, and 300 >> 7 is 2.
void TWriter::Var(uint64_t v) {
  while (v >= 0x80) {
    U8(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  U8(static_cast<uint8_t>(v));
}

// Cuts the string to MaxName bytes, because the reader refuses a longer length as a fault.
void TWriter::Str(const std::string& s) {
  const size_t n = s.size() < MaxName ? s.size() : MaxName;
  Var(n);
  Buffer.insert(Buffer.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}

// Writes the frames gathered so far as one tag: 3 frames give 0x42, 64 give 0x7F. Every record
// writer calls it before its own tag, otherwise the waiting frames would land behind a record that
// came after them.
void TWriter::CloseRun() {
  if (Run == 0) return;
  U8(static_cast<uint8_t>(static_cast<uint8_t>(TTag::FrameRun) + Run - 1));
  Run = 0;
}

void TWriter::Seed(uint32_t seed) {
  CloseRun();
  U8(static_cast<uint8_t>(TTag::Seed));
  for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(seed >> (8 * i)));
}

void TWriter::Simple(TTag tag) {
  CloseRun();
  U8(static_cast<uint8_t>(tag));
}

void TWriter::Exists(const std::string& name, bool present) {
  CloseRun();
  U8(static_cast<uint8_t>(present ? TTag::Present : TTag::Missing));
  Str(name);
}

void TWriter::Text(const std::string& name, const std::vector<uint8_t>& text) {
  CloseRun();
  U8(static_cast<uint8_t>(TTag::Text));
  Str(name);
  // A text seen before (the same level file at every level start) costs only its id.
  for (size_t id = 0; id < Texts.size(); ++id) {
    if (Texts[id] == text) {
      Var(id);
      return;
    }
  }
  Var(Texts.size());
  Texts.push_back(text);
  Var(text.size());
  Buffer.insert(Buffer.end(), text.begin(), text.end());
}

void TWriter::TextError(const std::string& name, int32_t code, const std::string& message) {
  CloseRun();
  U8(static_cast<uint8_t>(TTag::TextError));
  Str(name);
  Var(static_cast<uint32_t>(code));
  Str(message);
}

// Callers must stay within what TReader::Next accepts: update up to 0xFFFF, at most 255 keys, none
// of them 0, and a joystick position from -1000 to 1000.
void TWriter::Keys(uint32_t update, const std::vector<uint8_t>& changed, bool joystick, int32_t joystickX) {
  CloseRun();
  U8(static_cast<uint8_t>(joystick ? TTag::KeysJoystick : TTag::Keys));
  Var(update);
  Var(changed.size());
  Buffer.insert(Buffer.end(), changed.begin(), changed.end());
  if (joystick) {
    // Zig-zag, so that small values either side of 0 stay one byte.
    const uint32_t u = static_cast<uint32_t>(joystickX);
    // The right shift gives all ones for a negative value and 0 otherwise. For -3, u << 1 is
    // 0xFFFFFFFA, and the exclusive or turns it into 5; 3 becomes 6.
    Var((u << 1) ^ static_cast<uint32_t>(joystickX >> 31));
  }
}

// A changed delta costs a Frame record, and equal ones after it only count up Run. Deltas 16, 16,
// 16 give Frame(16) and then, once the run closes, the tag 0x41 for the other two.
void TWriter::Frame(uint64_t delta) {
  if (delta != LastDelta) {
    CloseRun();
    U8(static_cast<uint8_t>(TTag::Frame));
    Var(delta);
    LastDelta = delta;
    return;
  }
  if (++Run == MaxFramesPerRun) CloseRun();
}

void TWriter::FrameRate(int32_t rate) {
  CloseRun();
  U8(static_cast<uint8_t>(TTag::FrameRate));
  Var(static_cast<uint32_t>(rate));
}

void TWriter::Checkpoint(TTag tag, const TCheckpoint& c) {
  CloseRun();
  U8(static_cast<uint8_t>(tag));
  Var(c.Frame);
  Var(c.Score);
  U8(c.Level);
  U8(c.Lives);
  // The picture hash has a fixed width: its high bits are as likely set as its low ones, so Var
  // would often need ten bytes.
  for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(c.Picture >> (8 * i)));
}

void TWriter::Flush() {
  // Done in memory too, so Bytes() is complete after a Flush. LastDelta stays, so a run split here
  // simply goes on: ten equal frames flushed after four become 0x43 and 0x45.
  CloseRun();
  if (InMemory || !File.IsOpen() || Failed_) return;
  try {
    File.Append(Buffer.data() + Written, Buffer.size() - Written);
  } catch (const std::exception& e) {
    Failed_ = true;
    Error_ = WhatFailed(e);
  }
  // The file has it all: keep only what a later text id check needs (nothing of the buffer).
  Buffer.clear();
  Written = 0;
}

// ------------------------------------------------------------------ reader

bool TReader::Fail(size_t at, const std::string& why) {
  // The first fault is kept, as it lies nearest to the damage.
  if (Error_.empty()) Error_ = "damaged at byte " + std::to_string(at) + ": " + why;
  return false;
}

void TMemorySource::Read(size_t offset, uint8_t* to, size_t n) {
  // An empty vector's data() may be null, which memcpy must not be given even for 0 bytes.
  if (n) std::memcpy(to, Bytes.data() + offset, n);
}

bool TFileSource::Open(const std::string& path, std::string& error) {
  try {
    File.ResetReadOnly(path, true);
    const auto size = static_cast<uint64_t>(File.Size());
    // Compared as 64 bits before the narrowing below, so a huge file cannot wrap to a small size
    // where size_t has 32 bits.
    if (size > MaxFileSize) {
      error = FullPath(path) + ": " + std::to_string(size) + " bytes, larger than a replay file can be (" +
              std::to_string(MaxFileSize) + ")";
      return false;
    }
    Size_ = static_cast<size_t>(size);
    return true;
  } catch (const std::exception& e) {
    error = FullPath(path) + ": cannot read the replay file: " + WhatFailed(e);
    return false;
  }
}

void TFileSource::Read(size_t offset, uint8_t* to, size_t n) {
  File.Seek(static_cast<int64_t>(offset));
  File.Read(to, n);
}

bool TReader::Open(const std::vector<uint8_t>& bytes) {
  Own = std::make_unique<TMemorySource>(bytes);
  return Open(*Own);
}

bool TReader::Open(TSource& source) {
  // Drops the memory source of an earlier Open, unless it is the very one the other overload has
  // just made.
  if (Own && &source != Own.get()) Own.reset();
  Source = &source;
  Size = source.Size();
  Pos = 0;
  Held.clear();
  HeldAt = 0;
  Error_.clear();
  Truncated = false;
  Texts.clear();
  TextTotal = 0;
  FormatVersion_ = 0;
  uint8_t head[HeaderSize];
  // The size comes first because Take relies on the bytes being there. If the read itself failed,
  // Error_ already says so and is kept.
  if (Size < HeaderSize || !Take(head, HeaderSize) || std::memcmp(head, Magic, 8) != 0) {
    if (Error_.empty()) Error_ = "not a replay file";
    return false;
  }
  FormatVersion_ = head[8];
  if (FormatVersion_ != 1 && FormatVersion_ != Version) {
    Error_ = "replay version " + std::to_string(head[8]) + ", this game reads versions 1 and " +
             std::to_string(Version);
    return false;
  }
  Digest = 0;
  for (int i = 0; i < 8; ++i) Digest |= static_cast<uint64_t>(head[9 + static_cast<size_t>(i)]) << (8 * i);
  Rules_ = 1;
  Program_.clear();
  Platform_.clear();
  // Version 1 has no more header: its records start at byte 17, under rules 1.
  if (FormatVersion_ == 1) return true;
  uint64_t rules = 0;
  if (Var(rules, 0xFFFFFFFFu) && Str(Program_) && Str(Platform_)) {
    Rules_ = static_cast<uint32_t>(rules);
    return true;
  }
  // Unlike a cut in the last record, a cut inside the header is a fault.
  if (Error_.empty()) Error_ = "cut short inside its header (" + std::to_string(Size) + " bytes)";
  return false;
}

bool TReader::Refill() {
  // The new piece starts at the byte wanted next, not at a multiple of Piece. A source of 20000
  // bytes read in order comes as 16384 and then 3616.
  HeldAt = Pos;
  Held.resize(std::min(Piece, Size - Pos));
  try {
    Source->Read(Pos, Held.data(), Held.size());
  } catch (const std::exception& e) {
    Held.clear();
    if (Error_.empty())
      Error_ = "cannot read the replay file at byte " + std::to_string(Pos) + ": " + WhatFailed(e);
    return false;
  }
  return true;
}

// Copies across as many pieces as n spans. Callers check Size - Pos >= n first: past the end
// Refill would hold nothing, and the loop would make no progress.
bool TReader::Take(uint8_t* to, size_t n) {
  while (n > 0) {
    if (Pos >= HeldAt + Held.size() && !Refill()) return false;
    const size_t k = std::min(n, HeldAt + Held.size() - Pos);
    std::memcpy(to, Held.data() + (Pos - HeldAt), k);
    to += k;
    Pos += k;
    n -= k;
  }
  return true;
}

bool TReader::U8(uint8_t& v) {
  if (Pos >= Size) {
    // Running out of bytes is only noted, not reported as a fault; Open and Next decide what it
    // means where they are.
    Truncated = true;
    return false;
  }
  if (Pos >= HeldAt + Held.size() && !Refill()) return false;
  v = Held[Pos - HeldAt];
  ++Pos;
  return true;
}

bool TReader::Var(uint64_t& v, uint64_t max) {
  const size_t at = Pos;
  v = 0;
  // At most ten bytes, with shifts 0 to 63; a tenth byte that still announces another is refused.
  for (int shift = 0; shift < 64; shift += 7) {
    uint8_t b;
    if (!U8(b)) return false;
    v |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) {
      if (v > max) return Fail(at, "value " + std::to_string(v) + " above its limit " + std::to_string(max));
      return true;
    }
  }
  return Fail(at, "a number longer than 64 bits");
}

bool TReader::Str(std::string& s) {
  uint64_t n;
  if (!Var(n, MaxName)) return false;
  // Checked before the resize and Take, which needs all n bytes to be there.
  if (Size - Pos < n) {
    Truncated = true;
    return false;
  }
  s.resize(n);
  return Take(reinterpret_cast<uint8_t*>(s.data()), n);
}

bool TReader::Next(TRecord& r) {
  // A fault or a cut record ends the reading for good: later calls return false too until Open
  // resets the state.
  if (!Error_.empty() || Truncated) return false;
  const size_t start = Pos;
  uint8_t tag;
  if (!U8(tag)) {
    Truncated = false;  // the records end on a whole record: a clean end
    return false;
  }
  r = TRecord{};
  uint64_t v = 0;
  bool ok = true;
  if (tag >= static_cast<uint8_t>(TTag::FrameRun) &&
      tag < static_cast<uint8_t>(TTag::FrameRun) + MaxFramesPerRun) {
    r.Tag = TTag::FrameRun;
    r.Frames = static_cast<uint32_t>(tag - static_cast<uint8_t>(TTag::FrameRun)) + 1;
    return true;
  }
  r.Tag = static_cast<TTag>(tag);
  switch (r.Tag) {
    case TTag::Seed: {
      for (int i = 0; i < 4 && ok; ++i) {
        uint8_t b = 0;
        ok = U8(b);
        r.Seed |= static_cast<uint32_t>(b) << (8 * i);
      }
      break;
    }
    case TTag::FontTimer:
    case TTag::FocusLost:
    case TTag::FocusGained: break;
    case TTag::Missing:
    case TTag::Present: ok = Str(r.Name); break;
    case TTag::Text: {
      // Var's limit lets the id name a known text or exactly the next new one. With two texts
      // held, 0 and 1 repeat them, 2 brings a new one and 3 is a fault.
      ok = Str(r.Name) && Var(v, Texts.size());
      if (!ok) break;
      if (v == Texts.size()) {
        uint64_t n;
        if (!Var(n, MaxText)) return false;
        if (TextTotal + n > MaxTextTotal)
          return Fail(start, "the embedded files exceed " + std::to_string(MaxTextTotal) + " bytes");
        // The limits and the bytes left are checked before the allocation, so a made-up length
        // cannot reserve memory the file does not fill.
        if (Size - Pos < n) {
          Truncated = true;
          return false;
        }
        Texts.emplace_back(n);
        if (!Take(Texts.back().data(), n)) {
          // Without this, an empty or half-read text would keep an id.
          Texts.pop_back();
          return false;
        }
        TextTotal += n;
      }
      r.Text = &Texts[v];
      break;
    }
    case TTag::TextError:
      ok = Str(r.Name) && Var(v, 0x7FFFFFFF) && Str(r.Message);
      r.Code = static_cast<int32_t>(v);
      break;
    case TTag::Keys:
    case TTag::KeysJoystick: {
      uint64_t n = 0;
      ok = Var(v, 0xFFFF) && Var(n, 255);
      if (!ok) break;
      r.Update = static_cast<uint32_t>(v);
      for (uint64_t i = 0; i < n && ok; ++i) {
        uint8_t k = 0;
        ok = U8(k);
        // Pos is already past the key, so its own byte is Pos - 1.
        if (ok && (k == 0)) return Fail(Pos - 1, "key code 0");
        r.KeysChanged.push_back(k);
      }
      if (ok && r.Tag == TTag::KeysJoystick) {
        ok = Var(v, 0xFFFFFFFFu);
        const uint32_t u = static_cast<uint32_t>(v);
        // Undoes the writer's zig-zag: 5 is odd, so 5 >> 1 = 2 has all its bits flipped, giving
        // -3; 6 is even and gives 3.
        r.JoystickX = static_cast<int32_t>((u >> 1) ^ (0u - (u & 1u)));
        if (ok && (r.JoystickX < -1000 || r.JoystickX > 1000))
          return Fail(start, "joystick position " + std::to_string(r.JoystickX) + " outside -1000..1000");
      }
      break;
    }
    case TTag::Frame:
      ok = Var(r.Delta, MaxDelta);
      r.Frames = 1;
      break;
    case TTag::FrameRate:
      ok = Var(v, 1000000);
      r.FrameRate = static_cast<int32_t>(v);
      break;
    case TTag::Checkpoint:
    case TTag::End: {
      uint64_t score = 0;
      ok = Var(r.State.Frame, 1ull << 48) && Var(score, 0xFFFF) && U8(r.State.Level) && U8(r.State.Lives);
      // Lossless, since Var has held score to 0xFFFF.
      r.State.Score = static_cast<uint16_t>(score);
      for (int i = 0; i < 8 && ok; ++i) {
        uint8_t b = 0;
        ok = U8(b);
        r.State.Picture |= static_cast<uint64_t>(b) << (8 * i);
      }
      break;
    }
    // Records carry no length of their own, so an unknown one cannot be skipped: where the next
    // begins is not known.
    default: {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", tag);
      return Fail(start, std::string("unknown record ") + hex);
    }
  }
  if (!ok) {
    // A record cut short by the end of the file: the recording stopped there.
    if (Truncated) Pos = start;
    return false;
  }
  return true;
}

}  // namespace replay
