// The sprite collection file: loaded, then every picture the game draws is looked up and drawn
// at the corners and edges of a screen-sized surface.
#include <string>

#include "World.h"

namespace {
const char* const GameSprites[] = {
    "nyitokep", "eletekszama", "Labda", "lovedek", "u_normal", "u_szeles", "u_fire", "t_fekete",
    "t_sarga", "t_zold", "t_piros", "t_kek", "t_szurke", "t_sz_01", "t_sz_02", "t_sz_03",
    "t_sz_04", "t_sz_05", "t_sz_06", "t_sz_07", "t_sz_08", "hordo_p1", "hordo_l2", "hordo_k4",
    "Tk_p_1", "Tk_c_2", "Tk_t_4", "",
};
const int32_t Places[][2] = {{0, 0}, {-5, -7}, {630, 390}, {639, 399}, {-1023, 200}, {320, -1023}, {640, 400}};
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
  for (const char* name : GameSprites) {
    try {
      const TPictureCollectionItem& item = items.Find(name);
      for (const auto& p : Places) item.Draw(screen, p[0], p[1], 0);
    } catch (const std::exception&) {
    }
  }
  return 0;
}
