// An application on the off-screen backend, with the backend at hand for scripting.
#pragma once

#include <string>

#include "platform/Offscreen.h"
#include "platform/Platform.h"

struct OffscreenApp {
  explicit OffscreenApp(const std::string& programPath = "zolbarix")
      : Backend(new TOffscreenBackend), App(std::unique_ptr<TBackend>(Backend), programPath) {}

  TOffscreenBackend* Backend;  // owned by App
  TApplication App;
};
