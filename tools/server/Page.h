// The hall of fame as a page and the boards as JSON, both from the same entries.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "server/Store.h"

namespace server {

using TBoards = std::vector<std::pair<std::string, std::vector<TBoardEntry>>>;

// The date of SECONDS since 1970 as YYYY-MM-DD (UTC).
std::string DateOf(int64_t seconds);
// Where the browser build plays run ID.
std::string WatchLink(int64_t id);
// One board entry as a JSON object.
std::string EntryJson(const TBoardEntry& e, size_t rank, bool watch);
// The whole page: every board, every name and text escaped.
std::string HallOfFamePage(const TBoards& boards, bool watch);

}  // namespace server
