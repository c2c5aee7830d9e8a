/*
 * Turns board entries into the two forms the server shows: a JSON object for one entry and an HTML
 * page for the whole set of boards. Both build their run addresses from the run's id and share
 * DateOf and WatchLink, so dates and links agree between them. Text is escaped for its target,
 * with JsonString in the JSON and EscapeHtml in the page, while numbers go in as they are. The
 * functions keep no state.
 */
#include "server/Page.h"

#include <ctime>

#include "formats/Json.h"
#include "server/Request.h"

namespace server {
using json::JsonString;
using json::ParseJson;
using json::TJson;

// Uses gmtime_r with a local buffer, so concurrent calls do not share a result. For example, 86400
// gives 1970-01-02.
std::string DateOf(int64_t seconds) {
  const time_t t = time_t(seconds);
  tm parts{};
  gmtime_r(&t, &parts);
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%d", &parts);
  return text;
}

std::string WatchLink(int64_t id) {
  return "/play/index.html?replay=/api/runs/" + std::to_string(id) + "/replay";
}

// The rank comes from the caller, since an entry does not know its place on the board. The watch
// key is left out altogether when WATCH is false.
std::string EntryJson(const TBoardEntry& e, size_t rank, bool watch) {
  const std::string run = "/api/runs/" + std::to_string(e.RunId);
  return "{\"rank\":" + std::to_string(rank) + ",\"name\":" + JsonString(e.Name) +
         ",\"score\":" + std::to_string(e.Score) + ",\"level\":" + std::to_string(e.Level) + ",\"date\":\"" +
         DateOf(e.Date) + "\",\"run\":\"" + run + "\",\"game\":" + std::to_string(e.Game) + ",\"replay\":\"" +
         run + "/replay\"" + (watch ? ",\"watch\":" + JsonString(WatchLink(e.RunId)) : "") + "}";
}

std::string HallOfFamePage(const TBoards& boards, bool watch) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width\">"
      "<title>Zolbarix: hall of fame</title><style>"
      "body{font-family:sans-serif;margin:2em;background:#10141c;color:#e8e8e8}"
      "table{border-collapse:collapse;margin-bottom:2em}td,th{padding:.2em .8em;text-align:left}"
      "th{border-bottom:1px solid #888}td.n{text-align:right}a{color:#9cf}"
      "</style></head><body><h1>Zolbarix: hall of fame</h1>\n"
      "<p>Every score here was played again by the server from its replay, input for input.</p>\n";
  if (boards.empty()) page += "<p id=\"empty\">No verified runs yet.</p>\n";
  for (const auto& [category, entries] : boards) {
    page += "<h2>" + EscapeHtml(category) + "</h2>\n<table class=\"board\" data-category=\"" +
            EscapeHtml(category) +
            "\"><tr><th>#</th><th>name</th><th>score</th><th>level</th><th>date</th><th></th></tr>\n";
    // Ranks restart at 1 for each board and follow the order of the entries, so equal scores still
    // get different ranks.
    size_t rank = 0;
    for (const TBoardEntry& e : entries) {
      const std::string run = "/api/runs/" + std::to_string(e.RunId);
      page += "<tr><td class=\"n\">" + std::to_string(++rank) + "</td><td class=\"name\">" +
              EscapeHtml(e.Name) + "</td><td class=\"n\">" + std::to_string(e.Score) +
              "</td><td class=\"n\">" + std::to_string(e.Level) + "</td><td>" + DateOf(e.Date) +
              "</td><td><a href=\"" + run + "/replay\">replay</a>";
      if (watch) page += " <a class=\"watch\" href=\"" + EscapeHtml(WatchLink(e.RunId)) + "\">watch</a>";
      page += "</td></tr>\n";
    }
    page += "</table>\n";
  }
  return page + "</body></html>\n";
}

}  // namespace server
