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

class TX11Presenter final : public TTilePresenter {
 public:
  TX11Presenter(Display* dpy, Window win, Visual* visual, GC gc) : Dpy(dpy), Win(win), Vis(visual), Gc(gc) {}
  ~TX11Presenter() override {
    Image.reset();
    XFreeGC(Dpy, Gc);
  }

  bool Place(const TLayout& layout) override {
    if (Image && layout.Scale == Layout.Scale && layout.Left == Layout.Left && layout.Top == Layout.Top &&
        layout.Width == Layout.Width && layout.Height == Layout.Height &&
        layout.Area.Width == Layout.Area.Width && layout.Area.Height == Layout.Area.Height) {
      Redraw();
      return true;
    }
    // The old image is detached with a round trip: nothing sent from it is outstanding.
    Image.reset();
    Outstanding = false;
    ShowWholeNext();
    Layout = layout;
    // The image holds the display only: the server fills the rest.
    ImageLayout = TLayout{};
    ImageLayout.Scale = layout.Scale;
    ImageLayout.Width = std::min(DisplayWidth * layout.Scale, layout.Width - layout.Left);
    ImageLayout.Height = std::min(DisplayHeight * layout.Scale, layout.Height - layout.Top);
    if (ImageLayout.Width <= 0 || ImageLayout.Height <= 0) return false;
    Image = TShmImage::Create(Dpy, Vis, ImageLayout.Width, ImageLayout.Height);
    if (!Image) return false;
    Redraw();
    return true;
  }

  // The image still holds the last picture.
  void Redraw() override {
    if (!Image) return;
    Target();
    PaintAround();
  }

 private:
  TPixelTarget Target() override {
    if (!Image) return {};
    if (Outstanding && LastKnownRequestProcessed(Dpy) < LastPut) {
      // The completion has not come yet (a busy server): wait for the server once.
      XSync(Dpy, False);
    }
    Outstanding = false;
    return TPixelTarget{reinterpret_cast<uint32_t*>(Image->Image->data),
                        static_cast<size_t>(Image->Image->bytes_per_line) / 4};
  }

  const TLayout& TargetLayout() const override { return ImageLayout; }

  void Send(const std::vector<TRect>& rects) override {
    for (size_t i = 0; i < rects.size(); ++i) {
      const TRect& r = rects[i];
      const bool last = i + 1 == rects.size();
      if (last) LastPut = NextRequest(Dpy);
      // Only the last put asks for a completion event: the server handles requests in order.
      XShmPutImage(Dpy, Win, Gc, Image->Image, r.Left, r.Top, Layout.Left + r.Left, Layout.Top + r.Top,
                   static_cast<unsigned>(r.Right - r.Left), static_cast<unsigned>(r.Bottom - r.Top),
                   last ? True : False);
    }
    if (rects.empty()) return;
    Outstanding = true;
    XFlush(Dpy);
  }

  // Paints the window around the image as the layout has it (black, the face strips) and sends
  // the whole image.
  void PaintAround() {
    const TLayout& l = Layout;
    const int32_t right = std::min(l.Width, l.Left + l.Area.Width * l.Scale);
    const int32_t bottom = std::min(l.Height, l.Top + l.Area.Height * l.Scale);
    auto fill = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
      if (x0 < x1 && y0 < y1)
        XFillRectangle(Dpy, Win, Gc, x0, y0, static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0));
    };
    const int32_t imageRight = l.Left + ImageLayout.Width, imageBottom = l.Top + ImageLayout.Height;
    XSetForeground(Dpy, Gc, 0);
    fill(0, 0, l.Width, l.Top);
    fill(0, bottom, l.Width, l.Height);
    fill(0, l.Top, l.Left, bottom);
    fill(right, l.Top, l.Width, bottom);
    XSetForeground(Dpy, Gc, FacePixel);
    fill(imageRight, l.Top, right, bottom);
    fill(l.Left, imageBottom, imageRight, bottom);
    Send(std::vector<TRect>{TRect{0, 0, ImageLayout.Width, ImageLayout.Height}});
  }

  Display* Dpy;
  Window Win;
  Visual* Vis;
  GC Gc;
  std::unique_ptr<TShmImage> Image;
  // The client area's place in the window, and the display's in the image.
  TLayout Layout, ImageLayout;
  // The request number of the last put; the server has read the image once it has processed it.
  unsigned long LastPut = 0;
  bool Outstanding = false;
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
