/*
 * Writes an archive as a 12-byte header, the data of the entries back to back, then a directory of
 * 16 bytes an entry. The header's room is reserved first. Its count and directory offset are
 * filled in last, when the layout is known.
 */
#include "Wad.h"

namespace zxharness {

namespace {
void PutInt32(std::string& s, size_t at, int32_t v) {
  // Lowest byte first, whatever the host's order: 258 is stored as 2, 1, 0, 0.
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
}
void AppendInt32(std::string& s, int32_t v) {
  s.append(4, '\0');
  PutInt32(s, s.size() - 4, v);
}
}  // namespace

std::string WadBuilder::Build() const {
  std::string out = Identification.substr(0, 4);
  out.resize(12, '\0');
  std::vector<std::pair<int32_t, int32_t>> places;
  for (const Entry& e : Entries) {
    places.emplace_back(static_cast<int32_t>(out.size()), static_cast<int32_t>(e.Data.size()));
    out += e.Data;
  }
  const int32_t dir = static_cast<int32_t>(out.size());
  for (size_t i = 0; i < Entries.size(); ++i) {
    const Entry& e = Entries[i];
    // An override changes just the number written, not where the data lies, so the directory can
    // disagree with the contents.
    AppendInt32(out, e.Offset.value_or(places[i].first));
    AppendInt32(out, e.Size.value_or(places[i].second));
    std::string name = e.Name.substr(0, 8);
    name.resize(8, '\0');
    out += name;
  }
  PutInt32(out, 4, CountOverride.value_or(static_cast<int32_t>(Entries.size())));
  PutInt32(out, 8, DirOffsetOverride.value_or(dir));
  return out;
}

}  // namespace zxharness
