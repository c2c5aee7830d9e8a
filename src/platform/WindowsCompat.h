// The Windows build reads this before every source (CMakeLists.txt): the few POSIX names the
// shared code uses that Windows' C runtime lacks.
#pragma once

#include <errno.h>
#include <stdlib.h>

// Windows knows no disk quota error of its own: a number no other error has.
#ifndef EDQUOT
#define EDQUOT 200
#endif

// setenv as POSIX has it, on the runtime's _putenv_s.
static inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && getenv(name)) return 0;
  return _putenv_s(name, value) == 0 ? 0 : -1;
}
