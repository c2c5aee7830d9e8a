// The player's preferences: a short "name = value" text in their configuration folder that sets
// what the command line's options set (sound, volume, scale, fullscreen, mouse) and the keys of
// the game's commands. Command-line options win over it; without the file nothing changes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/Options.h"

// Where the preferences lie: $XDG_CONFIG_HOME/zolbarix/zolbarix.conf, or
// $HOME/.config/zolbarix/zolbarix.conf when XDG_CONFIG_HOME is unset, empty or not absolute.
// Empty when neither gives a folder.
std::string PreferencesPath(const char* xdgConfigHome, const char* home);

// Where the preferences lie on Windows: APPDATA\Zolbarix\zolbarix.conf, the application data
// folder of the player's account. Empty when appData is unset or not a whole path ("C:\..." or
// "\\server\...").
std::string WindowsPreferencesPath(const char* appData);

// This machine's place for them: the Windows one in the Windows build, the page's folder's in the
// browser build (none in its node program, which plays replays only), else the XDG one, from the
// environment.
std::string PreferencesPathHere();

// The browser build: its files, the preferences too, lie in the page's own folder (/player),
// which the browser keeps in its storage (IndexedDB) across reloads.
#if defined(__EMSCRIPTEN__)
constexpr bool BrowserBuild = true;
#else
constexpr bool BrowserBuild = false;
#endif

// Gives a key name's scancode, or -1 for a name no key has.
using TKeyNameLookup = std::function<int(const std::string&)>;
// The key names nearest to a wrong one, for its warning ("Page Up, Page Down"); empty for none.
using TKeyNameHint = std::function<std::string(const std::string&)>;

// Sets into options what the text's lines say. A line that is not understood changes nothing
// and adds one warning, "line N: what was wrong"; a key given to a second command adds one too,
// and the later line wins. A line holding a NUL byte is not understood, and a leading UTF-8
// byte-order mark is skipped. After MaxPreferenceWarnings warnings one more says how many
// lines had a warning that is not given.
constexpr size_t MaxPreferenceWarnings = 10;
void ApplyPreferences(std::string_view text, TOptions& options, const TKeyNameLookup& keyOfName,
                      std::vector<std::string>& warnings, const TKeyNameHint& nearest = {});

// Reads the file at path into options (nothing when there is none). Each warning names the file:
// "PATH: line N: what"; a file that cannot be read is one warning and changes nothing.
void ReadPreferences(const std::string& path, TOptions& options, const TKeyNameLookup& keyOfName,
                     std::vector<std::string>& warnings, const TKeyNameHint& nearest = {});
