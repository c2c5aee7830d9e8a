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

// mkdtemp as POSIX has it (the test harness's working folders), on _mktemp_s and _mkdir.
#include <direct.h>
#include <io.h>
#include <string.h>
static inline char* mkdtemp(char* templ) {
  const size_t n = strlen(templ);
  if (n < 6 || strcmp(templ + n - 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return NULL;
  }
  for (int attempt = 0; attempt < 26; ++attempt) {
    memcpy(templ + n - 6, "XXXXXX", 6);
    if (_mktemp_s(templ, n + 1) != 0) return NULL;
    if (_mkdir(templ) == 0) return templ;
    if (errno != EEXIST) return NULL;
  }
  return NULL;
}
