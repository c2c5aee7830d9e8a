// The main window TForm1 and the game state that every subsystem shares: the game's private
// header, included by the game's own files and, outside them, by the two fixtures of white-box
// tests (tests/game/RulesFixture.h, fuzz/World.h); everyone else takes the public face,
// game/Game.h.
//
// The routines are members of TForm1, each defined in the source file of the subsystem that
// owns it: game/field/Balls.cpp holds MoveBalls, ServeBall and SplitBall, and so on. The values stand
// in groups by owner. Every subsystem may read any value; a group's values are written by its
// owner's routines and by those named in the group's comment, nobody else (docs/architecture.md).
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Files.h"
#include "formats/ArchiveFormat.h"
#include "game/Game.h"
#include "game/Journal.h"
#include "game/Palette.h"
#include "game/Settings.h"
#include "game/SoundEffects.h"
#include "game/field/Balls.h"
#include "game/field/Bricks.h"
#include "game/field/Capsule.h"
#include "game/field/Enemy.h"
#include "game/field/Geometry.h"
#include "game/field/Paddle.h"
#include "game/screen/Panel.h"
#include "platform/Platform.h"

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

// Every picture the game draws; a sprite collection must hold them all.
constexpr const char* GameSpriteNames[] = {
    "nyitokep", "eletekszama", "Labda",    "lovedek",  "u_normal", "u_szeles", "u_fire",   "t_fekete",
    "t_sarga",  "t_zold",      "t_piros",  "t_kek",    "t_szurke", "t_sz_01",  "t_sz_02",  "t_sz_03",
    "t_sz_04",  "t_sz_05",     "t_sz_06",  "t_sz_07",  "t_sz_08",  "hordo_p1", "hordo_p2", "hordo_p3",
    "hordo_p4", "hordo_l1",    "hordo_l2", "hordo_l3", "hordo_l4", "hordo_k1", "hordo_k2", "hordo_k3",
    "hordo_k4", "Tk_p_1",      "Tk_p_2",   "Tk_p_3",   "Tk_p_4",   "Tk_c_1",   "Tk_c_2",   "Tk_c_3",
    "Tk_c_4",   "Tk_t_1",      "Tk_t_2",   "Tk_t_3",   "Tk_t_4"};

class TForm1 final : public TGame {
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

  // Components, in the order the window creates them. Set up by game/Form.cpp. DXScreen's surface
  // and canvas are drawn on by every subsystem within a frame; DxCharSet is loaded by
  // game/screen/Text.cpp; DXInput1 takes its snapshots in game/Frames.cpp; shell/Recorder.cpp and
  // shell/Player.cpp wrap the handlers of DXTimer1 and Timer1 and DXInput1's snapshot.
  TDXDraw DXScreen;
  TDXDraw DxCharSet;
  TDXTimer DXTimer1;
  TDXImageList DXImageList1;
  TDXInput DXInput1;
  TTimer Timer1;

  // --- The public face (game/Game.h): the components under names that say what they are, for
  // the code around the rules; the rules keep the names above. Each routine of the face that
  // writes is defined in its owner's file, named in the group below. ---
  TDXDraw& Display() override { return DXScreen; }
  TDXDraw& FontBitmap() override { return DxCharSet; }
  TDXTimer& FrameTimer() override { return DXTimer1; }
  TTimer& FontTimer() override { return Timer1; }
  TDXInput& Input() override { return DXInput1; }
  const TDXInput& Input() const override { return DXInput1; }
  TDXImageList& Sprites() override { return DXImageList1; }
  bool FailedToStart() const override { return StartupFailed; }
  void StepFrame() override { DXTimer1Timer(1); }
  void LoadFontNow() override { Timer1Timer(); }
  uint16_t CurrentScore() const override { return Score; }
  uint8_t LivesLeft() const override { return Lives; }
  uint8_t CurrentLevel() const override { return LevelNumber; }
  const std::string& CurrentLevelName() const override { return LevelName; }
  uint32_t LevelStartCount() const override { return LevelStarts; }
  uint8_t Mode() const override { return GameMode; }
  bool HasUnlimitedLives() const override { return UnlimitedLives; }
  uint32_t GameOverCount() const override { return GameOvers; }
  uint16_t LastGameOverScore() const override { return GameOverScore; }
  uint8_t LastGameOverLevel() const override { return GameOverLevel; }
  uint32_t LevelSkipCount() const override { return LevelSkips; }
  const std::string& LevelFile() const override { return LevelFileName; }
  uint16_t HitsToClear() const override { return HitsLeft; }
  bool FontLoaded() const override { return CharsetLoaded; }
  // Defined in game/field/Field.cpp.
  TFieldView Field() const override;
  TColor Colour(int index) const override { return Palette[index]; }

