// The hall of fame: the player's best games of each category, as --hall prints them, a page of
// lines at a time.
#include <algorithm>

#include "screens/Screens.h"

namespace {
constexpr int UpCode = 38, DownCode = 40, FirstRow = 3, LastRow = 23;
constexpr size_t Shown = LastRow - FirstRow + 1;
}  // namespace

void TScreens::OpenHall() {
  Page_ = TPage::Hall;
  HallLines.clear();
  HallTop = 0;
  const std::string text = Settings.HallText();
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    // A long line goes on below, broken at a blank.
    std::string line = text.substr(at, end - at);
    while (line.size() > static_cast<size_t>(LineWidth)) {
      size_t cut = line.rfind(' ', static_cast<size_t>(LineWidth));
      if (cut == std::string::npos || cut == 0) cut = static_cast<size_t>(LineWidth);
      HallLines.push_back(line.substr(0, cut));
      line = "  " + line.substr(line[cut] == ' ' ? cut + 1 : cut);
    }
    HallLines.push_back(line);
    at = end + 1;
  }
  // Its own heading stands above; the first line names the folder and the rules.
  if (!HallLines.empty()) HallLines.erase(HallLines.begin());
}

void TScreens::HallFrame(const TKeyboard& keys) {
  if (Pressed(keys, HallKeyCode) | Pressed(keys, VkEscape)) {
    Page_ = TPage::None;
    return;
  }
  const size_t last = HallLines.size() > Shown ? HallLines.size() - Shown : 0;
  if (Pressed(keys, DownCode)) HallTop = std::min(HallTop + 1, last);
  if (Pressed(keys, UpCode) && HallTop > 0) --HallTop;
  Game.Display().Fill(0);
  Text(1, 1, " HALL OF FAME ", false);
  for (size_t i = 0; i < Shown && HallTop + i < HallLines.size(); ++i)
    PathText(1, static_cast<int>(FirstRow + i), HallLines[HallTop + i], true);
  Text(1, 25, " UP DOWN MORE   F3 OR ESCAPE CLOSE ", true);
}
