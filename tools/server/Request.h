// What the score server reads from a request, each piece checked on its own: the player's name,
// a run's id, a board's category, whether a body is a replay at all; and the escaping of what the
// page shows.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "formats/PlayerName.h"

namespace server {

constexpr size_t MaxNameLength = MaxPlayerNameLength;

// Empty when NAME may stand on a board (formats/PlayerName.h), else why not.
std::string NameProblem(const std::string& name);

// A run's id as the path gives it: 1 to 18 decimal digits, no sign, no leading zero.
std::optional<int64_t> ParseRunId(const std::string& text);

// A board's category: 1 to 64 of a-z, 0-9 and '-'.
bool ValidCategory(const std::string& text);

// Empty when BODY starts as a replay does ("ZXREPLAY", a version byte, the archive's digest),
// else why it is not one.
std::string ReplayProblem(const std::string& body);

// TEXT for the inside of an HTML element or a quoted attribute.
std::string EscapeHtml(const std::string& text);

// SHA-256 of BYTES as 64 lower-case hex digits.
std::string Sha256Hex(const std::string& bytes);

}  // namespace server
