// The window object: its components, start-up, the delayed font load and shut-down.
#include <chrono>
#include <cmath>
#include <climits>
#include <ctime>

#include "shell/uMain.h"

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
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const auto clockSeed = static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + ms);
  Randomize(Journal ? Journal->Seed(clockSeed) : clockSeed);
  NewGame();
  Timer1.SetEnabled(true);
  LoadPalette();
  LoadSprites();
}

void TForm1::LoadSprites() {
  ExtractEntry("SPRITES", "Sprites.DXG");
  DXImageList1.Items.Clear();
  try {
    const std::vector<uint8_t> bytes = ReadWholeFile("Sprites.DXG");
    DXImageList1.Items.LoadFromBytes(bytes.data(), bytes.size());
  } catch (...) {
    DeleteFile("Sprites.DXG");
    throw;
  }
  DeleteFile("Sprites.DXG");
}

void TForm1::OpenLog() {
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
  return Journal ? Journal->Exists(name, &FileExists) : FileExists(name);
}

std::vector<uint8_t> TForm1::ReadPlayerText(const std::string& name) {
  return Journal ? Journal->ReadText(name, &ReadWholeFile) : ReadWholeFile(name);
}

void TForm1::DrawSprite(const std::string& name, int32_t x, int32_t y) {
  DXImageList1.Items.Find(name).Draw(DXScreen.Surface(), x, y, 0);
}

int32_t TForm1::Random(int32_t n) {
  RandSeed = RandSeed * 134775813u + 1u;
  if (n <= 0) return 0;
  return static_cast<int32_t>((static_cast<uint64_t>(RandSeed) * static_cast<uint32_t>(n)) >> 32);
}

int32_t Nearest(double v) {
  const double r = std::nearbyint(v);
  if (!(r > -2147483648.0)) return INT32_MIN;
  if (!(r < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(r);
}
