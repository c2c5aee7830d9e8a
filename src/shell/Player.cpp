// Playing a recorded run back.
#include "shell/RecorderPlayer.h"

#include <algorithm>

#include "game/Game.h"

namespace replay {

namespace {

// Thrown through the game when playback finds the run going another way than the recorded one.
// Not an std::exception: no handler wrapper may swallow it.
struct EDiverged {
  std::string Message;
};

// Thrown through the game when, while it starts, the run asks the recording for its seed or a file
// and the recording has ended there: it was cut short (or damaged) before its first frame.
struct ECutShort {
  std::string Message;
};

// Thrown through the game when, during the frames, the run asks the recording for its seed or a
// file and the recording has ended there (it was cut short): the playback stops at that point.
struct ERecordingEnded {};

class TPlayer : public TJournal {
 public:
  TPlayer(TSource& source, const TPlayOptions& options, std::string& out)
      : Size(source.Size()), Options(options), Out(out) {
    Reader.Open(source);
  }

  // --- What the game asks while it runs ---
  uint32_t Seed(uint32_t) override {
    const TRecord* r = Peek();
    EndedHere(r, "takes its seed");
    if (!r || r->Tag != TTag::Seed) Diverge("the run takes its seed here, the recording does not");
    const uint32_t seed = r->Seed;
    Take();
    return seed;
  }

  bool Exists(const std::string& name) override {
    const TRecord* r = Peek();
    EndedHere(r, "looks for " + name);
    if (!r || (r->Tag != TTag::Missing && r->Tag != TTag::Present) || r->Name != name)
      Diverge("the run looks for " + name + " here, the recording does not");
    const bool present = r->Tag == TTag::Present;
    Take();
    return present;
  }

  std::vector<uint8_t> ReadText(const std::string& name, const std::string&) override {
    const TRecord* r = Peek();
    EndedHere(r, "reads " + name);
    if (!r || (r->Tag != TTag::Text && r->Tag != TTag::TextError) || r->Name != name)
      Diverge("the run reads " + name + " here, the recording does not");
    if (r->Tag == TTag::Text) {
      std::vector<uint8_t> text = *r->Text;
      Take();
      if (Options.OnText) Options.OnText(name, text);
      return text;
    }
    const int32_t code = r->Code;
    const std::string message = r->Message;
    Take();
    if (code != 0 && InOutErrorMessage(code) == message) throw EInOutError(code);
    throw Exception(message);
  }

  bool Replaying() const override { return true; }
  bool WritesFiles() const override { return !Options.WriteNothing; }

  void Snapshot(TKeyboard& keys, TJoystick& joystick) {
    const TRecord* r = Peek();
    if (r && (r->Tag == TTag::Keys || r->Tag == TTag::KeysJoystick) && r->Update == Update) {
      for (uint8_t vk : r->KeysChanged) Keys[vk] = !Keys[vk];
      if (r->Tag == TTag::KeysJoystick) JoystickX = r->JoystickX;
      Take();
    }
    for (int vk = 0; vk < 256; ++vk) keys.Snapshot[vk] = Keys[vk];
    joystick.X = JoystickX;
    ++Update;
  }

  // --- The playback ---
  TPlayResult Run(const std::function<TApplication&()>& makeApp) {
    TPlayResult result;
    try {
      TApplication& app = makeApp();
      App = &app;
      Start = app.NowMs();
      bool failed = false;
      {
        const std::unique_ptr<TGame> game = CreateGame(app, this);
        TGame& form = *game;
        Form = &form;
        form.Input().OnSnapshot = [this](TKeyboard& k, TJoystick& j) { Snapshot(k, j); };
        LevelStarts = form.LevelStartCount();
        LevelStartLine();
        Checkpoint(true);
        if (Options.OnFrame) Options.OnFrame(form, 0);
        // After a failed start-up the recording holds no frames, only its end.
        if (!form.FailedToStart() && !app.ShowMainForm(WindowCaption)) failed = true;
        if (!failed) {
          InLoop = true;
          try {
            Loop();
          } catch (const ERecordingEnded&) {
          }
          InLoop = false;
        }
        const TCheckpoint end = StateOf(form, Frames);
        result.EndLine = "end frame " + std::to_string(end.Frame) + " score " + std::to_string(end.Score) +
                         " lives " + std::to_string(end.Lives) + " level " + std::to_string(end.Level) +
                         " picture " + Hex64(end.Picture);
        if (failed) {
          result.ExitCode = 1;
          result.Message = "the window could not be shown";
        } else {
          FinishAgainst(end, result);
        }
        Form = nullptr;
      }
      app.CloseMainForm();
    } catch (const EDiverged& d) {
      result.ExitCode = 3;
      result.Message = d.Message;
      result.DivergedAt = Frames;
    } catch (const ECutShort& c) {
      result.ExitCode = 1;
      result.Message = c.Message;
      result.CutShort = true;
    }
    result.Frames = Frames;
    if (result.ExitCode == 0 && !Reader.Error().empty()) {
      result.ExitCode = 1;
      result.Message = Reader.Error();
    }
    return result;
  }

