// zolbarix --submit FILE: sends a recorded run to a score server (zolbarix-server) and prints its
// verdict when it comes: the server plays the run again itself before it ranks it.
#pragma once
#include <string>

constexpr const char* DefaultScoreServer = "http://127.0.0.1:8080";

// The exit status: 0 verified, 1 rejected, refused or not reached (the reason on standard error).
int SubmitRun(const std::string& file, const std::string& server, const std::string& name);
