// Shared-memory presentation on X11 (see X11Present.h).
#include "platform/X11Present.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>

namespace {

bool AttachFailed = false;
int NoteAttachError(Display*, XErrorEvent*) {
  AttachFailed = true;
  return 0;
}

}  // namespace

bool X11WindowSize(void* display, unsigned long window, int32_t& width, int32_t& height) {
  Window root;
  int x, y;
  unsigned w, h, border, depth;
  if (!XGetGeometry(static_cast<Display*>(display), window, &root, &x, &y, &w, &h, &border, &depth)) return false;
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

struct TX11Presenter::TState {
  Display* Dpy = nullptr;
  Window Win = 0;
  GC Gc = nullptr;
  XShmSegmentInfo Shm{};
  XImage* Image = nullptr;
  bool Attached = false;
  // The request number of the last put; the server has read the image once it has processed it.
  unsigned long LastPut = 0;
  bool Outstanding = false;

  ~TState() {
    if (Attached) {
      XShmDetach(Dpy, &Shm);
      XSync(Dpy, False);
    }
    if (Image) XDestroyImage(Image);  // the pixels belong to the segment, not to Xlib
    if (Shm.shmaddr && Shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(Shm.shmaddr);
    if (Gc) XFreeGC(Dpy, Gc);
  }
};

TX11Presenter::TX11Presenter(std::unique_ptr<TState> state, int32_t width, int32_t height, int32_t left,
                             int32_t top)
    : S(std::move(state)), Width_(width), Height_(height), Left_(left), Top_(top) {}

TX11Presenter::~TX11Presenter() = default;

std::unique_ptr<TX11Presenter> TX11Presenter::Create(void* display, unsigned long window, int32_t width,
                                                     int32_t height, int32_t left, int32_t top) {
  auto* dpy = static_cast<Display*>(display);
  if (!dpy || !window || width <= 0 || height <= 0 || !XShmQueryExtension(dpy)) return nullptr;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(dpy, window, &attributes)) return nullptr;
  const Visual* v = attributes.visual;
  if (attributes.depth != 24 || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF)
    return nullptr;

  auto s = std::make_unique<TState>();
  s->Dpy = dpy;
  s->Win = window;
  s->Image = XShmCreateImage(dpy, attributes.visual, 24, ZPixmap, nullptr, &s->Shm,
                             static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!s->Image || s->Image->bits_per_pixel != 32) return nullptr;
  s->Shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(s->Image->bytes_per_line) * height, IPC_CREAT | 0600);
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
  s->Gc = XCreateGC(dpy, window, 0, nullptr);
  if (!s->Gc) return nullptr;
  return std::unique_ptr<TX11Presenter>(new TX11Presenter(std::move(s), width, height, left, top));
}

TPixelTarget TX11Presenter::Target() {
  if (S->Outstanding && LastKnownRequestProcessed(S->Dpy) < S->LastPut) {
    // The completion has not come yet (a busy server): wait for the server once.
    XSync(S->Dpy, False);
  }
  S->Outstanding = false;
  return TPixelTarget{reinterpret_cast<uint32_t*>(S->Image->data),
                      static_cast<size_t>(S->Image->bytes_per_line) / 4};
}

void TX11Presenter::Send(const std::vector<TRect>& rects) {
  for (size_t i = 0; i < rects.size(); ++i) {
    const TRect& r = rects[i];
    const bool last = i + 1 == rects.size();
    if (last) S->LastPut = NextRequest(S->Dpy);
    // Only the last put asks for a completion event: the server handles requests in order.
    XShmPutImage(S->Dpy, S->Win, S->Gc, S->Image, r.Left, r.Top, Left_ + r.Left, Top_ + r.Top,
                 static_cast<unsigned>(r.Right - r.Left), static_cast<unsigned>(r.Bottom - r.Top), last ? True : False);
  }
  if (rects.empty()) return;
  S->Outstanding = true;
  XFlush(S->Dpy);
}

void TX11Presenter::PaintAround(const TLayout& l) {
  Display* d = S->Dpy;
  const int32_t right = std::min(l.Width, l.Left + ClientWidth * l.Scale);
  const int32_t bottom = std::min(l.Height, l.Top + ClientHeight * l.Scale);
  auto fill = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (x0 < x1 && y0 < y1)
      XFillRectangle(d, S->Win, S->Gc, x0, y0, static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0));
  };
  XSetForeground(d, S->Gc, 0);
  fill(0, 0, l.Width, l.Top);
  fill(0, bottom, l.Width, l.Height);
  fill(0, l.Top, l.Left, bottom);
  fill(right, l.Top, l.Width, bottom);
  XSetForeground(d, S->Gc, FacePixel);
  fill(Left_ + Width_, l.Top, right, bottom);
  fill(l.Left, Top_ + Height_, Left_ + Width_, bottom);
  Send(std::vector<TRect>{TRect{0, 0, Width_, Height_}});
}
