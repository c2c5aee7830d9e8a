// Changes to the player's preferences file as the options screen makes them: each change edits
// the file's text line by line, so the player's own comments, the lines the game does not know
// and their order stay as they were.
#pragma once

#include <string>
#include <string_view>

// The text with the setting `name` given `value`: its last line (the one that wins) becomes
// "name = value" and any earlier line of it goes, or the line is added at the end. The file's
// own line ends (CR LF or LF) are kept.
std::string SetPreferenceLine(std::string_view text, const std::string& name, const std::string& value);

// The text with one more line "name = value" after the last line of that name (or at the end):
// a command takes several keys, one a line.
std::string AddPreferenceLine(std::string_view text, const std::string& name, const std::string& value);

// Reads the file's text; "" when there is none. A file that cannot be read raises EInOutError.
std::string ReadPreferencesText(const std::string& path);

// Writes the text whole in place of the file, making its folder when there is none; the file's
// permission bits stay. A failure raises EInOutError naming the file or folder.
void SavePreferencesText(const std::string& path, const std::string& text);