 private:
  const TRecord* Peek() {
    if (RunLeft > 0) return nullptr;  // more frames follow at once: nothing else comes now
    if (!Have) {
      if (!Reader.Next(Cur)) return nullptr;
      Have = true;
    }
    return &Cur;
  }
  void Take() { Have = false; }

  // No record at all where the frames ask for one (not a run of frames still going on): the
  // recording ends here, as at the end of the loop.
  void EndedHere(const TRecord* r, const std::string& asked) const {
    if (r) return;
    if (InLoop && RunLeft == 0) throw ERecordingEnded{};
    if (InLoop) return;
    if (!Reader.Error().empty()) throw ECutShort{Reader.Error()};
    throw ECutShort{"cut short: the recording ends at byte " + std::to_string(Reader.Offset()) + " of " +
                    std::to_string(Size) + ", before the start of the run it holds (where it " + asked +
                    "); nothing was played"};
  }

  [[noreturn]] void Diverge(const std::string& why) {
    throw EDiverged{"replay diverges at frame " + std::to_string(Frames) + ": " + why};
  }

  void Loop() {
    Timer = 0;
    while (!Ended) {
      if (RunLeft > 0) {
        --RunLeft;
        Frame();
        continue;
      }
      const TRecord* r = Peek();
      if (!r) break;  // the recording ends here (or was cut short)
      if (App->Terminated() && r->Tag != TTag::End && r->Tag != TTag::FocusLost &&
          r->Tag != TTag::FocusGained)
        Diverge("the run ended, the recording goes on");
      switch (r->Tag) {
        case TTag::FontTimer:
          Take();
          App->Guard([this] { Form->LoadFontNow(); });
          break;
        case TTag::FocusLost:
        case TTag::FocusGained: Take(); break;
        case TTag::FrameRate:
          Form->FrameTimer().SetFrameRate(r->FrameRate);
          Take();
          break;
        case TTag::Frame:
          Delta = r->Delta;
          Take();
          Frame();
          break;
        case TTag::FrameRun:
          RunLeft = r->Frames - 1;
          Take();
          Frame();
          break;
        case TTag::End:
          RecordedEnd = r->State;
          HaveRecordedEnd = true;
          Take();
          Ended = true;
          break;
        default: Diverge("the recording has input or a file read here that the run does not take");
      }
    }
  }

  void Frame() {
    if (Options.Paced) {
      Timer += Delta;
      if (Options.StopRequested && Options.StopRequested()) {
        Ended = true;
        Stopped = true;
        return;
      }
      while (App->NowMs() < Start + Timer) {
        App->Backend().WaitUntil(Start + Timer);
        if (Options.StopRequested && Options.StopRequested()) {
          Ended = true;
          Stopped = true;
          return;
        }
      }
    }
    ++Frames;
    Update = 0;
    try {
      App->Guard([this] { Form->StepFrame(); });
    } catch (const EProgramHalt&) {
      // The game ended itself at once (a missing archive entry): the recording ends here too,
      // with no checkpoint for this frame.
      const TRecord* r = Peek();
      if (r && r->Tag == TTag::End) {
        RecordedEnd = r->State;
        HaveRecordedEnd = true;
        Take();
      }
      Ended = true;
      return;
    }
    const bool levelStart = Form->LevelStartCount() != LevelStarts;
    if (levelStart) {
      LevelStarts = Form->LevelStartCount();
      LevelStartLine();
    }
    Checkpoint(levelStart || Frames % CheckpointEvery == 0);
    if (Options.OnFrame) Options.OnFrame(*Form, Frames);
  }

