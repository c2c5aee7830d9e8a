// The plain-Xlib floor of the cost measurements: about the least a program can do on X11 that
// shows the moving picture of the SDL floor (bench/Floor.cpp) without SDL. It opens a 692 x 482
// window, and every 16 ms (to an absolute schedule on the monotonic clock) changes 8 rectangles
// of 48 x 20 pixels in a shared-memory image, puts them with XShmPutImage, sends them with one
// flush and looks at its events once, sleeping in between, in the C locale as the game runs.
// The window's close box (WM_DELETE_WINDOW), Escape or a broken connection ends it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>

int main() {
  setenv("LC_ALL", "C", 1);
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy || !XShmQueryExtension(dpy)) return 1;
  const int screen = DefaultScreen(dpy);
  Visual* visual = DefaultVisual(dpy, screen);
  if (DefaultDepth(dpy, screen) != 24) return 1;
  constexpr int Width = 692, Height = 482;
  const Window win = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 69, 22, Width, Height, 0, 0, 0);
  XStoreName(dpy, win, "Zolbarix floor (Xlib)");
  Atom closing = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(dpy, win, &closing, 1);
  XSelectInput(dpy, win, KeyPressMask | ExposureMask | StructureNotifyMask);
  XMapWindow(dpy, win);
  GC gc = XCreateGC(dpy, win, 0, nullptr);

  // One image of the window's size shared with the server; each rectangle is put from its place.
  XShmSegmentInfo shm{};
  XImage* image = XShmCreateImage(dpy, visual, 24, ZPixmap, nullptr, &shm, Width, Height);
  if (!image || image->bits_per_pixel != 32) return 1;
  shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * Height, IPC_CREAT | 0600);
  if (shm.shmid < 0) return 1;
  shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
  shm.readOnly = True;
  if (!XShmAttach(dpy, &shm)) return 1;
  XSync(dpy, False);
  shmctl(shm.shmid, IPC_RMID, nullptr);
  const int stride = image->bytes_per_line / 4;
  auto* pixels = reinterpret_cast<uint32_t*>(image->data);

  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (uint32_t frame = 0;; ++frame) {
    // The frame's one look at the connection (XPending flushes what was asked before, then reads).
    while (XPending(dpy) > 0) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == closing) return 0;
      if (e.type == KeyPress && XLookupKeysym(&e.xkey, 0) == XK_Escape) return 0;
    }
    for (int i = 0; i < 8; ++i) {
      const uint32_t v = 64 + (frame * 4 + i * 24) % 192;
      const uint32_t pixel = v << 16 | (255 - v) << 8 | 128;
      const int x = 16 + 64 * i, y = 40 + 40 * i;
      for (int row = y; row < y + 20; ++row)
        for (int col = x; col < x + 48; ++col) pixels[row * stride + col] = pixel;
      XShmPutImage(dpy, win, gc, image, x, y, x, y, 48, 20, False);
    }
    XFlush(dpy);
    next.tv_nsec += 16000000;
    if (next.tv_nsec >= 1000000000) {
      next.tv_nsec -= 1000000000;
      ++next.tv_sec;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec > next.tv_sec || (now.tv_sec == next.tv_sec && now.tv_nsec > next.tv_nsec)) next = now;
    else clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
  }
}
