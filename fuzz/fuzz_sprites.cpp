// The sprite collection file: loaded as start-up loads it, then every picture the game draws is
// looked up and drawn at the corners and edges of a screen-sized surface.
#include <string>

#include "World.h"

namespace {
const int32_t Places[][2] = {{0, 0},       {-5, -7},     {630, 390}, {639, 399},
                             {-1023, 200}, {320, -1023}, {640, 400}};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TSurface screen(640, 400);
  TPictureCollection items;
  try {
    items.LoadFromBytes(data, size);
  } catch (const std::exception&) {
    if (items.Count() != 0) zxfuzz::Broken("a refused collection is not empty");
    return 0;
  }
  if (items.Count() < 1) zxfuzz::Broken("a loaded collection is empty");
  bool whole = true;
  for (const char* name : GameSpriteNames) {
    if (!items.Contains(name)) {
      whole = false;
      continue;
    }
    const TPictureCollectionItem& item = items.Find(name);
    for (const auto& p : Places) item.Draw(screen, p[0], p[1], 0);
  }
  // The load of start-up takes a collection exactly when it holds every picture the game draws.
  TForm1& f = *zxfuzz::World().Form;
  bool taken = true;
  try {
    f.LoadSpriteBytes(data, size);
  } catch (const std::exception&) {
    taken = false;
  }
  if (taken != whole) zxfuzz::Broken("start-up's check disagrees with the collection");
  f.Sprites().Items.Clear();
  return 0;
}
