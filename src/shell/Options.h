// The command line. Without options the game runs exactly as it always has: the 692 x 482
// window, every file in the working directory. Every option asks for an extra.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/KeyMap.h"
#include "platform/Pad.h"

// The largest scale of the window.
constexpr int32_t MaxOptionScale = 8;

struct TOptions {
  bool Help = false;
  bool Version = false;

  // Replays: record the run into a file, play one back (in the window, or headless as fast as
  // the machine goes), or verify one against its recorded checkpoints.
  std::string RecordFile;
  std::string PlayFile;
  std::string VerifyFile;
  bool Headless = false;
  // Play a recorded run headless and print what it proves, as one JSON object.
  std::string InspectFile;
  // Keep every run of the window game in runs/ (one file a run, named by its start time).
  bool KeepRuns = false;
  bool SubmitRuns = false;  // submit = on: each kept run is sent to Server in the background
  // Print the hall of fame of runs/.
  bool Hall = false;
  // Send a recorded run to a score server and wait for its verdict; the server and the name on
  // its boards (also from the preferences).
  std::string SubmitFile;
  std::string Server;
  std::string Name;

  // The window: the client area Scale times larger (0: as large as fits the desktop), or
  // fullscreen. The pictures of the game are the same either way.
  int Scale = 1;
  bool Fullscreen = false;
  // Sound effects, off unless asked for; the volume from 0 to 100.
  bool Sound = false;
  int32_t Volume = DefaultVolume;
  bool VolumeGiven = false;
  static constexpr int32_t DefaultVolume = 60;
  // The level editor on a level file (the game's default level file when none is named).
  bool Edit = false;
  std::string EditFile;
  // The paddle follows the mouse pointer and the left button fires.
  bool Mouse = false;
  // The preferences the command line set ("sound", "volume", "scale", "fullscreen", "mouse",
  // "keep_runs", "name", "server").
  std::set<std::string> Given;
  // Escape in play asks Y or N first (the preferences' confirm_quit; the command line has none).
  bool ConfirmQuit = false;
  // The player's own keys, from the preferences (the command line has none), in their order.
  std::vector<TKeyChoice> Keys;
  // The player's own pad buttons, the same way.
  std::vector<TPadChoice> Pad;

  // Whether this run reads the player's preferences: every run in a window does; help, version,
  // headless playback and --verify do not.
  bool ReadsPreferences() const {
    return !Help && !Version && VerifyFile.empty() && InspectFile.empty() && !Hall && !Headless;
  }
};

// Reads argv[1..]. False for a command line the game does not understand, with the reason in
// error (the caller prints it with the usage hint and exits with status 2).
bool ParseOptions(const std::vector<std::string>& args, TOptions& options, std::string& error);

// What --help says about each option of the table, in the table's order.
struct TOptionHelp {
  std::string Name;      // "--record"
  std::string Argument;  // "FILE", or empty
  std::string Help;      // lines separated by "\n"
};
std::vector<TOptionHelp> OptionHelp();

// The text of --help and of --version; --help names the preferences file of this machine when
// one is given.
std::string UsageText(const std::string& preferencesPath = "");
std::string VersionText();

// Exit statuses of the program. ExitUnchecked: a verified replay whose end cannot be checked (it
// has no end record: cut short, its last record damaged), though every checkpoint it has matched.
constexpr int ExitOk = 0, ExitFailed = 1, ExitUsage = 2, ExitDiverged = 3, ExitUnchecked = 4;
