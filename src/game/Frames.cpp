// The frame handler, the three game modes and the input polls of play.
#include <string>

#include "game/uMain.h"

namespace {
// A command key acts once per press: when a reading finds it down and its latch clear. Acting
// sets the latch; a reading that finds the key up clears it.
bool Edge(TForm1& f, int vk) {
  const bool down = f.DXInput1.Keyboard.Keys(vk);
  if (down && !f.KeyLatch[vk]) {
    f.KeyLatch[vk] = true;
    return true;
  }
  if (!down) f.KeyLatch[vk] = false;
  return false;
}
}  // namespace

void TForm1::DXTimer1Timer(int32_t /*lagCount*/) {
  if (!DXScreen.CanDraw()) return;
  DXScreen.Fill(0);
  switch (GameMode) {
    case ModeTitle: TitleFrame(); break;
    case ModePlay: PlayFrame(); break;
    case ModePause: PauseFrame(); break;
    default: break;
  }
}

void TForm1::TitleFrame() {
  DrawSprite(TitleSprite, 0, 0);
  DrawPanel();
  TakeInput();
  if (Edge(*this, VkSpace)) {
    GameMode = ModePlay;
    StartLevel();
  }
  DXScreen.Canvas.Release();
  DXScreen.Flip();
}

void TForm1::PlayFrame() {
  MoveCapsule();
  MoveEnemy();
  DrawBricks();
  PollInput();
  PollInput();
  MoveBalls();
  MoveBullets();
  LostBallRule();
  PollInput();
  DrawPaddle();
  PollInput();
  DrawPanel();
  DrawText(0, 1, "FPS = " + std::to_string(DXTimer1.FrameRate()), Palette[ColourValueBox]);
  DXScreen.Canvas.Release();
  DXScreen.Flip();
  LevelClearedRule();
}

void TForm1::PauseFrame() {
  DrawBricks();
  DrawPanel();
  DrawPaddle();
  DrawText(14, 22, "PAUSE", Palette[ColourValueBox]);
  TakeInput();
  if (Edge(*this, VkP)) {
    GameMode = ModeBeforePause;
    Sound(SndResume);
  }
  DXScreen.Canvas.Release();
  DXScreen.Flip();
}

void TForm1::SteerWithMouse() { DXInput1.Steering.On = true; }

void TForm1::TakeInput() {
  // The pointer steers the paddle as it stands now.
  DXInput1.Steering.Centre = Paddle.X + Paddle.Width / 2;
  DXInput1.Steering.Step = PaddleStep;
  DXInput1.Update();
}

void TForm1::PollInput() {
  TakeInput();
  if (DXInput1.Left()) StepPaddle(-1);
  if (DXInput1.Right()) StepPaddle(1);
  if (Edge(*this, VkAdd)) {
    ++LevelSkips;
    ++LevelNumber;
    if (LevelNumber == 33) LevelNumber = 32;
    StartLevel();
  }
  if (Edge(*this, VkSubtract)) {
    ++LevelSkips;
    --LevelNumber;
    if (LevelNumber == 0) LevelNumber = 1;
    StartLevel();
  }
  if (Edge(*this, VkP)) {
    ModeBeforePause = GameMode;
    GameMode = ModePause;
    Sound(SndPause);
  }
  if (Edge(*this, VkSpace) && Paddle.Kind == PaddleFire) FireBullets();
  if (Edge(*this, VkEscape)) App.Terminate();
}

void TForm1::StopPlay() { GameMode = ModeTitle; }
