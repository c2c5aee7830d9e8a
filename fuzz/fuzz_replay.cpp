// The replay reader: the input is a replay file, read record by record as playback reads it.
// The same bytes also go through the archive digest, the other reader a replay run starts with.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "World.h"
#include "formats/ReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  replay::ArchiveDigest(bytes);
  replay::TReader reader;
  if (!reader.Open(bytes)) return 0;
  replay::TRecord r;
  uint64_t frames = 0;
  size_t last = reader.Offset();
  while (reader.Next(r)) {
    if (reader.Offset() <= last) zxfuzz::Broken("a record that takes no bytes");
    last = reader.Offset();
    if (r.Tag == replay::TTag::Text && !r.Text) zxfuzz::Broken("a text record without its text");
    if (r.Tag == replay::TTag::FrameRun && (r.Frames < 1 || r.Frames > replay::MaxFramesPerRun))
      zxfuzz::Broken("a run of frames out of 1..64");
    frames += r.Frames;
  }
  if (frames > 64 * size) zxfuzz::Broken("more frames than the bytes can hold");
  return 0;
}
