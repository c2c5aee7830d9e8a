// The main window TForm1 and the game state that every subsystem shares.
//
// The routines are members of TForm1, each defined in the source file of the subsystem that
// owns it: field/Balls.cpp holds MoveBalls, ServeBall and SplitBall, and so on.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/Archive.h"
#include "data/Files.h"
#include "data/Settings.h"
#include "field/Balls.h"
#include "field/Bricks.h"
#include "field/Capsule.h"
#include "field/Enemy.h"
#include "field/Paddle.h"
#include "platform/Platform.h"
#include "screen/Panel.h"
#include "shell/Journal.h"

// A fixed array indexed First..First+N-1, so Balls[1] means ball 1 everywhere.
template <class T, size_t N, int First = 1>
struct TIndexed {
  std::array<T, N> Items{};
  T& operator[](int i) {
    assert(i >= First && i < First + static_cast<int>(N));
    return Items[static_cast<size_t>(i - First)];
  }
  const T& operator[](int i) const {
    assert(i >= First && i < First + static_cast<int>(N));
    return Items[static_cast<size_t>(i - First)];
  }
  auto begin() { return Items.begin(); }
  auto end() { return Items.end(); }
  auto begin() const { return Items.begin(); }
  auto end() const { return Items.end(); }
};

constexpr uint8_t ModeTitle = 0, ModePlay = 3, ModePause = 7;

// Virtual-key codes of the command keys.
constexpr int VkEscape = 27, VkSpace = 32, VkP = 80, VkAdd = 107, VkSubtract = 109;

constexpr const char* WindowCaption = "Zolbarix for PC";
constexpr const char* LogFileName = "LOG_FILE.TXT";
constexpr const char* LogBanner = "Zolbarix PC log file.";
constexpr const char* DefaultLevelFile = "PALYAK.DAT";

class TForm1 {
 public:
  // Creates the components with their settings, then runs FormCreate; an error there is shown
  // and creation goes on (StartupFailed tells). A journal, when given, supplies the seed and the
  // player's text files (a replay records or plays them back).
  explicit TForm1(TApplication& app, TJournal* journal = nullptr);
  // Runs FormDestroy.
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  TApplication& App;

  // Components, in the order the window creates them.
  TDXDraw DXScreen;
  TDXDraw DxCharSet;
  TDXTimer DXTimer1;
  TDXImageList DXImageList1;
  TDXInput DXInput1;
  TTimer Timer1;

  // --- Window handlers and start-up (shell/Form.cpp) ---
  void FormCreate();
  void FormDestroy();
  void DXScreenInitialize();
  void DXScreenFinalize();
  void Timer1Timer();
  void OpenLog();
  void CloseLog();
  // Extracts "SPRITES" to "Sprites.DXG", loads the collection from it and deletes the file.
  void LoadSprites();
  // True while FormCreate runs: the window is not yet the main window then.
  bool Creating = false;
  // True when FormCreate stopped at an error; the program then ends after showing it.
  bool StartupFailed = false;
  TTextWriter LogFile;
  // The replay's view of the seed and the player's files; nullptr in a plain run.
  TJournal* Journal = nullptr;
  // The player's text files, through the journal when there is one.
  bool PlayerFileExists(const std::string& name);
  std::vector<uint8_t> ReadPlayerText(const std::string& name);

  // --- Frames, modes and input (shell/Frames.cpp) ---
  void DXTimer1Timer(int32_t lagCount);
  void TitleFrame();
  void PlayFrame();
  void PauseFrame();
  void PollInput();
  uint8_t GameMode = ModeTitle;
  uint8_t ModeBeforePause = ModeTitle;
  TIndexed<bool, 128> KeyLatch;  // by virtual-key code 1..128

  // --- Game progress (shell/Progress.cpp) ---
  void NewGame();
  void StartLevel();
  void LostBallRule();
  void LevelClearedRule();
  uint8_t Lives = 5;
  bool UnlimitedLives = false;
  uint8_t LevelNumber = 1;
  // Rises at every level start (a replay checkpoints there).
  uint32_t LevelStarts = 0;

  // The game's one pseudo-random generator.
  void Randomize(uint32_t seed) { RandSeed = seed; }
  int32_t Random(int32_t n);
  uint32_t RandSeed = 0;

