// The help: the keys as they are bound, the capsules, the roaming wheels, lives and levels, and
// where the player's files lie; two pages in the game's font, colours and pictures.
#include <cstring>

#include "formats/Font.h"
#include "formats/Strings.h"
#include "game/Palette.h"
#include "screens/Screens.h"

namespace {

constexpr int PageUpCode = 33, PageDownCode = 34;
constexpr TPixel SignColour = 0xF8C848;

std::string Fit(const std::string& s, size_t width) {
  if (s.size() > width) return s.substr(0, width);
  return s;
}

}  // namespace

// Entries stand in the order of TKeyAction, whose value is the index. A command may answer to
// several codes, so KeyLegend, TakeKey and TakeButton go through the whole list. The lists are
// static, so the reference stays good after the call.
const std::vector<int>& CommandCodes(TKeyAction action) {
  static const std::vector<int> codes[KeyActionCount] = {{VkLeft, VkH, VkNumpad4},
                                                         {VkRight, VkL, VkNumpad6},
                                                         {VkSpace},
                                                         {VkP},
                                                         {VkAdd},
                                                         {VkSubtract},
                                                         {VkEscape},
                                                         {ScreenshotKeyCode}};
  return codes[static_cast<int>(action)];
}

// Takes the bare index, unchecked: it must be from 0 to KeyActionCount - 1, in the same order as
// CommandCodes.
const char* CommandTitle(int action) {
  static const char* const names[KeyActionCount] = {"LEFT",       "RIGHT",      "FIRE", "PAUSE",
                                                    "NEXT LEVEL", "PREV LEVEL", "QUIT", "SCREENSHOT"};
  return names[action];
}

// A plus or minus becomes a word, so the result can be longer than the name: "A-B" gives
// "AMINUSB". Any other character outside the font becomes one blank. The test for '\0' is needed
// because strchr finds the string's own end and would let a zero byte through.
std::string FontKeyName(const std::string& name) {
  std::string out;
  for (char c : UpperCaseAscii(name)) {
    if (c == '+') out += "PLUS";
    else if (c == '-') out += "MINUS";
    else if (c != '\0' && std::strchr(FontAlphabet, c)) out += c;
    else out += ' ';
  }
  return out;
}

std::array<std::string, KeyActionCount> TScreens::KeyLegend() const {
  std::array<std::string, KeyActionCount> legend;
  // Without KeysOf the lines stay empty, the pad's buttons included, and both pages that show them
  // print NONE.
  if (!Settings.Book.KeysOf) return legend;
  // Asked with the player's own keys, not those in force: while the options wait for a key,
  // Apply({}) has set the player's keys aside, yet the legend must still show them.
  const std::vector<TNamedKey> keys = Settings.Book.KeysOf(Settings.Keys);
  for (int a = 0; a < KeyActionCount; ++a) {
    // Names are parted by two blanks, keys before buttons: keys A and B and a pad button X give "A
    // B  PAD X".
    std::string& line = legend[a];
    for (int code : CommandCodes(static_cast<TKeyAction>(a)))
      for (const TNamedKey& k : keys)
        if (k.Code == code) line += (line.empty() ? "" : "  ") + FontKeyName(k.Name);
    // The pad's buttons the player put on it.
    for (const TPadChoice& c : Settings.Options.Pad)
      if (static_cast<int>(c.Action) == a)
        line += (line.empty() ? "PAD " : "  PAD ") + FontKeyName(PadButtonName(c.Button));
  }
  return legend;
}

// The text goes through FontKeyName, so a '-' in it would come out as MINUS and push the rest
// along; paths take PathText instead. Nothing is cut here: the caller keeps to the line's width.
void TScreens::Text(int column, int row, const std::string& text, bool label) {
  Game.DrawText(static_cast<uint8_t>(column), static_cast<uint8_t>(row), FontKeyName(text),
                Game.Colour(label ? ColourLabelBox : ColourValueBox));
}

