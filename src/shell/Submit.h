// zolbarix --submit FILE: sends a recorded run to a score server (zolbarix-server) and prints its
// verdict when it comes: the server plays the run again itself before it ranks it.
#pragma once
#include <string>

constexpr const char* DefaultScoreServer = "http://127.0.0.1:8080";

// What a score server said to a run sent to it.
struct TSent {
  std::string Run;    // its id on the server; empty when it was not taken
  std::string Url;    // where its verdict is read: /api/runs/ID
  std::string Error;  // why not, naming the server
  bool Busy = false;  // not reached, or busy: later runs would fare no better now
};

// What ScoreServerBase takes, as the messages of the command line and the preferences give it.
constexpr const char* ScoreServerRule = "an address beginning http:// or https://, with no blank in it";

// SERVER (DefaultScoreServer when empty) without a trailing '/'; false, with ERROR, for an
// address that is not http:// or https://.
bool ScoreServerBase(const std::string& server, std::string& base, std::string& error);
// Posts a replay's BYTES to the server at BASE under NAME; answers once the server has taken it
// (or refused it, or could not be reached within TIMEOUTSECONDS).
TSent SendRun(const std::string& base, const std::string& name, const std::string& bytes,
              long timeoutSeconds);

// The exit status: 0 verified, 1 rejected, refused or not reached (the reason on standard error).
int SubmitRun(const std::string& file, const std::string& server, const std::string& name);