  // --- Window handlers and start-up (game/Form.cpp) ---
  // Written by game/Form.cpp only.
  void FormCreate();
  void FormDestroy();
  void DXScreenInitialize();
  void DXScreenFinalize();
  void Timer1Timer();
  void OpenLog();
  void CloseLog();
  // Extracts "SPRITES" to "Sprites.DXG", loads the collection from it and deletes the file.
  void LoadSprites();
  // The archive lacks an entry the game needs: the message, then the program ends at once.
  [[noreturn]] void MissingEntry(const std::string& name);
  // "quit" in the settings: the program ends after the current handler (not during start-up).
  void QuitRequested();
  // True while FormCreate runs: the window is not yet the main window then.
  bool Creating = false;
  // True when FormCreate stopped at an error; the program then ends after showing it.
  bool StartupFailed = false;
  TTextWriter LogFile;
  // The replay's view of the seed and the player's files; nullptr in a plain run.
  TJournal* Journal = nullptr;
  void DropJournal() override { Journal = nullptr; }
  // The player's text files, through the journal when there is one.
  bool PlayerFileExists(const std::string& name);
  // from: the file actually read in place of the named one (the private copy of the built-in
  // levels); the journal sees only the name.
  std::vector<uint8_t> ReadPlayerText(const std::string& name, const std::string& from = "");
  // One warning on standard error per file and run when the text holds a lone LF.
  void WarnOfLineFeeds(const std::string& name, const std::vector<uint8_t>& text);
  std::vector<std::string> LineFeedWarnings;
  // Loads the collection from the bytes of a sprite collection file and checks that it holds
  // every picture the game draws.
  void LoadSpriteBytes(const uint8_t* data, size_t size);

  // The game's one pseudo-random generator, seeded by FormCreate and drawn on by the rules.
  void Randomize(uint32_t seed) { RandSeed = seed; }
  void SeedRandom(uint32_t seed) override { Randomize(seed); }
  int32_t Random(int32_t n);
  uint32_t RandSeed = 0;

  // Draws a sprite of the collection, pattern 0, top-left corner at (x, y).
  void DrawSprite(const TSpriteName& name, int32_t x, int32_t y) override;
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

  // --- Frames, modes and input (game/Frames.cpp) ---
  // Written by game/Frames.cpp; NewGame and PlayLevel also set GameMode and KeyLatch.
  void DXTimer1Timer(int32_t lagCount);
  void TitleFrame();
  void PlayFrame();
  void PauseFrame();
  void PollInput();
  // One input snapshot, with the paddle as it stands for the mouse to steer.
  void TakeInput();
  // The mouse steers the paddle from now on: each input snapshot holds the arrow towards the
  // pointer and Space for the left button (platform/Input.h). Only the snapshots change.
  void SteerWithMouse() override;
  // Back to the title mode (the level editor's end of test play).
  void StopPlay() override;
  uint8_t GameMode = ModeTitle;
  uint8_t ModeBeforePause = ModeTitle;
  TIndexed<bool, 128> KeyLatch;  // by virtual-key code 1..128

