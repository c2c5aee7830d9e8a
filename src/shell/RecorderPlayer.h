// Recording a run and playing it back.
//
// A run is made of what the game takes from outside: the seed, the player's text files, every
// input snapshot, the frames with their times, the font timer, the frame rate shown and the focus
// changes. The recorder writes them down as the game takes them; the player gives them back in
// the same order, so the rules and every picture come out the same. Every 600 frames and at
// every level start the recorder notes a checkpoint (frame, score, level, lives, picture hash),
// which playback checks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formats/ReplayFile.h"
#include "game/Journal.h"
#include "platform/Platform.h"

class TGame;

namespace replay {

constexpr uint64_t CheckpointEvery = 600;

// The state of a form for a checkpoint; frame is the number of frames run so far.
TCheckpoint StateOf(TGame& form, uint64_t frame);

// Reads the archive of the working directory and gives its digest; false with a message when
// it cannot be read.
bool WorkingArchiveDigest(uint64_t& digest, std::string& error);

// Records a run. Give it to the form's constructor as its journal, then Attach it.
class TRecorder : public TJournal {
 public:
  // Creates the replay file; false with the reason in error.
  bool Open(const std::string& path, uint64_t archiveDigest, std::string& error);
  void OpenInMemory(uint64_t archiveDigest) { Writer.OpenInMemory(archiveDigest); }
  // After the game's start-up, recorded in memory: the file takes what was recorded and what
  // follows. A name of a file the game itself reads or writes (gameFiles, in the working
  // directory) is refused, as is one that is taken. False with the reason in error.
  bool MoveToFile(const std::string& path, const std::vector<std::string>& gameFiles, std::string& error);
  // The files of the working directory a recording may not take, the level file named by the
  // settings among them.
  static std::vector<std::string> GameFiles(const TGame& form);
  const std::vector<uint8_t>& Bytes() const { return Writer.Bytes(); }

  // Hooks the form's frames, font timer and input, and the application's focus changes and
  // immediate exit. The first checkpoint (the level set up at start-up) is written here.
  void Attach(TApplication& app, TGame& form);
  // Writes the end record and everything still buffered. Runs at most once.
  void Finish();
  bool Failed() const { return Writer.Failed(); }
  // The file's whole path, once it is made.
  const std::string& Path() const { return Path_; }

  // See every text of a player's file the run reads, and the form after every frame (a kept
  // run's games are followed through them).
  std::function<void(const std::string& name, const std::vector<uint8_t>& text)> OnText;
  std::function<void(const TGame& form, uint64_t frame)> OnFrame;

  // Records this seed instead of the clock's (the scripted players, so that a run comes out
  // the same every time it is recorded).
  void FixSeed(uint32_t seed) { FixedSeed = seed; }

  uint32_t Seed(uint32_t clockSeed) override;
  bool Exists(const std::string& name) override;
  std::vector<uint8_t> ReadText(const std::string& name, const std::string& path) override;
  bool Replaying() const override { return false; }

 private:
  void BeginFrame();
  void EndFrame();
  void Snapshot(TKeyboard& keys, TJoystick& joystick);

  // Says on standard error, once, that the file could not be written any further.
  void TellFailure();

  TWriter Writer;
  std::string Path_;
  bool Told = false;
  TApplication* App = nullptr;
  TGame* Form = nullptr;
  bool Finished = false;
  bool InFrame = false;
  std::optional<uint32_t> FixedSeed;
  uint64_t Frames = 0;
  uint64_t LastFrameTime = 0;
  uint32_t LevelStarts = 0;
  int32_t FrameRate = 0;
  uint32_t Update = 0;
  bool Keys[256] = {};
  int32_t JoystickX = 0;
};

// How a replay is played back.
struct TPlayOptions {
  // Keep the recorded pace and present every frame (the window); otherwise as fast as possible.
  bool Paced = false;
  // Lines for every level start (--play --headless).
  bool PrintLevelStarts = false;
  // Compare every checkpoint and the end with the recorded ones; stop at the first difference.
  bool Verify = false;
  // Write nothing into the folder, not even the log (headless playback); the copies of the
  // archive's entries the loaders read stay in memory.
  bool WriteNothing = false;
  // Paced playback: asked before every frame; true ends the playback (Escape, the close box).
  std::function<bool()> StopRequested;
  // Sees each checkpoint of the recording, and its end, beside the state the playback reached
  // there, in the recording's order (verified or not).
  std::function<void(const TCheckpoint& recorded, const TCheckpoint& reached)> OnCheckpoint;
  // Sees the form once its start-up is done (frame 0) and after every frame played.
  std::function<void(const TGame& form, uint64_t frame)> OnFrame;
  // Sees every text of a player's file the run read from the recording.
  std::function<void(const std::string& name, const std::vector<uint8_t>& text)> OnText;
};

// What came of a playback.
struct TPlayResult {
  int ExitCode = 0;     // 0 played (and matched), 1 damaged file, 3 diverged, 4 end unchecked
  std::string Message;  // for stderr, when not played cleanly
  std::string EndLine;  // "end frame F score S lives L level N picture HASH"
  bool RecordedEnd = false;
  uint64_t Frames = 0;      // frames played
  uint64_t DivergedAt = 0;  // the frame where it went another way (ExitCode 3)
  bool CutShort = false;    // ExitCode 1: the recording ends before its first frame
};

// Plays a replay. Reads the whole run for its faults first: a damaged file is refused before
// anything plays; then plays it as it reads it again. makeApp builds the application the form
// runs on (window or off-screen). The level-start lines go to out.
TPlayResult Play(TSource& source, const std::function<TApplication&()>& makeApp, const TPlayOptions& options,
                 std::string& out);
TPlayResult Play(const std::vector<uint8_t>& bytes, const std::function<TApplication&()>& makeApp,
                 const TPlayOptions& options, std::string& out);

// Checks a replay's records without playing it: "" when it reads whole, else the fault.
std::string Validate(TSource& source);
std::string Validate(const std::vector<uint8_t>& bytes);

}  // namespace replay