  // Draws a sprite of the collection, pattern 0, top-left corner at (x, y).
  void DrawSprite(const TSpriteName& name, int32_t x, int32_t y);
  // The names of an animation, prefix + frame number, made when the prefix changes.
  struct TFrameNames {
    std::string Prefix;
    std::array<TSpriteName, 10> Names;
  };
  // Draws frame number frame of the animation named prefix.
  void DrawFrame(TFrameNames& names, const std::string& prefix, uint8_t frame, int32_t x, int32_t y);
  // The sprites drawn under fixed names.
  const TSpriteName WallSprite{"t_fekete"}, BallSprite{"Labda"}, BulletSprite{"lovedek"},
      TitleSprite{"nyitokep"}, LivesSprite{"eletekszama"};
  TFrameNames CapsuleFrames, EnemyFrames;

  // --- Resource archive (data/Archive.cpp) ---
  void OpenArchive();
  int32_t ReadEntry(const std::string& name);
  void ExtractEntry(const std::string& entry, const std::string& fileName);
  void CloseArchive();
  TBinaryFile ArchiveFile;
  int32_t ArchiveCount = 0;
  int32_t ArchiveDirOffset = 0;
  TIndexed<TArchiveEntry, ArchiveDirSlots> ArchiveDir;
  // Holds the entry read last; it grows to the largest entry read (at most ArchiveBufferSize), so
  // memory is spent only on what the archive holds.
  std::vector<uint8_t> ArchiveBuffer;

  // --- Start-up settings (data/Settings.cpp) ---
  void InitCommands();
  void ReadStartupFile();
  void ParseLine(const std::string& line);
  void ApplyCommand();
  TIndexed<TParancs, 100> Commands;
  int32_t CommandCount = 0;
  TIndexed<std::string, 10> Tokens;
  uint8_t TokenCount = 0;

  // --- Level file (data/Level.cpp) ---
  void LoadLevel(uint8_t n);
  std::string LevelFileName = DefaultLevelFile;
  std::string LevelName;
  uint8_t EnemyKind = 0;

  // --- Colour table (data/Palette.cpp) ---
  void LoadPalette();
  TIndexed<TColor, 256, 0> Palette;

  // --- Brick wall (field/Bricks.cpp) ---
  void HitBrick(int column, int row);
  void DrawBricks();
  TIndexed<TIndexed<TTegla, WallRows>, WallColumns> Bricks;  // Bricks[column][row]
  uint16_t HitsLeft = 0;
  bool LevelCleared = false;
  uint16_t Score = 0;

  // --- Balls (field/Balls.cpp) ---
  void MoveBalls();
  void ServeBall(uint8_t count);
  void SplitBall(uint8_t source);
  TIndexed<TBall, 3> Balls;
  uint8_t BallsInPlay = 0;
  uint8_t LostBall = 0;

  // --- Paddle and bullets (field/Paddle.cpp) ---
  void SetPaddle(uint8_t kind, int32_t x, int32_t y);
  void DrawPaddle();
  void FireBullets();
  void MoveBullets();
  TUto Paddle;
  TIndexed<TBullet, 6> Bullets;
  uint8_t BulletsInFlight = 0;

  // --- Falling capsule (field/Capsule.cpp) ---
  void SpawnCapsule(uint8_t kind, int32_t x, int32_t y);
  void RemoveCapsule();
  void MoveCapsule();
  THordo Capsule;

  // --- Roaming enemy (field/Enemy.cpp) ---
  void SpawnEnemy();
  void MoveEnemy();
  TTuzKerek Enemy;

  // --- Bitmap text (screen/Text.cpp) ---
  void LoadCharset();
  void DrawText(uint8_t column, uint8_t row, const std::string& text, TColor colour);
  bool CharsetLoaded = false;

  // --- Status panel (screen/Panel.cpp) ---
  void DrawPanel();
  TIndexed<THighScore, 8> HighScores;
  uint8_t NewScoreSlot = 8;
  uint16_t Bonus = 0;
  uint8_t ScoreColourShift = 0;
  uint16_t ScoreColourTicks = 0;
};

// Rounds to the nearest integer, halfway cases to the even one.
int32_t Nearest(double v);
