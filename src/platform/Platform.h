// The game's own thin layer over the display, the clock and the input devices: everything the
// game uses of it, under the names the game knows.
//
// Everything the game draws goes into 32-bit software surfaces, in the window mode and in the
// off-screen mode alike, so both modes produce the very same pixels. No SDL type crosses these
// headers; the SDL window lives behind TBackend in WindowBackend.cpp (with its
// presenters and its input).
#pragma once

#include "base/Errors.h"
#include "platform/Application.h"
#include "platform/Backend.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/PictureCollection.h"
#include "platform/Surface.h"
#include "platform/Timers.h"
