// The error every part of the platform layer raises, and the immediate exit of the off-screen
// mode.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

// Every error the layer raises. The game's handler wrapper shows its message in the error box.
// File names the file it concerns, when there is one, and Failure says in words what failed;
// the line on standard error is built from them, while the box keeps the message.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  Exception(const std::string& message, std::string file, std::string failure)
      : std::runtime_error(message), File(std::move(file)), Failure(std::move(failure)) {}
  std::string File;
  std::string Failure;
};

// Thrown by THalt-style immediate exits in the off-screen mode, so that a test can see the exit
// code instead of losing its process. Deliberately not derived from std::exception: no handler
// wrapper may swallow it.
struct EProgramHalt {
  int ExitCode;
};
