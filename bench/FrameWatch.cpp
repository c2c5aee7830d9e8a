// A measuring tool of bench/cost.sh: the intervals between the pictures a window shows, seen
// from the X server (its damage reports), over a given time.
//
//   zolbarix_frames WINDOW SECONDS
//
// Prints "frames N median_ms M p95_ms P p99_ms Q over20_pct S": the pictures shown, and of the
// intervals between them the median, the 95th and 99th percentiles and the share longer than
// 20 ms. Damage that comes within 4 ms of the damage before counts as the same picture (a
// program may send one picture in several pieces).
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

double NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int NoErrors(Display*, XErrorEvent*) { return 0; }

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zolbarix_frames WINDOW SECONDS\n");
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const double seconds = std::atof(argv[2]);
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "zolbarix_frames: no display\n");
    return 1;
  }
  int eventBase = 0, errorBase = 0;
  if (!XDamageQueryExtension(dpy, &eventBase, &errorBase)) {
    std::fprintf(stderr, "zolbarix_frames: the X server has no DAMAGE extension\n");
    return 1;
  }
  XSetErrorHandler(NoErrors);
  const Damage damage = XDamageCreate(dpy, window, XDamageReportNonEmpty);
  XSync(dpy, False);
  std::vector<double> shown;
  const double start = NowMs();
  double last = -1e9;
  while (NowMs() - start < seconds * 1000) {
    if (XPending(dpy) == 0) {
      pollfd p{ConnectionNumber(dpy), POLLIN, 0};
      poll(&p, 1, 5);
      continue;
    }
    XEvent e;
    XNextEvent(dpy, &e);
    if (e.type != eventBase + XDamageNotify) continue;
    XDamageSubtract(dpy, damage, None, None);
    XFlush(dpy);
    const double now = NowMs();
    if (now - last >= 4) shown.push_back(now);
    last = now;
  }
  std::vector<double> intervals;
  for (size_t i = 1; i < shown.size(); ++i) intervals.push_back(shown[i] - shown[i - 1]);
  const double over = intervals.empty()
                          ? 0
                          : 100.0 *
                                static_cast<double>(std::count_if(intervals.begin(), intervals.end(),
                                                                  [](double d) { return d > 20; })) /
                                static_cast<double>(intervals.size());
  std::printf("frames %zu median_ms %.2f p95_ms %.2f p99_ms %.2f over20_pct %.2f\n", shown.size(),
              Quantile(intervals, 0.5), Quantile(intervals, 0.95), Quantile(intervals, 0.99), over);
  XDamageDestroy(dpy, damage);
  XCloseDisplay(dpy);
  return 0;
}
