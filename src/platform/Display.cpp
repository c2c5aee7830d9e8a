// The displays: the visible game screen, which hands its pictures to the application, and the
// hidden surface of the font.
#include "platform/Display.h"

#include "platform/Application.h"

TDXDraw::TDXDraw(TApplication& app, int32_t width, int32_t height, bool visible)
    : Canvas(Surface()), Visible(visible), App(app), Surface_(width, height) {
  App.Register(this);
}

TDXDraw::~TDXDraw() { App.Unregister(this); }

void TDXDraw::Flip() {
  // The frame's effects go to the audio before the picture, whose present may wait for the
  // display's vertical blank.
  if (Visible) App.HandOverSounds();
  if (Visible) App.Present(Surface_);
  ++FlipCount_;
}

void TDXDraw::LoadSurfaceFromBmp(const uint8_t* data, size_t size) { Surface_ = DecodeBmp(data, size); }

void TDXDraw::HideCursor() {
  if (Visible) App.Backend().HideCursorOverDisplay();
}

void TDXDraw::Initialize() {
  if (Initialized) return;
  Initialized = true;
  if (OnInitialize) OnInitialize();
}

void TDXDraw::Finalize() {
  if (!Initialized) return;
  Initialized = false;
  if (OnFinalize) OnFinalize();
}
