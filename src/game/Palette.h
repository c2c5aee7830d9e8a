// Entries of the colour table (the archive's "PALETTA") that the game's boxes take.
#pragma once

// The box behind the panel's labels "SCORE", "LEVEL" and "BONUS", and behind the roaming enemy.
constexpr int ColourLabelBox = 50;
// The box behind the panel's values and the high-score points, the frame-rate line and "PAUSE".
constexpr int ColourValueBox = 113;
// The level editor's name while it is being typed (one of the high-score names' colours).
constexpr int ColourNameBeingTyped = 35;
