// The node flavour of the browser build has no window: it plays replays headless only.
#include <cstdlib>

#include "platform/Backend.h"

namespace {
// Stands in for a window backend where none can exist: it gives a reason for being unavailable,
// refuses to open, and ignores drawing, input and waits.
class TNoWindow final : public TBackend {
 public:
  std::string Unavailable() override {
    return "this build has no window: it plays replays headless (--verify FILE, --play FILE --headless); "
           "the game itself plays in the page (make web-serve)";
  }
  bool OpenWindow(const std::string&) override { return false; }
  void CloseWindow() override {}
  // The clock stands at 0 and WaitUntil returns at once, so a loop polling for a later time would
  // never end.
  uint64_t NowMs() override { return 0; }
  // False is also what the page's backend answers once closing is requested.
  bool PumpEvents() override { return false; }
  bool Active() override { return false; }
  void ReadInput(TKeyboard&, TJoystick&) override {}
  void Present(const TSurface&) override {}
  void WaitUntil(uint64_t) override {}
  void HideCursorOverDisplay() override {}
  void ShowErrorBox(const std::string&, const std::string&) override {}
  // std::exit flushes the C streams and never returns, as noreturn demands.
  [[noreturn]] void Halt(int exitCode) override { std::exit(exitCode); }
};
}  // namespace

std::unique_ptr<TBackend> CreateWindowBackend(const TWindowSettings&) { return std::make_unique<TNoWindow>(); }
