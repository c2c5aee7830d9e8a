// The window's pictures on an X11 display, sent by our own code. It exists because SDL's window
// surface waits for the server after every frame (a round trip for each picture), while here the
// changed tiles go with XShmPutImage and a flush and the server tells when it has read them.
//
// No picture of the window is kept: the presenter is a TStagedPresenter (Presenter.h), which
// remembers the tiles shown by their hashes. Its staging image, one column of at most 128 tiles
// (128 KB at scale 1), is the only shared memory: a ring of two halves that the pictures fill one
// after another. Each run of changed tiles is one put; only the last put into a half asks for the
// completion event, which is read along with the other events of a later frame. Only if it has
// not come by the time the ring is back at that half do we wait for the server; a picture with
// more tiles than the ring holds waits each time it comes back to a half it filled. What stays
// plain (the face strips, the black around the client area) the server fills itself. No X types
// cross this header.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Presenter.h"

// The window's size as the server has it (a round trip).
bool X11WindowSize(void* display, unsigned long window, int32_t& width, int32_t& height);
// The size of the window's screen.
bool X11ScreenSize(void* display, int32_t& width, int32_t& height);
// Whether no window manager looks after the window (it is still a child of the root).
bool X11Unmanaged(void* display, unsigned long window);
// Moves and resizes the window directly: what a window manager does for fullscreen, when there
// is none to ask.
void X11MoveResize(void* display, unsigned long window, int32_t x, int32_t y, int32_t width, int32_t height);

// Whether events wait for the program on the display's connection, after one look at it that
// does not block. The completion events of the shared image are taken here (the look has told
// what they tell: how far the server has got), so that a frame with no input reads nothing more.
bool X11EventsWaiting(void* display);

// From now on a broken connection to any X display (the server ended, the network went) runs
// lost (which must not touch the display), says so on standard error and ends the program with
// status 1, in place of Xlib's own message and exit.
void X11WatchConnection(void (*lost)());

// The shared-memory presenter of this X11 window; nullptr when the display cannot do it (no
// MIT-SHM, a visual whose pixels are not 32-bit xRGB). Its Place fails where the server refuses
// the segment (a display on another machine); the window then presents another way.
std::unique_ptr<TPresenter> CreateX11Presenter(void* display, unsigned long window);
