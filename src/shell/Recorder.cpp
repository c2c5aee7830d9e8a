// Recording a run: the recorder, and the checkpoints and the archive's digest that playback
// compares against.
#include "shell/RecorderPlayer.h"

#include <cstdio>

#include "formats/ArchiveFormat.h"
#include "game/Game.h"
#include "game/Settings.h"

namespace replay {

// The picture goes in as a hash over width times height pixels, so two states can be compared
// without keeping the image. The frame number is the caller's: 0 before any frame, afterwards the
// count of frames ended.
TCheckpoint StateOf(TGame& form, uint64_t frame) {
  const TSurface& screen = form.Display().Surface();
  TCheckpoint c;
  c.Frame = frame;
  c.Score = form.CurrentScore();
  c.Level = form.CurrentLevel();
  c.Lives = form.LivesLeft();
  c.Picture = PictureHash(screen.Pixels(),
                          static_cast<size_t>(screen.Width()) * static_cast<size_t>(screen.Height()));
  return c;
}

// On failure digest keeps its old value and error names the archive, whether the reading or the
// digest threw.
bool WorkingArchiveDigest(uint64_t& digest, std::string& error) {
  try {
    digest = ArchiveDigest(ReadWholeFile(ArchiveFileName));
    return true;
  } catch (const std::exception& e) {
    error = std::string(ArchiveFileName) + ": " + e.what();
    return false;
  }
}

bool TRecorder::Open(const std::string& path, uint64_t archiveDigest, std::string& error) {
  if (Writer.Open(path, archiveDigest)) {
    Path_ = FullPath(path);
    return true;
  }
  error = path + ": cannot create the replay file: " + Writer.Error();
  return false;
}

std::vector<std::string> TRecorder::GameFiles(const TGame& form) {
  return {ArchiveFileName,  StartupFileName, LogFileName,   DefaultLevelFile,
          form.LevelFile(), "Plusi.PAL",     "Sprites.DXG", "CHARSET.BMP"};
}

// The names are compared before the writer touches path, because creating the recording there
// could destroy a file the game needs. After a refusal or a failure Path_ still names the former
// file.
bool TRecorder::MoveToFile(const std::string& path, const std::vector<std::string>& gameFiles,
                           std::string& error) {
  for (const std::string& name : gameFiles) {
    if (!SameFile(path, name)) continue;
    error = path + ": cannot record into " + name +
            ", a file the game itself reads or writes; name another file for the recording";
    return false;
  }
  if (!Writer.MoveToFile(path)) {
    error = path + ": cannot create the replay file: " + Writer.Error();
    return false;
  }
  Path_ = FullPath(path);
  return true;
}

// Told limits this to one message per recorder, however many later flushes find the writer failed.
void TRecorder::TellFailure() {
  if (Told || !Writer.Failed()) return;
  Told = true;
  std::fprintf(stderr,
               "zolbarix: %s: the replay file could not be written further (%s); play goes on, the recording "
               "ends there\n",
               Path_.c_str(), Writer.Error().c_str());
  std::fflush(stderr);
}

// The seed written is the one returned, so the recording holds what the game really uses, fixed or
// from the clock.
uint32_t TRecorder::Seed(uint32_t clockSeed) {
  const uint32_t seed = FixedSeed.value_or(clockSeed);
  Writer.Seed(seed);
  return seed;
}

bool TRecorder::Exists(const std::string& name) {
  const bool present = FileExists(name);
  Writer.Exists(name, present);
  return present;
}

// The text is read from path but recorded under name. A failure is recorded too and then thrown
// on, so the game still meets it; code 0 marks an exception that carries no I/O code.
std::vector<uint8_t> TRecorder::ReadText(const std::string& name, const std::string& path) {
  try {
    std::vector<uint8_t> text = ReadWholeFile(path);
    Writer.Text(name, text);
    if (OnText) OnText(name, text);
    return text;
  } catch (const EInOutError& e) {
    Writer.TextError(name, e.Code, e.what());
    throw;
  } catch (const std::exception& e) {
    Writer.TextError(name, 0, e.what());
    throw;
  }
}

// The timers' present handlers are copied and wrapped, so they must be set before this call; one
// set later would replace the recording. The lambdas hold this, so the recorder must outlive their
// use.
void TRecorder::Attach(TApplication& app, TGame& form) {
  App = &app;
  Form = &form;
  LastFrameTime = app.NowMs();
  // The level start-up set up, with the picture as it stands before any frame.
  LevelStarts = form.LevelStartCount();
  Writer.Checkpoint(TTag::Checkpoint, StateOf(form, 0));

  auto frame = form.FrameTimer().OnTimer;
  form.FrameTimer().OnTimer = [this, frame](int32_t lag) {
    BeginFrame();
    try {
      frame(lag);
    } catch (...) {
      // A frame that throws is counted and InFrame cleared before the exception goes on, so Finish
      // does not count it again.
      EndFrame();
      throw;
    }
    EndFrame();
  };
  auto font = form.FontTimer().OnTimer;
  form.FontTimer().OnTimer = [this, font] {
    Writer.Simple(TTag::FontTimer);
    font();
  };
  form.Input().OnSnapshot = [this](TKeyboard& k, TJoystick& j) { Snapshot(k, j); };
  app.OnActiveChange = [this](bool active) {
    Writer.Simple(active ? TTag::FocusGained : TTag::FocusLost);
    Writer.Flush();
    TellFailure();
  };
  app.OnHalt = [this] { Finish(); };
}

void TRecorder::BeginFrame() {
  InFrame = true;
  const uint64_t now = App->NowMs();
  const int32_t rate = Form->FrameTimer().FrameRate();
  if (rate != FrameRate) {
    Writer.FrameRate(rate);
    FrameRate = rate;
  }
  // Time is stored as the difference from the last frame: 1000 then 1016 gives 16. A clock that
  // went back gives 0, where the unsigned subtraction would wrap.
  Writer.Frame(now >= LastFrameTime ? now - LastFrameTime : 0);
  LastFrameTime = now;
  Update = 0;
}

void TRecorder::EndFrame() {
  InFrame = false;
  ++Frames;
  if (Frames % CheckpointEvery == 0 || Form->LevelStartCount() != LevelStarts) {
    LevelStarts = Form->LevelStartCount();
    Writer.Checkpoint(TTag::Checkpoint, StateOf(*Form, Frames));
  }
  if (OnFrame) OnFrame(*Form, Frames);
  // About once a second the file gets what the run has made, so a kill loses at most that.
  if (Frames % 60 == 0) {
    Writer.Flush();
    TellFailure();
  }
}

void TRecorder::Snapshot(TKeyboard& keys, TJoystick& joystick) {
  std::vector<uint8_t> changed;
  for (int vk = 1; vk < 256; ++vk) {
    if (keys.Snapshot[vk] != Keys[vk]) {
      changed.push_back(static_cast<uint8_t>(vk));
      Keys[vk] = keys.Snapshot[vk];
    }
  }
  const bool moved = joystick.X != JoystickX;
  JoystickX = joystick.X;
  if (!changed.empty() || moved) Writer.Keys(Update, changed, moved, joystick.X);
  // Counts snapshots that wrote nothing too: a first change in a frame's third snapshot is written
  // with Update 2.
  ++Update;
}

void TRecorder::Finish() {
  if (Finished || !Form) return;
  Finished = true;
  // An immediate exit inside a frame: that frame counts, as it does in playback.
  if (InFrame) ++Frames;
  // Halting inside the frame after 120 ended ones writes 121 here.
  Writer.Checkpoint(TTag::End, StateOf(*Form, Frames));
  Writer.Flush();
  TellFailure();
}

}  // namespace replay
