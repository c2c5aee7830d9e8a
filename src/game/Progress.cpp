// The rules of a game: new game, level start, lost balls and lives, level advance.
#include "game/uMain.h"

void TForm1::NewGame() {
  // A game over in the same frame as the last brick hit must not move the new game on to
  // level 2, so the cleared flag goes with everything else.
  LevelCleared = false;
  GameMode = ModeTitle;
  Score = 0;
  NewScoreSlot = 8;
  static constexpr uint16_t StartPoints[8] = {7000, 6000, 5000, 4000, 3000, 2000, 1000, 0};
  for (int i = 1; i <= 7; ++i) {
    HighScores[i].Name = "VIRK  ";
    HighScores[i].Points = StartPoints[i - 1];
  }
  HighScores[NewScoreSlot].Name = "PLAYER";
  HighScores[NewScoreSlot].Points = Score;
  ScoreColourShift = 0;
  ScoreColourTicks = 0;
  Lives = 5;
  LevelNumber = 1;
  UnlimitedLives = false;
  LevelFileName = DefaultLevelFile;
  ReadStartupFile();
  StartLevel();
  for (bool& latch : KeyLatch) latch = false;
  LevelName.clear();
}

void TForm1::StartLevel() {
  ++LevelStarts;
  for (TBall& b : Balls) b.Active = 0;
  for (TBullet& b : Bullets) b.Free = 1;
  BallsInPlay = 0;
  BulletsInFlight = 0;
  // The ball is served from where the paddle stands before it is put back to its start.
  ServeBall(1);
  LostBall = 0;
  SetPaddle(PaddleNormal, PaddleStartX, PaddleRow);
  LoadLevel(LevelNumber);
  SpawnEnemy();
  SpawnCapsule(CapsuleFire, 100, 100);
}

void TForm1::LostBallRule() {
  if (LostBall == 0) return;
  Balls[LostBall].Active = 0;
  --BallsInPlay;
  LostBall = 0;
  const bool gameOver = !UnlimitedLives && BallsInPlay == 0 && Lives == 1;
  Sound(gameOver ? SndGameOver : SndBallLost);
  if (!UnlimitedLives && BallsInPlay == 0) {
    --Lives;
    if (Lives == 0) {
      ++GameOvers;
      GameOverScore = Score;
      GameOverLevel = LevelNumber;
      NewGame();
    }
  }
  if (BallsInPlay == 0) ServeBall(1);
}

void TForm1::LevelClearedRule() {
  if (!LevelCleared) return;
  LevelCleared = false;
  ++LevelNumber;
  if (LevelNumber == 33) LevelNumber = 1;
  StartLevel();
}

void TForm1::ShowLevel(uint8_t n) {
  LevelNumber = n;
  LoadLevel(n);
}

void TForm1::PlayLevel(uint8_t n) {
  LevelNumber = n;
  UnlimitedLives = true;
  Score = 0;
  LevelCleared = false;
  GameMode = ModePlay;
  // Keys held as the play starts act only once they have been released.
  for (int vk = 1; vk <= 128; ++vk) KeyLatch[vk] = DXInput1.Keyboard.Keys(vk);
  StartLevel();
}

void TForm1::ChooseLevel(uint8_t n) {
  LevelNumber = n;
  GameMode = ModeTitle;
}
