// Shared-memory presentation on X11 (see X11Present.h).
#include "platform/X11Present.h"

#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool AttachFailed = false;
int NoteAttachError(Display*, XErrorEvent*) {
  AttachFailed = true;
  return 0;
}

void (*ConnectionLost)() = nullptr;

int ConnectionBroken(Display*) {
  std::fputs("zolbarix: the connection to the display is broken (the X server ended or went away)\n", stderr);
  std::fflush(stderr);
  if (ConnectionLost) ConnectionLost();
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace

void X11WatchConnection(void (*lost)()) {
  ConnectionLost = lost;
  XSetIOErrorHandler(ConnectionBroken);
}

bool X11WindowSize(void* display, unsigned long window, int32_t& width, int32_t& height) {
  Window root;
  int x, y;
  unsigned w, h, border, depth;
  if (!XGetGeometry(static_cast<Display*>(display), window, &root, &x, &y, &w, &h, &border, &depth))
    return false;
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  return true;
}

bool X11ScreenSize(void* display, int32_t& width, int32_t& height) {
  auto* dpy = static_cast<Display*>(display);
  width = DisplayWidth(dpy, DefaultScreen(dpy));
  height = DisplayHeight(dpy, DefaultScreen(dpy));
  return width > 0 && height > 0;
}

bool X11Unmanaged(void* display, unsigned long window) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(static_cast<Display*>(display), window, &root, &parent, &children, &count)) return false;
  if (children) XFree(children);
  return parent == root;
}

