// The replay file: a recorded run, written as it goes and read back record by record.
//
// Layout (docs/data-formats.md has it in full): the magic "ZXREPLAY", a version byte, the
// digest of the archive the run used; from version 2 on the rules id the run was played under,
// the program's version and the platform that recorded it; then records, each a tag byte and its fields. Runs
// of frames that bring nothing new cost one byte for up to 64 frames. The reader accepts a file cut off in
// its last record (a recording that was killed) and refuses anything else it does not understand, with the
// byte offset of the fault; it never reads past the bytes it was given and bounds every length.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/Files.h"
#include "formats/Digests.h"

namespace replay {

constexpr char Magic[8] = {'Z', 'X', 'R', 'E', 'P', 'L', 'A', 'Y'};
// Recordings are written as version 2; version 1 (no rules id, played as rules 1) is still read.
constexpr uint8_t Version = 2;
// The fixed part of the header: the magic, the version and the archive's digest.
constexpr size_t HeaderSize = 8 + 1 + 8;
// The rules this program plays. It changes whenever a rule or a picture of play changes, so that
// a run is only ever checked against the rules it was played under; version 1 files are rules 1.
constexpr uint32_t RulesId = 1;
// The digest of the archive this program ships (the archive the golden replays verify with).
constexpr uint64_t ReleasedArchiveDigest = 0x142ef338113d1b48ull;
// The program's version and the platform a recording is made on, as version 2 headers hold them
// (for information only: nothing is checked against them).
const std::string& ProgramVersion();
const std::string& RecordingPlatform();

// Limits that keep a hostile file from costing unbounded memory.
constexpr size_t MaxName = 255;
constexpr uint64_t MaxText = 64u << 20;        // one embedded file
constexpr uint64_t MaxTextTotal = 256u << 20;  // all of them
constexpr uint64_t MaxFileSize = 1u << 30;
constexpr uint64_t MaxDelta = 3600u * 1000u;  // ms between two frames
constexpr uint32_t MaxFramesPerRun = 64;

enum class TTag : uint8_t {
  Seed = 0x01,       // u32: the random seed
  FontTimer = 0x02,  // the font's window timer fires here
  FocusLost = 0x03,
  FocusGained = 0x04,
  Missing = 0x05,       // name: the player's file did not exist
  Present = 0x06,       // name: it existed
  Text = 0x07,          // name, text id [, length, bytes when the id is new]: what a read saw
  TextError = 0x08,     // name, code, message: the error a read raised (code 0: not a file error)
  Keys = 0x09,          // update, count, keys: the keys that changed at this input update
  KeysJoystick = 0x0A,  // the same, then the joystick's new X
  Frame = 0x0B,         // delta: a frame, this many ms after the one before
  FrameRate = 0x0C,     // rate: the frame rate shown from the next frame on
  Checkpoint = 0x0D,    // frame, score, level, lives, picture hash
  End = 0x0E,           // the same, when the program ended
  FrameRun = 0x40,      // 0x40 + n - 1: n frames (1..64) at the last delta, nothing between them
};

// The state a checkpoint and the end record hold.
struct TCheckpoint {
  uint64_t Frame = 0;
  uint16_t Score = 0;
  uint8_t Level = 0;
  uint8_t Lives = 0;
  uint64_t Picture = 0;
  bool operator==(const TCheckpoint&) const = default;
};
std::string Describe(const TCheckpoint& c);
// A picture hash or digest as 16 lower-case hex digits.
std::string Hex64(uint64_t v);

// One record as the reader hands it out.
struct TRecord {
  TTag Tag = TTag::End;
  uint32_t Seed = 0;
  std::string Name;
  const std::vector<uint8_t>* Text = nullptr;  // Text: the bytes (owned by the reader)
  int32_t Code = 0;                            // TextError
  std::string Message;                         // TextError
  uint32_t Update = 0;                         // Keys: the input update within its frame
  std::vector<uint8_t> KeysChanged;            // Keys: virtual-key codes that changed
  int32_t JoystickX = 0;                       // KeysJoystick
  uint64_t Delta = 0;                          // Frame
  uint32_t Frames = 0;                         // Frame: 1; FrameRun: its length
  int32_t FrameRate = 0;
  TCheckpoint State;  // Checkpoint, End
};

// Writes records into a buffer and hands it to a file. Frames are gathered into runs; any other
// record closes the run first, so a frame's records always follow the run holding it.
class TWriter {
 public:
  TWriter() = default;
  TWriter(const TWriter&) = delete;
  TWriter& operator=(const TWriter&) = delete;
  ~TWriter();

  // Creates the file, which must not exist yet (nothing is ever replaced), and writes the
  // header. False on failure, with Error() telling why; a file it made is then removed again.
  bool Open(const std::string& path, uint64_t archiveDigest);
  // Records go into Bytes() only, until MoveToFile.
  void OpenInMemory(uint64_t archiveDigest);
  // Creates the file as Open does and writes there what was recorded in memory so far, then
  // everything that follows.
  bool MoveToFile(const std::string& path);
  const std::vector<uint8_t>& Bytes() const { return Buffer; }

