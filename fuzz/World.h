// One window object on the off-screen platform, in a private working directory, shared by every
// input of a fuzz target. Each target puts back the state it touches before it runs an input, so
// an input does the same thing whatever ran before it.
//
// The targets of the loaders are white-box tests: they feed bytes straight into the window
// object's loaders and check the values left behind, so this header is their one door to the
// game's private header (docs/architecture.md, "The public face").
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Harness.h"
#include "game/uMain.h"
#include "platform/Offscreen.h"
#include "platform/Platform.h"

namespace zxfuzz {

struct TWorld {
  zxharness::TOffscreenGame Game;
  TOffscreenBackend* Off = nullptr;
  TApplication* App = nullptr;
  TForm1* Form = nullptr;
};

// Made on first use: a fresh temporary directory becomes the working directory, and a window
// object is created there (its start-up fails for want of files, which is shown and forgotten).
TWorld& World();

// An archive in memory holding the entries in order, its directory at the end.
std::vector<uint8_t> Archive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries);

// Writes the bytes to a file of the working directory, replacing it.
void WriteInput(const std::string& name, const uint8_t* data, size_t size);

// Forgets the boxes and messages shown so far, so that they do not pile up over a long run.
void ForgetBoxes();

// A broken invariant of the game: counts as a crash.
[[noreturn]] void Broken(const char* what);

// The preferences' warnings: a few that name their lines, then at most one counting the rest.
void CheckPreferenceWarnings(const std::vector<std::string>& warnings);

}  // namespace zxfuzz
