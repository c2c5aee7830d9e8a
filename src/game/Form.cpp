// The window object: its components, start-up, the delayed font load and shut-down.
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "game/uMain.h"

TForm1::TForm1(TApplication& app, TJournal* journal)
    : App(app),
      DXScreen(app, 640, 400, true),
      DxCharSet(app, 65, 61, false),
      DXTimer1(app),
      DXInput1(app),
      Timer1(app) {
  // The frame timer runs from the start with an interval of 1 ms; its frames draw nothing until
  // the display has been initialised, which sets the interval to 16 ms.
  DXTimer1.Interval = 1;
  DXTimer1.ActiveOnly = true;
  DXTimer1.OnTimer = [this](int32_t lag) { DXTimer1Timer(lag); };
  DXTimer1.SetEnabled(true);
  DXScreen.OnInitialize = [this] { DXScreenInitialize(); };
  DXScreen.OnFinalize = [this] { DXScreenFinalize(); };
  DXInput1.LeftKeys = {VkH, VkLeft, VkNumpad4};
  DXInput1.RightKeys = {VkL, VkRight, VkNumpad6};
  Timer1.Interval = 1000;
  Timer1.OnTimer = [this] { Timer1Timer(); };
  Timer1.SetEnabled(false);

  Journal = journal;
  Creating = true;
  try {
    FormCreate();
  } catch (const std::exception& e) {
    StartupFailed = true;
    App.ShowException(e);
  }
  Creating = false;
}

std::unique_ptr<TGame> CreateGame(TApplication& app, TJournal* journal) {
  return std::make_unique<TForm1>(app, journal);
}

TForm1::~TForm1() {
  App.Guard([this] { FormDestroy(); });
  if (DXScreen.CanDraw()) DXScreen.Finalize();
  if (DxCharSet.CanDraw()) DxCharSet.Finalize();
}

void TForm1::FormCreate() {
  InitCommands();
  OpenArchive();
  OpenLog();
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const auto clockSeed =
      static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + ms);
  Randomize(Journal ? Journal->Seed(clockSeed) : clockSeed);
  NewGame();
  Timer1.SetEnabled(true);
  LoadPalette();
  LoadSprites();
  LoadSounds();
}

void TForm1::LoadSprites() {
  const auto copy = ExtractTemporary("SPRITES", "Sprites.DXG");
  DXImageList1.Items.Clear();
  const std::vector<uint8_t> bytes = ReadWholeFile(copy->Path(), ArchiveBufferSize);
  LoadSpriteBytes(bytes.data(), bytes.size());
}

void TForm1::LoadSpriteBytes(const uint8_t* data, size_t size) {
  try {
    DXImageList1.Items.LoadFromBytes(data, size);
  } catch (Exception& e) {
    e.File = "Sprites.DXG";
    throw;
  }
  // A picture the game draws but the collection lacks would fail every frame: refuse it now.
  std::string missing;
  int count = 0;
  for (const char* name : GameSpriteNames) {
    if (DXImageList1.Items.Contains(name)) continue;
    missing += (count++ ? ", " : "") + std::string(name);
  }
  if (count > 0) {
    DXImageList1.Items.Clear();
    throw Exception("The sprite collection lacks " + std::to_string(count) +
                        (count == 1 ? " picture" : " pictures") + " the game draws: " + missing,
                    "Sprites.DXG", "");
  }
}

void TForm1::OpenLog() {
  // Headless playback writes no file at all.
  if (Journal && !Journal->WritesFiles()) return;
  // What a killed run could not remove goes now, before this run makes its own.
  ClearStaleTemporaries("", App.WallClock());
  LogFile.Rewrite(LogFileName);
  LogFile.WriteLn(LogBanner);
  LogFile.WriteLn("");
  // The banner is on disk from the start, not only when the log is closed.
  LogFile.Flush();
}

void TForm1::CloseLog() { LogFile.Close(); }

void TForm1::FormDestroy() {
  // Only the files that start-up got to open are closed.
  if (LogFile.IsOpen()) CloseLog();
  CloseArchive();
}

void TForm1::DXScreenInitialize() {
  DXTimer1.Interval = 16;
  DXTimer1.SetEnabled(true);
  DXScreen.HideCursor();
}

void TForm1::DXScreenFinalize() { DXTimer1.SetEnabled(false); }

void TForm1::Timer1Timer() {
  Timer1.SetEnabled(false);
  try {
    LoadCharset();
  } catch (const std::exception& e) {
    // The font is the last piece of start-up: like the others, a failure ends the program once
    // its message has been shown.
    App.ShowException(e);
    StartupFailed = true;
    App.Terminate();
  }
}

bool TForm1::PlayerFileExists(const std::string& name) {
  return Journal ? Journal->Exists(name) : FileExists(name);
}

std::vector<uint8_t> TForm1::ReadPlayerText(const std::string& name, const std::string& from) {
  const std::string& path = from.empty() ? name : from;
  std::vector<uint8_t> text = Journal ? Journal->ReadText(name, path) : ReadWholeFile(path);
  // The built-in levels stand in for the level file: a warning names where they come from.
  WarnOfLineFeeds(from.empty() ? name : std::string(ArchiveFileName) + " entry PALYAK", text);
  return text;
}

void TForm1::WarnOfLineFeeds(const std::string& name, const std::vector<uint8_t>& text) {
  if (!HasLoneLineFeed(text)) return;
  for (const std::string& warned : LineFeedWarnings)
    if (warned == name) return;
  LineFeedWarnings.push_back(name);
  const bool settings = name == StartupFileName;
  const bool entry = name.find(" entry ") != std::string::npos;
  const std::string line =
      App.Title() + ": " + name +
      ": holds line feeds without a carriage return; the game ends a line only at CR (CR LF), so " +
      (settings ? "lines ended by LF alone run together into one and their settings are not seen"
                : "rows ended by LF alone run together into one line and the walls come out empty") +
      (entry ? " (the archive's levels need CR LF line ends: pack it again from such a file)\n"
             : " (save the file with CR LF line ends)\n");
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void TForm1::DrawSprite(const TSpriteName& name, int32_t x, int32_t y) {
  DXImageList1.Items.Find(name).Draw(DXScreen.Surface(), x, y, 0);
}

void TForm1::DrawFrame(TFrameNames& names, const std::string& prefix, uint8_t frame, int32_t x, int32_t y) {
  if (frame >= names.Names.size()) {
    DrawSprite(prefix + std::to_string(frame), x, y);
    return;
  }
  if (names.Prefix != prefix) {
    names.Prefix = prefix;
    for (size_t i = 0; i < names.Names.size(); ++i) names.Names[i] = prefix + std::to_string(i);
  }
  DrawSprite(names.Names[frame], x, y);
}

int32_t TForm1::Random(int32_t n) {
  RandSeed = RandSeed * 134775813u + 1u;
  if (n <= 0) return 0;
  return static_cast<int32_t>((static_cast<uint64_t>(RandSeed) * static_cast<uint32_t>(n)) >> 32);
}

void TForm1::MissingEntry(const std::string& name) {
  // The game's one fatal error: without its data it cannot go on.
  const std::string text = "Nem tal\xC3\xA1lom a k\xC3\xB6vetkez\xC5\x91 bejegyz\xC3\xA9st : " + name;
  App.ShowMessage(text, std::string(ArchiveFileName) + ": " + text + " (the archive has no entry " + name +
                            ", which the game needs; it ends here)");
  App.Halt(0);
}

void TForm1::QuitRequested() {
  // Inside start-up the window is not yet the main window: the request has no lasting effect.
  if (!Creating) App.Terminate();
}