void TScreens::HelpFrame(const TKeyboard& keys) {
  // The single | asks Pressed about each key even when an earlier one is down; || would skip the
  // later calls. The page keys are read before close is acted on, for the same reason.
  const bool close = Pressed(keys, HelpKeyCode) | Pressed(keys, VkEscape);
  const bool next = Pressed(keys, VkRight) | Pressed(keys, VkSpace) | Pressed(keys, PageDownCode);
  const bool previous = Pressed(keys, VkLeft) | Pressed(keys, PageUpCode);
  if (close) {
    // The title (or the editor) draws its own picture again with the next frame.
    Page_ = TPage::None;
    return;
  }
  if (next) HelpPage_ = (HelpPage_ + 1) % HelpPages;
  // HelpPages is added first because % of a negative number is negative in C++: from page 0 of 2,
  // (0 + 2 - 1) % 2 gives 1, where -1 % 2 would give -1.
  if (previous) HelpPage_ = (HelpPage_ + HelpPages - 1) % HelpPages;
  DrawHelp();
}

// Draws the whole screen anew. Rows 1 and 25 belong to this frame around the page, so the pages
// keep to rows 3 to 24.
void TScreens::DrawHelp() {
  Game.Display().Fill(0);
  Text(1, 1, " ZOLBARIX HELP ", false);
  Text(27, 1, " PAGE " + std::to_string(HelpPage_ + 1) + " OF " + std::to_string(HelpPages) + " ", true);
  if (HelpPage_ == 0) DrawKeysPage();
  else DrawWorldPage();
  Text(1, 25, " F1 OR ESCAPE CLOSE   LEFT RIGHT PAGES ", true);
}

void TScreens::DrawKeysPage() {
  Text(1, 3, " KEYS ", true);
  const std::array<std::string, KeyActionCount> legend = KeyLegend();
  for (int a = 0; a < KeyActionCount; ++a) {
    // The eight commands take rows 4 to 11; ALSO is fixed at row 12, so one more command would be
    // drawn over it.
    const int row = 4 + a;
    Text(1, row, CommandTitle(a), true);
    // The width counts both end columns. The legend is already in the font's letters, so the
    // second FontKeyName pass in Text cannot lengthen it after the cut.
    Text(NameColumn, row, Fit(legend[a].empty() ? "NONE" : legend[a], LineWidth - NameColumn + 1), false);
  }
  Text(1, 12, "ALSO", true);
  Text(NameColumn, 12, "F11 FULLSCREEN  M SOUND", false);
  Text(NameColumn, 13, "CTRL Q QUITS ON EVERY SCREEN", false);
  // F3 is offered only with HallText set, since OpenHall calls it for its lines.
  if (!Settings.HelpAnywhere)
    Text(NameColumn, 14, Settings.HallText ? "TITLE  F2 OPTIONS  F3 HALL" : "F2 OPTIONS  ON THE TITLE",
         false);

  Text(1, 16, " CAPSULES ", true);
  Text(1, 17, "CATCH A FALLING CAPSULE WITH THE PADDLE", false);
  static const TPictureLine capsules[] = {
      {"hordo_p1", "FIRE PADDLE  FIRE SHOOTS"},
      {"hordo_k1", "WIDE PADDLE"},
      {"hordo_l1", "TWO MORE BALLS  NORMAL PADDLE"},
  };
  PictureLines(capsules, 19, 0, false);
}

// The array's size is part of the type, so a list of another length does not compile. Each entry
// takes two rows; textBelow moves the words down beside the picture.
void TScreens::PictureLines(const TPictureLine (&lines)[3], int row, int textBelow, bool label) {
  for (const TPictureLine& line : lines) {
    // Sprites are placed in pixels, text in cells of 16: row 19 starts at y = 16 * 18 = 288, and x
    // = 16 is column 1.
    Game.DrawSprite(TSpriteName(line.Sprite), 16, 16 * (row - 1));
    Text(4, row + textBelow, line.What, label);
    row += 2;
  }
}

