// The sprite pictures. Their drawing code lives with the other game data in
// assets/art/ and is compiled into mkwad.
#pragma once

#include <string>
#include <vector>

#include "Formats.h"

namespace mkwad {

struct NamedPicture {
    std::string name;
    Picture picture;
};

// Every item of the sprite collection, in full colour. The title picture
// letters its text with `font`.
std::vector<NamedPicture> DrawSprites(const Font& font);

}  // namespace mkwad
