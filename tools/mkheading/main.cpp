// mkheading: writes the balls' heading table (src/game/field/HeadingTable.cpp) from the C library's
// cosine and sine of each whole tenth of a degree, as the game computed them before it kept its
// own table. Run once on x86-64 with glibc; the table is kept as source and never rebuilt:
//
//     build/tools/mkheading > src/game/field/HeadingTable.cpp
//     build/tools/mkheading --pins STEP     every STEP-th entry as test lines {angle, cos, sin}
//
// Every value is written as an exact hexadecimal floating-point literal.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "game/field/Heading.h"

namespace {
constexpr double TenthDegree = std::numbers::pi / 1800.0;

// Kept out of line so that the compiler cannot fold the library calls into constants of its own.
[[gnu::noinline]] THeading FromLibrary(int a) {
  const double t = a * TenthDegree;
  return {std::cos(t), std::sin(t)};
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--pins") == 0) {
    const int step = std::atoi(argv[2]);
    if (step <= 0) return 2;
    for (int a = HeadingFirst; a <= HeadingLast; a += step) {
      const THeading h = FromLibrary(a);
      std::printf("    {%d, %a, %a},\n", a, h.Cos, h.Sin);
    }
    return 0;
  }
  if (argc != 1) {
    std::fputs("usage: mkheading [--pins STEP]\n", stderr);
    return 2;
  }
  std::printf(
      "// The balls' heading table: the cosine and the sine of every whole tenth of a degree from %d to\n"
      "// %d, exact to the bit. Written once by tools/mkheading (x86-64, glibc); keep it as it is.\n"
      "#include \"game/field/Heading.h\"\n\n"
      "const THeading HeadingTable[HeadingLast - HeadingFirst + 1] = {\n",
      HeadingFirst, HeadingLast);
  for (int a = HeadingFirst; a <= HeadingLast; ++a) {
    const THeading h = FromLibrary(a);
    std::printf("    {%a, %a},  // %d\n", h.Cos, h.Sin, a);
  }
  std::printf("};\n");
  return 0;
}
