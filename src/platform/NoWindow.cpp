// The window of a build without one (ZOLBARIX_WINDOW=OFF): the program still plays and verifies
// replays headless, and says why anything that needs a window cannot start. Without the window
// there is no keyboard either: no key has a name.
#include "platform/KeyMap.h"
#include "platform/Offscreen.h"

namespace {

class TNoWindowBackend : public TOffscreenBackend {
 public:
  std::string Unavailable() override {
    return "this build has no window; it plays replays headless only (--verify FILE, --play FILE --headless)";
  }
};

}  // namespace

std::unique_ptr<TBackend> CreateWindowBackend(const TWindowSettings& /*settings*/) {
  return std::make_unique<TNoWindowBackend>();
}

int ScancodeOfKeyName(const std::string& /*name*/) { return -1; }

std::string NearestKeyNames(const std::string& /*name*/) { return ""; }

// No window, no screens of the player's: no key has a name.
std::string KeyNameOfScancode(int /*scancode*/) { return ""; }
