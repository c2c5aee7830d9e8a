// What the score server reads from a request and from its verifier: the player's name, a run's
// id, a board's category, the start of a body, and the verifier's JSON. Whatever the bytes, a
// name let through is 1 to 16 printable characters, an id reads back as its digits, every string
// the server writes into an answer parses back to itself, and nothing that reaches the page is
// markup.
#include <string>

#include "World.h"
#include "formats/Json.h"
#include "server/Page.h"
#include "server/Request.h"
#include "server/Verifier.h"

namespace {

void CheckJsonString(const std::string& text) {
  const std::string quoted = json::JsonString(text);
  if (quoted.find('<') != std::string::npos || quoted.find('>') != std::string::npos)
    zxfuzz::Broken("a JSON string holds markup");
  const auto back = json::ParseJson(quoted);
  if (!back || back->Kind != json::TJson::TKind::String)
    zxfuzz::Broken("a written JSON string does not parse");
  // Bytes that are not UTF-8 come back as U+FFFD; from then on the text reads back as itself.
  const auto again = json::ParseJson(json::JsonString(back->Text()));
  if (!again || again->Text() != back->Text()) zxfuzz::Broken("a JSON string does not read back to itself");
}

void Walk(const json::TJson& j, int depth) {
  if (depth > 40) zxfuzz::Broken("the JSON reader let nesting too deep through");
  if (j.Kind == json::TJson::TKind::String) CheckJsonString(j.Text());
  for (const auto& v : j.Array) Walk(v, depth + 1);
  for (const auto& [name, v] : j.Object) {
    CheckJsonString(name);
    Walk(v, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);

  if (server::NameProblem(text).empty()) {
    if (text.empty() || text.size() > server::MaxNameLength)
      zxfuzz::Broken("a name of the wrong length taken");
    for (const char c : text)
      if (c < 0x20 || c > 0x7E) zxfuzz::Broken("a name with a character outside the set taken");
    const server::TBoards boards{{"standard", {{"standard", text, 1, 1, 0, 1, 1}}}};
    const std::string page = server::HallOfFamePage(boards, true);
    const std::string shown = server::EscapeHtml(text);
    if (shown.find_first_of("<>\"'") != std::string::npos)
      zxfuzz::Broken("a name reaches the page as markup");
    if (page.find("<td class=\"name\">" + shown + "</td>") == std::string::npos)
      zxfuzz::Broken("a name is not shown");
  }
  if (const auto id = server::ParseRunId(text); id && (*id <= 0 || std::to_string(*id) != text))
    zxfuzz::Broken("a run id does not read back as its digits");
  if (server::ValidCategory(text) && server::EscapeHtml(text) != text)
    zxfuzz::Broken("a category needs escaping");
  server::ReplayProblem(text);
  CheckJsonString(text);

  if (const auto json = json::ParseJson(text)) Walk(*json, 0);
  const server::TVerdict v = server::ReadVerdict(text);
  if (v.Kind == server::TVerdict::TKind::Verified) {
    if (!json::ParseJson(v.Facts)) zxfuzz::Broken("a verdict's facts are not JSON");
    for (const auto& g : v.Games)
      if (g.Category.empty() || g.Category.size() > 64) zxfuzz::Broken("a game's category out of bounds");
  }
  return 0;
}