  // --- Game progress (game/Progress.cpp) ---
  // Written by game/Progress.cpp; PollInput steps LevelNumber (the keypad keys) and
  // ApplyCommand sets Lives and UnlimitedLives ("StartUp.Ini").
  void NewGame();
  void StartLevel();
  void LostBallRule();
  void LevelClearedRule();
  // The level editor's: the level it stands on, and test play of it.
  void ShowLevel(uint8_t n) override;
  void PlayLevel(uint8_t n) override;
  void ChooseLevel(uint8_t n) override;
  uint8_t Lives = 5;
  bool UnlimitedLives = false;
  uint8_t LevelNumber = 1;
  // Rises at every level start (a replay checkpoints there).
  uint32_t LevelStarts = 0;
  // What a replay's inspection reads of the games played; the rules read none of it. GameOvers
  // rises at every game over, which leaves the game's final score and level in GameOverScore and
  // GameOverLevel (the new game clears Score); LevelSkips at every press of keypad + or -.
  uint32_t GameOvers = 0;
  uint16_t GameOverScore = 0;
  uint8_t GameOverLevel = 0;
  uint32_t LevelSkips = 0;

  // --- Sound effects (game/SoundEffects.cpp) ---
  // Written by game/SoundEffects.cpp; game/field/Balls.cpp keeps BallOnPaddle. The rules read none of it.
  // Reads the effects out of the archive and opens the sound, when the player asked for it.
  void LoadSounds() override;
  // Queues an effect for this frame's present; nothing when the sound is off.
  void Sound(TSound s) { App.QueueSound(s); }
  // Which balls touched the paddle in their last move, so that a ball that rests on it for a
  // few frames sounds once. Only the sound reads it.
  TIndexed<bool, 3> BallOnPaddle;

  // --- Resource archive (game/Archive.cpp) ---
  // Written by game/Archive.cpp only.
  void OpenArchive();
  // The same on an archive held in memory (the fuzz targets).
  void OpenArchiveBytes(std::vector<uint8_t> bytes);
  void ReadDirectory();
  void ReadRecords();
  // The directory's entry of the name (the last of that name), or null.
  const TArchiveEntry* FindEntry(const std::string& name) const;
  int32_t ReadEntry(const std::string& name);
  // The bytes of the entry, through ReadEntry.
  std::vector<uint8_t> ArchiveEntry(const std::string& name) override;
  // Writes the entry to a new file of that name, whole; a file of the name that the game did
  // not write in this run is never replaced.
  void ExtractEntry(const std::string& entry, const std::string& fileName);
  // Writes the entry to a private temporary copy that goes away with the result; shownName is
  // the file it stands for in the messages.
  std::unique_ptr<TTempCopy> ExtractTemporary(const std::string& entry, const std::string& shownName);
  void CloseArchive();
  TBinaryFile ArchiveFile;
  int32_t ArchiveCount = 0;
  int32_t ArchiveDirOffset = 0;
  TIndexed<TArchiveEntry, ArchiveDirSlots> ArchiveDir;
  // Holds the entry read last; it grows to the largest entry read (at most ArchiveBufferSize), so
  // memory is spent only on what the archive holds. An entry of more than ArchiveBufferKept bytes
  // that was written out to a file is not kept (ForgetLargeEntry).
  std::vector<uint8_t> ArchiveBuffer;
  static constexpr size_t ArchiveBufferKept = 64 * 1024;
  void ForgetLargeEntry();

  // --- Start-up settings (game/Settings.cpp) ---
  // Written by game/Settings.cpp only.
  void InitCommands();
  void ReadStartupFile();
  // The settings from the text of a settings file.
  void ReadStartupText(std::vector<uint8_t> text);
  void ParseLine(const std::string& line);
  void ApplyCommand();
  TIndexed<TParancs, 100> Commands;
  int32_t CommandCount = 0;
  TIndexed<std::string, 10> Tokens;
  uint8_t TokenCount = 0;

