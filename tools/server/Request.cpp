/*
 * Checks and converts single pieces of request data without touching the database. The checks
 * report in their return value instead of throwing: an empty optional, false, or a text that says
 * what is wrong.
 */
#include "server/Request.h"

#include <openssl/evp.h>

#include <cstring>

namespace server {

std::string NameProblem(const std::string& name) { return PlayerNameProblemText(PlayerNameProblem(name)); }

std::optional<int64_t> ParseRunId(const std::string& text) {
  // Eighteen digits reach at most 999999999999999999, which fits in int64_t, so the sum below
  // cannot overflow.
  if (text.empty() || text.size() > 18 || text[0] == '0') return std::nullopt;
  int64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v == 0) return std::nullopt;
  return v;
}

bool ValidCategory(const std::string& text) {
  if (text.empty() || text.size() > 64) return false;
  for (const char c : text)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

std::string ReplayProblem(const std::string& body) {
  if (body.empty()) return "the body is empty: a replay file is expected";
  // The length is tested first, so memcmp does not read past the end of a short body.
  if (body.size() < 17 || std::memcmp(body.data(), "ZXREPLAY", 8) != 0)
    return "the body is not a replay file";
  return {};
}

std::string EscapeHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input means the & of an added entity is not escaped again: "<&" becomes
  // "&lt;&amp;".
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    // High half first: byte 0xAF gives 10 and then 15, written "af".
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

}  // namespace server