  void LevelStartLine() {
    if (!Options.PrintLevelStarts) return;
    const std::string name = Form->CurrentLevelName().empty() ? "-" : Form->CurrentLevelName();
    Out += "frame " + std::to_string(Frames) + " level " + std::to_string(Form->CurrentLevel()) + " name " +
           name + " score " + std::to_string(Form->CurrentScore()) + " lives " +
           std::to_string(Form->LivesLeft()) + "\n";
  }

  // After a frame: records of this frame that the run did not take (input at an update it never
  // made, a file it never read: it has gone another way) are passed over, so frames and checkpoints stay in
  // step. Then, when a checkpoint falls due here or the recording has one here, the two must match.
  void Checkpoint(bool due) {
    const TRecord* r = Peek();
    while (r && (r->Tag == TTag::Keys || r->Tag == TTag::KeysJoystick || r->Tag == TTag::Missing ||
                 r->Tag == TTag::Present || r->Tag == TTag::Text || r->Tag == TTag::TextError)) {
      Take();
      r = Peek();
    }
    const bool recorded = r && r->Tag == TTag::Checkpoint;
    if (!due && !recorded) return;
    const TCheckpoint mine = StateOf(*Form, Frames);
    if (!recorded) {
      if (Options.Verify && (r || !Reader.Error().empty()))
        Diverge("expected no level start, got level " + std::to_string(mine.Level) + " started with " +
                Describe(mine));
      return;
    }
    const TCheckpoint theirs = r->State;
    Take();
    if (Options.OnCheckpoint) Options.OnCheckpoint(theirs, mine);
    if (!Options.Verify) return;
    if (theirs.Frame != mine.Frame || !(theirs == mine))
      Diverge("expected " + Describe(theirs) + ", got " + Describe(mine));
  }

  void FinishAgainst(const TCheckpoint& end, TPlayResult& result) {
    result.RecordedEnd = HaveRecordedEnd;
    if (Options.OnCheckpoint && HaveRecordedEnd && !Stopped) Options.OnCheckpoint(RecordedEnd, end);
    if (!Options.Verify || Stopped) return;
    if (!HaveRecordedEnd) {
      // Not verified: the run may have gone on otherwise than the recording says.
      result.ExitCode = 4;
      result.Message = "the recording has no end record (it was cut short); every checkpoint up to frame " +
                       std::to_string(Frames) + " matched";
      return;
    }
    if (!(RecordedEnd == end))
      throw EDiverged{"replay diverges at frame " + std::to_string(Frames) + ": expected end frame " +
                      std::to_string(RecordedEnd.Frame) + " " + Describe(RecordedEnd) + ", got end frame " +
                      std::to_string(end.Frame) + " " + Describe(end)};
  }

  size_t Size;
  TReader Reader;
  TRecord Cur;
  bool Have = false;
  uint32_t RunLeft = 0;
  const TPlayOptions& Options;
  std::string& Out;
  TApplication* App = nullptr;
  TGame* Form = nullptr;
  uint64_t Frames = 0;
  uint64_t Delta = 0, Timer = 0, Start = 0;
  uint32_t Update = 0;
  uint32_t LevelStarts = 0;
  bool Keys[256] = {};
  int32_t JoystickX = 0;
  bool Ended = false, Stopped = false, InLoop = false;
  bool HaveRecordedEnd = false;
  TCheckpoint RecordedEnd;
};

}  // namespace

std::string Validate(TSource& source) {
  TReader reader;
  if (!reader.Open(source)) return reader.Error();
  TRecord r;
  while (reader.Next(r)) {
  }
  return reader.Error();
}

std::string Validate(const std::vector<uint8_t>& bytes) {
  TMemorySource source(bytes);
  return Validate(source);
}

TPlayResult Play(TSource& source, const std::function<TApplication&()>& makeApp, const TPlayOptions& options,
                 std::string& out) {
  TPlayResult result;
  // The whole run is read once for its faults before anything plays, then again as it plays.
  const std::string fault = Validate(source);
  if (!fault.empty()) {
    result.ExitCode = 1;
    result.Message = fault;
    return result;
  }
  TPlayer player(source, options, out);
  if (!options.WriteNothing) return player.Run(makeApp);
  KeepCopiesInMemory(true);
  const TPlayResult played = player.Run(makeApp);
  KeepCopiesInMemory(false);
  return played;
}

TPlayResult Play(const std::vector<uint8_t>& bytes, const std::function<TApplication&()>& makeApp,
                 const TPlayOptions& options, std::string& out) {
  TMemorySource source(bytes);
  return Play(source, makeApp, options, out);
}

}  // namespace replay
