// The status panel: score, level, lives, bonus and the high-score table with rotating colours.
#include "formats/Strings.h"
#include "game/uMain.h"

void TForm1::DrawPanel() {
  DrawSprite(LivesSprite, 528, 96);
  DrawText(34, 1, "SCORE", Palette[ColourLabelBox]);
  DrawText(34, 4, "LEVEL", Palette[ColourLabelBox]);
  DrawText(34, 9, "BONUS", Palette[ColourLabelBox]);
  DrawText(36, 7, "=", Palette[ColourValueBox]);
  DrawText(38, 7, std::to_string(Lives), Palette[ColourValueBox]);
  DrawText(34, 5, PadLeft(LevelName, 5, ' '), Palette[ColourValueBox]);
  DrawText(33, 2, PadLeft(std::to_string(Score), 6, '0'), Palette[ColourValueBox]);
  DrawText(35, 10, PadLeft(std::to_string(Bonus), 4, '0'), Palette[ColourValueBox]);

  // The running score climbs at most one row per call, and only past a strictly lower score.
  const uint8_t s = NewScoreSlot;
  HighScores[s].Points = Score;
  if (s > 1 && Score > HighScores[s - 1].Points) {
    HighScores[s].Points = HighScores[s - 1].Points;
    HighScores[s].Name = HighScores[s - 1].Name;
    NewScoreSlot = static_cast<uint8_t>(s - 1);
    HighScores[s - 1].Points = Score;
    HighScores[s - 1].Name = "PLAYER";
  }

  for (int i = 1; i <= 7; ++i) {
    DrawText(33, static_cast<uint8_t>(2 * i + 10), HighScores[i].Name,
             Palette[ScoreColourTable[ScoreColourShift + i - 1]]);
    DrawText(33, static_cast<uint8_t>(2 * i + 11), PadLeft(std::to_string(HighScores[i].Points), 6, '0'),
             Palette[ColourValueBox]);
    // The name colours move on by one row after every fifth call (35 rows drawn).
    ++ScoreColourTicks;
    if (ScoreColourTicks == 35) {
      ++ScoreColourShift;
      if (ScoreColourShift == 8) ScoreColourShift = 0;
      ScoreColourTicks = 0;
    }
  }
}
