// The keyboard's physical keys as the game knows them.
#pragma once

// The Windows virtual-key code of the key with this SDL scancode (0 when the game has no code for
// it). Keypad keys give their digit codes whatever the NumLock state.
int VirtualKey(int scancode);