void X11MoveResize(void* display, unsigned long window, int32_t x, int32_t y, int32_t width, int32_t height) {
  auto* dpy = static_cast<Display*>(display);
  XMoveResizeWindow(dpy, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(dpy, False);
}

bool X11EventsWaiting(void* display) {
  auto* dpy = static_cast<Display*>(display);
  // One read of what arrived, without flushing and without waiting.
  if (XEventsQueued(dpy, QueuedAfterReading) == 0) return false;
  const int completion = XShmGetEventBase(dpy) + ShmCompletion;
  // With events in the queue neither call below reads the connection again.
  while (XQLength(dpy) > 0) {
    XEvent e;
    XPeekEvent(dpy, &e);
    if (e.type != completion) return true;
    XNextEvent(dpy, &e);
  }
  return false;
}

namespace {

// One shared-memory image, attached to the server.
struct TShmImage {
  Display* Dpy = nullptr;
  XShmSegmentInfo Shm{};
  XImage* Image = nullptr;
  bool Attached = false;

  TShmImage(const TShmImage&) = delete;
  TShmImage& operator=(const TShmImage&) = delete;
  explicit TShmImage(Display* dpy) : Dpy(dpy) {}
  ~TShmImage() {
    if (Attached) {
      XShmDetach(Dpy, &Shm);
      XSync(Dpy, False);
    }
    if (Image) XDestroyImage(Image);  // the pixels belong to the segment, not to Xlib
    if (Shm.shmaddr && Shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(Shm.shmaddr);
  }

  // nullptr when the segment cannot be made or the server refuses it.
  static std::unique_ptr<TShmImage> Create(Display* dpy, Visual* visual, int32_t width, int32_t height) {
    auto s = std::make_unique<TShmImage>(dpy);
    s->Image = XShmCreateImage(dpy, visual, 24, ZPixmap, nullptr, &s->Shm, static_cast<unsigned>(width),
                               static_cast<unsigned>(height));
    if (!s->Image || s->Image->bits_per_pixel != 32) return nullptr;
    s->Shm.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(s->Image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (s->Shm.shmid < 0) return nullptr;
    s->Shm.shmaddr = static_cast<char*>(shmat(s->Shm.shmid, nullptr, 0));
    if (s->Shm.shmaddr == reinterpret_cast<char*>(-1)) {
      shmctl(s->Shm.shmid, IPC_RMID, nullptr);
      return nullptr;
    }
    s->Image->data = s->Shm.shmaddr;
    s->Shm.readOnly = True;
    // A display on another machine refuses the segment: one round trip here tells.
    XSync(dpy, False);
    AttachFailed = false;
    XErrorHandler previous = XSetErrorHandler(NoteAttachError);
    const bool attached = XShmAttach(dpy, &s->Shm);
    XSync(dpy, False);
    XSetErrorHandler(previous);
    // The segment goes away with the last user, whatever way the program ends.
    shmctl(s->Shm.shmid, IPC_RMID, nullptr);
    if (!attached || AttachFailed) return nullptr;
    s->Attached = true;
    return s;
  }
};

// The staging image is one column of tiles, shared with the server; each run of tiles goes with
// XShmPutImage, and only the last put from each half of the staging ring asks for the completion
// event (one every few pictures when little changes).
class TX11Presenter final : public TStagedPresenter {
 public:
  TX11Presenter(Display* dpy, Window win, Visual* visual, GC gc) : Dpy(dpy), Win(win), Vis(visual), Gc(gc) {}
  ~TX11Presenter() override {
    Image.reset();
    XFreeGC(Dpy, Gc);
  }

 private:
  bool MakeStaging(int32_t width, int32_t height) override {
    // The old image is detached with a round trip: nothing sent from it is outstanding.
    Image.reset();
    Image = TShmImage::Create(Dpy, Vis, width, height);
    return Image != nullptr;
  }

  TPixelTarget Staging() override {
    if (!Image) return {};
    return TPixelTarget{reinterpret_cast<uint32_t*>(Image->Image->data),
                        static_cast<size_t>(Image->Image->bytes_per_line) / 4};
  }

  uint64_t Put(int32_t top, int32_t width, int32_t height, int32_t x, int32_t y, bool notify) override {
    const uint64_t put = NextRequest(Dpy);
    XShmPutImage(Dpy, Win, Gc, Image->Image, 0, top, x, y, static_cast<unsigned>(width),
                 static_cast<unsigned>(height), notify ? True : False);
    return put;
  }

  // The server handles requests in order: once it has processed a put it has read every put
  // before it too. What it has processed is known from what was read from the connection last
  // (the completion events among it, which the window's look at its events takes).
  bool Read(uint64_t put) override { return LastKnownRequestProcessed(Dpy) >= put; }

  void Wait() override { XSync(Dpy, False); }

  void Fill(const TRect& r, TPixel p) override {
    if (p != Foreground) XSetForeground(Dpy, Gc, p);
    Foreground = p;
    XFillRectangle(Dpy, Win, Gc, r.Left, r.Top, static_cast<unsigned>(r.Right - r.Left),
                   static_cast<unsigned>(r.Bottom - r.Top));
  }

  // What XFlush sends, without the look for events that libX11 adds after every flush: the
  // window looks at the connection once a frame, at the frame's start (X11EventsWaiting).
  void Flush() override {
    LockDisplay(Dpy);
    _XSend(Dpy, nullptr, 0);
    UnlockDisplay(Dpy);
  }

  Display* Dpy;
  Window Win;
  Visual* Vis;
  GC Gc;
  // The GC's foreground (a new GC's is 0).
  TPixel Foreground = 0;
  std::unique_ptr<TShmImage> Image;
};

}  // namespace

std::unique_ptr<TPresenter> CreateX11Presenter(void* display, unsigned long window) {
  auto* dpy = static_cast<Display*>(display);
  if (!dpy || !window || !XShmQueryExtension(dpy)) return nullptr;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(dpy, window, &attributes)) return nullptr;
  Visual* v = attributes.visual;
  if (attributes.depth != 24 || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF)
    return nullptr;
  GC gc = XCreateGC(dpy, window, 0, nullptr);
  if (!gc) return nullptr;
  return std::make_unique<TX11Presenter>(dpy, window, v, gc);
}
