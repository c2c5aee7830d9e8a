// An archive built in memory, for tests and fuzz seeds: needs nothing of the game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zxharness {

// Builds an archive in memory: entries in order, the directory at the end.
struct WadBuilder {
  struct Entry {
    std::string Name;  // up to 8 bytes, NUL padded
    std::string Data;
    std::optional<int32_t> Offset;  // default: where the data is written
    std::optional<int32_t> Size;    // default: the data's length
  };
  std::vector<Entry> Entries;
  std::string Identification = "PWAD";
  std::optional<int32_t> CountOverride;
  std::optional<int32_t> DirOffsetOverride;
  WadBuilder& Add(const std::string& name, const std::string& data) {
    Entries.push_back({name, data, std::nullopt, std::nullopt});
    return *this;
  }
  std::string Build() const;
};

}  // namespace zxharness