  void Seed(uint32_t seed);
  void Simple(TTag tag);  // FontTimer, FocusLost, FocusGained
  void Exists(const std::string& name, bool present);
  void Text(const std::string& name, const std::vector<uint8_t>& text);
  void TextError(const std::string& name, int32_t code, const std::string& message);
  void Keys(uint32_t update, const std::vector<uint8_t>& changed, bool joystick, int32_t joystickX);
  void Frame(uint64_t delta);
  void FrameRate(int32_t rate);
  void Checkpoint(TTag tag, const TCheckpoint& c);

  // Writes what is buffered to the file (a run still open is closed first).
  void Flush();
  // True once a write to the file failed; Error() then says why.
  bool Failed() const { return Failed_; }
  const std::string& Error() const { return Error_; }

 private:
  bool ToFile();
  void CloseRun();
  void U8(uint8_t v) { Buffer.push_back(v); }
  void Var(uint64_t v);
  void Str(const std::string& s);

  TOutputFile File;
  bool InMemory = false;
  bool Failed_ = false;
  std::string Error_;
  std::vector<uint8_t> Buffer;
  size_t Written = 0;  // bytes of Buffer already in the file
  uint64_t LastDelta = 0;
  uint32_t Run = 0;
  std::vector<std::vector<uint8_t>> Texts;  // every distinct text, by id
};

// Where a reader's bytes come from: a replay held in memory or a file read a piece at a time.
class TSource {
 public:
  virtual ~TSource() = default;
  virtual size_t Size() const = 0;
  // Exactly n bytes from offset on (offset + n <= Size()); throws what the file door throws.
  virtual void Read(size_t offset, uint8_t* to, size_t n) = 0;
};

// Bytes in memory; they stay the caller's and must outlive the source.
class TMemorySource : public TSource {
 public:
  explicit TMemorySource(const std::vector<uint8_t>& bytes) : Bytes(bytes) {}
  size_t Size() const override { return Bytes.size(); }
  void Read(size_t offset, uint8_t* to, size_t n) override;

 private:
  const std::vector<uint8_t>& Bytes;
};

// A replay file, read where the reader asks. Open checks it is a regular file of at most
// MaxFileSize bytes; false with the reason (the file's whole path first).
class TFileSource : public TSource {
 public:
  bool Open(const std::string& path, std::string& error);
  size_t Size() const override { return Size_; }
  void Read(size_t offset, uint8_t* to, size_t n) override;

 private:
  TBinaryFile File;
  size_t Size_ = 0;
};

// Reads the records of a replay as they come, a piece of the source at a time: what it holds
// is one piece and the embedded texts, however long the run. The source must outlive the
// reader; records may point into the texts for the reader's life.
class TReader {
 public:
  TReader() = default;
  TReader(const TReader&) = delete;
  TReader& operator=(const TReader&) = delete;
  // Checks the header. False with the reason in Error ("not a replay file", ...).
  bool Open(TSource& source);
  // The same for bytes in memory, which must outlive the reader.
  bool Open(const std::vector<uint8_t>& bytes);
  uint64_t ArchiveDigest() const { return Digest; }
  // What the header says: its version (1 or 2), the rules id (1 for version 1), and for version
  // 2 the program's version and the platform that recorded it (empty for version 1).
  uint8_t FormatVersion() const { return FormatVersion_; }
  uint32_t Rules() const { return Rules_; }
  const std::string& Program() const { return Program_; }
  const std::string& Platform() const { return Platform_; }

  // The next record into r. False at the end of the records (also when the last one is cut
  // short) or at a fault; Error() is non-empty only for a fault, naming its byte offset.
  bool Next(TRecord& r);
  const std::string& Error() const { return Error_; }
  // The offset of the next record.
  size_t Offset() const { return Pos; }

  // Bytes read ahead of the records at most.
  static constexpr size_t Piece = 16384;

 private:
  // Each returns false when the bytes run out (Truncated) or a value is out of range (Error_).
  bool U8(uint8_t& v);
  bool Var(uint64_t& v, uint64_t max);
  bool Str(std::string& s);
  // n bytes into to, Size - Pos >= n.
  bool Take(uint8_t* to, size_t n);
  bool Refill();
  bool Fail(size_t at, const std::string& why);

  std::unique_ptr<TMemorySource> Own;
  TSource* Source = nullptr;
  size_t Size = 0;
  size_t Pos = 0;
  std::vector<uint8_t> Held;  // the source's bytes from HeldAt on
  size_t HeldAt = 0;
  uint64_t Digest = 0;
  uint8_t FormatVersion_ = 0;
  uint32_t Rules_ = 0;
  std::string Program_, Platform_;
  bool Truncated = false;
  std::string Error_;
  std::deque<std::vector<uint8_t>> Texts;  // stays put as it grows: records point into it
  uint64_t TextTotal = 0;
};

}  // namespace replay
