// The game's public face: what the code around the rules may do with a game. main starts one, the
// recorder and the player wrap its handlers and read its state, the level editor draws with it
// and plays one level, the tools run it off-screen. The window object that stands behind it,
// TForm1, and every value of the rules are private to the game's own files (game/uMain.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/Journal.h"
#include "game/field/Capsule.h"
#include "game/field/Paddle.h"
#include "platform/Platform.h"

constexpr uint8_t ModeTitle = 0, ModePlay = 3, ModePause = 7;

// Virtual-key codes of the command keys.
constexpr int VkEscape = 27, VkSpace = 32, VkP = 80, VkAdd = 107, VkSubtract = 109;
// The keys that move the paddle: H, the arrow, keypad 4 to the left; L, the arrow, keypad 6 to
// the right.
constexpr int VkH = 72, VkLeft = 37, VkNumpad4 = 100, VkL = 76, VkRight = 39, VkNumpad6 = 102;

constexpr const char* WindowCaption = "Zolbarix for PC";
constexpr const char* LogFileName = "LOG_FILE.TXT";
constexpr const char* LogBanner = "Zolbarix PC log file.";
constexpr const char* DefaultLevelFile = "PALYAK.DAT";

// The field at one moment, by value (TGame::Field): what the scripted players, the soak run and
// the tools look at. The balls stand by slot, ball 1 first.
struct TFieldView {
  struct TBallView {
    bool InPlay = false;
    double X = 0, Y = 0, Angle = 0, Speed = 0;
  };
  struct TPaddleView {
    uint8_t Kind = PaddleNormal;  // PaddleNormal, PaddleWide or PaddleFire
    int32_t X = 0, Y = 0;
    uint8_t Width = 64;
  };
  struct TCapsuleView {
    TCapsuleKind Kind = CapsuleNone;
    int32_t X = 0, Y = 0;
  };
  struct TEnemyView {
    uint8_t Kind = 0;  // 0 none, 1..3 its variants
    int32_t X = 0, Y = 0;
  };
  std::array<TBallView, 3> Balls;
  // The rules' own count of the balls in play, beside the slots it counts.
  uint8_t BallsInPlay = 0;
  // The bullet slots that hold a bullet, and the rules' own count of them.
  uint8_t BulletSlotsTaken = 0, BulletsInFlight = 0;
  TPaddleView Paddle;
  TCapsuleView Capsule;
  TEnemyView Enemy;
  // The hits the wall's cells still take, added up (the rules keep their own count, HitsToClear).
  uint32_t WallHits = 0;
};

class TGame {
 public:
  virtual ~TGame() = default;

  // --- The components, under names that say what they are ---
  virtual TDXDraw& Display() = 0;
  // The font's bitmap.
  virtual TDXDraw& FontBitmap() = 0;
  virtual TDXTimer& FrameTimer() = 0;
  // The one-shot timer that loads the font a second after start-up.
  virtual TTimer& FontTimer() = 0;
  virtual TDXInput& Input() = 0;
  virtual const TDXInput& Input() const = 0;
  virtual TDXImageList& Sprites() = 0;

  // --- Running ---
  // True when start-up stopped at an error (shown already); the program then ends.
  virtual bool FailedToStart() const = 0;
  // One frame, as the frame timer runs it.
  virtual void StepFrame() = 0;
  // What the font timer does when it fires: loads the font.
  virtual void LoadFontNow() = 0;
  // The mouse steers the paddle from now on (--mouse).
  virtual void SteerWithMouse() = 0;
  // Reads the sound effects out of the archive, when the player asked for sound (the options
  // screen, when the sound is switched on after a start without it).
  virtual void LoadSounds() = 0;
  // Nothing more goes to the journal given at the start (a run that is not kept after all).
  virtual void DropJournal() = 0;
  // Seeds the game's random generator (the tests and tools, for a run they can repeat).
  virtual void SeedRandom(uint32_t seed) = 0;

  // --- What a game shows: the checkpoints, the editor, the tools ---
  virtual uint16_t CurrentScore() const = 0;
  virtual uint8_t LivesLeft() const = 0;
  virtual uint8_t CurrentLevel() const = 0;
  virtual const std::string& CurrentLevelName() const = 0;
  // Rises at every level start.
  virtual uint32_t LevelStartCount() const = 0;
  // ModeTitle, ModePlay or ModePause.
  virtual uint8_t Mode() const = 0;
  virtual bool HasUnlimitedLives() const = 0;
  // What a replay's inspection reads of the games played: the game overs so far, the score and
  // level the last one left, the presses of keypad + and - so far.
  virtual uint32_t GameOverCount() const = 0;
  virtual uint16_t LastGameOverScore() const = 0;
  virtual uint8_t LastGameOverLevel() const = 0;
  virtual uint32_t LevelSkipCount() const = 0;
  // The level file the game reads.
  virtual const std::string& LevelFile() const = 0;
  // The hits that still clear the level.
  virtual uint16_t HitsToClear() const = 0;
  // True once the font is loaded (a second after start-up, or at LoadFontNow).
  virtual bool FontLoaded() const = 0;
  // The balls, the bullets, the paddle, the capsule, the enemy and the wall as they stand now.
  virtual TFieldView Field() const = 0;
  // The title screen, with level n the one that Space starts (the tools that play every level).
  virtual void ChooseLevel(uint8_t n) = 0;

  // --- The level editor's ---
  // The bytes of an archive entry; the program ends at a missing one, as in the game.
  virtual std::vector<uint8_t> ArchiveEntry(const std::string& name) = 0;
  // The level file the game reads from now on.
  virtual void SetLevelFile(const std::string& name) = 0;
  // Level n becomes the level the game stands on and is loaded (laid on the wall), not played.
  virtual void ShowLevel(uint8_t n) = 0;
  // Plays level n at once with unlimited lives from a score of 0; the keys held now count as
  // held already, so the key that started the play does not act in it.
  virtual void PlayLevel(uint8_t n) = 0;
  // Back to the title mode: no frame of play runs any more.
  virtual void StopPlay() = 0;
  virtual void DrawBricks() = 0;
  // The status panel right of the field (the benchmarks draw it alone).
  virtual void DrawPanel() = 0;
  virtual void DrawText(uint8_t column, uint8_t row, const std::string& text, TColor colour) = 0;
  virtual void DrawSprite(const TSpriteName& name, int32_t x, int32_t y) = 0;
  // The colour table's entry (game/Palette.h names the ones the game's boxes take).
  virtual TColor Colour(int index) const = 0;
};

// The sprite of a cell code in row 1..16 of the wall, "" for an empty cell: the one-hit bricks
// take their colour from their band of four rows (the editor shows the same).
const char* CellSprite(char code, int row);

// A game on the application: the window object with its components, FormCreate run (an error
// there is shown and leaves FailedToStart set). A journal, when given, supplies the seed and the
// player's text files (a replay records or plays them back; the editor serves its level file).
std::unique_ptr<TGame> CreateGame(TApplication& app, TJournal* journal = nullptr);
