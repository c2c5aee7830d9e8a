// What a game takes from outside besides its input: the random seed and the player's text files
// (the settings file and the level file). Without a journal the game reads the clock and the
// disk; a replay's recorder writes down what each read saw, and its player serves it back, so a
// recorded run plays back exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TJournal {
 public:
  virtual ~TJournal() = default;
  // The seed for the random generator; clockSeed is what the time of day gives.
  virtual uint32_t Seed(uint32_t clockSeed) = 0;
  // Whether the player's file exists.
  virtual bool Exists(const std::string& name) = 0;
  // The whole text of the player's file, or the run-time file error a read of it raised. The
  // bytes come from path: the file itself, or a private copy that stands in for it (the built-in
  // levels); the journal keeps them under the player's name.
  virtual std::vector<uint8_t> ReadText(const std::string& name, const std::string& path) = 0;
  // True while a recorded run plays back: the game then writes none of the player's files.
  virtual bool Replaying() const = 0;
  // False for a playback that writes nothing at all, not even the log (headless playback).
  virtual bool WritesFiles() const { return true; }
};
