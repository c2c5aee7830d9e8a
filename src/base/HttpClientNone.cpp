// The Windows and the browser builds: no network.
#include "base/HttpClient.h"

const bool HttpAvailable = false;

THttpAnswer HttpRequest(const std::string&, bool, const std::string&, long) {
  THttpAnswer a;
  a.Error = "this build of the game has no network";
  return a;
}
