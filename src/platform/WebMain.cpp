// The page's program starts here: the program's own main (src/main.cpp, compiled under the name
// ZolbarixMain for the page), then a word to the page with the exit status, so that it can say
// the program has ended and offer to start it again.
#include <emscripten.h>

#include <cstdio>

int ZolbarixMain(int argc, char** argv);

EM_JS(void, ZxEnded, (int code), { Module['zx'].ended(code); });

int main(int argc, char** argv) {
  const int code = ZolbarixMain(argc, argv);
  std::fflush(nullptr);
  ZxEnded(code);
  return code;
}