  // --- Level file (game/Level.cpp) ---
  // Written by game/Level.cpp; NewGame and ApplyCommand set LevelFileName.
  void LoadLevel(uint8_t n);
  // Level n from the text of a level file.
  void ReadLevel(uint8_t n, std::vector<uint8_t> text);
  void SetLevelFile(const std::string& name) override { LevelFileName = name; }
  std::string LevelFileName = DefaultLevelFile;
  std::string LevelName;
  uint8_t EnemyKind = 0;

  // --- Colour table (game/Palette.cpp) ---
  // Written by game/Palette.cpp only, once at start-up.
  void LoadPalette();
  // The colours from the bytes of a colour table.
  void LoadPaletteBytes(const uint8_t* data, size_t size);
  TIndexed<TColor, 256, 0> Palette;

  // --- Brick wall (game/field/Bricks.cpp) ---
  // Written by game/field/Bricks.cpp; LoadLevel lays the wall and HitsLeft, NewGame and PlayLevel
  // clear LevelCleared and Score, the level-cleared rule clears LevelCleared.
  void HitBrick(int column, int row);
  void DrawBricks() override;
  TIndexed<TIndexed<TTegla, WallRows>, WallColumns> Bricks;  // Bricks[column][row]
  uint16_t HitsLeft = 0;
  bool LevelCleared = false;
  uint16_t Score = 0;

  // --- Balls (game/field/Balls.cpp) ---
  // Written by game/field/Balls.cpp; StartLevel and the lost-ball rule free slots and count
  // BallsInPlay and LostBall, MoveEnemy turns a ball it touches.
  void MoveBalls();
  void ServeBall(uint8_t count);
  void SplitBall(uint8_t source);
  TIndexed<TBall, 3> Balls;
  uint8_t BallsInPlay = 0;
  uint8_t LostBall = 0;

  // --- Paddle and bullets (game/field/Paddle.cpp) ---
  // Written by game/field/Paddle.cpp (PollInput moves the paddle through StepPaddle); StartLevel
  // frees the bullet slots.
  void SetPaddle(uint8_t kind, int32_t x, int32_t y);
  // One step of the paddle to the left (direction < 0) or to the right.
  void StepPaddle(int32_t direction);
  void DrawPaddle();
  void FireBullets();
  void MoveBullets();
  TUto Paddle;
  TIndexed<TBullet, 6> Bullets;
  uint8_t BulletsInFlight = 0;

  // --- Falling capsule (game/field/Capsule.cpp) ---
  // Written by game/field/Capsule.cpp only.
  void SpawnCapsule(TCapsuleKind kind, int32_t x, int32_t y);
  void RemoveCapsule();
  void MoveCapsule();
  THordo Capsule;

  // --- Roaming enemy (game/field/Enemy.cpp) ---
  // Written by game/field/Enemy.cpp only.
  void SpawnEnemy();
  void MoveEnemy();
  TTuzKerek Enemy;

  // --- Bitmap text (game/screen/Text.cpp) ---
  // Written by game/screen/Text.cpp only.
  void LoadCharset();
  // The font from the bytes of its bitmap, into DxCharSet.
  void LoadCharsetBytes(const uint8_t* data, size_t size);
  void DrawText(uint8_t column, uint8_t row, const std::string& text, TColor colour) override;
  bool CharsetLoaded = false;

  // --- Status panel (game/screen/Panel.cpp) ---
  // Written by game/screen/Panel.cpp; NewGame resets the table, its slot and the colour cycle.
  void DrawPanel() override;
  TIndexed<THighScore, 8> HighScores;
  uint8_t NewScoreSlot = 8;
  uint16_t Bonus = 0;
  uint8_t ScoreColourShift = 0;
  uint16_t ScoreColourTicks = 0;
};

// The window object behind a game's public face: for the game's own routines that take a face
// (game/Staging.cpp) and the white-box tests, which read and set its values.
inline TForm1& Rules(TGame& game) { return static_cast<TForm1&>(game); }