void TScreens::DrawWorldPage() {
  Text(1, 3, " ROAMING WHEELS ", true);
  Text(1, 4, "ON SOME LEVELS A WHEEL ROAMS THE FIELD", false);
  Text(1, 5, "AND KNOCKS THE BALLS OFF COURSE", false);
  static const TPictureLine wheels[] = {
      {"Tk_p_1", "A FLAMING STAR"}, {"Tk_c_1", "A STEEL COG"}, {"Tk_t_1", "A GOLDEN PINWHEEL"}};
  PictureLines(wheels, 7, 1, true);
  Text(1, 14, " LIVES AND LEVELS ", true);
  Text(1, 15, "A LIFE GOES WHEN THE LAST BALL FALLS", false);
  Text(1, 16, "LIVES 1 TO 9 IN STARTUP INI  DEFAULT 5", false);
  Text(1, 17, "BREAK EVERY BRICK FOR THE NEXT LEVEL", false);
  Text(1, 18, "GREY BRICKS TAKE MORE HITS  BLACK NONE", false);
  Text(1, 20, " YOUR FILES ", true);
  Text(1, 21, "STARTUP INI  PALYAK DAT  LOG FILE TXT", false);
  Text(1, 22,
       Settings.InPage ? "AND THE SCREENSHOTS IN THE PAGE FOLDER" : "AND THE SCREENSHOTS IN THE GAME FOLDER",
       false);
  // Takes rows 23 and 24, the last ones free above the footer.
  PreferencesLines(23, "NONE ON THIS MACHINE");
}

void TScreens::PreferencesLines(int row, const char* none) {
  Text(1, row, "PREFERENCES", true);
  if (Settings.InPage) Text(NameColumn + 2, row, "KEPT BY THE BROWSER", false);
  PathText(1, row + 1, Settings.PreferencesPath.empty() ? none : Settings.PreferencesPath);
}

// A path: the font's letters, and the signs a path needs drawn in the font's gold; a long one
// keeps its end.
void TScreens::PathText(int column, int row, const std::string& whole, bool keepStart) {
  // The room is unsigned and the shortened form takes 3 from it, so the column must leave at least
  // three cells.
  const size_t room = static_cast<size_t>(LineWidth - column + 1);
  // With room for 10, "/home/a/prefs.ini" becomes "...efs.ini", or "/home/a/pr" when the start is
  // kept.
  const std::string path = whole.size() <= room ? whole
                           : keepStart          ? whole.substr(0, room)
                                                : "..." + whole.substr(whole.size() - (room - 3));
  // One letter for each character of the path, blanks included, so that index i means the same
  // cell here and in the loop that paints the signs.
  std::string letters = UpperCaseAscii(path);
  for (char& c : letters)
    if (c == '\0' || !std::strchr(FontAlphabet, c)) c = ' ';
  Game.DrawText(static_cast<uint8_t>(column), static_cast<uint8_t>(row), letters,
                Game.Colour(ColourValueBox));
  // Each sign on an 8 x 8 grid of 2 x 2 dots.
  struct TSign {
    char Sign;
    // Each digit is a grid position from 0 to 7; an 8 would spill out of the 16-pixel cell.
    const char* Dots;  // pairs of x, y
  };
  static const TSign signs[] = {{'/', "6152433425160700"}, {'\\', "1021324354657677"}, {'.', "25352636"},
                                {'-', "13233343535363"},   {'_', "0717273747576777"},  {':', "3222352536"},
                                {'~', "1322313243535262"}};
  TSurface& screen = Game.Display().Surface();
  for (size_t i = 0; i < path.size(); ++i)
    for (const TSign& sign : signs) {
      // Compared with the path, not with letters, where characters outside the font are already
      // blank.
      if (sign.Sign != path[i]) continue;
      const int32_t x = 16 * (column + static_cast<int>(i)), y = 16 * (row - 1);
      // Stops at the string's end, and before a digit left without its partner.
      for (const char* d = sign.Dots; d[0] && d[1]; d += 2) {
        // For the pair "25" in column 1, row 1, x is 16 and y is 0, so the dot starts at 20, 10.
        const int32_t dx = x + 2 * (d[0] - '0'), dy = y + 2 * (d[1] - '0');
        screen.FillRect({dx, dy, dx + 2, dy + 2}, SignColour);
      }
    }
}
