// A measuring tool of bench/cost.sh, not part of the game: starts a program and reports, from
// the X server's side, when its first window was mapped (the MapNotify event) and when that
// window first showed a picture (its top-left 640 x 400 pixels read every 2 ms until one is
// not black). On the map it gives the window the input focus, as a window manager would.
//
//   zolbarix_watch PROGRAM [ARGUMENT]...
//
// Prints one line "pid PID window 0xID mapped_ms MS picture_ms MS" and exits; the program goes
// on running, its standard output sent to standard error. The times count from just before
// the program is started. Exit status 1 when the program ended or nothing showed within 10 s.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

double NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

bool ShowsPicture(Display* dpy, Window w) {
  XImage* image = XGetImage(dpy, w, 0, 0, 640, 400, AllPlanes, ZPixmap);
  if (!image) return false;
  bool any = false;
  for (int y = 0; y < image->height && !any; ++y)
    for (int x = 0; x < image->width && !any; ++x) any = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
  XDestroyImage(image);
  return any;
}

int NoErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zolbarix_watch PROGRAM [ARGUMENT]...\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "zolbarix_watch: no display\n");
    return 1;
  }
  XSetErrorHandler(NoErrors);  // the window may go away while we look at it
  XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
  XSync(dpy, False);
  const double start = NowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    // The program's output is not ours: whoever reads our line must not wait for it to end.
    dup2(2, 1);
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  Window window = 0;
  double mapped = -1, picture = -1;
  while (NowMs() - start < 10000) {
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::fprintf(stderr, "zolbarix_watch: %s ended\n", argv[1]);
      return 1;
    }
    // A window that goes away again (some programs make theirs twice) is forgotten, and the
    // next one mapped watched instead.
    pollfd p{ConnectionNumber(dpy), POLLIN, 0};
    if (!window && XPending(dpy) == 0) poll(&p, 1, 5);
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(dpy)) {
        mapped = NowMs() - start;
        window = e.xmap.window;
        XSetInputFocus(dpy, window, RevertToParent, CurrentTime);
        XSync(dpy, False);
      } else if ((e.type == UnmapNotify && e.xunmap.window == window) ||
                 (e.type == DestroyNotify && e.xdestroywindow.window == window)) {
        window = 0;
      }
    }
    if (!window) continue;
    if (ShowsPicture(dpy, window)) {
      picture = NowMs() - start;
      break;
    }
    usleep(2000);
  }
  if (picture < 0) {
    std::fprintf(stderr, "zolbarix_watch: no picture within 10 s\n");
    return 1;
  }
  std::printf("pid %d window 0x%lx mapped_ms %.1f picture_ms %.1f\n", static_cast<int>(pid), window, mapped,
              picture);
  std::fflush(stdout);
  XCloseDisplay(dpy);
  return 0;
}
