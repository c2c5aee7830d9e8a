// Loading the sound effects out of the archive, only when the player asked for sound.
#include "game/SoundEffects.h"

#include <cstdio>

#include "game/uMain.h"

void TForm1::LoadSounds() {
  if (!App.SoundRequested()) return;
  TSoundBank bank;
  bank.Clips.resize(SoundCount);
  std::vector<uint8_t> bytes;
  for (int s = 0; s < SoundCount; ++s) {
    // The game's look-up would end the program over a missing entry; an effect that is missing
    // or damaged only stays silent.
    const TArchiveEntry* entry = FindEntry(SoundEntries[s]);
    if (!entry) continue;
    std::string error;
    try {
      if (entry->Size <= 0 || entry->Size > ArchiveBufferSize)
        throw Exception("its entry claims " + std::to_string(entry->Size) + " bytes");
      if (entry->Offset < 0 || static_cast<int64_t>(entry->Offset) + entry->Size > ArchiveFile.Size())
        throw Exception("its entry lies outside the archive (offset " + std::to_string(entry->Offset) + ", " +
                        std::to_string(entry->Size) + " bytes, in a file of " +
                        std::to_string(ArchiveFile.Size()) + ")");
      bytes.resize(static_cast<size_t>(entry->Size));
      ArchiveFile.Seek(entry->Offset);
      ArchiveFile.Read(bytes.data(), bytes.size());
      if (DecodeWave(bytes.data(), bytes.size(), bank.Clips[s], error)) continue;
    } catch (const std::exception& e) {
      error = e.what();
    }
    bank.Clips[s].clear();
    std::fprintf(stderr, "zolbarix: the sound %s is left out: %s\n", SoundEntries[s], error.c_str());
  }
  App.OpenSound(bank);
}
