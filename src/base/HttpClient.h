// HTTP for `zolbarix --submit`: one request, its answer. Linux loads libcurl at the first request
// (the game's start maps none of it); the Windows and the browser builds have no network and
// answer every request with an error that says so (here, ZOLBARIX_NO_NETWORK).
#pragma once
#include <string>

struct THttpAnswer {
  int Status = 0;     // 0: no answer (Error says why)
  std::string Body;   // at most 1 MB of it
  std::string Error;  // empty when there was an answer
};

// TEXT as a value in a URL's query: letters, digits, '-', '_' and '.' as they are, every other
// byte as %XX.
inline std::string UrlQueryValue(const std::string& text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

#if defined(ZOLBARIX_NO_NETWORK)
// The builds without a network (Windows, the browser, the cross-compiled ones): known while
// compiling, so that what would read an answer (the JSON reader, the polling for a verdict, the
// background sender) is left out of the program.
inline constexpr bool HttpAvailable = false;
inline THttpAnswer HttpRequest(const std::string&, bool, const std::string&, long) {
  THttpAnswer a;
  a.Error = "this build of the game has no network";
  return a;
}
#else
// POSTs BODY (as application/octet-stream) to URL, or GETs URL when GET; TIMEOUTSECONDS for the
// whole request.
THttpAnswer HttpRequest(const std::string& url, bool get, const std::string& body, long timeoutSeconds);

// Whether this build reaches a network at all.
extern const bool HttpAvailable;
#endif
