// Zolbarix for PC: read the command line, make the application, create the window object, run
// the loop.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "base/Files.h"
#include "base/HttpClient.h"
#include "editor/Editor.h"
#include "formats/ArchiveFormat.h"
#include "game/Game.h"
#include "platform/Offscreen.h"
#include "platform/Platform.h"
#include "screens/Screens.h"
#include "shell/Inspect.h"
#include "shell/Options.h"
#include "shell/Preferences.h"
#include "shell/RecorderPlayer.h"
#include "shell/Runs.h"
#include "shell/Submit.h"
#include "shell/SubmitRuns.h"

namespace {

void Complain(const std::string& text) { std::fprintf(stderr, "zolbarix: %s\n", text.c_str()); }

// The window's settings from the command line.
TWindowSettings WindowSettings(const TOptions& options) {
  TWindowSettings window;
  window.Scale = options.Scale;
  window.Fullscreen = options.Fullscreen;
  window.Keys = TKeyMap(options.Keys);
  window.Pad = TPadMap(options.Pad);
  return window;
}

// The window the options ask for. Without a display nothing could be seen: says so and gives
// nullptr, before anything is read or written.
std::unique_ptr<TBackend> WindowBackend(const TOptions& options) {
  std::unique_ptr<TBackend> backend = CreateWindowBackend(WindowSettings(options));
  const std::string unavailable = backend->Unavailable();
  if (unavailable.empty()) return backend;
  Complain(unavailable);
  return nullptr;
}

// The off-screen platform of headless playback: no pictures kept beyond the display.
std::unique_ptr<TBackend> HeadlessBackend() {
  auto off = std::make_unique<TOffscreenBackend>();
  off->KeepPictures = false;
  return off;
}

// Plays a replay file headless and says what it proves.
replay::TInspector Inspector(const char* programPath) {
  return [programPath](const std::string& path) {
    std::unique_ptr<TApplication> app;
    return replay::InspectFile(path, [&]() -> TApplication& {
      app = std::make_unique<TApplication>(HeadlessBackend(), programPath);
      return *app;
    });
  };
}

// --inspect FILE: the run played headless, what it proves on standard output as one JSON object,
// the exit status that --verify gives the file.
int RunInspect(const TOptions& options, const char* programPath) {
  const replay::TInspection facts = Inspector(programPath)(options.InspectFile);
  std::fputs(replay::InspectionJson(facts).c_str(), stdout);
  if (!facts.Verified) Complain(options.InspectFile + ": " + facts.Reason);
  return facts.ExitStatus;
}

// submit = on: the kept runs' sender, started once the game's own run is in runs/; nullptr, with
// a line on standard error, when nothing can be sent.
std::unique_ptr<replay::TRunSubmitter> RunSubmitter(const TOptions& options) {
  if (!options.SubmitRuns) return nullptr;
  std::string base, error;
  if (!HttpAvailable) error = "this build of the game has no network";
  else if (options.Name.empty()) error = "no name = NAME in the preferences";
  else ScoreServerBase(options.Server, base, error);
  // (!HttpAvailable is known while compiling where there is no network: the sender is then left
  // out of the program.)
  if (!HttpAvailable || !error.empty()) {
    Complain("submit = on: " + error + "; no run is sent");
    return nullptr;
  }
  return std::make_unique<replay::TRunSubmitter>(base, options.Name);
}

// What the screens need to know of the keys: their SDL names, and how to put new choices on them.
TKeyBook KeyBook(TBackend& backend) {
  TKeyBook book;
  book.KeysOf = [](const std::vector<TKeyChoice>& choices) {
    const TKeyMap map(choices);
    std::vector<TNamedKey> keys;
    for (int sc = 0; sc < TKeyMap::Scancodes; ++sc) {
      const int code = map.Screenshot(sc) ? ScreenshotKeyCode : map.Code(sc);
      if (code <= 0) continue;
      std::string name = KeyNameOfScancode(sc);
      if (!name.empty()) keys.push_back({code, std::move(name)});
    }
    return keys;
  };
  book.Apply = [&backend](const std::vector<TKeyChoice>& choices) { backend.SetKeys(TKeyMap(choices)); };
  book.ApplyPad = [&backend](const std::vector<TPadChoice>& choices) { backend.SetPad(TPadMap(choices)); };
  book.ScancodeOf = ScancodeOfKeyName;
  return book;
}

TScreenSettings ScreenSettings(const TOptions& options, TBackend& backend) {
  TScreenSettings s;
  s.ConfirmQuit = options.ConfirmQuit;
  s.Keys = options.Keys;
  s.Options = options;
  s.Book = KeyBook(backend);
  s.PreferencesPath = PreferencesPathHere();
  s.InPage = BrowserBuild;
  // The hall of fame as the index of runs/ stands: nothing is played again for the screen.
  s.HallText = [] { return replay::HallText(replay::LoadRunIndex()); };
  return s;
}

int RunGame(const TOptions& options, const char* programPath) {
  std::unique_ptr<TBackend> window = WindowBackend(options);
  if (!window) return ExitFailed;
  TApplication app(std::move(window), programPath);
  // Sound only in the window, and only when asked for; a headless run never opens a device.
  if (options.Sound) app.RequestSound(options.Volume);
  std::unique_ptr<replay::TRecorder> recorder;
  // A run named with --record is that file; otherwise keep_runs keeps it in runs/.
  std::unique_ptr<replay::TKeptRun> kept;
  if (options.SubmitRuns && !options.KeepRuns)
    Complain("submit = on sends the runs kept in runs/: it needs keep_runs = on as well; no run is sent");
  if (!options.RecordFile.empty() || options.KeepRuns) {
    // Without a readable archive the game says so itself; the replay then holds that start.
    uint64_t digest = replay::ArchiveDigest({});
    std::string error;
    replay::WorkingArchiveDigest(digest, error);
    // The start-up is recorded in memory: the file is made once the game's own files are known.
    recorder = std::make_unique<replay::TRecorder>();
    recorder->OpenInMemory(digest);
    if (options.RecordFile.empty()) {
      kept = std::make_unique<replay::TKeptRun>();
      kept->Watch(*recorder, digest);
    }
  }
  // Declared after kept: it ends first, once it has sent the run just played.
  std::unique_ptr<replay::TRunSubmitter> submitter;
  bool failed = false;
  {
    const std::unique_ptr<TGame> game = CreateGame(app, recorder.get());
    TGame& form = *game;
    if (kept && !kept->Start(*recorder, replay::TRecorder::GameFiles(form))) {
      // Played without being kept: nothing is recorded from here on.
      form.DropJournal();
      kept.reset();
      recorder.reset();
    }
    if (kept) submitter = RunSubmitter(options);
    if (recorder && !kept) {
      std::string why;
      if (!recorder->MoveToFile(options.RecordFile, replay::TRecorder::GameFiles(form), why)) {
        Complain(why);
        return ExitFailed;
      }
    }
    if (recorder) recorder->Attach(app, form);
    // The player's screens wrap what the recorder sees, so that it never sees them.
    TScreens screens(app, form, ScreenSettings(options, app.Backend()));
    screens.Attach();
    if (options.Mouse) form.SteerWithMouse();
    // After a start-up error has been shown the program ends instead of failing every frame.
    if (!form.FailedToStart()) {
      if (app.ShowMainForm(WindowCaption)) {
        app.Run();
      } else {
        failed = true;
      }
    }
    failed = failed || form.FailedToStart();
    if (recorder) {
      recorder->Finish();
      if (recorder->Failed()) {
        Complain(recorder->Path() + ": the replay file could not be written whole");
        failed = true;
      }
    }
  }
  app.CloseMainForm();
  if (kept) kept->Finish(Inspector(programPath));
  if (submitter) submitter->RunEnded(kept->FileName());
  return failed ? ExitFailed : ExitOk;
}

// --hall: the runs of runs/ verified into their index where it is not up to date, then the best
// games of each category.
int RunHall(const char* programPath) {
  const std::vector<replay::TRunEntry> entries = replay::RefreshRuns(Inspector(programPath));
  std::fputs(replay::HallText(entries).c_str(), stdout);
  return ExitOk;
}

// --play FILE [--headless] and --verify FILE.
int RunReplay(const TOptions& options, const char* programPath) {
  const bool verify = !options.VerifyFile.empty();
  const std::string& file = verify ? options.VerifyFile : options.PlayFile;
  replay::TFileSource source;
  std::string error;
  if (!source.Open(file, error)) {
    Complain(error);
    return ExitFailed;
  }
  replay::TReader header;
  std::string status;
  if (!replay::CheckReplayHeader(source, header, error, status)) {
    // The working archive's own fault names that file; every other names the replay.
    Complain(status == "unreadable" ? error : file + ": " + error);
    return ExitFailed;
  }

  const bool headless = verify || options.Headless;
  std::unique_ptr<TApplication> app;
  TBackend* backend = nullptr;
  replay::TPlayOptions play;
  play.Paced = !headless;
  play.PrintLevelStarts = options.Headless;
  play.Verify = verify;
  play.WriteNothing = headless;
  play.StopRequested = [&backend] {
    // In the window only Escape, Ctrl+Q and the close box count; every other key is the
    // recording's.
    if (!backend->PumpEvents() || backend->TakeQuitRequest()) return true;
    TKeyboard keys;
    TJoystick joystick;
    backend->ReadInput(keys, joystick);
    return keys.Keys(VkEscape);
  };
  std::unique_ptr<TBackend> made;
  if (headless) {
    made = HeadlessBackend();
  } else {
    made = WindowBackend(options);
    if (!made) return ExitFailed;
  }
  std::string out;
  const replay::TPlayResult result = replay::Play(
      source,
      [&]() -> TApplication& {
        backend = made.get();
        app = std::make_unique<TApplication>(std::move(made), programPath);
        // A replay in the window plays its sounds too; headless playback stays silent.
        if (options.Sound && !headless) app->RequestSound(options.Volume);
        return *app;
      },
      play, out);
  std::fputs(out.c_str(), stdout);
  if (result.ExitCode == ExitDiverged) {
    std::printf("%s\n", result.Message.c_str());
    return ExitDiverged;
  }
  if (result.ExitCode == ExitUnchecked) std::printf("%s\n", result.EndLine.c_str());
  if (result.ExitCode != 0) {
    Complain(file + ": " + result.Message);
    return result.ExitCode;
  }
  std::printf("%s\n", result.EndLine.c_str());
  if (!result.Message.empty()) Complain(file + ": " + result.Message);
  return ExitOk;
}

// The level editor in the game's window; nothing of it runs without --edit.
int RunEditor(const TOptions& options, const char* programPath) {
  // The editor keeps its own keys: the player's keys are the game's.
  TOptions editorOptions = options;
  editorOptions.Keys.clear();
  editorOptions.Pad.clear();
  std::unique_ptr<TBackend> window = WindowBackend(editorOptions);
  if (!window) return ExitFailed;
  TApplication app(std::move(window), programPath);
  bool failed = false;
  {
    TEditor editor(app, options.EditFile);
    // The help, on F1 anywhere in the editor; it shows the keys of test play, the game's own.
    TScreenSettings help = ScreenSettings(editorOptions, app.Backend());
    help.HelpAnywhere = true;
    help.ConfirmQuit = false;
    TScreens screens(app, editor.Game, std::move(help));
    screens.Attach();
    if (!editor.Failed()) {
      if (app.ShowMainForm(EditorCaption)) {
        app.Run();
        editor.Finish();
      } else {
        failed = true;
      }
    }
    failed = failed || editor.Failed();
  }
  app.CloseMainForm();
  return failed ? ExitFailed : ExitOk;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // The start-up reads and decodes a few large pieces once (the sprites, the font, the levels)
  // and lets them go. Blocks of 64 KB and more come from the system and go back to it when
  // freed, instead of staying in the heap for the rest of the run (the C library would otherwise
  // raise this bound to the largest block freed so far).
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
#endif
  const char* programPath = argv[0] ? argv[0] : "zolbarix";
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  // A first reading says what kind of run this is. The sound is taken as on there, since
  // whether --volume goes with a sound turned on is known only once the preferences are read.
  TOptions probe;
  probe.Sound = true;
  std::string error;
  const auto usageError = [&error] {
    std::fprintf(stderr, "zolbarix: %s\nTry 'zolbarix --help' for more information.\n", error.c_str());
    return ExitUsage;
  };
  if (!ParseOptions(args, probe, error)) return usageError();
  if (probe.Help) {
    std::fputs(UsageText(PreferencesPathHere()).c_str(), stdout);
    return ExitOk;
  }
  if (probe.Version) {
    std::fputs(VersionText().c_str(), stdout);
    return ExitOk;
  }
  // The preferences first, then the command line over them: an option given wins.
  TOptions options;
#if defined(__EMSCRIPTEN__) && !defined(ZOLBARIX_NODE_FLAVOUR)
  // The page plays the sound unless the player's preferences turn it off; what is heard there is
  // still up to the page's own sound switch.
  options.Sound = true;
#endif
  if (probe.ReadsPreferences()) {
    std::vector<std::string> warnings;
    ReadPreferences(PreferencesPathHere(), options, ScancodeOfKeyName, warnings, NearestKeyNames);
    for (const std::string& w : warnings) Complain(w);
  }
  if (!ParseOptions(args, options, error)) return usageError();
  // The files the player named stay where they were typed; the game's own are in its folder.
  error = EnterGameFolder({&options.RecordFile, &options.PlayFile, &options.VerifyFile, &options.InspectFile,
                           &options.SubmitFile, &options.EditFile});
  if (!error.empty()) {
    Complain(error);
    return ExitFailed;
  }
  // SIGTERM, SIGINT and SIGHUP end the program on every screen, error boxes included, and take
  // the temporary files with them.
  InstallSignalCleanup();
  // The game reads no text from the keyboard. In the C locale Xlib does not load the locale's
  // compose table when the window opens its input method, which took most of the time before the
  // window could show. Set once, for the whole program, before any part of it starts.
  setenv("LC_ALL", "C", 1);
  if (!options.PlayFile.empty() || !options.VerifyFile.empty()) return RunReplay(options, programPath);
  if (!options.InspectFile.empty()) return RunInspect(options, programPath);
  if (options.Hall) return RunHall(programPath);
  if (!options.SubmitFile.empty()) return SubmitRun(options.SubmitFile, options.Server, options.Name);
  if (options.Edit) return RunEditor(options, programPath);
  return RunGame(options, programPath);
}
